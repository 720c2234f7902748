/*
 * Imitates the Windows service manager in memory, with services that change state by the clock
 * instead of running processes. Start and stop requests put a service into a pending state, and
 * Avanza completes the change once its duration has passed. No timer does this: time takes effect
 * when one of the calls that run Avanza is made. Handles hold a service's key and the rights
 * granted at opening, and these are checked again on use.
 */
#include "platform/RegistroServicios.h"

#include "platform/Reloj.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

// Makes service names match without regard to case. The unsigned char parameter matters, as
// tolower is undefined for negative values.
std::string Clave(const std::string &nombre) {
    std::string clave = nombre;
    std::transform(clave.begin(), clave.end(), clave.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return clave;
}

bool Pendiente(DWORD estado) {
    return estado == SERVICE_START_PENDING || estado == SERVICE_STOP_PENDING;
}

} // namespace

TRegistroServicios &TRegistroServicios::Instancia() {
    static TRegistroServicios registro;
    return registro;
}

// Registering a name again replaces its entry, and handles already open then refer to the new one.
// A pending initial state starts counting from now.
void TRegistroServicios::Registra(const std::string &nombre, TServicioRegistrado servicio,
                                  DWORD estadoInicial) {
    Servicio s;
    s.def = std::move(servicio);
    s.estado = estadoInicial;
    s.desde = RelojActual().AhoraMs();
    FServicios[Clave(nombre)] = std::move(s);
}

void TRegistroServicios::Elimina(const std::string &nombre) { FServicios.erase(Clave(nombre)); }

TRegistroServicios::Servicio *TRegistroServicios::Busca(const std::string &nombre) {
    auto it = FServicios.find(Clave(nombre));
    return it == FServicios.end() ? nullptr : &it->second;
}

// With a duration of 2000 ms and a change begun at 10000, a call at 11999 leaves the service
// pending and one at 12000 completes it.
void TRegistroServicios::Avanza() {
    const std::int64_t ahora = RelojActual().AhoraMs();
    // The owners hear of it only once every state is up to date, so that a handler may
    // call back into the registry (or remove its own service) safely.
    std::vector<std::function<void()>> avisos;
    for (auto &[nombre, s] : FServicios) {
        if (!Pendiente(s.estado) || ahora - s.desde < s.def.DuracionMs)
            continue;
        const bool iniciando = s.estado == SERVICE_START_PENDING;
        s.estado = iniciando ? SERVICE_RUNNING : SERVICE_STOPPED;
        s.desde = ahora;
        const auto &aviso = iniciando ? s.def.AlIniciar : s.def.AlDetener;
        // Copied, because an earlier handler may remove the service that owns this one.
        if (aviso)
            avisos.push_back(aviso);
    }
    for (auto &aviso : avisos)
        aviso();
}

void TRegistroServicios::Llena(const Servicio &s, SERVICE_STATUS &status) const {
    status = SERVICE_STATUS{};
    status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    status.dwCurrentState = s.estado;
    status.dwControlsAccepted = s.estado == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
    if (Pendiente(s.estado)) {
        // Held at zero or more in case the clock was set back. The checkpoint starts at 1 and
        // grows by one per PasoCheckPointMs, so a waiting caller sees progress.
        const std::int64_t transcurrido =
            std::max<std::int64_t>(0, RelojActual().AhoraMs() - s.desde);
        status.dwCheckPoint = static_cast<DWORD>(transcurrido / PasoCheckPointMs + 1);
        status.dwWaitHint = WaitHintMs;
    }
}

// Returns 0 for an unknown name, which is no Windows service state; the lowest, SERVICE_STOPPED,
// is 1.
DWORD TRegistroServicios::Estado(const std::string &nombre) {
    Avanza();
    const Servicio *s = Busca(nombre);
    return s ? s->estado : 0;
}

// Advancing first lets a stop whose time is up count as stopped. Unknown, running or pending
// services are refused.
bool TRegistroServicios::Inicia(const std::string &nombre) {
    Avanza();
    Servicio *s = Busca(nombre);
    if (!s || s->estado != SERVICE_STOPPED)
        return false;
    s->estado = SERVICE_START_PENDING;
    s->desde = RelojActual().AhoraMs();
    Avanza(); // a service with no start time runs at once
    return true;
}

// Mirrors Inicia: only a running service can be stopped, so one that is still starting is refused.
// `s` must not be used after the second Avanza, whose handlers may remove the service.
bool TRegistroServicios::Detiene(const std::string &nombre) {
    Avanza();
    Servicio *s = Busca(nombre);
    if (!s || s->estado != SERVICE_RUNNING)
        return false;
    s->estado = SERVICE_STOP_PENDING;
    s->desde = RelojActual().AhoraMs();
    Avanza();
    return true;
}

std::uintptr_t TRegistroServicios::OpenManager(const std::string &machine, DWORD access) {
    if (!machine.empty())
        return 0; // no remote machines here
    const std::uintptr_t h = FSiguiente++;
    FHandles[h] = Handle{true, std::string(), access};
    return h;
}

std::uintptr_t TRegistroServicios::OpenService(std::uintptr_t manager, const std::string &name,
                                               DWORD access) {
    auto it = FHandles.find(manager);
    if (it == FHandles.end() || !it->second.manager || !(it->second.acceso & SC_MANAGER_CONNECT))
        return 0;
    if (!Busca(name))
        return 0;
    const std::uintptr_t h = FSiguiente++;
    // Keeps the key rather than a pointer, so that removing the service leaves a handle that finds
    // nothing instead of a dangling one.
    FHandles[h] = Handle{false, Clave(name), access};
    return h;
}

// Null for an unknown handle, a manager handle, a missing right or a service since removed. The
// bits in `derecho` must have been granted together.
TRegistroServicios::Servicio *TRegistroServicios::ServicioDe(std::uintptr_t handle, DWORD derecho) {
    auto it = FHandles.find(handle);
    if (it == FHandles.end() || it->second.manager || (it->second.acceso & derecho) != derecho)
        return nullptr;
    return Busca(it->second.servicio);
}

bool TRegistroServicios::Query(std::uintptr_t service, SERVICE_STATUS &status) {
    // Checked before advancing, so a refused query does not set off state changes.
    if (!ServicioDe(service, SERVICE_QUERY_STATUS))
        return false;
    Avanza();
    const Servicio *s = ServicioDe(service, SERVICE_QUERY_STATUS); // a handler may have removed it
    if (!s)
        return false;
    Llena(*s, status);
    return true;
}

bool TRegistroServicios::Start(std::uintptr_t service) {
    auto it = FHandles.find(service);
    if (!ServicioDe(service, SERVICE_START))
        return false;
    // `it` can be followed here because ServicioDe has just found the same handle.
    return Inicia(it->second.servicio);
}

bool TRegistroServicios::Control(std::uintptr_t service, DWORD control, SERVICE_STATUS &status,
                                 bool &filled) {
    filled = false;
    if (control != SERVICE_CONTROL_STOP || !ServicioDe(service, SERVICE_STOP))
        return false;
    // Copied, since a handler run by Detiene may close the handle and the name is needed
    // afterwards.
    const std::string nombre = FHandles[service].servicio;
    const bool ok = Detiene(nombre);
    // As the real manager does, a stop that the service refuses (not running, or in the
    // middle of a transition) still hands back its latest status.
    if (const Servicio *s = Busca(nombre)) {
        Llena(*s, status);
        filled = true;
    }
    return ok;
}

// Closing a manager handle leaves the service handles opened through it working. False means the
// handle was not open.
bool TRegistroServicios::Close(std::uintptr_t handle) { return FHandles.erase(handle) > 0; }

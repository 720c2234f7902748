#pragma once
// The in-process service registry: the default backend of WinSvc.h. A registered service
// moves by the clock: start pending with rising check points, then running; stop pending,
// then stopped. The owner of a service hears of each completed transition.
#include "platform/ServiceBackend.h"
#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct TServicioRegistrado {
    std::function<void()> AlIniciar; // called when the service reaches running
    std::function<void()> AlDetener; // called when the service reaches stopped
    std::int64_t DuracionMs = 1000;  // length of start pending and of stop pending
};

// Service names match without regard to letter case, as on the real manager. Only the
// local machine (an empty machine name) is known. A transition completes during whichever
// call first looks at the service after DuracionMs has passed; AlIniciar/AlDetener run
// inside that call, after the registry has been brought up to date.
class TRegistroServicios : public TServiceBackend {
public:
    // What a pending service reports: check point = elapsed / PasoCheckPointMs + 1.
    static constexpr std::int64_t PasoCheckPointMs = 100;
    static constexpr DWORD WaitHintMs = 200;

    static TRegistroServicios &Instancia();

    // Registering a name again replaces the service (its state starts anew).
    void Registra(const std::string &nombre, TServicioRegistrado servicio,
                  DWORD estadoInicial = SERVICE_STOPPED);
    void Elimina(const std::string &nombre);
    // Advances every service by the clock (firing AlIniciar/AlDetener as they complete) and
    // answers the state of one (0 when unknown).
    DWORD Estado(const std::string &nombre);
    // Direct start and stop for the owner (no handles, no rights); false when refused:
    // a start needs a stopped service, a stop a running one.
    bool Inicia(const std::string &nombre);
    bool Detiene(const std::string &nombre);
    int HandlesAbiertos() const { return static_cast<int>(FHandles.size()); }

    std::uintptr_t OpenManager(const std::string &machine, DWORD access) override;
    std::uintptr_t OpenService(std::uintptr_t manager, const std::string &name,
                               DWORD access) override;
    bool Query(std::uintptr_t service, SERVICE_STATUS &status) override;
    bool Start(std::uintptr_t service) override;
    bool Control(std::uintptr_t service, DWORD control, SERVICE_STATUS &status,
                 bool &filled) override;
    bool Close(std::uintptr_t handle) override;

private:
    struct Servicio {
        TServicioRegistrado def;
        DWORD estado = SERVICE_STOPPED;
        std::int64_t desde = 0; // when the pending state began
    };
    struct Handle {
        bool manager = false;
        std::string servicio;
        DWORD acceso = 0;
    };
    void Avanza();
    void Llena(const Servicio &s, SERVICE_STATUS &status) const;
    Servicio *Busca(const std::string &nombre);
    // The service behind a service handle that holds the right asked for; nullptr otherwise.
    Servicio *ServicioDe(std::uintptr_t handle, DWORD derecho);

    std::map<std::string, Servicio> FServicios; // keyed by the lower-case name
    std::map<std::uintptr_t, Handle> FHandles;
    std::uintptr_t FSiguiente = 1;
};

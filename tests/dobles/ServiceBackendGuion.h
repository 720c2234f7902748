#pragma once
// A scripted service manager for tests. It installs itself as the backend of WinSvc.h for
// its lifetime, answers status queries from a queue set beforehand and records every call.
// Rights are checked as on the real manager: a handle opened without the right to query,
// start or stop fails that call. Pair it with a TRelojManual so that Sleep costs nothing.
#include "platform/Reloj.h"
#include "platform/ServiceBackend.h"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

class TServiceBackendGuion : public TServiceBackend {
public:
    TServiceBackendGuion() { PonServiceBackend(this); }
    ~TServiceBackendGuion() override { PonServiceBackend(nullptr); }
    TServiceBackendGuion(const TServiceBackendGuion &) = delete;
    TServiceBackendGuion &operator=(const TServiceBackendGuion &) = delete;

    // --- the script ---
    bool ManagerAbre = true;                       // false: the manager refuses every connection
    std::set<std::string> Servicios{"psrvr"};      // the names OpenService knows
    bool InicioAcepta = true;                      // answer of Start
    bool ControlAcepta = true;                     // answer of Control
    std::optional<SERVICE_STATUS> StatusDeControl; // what Control hands back; nullopt: nothing
    // Past this many status queries every query fails, so a caller that polls without end
    // fails its test instead of hanging it.
    int LimiteConsultas = 100000;

    // Queues the answer of the next status query. When the queue is down to one answer, that
    // answer repeats for every later query; with nothing queued the query fails.
    void Responde(DWORD estado, DWORD checkPoint = 0, DWORD waitHint = 0) {
        FConsultas.push_back({true, Status(estado, checkPoint, waitHint)});
    }
    void FallaConsulta() { FConsultas.push_back({false, SERVICE_STATUS{}}); }

    static SERVICE_STATUS Status(DWORD estado, DWORD checkPoint = 0, DWORD waitHint = 0) {
        SERVICE_STATUS s;
        s.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
        s.dwCurrentState = estado;
        s.dwCheckPoint = checkPoint;
        s.dwWaitHint = waitHint;
        return s;
    }

    // --- the record ---
    // One line per call: "OpenSCManager", "OpenService <name>", "QueryServiceStatus",
    // "StartService", "ControlService <control>", "CloseServiceHandle manager|service".
    std::vector<std::string> Llamadas;
    std::vector<std::int64_t> MomentosConsulta; // RelojActual() at each status query
    std::string Maquina;                        // the machine name of the last manager opened
    DWORD AccesoManager = 0;                    // rights asked for, last manager opened
    DWORD AccesoServicio = 0;                   // rights asked for, last service opened
    int HandlesAbiertos() const { return static_cast<int>(FHandles.size()); }
    int Cuenta(const std::string &llamada) const {
        int n = 0;
        for (const auto &l : Llamadas)
            n += l == llamada;
        return n;
    }

    // --- the backend ---
    std::uintptr_t OpenManager(const std::string &machine, DWORD access) override {
        Llamadas.push_back("OpenSCManager");
        Maquina = machine;
        AccesoManager = access;
        if (!ManagerAbre)
            return 0;
        return Nuevo(THandle{true, access});
    }
    std::uintptr_t OpenService(std::uintptr_t manager, const std::string &name,
                               DWORD access) override {
        Llamadas.push_back("OpenService " + name);
        AccesoServicio = access;
        auto it = FHandles.find(manager);
        if (it == FHandles.end() || !it->second.manager ||
            !(it->second.acceso & SC_MANAGER_CONNECT) || !Servicios.count(name))
            return 0;
        return Nuevo(THandle{false, access});
    }
    bool Query(std::uintptr_t service, SERVICE_STATUS &status) override {
        Llamadas.push_back("QueryServiceStatus");
        MomentosConsulta.push_back(RelojActual().AhoraMs());
        if (!Tiene(service, SERVICE_QUERY_STATUS) || FConsultas.empty() ||
            static_cast<int>(MomentosConsulta.size()) > LimiteConsultas)
            return false;
        const TConsulta c = FConsultas.front();
        if (FConsultas.size() > 1)
            FConsultas.pop_front();
        if (c.ok)
            status = c.status;
        return c.ok;
    }
    bool Start(std::uintptr_t service) override {
        Llamadas.push_back("StartService");
        return Tiene(service, SERVICE_START) && InicioAcepta;
    }
    bool Control(std::uintptr_t service, DWORD control, SERVICE_STATUS &status,
                 bool &filled) override {
        Llamadas.push_back("ControlService " + std::to_string(control));
        filled = false;
        if (control != SERVICE_CONTROL_STOP || !Tiene(service, SERVICE_STOP))
            return false;
        if (StatusDeControl) {
            status = *StatusDeControl;
            filled = true;
        }
        return ControlAcepta;
    }
    bool Close(std::uintptr_t handle) override {
        auto it = FHandles.find(handle);
        Llamadas.push_back(std::string("CloseServiceHandle ") + (it == FHandles.end() ? "unknown"
                                                                 : it->second.manager ? "manager"
                                                                                      : "service"));
        if (it == FHandles.end())
            return false;
        FHandles.erase(it);
        return true;
    }

private:
    struct THandle {
        bool manager = false;
        DWORD acceso = 0;
    };
    struct TConsulta {
        bool ok = true;
        SERVICE_STATUS status;
    };
    std::uintptr_t Nuevo(THandle h) {
        FHandles[FSiguiente] = h;
        return FSiguiente++;
    }
    bool Tiene(std::uintptr_t handle, DWORD derecho) const {
        auto it = FHandles.find(handle);
        return it != FHandles.end() && !it->second.manager &&
               (it->second.acceso & derecho) == derecho;
    }

    std::deque<TConsulta> FConsultas;
    std::map<std::uintptr_t, THandle> FHandles;
    std::uintptr_t FSiguiente = 0x100;
};

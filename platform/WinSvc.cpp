/*
 * Turns the C-style service calls into calls on the current backend, which is looked up again on
 * each call. Handles travel as numbers cast to pointers and back and are never dereferenced; 0
 * becomes the null handle that callers read as failure. A handle does not remember its backend, so
 * it means something only to the one that issued it: close handles before switching. Sleep goes to
 * the shared clock instead.
 */
#include "platform/WinSvc.h"

#include "platform/RegistroServicios.h"
#include "platform/Reloj.h"
#include "platform/ServiceBackend.h"

namespace {

TServiceBackend *GBackend = nullptr;

std::uintptr_t Numero(SC_HANDLE h) { return reinterpret_cast<std::uintptr_t>(h); }
SC_HANDLE Handle(std::uintptr_t n) { return reinterpret_cast<SC_HANDLE>(n); }

} // namespace

TServiceBackend &ServiceBackendActual() {
    return GBackend ? *GBackend : TRegistroServicios::Instancia();
}

void PonServiceBackend(TServiceBackend *backend) { GBackend = backend; }

SC_HANDLE OpenSCManagerA(const char *lpMachineName, const char *lpDatabaseName,
                         DWORD dwDesiredAccess) {
    // Only the active services database exists here.
    if (lpDatabaseName && std::string(lpDatabaseName) != "ServicesActive")
        return nullptr;
    return Handle(
        ServiceBackendActual().OpenManager(lpMachineName ? lpMachineName : "", dwDesiredAccess));
}

SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, const char *lpServiceName, DWORD dwDesiredAccess) {
    if (!hSCManager || !lpServiceName)
        return nullptr;
    return Handle(
        ServiceBackendActual().OpenService(Numero(hSCManager), lpServiceName, dwDesiredAccess));
}

BOOL QueryServiceStatus(SC_HANDLE hService, SERVICE_STATUS *lpServiceStatus) {
    if (!hService || !lpServiceStatus)
        return false;
    // The answer lands in a local record first, so a failed query leaves the caller's record as it
    // was.
    SERVICE_STATUS status;
    if (!ServiceBackendActual().Query(Numero(hService), status))
        return false;
    *lpServiceStatus = status;
    return true;
}

BOOL StartServiceA(SC_HANDLE hService, DWORD, const char **) {
    // Start arguments are not passed on: no service here takes any.
    if (!hService)
        return false;
    return ServiceBackendActual().Start(Numero(hService));
}

BOOL ControlService(SC_HANDLE hService, DWORD dwControl, SERVICE_STATUS *lpServiceStatus) {
    if (!hService || !lpServiceStatus)
        return false;
    SERVICE_STATUS status;
    bool lleno = false;
    // ok and lleno are independent: a refused control can return false and still fill the caller's
    // record.
    const bool ok = ServiceBackendActual().Control(Numero(hService), dwControl, status, lleno);
    // The caller's record is touched only when the backend had a status to hand back.
    if (lleno)
        *lpServiceStatus = status;
    return ok;
}

BOOL CloseServiceHandle(SC_HANDLE hSCObject) {
    if (!hSCObject)
        return false;
    return ServiceBackendActual().Close(Numero(hSCObject));
}

void Sleep(DWORD dwMilliseconds) { RelojActual().Duerme(dwMilliseconds); }

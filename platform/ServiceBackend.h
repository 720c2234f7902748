#pragma once
// The replaceable backend behind WinSvc.h. Handles are opaque numbers the backend hands out;
// WinSvc.h turns them into SC_HANDLE values.
#include "platform/WinSvc.h"
#include <string>

class TServiceBackend {
public:
    virtual ~TServiceBackend() = default;
    // 0 means failure.
    virtual std::uintptr_t OpenManager(const std::string &machine, DWORD access) = 0;
    virtual std::uintptr_t OpenService(std::uintptr_t manager, const std::string &name,
                                       DWORD access) = 0;
    virtual bool Query(std::uintptr_t service, SERVICE_STATUS &status) = 0;
    virtual bool Start(std::uintptr_t service) = 0;
    // status is filled when the backend has a status to hand back; *filled tells.
    virtual bool Control(std::uintptr_t service, DWORD control, SERVICE_STATUS &status,
                         bool &filled) = 0;
    virtual bool Close(std::uintptr_t handle) = 0;
};

TServiceBackend &ServiceBackendActual();
// Installs a backend (nullptr: back to the in-process registry). Not owned.
void PonServiceBackend(TServiceBackend *backend);

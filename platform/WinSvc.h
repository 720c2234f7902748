/*
 * Declares a small part of the Win32 service API under its usual names, for callers built without
 * the Windows headers; the two sets of declarations cannot share a source file, since BOOL is a
 * plain bool here. A caller opens the manager, opens a service through it, queries, starts or
 * controls that service, and closes both handles.
 */
#pragma once
// Our own stand-in for the service control manager calls the support library makes.
// Every call forwards to the current backend (by default the in-process registry).
#include <cstdint>

using DWORD = std::uint32_t;
using BOOL = bool;
// Left incomplete, which makes a handle a pointer type of its own that cannot be dereferenced.
struct SC_HANDLE__;
using SC_HANDLE = SC_HANDLE__ *;

struct SERVICE_STATUS {
    DWORD dwServiceType = 0;
    DWORD dwCurrentState = 0;
    DWORD dwControlsAccepted = 0;
    DWORD dwWin32ExitCode = 0;
    DWORD dwServiceSpecificExitCode = 0;
    DWORD dwCheckPoint = 0;
    DWORD dwWaitHint = 0;
};

constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
// Access rights are bits to be joined with OR: query and stop together are 0x0004 | 0x0020 =
// 0x0024.
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
constexpr DWORD SERVICE_START = 0x0010;
constexpr DWORD SERVICE_STOP = 0x0020;
constexpr DWORD SERVICE_CONTROL_STOP = 1;
constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x0010;
constexpr DWORD SERVICE_ACCEPT_STOP = 0x0001;

constexpr DWORD SERVICE_STOPPED = 1;
constexpr DWORD SERVICE_START_PENDING = 2;
constexpr DWORD SERVICE_STOP_PENDING = 3;
constexpr DWORD SERVICE_RUNNING = 4;
constexpr DWORD SERVICE_CONTINUE_PENDING = 5;
constexpr DWORD SERVICE_PAUSE_PENDING = 6;
constexpr DWORD SERVICE_PAUSED = 7;

SC_HANDLE OpenSCManagerA(const char *lpMachineName, const char *lpDatabaseName,
                         DWORD dwDesiredAccess);
SC_HANDLE OpenServiceA(SC_HANDLE hSCManager, const char *lpServiceName, DWORD dwDesiredAccess);
BOOL QueryServiceStatus(SC_HANDLE hService, SERVICE_STATUS *lpServiceStatus);
BOOL StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs, const char **lpServiceArgVectors);
BOOL ControlService(SC_HANDLE hService, DWORD dwControl, SERVICE_STATUS *lpServiceStatus);
BOOL CloseServiceHandle(SC_HANDLE hSCObject);
void Sleep(DWORD dwMilliseconds);

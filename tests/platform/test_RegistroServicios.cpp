/*
 * Exercises the in-process service registry through the Win32 service calls and, where a test
 * needs the owner's side, through the registry's own methods. The fixture registers one service
 * with a start and stop time of 1000 ms and counts how often its handlers run. Time moves through
 * a manual clock, so pending states are stepped through without waiting. Abre and Cierra pair the
 * manager and service handles, and teardown fails a test that leaves a handle open. The last test
 * checks that a scripted backend and a manual clock give way to the defaults when their scope
 * ends.
 */
#include "platform/RegistroServicios.h"
#include "platform/Reloj.h"
#include "platform/WinSvc.h"
#include "tests/dobles/RelojManual.h"
#include "tests/dobles/ServiceBackendGuion.h"

#include <gtest/gtest.h>

namespace {

// The registry is one per process: each test registers its own service and removes it.
class RegistroTest : public ::testing::Test {
protected:
    void SetUp() override {
        FRegistro.Registra(FNombre, {[this] { ++FIniciado; }, [this] { ++FDetenido; }, 1000});
    }
    // The service goes first and the handle count is read after it, so a handle leaked by the test
    // body fails here instead of disturbing the next test in this process.
    void TearDown() override {
        FRegistro.Elimina(FNombre);
        EXPECT_EQ(FRegistro.HandlesAbiertos(), 0);
    }

    // A manager and a service handle with the given rights; closed by Cierra.
    SC_HANDLE Abre(DWORD acceso) {
        FManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
        EXPECT_NE(FManager, nullptr);
        return OpenServiceA(FManager, FNombre.c_str(), acceso);
    }
    // A null service is skipped, so a failed open still closes its manager. FManager keeps its old
    // value afterwards, which the closed-handle test uses on purpose.
    void Cierra(SC_HANDLE servicio) {
        if (servicio) {
            EXPECT_TRUE(CloseServiceHandle(servicio));
        }
        EXPECT_TRUE(CloseServiceHandle(FManager));
    }
    SERVICE_STATUS Consulta(SC_HANDLE servicio) {
        SERVICE_STATUS ss;
        EXPECT_TRUE(QueryServiceStatus(servicio, &ss));
        return ss;
    }

    TRelojManual FReloj;
    // Declared after FReloj so that it is destroyed first: the system clock is back before the
    // manual one ceases to exist.
    TRelojPuesto FPuesto{FReloj};
    TRegistroServicios &FRegistro = TRegistroServicios::Instancia();
    const std::string FNombre = "registro-prueba";
    SC_HANDLE FManager = nullptr;
    int FIniciado = 0, FDetenido = 0;
};

TEST_F(RegistroTest, StartAndStopPendingMoveWithTheClock) {
    SC_HANDLE s = Abre(SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(Consulta(s).dwCurrentState, SERVICE_STOPPED);
    ASSERT_TRUE(StartServiceA(s, 0, nullptr));

    struct {
        std::int64_t avance;
        DWORD estado;
        DWORD checkPoint;
        DWORD waitHint;
        int iniciado;
    } const pasos[] = {
        {0, SERVICE_START_PENDING, 1, 200, 0},    {99, SERVICE_START_PENDING, 1, 200, 0},
        {1, SERVICE_START_PENDING, 2, 200, 0},    {550, SERVICE_START_PENDING, 7, 200, 0},
        {349, SERVICE_START_PENDING, 10, 200, 0}, {1, SERVICE_RUNNING, 0, 0, 1},
        {5000, SERVICE_RUNNING, 0, 0, 1},
    };
    // The advances add up to 0, 99, 100, 650, 999, 1000 and 6000 ms. While pending, the check
    // point is the elapsed time divided by 100, plus 1: 650 gives 7 and 999 gives 10. At 1000 the
    // service runs, both progress fields drop to 0 and the start handler has run once; later
    // queries do not run it again.
    for (const auto &p : pasos) {
        FReloj.Avanza(p.avance);
        const SERVICE_STATUS ss = Consulta(s);
        EXPECT_EQ(ss.dwCurrentState, p.estado) << FReloj.AhoraMs();
        EXPECT_EQ(ss.dwCheckPoint, p.checkPoint) << FReloj.AhoraMs();
        EXPECT_EQ(ss.dwWaitHint, p.waitHint) << FReloj.AhoraMs();
        EXPECT_EQ(FIniciado, p.iniciado) << FReloj.AhoraMs();
    }

    SERVICE_STATUS ss;
    ASSERT_TRUE(ControlService(s, SERVICE_CONTROL_STOP, &ss));
    EXPECT_EQ(ss.dwCurrentState, SERVICE_STOP_PENDING);
    EXPECT_EQ(ss.dwCheckPoint, 1u);
    // The stop takes the same 1000 ms as the start: still pending at 999, stopped one millisecond
    // later.
    Sleep(999); // the manual clock: returns at once
    EXPECT_EQ(Consulta(s).dwCurrentState, SERVICE_STOP_PENDING);
    EXPECT_EQ(FDetenido, 0);
    Sleep(1);
    EXPECT_EQ(FRegistro.Estado(FNombre), SERVICE_STOPPED);
    EXPECT_EQ(FDetenido, 1);
    EXPECT_EQ(FIniciado, 1);
    Cierra(s);
}

TEST_F(RegistroTest, RefusesWhatTheStateDoesNotAllow) {
    SC_HANDLE s = Abre(SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP);
    SERVICE_STATUS ss;
    // 99 is a marker that is no service state, so a changed value proves the refused call wrote
    // the status.
    ss.dwCurrentState = 99;
    // Stop of a stopped service: refused, with its status handed back.
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &ss));
    EXPECT_EQ(ss.dwCurrentState, SERVICE_STOPPED);

    ASSERT_TRUE(StartServiceA(s, 0, nullptr));
    EXPECT_FALSE(StartServiceA(s, 0, nullptr)); // start pending
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &ss));
    EXPECT_EQ(ss.dwCurrentState, SERVICE_START_PENDING);
    FReloj.Avanza(1000);
    EXPECT_FALSE(StartServiceA(s, 0, nullptr)); // running: refused, and still running
    EXPECT_EQ(Consulta(s).dwCurrentState, SERVICE_RUNNING);
    EXPECT_FALSE(FRegistro.Inicia(FNombre));
    EXPECT_FALSE(ControlService(s, 2, &ss)); // no control but stop is known here
    // The three refused starts left the handler count at one.
    EXPECT_EQ(FIniciado, 1);
    Cierra(s);
}

TEST_F(RegistroTest, RightsAreChecked) {
    struct {
        DWORD acceso;
        bool consulta, inicio, paro;
    } const casos[] = {
        {SERVICE_QUERY_STATUS, true, false, false},
        {SERVICE_START, false, true, false},
        {SERVICE_STOP, false, false, true},
        {SERVICE_QUERY_STATUS | SERVICE_START, true, true, false},
        {SERVICE_QUERY_STATUS | SERVICE_STOP, true, false, true},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.acceso);
        // Registering the name again puts the service back to stopped. Without it, a row that
        // starts the service without stopping it would leave it running for the next row.
        FRegistro.Registra(FNombre, {}, SERVICE_STOPPED);
        SC_HANDLE s = Abre(c.acceso);
        ASSERT_NE(s, nullptr);
        SERVICE_STATUS ss;
        EXPECT_EQ(QueryServiceStatus(s, &ss), c.consulta);
        EXPECT_EQ(StartServiceA(s, 0, nullptr), c.inicio);
        FReloj.Avanza(1000);
        ss.dwCurrentState = 99;
        // A stop needs the right and a running service. With SERVICE_STOP alone the start was
        // refused, so the stop fails too, yet the status is still handed back and replaces the 99.
        EXPECT_EQ(ControlService(s, SERVICE_CONTROL_STOP, &ss), c.paro && c.inicio);
        // Without the right to stop, nothing comes back.
        EXPECT_EQ(ss.dwCurrentState == 99, !c.paro);
        EXPECT_EQ(FRegistro.Estado(FNombre),
                  c.inicio ? (c.paro ? SERVICE_STOP_PENDING : SERVICE_RUNNING) : SERVICE_STOPPED);
        Cierra(s);
    }
}

TEST_F(RegistroTest, ClosedUnknownAndWrongHandlesFail) {
    SC_HANDLE s = Abre(SERVICE_QUERY_STATUS | SERVICE_START | SERVICE_STOP);
    SERVICE_STATUS ss;
    // A manager handle is no service handle.
    EXPECT_FALSE(QueryServiceStatus(FManager, &ss));
    EXPECT_FALSE(StartServiceA(FManager, 0, nullptr));
    // A service handle is no manager handle.
    EXPECT_EQ(OpenServiceA(s, FNombre.c_str(), SERVICE_QUERY_STATUS), nullptr);
    Cierra(s);
    // Both handles are closed now; their old values must fail in each call instead of reaching the
    // service.
    EXPECT_FALSE(QueryServiceStatus(s, &ss));
    EXPECT_FALSE(StartServiceA(s, 0, nullptr));
    EXPECT_FALSE(ControlService(s, SERVICE_CONTROL_STOP, &ss));
    EXPECT_FALSE(CloseServiceHandle(s));
    EXPECT_FALSE(CloseServiceHandle(FManager));
    EXPECT_EQ(OpenServiceA(FManager, FNombre.c_str(), SERVICE_QUERY_STATUS), nullptr);
    SC_HANDLE inventado = reinterpret_cast<SC_HANDLE>(std::uintptr_t{0x7fff0000});
    EXPECT_FALSE(QueryServiceStatus(inventado, &ss));
    EXPECT_FALSE(CloseServiceHandle(inventado));
    EXPECT_FALSE(QueryServiceStatus(nullptr, &ss));
    EXPECT_FALSE(CloseServiceHandle(nullptr));
    // The refused starts through a manager handle and a closed handle did not touch the state.
    EXPECT_EQ(FRegistro.Estado(FNombre), SERVICE_STOPPED);
}

TEST_F(RegistroTest, WhatCannotBeOpened) {
    EXPECT_EQ(OpenSCManagerA("otra-maquina", nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(OpenSCManagerA(nullptr, "OtraBase", SC_MANAGER_CONNECT), nullptr);

    // An empty machine name is accepted like a null one. The manager opens with no rights at all,
    // and the missing connect right shows up later, when a service is opened.
    SC_HANDLE sinConectar = OpenSCManagerA("", nullptr, 0);
    ASSERT_NE(sinConectar, nullptr);
    EXPECT_EQ(OpenServiceA(sinConectar, FNombre.c_str(), SERVICE_QUERY_STATUS), nullptr);
    EXPECT_TRUE(CloseServiceHandle(sinConectar));

    FManager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    EXPECT_EQ(OpenServiceA(FManager, "no-registrado", SERVICE_QUERY_STATUS), nullptr);
    // Service names ignore letter case, as on the real manager.
    SC_HANDLE s = OpenServiceA(FManager, "REGISTRO-Prueba", SERVICE_QUERY_STATUS);
    EXPECT_NE(s, nullptr);
    // A removed service fails the handles still open on it.
    FRegistro.Elimina(FNombre);
    SERVICE_STATUS ss;
    EXPECT_FALSE(QueryServiceStatus(s, &ss));
    // The registry answers 0 for a name it does not hold, which is none of the service states.
    EXPECT_EQ(FRegistro.Estado(FNombre), 0u);
    // The service handle outlives its service and must still be closed, or the count in TearDown
    // would not reach 0.
    Cierra(s);
}

TEST_F(RegistroTest, OwnersMayCallBackFromTheirHandlers) {
    // The handlers call the registry again while it is inside Inicia or Detiene, so it must accept
    // re-entry. The start handler already sees the running state, and the stop handler may remove
    // the very entry being stopped.
    DWORD visto = 0;
    FRegistro.Registra(FNombre, {[&] { visto = FRegistro.Estado(FNombre); },
                                 [&] { FRegistro.Elimina(FNombre); }, 0});
    // With no start time the transition completes inside the start call itself.
    EXPECT_TRUE(FRegistro.Inicia(FNombre));
    EXPECT_EQ(visto, SERVICE_RUNNING);
    EXPECT_TRUE(FRegistro.Detiene(FNombre));
    EXPECT_EQ(FRegistro.Estado(FNombre), 0u); // removed by its own handler
}

TEST(Seams, InstalledBackendAndClockGoBack) {
    {
        TServiceBackendGuion guion;
        EXPECT_EQ(&ServiceBackendActual(), &guion);
        TRelojManual reloj;
        TRelojPuesto puesto(reloj);
        EXPECT_EQ(&RelojActual(), &reloj);
        // Sleep goes through the installed clock: 250 ms pass on it at once and count as one nap.
        Sleep(250);
        EXPECT_EQ(reloj.AhoraMs(), 250);
        EXPECT_EQ(reloj.Siestas(), 1);
    }
    EXPECT_EQ(&ServiceBackendActual(), &TRegistroServicios::Instancia());
    EXPECT_EQ(&RelojActual(), &RelojSistema());
}

} // namespace

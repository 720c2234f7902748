/*
 * Checks the routines that read, start and stop a Windows service, against a scripted service
 * manager and a manual clock. A test scripts the status answers, calls a routine, then compares
 * the result, the recorded calls, the open handles and the times of the queries. Waiting is judged
 * by those times, so an exact sequence of pauses can be expected. The table drives the start wait
 * through its check point rules, and separate tests cover refusals and the stop side. The last
 * test swaps the script for the in-process registry and runs a whole start and stop cycle.
 */
#include "support/UServiceControlMgr.h"

#include "platform/RegistroServicios.h"
#include "tests/dobles/RelojManual.h"
#include "tests/dobles/ServiceBackendGuion.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace {

const QString psrvr = QStringLiteral("psrvr");

struct TConsulta {
    bool ok;
    DWORD estado;
    DWORD checkPoint;
    DWORD waitHint;
};

// The scripted manager and a manual clock: no test sleeps for real.
class ServiceControlTest : public ::testing::Test {
protected:
    // Queues the answers in the order the routine will read them. The last one keeps being
    // returned once the script runs out, so a single entry can stand for a service that never
    // changes.
    void Guion(const std::vector<TConsulta> &consultas) {
        for (const auto &c : consultas) {
            if (c.ok)
                FSc.Responde(c.estado, c.checkPoint, c.waitHint);
            else
                FSc.FallaConsulta();
        }
    }
    // Every routine closes what it opened, the service before the manager.
    void EsperaCerrado() {
        // This count catches a service handle left open. The order check below is skipped when no
        // service close was recorded, so it can't catch that itself.
        EXPECT_EQ(FSc.HandlesAbiertos(), 0);
        const auto &l = FSc.Llamadas;
        const bool abrioServicio =
            FSc.Cuenta("OpenService psrvr") > 0 && FSc.Cuenta("CloseServiceHandle service") > 0;
        if (abrioServicio) {
            // Guards the l.size() - 2 below, which is unsigned and would wrap with fewer than two
            // calls.
            ASSERT_GE(l.size(), 2u);
            EXPECT_EQ(l[l.size() - 2], "CloseServiceHandle service");
        }
        // A manager that refused to open leaves no handle, so no close is expected as the last
        // call.
        if (FSc.ManagerAbre) {
            EXPECT_EQ(l.back(), "CloseServiceHandle manager");
        }
    }
    // Gaps between neighbouring queries, one fewer than the queries: reads at 0, 200, 500 and 750
    // ms give 200, 300, 250. Time spent before the first query isn't included.
    std::vector<std::int64_t> Pausas() const {
        std::vector<std::int64_t> p;
        for (std::size_t i = 1; i < FSc.MomentosConsulta.size(); ++i)
            p.push_back(FSc.MomentosConsulta[i] - FSc.MomentosConsulta[i - 1]);
        return p;
    }

    TRelojManual FReloj;
    // Built from FReloj, so it has to be declared after it.
    TRelojPuesto FPuesto{FReloj};
    TServiceBackendGuion FSc;
};

TEST(TextoEstadoServicio, NamesEveryState) {
    // Indexed by the numeric state: SERVICE_RUNNING is 4 and gives EJECUTANDO. The entries at 0
    // and 8 lie just outside the valid range 1 to 7.
    const char *const textos[] = {"DESCONOCIDO", "DETENIDO",   "INICIANDO",
                                  "DETENIENDO",  "EJECUTANDO", "CONTINUANDO",
                                  "PAUSANDO",    "PAUSADO",    "DESCONOCIDO"};
    for (DWORD e = 0; e <= 8; ++e)
        EXPECT_EQ(TextoEstadoServicio(e), QString::fromLatin1(textos[e])) << e;
    EXPECT_EQ(TextoEstadoServicio(0xFFFFFFFFu), QStringLiteral("DESCONOCIDO"));
}

TEST_F(ServiceControlTest, StateReadWithTheQueryRightOnly) {
    FSc.Responde(SERVICE_RUNNING);
    EXPECT_EQ(EstadoServicio(QString(), psrvr), SERVICE_RUNNING);
    EXPECT_TRUE(ServicioEjecutando(QString(), psrvr));
    EXPECT_FALSE(ServicioDetenido(QString(), psrvr));
    EXPECT_EQ(FSc.Maquina, "");
    EXPECT_EQ(FSc.AccesoManager, SC_MANAGER_CONNECT);
    EXPECT_EQ(FSc.AccesoServicio, SERVICE_QUERY_STATUS);
    EsperaCerrado();
}

TEST_F(ServiceControlTest, UnreadableStateIsZero) {
    struct {
        const char *nombre;
        bool managerAbre;
        const char *servicio;
        bool consultaOk;
    } const casos[] = {
        {"manager refuses", false, "psrvr", true},
        {"unknown service", true, "otro", true},
        {"query fails", true, "psrvr", false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        TServiceBackendGuion sc;
        sc.ManagerAbre = c.managerAbre;
        // Scripting STOPPED for the cases that fail to open makes a wrong read visible, as it
        // would give a nonzero state. With nothing scripted, the query itself fails.
        if (c.consultaOk)
            sc.Responde(SERVICE_STOPPED);
        const QString servicio = QString::fromLatin1(c.servicio);
        EXPECT_EQ(EstadoServicio(QString(), servicio), 0u);
        // Both predicates are false for an unreadable state, so a caller can't take "not stopped"
        // to mean "running".
        EXPECT_FALSE(ServicioDetenido(QString(), servicio));
        EXPECT_FALSE(ServicioEjecutando(QString(), servicio));
        EXPECT_EQ(sc.HandlesAbiertos(), 0);
    }
    // Each sc stood in for FSc as the backend while it lived, so FSc has to be put back after the
    // loop.
    PonServiceBackend(&FSc);
}

struct TCasoEspera {
    const char *nombre;
    std::vector<TConsulta> consultas;
    bool esperado;
    std::vector<std::int64_t> pausas; // between one status query and the next
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TCasoEspera. Without it a failure would print the raw bytes of the case.
void PrintTo(const TCasoEspera &c, std::ostream *os) { *os << c.nombre; }

class IniciaServicioTest : public ServiceControlTest,
                           public ::testing::WithParamInterface<TCasoEspera> {};

TEST_P(IniciaServicioTest, WaitsAsTheCheckPointSays) {
    const TCasoEspera &c = GetParam();
    Guion(c.consultas);
    EXPECT_EQ(IniciaServicio(QString(), psrvr), c.esperado);
    EXPECT_EQ(FSc.AccesoServicio, SERVICE_QUERY_STATUS | SERVICE_START);
    EXPECT_EQ(FSc.Cuenta("StartService"), 1);
    EXPECT_EQ(Pausas(), c.pausas);
    EXPECT_EQ(FReloj.TotalDormido(), FReloj.AhoraMs()); // the clock moved by Sleep alone
    EsperaCerrado();
}

const DWORD P = SERVICE_START_PENDING, R = SERVICE_RUNNING, S = SERVICE_STOPPED;

// The state is judged before the check point: 3 falling to 0 succeeds when the state is RUNNING,
// while 3 falling to 2 still pending gives up after one pause and never reads the RUNNING that
// follows. An equal check point keeps waiting. The hint sets the pause within limits: 20 is raised
// to PausaMinimaServicioMs, and 0xFFFFFFFF is cut to LimiteEsperaServicioMs, after which the
// repeated pending answer is read once more and the result is false.
INSTANTIATE_TEST_SUITE_P(
    Casos, IniciaServicioTest,
    ::testing::Values(
        TCasoEspera{"running at the first query", {{true, R, 0, 0}}, true, {}},
        TCasoEspera{"check point rises",
                    {{true, P, 1, 200}, {true, P, 2, 300}, {true, P, 3, 250}, {true, R, 0, 0}},
                    true,
                    {200, 300, 250}},
        TCasoEspera{"check point stays equal",
                    {{true, P, 1, 200}, {true, P, 1, 200}, {true, R, 0, 0}},
                    true,
                    {200, 200}},
        TCasoEspera{"check point falls",
                    {{true, P, 3, 200}, {true, P, 2, 200}, {true, R, 0, 0}},
                    false,
                    {200}},
        TCasoEspera{
            "falls as it reaches running", {{true, P, 3, 200}, {true, R, 0, 0}}, true, {200}},
        TCasoEspera{"fails and stops again", {{true, P, 1, 200}, {true, S, 0, 0}}, false, {200}},
        TCasoEspera{"first query fails", {{false, 0, 0, 0}}, false, {}},
        TCasoEspera{"query fails in the wait", {{true, P, 1, 200}, {false, 0, 0, 0}}, false, {200}},
        TCasoEspera{"short hint sleeps the least pause",
                    {{true, P, 1, 20}, {true, R, 0, 0}},
                    true,
                    {PausaMinimaServicioMs}},
        TCasoEspera{"huge hint is cut at the bound",
                    {{true, P, 1, 0xFFFFFFFFu}},
                    false,
                    {LimiteEsperaServicioMs}}),
    [](const ::testing::TestParamInfo<TCasoEspera> &i) {
        // GoogleTest takes only letters, digits and underscores here, and the names must be
        // unique, so two cases may not differ in punctuation alone. "check point rises" becomes
        // check_point_rises.
        std::string n = i.param.nombre;
        for (char &ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST_F(ServiceControlTest, StuckServiceWithZeroHintEndsAtTheBoundWithoutSpinning) {
    FSc.Responde(SERVICE_STOPPED); // a service that stopped again: check point and hint 0, forever
    EXPECT_FALSE(IniciaServicio(QString(), psrvr));
    EXPECT_EQ(FReloj.TotalDormido(), LimiteEsperaServicioMs);
    // A hint of 0 is raised to the least pause, so the naps number the bound divided by that
    // pause. The check point stays at 0 and never falls, which leaves the bound as the only way
    // out.
    EXPECT_EQ(FReloj.Siestas(), static_cast<int>(LimiteEsperaServicioMs / PausaMinimaServicioMs));
    EsperaCerrado();
}

TEST_F(ServiceControlTest, BoundAnswersFromTheLastStateRead) {
    // Still pending when the bound is reached: the last state read decides.
    FSc.Responde(SERVICE_START_PENDING, 1, 200);
    EXPECT_FALSE(IniciaServicio(QString(), psrvr));
    EXPECT_GE(FReloj.AhoraMs(), LimiteEsperaServicioMs);
    // The last nap may begin just before the bound and run past it, but by less than one 200 ms
    // hint.
    EXPECT_LT(FReloj.AhoraMs(), LimiteEsperaServicioMs + 200);
}

TEST_F(ServiceControlTest, StartRefusedAtOnceWithNoWait) {
    FSc.InicioAcepta = false; // as for a service that already runs
    // A wait would read RUNNING and succeed, so the false result also shows that the refusal is
    // not followed by a query.
    FSc.Responde(SERVICE_RUNNING);
    EXPECT_FALSE(IniciaServicio(QString(), psrvr));
    EXPECT_EQ(FSc.Cuenta("QueryServiceStatus"), 0);
    EXPECT_EQ(FReloj.Siestas(), 0);
    EsperaCerrado();
}

TEST_F(ServiceControlTest, NothingOpensNothingWaits) {
    struct {
        const char *nombre;
        bool managerAbre;
        const char *servicio;
    } const casos[] = {{"manager refuses", false, "psrvr"}, {"unknown service", true, "otro"}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        TServiceBackendGuion sc;
        sc.ManagerAbre = c.managerAbre;
        sc.Responde(SERVICE_STOPPED);
        // If a stop were sent by mistake, this status would make it answer true.
        sc.StatusDeControl = TServiceBackendGuion::Status(SERVICE_STOPPED);
        EXPECT_FALSE(IniciaServicio(QString(), QString::fromLatin1(c.servicio)));
        EXPECT_FALSE(DetieneServicio(QString(), QString::fromLatin1(c.servicio)));
        EXPECT_EQ(sc.Cuenta("StartService") + sc.Cuenta("ControlService 1"), 0);
        EXPECT_EQ(sc.HandlesAbiertos(), 0);
    }
    EXPECT_EQ(FReloj.Siestas(), 0);
    PonServiceBackend(&FSc);
}

TEST_F(ServiceControlTest, StopWaitsUntilStopped) {
    // The control call hands back a pending status, so the routine goes on to poll. The check
    // point drops from 2 to 0 on the final read, yet STOPPED still counts as success.
    FSc.StatusDeControl = TServiceBackendGuion::Status(SERVICE_STOP_PENDING, 1, 200);
    Guion({{true, SERVICE_STOP_PENDING, 1, 200},
           {true, SERVICE_STOP_PENDING, 2, 200},
           {true, S, 0, 0}});
    EXPECT_TRUE(DetieneServicio(QString(), psrvr));
    EXPECT_EQ(FSc.AccesoServicio, SERVICE_QUERY_STATUS | SERVICE_STOP);
    EXPECT_EQ(Pausas(), (std::vector<std::int64_t>{200, 200}));
    EsperaCerrado();
}

TEST_F(ServiceControlTest, RefusedStopAnswersFromTheStatusHandedBack) {
    struct {
        const char *nombre;
        // Empty means the refused control call supplies no status, which must count as not
        // stopped.
        std::optional<DWORD> devuelto;
        bool esperado;
    } const casos[] = {
        {"already stopped", S, true},
        {"still running", R, false},
        {"start pending", P, false},
        {"no status handed back", std::nullopt, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        TServiceBackendGuion sc;
        sc.ControlAcepta = false;
        if (c.devuelto)
            sc.StatusDeControl = TServiceBackendGuion::Status(*c.devuelto);
        // Reading this would turn the "still running" case true, so it exposes a routine that
        // queries after a refusal.
        sc.Responde(SERVICE_STOPPED); // never asked
        EXPECT_EQ(DetieneServicio(QString(), psrvr), c.esperado);
        EXPECT_EQ(sc.Cuenta("QueryServiceStatus"), 0);
        EXPECT_EQ(sc.HandlesAbiertos(), 0);
    }
    EXPECT_EQ(FReloj.Siestas(), 0);
    PonServiceBackend(&FSc);
}

// The routines against the in-process registry, whose service moves with the clock.
TEST_F(ServiceControlTest, StartAndStopARegisteredService) {
    PonServiceBackend(nullptr);
    TRegistroServicios &registro = TRegistroServicios::Instancia();
    int iniciado = 0, detenido = 0;
    // The callbacks hold references to the two local counters, so the service must be removed
    // before this test returns. The 1000 is the time in milliseconds that the start takes on the
    // manual clock.
    registro.Registra("prueba-svc", {[&] { ++iniciado; }, [&] { ++detenido; }, 1000});

    EXPECT_TRUE(ServicioDetenido(QString(), QStringLiteral("prueba-svc")));
    EXPECT_TRUE(IniciaServicio(QString(), QStringLiteral("prueba-svc")));
    EXPECT_EQ(iniciado, 1);
    EXPECT_GE(FReloj.AhoraMs(), 1000);
    // The wait goes in naps, so RUNNING may be noticed late, but by less than one wait hint.
    EXPECT_LT(FReloj.AhoraMs(), 1000 + TRegistroServicios::WaitHintMs);

    const std::int64_t antes = FReloj.AhoraMs();
    EXPECT_FALSE(IniciaServicio(QString(), QStringLiteral("prueba-svc"))); // already running
    // A refused start must not use up any clock time.
    EXPECT_EQ(FReloj.AhoraMs(), antes);
    EXPECT_TRUE(ServicioEjecutando(QString(), QStringLiteral("prueba-svc")));

    EXPECT_TRUE(DetieneServicio(QString(), QStringLiteral("prueba-svc")));
    EXPECT_EQ(detenido, 1);
    EXPECT_TRUE(DetieneServicio(
        QString(), QStringLiteral("prueba-svc"))); // stopped already: refused, reads stopped
    EXPECT_EQ(detenido, 1);
    // The same service name on another machine is not found in the registry.
    EXPECT_FALSE(IniciaServicio(QStringLiteral("otra-maquina"), QStringLiteral("prueba-svc")));
    EXPECT_EQ(registro.HandlesAbiertos(), 0);
    // The registry is a single shared instance, so an entry left behind would outlive this test.
    // Once it is gone, its state reads as 0, like that of an unknown service.
    registro.Elimina("prueba-svc");
    EXPECT_EQ(EstadoServicio(QString(), QStringLiteral("prueba-svc")), 0u);
    PonServiceBackend(&FSc);
}

} // namespace

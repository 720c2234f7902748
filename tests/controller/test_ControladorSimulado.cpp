/*
 * Drives the simulated pump controller from both sides: the tests move nozzles and fuel through
 * TControladorSimulado, and act as the console through a session and pump controls. Pump states,
 * server errors and messages come back as signals, which the fixture records in order for the
 * tests to compare. Configuration comes from the demo database and is taken up when the service
 * starts, so a test that changes a table restarts the service before expecting an effect. Tests
 * that depend on the database run on SQLite and PostgreSQL, the others on SQLite alone.
 */
#include "BaseDemo.h"
#include "controller/ControladorSimulado.h"
#include "controller/EnbPumpX.h"
#include "controller/EnbSessionX.h"
#include "controller/ResultadosControlador.h"
#include "platform/RegistroServicios.h"
#include "support/UServiceControlMgr.h"
#include "tests/dobles/RelojManual.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QString kConexion = QStringLiteral("prueba_simulador");
const QString kServicio = QStringLiteral("psrvr");

// A fresh demo database, the simulated controller on it, one logged-on session and the
// manual clock, so the service's second-long starts and stops pass at once.
class SimuladoTest : public ::testing::Test {
protected:
    // SetUp calls this after construction, when the override in the parameterized fixture is
    // already in force.
    virtual TMotorDemo Motor() const { return TMotorDemo::Sqlite; }
    void SetUp() override {
        FBase = std::make_unique<TBaseDemo>(kConexion, true, Motor());
        if (!FBase->Lista()) {
            // SQLite needs no server, so failing to open it is always an error. PostgreSQL may be
            // absent, which skips the test unless the run demands it.
            if (Motor() == TMotorDemo::Sqlite || TBaseDemo::ExigePostgreSql())
                FAIL() << FBase->Motivo().toStdString();
            GTEST_SKIP() << FBase->Motivo().toStdString();
        }
        // The controller must exist before the session, whose constructor throws EOleError when
        // there is none.
        FSim = std::make_unique<TControladorSimulado>(kConexion);
        FSesion = std::make_unique<TEnbSessionX>();
        // The lambdas write to members declared after FSesion, which would be destroyed before it.
        // TearDown resets the session first, while those members are still alive.
        QObject::connect(FSesion.get(), &TEnbSessionX::OnServerError,
                         [this](QObject *, std::int16_t c) { FErrores.push_back(c); });
        QObject::connect(FSesion.get(), &TEnbSessionX::OnServerMessage,
                         [this](QObject *, std::int16_t, std::int16_t, std::int16_t, std::int32_t,
                                std::int32_t, const QString &t) { FMensajes << t; });
    }
    void TearDown() override {
        // Users go before what they use: pumps, session, controller, database. GoogleTest also
        // runs this after a failed or skipped SetUp, when some pointers are still null, and
        // reset() accepts that.
        FBombas.clear();
        FSesion.reset();
        FSim.reset();
        FBase.reset();
    }

    void Sql(const QString &sentencia) { FBase->Sql(sentencia); }
    double Numero(const QString &consulta) { return FBase->Numero(consulta); }
    // A pump control as the position windows set it up, recording its state changes.
    TEnbPumpX &Bomba(std::int16_t n) {
        // The control is held by pointer so that the reference returned here stays valid when a
        // later call makes the vector grow; several tests keep two or three of them.
        auto b = std::make_unique<TEnbPumpX>();
        b->SetSessionDispatch(FSesion->SessionDispatch());
        b->SetNumber(n);
        b->SetOnStateChangeEvent(
            [this](QObject *, std::int16_t num, std::int16_t e) { FEstados.emplace_back(num, e); });
        FBombas.push_back(std::move(b));
        return *FBombas.back();
    }
    // Makes the controller read its tables again. Locks on sales end with the restart, while
    // uncleared sales stay.
    void Reinicia() {
        ASSERT_TRUE(DetieneServicio(QString(), kServicio));
        ASSERT_TRUE(IniciaServicio(QString(), kServicio));
    }
    std::int32_t Terminal() { return FSesion->TerminalID(); }
    // Calls a sale's method by name, as late-bound code does, with the terminal as its only
    // argument, and returns the result code.
    static std::int32_t Codigo(const TVariante &v, const char *metodo, std::int32_t terminal) {
        return v.Invoca(QString::fromLatin1(metodo), {terminal}).AEntero();
    }

    TRelojManual FReloj;
    // Built from FReloj, so it must be declared after it.
    TRelojPuesto FPuesto{FReloj};
    std::unique_ptr<TBaseDemo> FBase;
    std::unique_ptr<TControladorSimulado> FSim;
    std::unique_ptr<TEnbSessionX> FSesion;
    std::vector<std::unique_ptr<TEnbPumpX>> FBombas;
    // Pump number and new state, in order of arrival, for all pumps made with Bomba().
    std::vector<std::pair<int, int>> FEstados;
    std::vector<int> FErrores;
    QStringList FMensajes;
};

// The tests that read and write the database run on every engine at hand.
class SimuladoEnMotor : public SimuladoTest, public ::testing::WithParamInterface<TMotorDemo> {
protected:
    TMotorDemo Motor() const override { return GetParam(); }
};

// The engine's name ends each test's name, as in
// Motores/SimuladoEnMotor.ReadsTheDemoStation/SQLite.
INSTANTIATE_TEST_SUITE_P(Motores, SimuladoEnMotor,
                         ::testing::Values(TMotorDemo::Sqlite, TMotorDemo::PostgreSql),
                         NombreMotor);

TEST_P(SimuladoEnMotor, ReadsTheDemoStation) {
    // Constructing a controller is enough to make it the current one.
    EXPECT_EQ(TControladorSimulado::Actual(), FSim.get());
    EXPECT_EQ(FSesion->Logon(2), 0);
    EXPECT_EQ(FSesion->NumberOfPumps(), 4);
    EXPECT_EQ(FSesion->NumberOfTanks(), 3);
    EXPECT_EQ(FSesion->NumberOfLoops(), 2);
    EXPECT_EQ(FSim->NumeroMangueras(1), 3);
    EXPECT_EQ(FSim->NumeroMangueras(2), 2);
    EXPECT_EQ(TRegistroServicios::Instancia().Estado("psrvr"), SERVICE_RUNNING);
}

// Logon answers: 0, 30, 31, 32 and 34 are logons (each with its own warning), the others not.
TEST_F(SimuladoTest, LogonCodesMeanWhatTheySay) {
    // One row per answer: what to arrange on a new session, the argument for Logon, and the code
    // expected back.
    struct TCaso {
        const char *Que;
        std::function<void(TEnbSessionX &)> Prepara;
        std::int32_t Argumento;
        std::int16_t Esperado;
    };
    const auto nada = [](TEnbSessionX &) {};
    const TCaso casos[] = {
        {"accepted", nada, 2, 0},
        {"again: already on", [](TEnbSessionX &s) { ASSERT_EQ(s.Logon(2), 0); }, 2, 32},
        {"older client", nada, 1, 30},
        {"unknown client", nada, 7, 33},
        {"service stopped",
         [](TEnbSessionX &) { ASSERT_TRUE(DetieneServicio(QString(), kServicio)); }, 2, 7},
        {"service starting",
         [](TEnbSessionX &) {
             ASSERT_TRUE(DetieneServicio(QString(), kServicio));
             // This asks for the start without waiting for it, unlike IniciaServicio, so Logon
             // meets a service that is still starting and answers 31.
             ASSERT_TRUE(TRegistroServicios::Instancia().Inicia("psrvr"));
         },
         2, 31},
        {"no pumps",
         [this](TEnbSessionX &) {
             // This case comes last because the rows stay deleted for the rest of the test. The
             // restart is needed for the controller to notice.
             Sql("DELETE FROM Pumps");
             Reinicia();
         },
         2, 34},
    };
    for (const TCaso &c : casos) {
        // Each case needs a session that has not logged on, or it would get 32.
        FSesion = std::make_unique<TEnbSessionX>();
        c.Prepara(*FSesion);
        const std::int16_t codigo = FSesion->Logon(c.Argumento);
        EXPECT_EQ(codigo, c.Esperado) << c.Que;
        EXPECT_EQ(LogonAceptado(codigo), codigo != 33 && codigo != 7) << c.Que;
        EXPECT_FALSE(FSesion->ResultText(codigo).startsWith("Codigo de resultado desconocido"))
            << c.Que;
        // Leave the service running for the next case.
        FReloj.Avanza(2000);
        // The clock step above finishes a pending start, but a service that was stopped has to be
        // started again.
        if (TRegistroServicios::Instancia().Estado("psrvr") == SERVICE_STOPPED) {
            ASSERT_TRUE(IniciaServicio(QString(), kServicio));
        }
    }
}

// Follows one postpaid sale through its whole life. Here the nozzle is lifted before the
// authorization, so the pump calls first and starts dispensing when authorized.
TEST_P(SimuladoEnMotor, PostPaidSaleFromLiftToClear) {
    ASSERT_EQ(FSesion->Logon(2), 0);
    TEnbPumpX &bomba = Bomba(1);
    // Taken before the sale, to show later that the controller's own total moves by 10 litres
    // while the table's does not.
    const double totalAntes = Numero("SELECT Volume_Total FROM Hoses WHERE Hose_ID = 1");

    ASSERT_EQ(FSim->LevantaManguera(1, 1), 0);
    EXPECT_EQ(bomba.CurrentHose(), 1);
    ASSERT_EQ(bomba.Authorise(), 0);
    EXPECT_EQ(FSim->EstadoDe(1), EstadoBomba::DespachoPospago);
    ASSERT_EQ(FSim->Despacha(1, 10.0), 0);
    EXPECT_TRUE(bomba.CurrentDelivery().EsVacia())
        << "a sale in progress is no current delivery yet";
    ASSERT_EQ(FSim->CuelgaManguera(1), 0);

    // Exactly four changes are expected: a repeated or additional signal would fail the
    // comparison.
    EXPECT_EQ(FEstados, (std::vector<std::pair<int, int>>{{1, EstadoBomba::Llamando},
                                                          {1, EstadoBomba::DespachoPospago},
                                                          {1, EstadoBomba::FinDespacho},
                                                          {1, EstadoBomba::Inactiva}}));
    const TVariante venta = bomba.CurrentDelivery();
    ASSERT_TRUE(venta.EsObjeto());
    EXPECT_DOUBLE_EQ(venta.Invoca("volume").ADouble(), 10.0);
    // 10 litres at 21.5, the price at level 1.
    EXPECT_DOUBLE_EQ(venta.Invoca("value").ADouble(), 215.0);
    const TVariante manguera = venta.Invoca("hose");
    EXPECT_DOUBLE_EQ(manguera.Invoca("VolumeTotal").ADouble(), totalAntes + 10.0);
    EXPECT_DOUBLE_EQ(manguera.Invoca("grade").Invoca("Price", {1}).ADouble(), 21.5);
    // The console's hose grid would post its copy of the row over a total written here.
    EXPECT_DOUBLE_EQ(Numero("SELECT Volume_Total FROM Hoses WHERE Hose_ID = 1"), totalAntes);

    EXPECT_EQ(bomba.Authorise(), Resultado::VentaPendiente) << "no new sale while one waits";
    // Clear demands a lock held by the calling terminal, and a second GetLock from the holder gets
    // its own code instead of 0.
    EXPECT_EQ(Codigo(venta, "Clear", Terminal()), Resultado::VentaNoBloqueada);
    EXPECT_EQ(Codigo(venta, "GetLock", Terminal()), 0);
    EXPECT_EQ(Codigo(venta, "GetLock", Terminal()), Resultado::YaBloqueada);
    EXPECT_EQ(Codigo(venta, "Clear", Terminal()), 0);
    EXPECT_TRUE(bomba.CurrentDelivery().EsVacia());
    EXPECT_EQ(bomba.Authorise(), 0) << "the pump is free again";
}

// Running totals are off until the session asks for them, and they are totals of the sale, not of
// the last step. The first litre goes unreported, yet the single event after the second one
// carries both: 2 litres and 46.5, at 23.25 a litre.
TEST_F(SimuladoTest, RunningTotalsOnlyWhileASessionAskedForThem) {
    TEnbPumpX &bomba = Bomba(1);
    std::vector<std::pair<double, double>> totales;
    QObject::connect(
        &bomba, &TEnbPumpX::OnRunningTotalEvent,
        [&](QObject *, std::int16_t, double vol, double imp) { totales.emplace_back(vol, imp); });
    // Authorizing before the lift works as well: the nozzle then dispenses without another call.
    ASSERT_EQ(bomba.Authorise(), 0);
    ASSERT_EQ(FSim->LevantaManguera(1, 2), 0);
    ASSERT_EQ(FSim->Despacha(1, 1.0), 0);
    EXPECT_TRUE(totales.empty());
    FSesion->SetRunningTotalOn(true);
    ASSERT_EQ(FSim->Despacha(1, 1.0), 0);
    EXPECT_EQ(totales, (std::vector<std::pair<double, double>>{{2.0, 46.5}}));
}

TEST_F(SimuladoTest, AnotherTerminalsLockKeepsTheSaleFromUs) {
    TEnbPumpX &bomba = Bomba(2);
    ASSERT_EQ(bomba.Authorise(), 0);
    ASSERT_EQ(FSim->LevantaManguera(2, 2), 0);
    ASSERT_EQ(FSim->Despacha(2, 4.0), 0);
    ASSERT_EQ(FSim->CuelgaManguera(2), 0);
    const TVariante venta = bomba.CurrentDelivery();
    // A terminal number other than ours is enough to play the second terminal; no second session
    // is needed.
    const std::int32_t otra = Terminal() + 1;
    EXPECT_EQ(Codigo(venta, "GetLock", otra), 0);
    EXPECT_EQ(Codigo(venta, "GetLock", Terminal()), Resultado::VentaBloqueadaOtra);
    EXPECT_EQ(Codigo(venta, "Clear", Terminal()), Resultado::VentaBloqueadaOtra);
    // The sale is postpaid, so clearPreauth refuses it even for the terminal that holds the lock.
    EXPECT_EQ(Codigo(venta, "clearPreauth", otra), Resultado::VentaNoPreaut);
    EXPECT_EQ(Codigo(venta, "GetLock", 0), Resultado::TerminalInvalida);
    EXPECT_EQ(Codigo(venta, "Clear", otra), 0);
    // The test still holds the object after the sale is cleared, and it keeps answering with a
    // code of its own for the former owner and for others.
    EXPECT_EQ(Codigo(venta, "Clear", otra), Resultado::VentaYaBorrada);
    EXPECT_EQ(Codigo(venta, "GetLock", Terminal()), Resultado::VentaYaBorrada);
}

// Runs the order that a pre-authorization needs: reserve, pre-authorize, lift, dispense, hang up,
// clear. At each stage it also checks what Reserve and CancelReserve answer.
TEST_F(SimuladoTest, PreauthorizedSaleWithItsReservationAndThePendingCode14) {
    TEnbPumpX &bomba = Bomba(3);
    const Currency cien = Currency::FromDouble(100.0);
    // 1, 8 and 9 read where there is no reservation to cancel.
    EXPECT_EQ(bomba.ReservedState(), EstadoReserva::Libre);
    EXPECT_EQ(bomba.CancelReserve(), Resultado::SinReserva);
    // A pre-authorization without a reservation is refused before it can change the pump.
    EXPECT_EQ(bomba.Preauthorise(4, cien, 1, 1), Resultado::SinReserva);
    ASSERT_EQ(bomba.Reserve(), 0);
    EXPECT_EQ(bomba.Reserve(), Resultado::YaReservada);
    EXPECT_EQ(bomba.ReservedState(), EstadoReserva::Reservada);
    ASSERT_EQ(bomba.Preauthorise(4, cien, 1, 1), 0);
    EXPECT_EQ(FSim->EstadoDe(3), EstadoBomba::Preautorizada);
    EXPECT_EQ(bomba.Reserve(), Resultado::NoReservable);

    // The nozzle of the hose in the mask starts the sale; it stops at the limit.
    ASSERT_EQ(FSim->LevantaManguera(3, 1), 0);
    // From the lift on, the reservation belongs to the sale and can no longer be cancelled.
    EXPECT_EQ(bomba.ReservedState(), EstadoReserva::EnDespacho);
    EXPECT_EQ(bomba.CancelReserve(), Resultado::SinReserva);
    ASSERT_EQ(FSim->Despacha(3, 3.0), 0);
    // Three litres cost 64.5, and thirty more would pass the limit of 100, so only the part that
    // fits is delivered: about 4.65 litres in all. The call still answers 0.
    ASSERT_EQ(FSim->Despacha(3, 30.0), 0);
    ASSERT_EQ(FSim->CuelgaManguera(3), 0);
    // Hanging up gives two changes, the end of the pre-authorized delivery and then idle, so the
    // first is found one place before the last.
    EXPECT_EQ(FEstados.back(), std::make_pair(3, int(EstadoBomba::Inactiva)));
    EXPECT_EQ(FEstados[FEstados.size() - 2],
              std::make_pair(3, int(EstadoBomba::FinDespachoPreaut)));
    const TVariante venta = bomba.CurrentDelivery();
    EXPECT_DOUBLE_EQ(venta.Invoca("value").ADouble(), 100.0);
    // The tolerance leaves room for a rounded volume: 4.65 litres at 21.5 make 99.975, which is
    // 0.025 short of 100.
    EXPECT_NEAR(venta.Invoca("volume").ADouble() * 21.5, 100.0, 0.03);
    EXPECT_EQ(bomba.ReservedState(), EstadoReserva::VentaPendiente);
    EXPECT_EQ(bomba.CancelReserve(), Resultado::SinReserva);
    EXPECT_EQ(bomba.ReservedState(), EstadoReserva::VentaPendiente);

    // The next pre-authorization meets the pending sale: 14, until the sale is cleared.
    ASSERT_EQ(FSim->LevantaManguera(3, 1), 0);
    // Reserving is allowed while a sale waits; it is the pre-authorization that is refused. The
    // refusal keeps the reservation, so the caller has to cancel it.
    ASSERT_EQ(bomba.Reserve(), 0);
    EXPECT_EQ(bomba.Preauthorise(4, cien, 1, 1), Resultado::VentaPendiente);
    EXPECT_EQ(bomba.ReservedState(), EstadoReserva::Reservada);
    EXPECT_EQ(bomba.CancelReserve(), 0);
    EXPECT_EQ(bomba.CancelReserve(), Resultado::SinReserva);
    // No GetLock comes first here: clearPreauth clears an unlocked sale, where Clear would ask for
    // the lock.
    EXPECT_EQ(Codigo(venta, "clearPreauth", Terminal()), 0);
    ASSERT_EQ(bomba.Reserve(), 0);
    EXPECT_EQ(bomba.Preauthorise(4, cien, 1, 1), 0);
    // The nozzle lifted before the refused attempt is still off its hook, so the pump skips the
    // pre-authorized state.
    EXPECT_EQ(FSim->EstadoDe(3), EstadoBomba::DespachoPreaut)
        << "the lifted nozzle dispenses at once";
}

TEST_F(SimuladoTest, HoseOutsideTheMaskDoesNotDispense) {
    TEnbPumpX &bomba = Bomba(1);
    ASSERT_EQ(bomba.Reserve(), 0);
    // Hose n is bit n - 1 of the mask, so 0b100 permits hose 3 alone.
    ASSERT_EQ(bomba.Preauthorise(4, Currency::FromDouble(50.0), 2, 0b100), 0);
    ASSERT_EQ(FSim->LevantaManguera(1, 1), 0);
    EXPECT_EQ(FSim->Despacha(1, 1.0), Resultado::EstadoNoPermite);
    // Hanging up the wrong hose does not use up the pre-authorization: hose 3 can still start the
    // sale.
    ASSERT_EQ(FSim->CuelgaManguera(1), 0);
    ASSERT_EQ(FSim->LevantaManguera(1, 3), 0);
    ASSERT_EQ(FSim->Despacha(1, 1.0), 0);
    ASSERT_EQ(FSim->CuelgaManguera(1), 0);
    // One litre at the level given to Preauthorise, so the amount is the price itself.
    EXPECT_DOUBLE_EQ(bomba.CurrentDelivery().Invoca("value").ADouble(), 23.05)
        << "diesel at level 2";
}

// A stuck sale is one that can be locked but not cleared under the pump's profile. Changing the
// profile in the table has no effect until the service restarts.
TEST_P(SimuladoEnMotor, StuckSaleIsFreedOnlyAfterProfile2AndARestart) {
    TEnbPumpX &bomba = Bomba(2);
    ASSERT_EQ(FSim->HazVentaAtascada(2, 1, 15.0), 0);
    TVariante venta = bomba.CurrentDelivery();
    ASSERT_TRUE(venta.EsObjeto());
    EXPECT_EQ(Codigo(venta, "GetLock", Terminal()), 0);
    EXPECT_EQ(Codigo(venta, "Clear", Terminal()), Resultado::PerfilNoPermite);
    EXPECT_EQ(bomba.Authorise(), Resultado::VentaPendiente) << "the position is stuck";

    // The demo database has only profile 1, so profile 2 must be added before the pump can point
    // to it.
    Sql("INSERT INTO pump_profile (pump_profile_id, Pump_Profile_name, allow_postpay) VALUES (2, "
        "'Pospago', 1)");
    Sql("UPDATE Pumps SET Pump_Profile_ID = 2 WHERE Pump_ID = 2");
    EXPECT_EQ(Codigo(venta, "Clear", Terminal()), Resultado::PerfilNoPermite)
        << "read only at the service's start";

    Reinicia();
    // The sale is fetched again after the restart, and its volume shows that it is the same one.
    venta = bomba.CurrentDelivery();
    ASSERT_TRUE(venta.EsObjeto()) << "the sale outlives the restart";
    EXPECT_DOUBLE_EQ(venta.Invoca("volume").ADouble(), 15.0);
    // The terminal held this lock before the restart, so a surviving lock would answer YaBloqueada
    // instead of 0.
    EXPECT_EQ(Codigo(venta, "GetLock", Terminal()), 0) << "locks end with the service";
    EXPECT_EQ(Codigo(venta, "Clear", Terminal()), 0);
    EXPECT_TRUE(bomba.CurrentDelivery().EsVacia());

    // Back to profile 1: a new stuck sale is stuck again after the next restart.
    Sql("UPDATE Pumps SET Pump_Profile_ID = 1 WHERE Pump_ID = 2");
    // Profile 1 applies again only from this start; the sale is made afterwards to meet it.
    Reinicia();
    ASSERT_EQ(FSim->HazVentaAtascada(2, 2, 5.0), 0);
    venta = bomba.CurrentDelivery();
    EXPECT_EQ(Codigo(venta, "GetLock", Terminal()), 0);
    EXPECT_EQ(Codigo(venta, "Clear", Terminal()), Resultado::PerfilNoPermite);
}

// Stops the service in the middle of a sale and starts it again. Checks that every party is told,
// that calls are refused meanwhile, and that neither the sale nor the logon is lost.
TEST_F(SimuladoTest, ServiceStopAndStartThroughTheServiceRoutines) {
    ASSERT_EQ(FSesion->Logon(2), 0);
    TEnbPumpX &bomba = Bomba(1);
    ASSERT_EQ(FSim->LevantaManguera(1, 1), 0);
    ASSERT_EQ(bomba.Authorise(), 0);
    ASSERT_EQ(FSim->Despacha(1, 2.0), 0);
    Bomba(3); // an idle pump says so too
    // Drops the states recorded while preparing the sale, so that front() below is the first
    // effect of the stop.
    FEstados.clear();

    EXPECT_EQ(EstadoServicio(QString(), kServicio), SERVICE_RUNNING);
    ASSERT_TRUE(DetieneServicio(QString(), kServicio));
    // The time is counted by the manual clock; the test itself does not wait.
    EXPECT_GE(FReloj.TotalDormido(), 1000) << "the stop takes about a second";
    EXPECT_EQ(EstadoServicio(QString(), kServicio), SERVICE_STOPPED);
    EXPECT_FALSE(FSim->EnServicio());
    // The session reports the stop once, however many pumps there are.
    EXPECT_EQ(FErrores, std::vector<int>{Resultado::ServidorDetenido});
    // The sale in progress ended as it stood; then the pump says the server is gone.
    EXPECT_EQ(FEstados.front(), std::make_pair(1, int(EstadoBomba::FinDespacho)));
    // The order between pumps is not part of the check, so this looks for the pair anywhere in the
    // record.
    const auto visto = [this](int bomba, int estado) {
        return std::find(FEstados.begin(), FEstados.end(), std::make_pair(bomba, estado)) !=
               FEstados.end();
    };
    EXPECT_TRUE(visto(1, EstadoBomba::Desconocido));
    EXPECT_TRUE(visto(3, EstadoBomba::Desconocido));
    FEstados.clear();

    // With the server gone, methods that return a code answer one code for all, while
    // CurrentDelivery, which returns an object, has to throw.
    for (std::int16_t codigo :
         {bomba.Authorise(), bomba.Reserve(), FSesion->StopAll(), FSesion->AuthoriseAll()}) {
        EXPECT_EQ(codigo, Resultado::ServidorDetenido);
        EXPECT_EQ(FSesion->ResultText(codigo), "Sin conexion con el servidor del controlador");
    }
    EXPECT_THROW(bomba.CurrentDelivery(), EOleError);
    EXPECT_EQ(FSesion->Logon(2), Resultado::ServidorDetenido);
    // The stop comes as an error only; the message belongs to the restored connection.
    EXPECT_TRUE(FMensajes.isEmpty());

    ASSERT_TRUE(IniciaServicio(QString(), kServicio));
    EXPECT_EQ(EstadoServicio(QString(), kServicio), SERVICE_RUNNING);
    ASSERT_EQ(FMensajes.size(), 1);
    EXPECT_TRUE(FMensajes[0].contains("Conexion restablecida")) << FMensajes[0].toStdString();
    EXPECT_TRUE(visto(1, EstadoBomba::Inactiva));
    EXPECT_TRUE(visto(3, EstadoBomba::Inactiva));
    EXPECT_EQ(FSesion->StopAll(), 0) << "the session is on again by itself";
    const TVariante venta = bomba.CurrentDelivery();
    ASSERT_TRUE(venta.EsObjeto());
    EXPECT_DOUBLE_EQ(venta.Invoca("volume").ADouble(), 2.0);
    // The table still holds the total from before the sale, so the controller must have kept the 2
    // litres itself.
    EXPECT_DOUBLE_EQ(venta.Invoca("hose").Invoca("VolumeTotal").ADouble(),
                     Numero("SELECT Volume_Total FROM Hoses WHERE Hose_ID = 1") + 2.0)
        << "the hose total outlives the restart";
    // Neither the refused calls nor the restart raised another server error.
    EXPECT_EQ(FErrores.size(), 1u);
}

TEST_F(SimuladoTest, TheNewestControllerOwnsTheService) {
    // Both controllers exist when the second is constructed, and the older one is destroyed
    // afterwards. Its destructor must not take the service away from the newer one.
    auto viejo = std::move(FSim);
    FSim = std::make_unique<TControladorSimulado>(kConexion);
    viejo.reset();
    EXPECT_EQ(TControladorSimulado::Actual(), FSim.get());
    Reinicia();
    EXPECT_TRUE(FSim->EnServicio());
    FSim.reset();
    EXPECT_EQ(TControladorSimulado::Actual(), nullptr);
    // 0 is none of the service states: without a controller, the service is not registered at all.
    EXPECT_EQ(EstadoServicio(QString(), kServicio), 0u);
    EXPECT_THROW(TEnbSessionX(), EOleError) << "no controller: the session cannot be made";
}

// StopAll and Synchronise need a logon on their session. Pump calls do not: other tests authorize
// and reserve without one.
TEST_F(SimuladoTest, SessionCallsNeedALogon) {
    EXPECT_EQ(FSesion->StopAll(), Resultado::SinSesion);
    EXPECT_EQ(FSesion->Synchronise(), Resultado::SinSesion);
    ASSERT_EQ(FSesion->Logon(2), 0);
    EXPECT_EQ(FSesion->Synchronise(), 0);
    TEnbSessionX otra;
    // Terminal numbers identify the owner of a lock, so two live sessions must not share one.
    EXPECT_NE(otra.TerminalID(), FSesion->TerminalID());
}

// Covers two pumps in different states: pump 1 is dispensing and pump 2 has its nozzle lifted but
// no authorization. StopAll must hold pump 1, and AuthoriseAll must leave both dispensing.
TEST_F(SimuladoTest, StopAllSuspendsAndAuthoriseAllResumes) {
    ASSERT_EQ(FSesion->Logon(2), 0);
    Bomba(1).Authorise();
    ASSERT_EQ(FSim->LevantaManguera(1, 1), 0);
    ASSERT_EQ(FSim->LevantaManguera(2, 1), 0);
    ASSERT_EQ(FSesion->StopAll(), 0);
    EXPECT_EQ(FSim->EstadoDe(1), EstadoBomba::Suspendida);
    EXPECT_EQ(FSim->Despacha(1, 1.0), Resultado::EstadoNoPermite);
    ASSERT_EQ(FSesion->AuthoriseAll(), 0);
    EXPECT_EQ(FSim->EstadoDe(1), EstadoBomba::DespachoPospago);
    EXPECT_EQ(FSim->EstadoDe(2), EstadoBomba::DespachoPospago)
        << "the calling pump is authorized too";
}

// A pump that does not respond refuses authorization, reservation and nozzle movements, each with
// the code that fits the call. Once recovered it works again, and a second recovery is refused
// because there is nothing to recover.
TEST_F(SimuladoTest, FailedPumpReportsAndRecovers) {
    TEnbPumpX &bomba = Bomba(4);
    ASSERT_EQ(FSim->FallaBomba(4), 0);
    EXPECT_EQ(FEstados.back(), std::make_pair(4, int(EstadoBomba::NoResponde)));
    EXPECT_EQ(bomba.Authorise(), Resultado::BombaNoResponde);
    EXPECT_EQ(bomba.Reserve(), Resultado::NoReservable);
    EXPECT_EQ(FSim->LevantaManguera(4, 1), Resultado::BombaNoResponde);
    ASSERT_EQ(FSim->RecuperaBomba(4), 0);
    EXPECT_EQ(FEstados.back(), std::make_pair(4, int(EstadoBomba::Inactiva)));
    EXPECT_EQ(FSim->RecuperaBomba(4), Resultado::EstadoNoPermite);
    EXPECT_EQ(bomba.Authorise(), 0);
}

// Out-of-range input answers a code with a real text; nothing crashes or passes silently.
TEST_F(SimuladoTest, BadInputAnswersACodeWithItsText) {
    // Controls can be made for pumps that do not exist; the number is judged when a method is
    // called.
    TEnbPumpX &uno = Bomba(1);
    TEnbPumpX &nueve = Bomba(9);
    TEnbPumpX &negativa = Bomba(-3);
    const Currency diez = Currency::FromDouble(10.0);
    // Preauthorise looks for a reservation first, so one is made for each case; without it the
    // answer would be SinReserva and not the code for the bad argument. The results of the first
    // two calls are ignored, since there may be nothing to cancel.
    auto reservaYPreautoriza = [&](std::int16_t tipo, Currency limite, std::int16_t nivel,
                                   std::int16_t mascara) {
        uno.CancelReserve();
        uno.Reserve();
        return uno.Preauthorise(tipo, limite, nivel, mascara);
    };
    // The cases share pump 1 and run in order, so each call has to be refused without moving a
    // nozzle or starting a sale. The calls sit in lambdas because they must run inside the loop,
    // not while the table is built.
    struct TCaso {
        const char *Que;
        std::function<std::int16_t()> Llamada;
        std::int16_t Esperado;
    } casos[] = {
        {"pump 9 authorise", [&] { return nueve.Authorise(); }, Resultado::BombaInvalida},
        {"pump -3 reserve", [&] { return negativa.Reserve(); }, Resultado::BombaInvalida},
        {"pump 9 cancel", [&] { return nueve.CancelReserve(); }, Resultado::BombaInvalida},
        {"pump 0 lift", [&] { return FSim->LevantaManguera(0, 1); }, Resultado::BombaInvalida},
        {"hose 4 of 3", [&] { return FSim->LevantaManguera(1, 4); }, Resultado::MangueraInvalida},
        {"hose 0", [&] { return FSim->LevantaManguera(1, 0); }, Resultado::MangueraInvalida},
        {"stuck sale on hose 9", [&] { return FSim->HazVentaAtascada(1, 9, 1.0); },
         Resultado::MangueraInvalida},
        {"negative litres", [&] { return FSim->Despacha(1, -1.0); }, Resultado::FueraDeRango},
        {"hang up with no nozzle", [&] { return FSim->CuelgaManguera(1); },
         Resultado::EstadoNoPermite},
        {"level 0", [&] { return reservaYPreautoriza(4, diez, 0, 1); }, Resultado::NivelInvalido},
        {"level 255", [&] { return reservaYPreautoriza(4, diez, 255, 1); },
         Resultado::NivelInvalido},
        {"empty mask", [&] { return reservaYPreautoriza(4, diez, 1, 0); },
         Resultado::MascaraInvalida},
        {"mask of hose 4", [&] { return reservaYPreautoriza(4, diez, 1, 8); },
         Resultado::MascaraInvalida},
        {"mask above 8 bits", [&] { return reservaYPreautoriza(4, diez, 1, 256); },
         Resultado::MascaraInvalida},
        {"negative mask", [&] { return reservaYPreautoriza(4, diez, 1, -1); },
         Resultado::MascaraInvalida},
        {"zero limit", [&] { return reservaYPreautoriza(4, Currency{0}, 1, 1); },
         Resultado::LimiteInvalido},
        {"negative limit", [&] { return reservaYPreautoriza(4, Currency{-10000}, 1, 1); },
         Resultado::LimiteInvalido},
        {"huge limit", [&] { return reservaYPreautoriza(4, Currency::FromDouble(1e7), 1, 1); },
         Resultado::LimiteInvalido},
        {"type 3", [&] { return reservaYPreautoriza(3, diez, 1, 1); },
         Resultado::TipoPreautInvalido},
    };
    for (const TCaso &c : casos) {
        const std::int16_t codigo = c.Llamada();
        EXPECT_EQ(codigo, c.Esperado) << c.Que;
        // Every code must have a text of its own in ResultText; the fallback text is checked with
        // 999 at the end.
        EXPECT_FALSE(FSesion->ResultText(codigo).startsWith("Codigo de resultado desconocido"))
            << c.Que;
    }
    // These return an object and a hose number, which leave no room for a result code, so a bad
    // pump number throws.
    EXPECT_THROW(nueve.CurrentDelivery(), EOleError);
    EXPECT_THROW(nueve.CurrentHose(), EOleError);
    EXPECT_EQ(FSesion->ResultText(999), "Codigo de resultado desconocido: 999");
}

// Checks access by name: member names match in any mix of upper and lower case, while an unknown
// name or a wrong number of arguments throws EOleError.
TEST_P(SimuladoEnMotor, LateBoundMembersOfTheSaleObjects) {
    TEnbPumpX &bomba = Bomba(1);
    ASSERT_EQ(FSim->HazVentaAtascada(1, 2, 2.0), 0);
    const TVariante venta = bomba.CurrentDelivery();
    const TVariante grado = venta.Invoca("Hose").Invoca("GRADE");
    EXPECT_DOUBLE_EQ(grado.Invoca("price", {2}).ADouble(), 23.5);
    EXPECT_THROW(grado.Invoca("Price"), EOleError);
    // Price levels start at 1, so 0 throws just as a level without a price does.
    EXPECT_THROW(grado.Invoca("Price", {0}), EOleError);
    EXPECT_THROW(grado.Invoca("Price", {5}), EOleError) << "no price at level 5";
    EXPECT_THROW(venta.Invoca("Importe"), EOleError);
    EXPECT_THROW(venta.Invoca("GetLock"), EOleError);
    EXPECT_THROW(venta.Invoca("value", {1}), EOleError);

    // A hose whose grade is gone hands out an empty grade.
    Sql("DELETE FROM Grades WHERE Grade_ID = 2");
    // The sale outlives the restart but its grade is read again, so the hose is still there and
    // the grade comes back empty instead of throwing.
    Reinicia();
    EXPECT_TRUE(bomba.CurrentDelivery().Invoca("hose").Invoca("grade").EsVacia());
}

} // namespace

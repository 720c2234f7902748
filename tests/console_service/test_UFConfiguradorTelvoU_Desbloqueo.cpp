// The automatic unblock procedure, on a stuck sale of the simulated controller.
#include "tests/console_service/ConsolaServicio.h"

#include "tests/dobles/ServiceBackendGuion.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <vector>

namespace {

// Runs the post-pay unblock of a stuck sale one timer tick at a time and, after the stages of
// interest, compares the log lines, the pump's profile in the database and the state of the psrvr
// service. Arranca answers the two dialogs and clicks the button, Tick fires the step timer by
// hand, and TickHasta repeats Tick until a wanted step is next. Further tests make a step fail
// through a database trigger, a scripted service backend or a controller that throws, and check
// where the run ends and what it leaves changed. The strings below are compared with the log
// exactly, odd spellings included.
const QString P1 = QStringLiteral("Paso 1: Configurando Posicion de carga");
const QString P2 = QStringLiteral("Paso 2: Aplicando configuracion");
const QString P3 = QStringLiteral("Paso 3: Aplicando configuracion");
const QString P4 = QStringLiteral("Paso 4: Desbloquendo venta");
const QString P5 = QStringLiteral("Paso 5: Reconfigurando Posicion de carga");
const QString P6 = QStringLiteral("Paso 6: aplicando configuracion");
const QString P7 = QStringLiteral("Paso 7: Aplicando configuracion");
const QString Habilitado = QStringLiteral("Pospago Habilitado");
const QString Deshabilitado = QStringLiteral("PosPago deshabilitado");
const QString Abortado = QStringLiteral("Proceso Abortado");
const QString ErrorReinicio = QStringLiteral("Error reiniciando Servicio");
const QString Desbloqueada = QStringLiteral("Posicion desbloqueada correctamente");
const QString NoDesbloqueada = QStringLiteral("No se pudo desbloquear la venta");
const QString Fin = QStringLiteral("Fin del proceso");
const QString Seguridad =
    QStringLiteral("Asegurese que NINGUNA Posicion de carga este despachando, continuar ?");

using Grupos = QList<QStringList>;

} // namespace

class TDesbloqueo : public TConsolaServicio {
protected:
    void SetUp() override {
        TConsolaServicio::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the lines below could use a controller or window that was never created.
        if (HasFatalFailure())
            return;
        // Pump 1 made a post-pay sale on its own; with profile 1 it cannot be cleared.
        ASSERT_EQ(Controlador->HazVentaAtascada(1, 1, 12.5), 0);
        ASSERT_NE(Posicion(1), nullptr);
        ASSERT_TRUE(Posicion(1)->HayVentaActual());
        // Making the sale may log lines of its own; moving the mark keeps them out of the first
        // Nuevas of the test.
        Marca();
    }

    // OK at the safety question, then `numero` at the prompt (nullopt: Cancel).
    void Arranca(std::optional<QString> numero) {
        // Both answers are queued before the click because the handler asks for them while click()
        // is still running. Pendientes at 0 then shows that both dialogs came up.
        Dialogos.RespondePregunta(true);
        Dialogos.RespondeTexto(std::move(numero));
        Ventana->ButDesbloqueoAut->click();
        EXPECT_EQ(Dialogos.Pendientes(), 0);
        EXPECT_EQ(Nuevas(), QStringList()) << "the click logs nothing";
    }

    // One tick of the step timer; the lines it logged.
    QStringList Tick() {
        // TotalDormido is a running total of the manual clock, so the difference is what this tick
        // alone slept. No real time passes, even for a step of 12 s.
        const std::int64_t antes = Reloj.TotalDormido();
        QMetaObject::invokeMethod(Ventana->TimerPasosDesbloqueo, "timeout", Qt::DirectConnection);
        Dormido = Reloj.TotalDormido() - antes;
        // A flag left set after the step has returned would make the next tick return at once
        // without doing anything.
        EXPECT_FALSE(Ventana->EnPaso());
        return Nuevas();
    }

    // Ticks until the procedure is about to run `paso` (0: idle again); the lines of each tick.
    Grupos TickHasta(int paso) {
        // At least one tick runs, so asking for the step that is already next would go past it.
        // One group is one tick, not one step: from a fresh start to step 4 there are five groups,
        // as steps 2 and 3 take two ticks each. The limit of 20 ends a run that waits for ever,
        // and the check after the loop then fails.
        Grupos g;
        do {
            g << Tick();
        } while (Ventana->PasoDesbloqueo() != paso && g.size() < 20);
        EXPECT_EQ(Ventana->PasoDesbloqueo(), paso);
        return g;
    }

    // Vistos also holds the question and the number prompt of every start, so its size cannot tell
    // whether an error box was shown.
    int Mensajes() const {
        int n = 0;
        for (const TDialogoVisto &v : Dialogos.Vistos)
            n += v.tipo == QLatin1String("Mensaje");
        return n;
    }

    std::int64_t Dormido = 0; // what the last tick slept
};

TEST_F(TDesbloqueo, LiberaUnaVentaAtascadaEnSietePasos) {
    Arranca(QStringLiteral("1"));
    ASSERT_EQ(Dialogos.Vistos.size(), 2);
    EXPECT_EQ(Dialogos.Vistos[0].tipo, QStringLiteral("Pregunta"));
    EXPECT_EQ(Dialogos.Vistos[0].texto, Seguridad);
    EXPECT_EQ(Dialogos.Vistos[1].tipo, QStringLiteral("Texto"));
    EXPECT_EQ(Dialogos.Vistos[1].texto,
              QStringLiteral("Indique el numero de posicion de carga : "));
    EXPECT_EQ(Dialogos.Vistos[1].porOmision, QStringLiteral("0"));

    // TickHasta(0) written out, because the sleep of each tick is wanted and Dormido keeps only
    // the last one.
    Grupos grupos;
    std::vector<std::int64_t> suenos;
    do {
        grupos << Tick();
        suenos.push_back(Dormido);
    } while (Ventana->PasoDesbloqueo() != 0 && grupos.size() < 20);

    // Seven steps take ten ticks, as steps 2, 3 and 6 need two each. In suenos, index 3 is
    // therefore the first tick of step 3, index 4 its second, and index 5 is step 4.
    const Grupos esperados{{P1, Habilitado},    {P2}, {P2}, {P3},     {P3}, {P4, Desbloqueada},
                           {P5, Deshabilitado}, {P6}, {P6}, {P7, Fin}};
    EXPECT_EQ(grupos, esperados);
    ASSERT_EQ(suenos.size(), 10u);
    EXPECT_GE(suenos[3], 2000);  // start request and its wait, then 2 s
    EXPECT_EQ(suenos[4], 12000); // running: 10 s, then 2 s
    EXPECT_EQ(suenos[5], 0);     // step 4 does not sleep

    // The sale is gone and the pump is back on profile 1, but the profile 2 row stays in
    // pump_profile.
    EXPECT_FALSE(Posicion(1)->HayVentaActual());
    EXPECT_EQ(ProfileDe(1), 1);
    EXPECT_TRUE(HayProfile2());
    EXPECT_EQ(EstadoPsrvr(), SERVICE_RUNNING);
    EXPECT_EQ(Mensajes(), 0);
    // Idle again: ticks log nothing.
    EXPECT_EQ(Tick(), QStringList());
}

// --- failure handling --------------------------------------------------------------------

struct TFilaPaso1 {
    const char *nombre;
    // nullopt is Cancel at the number prompt. Cancel and text that is no number both count as
    // position 0.
    std::optional<QString> respuesta;
    // True puts the trigger in place before the start, so the pump row exists but its update is
    // refused.
    bool baseRechaza;
};

// gtest finds this by the argument's type and prints the row's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const TFilaPaso1 &f, std::ostream *os) { *os << f.nombre; }

class TDesbloqueoPaso1 : public TDesbloqueo, public ::testing::WithParamInterface<TFilaPaso1> {};

TEST_P(TDesbloqueoPaso1, AbortaSinCambiarNada) {
    if (GetParam().baseRechaza)
        RechazaCambiosPumps();
    Arranca(GetParam().respuesta);
    // A single group shows that step 1 gives up in its first tick and goes straight back to idle,
    // with no later step run.
    EXPECT_EQ(TickHasta(0), (Grupos{{P1, Abortado}}));
    // Only the refusal by the database brings up a box; a number without a row is reported in the
    // log alone.
    EXPECT_EQ(Mensajes(), GetParam().baseRechaza ? 1 : 0);
    for (int pump = 1; pump <= 4; ++pump)
        EXPECT_EQ(ProfileDe(pump), 1);
    // Profile 2 is there in spite of the abort, since its insert does not depend on the pump's row
    // being found or changed.
    EXPECT_TRUE(HayProfile2());
    EXPECT_EQ(EstadoPsrvr(), SERVICE_RUNNING);
    EXPECT_EQ(Tick(), QStringList());
}

// The first three rows reach step 1 with a number that no pump row has (9, 0 and 0). The last
// names a real pump, and it is the write that fails.
INSTANTIATE_TEST_SUITE_P(Filas, TDesbloqueoPaso1,
                         ::testing::Values(TFilaPaso1{"SinFila", QStringLiteral("9"), false},
                                           TFilaPaso1{"CancelEsCero", std::nullopt, false},
                                           TFilaPaso1{"TextoEsCero", QStringLiteral("uno"), false},
                                           TFilaPaso1{"BaseRechaza", QStringLiteral("1"), true}),
                         [](const auto &info) { return std::string(info.param.nombre); });

// A service that cannot be stopped or started, at the step where it is asked.
struct TFilaServicio {
    const char *nombre;
    int paso;
    void (*guion)(TServiceBackendGuion &);
    QStringList lineas; // the tick's lines, its heading first
    // It tells how far the run got: 2 when it ends between the switch of step 1 and its reversal
    // in step 5.
    int profile;        // pump 1's profile afterwards
    DWORD estado;       // the service's real state afterwards
};

void PrintTo(const TFilaServicio &f, std::ostream *os) { *os << f.nombre; }

class TDesbloqueoServicio : public TDesbloqueo,
                            public ::testing::WithParamInterface<TFilaServicio> {};

TEST_P(TDesbloqueoServicio, AbortaYDejaLoQueLaTablaDice) {
    const TFilaServicio &f = GetParam();
    Arranca(QStringLiteral("1"));
    // The steps before the one under test run against the simulated service, so they succeed and
    // the script affects a single tick.
    TickHasta(f.paso);
    {
        // The scripted backend lives only in this block. The checks after it read the simulated
        // service again, which the script never changed.
        TServiceBackendGuion scm;
        f.guion(scm);
        EXPECT_EQ(Tick(), f.lineas);
        EXPECT_EQ(scm.HandlesAbiertos(), 0);
    }
    // A refused start is not waited for, so only the fixed 2 s remain. With an accepted start the
    // same tick may sleep longer.
    if (f.paso == 3) {
        EXPECT_EQ(Dormido, 2000);
    }
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 0);
    EXPECT_EQ(ProfileDe(1), f.profile);
    EXPECT_EQ(EstadoPsrvr(), f.estado);
    EXPECT_EQ(Mensajes(), 0);
    EXPECT_EQ(Tick(), QStringList());
}

void NoSeDetiene(TServiceBackendGuion &s) {
    s.Responde(SERVICE_RUNNING);
    s.ControlAcepta = false;
}
void EstadoIlegible(TServiceBackendGuion &s) { s.ManagerAbre = false; }
void NoArranca(TServiceBackendGuion &s) {
    s.Responde(SERVICE_STOPPED);
    s.InicioAcepta = false;
}

// What an abort leaves depends on the step. At step 2 the pump is put back on profile 1, as the
// service never stopped. At step 3 the service is already down and the pump stays on profile 2. At
// step 7 the profile is already restored, so the run closes with its normal last line after the
// error.
INSTANTIATE_TEST_SUITE_P(
    Filas, TDesbloqueoServicio,
    ::testing::Values(
        TFilaServicio{
            "Paso2NoSeDetiene", 2, NoSeDetiene, {P2, Deshabilitado, Abortado}, 1, SERVICE_RUNNING},
        TFilaServicio{"Paso2EstadoIlegible",
                      2,
                      EstadoIlegible,
                      {P2, Deshabilitado, Abortado},
                      1,
                      SERVICE_RUNNING},
        TFilaServicio{
            "Paso3NoArranca", 3, NoArranca, {P3, ErrorReinicio, Abortado}, 2, SERVICE_STOPPED},
        TFilaServicio{"Paso6NoSeDetiene", 6, NoSeDetiene, {P6, Abortado}, 1, SERVICE_RUNNING},
        TFilaServicio{
            "Paso7NoArranca", 7, NoArranca, {P7, ErrorReinicio, Fin}, 1, SERVICE_STOPPED}),
    [](const auto &info) { return std::string(info.param.nombre); });

TEST_F(TDesbloqueo, Paso4SinDesbloquearSigueHastaElFin) {
    // Profile 2 is there but allows no post-pay, so the controller refuses to clear the sale.
    Ejecuta(QStringLiteral(
        "INSERT INTO pump_profile (pump_profile_id, Pump_Profile_name, allow_postpay) "
        "VALUES (2, 'Pospago', 0)"));
    // Profile 2 has to exist before this start; otherwise step 1 inserts one that lets the
    // controller clear the sale, as in the first test.
    Arranca(QStringLiteral("1"));
    TickHasta(4);
    const QStringList paso4 = Tick();
    // The heading and the two closing lines make three. With 5 lines, mid(3) gives the last two
    // and mid(1, 2) the error lines between; with exactly 3 the middle is empty.
    ASSERT_GE(paso4.size(), 3);
    EXPECT_EQ(paso4.first(), P4);
    EXPECT_EQ(paso4.mid(paso4.size() - 2), (QStringList{NoDesbloqueada, Abortado}));
    // In between, the window's own error lines.
    for (const QString &l : paso4.mid(1, paso4.size() - 3))
        EXPECT_TRUE(l.startsWith(QStringLiteral("ES1 P1 "))) << l.toStdString();
    // In spite of the abort line the run goes on: steps 5 to 7 still restore the profile and
    // restart the service.
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 5);

    const Grupos resto = TickHasta(0);
    EXPECT_EQ(resto, (Grupos{{P5, Deshabilitado}, {P6}, {P6}, {P7, Fin}}));
    EXPECT_EQ(ProfileDe(1), 1);
    EXPECT_EQ(EstadoPsrvr(), SERVICE_RUNNING);
    EXPECT_TRUE(Posicion(1)->HayVentaActual());
}

TEST_F(TDesbloqueo, Paso5SinPerfilUnoDejaElDos) {
    Arranca(QStringLiteral("1"));
    TickHasta(5);
    // The trigger comes only now because step 1 had to write profile 2 first. The write back to 1
    // in step 5 is the first one refused.
    RechazaCambiosPumps();
    // Inside the switch's message box the timers keep ticking: the step timer's tick
    // returns at once, the monitor refreshes.
    int cajas = 0;
    // Runs inside step 5, while its box is up. The counter keeps a second box from repeating the
    // nested ticks.
    Dialogos.AlMostrarMensaje = [this, &cajas] {
        if (++cajas > 1)
            return;
        // If this nested tick ran a step, it would log a second heading and the exact comparison
        // below would fail.
        Ventana->TimerPasosDesbloqueoTimer();
        Ventana->Timer1Timer();
        EXPECT_TRUE(Ventana->EnPaso());
    };
    EXPECT_EQ(Tick(), (QStringList{P5, Abortado}));
    EXPECT_EQ(Mensajes(), 1);
    // The label gets this text only from a monitor tick, so the nested one did its work while the
    // step was held up.
    EXPECT_EQ(Ventana->STEstado->text(), QStringLiteral("EJECUTANDO"));
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 0);
    EXPECT_EQ(ProfileDe(1), 2);
    EXPECT_EQ(EstadoPsrvr(), SERVICE_RUNNING);
}

TEST_F(TDesbloqueo, Paso5TrasOtroProgramaAbortaSinFingirElCambio) {
    Arranca(QStringLiteral("1"));
    TickHasta(5);
    // Another program put the pump on a profile of its own since step 1 wrote 2.
    Ejecuta(QStringLiteral("UPDATE Pumps SET Pump_Profile_ID = 3 WHERE Pump_ID = 1"));
    // The table still holds the 2 it read, while the row now says 3. The write is checked against
    // the value read, so it is refused and the 3 survives.
    EXPECT_EQ(Tick(), (QStringList{P5, Abortado}));
    EXPECT_EQ(Mensajes(), 1);
    EXPECT_EQ(ProfileDe(1), 3);
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 0);
}

// --- starting, restarting and waiting ----------------------------------------------------

TEST_F(TDesbloqueo, CancelEnLaPreguntaNoTocaNada) {
    for (bool enCurso : {false, true}) {
        SCOPED_TRACE(enCurso ? "during a run" : "idle");
        if (enCurso) {
            Arranca(QStringLiteral("1"));
            TickHasta(2);
        }
        // Taken before the click: step 0 when idle and step 2 during a run. Cancel has to leave
        // either one as it was.
        const int paso = Ventana->PasoDesbloqueo();
        const int posicion = Ventana->PosicionDesbloqueo();
        Dialogos.Vistos.clear();
        Dialogos.RespondePregunta(false);
        Ventana->ButDesbloqueoAut->click();
        ASSERT_EQ(Dialogos.Vistos.size(), 1); // no number asked
        EXPECT_EQ(Dialogos.Vistos[0].texto, Seguridad);
        EXPECT_EQ(Ventana->PasoDesbloqueo(), paso);
        EXPECT_EQ(Ventana->PosicionDesbloqueo(), posicion);
        EXPECT_EQ(Nuevas(), QStringList());
    }
}

TEST_F(TDesbloqueo, NumeroNegativo) {
    // Idle: nothing starts.
    Arranca(QStringLiteral("-2"));
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 0);
    // The number is stored even though it starts nothing.
    EXPECT_EQ(Ventana->PosicionDesbloqueo(), -2);
    EXPECT_EQ(Tick(), QStringList());

    // During a run: the run goes on with the negative number and waits at step 4.
    Arranca(QStringLiteral("1"));
    TickHasta(3);
    Arranca(QStringLiteral("-4"));
    // Unlike a positive number, which starts again at step 1, a negative one replaces only the
    // position.
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 3);
    EXPECT_EQ(Ventana->PosicionDesbloqueo(), -4);
    TickHasta(4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tick(), QStringList{P4});
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 4);
    // Step 4 now looks for position -4, which has no window, so pump 1 keeps both its sale and the
    // profile that step 1 gave it.
    EXPECT_EQ(ProfileDe(1), 2);
    EXPECT_TRUE(Posicion(1)->HayVentaActual());
}

TEST_F(TDesbloqueo, SegundoArranqueEmpiezaDeNuevo) {
    Arranca(QStringLiteral("1"));
    TickHasta(3);
    Arranca(QStringLiteral("2"));
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 1);
    EXPECT_EQ(Tick(), (QStringList{P1, Habilitado}));
    EXPECT_EQ(ProfileDe(2), 2);
    // Nothing undoes what the first run changed.
    EXPECT_EQ(ProfileDe(1), 2);
    // Step 2 of the first run stopped the service, and its step 3, which would have started it,
    // never ran.
    EXPECT_EQ(EstadoPsrvr(), SERVICE_STOPPED);
}

TEST_F(TDesbloqueo, Paso4EsperaUnaVentanaYUnaVenta) {
    // A pump row above the session's pumps: no window has it.
    TTabla *pumps = DME->TPumps;
    // Added through the console's own table, so step 1 finds the row, while the position windows
    // were already made without it.
    pumps->Append();
    pumps->PonValor(QStringLiteral("Pump_ID"), 9);
    pumps->PonValor(QStringLiteral("Pump_Profile_ID"), 1);
    pumps->Post();
    Arranca(QStringLiteral("9"));
    TickHasta(4);
    ASSERT_EQ(Posicion(9), nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Tick(), QStringList{P4});
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 4);

    // A window with no sale yet: the step asks again at every tick.
    Arranca(QStringLiteral("2"));
    // The run for pump 9 was still waiting at step 4; the new number took it back to step 1, so
    // the steps are ticked through again.
    TickHasta(4);
    EXPECT_EQ(Tick(), QStringList{P4});
    // The sale appears between two ticks, and the very next one clears it without a new start.
    ASSERT_EQ(Controlador->HazVentaAtascada(2, 1, 3.0), 0);
    EXPECT_EQ(Tick(), (QStringList{P4, Desbloqueada}));
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 5);
    EXPECT_FALSE(Posicion(2)->HayVentaActual());
}

TEST_F(TDesbloqueo, UnaExcepcionEnUnPasoDejaElProcedimientoUsable) {
    Arranca(QStringLiteral("1"));
    TickHasta(4);
    Controlador->FallaNumber = true;
    // Called directly and not through Tick, because Qt does not support exceptions that pass
    // through a signal's delivery.
    EXPECT_THROW(Ventana->TimerPasosDesbloqueoTimer(), std::exception);
    Controlador->FallaNumber = false;
    EXPECT_EQ(Nuevas(), QStringList{P4});
    EXPECT_FALSE(Ventana->EnPaso());
    // The failed step is not tried again: the procedure goes back to idle, and a new start is
    // needed.
    EXPECT_EQ(Ventana->PasoDesbloqueo(), 0);
    EXPECT_EQ(Tick(), QStringList());

    Arranca(QStringLiteral("1"));
    EXPECT_EQ(Tick(), (QStringList{P1, Habilitado}));
}

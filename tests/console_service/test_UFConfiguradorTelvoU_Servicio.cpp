// Service monitor, start and stop buttons, pump profile switches and their buttons.
#include "tests/console_service/ConsolaServicio.h"

#include "console/RejillaDatos.h"
#include "tests/dobles/ServiceBackendGuion.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <optional>

namespace {

// Checks the service monitor, the start and stop buttons, and the two switches that move a pump
// between profile 1 and the post-pay profile 2. Monitor tests trigger one timer tick and read the
// label and buttons; while a TServiceBackendGuion is in scope it answers in place of the simulated
// psrvr service. Switch tests call HabilitaPospago and DeshabilitaPospago, directly or through
// their buttons, and read the profile back over a separate connection, so a value that is only in
// the table's buffer does not pass as written. Triggers and updates from outside make the database
// refuse a write, to show what is reported and what stays unchanged.
const QString Prompt = QStringLiteral("Indique el numero de posicion de carga : ");

// The colour is read from the palette role with which a QLabel draws its text, the same one the
// monitor test presets.
QColor ColorTexto(const QLabel *l) { return l->palette().color(QPalette::WindowText); }

// The picture a button shows in a mode, as an image.
QImage Glifo(const QPushButton *b, QIcon::Mode modo) {
    // ARGB32 gives the pixel tests below an alpha value to read, whatever format the pixmap came
    // in.
    return b->icon()
        .pixmap(b->iconSize(), modo, QIcon::Off)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

// An image without pixels passes too, so a button with no picture at all for the mode counts as
// transparent.
bool TodoTransparente(const QImage &img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) != 0)
                return false;
    return true;
}

// Only fully opaque pixels count, so a transparent one that still carries the colour does not
// match. QColor built from a pixel ignores its alpha, which leaves the comparison to red, green
// and blue.
bool TieneColor(const QImage &img, QColor c) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) == 255 && QColor(img.pixel(x, y)).rgb() == c.rgb())
                return true;
    return false;
}

} // namespace

// --- service monitor ---------------------------------------------------------------------

TEST_F(TConsolaServicio, MonitorAntesDelPrimerTick) {
    // Showing the window does not ask for the service's state: until the first tick the label
    // keeps its initial text and both buttons are enabled.
    EXPECT_EQ(Ventana->STEstado->text(), QStringLiteral("STEstado"));
    EXPECT_TRUE(Ventana->BBIniciar->isEnabled());
    EXPECT_TRUE(Ventana->BBDetener->isEnabled());
    EXPECT_EQ(ColorTexto(Ventana->STEstado), Ventana->palette().color(QPalette::WindowText));
    EXPECT_EQ(Ventana->Timer1->interval(), 1000);
    EXPECT_TRUE(Ventana->Timer1->isActive());
}

struct TFilaMonitor {
    DWORD estado;
    const char *texto;
    bool iniciar;
    bool detener;
    // An invalid QColor serves as the mark for "no change", since no real state can have it as its
    // colour.
    QColor color; // invalid: the colour of the state before stays
};

void PrintTo(const TFilaMonitor &f, std::ostream *os) { *os << "estado " << f.estado; }

class TMonitor : public TConsolaServicio, public ::testing::WithParamInterface<TFilaMonitor> {};

TEST_P(TMonitor, TextoColorYBotones) {
    const TFilaMonitor f = GetParam();
    // A colour that no state uses. If it is still there after the tick, the label was left alone
    // and not repainted with some default.
    const QColor antes(12, 34, 56);
    QPalette p = Ventana->STEstado->palette();
    p.setColor(QPalette::WindowText, antes);
    Ventana->STEstado->setPalette(p);

    // The scripted backend has to exist before the tick, which asks for the state while it runs.
    TServiceBackendGuion scm;
    scm.Responde(f.estado);
    // The timer's own signal drives the tick.
    QMetaObject::invokeMethod(Ventana->Timer1, "timeout", Qt::DirectConnection);

    EXPECT_EQ(Ventana->STEstado->text(), QString::fromLatin1(f.texto));
    EXPECT_EQ(Ventana->BBIniciar->isEnabled(), f.iniciar);
    EXPECT_EQ(Ventana->BBDetener->isEnabled(), f.detener);
    EXPECT_EQ(ColorTexto(Ventana->STEstado), f.color.isValid() ? f.color : antes);
    EXPECT_EQ(scm.Maquina, "");
    // One tick opens the service once and closes whatever it opened. The tick comes every second,
    // so a handle left open would add up quickly.
    EXPECT_EQ(scm.Cuenta("OpenService psrvr"), 1);
    EXPECT_EQ(scm.HandlesAbiertos(), 0);
    EXPECT_EQ(Nuevas(), QStringList());
}

const QColor Rojo(255, 0, 0), Lima(0, 255, 0), Amarillo(255, 255, 0);

// States 1 to 7 are the codes of the Windows service API, from SERVICE_STOPPED to SERVICE_PAUSED,
// and 8 is none of them. Start is offered only when stopped and stop only when running; in the
// other states both buttons are off. Only the unknown state leaves the colour as it was.
INSTANTIATE_TEST_SUITE_P(Estados, TMonitor,
                         ::testing::Values(TFilaMonitor{1, "DETENIDO", true, false, Rojo},
                                           TFilaMonitor{4, "EJECUTANDO", false, true, Lima},
                                           TFilaMonitor{2, "INICIANDO", false, false, Amarillo},
                                           TFilaMonitor{3, "DETENIENDO", false, false, Amarillo},
                                           TFilaMonitor{5, "CONTINUANDO", false, false, Amarillo},
                                           TFilaMonitor{6, "PAUSANDO", false, false, Amarillo},
                                           TFilaMonitor{7, "PAUSADO", false, false, Amarillo},
                                           TFilaMonitor{8, "DESCONOCIDO", false, false, QColor()}));

TEST_F(TConsolaServicio, MonitorSinServicioDejaElColorDelUltimoEstado) {
    const QColor inicial = ColorTexto(Ventana->STEstado);
    {
        TServiceBackendGuion scm;
        scm.Servicios.clear(); // not installed
        Ventana->Timer1Timer();
    }
    // A service that is not installed is treated like an unknown state: the text changes, both
    // buttons go off and the colour stays.
    EXPECT_EQ(Ventana->STEstado->text(), QStringLiteral("DESCONOCIDO"));
    EXPECT_EQ(ColorTexto(Ventana->STEstado), inicial);
    EXPECT_FALSE(Ventana->BBIniciar->isEnabled());
    EXPECT_FALSE(Ventana->BBDetener->isEnabled());

    {
        TServiceBackendGuion scm;
        // This tick paints the label red, so the failed read that follows has a colour other than
        // the initial one to preserve.
        scm.Responde(SERVICE_STOPPED);
        Ventana->Timer1Timer();
    }
    {
        TServiceBackendGuion scm;
        scm.ManagerAbre = false; // no rights
        Ventana->Timer1Timer();
    }
    EXPECT_EQ(Ventana->STEstado->text(), QStringLiteral("DESCONOCIDO"));
    EXPECT_EQ(ColorTexto(Ventana->STEstado), Rojo);
    // A failed read shows no box; with a tick every second, boxes would pile up.
    EXPECT_TRUE(Dialogos.Vistos.isEmpty());
}

TEST_F(TConsolaServicio, MonitorSigueAlServicioSimulado) {
    Ventana->Timer1Timer();
    EXPECT_EQ(Ventana->STEstado->text(), QStringLiteral("EJECUTANDO"));
    // click() does nothing on a disabled button, so each click here relies on the tick before it:
    // the running state enabled this button, and the stopped one enables BBIniciar.
    Ventana->BBDetener->click();
    EXPECT_EQ(EstadoPsrvr(), SERVICE_STOPPED);
    Ventana->Timer1Timer();
    EXPECT_EQ(Ventana->STEstado->text(), QStringLiteral("DETENIDO"));
    Ventana->BBIniciar->click();
    EXPECT_EQ(EstadoPsrvr(), SERVICE_RUNNING);
    // The clicks report nothing: the next tick shows the state.
    EXPECT_EQ(Nuevas(), QStringList());
    EXPECT_TRUE(Dialogos.Vistos.isEmpty());
}

TEST_F(TConsolaServicio, BotonesPidenArranqueYParadaAPsrvr) {
    TServiceBackendGuion scm;
    scm.Responde(SERVICE_STOPPED);
    // The tick enables BBIniciar and opens the service once itself, which is why the count after
    // the click is 2 and not 1.
    Ventana->Timer1Timer();
    scm.InicioAcepta = false; // refused: still nothing shown or logged
    Ventana->BBIniciar->click();
    EXPECT_EQ(scm.Cuenta("OpenService psrvr"), 2);
    EXPECT_EQ(scm.Cuenta("StartService"), 1);
    // The mask is that of the latest open: the click asks for the right to query and to start,
    // nothing wider. The stop button below does the same with the stop right.
    EXPECT_EQ(scm.AccesoServicio, SERVICE_QUERY_STATUS | SERVICE_START);

    // The tick saw a stopped service and disabled this button, so it is enabled by hand; otherwise
    // the click would be ignored.
    Ventana->BBDetener->setEnabled(true);
    Ventana->BBDetener->click();
    // Control code 1 is SERVICE_CONTROL_STOP in the Windows service API.
    EXPECT_EQ(scm.Cuenta("ControlService 1"), 1);
    EXPECT_EQ(scm.AccesoServicio, SERVICE_QUERY_STATUS | SERVICE_STOP);
    EXPECT_EQ(scm.Maquina, "");
    EXPECT_EQ(Nuevas(), QStringList());
    EXPECT_TRUE(Dialogos.Vistos.isEmpty());
}

TEST_F(TConsolaServicio, GlifosDeLosBotones) {
    struct {
        QPushButton *boton;
        QColor normal;
        QColor presionado;
    } casos[] = {{Ventana->BBIniciar, QColor(0, 160, 0), QColor(0, 192, 0)},
                 {Ventana->BBDetener, QColor(128, 0, 0), QColor(192, 32, 0)}};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.boton->objectName().toStdString());
        const QImage normal = Glifo(c.boton, QIcon::Normal);
        // The colours identify the frame: each button has one that its normal picture must contain
        // and another for its pressed picture.
        EXPECT_TRUE(TieneColor(normal, c.normal));
        // The grey of the strip is its transparent colour.
        EXPECT_FALSE(TieneColor(normal, QColor(160, 160, 164)));
        // The corner belongs to the background, so it shows that the grey became transparent and
        // was not merely replaced by another colour.
        EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
        // A disabled button shows no picture.
        EXPECT_TRUE(TodoTransparente(Glifo(c.boton, QIcon::Disabled)));

        // setDown changes the button's state without emitting a signal, so pressed and released
        // are emitted by hand for whatever is connected to them.
        c.boton->setDown(true);
        emit c.boton->pressed();
        // The pressed picture is looked for in the Normal mode because it takes the place of the
        // button's normal one; the release has to bring the first picture back.
        EXPECT_TRUE(TieneColor(Glifo(c.boton, QIcon::Normal), c.presionado));
        emit c.boton->released();
        c.boton->setDown(false);
        EXPECT_TRUE(TieneColor(Glifo(c.boton, QIcon::Normal), c.normal));
    }
}

TEST_F(TConsolaServicio, TirasDeCuatroCuadros) {
    for (const char *recurso : {":/console/iniciar.png", ":/console/detener.png"}) {
        SCOPED_TRACE(recurso);
        const QImage tira(QString::fromLatin1(recurso));
        ASSERT_FALSE(tira.isNull());
        // Four frames in 120 pixels are 30 pixels each, so the second one covers x from 30 to 59,
        // the range of the loop below.
        EXPECT_EQ(tira.size(), QSize(120, 32));
        EXPECT_EQ(tira.format(), QImage::Format_Indexed8);
        // The disabled frame (the second) holds the transparent grey alone.
        for (int y = 0; y < 32; ++y)
            for (int x = 30; x < 60; ++x)
                ASSERT_EQ(QColor(tira.pixel(x, y)), QColor(160, 160, 164)) << x << "," << y;
    }
}

// --- pump profile switches ---------------------------------------------------------------

struct TFilaSwitch {
    const char *nombre;
    bool habilita;
    int pump;
    bool respuesta;
    const char *linea; // nullptr: no line
    // Compared only for pumps 1 to 4. In the rows for pumps 9 and 0 the loop expects profile 1
    // everywhere.
    int profile;       // the pump's profile afterwards
};

void PrintTo(const TFilaSwitch &f, std::ostream *os) { *os << f.nombre; }

class TSwitch : public TConsolaServicio, public ::testing::WithParamInterface<TFilaSwitch> {};

TEST_P(TSwitch, CambiaLaFilaDelPump) {
    const TFilaSwitch f = GetParam();
    const bool r =
        f.habilita ? Ventana->HabilitaPospago(f.pump) : Ventana->DeshabilitaPospago(f.pump);
    EXPECT_EQ(r, f.respuesta);
    EXPECT_EQ(Nuevas(), f.linea ? QStringList{QString::fromLatin1(f.linea)} : QStringList());
    EXPECT_TRUE(Dialogos.Vistos.isEmpty());
    // Only the asked pump's row changes, and only to the profile asked.
    for (int pump = 1; pump <= 4; ++pump)
        EXPECT_EQ(ProfileDe(pump), pump == f.pump ? f.profile : 1) << "pump " << pump;
    // The profile insert runs for the switch to post-pay, row or no row.
    EXPECT_EQ(HayProfile2(), f.habilita);
    // With no row found there is no pump to stay current, so the position of the tables is checked
    // only after a success.
    if (f.respuesta) {
        // The row found stays current and the hoses follow it.
        EXPECT_EQ(DME->TPumps->Valor(QStringLiteral("Pump_ID")).toInt(), f.pump);
        // Back to browsing means that the post went through and no edit was left open on the row.
        EXPECT_EQ(DME->TPumps->Estado(), TEstadoTabla::Navegando);
        // Without hoses the loop would pass without having compared anything.
        ASSERT_GT(DME->THoses->RecordCount(), 0);
        for (int i = 0; i < DME->THoses->RecordCount(); ++i)
            EXPECT_EQ(
                DME->THoses->Valor(i, DME->THoses->IndiceCampo(QStringLiteral("Pump_ID"))).toInt(),
                f.pump);
    }
}

// A pump already on the wanted profile still counts as switched: DeshabilitaYaEnUno returns true
// and logs its line. A number without a row returns false and logs nothing, yet HabilitaSinFila
// leaves the profile 2 row behind.
INSTANTIATE_TEST_SUITE_P(
    Filas, TSwitch,
    ::testing::Values(TFilaSwitch{"Habilita", true, 3, true, "Pospago Habilitado", 2},
                      TFilaSwitch{"DeshabilitaYaEnUno", false, 2, true, "PosPago deshabilitado", 1},
                      TFilaSwitch{"HabilitaSinFila", true, 9, false, nullptr, 1},
                      TFilaSwitch{"DeshabilitaSinFila", false, 0, false, nullptr, 1}),
    [](const auto &info) { return std::string(info.param.nombre); });

// Here the way back is a real change from 2 to 1, unlike the table row above whose pump was on 1
// from the start.
TEST_F(TConsolaServicio, DeshabilitaVuelveDePospago) {
    ASSERT_TRUE(Ventana->HabilitaPospago(4));
    EXPECT_EQ(ProfileDe(4), 2);
    EXPECT_TRUE(Ventana->DeshabilitaPospago(4));
    EXPECT_EQ(ProfileDe(4), 1);
    EXPECT_EQ(Nuevas(), (QStringList{QStringLiteral("Pospago Habilitado"),
                                     QStringLiteral("PosPago deshabilitado")}));
}

TEST_F(TConsolaServicio, FallaDelProfileInsertNoDetieneElSwitch) {
    Ejecuta(QStringLiteral("CREATE TRIGGER NiegaProfile BEFORE INSERT ON pump_profile "
                           "BEGIN SELECT RAISE(ABORT, 'insert rechazado'); END"));
    EXPECT_TRUE(Ventana->HabilitaPospago(1));
    // The insert's own box comes first, then the switch goes on.
    ASSERT_EQ(Dialogos.Vistos.size(), 1);
    EXPECT_EQ(Dialogos.Vistos[0].tipo, QStringLiteral("Mensaje"));
    // The box joins the console's own heading and the database's message, which here is the text
    // raised by the trigger.
    EXPECT_TRUE(
        Dialogos.Vistos[0].texto.startsWith(QStringLiteral("Error insertando profile Pospago ")));
    EXPECT_TRUE(Dialogos.Vistos[0].texto.contains(QStringLiteral("insert rechazado")));
    EXPECT_EQ(Nuevas(), QStringList{QStringLiteral("Pospago Habilitado")});
    // The pump now names profile 2 although pump_profile has no such row: the two writes succeed
    // or fail separately.
    EXPECT_EQ(ProfileDe(1), 2);
    EXPECT_FALSE(HayProfile2());
}

// Another program moved the pump after the table read it: the switch writes its profile
// under the check of what was read, so it is refused rather than reported done.
class TSwitchTrasOtroPrograma : public TConsolaServicio,
                                public ::testing::WithParamInterface<bool> {};

TEST_P(TSwitchTrasOtroPrograma, FallaSinTocarLoQueElOtroEscribio) {
    const bool habilita = GetParam();
    // When enabling, the other program has already written the 2 that the switch wants, and the
    // switch is refused all the same because the table read 1. When disabling, the 3 shows that
    // the other program's value is not overwritten with 1.
    const int otro = habilita ? 2 : 3;
    // Written past the console's table, which therefore keeps the profile 1 it read earlier as the
    // value to check against.
    Ejecuta(QStringLiteral("UPDATE Pumps SET Pump_Profile_ID = %1 WHERE Pump_ID = 2").arg(otro));
    EXPECT_FALSE(habilita ? Ventana->HabilitaPospago(2) : Ventana->DeshabilitaPospago(2));
    EXPECT_EQ(Nuevas(), QStringList());
    ASSERT_FALSE(Dialogos.Vistos.isEmpty());
    // Only the last box is looked at, so the test does not depend on whether another one came
    // before it.
    EXPECT_TRUE(Dialogos.Vistos.last().texto.startsWith(QStringLiteral("Row cannot be located")))
        << Dialogos.Vistos.last().texto.toStdString();
    EXPECT_EQ(ProfileDe(2), otro);
}

INSTANTIATE_TEST_SUITE_P(Switches, TSwitchTrasOtroPrograma, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Habilita" : "Deshabilita"; });

class TPostRechazado : public TConsolaServicio, public ::testing::WithParamInterface<bool> {};

TEST_P(TPostRechazado, MuestraSoloElMensajeYFalla) {
    const bool habilita = GetParam();
    // Profile 2 first, so that switching back has a value to write.
    if (!habilita) {
        ASSERT_TRUE(Ventana->HabilitaPospago(1));
        // Discards the line logged by the preparation, so the empty log expected below speaks of
        // the refused switch alone.
        Nuevas();
    }
    const int antes = ProfileDe(1);
    // The trigger has to come after the preparation, which updates a pump row itself.
    RechazaCambiosPumps();
    EXPECT_FALSE(habilita ? Ventana->HabilitaPospago(1) : Ventana->DeshabilitaPospago(1));
    ASSERT_EQ(Dialogos.Vistos.size(), 1);
    const TDialogoVisto &m = Dialogos.Vistos[0];
    EXPECT_EQ(m.tipo, QStringLiteral("Mensaje"));
    EXPECT_TRUE(m.texto.contains(QStringLiteral("cambio de Pumps rechazado")))
        << m.texto.toStdString();
    // A refused post shows the database's message without a heading, unlike the failed profile
    // insert, whose box begins with "Error".
    EXPECT_FALSE(m.texto.startsWith(QStringLiteral("Error")));
    EXPECT_EQ(Nuevas(), QStringList());
    EXPECT_EQ(ProfileDe(1), antes);
    // Nothing is cancelled: the edit stays as the refused post left it.
    EXPECT_EQ(DME->TPumps->Estado(), TEstadoTabla::Editando);
}

INSTANTIATE_TEST_SUITE_P(Switches, TPostRechazado, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "Habilita" : "Deshabilita"; });

// --- profile buttons ---------------------------------------------------------------------

struct TFilaBoton {
    const char *nombre;
    // An empty QString is not Cancel: it is OK with nothing typed, and the optional then holds a
    // value.
    std::optional<QString> respuesta; // nullopt: Cancel
};

void PrintTo(const TFilaBoton &f, std::ostream *os) { *os << f.nombre; }

class TBotonesProfile : public TConsolaServicio,
                        public ::testing::WithParamInterface<TFilaBoton> {};

TEST_P(TBotonesProfile, NoHacenNadaSinNumeroPositivo) {
    for (QPushButton *boton : {Ventana->ButPrepDesbloqueo, Ventana->ButFinDesbloqueo}) {
        SCOPED_TRACE(boton->objectName().toStdString());
        // Cleared for each button, so that index 0 is the prompt of the click just made.
        Dialogos.Vistos.clear();
        Dialogos.RespondeTexto(GetParam().respuesta);
        boton->click();
        ASSERT_EQ(Dialogos.Vistos.size(), 1);
        EXPECT_EQ(Dialogos.Vistos[0].tipo, QStringLiteral("Texto"));
        EXPECT_EQ(Dialogos.Vistos[0].texto, Prompt);
        EXPECT_EQ(Dialogos.Vistos[0].porOmision, QStringLiteral("0"));
    }
    // With no line, no box beyond the prompt and no profile row, the click ended at the number and
    // never reached the switch.
    EXPECT_EQ(Nuevas(), QStringList());
    EXPECT_FALSE(HayProfile2()); // the switch was not called: no profile insert either
    for (int pump = 1; pump <= 4; ++pump)
        EXPECT_EQ(ProfileDe(pump), 1);
}

// Five answers that give no positive number: Cancel, zero, a negative number, a word and an empty
// text. The word is not reported as an error; it is treated like a zero.
INSTANTIATE_TEST_SUITE_P(Respuestas, TBotonesProfile,
                         ::testing::Values(TFilaBoton{"Cancel", std::nullopt},
                                           TFilaBoton{"Cero", QStringLiteral("0")},
                                           TFilaBoton{"Negativo", QStringLiteral("-3")},
                                           TFilaBoton{"Texto", QStringLiteral("dos")},
                                           TFilaBoton{"Vacio", QString()}),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST_F(TConsolaServicio, BotonesProfileCambianSoloLaBaseDeDatos) {
    Dialogos.RespondeTexto(QStringLiteral("3"));
    Ventana->ButPrepDesbloqueo->click();
    EXPECT_EQ(ProfileDe(3), 2);
    Dialogos.RespondeTexto(QStringLiteral("3"));
    Ventana->ButFinDesbloqueo->click();
    EXPECT_EQ(ProfileDe(3), 1);
    EXPECT_EQ(Nuevas(), (QStringList{QStringLiteral("Pospago Habilitado"),
                                     QStringLiteral("PosPago deshabilitado")}));
    // These buttons leave the service running, whereas the automatic procedure stops and starts it
    // around each profile change.
    EXPECT_EQ(EstadoPsrvr(), SERVICE_RUNNING);
}

// An unblock step can run its switch while a pump cell is being typed into: the typed text
// goes to its own row first, and the switched pump stays current in both grids.
TEST_F(TConsolaServicio, SwitchDuranteUnaEdicionDeLaRejilla) {
    TDBGrid *bombas = Ventana->DBGrid2;
    TDBGrid *mangueras = Ventana->DBGrid3;
    // A widget on a hidden tab page cannot take the keyboard focus, so the grid's page is brought
    // to the front first.
    Ventana->PageControl1->setCurrentWidget(Ventana->TabSheet6);
    for (const bool habilita : {true, false}) {
        SCOPED_TRACE(habilita ? "HabilitaPospago" : "DeshabilitaPospago");
        // The text differs in each round, so the second cannot pass on the name that the first one
        // stored.
        const QString texto = habilita ? QStringLiteral("Uno") : QStringLiteral("Dos");
        bombas->setCurrentIndex(
            bombas->model()->index(0, bombas->Modelo()->ColumnaDe(QStringLiteral("Pump_Name"))));
        bombas->setFocus();
        // The first key goes to the grid and opens the editor; the rest goes to the editor itself.
        // "Uno" is sent as "U" and then "no".
        QTest::keyClicks(bombas, texto.left(1)); // opens the cell editor
        ASSERT_NE(bombas->Delegado()->EditorAbierto(), nullptr);
        QTest::keyClicks(bombas->Delegado()->EditorAbierto(), texto.mid(1));

        // The edit is open on pump 1 while the switch asks for pump 3. The typed name has to be
        // posted before the table moves, or it would be lost or end up in the wrong row.
        EXPECT_TRUE(habilita ? Ventana->HabilitaPospago(3) : Ventana->DeshabilitaPospago(3));
        // Gives events still waiting in the queue their turn, so the grids are compared in their
        // settled state.
        QCoreApplication::processEvents();
        EXPECT_EQ(ProfileDe(3), habilita ? 2 : 1);
        EXPECT_EQ(Base->Valor(QStringLiteral("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 1"))
                      .toString()
                      .trimmed(),
                  texto);
        EXPECT_EQ(DME->TPumps->Valor(QStringLiteral("Pump_ID")).toInt(), 3);
        EXPECT_EQ(DME->TPumps->Estado(), TEstadoTabla::Navegando);
        // The table and its grid have to agree on the row; otherwise the next key typed would edit
        // a pump other than the one highlighted.
        EXPECT_EQ(bombas->currentIndex().row(), DME->TPumps->RecNo());
        const int bomba = mangueras->Modelo()->ColumnaDe(QStringLiteral("Pump_ID"));
        // An empty hose grid would let the loop pass without a comparison. With rows present, each
        // must belong to pump 3, which shows that the detail grid followed the switch.
        ASSERT_GT(mangueras->model()->rowCount(), 0);
        for (int r = 0; r < mangueras->model()->rowCount(); ++r)
            EXPECT_EQ(mangueras->model()->index(r, bomba).data().toInt(), 3);
        EXPECT_TRUE(Dialogos.Vistos.isEmpty());
    }
}

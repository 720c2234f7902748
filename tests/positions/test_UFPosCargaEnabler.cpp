/*
 * Tests the pump position window in two settings. PosEnabler and the suites built on it use a
 * scripted controller, whose answers and failures are set beforehand and whose recorded calls are
 * compared with the log lines and the window's amounts. PosSimulada runs the same window on the
 * simulated controller with a demo database, and feeds pump state changes back to the window as
 * events. A pump change reaches the window's state machine only when the creator's handler calls
 * ProcesaEvento. Log lines are compared after their fixed-width identification is cut off.
 */
#include "positions/UEventoTelvo.h"
#include "positions/UFPosCargaEnabler.h"

#include "controller/BaseDatosDemo.h"
#include "controller/ControladorSimulado.h"
#include "controller/EnbSessionX.h"
#include "controller/ResultadosControlador.h"
#include "support/UtilStr.h"
#include "tests/dobles/ControladorGuion.h"
#include "tests/dobles/RelojManual.h"

#include "ImprimeQt.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <memory>
#include <stdexcept>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// The values the controller gives these codes; the cases below use the names.
static_assert(Resultado::VentaPendiente == 14 && Resultado::YaBloqueada == 35 &&
              Resultado::NoReservable == -1 && Resultado::YaReservada == -16);
static_assert(EstadoReserva::Libre == 1 && EstadoReserva::EnDespacho == 8 &&
              EstadoReserva::VentaPendiente == 9);
// The expected Preauthorise calls further down write this type as a plain 4 in second place.
static_assert(TipoPreaut::Importe == 4);

// Padded to 16 characters, the width of the state name in the identification.
const QString Espera = QStringLiteral("Esperando       ");

// Makes inherited state public so that tests can plant amounts before a call and read them back
// after it.
class TPrueba : public TFPosCargaEnabler {
public:
    using TFPosCargaEnabler::FEstado;
    using TFPosCargaEnabler::FImporte;
    using TFPosCargaEnabler::FModo;
    using TFPosCargaEnabler::FPrecio;
    using TFPosCargaEnabler::FTotalManguera;
    using TFPosCargaEnabler::FUltimoResultado;
    using TFPosCargaEnabler::FVolumen;
    using TFPosCargaEnabler::TFPosCargaEnabler;
};

// A comma as the decimal separator while a test runs, as a Spanish locale gives it.
class TSeparador {
public:
    // The old separator is saved in the initializer, before the body overwrites the global one.
    explicit TSeparador(QChar c) : FAntes(FormatoLocal.DecimalSeparator) {
        FormatoLocal.DecimalSeparator = c;
    }
    ~TSeparador() { FormatoLocal.DecimalSeparator = FAntes; }

private:
    QChar FAntes;
};

// Members are destroyed in reverse order, so Padre deletes the windows it parents while the
// session and the scripted controller they use still exist. Keep Guion and Sesion declared before
// Padre.
class PosEnabler : public ::testing::Test {
protected:
    TControladorGuion Guion;
    TEnbSessionX Sesion{nullptr, &Guion};
    QWidget Padre;
    QStringList Lineas;
    QList<QPair<int, int>> Cambios;
    TSeparador Coma{QLatin1Char(',')};

    // A width of 770 has room for six windows of 120, with 50 left over; the placement test
    // depends on it.
    PosEnabler() { Padre.resize(770, 600); }

    // Builds a window under Padre and then empties the call record, so a test sees just the calls
    // it causes itself. Defaults are mode 4, in which events are ignored, and state 1, waiting.
    // Scripted answers are not reset, so a test that creates windows in a loop must set again what
    // has to differ.
    TPrueba *Crea(std::int32_t Modo = 4, std::int32_t Estado = 1, std::int16_t Bomba = 3) {
        auto *w = new TPrueba(&Padre, Bomba, 1, 1, Bomba, 1, 2, Modo, Estado, 1.0, 1.0, &Sesion,
                              [this](QObject *, std::int16_t n, std::int16_t e) {
                                  Cambios << qMakePair(int(n), int(e));
                              });
        // Attached after construction, so lines logged by the constructor do not reach Lineas.
        w->OnBitacora = [this](const QString &l) { Lineas << l; };
        Guion.Llamadas.clear();
        Guion.Detalle.clear();
        return w;
    }

    // The lines without the identification and its blank.
    QStringList Mensajes() const {
        // The cut is 26 characters: "ES1 P3 F " takes 9, the padded state 16 and the blank 1. This
        // holds for station and pump numbers of one digit; a second digit would shift it.
        QStringList r;
        for (const QString &l : Lineas)
            r << l.mid(26);
        return r;
    }

    QString Texto(int codigo) { return TextoResultado(static_cast<std::int16_t>(codigo)); }

    // Keeps the order in which the calls were made, not the order of the names given, so the
    // result can be used to check sequence.
    QStringList Llamadas(std::initializer_list<const char *> nombres) const {
        QStringList r;
        for (const QString &l : Guion.Llamadas)
            for (const char *n : nombres)
                if (l == QLatin1String(n))
                    r << l;
        return r;
    }
};

MATCHER_P(Es, texto, "") { return arg == QString::fromUtf8(texto); }

// ----- creation ------------------------------------------------------------------------

TEST_F(PosEnabler, CreacionEnSuOrden) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString antes = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // Built by hand because Crea would erase the very calls this test compares. The current
    // directory is an empty temporary one, so a file written by the constructor with a relative
    // path would be found there.
    auto *w = new TPrueba(&Padre, 3, 1, 1, 3, 1, 2, 4, 1, 1.0, 1.0, &Sesion,
                          [this](QObject *, std::int16_t n, std::int16_t e) {
                              Cambios << qMakePair(int(n), int(e));
                          });
    const QStringList archivos = QDir(dir.path()).entryList(QDir::Files);
    // Put back at once, so later tests do not run inside a directory that is deleted when this
    // test ends.
    QDir::setCurrent(antes);
    EXPECT_THAT(archivos, IsEmpty());

    // ElementsAre compares order as well as content: session dispatch is switched off before the
    // pump gets its number, and the number is set before the options that carry it.
    EXPECT_THAT(Guion.Detalle, ElementsAre(Es("SetSessionDispatch(0)"), Es("SetNumber(3)"),
                                           Es("SetPopupEnabled(3,0)"), Es("SetTouchScreen(3,0)"),
                                           Es("SetBeepEnabled(3,0)"), Es("SetQuickAuthorise(3,0)"),
                                           Es("SetQuickSaleSelect(3,0)")));
    EXPECT_EQ(w->size(), QSize(120, 200));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ES 1 Posicion 3"));
    // The letter after the pump number follows the mode: F here in mode 4, L in the mode 1 tests.
    EXPECT_EQ(w->Identificacion(), QStringLiteral("ES1 P3 F ") + Espera);
    EXPECT_EQ(w->FEnbPumpX->Number(), 3);

    // The window's text takes the system's window-text colour; the boxes keep white.
    EXPECT_EQ(w->palette().color(QPalette::WindowText),
              QApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(w->GBModo->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(w->LblEstado->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(w->GBModo->palette().color(QPalette::Window), QColor(128, 0, 0));

    // The positions count as well as the texts. Other tests trigger entries by index: 6 and 7 read
    // sales, 8 and 9 authorize, and the separator holds index 5.
    const QStringList esperados{"Ver Estado Actual",
                                "Inicializa Estado",
                                "Habilita Bitacora Operacion",
                                "Habilita Bitacora Detalle",
                                "Habilita Bitacora Errores",
                                "",
                                "Leer y eliminar venta",
                                "Leer y eliminar venta PreAut",
                                "Autoriza Venta",
                                "Autoriza PreAut"};
    QStringList textos;
    for (QAction *a : w->PUMPosCarga->actions())
        textos << a->text();
    EXPECT_EQ(textos, esperados);
    EXPECT_TRUE(w->PUMPosCarga->actions()[5]->isSeparator());

    // The pump control fills the window under the two boxes; the picture is hidden.
    Padre.show();
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FEnbPumpX->isVisible());
    EXPECT_FALSE(w->Image1->isVisible());
    EXPECT_EQ(w->FEnbPumpX->parentWidget(), w);
    // QRect::bottom() is the last row inside the rectangle, so the row below it is bottom() + 1. A
    // box with top 0 and height 10 has bottom 9, and what follows starts at 10.
    const QRect bomba = w->FEnbPumpX->geometry();
    const QRect estado = w->GBEstado->geometry();
    EXPECT_EQ(bomba.top(), estado.bottom() + 1);
    EXPECT_EQ(bomba.left(), estado.left());
    EXPECT_EQ(bomba.width(), estado.width());
    EXPECT_EQ(w->height() - bomba.bottom() - 1, estado.left()); // the bottom border only
    EXPECT_GT(bomba.height(), 80);

    // A right click on the pump control opens the window's menu.
    QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(20, 20),
                           w->FEnbPumpX->mapToGlobal(QPoint(20, 20)));
    // sendEvent delivers before it returns, so the menu's visibility can be checked on the next
    // line.
    QApplication::sendEvent(w->FEnbPumpX, &clic);
    EXPECT_TRUE(w->PUMPosCarga->isVisible());
    w->PUMPosCarga->hide();

    // State changes of the pump go to the creator's handler, not to the window.
    Guion.DisparaCambioEstado(3, 5);
    Guion.DisparaCambioEstado(2, 4);
    // Pump 2 has no window here, so its change is not passed on. The window stays in state 1
    // because this fixture's handler just records the change and does not call ProcesaEvento.
    EXPECT_EQ(Cambios, (QList<QPair<int, int>>{{3, 5}}));
    EXPECT_EQ(w->FEstado, 1);
}

// Made under a parent already on screen, the window is on screen as soon as it exists: the
// pump control in place, the picture hidden, and the window placed in its parent's grid.
TEST_F(PosEnabler, BajoUnPadreVisibleSeMuestraCompleta) {
    Padre.show();
    auto *w = Crea(4, 1, 8);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->FEnbPumpX->isVisible());
    EXPECT_FALSE(w->Image1->isVisible());
    // Position 8 is the second cell of the second row: one width of 120 to the right and one
    // height of 200 down.
    EXPECT_EQ(w->pos(), QPoint(120, 200)); // position 8 of 6 columns
    EXPECT_EQ(w->FEnbPumpX->geometry().top(), w->GBEstado->geometry().bottom() + 1);
}

TEST_F(PosEnabler, SinSesionLaCreacionFalla) {
    EXPECT_THROW(new TPrueba(&Padre, 1, 1, 1, 1, 1, 2, 4, 1, 1.0, 1.0, nullptr, {}), EOleError);
}

TEST_F(PosEnabler, EventoEnModoFueraNoHaceNada) {
    auto *w = Crea(4, 1);
    // Detail is switched on so that a trace of the event at that level would be seen too. The list
    // is emptied afterwards, leaving out anything the switch itself wrote.
    w->HabilitaBitacoraDetalle1->trigger();
    Lineas.clear();
    // The event code is the sum of both arguments: 200 and pump state 5 make 205.
    TEventoTelvo e(200, 5);
    EXPECT_FALSE(w->ProcesaEvento(&e));
    EXPECT_THAT(Lineas, IsEmpty());
    EXPECT_THAT(Guion.Llamadas, IsEmpty());
}

// ----- result lines and authorization --------------------------------------------------

TEST_F(PosEnabler, LineaDeResultadoPorNivel) {
    // A result of 0 is written just when detail is on, while a non-zero result, negative ones
    // included, is written in either case. The code is returned unchanged and kept as the last
    // result even when no line appears.
    auto *w = Crea();
    Guion.Textos["0"] = QStringLiteral("Bien");
    Guion.Textos["-16"] = QStringLiteral("Ya reservada");
    const struct {
        int Codigo;
        bool Detalle; // which level is switched on
        bool Sale;
    } casos[] = {{0, false, false}, {0, true, true}, {-16, false, true}, {5, false, true}};
    for (const auto &c : casos) {
        // trigger() toggles the entry, so it is called just when the level differs from the one
        // the row wants.
        if (w->HabilitaBitacoraDetalle1->isChecked() != c.Detalle)
            w->HabilitaBitacoraDetalle1->trigger();
        Lineas.clear();
        EXPECT_EQ(
            w->VerificaResultado(c.Codigo, QStringLiteral("Cancelando Reservacion pendiente ")),
            c.Codigo);
        EXPECT_EQ(w->FUltimoResultado, c.Codigo);
        // Code 5 has no text in the script, so the expected line takes the built-in result text
        // instead.
        const QString texto = Guion.Textos.count(QString::number(c.Codigo))
                                  ? Guion.Textos[QString::number(c.Codigo)]
                                  : Texto(c.Codigo);
        const QStringList esperadas =
            c.Sale ? QStringList{QStringLiteral("Cancelando Reservacion pendiente :") +
                                 QString::number(c.Codigo) + QStringLiteral(":") + texto}
                   : QStringList{};
        EXPECT_EQ(Mensajes(), esperadas) << c.Codigo;
    }
}

// A granted authorization zeroes the amount and volume of the previous sale but keeps price and
// hose total. A refused one leaves the amount alone and writes two lines, the result and the
// outcome. Mode and state stay put in both cases, since they move with events and not with this
// command.
TEST_F(PosEnabler, AutorizaVenta) {
    auto *w = Crea();
    w->FImporte = 5;
    w->FVolumen = 6;
    w->FPrecio = 7;
    w->FTotalManguera = 8;
    w->PUMPosCarga->actions()[8]->trigger(); // "Autoriza Venta"
    EXPECT_THAT(Lineas, IsEmpty());          // granted: a detail line and an operation line
    EXPECT_EQ(w->FImporte, 0);
    EXPECT_EQ(w->FVolumen, 0);
    EXPECT_EQ(w->FPrecio, 7);
    EXPECT_EQ(w->FTotalManguera, 8);

    Guion.Respuestas["Authorise"] = 5;
    w->FImporte = 5;
    w->PUMPosCarga->actions()[8]->trigger();
    EXPECT_EQ(Mensajes(), (QStringList{QStringLiteral("Autorizando:5:") + Texto(5),
                                       QStringLiteral("No autorizado")}));
    EXPECT_EQ(w->FImporte, 5);
    EXPECT_EQ(w->FModo, 4);
    EXPECT_EQ(w->FEstado, 1);
}

// A failure thrown inside an operation does not reach the caller: the method returns false and
// logs its own name followed by the failure text.
TEST_F(PosEnabler, FallaDentroDeLaOperacion) {
    auto *w = Crea();
    Guion.Fallan.insert(QStringLiteral("Authorise"));
    EXPECT_FALSE(w->AutorizaVenta());
    EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("AutorizaVenta Falla simulada en Authorise")});

    // A result text that cannot be had fails the operation the same way.
    Guion.Fallan = {QStringLiteral("ResultText")};
    Lineas.clear();
    EXPECT_FALSE(w->AutorizaVentaPreAut(10.0));
    EXPECT_EQ(Mensajes(),
              QStringList{QStringLiteral("AutorizaVentaPreAut Falla simulada en ResultText")});
    // The failure strikes before the pump is asked, so no authorization is left behind by an
    // operation that reported false.
    EXPECT_THAT(Llamadas({"Preauthorise"}), IsEmpty());

    // An amount with no currency value.
    Guion.Fallan.clear();
    Lineas.clear();
    // A NaN cannot be turned into the scaled limit the controller takes. Just the method name is
    // compared, leaving the wording of the message open.
    EXPECT_FALSE(w->AutorizaVentaPreAut(std::numeric_limits<double>::quiet_NaN()));
    ASSERT_EQ(Lineas.size(), 1);
    EXPECT_TRUE(Mensajes()[0].startsWith(QStringLiteral("AutorizaVentaPreAut ")));
}

struct CasoPreAut {
    std::int16_t Manguera;
    std::int16_t Nivel;
    double Importe;
    const char *Llamada; // Preauthorise(pump,4,limit,level,mask)
};

// googletest finds this function by argument lookup, so it has to stay in the namespace of the
// struct. Without it a failing case would be shown as raw bytes.
void PrintTo(const CasoPreAut &c, std::ostream *os) {
    *os << "manguera " << c.Manguera << " nivel " << c.Nivel << " importe " << c.Importe;
}

class PreAutorizacion : public PosEnabler, public ::testing::WithParamInterface<CasoPreAut> {};

// Hose and level are read from the pump first, then it is reserved, and then preauthorized with
// the values derived from them. Success clears the amount of the previous sale, here 3.
TEST_P(PreAutorizacion, MascaraNivelYLimite) {
    const CasoPreAut c = GetParam();
    auto *w = Crea();
    Guion.Respuestas["CurrentHose"] = c.Manguera;
    Guion.Respuestas["CurrentLevel"] = c.Nivel;
    w->FImporte = 3;
    EXPECT_TRUE(w->AutorizaVentaPreAut(c.Importe));
    EXPECT_EQ(Llamadas({"CurrentHose", "CurrentLevel", "Reserve", "Preauthorise"}),
              (QStringList{"CurrentHose", "CurrentLevel", "Reserve", "Preauthorise"}));
    EXPECT_EQ(Guion.Detalle.filter(QStringLiteral("Preauthorise")),
              QStringList{QString::fromLatin1(c.Llamada)});
    EXPECT_EQ(w->FImporte, 0);
}

// The limit is the amount times 10000, with ties going to the even number: 0.03125 gives 312.5 and
// becomes 312, while 0.09375 gives 937.5 and becomes 938. The level keeps its low byte, so 258
// becomes 2 and -1 becomes 255. The mask has bit hose - 1 set: hose 3 gives 4 and hose 8 gives
// 128, while hose 9 does not fit in eight bits and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Tabla, PreAutorizacion,
    ::testing::Values(CasoPreAut{1, 2, 9999.0, "Preauthorise(3,4,99990000,2,1)"},
                      CasoPreAut{2, 1, 10.0, "Preauthorise(3,4,100000,1,2)"},
                      CasoPreAut{3, 258, 0.03125, "Preauthorise(3,4,312,2,4)"},
                      CasoPreAut{8, -1, 0.09375, "Preauthorise(3,4,938,255,128)"},
                      CasoPreAut{9, 0, 1.5, "Preauthorise(3,4,15000,0,0)"}));

TEST_F(PosEnabler, PreAutorizacionSinManguera) {
    auto *w = Crea();
    for (std::int16_t manguera : {0, -2}) {
        Guion.Respuestas["CurrentHose"] = manguera;
        // Plants 7 as the last result, so the check at the end can tell that the early exit left
        // it untouched.
        w->VerificaResultado(7, QStringLiteral("x"));
        Lineas.clear();
        Guion.Llamadas.clear();
        EXPECT_FALSE(w->AutorizaVentaPreAut(10.0));
        EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("Error AutorizaVentaPreAut Hose=") +
                                          QString::number(manguera)});
        // With hose 0 or a negative one the method stops after its first question, before a
        // reservation that would then have to be cancelled.
        EXPECT_EQ(Guion.Llamadas, QStringList{"CurrentHose"});
        EXPECT_EQ(w->FUltimoResultado, 7);
    }
}

// A failed reservation does not always end the attempt. NoReservable and YaReservada stop it, but
// SinReserva is logged and the preauthorization goes on, and its answer decides the return value.
TEST_F(PosEnabler, ResultadosDeLaReserva) {
    const struct {
        int Reserva;
        int PreAut;
        bool Respuesta;
        bool Preautoriza;
    } casos[] = {{Resultado::NoReservable, Resultado::Correcto, false, false},
                 {Resultado::YaReservada, Resultado::Correcto, false, false},
                 {Resultado::SinReserva, Resultado::Correcto, true, true},
                 {Resultado::Correcto, Resultado::EstadoNoPermite, false, true},
                 {Resultado::Correcto, Resultado::Correcto, true, true}};
    for (const auto &c : casos) {
        auto *w = Crea();
        Guion.Respuestas["Reserve"] = c.Reserva;
        Guion.Respuestas["Preauthorise"] = c.PreAut;
        Lineas.clear();
        EXPECT_EQ(w->AutorizaVentaPreAut(10.0), c.Respuesta) << c.Reserva << " " << c.PreAut;
        EXPECT_EQ(Llamadas({"Preauthorise"}).size(), c.Preautoriza ? 1 : 0);
        // The last result belongs to the last call made: the preauthorization if it was reached,
        // otherwise the reservation.
        EXPECT_EQ(w->FUltimoResultado, c.Preautoriza ? c.PreAut : c.Reserva);
        QStringList errores;
        if (c.Reserva != 0)
            errores << QStringLiteral("Reservando para preaut:") + QString::number(c.Reserva) +
                           QStringLiteral(":") + Texto(c.Reserva);
        if (c.Preautoriza && c.PreAut != 0)
            errores << QStringLiteral("Autorizando preAut:") + QString::number(c.PreAut) +
                           QStringLiteral(":") + Texto(c.PreAut);
        EXPECT_EQ(Mensajes(), errores);
    }
}

TEST_F(PosEnabler, ComandoAutorizaPreAut) {
    auto *w = Crea(4, 1);
    w->HabilitaBitacoraOperacion1->trigger();
    w->PUMPosCarga->actions()[9]->trigger();
    EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("Pre Autorizado 10")});
    // The menu command authorizes a fixed amount of 10, sent as 100000, for the scripted
    // controller's hose 1 at level 1.
    EXPECT_EQ(Guion.Detalle.filter("Preauthorise"), QStringList{"Preauthorise(3,4,100000,1,1)"});
    EXPECT_EQ(w->FModo, 4);
    EXPECT_EQ(w->FEstado, 1);

    Lineas.clear();
    Guion.Respuestas["Preauthorise"] = 5;
    w->PUMPosCarga->actions()[9]->trigger();
    // The result line of the refused call comes first, so the command's own message is looked for
    // at the end.
    EXPECT_EQ(Mensajes().last(), QStringLiteral("Error PreAutorizando"));
}

// ----- reading sales -------------------------------------------------------------------

TEST_F(PosEnabler, LeerSinEntrega) {
    // With no delivery both reads reset the amounts, with the price going to 1.0 and not 0, and
    // neither touches the last result. They differ in the answer: the plain read returns false,
    // while the preauthorized read counts nothing to clear as success.
    auto *w = Crea();
    w->VerificaResultado(5, QStringLiteral("x"));
    Lineas.clear();
    w->FImporte = 9;
    EXPECT_FALSE(w->leeVentaActual(true));
    EXPECT_EQ(std::make_tuple(w->FImporte, w->FVolumen, w->FPrecio, w->FTotalManguera),
              std::make_tuple(0.0, 0.0, 1.0, 0.0));
    EXPECT_THAT(Lineas, IsEmpty());
    EXPECT_EQ(w->FUltimoResultado, 5);
    EXPECT_FALSE(w->HayVentaActual());

    w->FImporte = 9;
    EXPECT_TRUE(w->leeVentaActualPreAut(true));
    EXPECT_EQ(std::make_tuple(w->FImporte, w->FVolumen, w->FPrecio, w->FTotalManguera),
              std::make_tuple(0.0, 0.0, 1.0, 0.0));
    EXPECT_THAT(Lineas, IsEmpty());

    w->HabilitaBitacoraOperacion1->trigger();
    w->PUMPosCarga->actions()[7]->trigger(); // "Leer y eliminar venta PreAut"
    w->PUMPosCarga->actions()[6]->trigger(); // "Leer y eliminar venta"
    // The same difference seen from the menu: the preauthorized command reports a finished sale of
    // zero, the plain one says that no sale is pending.
    EXPECT_EQ(Mensajes(), (QStringList{QStringLiteral("Venta PreAut finalizada 0litros, $0"),
                                       QStringLiteral("No hay venta pendiente")}));
}

TEST_F(PosEnabler, LeerSinBorrar) {
    auto *w = Crea();
    // The arguments are amount, volume, hose total and price; the tuple below lists the price
    // before the total.
    Guion.PonEntrega(150.25, 12.5, 1234.5, 21.75);
    for (bool preaut : {false, true}) {
        Guion.Llamadas.clear();
        EXPECT_TRUE(preaut ? w->leeVentaActualPreAut(false) : w->leeVentaActual(false));
        EXPECT_EQ(std::make_tuple(w->FImporte, w->FVolumen, w->FPrecio, w->FTotalManguera),
                  std::make_tuple(150.25, 12.5, 21.75, 1234.5));
        // With false, reading neither locks nor clears, so the sale is still there for the second
        // read and for HayVentaActual.
        EXPECT_THAT(Llamadas({"GetLock", "Clear", "clearPreauth"}), IsEmpty());
        EXPECT_THAT(Lineas, IsEmpty());
    }
    EXPECT_TRUE(w->HayVentaActual());
}

// The plain read takes the hose total before the price, the pre-authorized one after it.
TEST_F(PosEnabler, OrdenDeLectura) {
    auto *w = Crea();
    Guion.PonEntrega(1, 1);
    w->leeVentaActual(true);
    EXPECT_EQ(Llamadas({"value", "volume", "hose", "VolumeTotal", "grade", "Price", "GetLock",
                        "Clear", "clearPreauth"}),
              (QStringList{"value", "volume", "hose", "VolumeTotal", "grade", "Price", "GetLock",
                           "Clear"}));
    EXPECT_EQ(Guion.Detalle.filter("Price"), QStringList{"Price(1)"});
    Guion.Llamadas.clear();
    w->leeVentaActualPreAut(true);
    // The preauthorized read takes no lock: its single closing call is clearPreauth, where the
    // plain read needs GetLock and then Clear.
    EXPECT_EQ(
        Llamadas({"value", "volume", "hose", "VolumeTotal", "grade", "Price", "GetLock", "Clear",
                  "clearPreauth"}),
        (QStringList{"value", "volume", "hose", "grade", "Price", "VolumeTotal", "clearPreauth"}));
}

// Lock and clear both carry the terminal number, 7 here. A sale already locked with YaBloqueada is
// logged but still cleared, whereas a lock held by another terminal ends the read before Clear. A
// refused clear makes the read return false although the amounts were read.
TEST_F(PosEnabler, BloqueoYBorrado) {
    const struct {
        int Bloqueo;
        int Borrado;
        bool Respuesta;
        bool Borra;
    } casos[] = {{Resultado::Correcto, Resultado::Correcto, true, true},
                 {Resultado::YaBloqueada, Resultado::Correcto, true, true},
                 {Resultado::VentaBloqueadaOtra, Resultado::Correcto, false, false},
                 {Resultado::Correcto, Resultado::VentaNoBloqueada, false, true}};
    for (const auto &c : casos) {
        auto *w = Crea();
        Guion.PonEntrega(150.25, 12.5);
        Guion.Respuestas["TerminalID"] = 7;
        Guion.Respuestas["GetLock"] = c.Bloqueo;
        Guion.Respuestas["Clear"] = c.Borrado;
        Lineas.clear();
        EXPECT_EQ(w->leeVentaActual(true), c.Respuesta) << c.Bloqueo << " " << c.Borrado;
        QStringList esperadas{QStringLiteral("GetLock(7)")};
        if (c.Borra)
            esperadas << QStringLiteral("Clear(7)");
        // The pattern is anchored at the start and includes the parenthesis, so it matches these
        // two whole call names and not others that contain them.
        EXPECT_EQ(Guion.Detalle.filter(QRegularExpression("^(GetLock|Clear)\\(")), esperadas);
        QStringList errores;
        if (c.Bloqueo != 0)
            errores << QStringLiteral("Bloqueando registro de venta:") +
                           QString::number(c.Bloqueo) + QStringLiteral(":") + Texto(c.Bloqueo);
        if (c.Borra && c.Borrado != 0)
            errores << QStringLiteral("Borrar Venta:") + QString::number(c.Borrado) +
                           QStringLiteral(":") + Texto(c.Borrado);
        EXPECT_EQ(Mensajes(), errores);
        EXPECT_EQ(w->FUltimoResultado, c.Borra ? c.Borrado : c.Bloqueo);
    }
}

// An empty hose fails the read halfway. Amount and volume are already stored by then, while price
// and hose total still hold the values of the reset, 1.0 and 0. A caller must not take the amounts
// as complete when the read returns false.
TEST_F(PosEnabler, MangueraOProductoVacios) {
    for (bool preaut : {false, true}) {
        auto *w = Crea();
        auto entrega = Guion.PonEntrega(150.25, 12.5);
        entrega->Manguera = TVariante();
        Lineas.clear();
        EXPECT_FALSE(preaut ? w->leeVentaActualPreAut(true) : w->leeVentaActual(true));
        ASSERT_EQ(Lineas.size(), 1);
        EXPECT_TRUE(Mensajes()[0].startsWith(preaut ? QStringLiteral("leeVentaActualPreAut ")
                                                    : QStringLiteral("leeVentaActual ")))
            << Mensajes()[0].toStdString();
        // The prefixes are 21 and 15 characters long with their blank, so a longer line proves
        // that a reason follows the method name.
        EXPECT_GT(Mensajes()[0].size(), preaut ? 21 : 15);
        EXPECT_EQ(std::make_tuple(w->FImporte, w->FVolumen, w->FPrecio, w->FTotalManguera),
                  std::make_tuple(150.25, 12.5, 1.0, 0.0));

        // A hose without a grade: the price stays 1.0 and the sale is cleared as usual.
        entrega = Guion.PonEntrega(150.25, 12.5, 500.0);
        TControladorGuion::MangueraDe(entrega)->Grado = TVariante();
        Lineas.clear();
        Guion.Llamadas.clear();
        EXPECT_TRUE(preaut ? w->leeVentaActualPreAut(true) : w->leeVentaActual(true));
        EXPECT_EQ(w->FPrecio, 1.0);
        EXPECT_EQ(w->FTotalManguera, 500.0);
        EXPECT_EQ(Llamadas({"Clear", "clearPreauth"}).size(), 1);
        EXPECT_THAT(Lineas, IsEmpty());
    }
}

// The same failure is reported by the read but not by HayVentaActual, which answers false without
// a line.
TEST_F(PosEnabler, LecturaDeLaEntregaQueFalla) {
    auto *w = Crea();
    Guion.PonEntrega(1, 1);
    Guion.Fallan.insert(QStringLiteral("CurrentDelivery"));
    EXPECT_FALSE(w->leeVentaActual(true));
    EXPECT_EQ(Mensajes(),
              QStringList{QStringLiteral("leeVentaActual Falla simulada en CurrentDelivery")});
    Lineas.clear();
    EXPECT_FALSE(w->HayVentaActual());
    EXPECT_THAT(Lineas, IsEmpty());
}

// The preauthorized read first frees a reservation left on the pump. Libre, EnDespacho and
// VentaPendiente are left alone; other values are cancelled, even 0 and -1.
TEST_F(PosEnabler, ReservaPendiente) {
    const struct {
        std::int16_t Reservado;
        bool Cancela;
    } casos[] = {{EstadoReserva::Libre, false},
                 {EstadoReserva::EnDespacho, false},
                 {EstadoReserva::VentaPendiente, false},
                 {EstadoReserva::Reservada, true},
                 {EstadoReserva::Preautorizada, true},
                 {0, true},
                 {-1, true}};
    for (const auto &c : casos) {
        auto *w = Crea();
        Guion.Respuestas["ReservedState"] = c.Reservado;
        EXPECT_TRUE(w->leeVentaActualPreAut(true));
        EXPECT_EQ(Llamadas({"CancelReserve"}).size(), c.Cancela ? 1 : 0) << c.Reservado;
        EXPECT_THAT(Lineas, IsEmpty());
    }

    // A cancel that fails is written twice, with the state read after it, and the read goes on.
    auto *w = Crea();
    Guion.PonEntrega(150.25, 12.5);
    // The first value, 2, makes the read try the cancel; the second, 3, is what the pump reports
    // after the cancel failed, and it is the one that gets logged.
    Guion.Secuencias["ReservedState"] = {2, 3};
    Guion.Respuestas["CancelReserve"] = 13;
    EXPECT_TRUE(w->leeVentaActualPreAut(true));
    EXPECT_EQ(Mensajes(),
              (QStringList{QStringLiteral("Cancelando Reservacion pendiente :13:") + Texto(13),
                           QStringLiteral("Error cancelando ReservedState:3")}));
    EXPECT_EQ(Llamadas({"clearPreauth"}).size(), 1);
    EXPECT_EQ(w->FImporte, 150.25);
}

// A refused clearPreauth turns the read into false, and the menu command then writes the same
// closing message as when there is no sale.
TEST_F(PosEnabler, BorradoPreAut) {
    auto *w = Crea();
    Guion.PonEntrega(150.25, 12.5);
    Guion.Respuestas["TerminalID"] = 4;
    Guion.Respuestas["clearPreauth"] = 19;
    EXPECT_FALSE(w->leeVentaActualPreAut(true));
    EXPECT_EQ(Guion.Detalle.filter("clearPreauth"), QStringList{"clearPreauth(4)"});
    EXPECT_EQ(Mensajes(), QStringList{QStringLiteral("Borrar Venta PreAut:19:") + Texto(19)});
    w->HabilitaBitacoraOperacion1->trigger();
    Lineas.clear();
    w->PUMPosCarga->actions()[7]->trigger();
    EXPECT_EQ(Mensajes().last(), QStringLiteral("No hay venta pendiente"));
}

TEST_F(PosEnabler, ComandoLeerVentaEscribeLaVenta) {
    const struct {
        double Volumen, Importe;
        const char *Linea;
    } casos[] = {{12.5, 150.25, "Venta finalizada 12,5litros, $150,25"},
                 {20, 100, "Venta finalizada 20litros, $100"}};
    // Numbers are written with the local comma and without trailing zeros: 12.5 becomes 12,5 and
    // 20 stays 20. The table lists volume first, but PonEntrega takes the amount first.
    for (const auto &c : casos) {
        auto *w = Crea();
        w->HabilitaBitacoraOperacion1->trigger();
        Guion.PonEntrega(c.Importe, c.Volumen);
        Lineas.clear();
        w->PUMPosCarga->actions()[6]->trigger();
        EXPECT_EQ(Mensajes(), QStringList{QString::fromLatin1(c.Linea)});
    }
}

// ----- the sale cycle of mode 1 --------------------------------------------------------

struct CasoCiclo {
    std::int32_t Estado;
    std::int32_t Codigo;
    bool Respuesta;
    std::int32_t Final;
    const char *Errores; // error lines, '|' between them
};

void PrintTo(const CasoCiclo &c, std::ostream *os) {
    *os << "estado " << c.Estado << " codigo " << c.Codigo;
}

class Ciclo : public PosEnabler, public ::testing::WithParamInterface<CasoCiclo> {};

// One row is one event on a fresh window in mode 1: the table gives the full code, and the event
// takes its offset from 200, so 199 is sent as -1.
TEST_P(Ciclo, Tabla) {
    const CasoCiclo c = GetParam();
    auto *w = Crea(1, c.Estado);
    TEventoTelvo e(200, c.Codigo - 200);
    EXPECT_EQ(w->ProcesaEvento(&e), c.Respuesta);
    EXPECT_EQ(w->FEstado, c.Final);
    const QString errores = QString::fromLatin1(c.Errores);
    // Splitting an empty string yields a list with one empty string, not an empty list, so rows
    // without errors need their own branch.
    EXPECT_EQ(Mensajes(), errores.isEmpty() ? QStringList{} : errores.split('|'));
}

// State 0 goes to 1 on 203 or 204. State 1 goes to 10 on 202 and to 7 on 205, once the pump is
// preauthorized. State 7 returns to 1 on 203 and lets other codes pass without complaint, such as
// 230. State 10 returns to 1 on 203 or 204. States 2, 8 and 14 are no part of the cycle: they
// write two lines, return false and stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Estados, Ciclo,
    ::testing::Values(
        CasoCiclo{0, 203, true, 1, ""}, CasoCiclo{0, 204, true, 1, ""},
        CasoCiclo{0, 205, false, 0, " Evento  Desconocido: 205"}, CasoCiclo{1, 202, true, 10, ""},
        CasoCiclo{1, 203, true, 1, ""}, CasoCiclo{1, 204, false, 1, " Evento  Desconocido: 204"},
        CasoCiclo{1, 205, true, 7, ""}, CasoCiclo{1, 199, false, 1, " Evento  Desconocido: 199"},
        CasoCiclo{7, 203, true, 1, ""}, CasoCiclo{7, 205, true, 7, ""},
        CasoCiclo{7, 230, true, 7, ""}, CasoCiclo{10, 203, true, 1, ""},
        CasoCiclo{10, 204, true, 1, ""}, CasoCiclo{10, 205, false, 10, " Evento  Desconocido: 205"},
        CasoCiclo{8, 203, false, 8, "Error Estado invalido:| Evento  Desconocido: 203"},
        CasoCiclo{2, 205, false, 2, "Error Estado invalido:| Evento  Desconocido: 205"},
        CasoCiclo{14, 204, false, 14, "Error Estado invalido:| Evento  Desconocido: 204"}));

TEST_F(PosEnabler, CicloLineasDeDetalleYOperacion) {
    auto *w = Crea(1, 1);
    w->HabilitaBitacoraDetalle1->trigger();
    Lineas.clear();
    TEventoTelvo e(200, 5);
    EXPECT_TRUE(w->ProcesaEvento(&e));
    // The identification shows the state at the moment of writing. The event and transition lines
    // still carry the waiting state, and the closing line already carries the dispatching one.
    EXPECT_EQ(Lineas.first(),
              QStringLiteral("ES1 P3 L ") + Espera + QStringLiteral("  Evento  205"));
    EXPECT_EQ(Lineas.last(),
              QStringLiteral("ES1 P3 L Despachando      ES 1 Posicion 3, Modo Local, "
                             "Estado Despachando     "));
    EXPECT_TRUE(Lineas.contains(QStringLiteral("ES1 P3 L ") + Espera +
                                QStringLiteral("  --> Despachando     ")));
}

// When the preauthorization is refused because a sale is pending, the window reads and clears that
// sale and tries once more. With answers 14 and 14 there are two attempts and one clear, and the
// state stays at 1. The event counts as handled whether or not the pump was authorized, so the
// return value does not tell a refusal; the state does.
TEST_F(PosEnabler, CicloReintentaTrasVentaPendiente) {
    constexpr std::int32_t Pendiente = Resultado::VentaPendiente;
    const struct {
        QList<std::int32_t> PreAut;
        int Borrado;
        int Intentos;
        std::int32_t Final;
        bool LineaPendiente;
    } casos[] = {
        // pending sale cleared, second attempt granted
        {{Pendiente, Resultado::Correcto}, Resultado::Correcto, 2, 7, true},
        // ... second attempt refused
        {{Pendiente, Resultado::EstadoNoPermite}, Resultado::Correcto, 2, 1, true},
        // at most one second attempt
        {{Pendiente, Pendiente}, Resultado::Correcto, 2, 1, true},
        // pending sale not cleared: no second attempt
        {{Pendiente}, Resultado::VentaNoPreaut, 1, 1, false},
        // refused for another reason
        {{Resultado::EstadoNoPermite}, Resultado::Correcto, 1, 1, false},
    };
    for (const auto &c : casos) {
        auto *w = Crea(1, 1);
        w->HabilitaBitacoraOperacion1->trigger();
        Guion.PonEntrega(150.25, 12.5);
        // The sequence gives one answer per attempt, so the first and second attempts can end
        // differently.
        Guion.Secuencias["Preauthorise"] = c.PreAut;
        Guion.Respuestas["clearPreauth"] = c.Borrado;
        Lineas.clear();
        TEventoTelvo e(200, 5);
        EXPECT_TRUE(w->ProcesaEvento(&e));
        EXPECT_EQ(Llamadas({"Preauthorise"}).size(), c.Intentos);
        // The clear is tried once when the first answer is the pending sale, and not at all for
        // another refusal.
        EXPECT_EQ(Llamadas({"clearPreauth"}).size(), c.PreAut.first() == Pendiente ? 1 : 0);
        EXPECT_EQ(w->FEstado, c.Final);
        EXPECT_EQ(Mensajes().contains(
                      QStringLiteral("Finalizando Venta Pendiente en bomba: 12,5litros, $150,25")),
                  c.LineaPendiente);
        EXPECT_THAT(Mensajes().filter(QStringLiteral("Evento")), IsEmpty());
    }
}

// The end of a sale takes the window back to waiting even if the controller refuses to clear the
// sale, so the cycle does not get stuck in state 7. The finished-sale line is written just when
// the clear succeeds.
TEST_F(PosEnabler, CicloFinDeVenta) {
    for (int borrado : {0, 19}) {
        auto *w = Crea(1, 7);
        w->HabilitaBitacoraOperacion1->trigger();
        Guion.PonEntrega(150.25, 12.5);
        Guion.Respuestas["clearPreauth"] = borrado;
        Lineas.clear();
        TEventoTelvo e(200, 3);
        EXPECT_TRUE(w->ProcesaEvento(&e));
        EXPECT_EQ(w->FEstado, 1);
        EXPECT_EQ(Mensajes().contains(QStringLiteral("Venta finalizada 12,5litros, $150,25")),
                  borrado == 0);
    }
}

// ----- hose mask ---------------------------------------------------------------------

TEST(MascaraManguera, BitDeLaManguera) {
    // The index is the hose number. Hoses 1 to 8 each get one bit, from 1 up to 128; 0, 9 and
    // negative numbers give an empty mask.
    const std::int16_t esperadas[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 0};
    for (std::int16_t m = 0; m <= 9; ++m)
        EXPECT_EQ(MascaraManguera(m), esperadas[m]) << m;
    EXPECT_EQ(MascaraManguera(-1), 0);
}

} // namespace

// ----- against the simulated controller ------------------------------------------------

namespace {

// One name links the steps: the connection is opened under it, the simulator is given it, and
// teardown removes it.
const QString ConexionSim = QStringLiteral("posiciones_simulador");

// The demo station on the simulated controller, one logged-on session, and windows that
// get their pump's state changes as the console routes them.
class PosSimulada : public ::testing::Test {
protected:
    TRelojManual Reloj;
    TRelojPuesto Puesto{Reloj};
    QTemporaryDir Dir;
    std::unique_ptr<TControladorSimulado> Sim;
    std::unique_ptr<TEnbSessionX> Sesion;
    QWidget Padre;
    QList<TPrueba *> Ventanas;
    QStringList Lineas;
    TSeparador Coma{QLatin1Char(',')};

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        {
            // The local handle ends with this block, while the open connection stays registered
            // under its name for the simulator. Qt requires that no such handle is left when the
            // connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConexionSim);
            db.setDatabaseName(Dir.filePath(QStringLiteral("enabler.db")));
            ASSERT_TRUE(db.open());
            QString error;
            ASSERT_TRUE(CreaBaseDatosDemo(db, &error)) << error.toStdString();
        }
        // The simulator comes after the database it works on, and the session after the simulator;
        // the windows get the session last.
        Sim = std::make_unique<TControladorSimulado>(ConexionSim);
        Sesion = std::make_unique<TEnbSessionX>();
        ASSERT_EQ(Sesion->Logon(2), 0);
    }
    // Takes things down in the reverse order of their making: windows hold a plain pointer to the
    // session, so they go first, then the session, the simulator and at last the connection. A
    // deleted window leaves its parent, so Padre does not delete it a second time.
    void TearDown() override {
        qDeleteAll(Ventanas);
        Ventanas.clear();
        Sesion.reset();
        Sim.reset();
        QSqlDatabase::removeDatabase(ConexionSim);
    }

    // A state change goes to the first window whose pump has that number and is turned into an
    // event, closing the loop from simulator to window. A window joins the list after it is built,
    // so changes raised during its construction do not reach it.
    TPrueba *Crea(std::int16_t Bomba, std::int32_t Modo) {
        auto *w = new TPrueba(&Padre, Bomba, 1, 1, Bomba, 1, 2, Modo, 1, 1.0, 1.0, Sesion.get(),
                              [this](QObject *, std::int16_t n, std::int16_t e) {
                                  for (TPrueba *v : Ventanas)
                                      if (v->FEnbPumpX->Number() == n) {
                                          TEventoTelvo evento(200, e);
                                          v->ProcesaEvento(&evento);
                                          break;
                                      }
                              });
        w->OnBitacora = [this](const QString &l) { Lineas << l; };
        // Switched on because the finished-sale line, which the cycle test looks for, is an
        // operation line.
        w->HabilitaBitacoraOperacion1->trigger();
        Ventanas << w;
        return w;
    }
};

// One whole sale with no direct call to the window: lifting the hose leads to a preauthorization
// and state 7, and hanging it up after 12.5 litres leads to the read, the clear and state 1. Each
// step is checked right after the simulator call returns.
TEST_F(PosSimulada, CicloDeVentaEnModoLocal) {
    TPrueba *w = Crea(1, 1);
    TPrueba *fuera = Crea(2, 4);
    ASSERT_EQ(Sim->LevantaManguera(1, 1), 0);
    EXPECT_EQ(w->FEstado, 7) << Lineas.join('\n').toStdString();
    ASSERT_EQ(Sim->Despacha(1, 12.5), 0);
    ASSERT_EQ(Sim->CuelgaManguera(1), 0);
    EXPECT_EQ(w->FEstado, 1) << Lineas.join('\n').toStdString();
    const QStringList venta = Lineas.filter(QStringLiteral("Venta finalizada 12,5litros, $"));
    ASSERT_EQ(venta.size(), 1) << Lineas.join('\n').toStdString();
    EXPECT_EQ(w->FVolumen, 12.5);
    EXPECT_GT(w->FImporte, 0.0);
    // The amount depends on the demo price, so the line is compared with the stored amount in the
    // same number format instead of a fixed figure.
    EXPECT_TRUE(venta[0].endsWith(FormatoGeneral(w->FImporte, QLatin1Char(','))));
    // The clear reached the simulated pump: the amounts stay in the window while the sale itself
    // is gone.
    EXPECT_FALSE(w->HayVentaActual());
    EXPECT_THAT(Lineas.filter(QStringLiteral("Desconocido")), IsEmpty());

    // A window in mode 4 ignores its pump.
    Lineas.clear();
    ASSERT_EQ(Sim->LevantaManguera(2, 1), 0);
    EXPECT_EQ(fuera->FEstado, 1);
    EXPECT_THAT(Lineas, IsEmpty());
}

// A stuck post-pay sale that the pump's profile does not let clear: present, read and
// locked, but the clear is refused and reported.
TEST_F(PosSimulada, VentaAtascada) {
    TPrueba *w = Crea(2, 4);
    EXPECT_FALSE(w->HayVentaActual());
    ASSERT_EQ(Sim->HazVentaAtascada(2, 1, 15.0), 0);
    EXPECT_TRUE(w->HayVentaActual());
    Lineas.clear();
    EXPECT_FALSE(w->leeVentaActual(true));
    EXPECT_EQ(w->FVolumen, 15.0);
    // The reset leaves a price of 1.0, so a higher value proves that the grade's price was really
    // read.
    EXPECT_GT(w->FPrecio, 1.0);
    ASSERT_EQ(Lineas.size(), 1);
    // The code is compared through its constant and the text after it is left open; 26 again skips
    // the identification of a one-digit pump.
    EXPECT_THAT(
        Lineas[0].mid(26).toStdString(),
        ::testing::StartsWith(
            QStringLiteral("Borrar Venta:%1:").arg(Resultado::PerfilNoPermite).toStdString()));
    // A refused clear leaves the sale in place, so it can be read again later.
    EXPECT_TRUE(w->HayVentaActual());
}

} // namespace

// The main window as a person sees it: logon lines, the position windows in their group
// box, pump-state changes reaching their window and the log, the sale-wide buttons.
#include "console/DMEnabler.h"
#include "console/UFConfiguradorTelvoU.h"
#include "controller/BaseDatosDemo.h"
#include "controller/ControladorSimulado.h"
#include "controller/EnbSessionX.h"
#include "positions/UEventoTelvo.h"
#include "positions/UFPosCargaEnabler.h"
#include "tests/common/DialogosGuion.h"
#include "tests/dobles/ControladorGuion.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include <ostream>

// Drives the console's main window through its real widgets and checks what it writes to its log,
// status bar and dialogs. The Consola fixture builds an embedded database and the global data
// module, then Abre shows a window bound to a scripted controller; showing it performs the logon
// and creates the pump windows, so replies and failures are scripted before that call. Later steps
// fire controller events or click buttons and compare the log lines added since a count taken
// beforehand. Spy subclasses replace the pump window factory to record events, refuse a window or
// count requests. QString's printer stays outside the unnamed namespace because googletest finds
// it by argument-dependent lookup in QString's own namespace.
void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

// Holds a copy of the three numbers, so a test can compare them after the event object itself is
// gone. Equality is what lets ElementsAre match against a literal such as {200, 205, 5}.
struct TEventoVisto {
    std::int32_t Tipo, Codigo, Valor;
    bool operator==(const TEventoVisto &o) const {
        return Tipo == o.Tipo && Codigo == o.Codigo && Valor == o.Valor;
    }
};

// A real pump-bound window that also notes the events its mode handler receives.
class TPosicionEspia : public TFPosCargaEnabler {
public:
    using TFPosCargaEnabler::TFPosCargaEnabler;
    // Notes the event before passing it on, so it is recorded even if the real handler changes it
    // or throws. The base result is returned untouched, which keeps the window behaving as it does
    // in production.
    bool ProcesaEventoFuera(TEventoTelvo *Evento) override {
        Recibidos.push_back({Evento->Tipo, Evento->Codigo, Evento->Valor});
        return TFPosCargaEnabler::ProcesaEventoFuera(Evento);
    }
    // In order of arrival and not emptied between steps, so a test that sends two changes sees
    // both here.
    std::vector<TEventoVisto> Recibidos;
};

// Swaps the window factory so that the main window fills its list with spies. The fixture's
// Posicion casts to the spy type on the strength of this.
class TFEnablerEspia : public TFEnabler {
public:
    using TFEnabler::TFEnabler;
    // Zero refuses nothing, since pump windows are numbered from 1. It has to be set before the
    // first show, because that is when the windows are made.
    int FallaEnPosicion = 0; // making this window throws, as a control that cannot be created

protected:
    TFPosCargaEnabler *CreaPosicionDeCarga(QWidget *AOwner, std::int16_t ANumero,
                                           std::int32_t AEstacion, std::int32_t ADato3,
                                           std::int32_t APosicion, std::int32_t ADato5,
                                           std::int32_t ADato6, std::int32_t AModo,
                                           std::int32_t AEstado, double AImporte, double AVolumen,
                                           TEnbSessionX *ASesion,
                                           TEnbPumpXStateChangeEvent AOnCambioEstado) override {
        // Throws before anything is allocated, so the refused window leaves no child behind in the
        // group box.
        if (ANumero == FallaEnPosicion)
            throw std::runtime_error("No se pudo crear el control de la bomba");
        return new TPosicionEspia(AOwner, ANumero, AEstacion, ADato3, APosicion, ADato5, ADato6,
                                  AModo, AEstado, AImporte, AVolumen, ASesion,
                                  std::move(AOnCambioEstado));
    }
};

// The identification text a pump window has at start, used both as its key in the list and as the
// prefix of its log lines. The run of trailing blanks is part of the text: comparisons are exact,
// so trimming it breaks them.
QString Clave(int posicion) { return QStringLiteral("ES1 P%1 F Esperando       ").arg(posicion); }

// The console on a fresh embedded database, with its data module, as start-up builds it.
class Consola : public ::testing::Test {
protected:
    // The order matters: the working directory moves first, so stray files land in the temporary
    // folder, then the database is created, and last the data module opens over it and is
    // published through DME before a window exists.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // A window's default sink writes a daily file into the working directory.
        anterior = QDir::currentPath();
        QDir::setCurrent(dir.path());
        TAjustesBD ajustes;
        ajustes.Archivo = dir.filePath(QStringLiteral("enabler.db"));
        {
            // The inner block ends the life of this handle before removeDatabase runs. Qt warns
            // that a connection is still in use, and its queries stop working, if a QSqlDatabase
            // copy outlives the removal.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "demo");
            db.setDatabaseName(ajustes.Archivo);
            QString error;
            ASSERT_TRUE(db.open() && CreaBaseDatosDemo(db, &error)) << error.toStdString();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        modulo = std::make_unique<TDME>(ajustes);
        DME = modulo.get();
    }
    // Takes things down from the user to the used: the window, then the controller, then the data
    // module, with the global pointer cleared before its object goes. The working directory is
    // restored while the temporary folder still exists; the folder is removed later, when the
    // fixture is destroyed.
    void TearDown() override {
        ventana.reset();
        simulado.reset();
        DME = nullptr;
        modulo.reset();
        QDir::setCurrent(anterior);
    }

    // Builds and shows the window on the scripted controller.
    TFEnablerEspia &Abre(int fallaEnPosicion = 0) {
        // On a second call in one test the new window is constructed before the assignment
        // destroys the old one, so two windows briefly share the scripted controller. The old one
        // is gone by the time show starts the new logon.
        ventana = std::make_unique<TFEnablerEspia>(nullptr, &guion);
        ventana->FallaEnPosicion = fallaEnPosicion;
        ventana->show();
        return *ventana;
    }

    // Copies the texts out of the list, so a caller can keep a count from before an action and
    // take mid(count) afterwards to get just the lines that action added.
    QStringList Lineas() const {
        QStringList l;
        for (int i = 0; i < ventana->LB1->count(); ++i)
            l << ventana->LB1->item(i)->text();
        return l;
    }
    QStringList Mensajes() const {
        QStringList m;
        for (const auto &v : dialogos.Vistos)
            m << v.texto;
        return m;
    }
    // Takes a list index, not a pump number: index 1 is pump 2. The cast is unchecked, so it holds
    // only for windows made by TFEnablerEspia's factory.
    TPosicionEspia *Posicion(int i) const {
        return static_cast<TPosicionEspia *>(ventana->PosicionesDeCarga().at(i).second);
    }
    // Asks each pump control for its number instead of trusting the list position, so a control
    // bound to the wrong pump shows up.
    std::vector<int> Numeros() const {
        std::vector<int> n;
        for (const auto &e : ventana->PosicionesDeCarga())
            n.push_back(e.second->FEnbPumpX->Number());
        return n;
    }

    // Members are destroyed in reverse order, so the window, declared last, goes before the
    // controllers, the data module and the folder it depends on. Keep it last when adding members.
    QTemporaryDir dir;
    QString anterior;
    TDialogosGuion dialogos;
    TControladorGuion guion;
    std::unique_ptr<TDME> modulo;
    std::unique_ptr<TControladorSimulado> simulado;
    std::unique_ptr<TFEnablerEspia> ventana;
};

TEST_F(Consola, WindowShowsItsPagesAndComponentsAtStart) {
    TFEnabler &w = Abre();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Configuracion y pruebas Telvo-U 1.060207"));
    EXPECT_EQ(w.size(), QSize(794, 637));
    auto *pc1 = w.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    auto *pc4 = w.findChild<QTabWidget *>(QStringLiteral("PageControl4"));
    ASSERT_TRUE(pc1 && pc4);
    EXPECT_EQ(pc1->currentWidget()->objectName(), QStringLiteral("TabSheet3"));
    EXPECT_EQ(pc1->tabText(0), QStringLiteral("Pruebas"));
    EXPECT_EQ(pc1->tabText(1), QStringLiteral("Configuracion"));
    EXPECT_EQ(pc4->currentWidget()->objectName(), QStringLiteral("TabSheet7"));
    EXPECT_EQ(pc4->tabText(0), QStringLiteral("Posiciones de carga"));
    EXPECT_EQ(pc4->tabText(1), QStringLiteral("Herramientas"));
    // The log stays in view under whichever inner page is shown.
    EXPECT_TRUE(w.LB1->isVisible());
    // isVisible is true only if all the parents are visible too, so this second check fails if the
    // log is ever moved onto one of the inner pages.
    pc4->setCurrentIndex(1);
    EXPECT_TRUE(w.LB1->isVisible());

    // Captions are compared exactly, including the trailing blanks in "Iniciar " and "Detener
    // todas " and the lower-case "sincronizar".
    const std::pair<const char *, const char *> botones[] = {
        {"BBIniciar", "Iniciar "},
        {"BBDetener", "Detener"},
        {"ButDetenerVentas", "Detener todas "},
        {"ButAutorizarVentas", "Autorizar todas"},
        {"ButDesbloqueoAut", "Desbloqueo automatico de una Posicion de carga"},
        {"ButPrepDesbloqueo", "Preparar desbloqueo de Posicion de carga"},
        {"ButFinDesbloqueo", "Finalizar desbloqueo de posicion de carga"},
        {"ButActualizar", "Actualizar"},
        {"ButSincronizar", "sincronizar"},
        {"ExitButton", "Salir"},
    };
    // Runs with the second inner page in front. A button on the first inner page would count as
    // hidden here, so the visibility check also pins down that none of these ten sits there.
    for (const auto &[nombre, texto] : botones) {
        auto *b = w.findChild<QPushButton *>(QLatin1String(nombre));
        ASSERT_NE(b, nullptr) << nombre;
        EXPECT_EQ(b->text(), QLatin1String(texto)) << nombre;
        EXPECT_TRUE(b->isVisible()) << nombre;
    }
    const std::pair<const char *, const char *> grupos[] = {
        {"GBPosicionesDeCarga", "Posiciones de carga"},
        {"GroupBox2", "Opciones"},
        {"GroupBox3", "Controlador de Bombas"},
        {"GroupBox9", "Ventas de la gasolinera"},
        {"GroupBox1", "Bitacora"},
    };
    for (const auto &[nombre, titulo] : grupos) {
        auto *g = w.findChild<QGroupBox *>(QLatin1String(nombre));
        ASSERT_NE(g, nullptr) << nombre;
        EXPECT_EQ(g->title(), QLatin1String(titulo)) << nombre;
    }
    EXPECT_NE(w.findChild<QObject *>(QStringLiteral("Session")), nullptr);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_TRUE(w.TimerPasosDesbloqueo->isActive());
    EXPECT_EQ(w.Timer1->interval(), 1000);
    EXPECT_EQ(w.TimerPasosDesbloqueo->interval(), 1000);
}

struct TCasoLogon {
    int codigo;
    bool aceptado;
};

class LogonConsola : public Consola, public ::testing::WithParamInterface<TCasoLogon> {};

// Scripts a distinct text per code, so code 30 must give "Logon:texto 30" and a fixed or
// mismatched text is noticed. On a refusal that line stands alone and the running total is not
// switched on; otherwise the three counts follow it.
TEST_P(LogonConsola, LogsTheResultAndOnAnAcceptedOneTheCounts) {
    const auto caso = GetParam();
    guion.Respuestas["Logon"] = caso.codigo;
    guion.Textos[QString::number(caso.codigo)] = QStringLiteral("texto %1").arg(caso.codigo);
    Abre();

    EXPECT_TRUE(guion.Detalle.contains(QStringLiteral("Logon(2)")));
    const QString logon = QStringLiteral("Logon:texto %1").arg(caso.codigo);
    if (caso.aceptado) {
        EXPECT_THAT(Lineas(),
                    ElementsAre(logon, QStringLiteral("Puertos:2"), QStringLiteral("Bombas :4"),
                                QStringLiteral("Tanques:3")));
    } else {
        EXPECT_THAT(Lineas(), ElementsAre(logon));
    }
    EXPECT_EQ(guion.RunningTotalOn, caso.aceptado);
    EXPECT_EQ(guion.Llamadas.contains(QStringLiteral("SetRunningTotalOn")), caso.aceptado);
    // The pumps get their windows whatever the logon gave.
    EXPECT_THAT(Numeros(), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(Mensajes(), IsEmpty());
    // Holds for both outcomes: the last line is the tank count after an accepted logon and the
    // logon line itself after a refused one.
    EXPECT_EQ(ventana->StatusBar1->currentMessage(), Lineas().last());
}

// Accepted codes are 0, 30, 31, 32 and 34. Code 33 lies between accepted ones and is refused, so a
// plain range test from 30 to 34 would fail here; 35 checks the upper edge and -1 the negative
// side.
INSTANTIATE_TEST_SUITE_P(Codigos, LogonConsola,
                         ::testing::Values(TCasoLogon{0, true}, TCasoLogon{30, true},
                                           TCasoLogon{31, true}, TCasoLogon{32, true},
                                           TCasoLogon{34, true}, TCasoLogon{33, false},
                                           TCasoLogon{1, false}, TCasoLogon{-1, false},
                                           TCasoLogon{35, false}));

TEST_F(Consola, AFailureDuringLogonIsReportedAndTheWindowsAreStillMade) {
    const struct {
        const char *miembro;
        // Log lines already written when the member fails. A failing ResultText leaves none, since
        // the logon line needs that text before it can be written; a failing NumberOfTanks comes
        // after the logon, port and pump lines, hence 3.
        int lineas;
    } casos[] = {{"Logon", 0}, {"ResultText", 0}, {"NumberOfTanks", 3}};
    for (const auto &caso : casos) {
        SCOPED_TRACE(caso.miembro);
        guion.Fallan = {QLatin1String(caso.miembro)};
        // Each round shows its own error dialog, so without this the second round would count two.
        dialogos.Vistos.clear();
        Abre();
        EXPECT_EQ(Lineas().size(), caso.lineas);
        ASSERT_EQ(dialogos.Vistos.size(), 1);
        EXPECT_EQ(dialogos.Vistos[0].icono, TIconoMensaje::Error);
        EXPECT_THAT(Mensajes(),
                    ElementsAre(QStringLiteral("Falla simulada en %1").arg(caso.miembro)));
        EXPECT_TRUE(ventana->isVisible());
        EXPECT_THAT(Numeros(), ElementsAre(1, 2, 3, 4));
    }
}

class BombasConsola : public Consola, public ::testing::WithParamInterface<int> {};

// A negative count must act like zero, which is why the expected size is max(bombas, 0): -2 gives
// an empty list, not an error.
TEST_P(BombasConsola, OneWindowPerPumpInOrderInsideThePositionsBox) {
    const int bombas = GetParam();
    guion.Respuestas["NumberOfPumps"] = bombas;
    TFEnabler &w = Abre();
    QApplication::processEvents();

    const auto &lista = w.PosicionesDeCarga();
    ASSERT_EQ(lista.size(), std::max(bombas, 0));
    for (int i = 0; i < lista.size(); ++i) {
        TFPosCargaEnabler *p = lista[i].second;
        EXPECT_EQ(lista[i].first, Clave(i + 1));
        EXPECT_EQ(p->FEnbPumpX->Number(), i + 1);
        EXPECT_EQ(p->parentWidget(), w.GBPosicionesDeCarga);
        EXPECT_EQ(p->parent(), w.GBPosicionesDeCarga);
        EXPECT_TRUE(p->isVisible());
        // Starts as null so that a lookup that returned true without filling its output would fail
        // the comparison below.
        TFPosCargaEnabler *hallada = nullptr;
        EXPECT_TRUE(w.BuscaPosicionDeCarga(i + 1, hallada));
        EXPECT_EQ(hallada, p);
    }
    // Laid out in a grid from the top left, row by row, without overlapping.
    for (int i = 1; i < lista.size(); ++i)
        EXPECT_FALSE(lista[i].second->geometry().intersects(lista[i - 1].second->geometry()));
    if (!lista.isEmpty()) {
        EXPECT_EQ(lista[0].second->pos(), QPoint(0, 0));
    }

    // The windows' own lines come only from the pumps' state changes: none yet.
    EXPECT_FALSE(Lineas().join(QLatin1Char('\n')).contains(QLatin1String("ES1")));

    // A later show makes no second set of windows.
    w.hide();
    // Showing again runs the show handling a second time. Both the list and the group box's
    // children are counted, because a second set could be parented without being listed.
    w.show();
    EXPECT_EQ(w.PosicionesDeCarga().size(), std::max(bombas, 0));
    EXPECT_EQ(w.GBPosicionesDeCarga->findChildren<TFPosCargaEnabler *>().size(),
              std::max(bombas, 0));
}

INSTANTIATE_TEST_SUITE_P(Cuentas, BombasConsola, ::testing::Values(0, -2, 3, 4));

// Hands out one real window for every pump, so that a count near the 16-bit limit costs
// no thousands of windows; a number that does not follow the one before (a counter that
// wrapped) ends FormShow at once instead of looping.
class TFEnablerContador : public TFEnabler {
public:
    using TFEnabler::TFEnabler;
    std::vector<std::int16_t> Pedidos;

protected:
    TFPosCargaEnabler *CreaPosicionDeCarga(QWidget *AOwner, std::int16_t ANumero,
                                           std::int32_t AEstacion, std::int32_t ADato3,
                                           std::int32_t APosicion, std::int32_t ADato5,
                                           std::int32_t ADato6, std::int32_t AModo,
                                           std::int32_t AEstado, double AImporte, double AVolumen,
                                           TEnbSessionX *ASesion,
                                           TEnbPumpXStateChangeEvent AOnCambioEstado) override {
        // The sum is done in int, so after 32767 the expected number is 32768 while a wrapped
        // 16-bit counter would deliver -32768. The mismatch throws and stops the loop.
        const int esperado = Pedidos.empty() ? 1 : Pedidos.back() + 1;
        if (ANumero != esperado || APosicion != esperado)
            throw std::runtime_error("numero fuera de orden");
        Pedidos.push_back(ANumero);
        // Created on the first request with the group box as its parent, which owns it; later
        // requests return the same pointer, so the list holds one window many times and nothing
        // here deletes it.
        if (!FUnica)
            FUnica = new TFPosCargaEnabler(AOwner, ANumero, AEstacion, ADato3, APosicion, ADato5,
                                           ADato6, AModo, AEstado, AImporte, AVolumen, ASesion,
                                           std::move(AOnCambioEstado));
        return FUnica;
    }

private:
    TFPosCargaEnabler *FUnica = nullptr;
};

// 32767 is the largest value a 16-bit counter can hold. A loop that compares such a counter with
// "<=" never ends there, while 32766 still works, so the pair separates the edge from the ordinary
// case.
TEST_F(Consola, TheHighestPumpCountEndsLikeAnyOther) {
    for (const int bombas : {32766, 32767}) {
        SCOPED_TRACE(bombas);
        guion.Respuestas["NumberOfPumps"] = bombas;
        // A local window of the counting type, so the fixture's own window stays null and helpers
        // that read it, such as Lineas and Numeros, can't be used in this test.
        TFEnablerContador w(nullptr, &guion);
        w.show();
        ASSERT_EQ(w.Pedidos.size(), static_cast<std::size_t>(bombas));
        EXPECT_EQ(w.Pedidos.front(), 1);
        EXPECT_EQ(w.Pedidos.back(), bombas);
        EXPECT_EQ(w.PosicionesDeCarga().size(), bombas);
        EXPECT_THAT(Mensajes(), IsEmpty());
    }
}

// With window 3 refused, 1 and 2 stay and 4 is not attempted. The child count confirms that the
// group box holds no half-made third window.
TEST_F(Consola, AWindowThatCannotBeMadeEndsFormShowAndKeepsTheOnesBefore) {
    TFEnabler &w = Abre(3);
    EXPECT_TRUE(w.isVisible());
    EXPECT_THAT(Numeros(), ElementsAre(1, 2));
    EXPECT_THAT(Mensajes(), ElementsAre(QStringLiteral("No se pudo crear el control de la bomba")));
    EXPECT_EQ(w.GBPosicionesDeCarga->findChildren<TFPosCargaEnabler *>().size(), 2);
}

struct TCasoCambio {
    int bombas, bomba, estado;
    int ventana; // index in the list of the window that gets the event, -1 none
};

class CambioEstadoConsola : public Consola, public ::testing::WithParamInterface<TCasoCambio> {};

TEST_P(CambioEstadoConsola, SelectsThePumpLogsTheChangeAndHandsItToItsWindow) {
    const auto caso = GetParam();
    guion.Respuestas["NumberOfPumps"] = caso.bombas;
    Abre();
    const int antes = Lineas().size();

    // Through the pump control, as the controller reports it, where the pump has one.
    const auto bomba = static_cast<std::int16_t>(caso.bomba);
    const auto estado = static_cast<std::int16_t>(caso.estado);
    // A pump within the count has a control, so the change travels the full route from the
    // controller. Beyond the count there is no control to fire, so the handler is called directly
    // with a null sender.
    if (caso.bomba <= caso.bombas)
        guion.DisparaCambioEstado(bomba, estado);
    else
        ventana->EnbPumpX1StateChangeEvent(nullptr, bomba, estado);

    const QString linea =
        QStringLiteral("Posicion %1 --> Estado %2").arg(caso.bomba).arg(caso.estado);
    EXPECT_EQ(guion.BombaSeleccionada, caso.bomba);
    EXPECT_THAT(Lineas().mid(antes), ElementsAre(linea));
    EXPECT_EQ(ventana->StatusBar1->currentMessage(), linea);
    for (int i = 0; i < ventana->PosicionesDeCarga().size(); ++i) {
        if (i == caso.ventana) {
            // The window receives type 200, a code of 200 plus the state, and the bare state.
            // State 5 gives {200, 205, 5} and state -1 gives {200, 199, -1}.
            EXPECT_THAT(Posicion(i)->Recibidos,
                        ElementsAre(TEventoVisto{200, 200 + caso.estado, caso.estado}));
        } else {
            EXPECT_THAT(Posicion(i)->Recibidos, IsEmpty()) << "window " << i + 1;
        }
    }
}

// The cases with window -1 name a pump that has no window: one past the last, far past it, and
// with no pumps at all. The pump is still selected and logged; no window gets the event.
INSTANTIATE_TEST_SUITE_P(Cambios, CambioEstadoConsola,
                         ::testing::Values(TCasoCambio{4, 2, 5, 1}, TCasoCambio{4, 4, 0, 3},
                                           TCasoCambio{4, 1, -1, 0}, TCasoCambio{3, 4, 6, -1},
                                           TCasoCambio{4, 9, 3, -1}, TCasoCambio{0, 1, 3, -1}));

TEST_F(Consola, LookupFindsNothingForAPumpWithoutWindowAndLeavesTheOutputAlone) {
    TFEnabler &w = Abre();
    TFPosCargaEnabler *marca = Posicion(0);
    TFPosCargaEnabler *salida = marca;
    // 65537 is 65536 + 1, so cut down to 16 bits it becomes 1 and would wrongly match the first
    // window. The search must compare the full number.
    for (int numero : {0, 5, -1, 65537})
        EXPECT_FALSE(w.BuscaPosicionDeCarga(numero, salida)) << numero;
    EXPECT_EQ(salida, marca);
}

// Pins the handler's order: select the pump, write the line, then read control numbers to find the
// window. Failing at Number leaves the line but delivers nothing; failing at SetSelectedPump
// leaves no line. Either way the exception reaches the caller.
TEST_F(Consola, AFailingControlReadEndsTheStateChangeAfterItsLine) {
    TFEnabler &w = Abre();
    const int antes = Lineas().size();
    guion.Fallan = {QStringLiteral("Number")};
    EXPECT_THROW(w.EnbPumpX1StateChangeEvent(nullptr, 2, 5), std::exception);
    EXPECT_THAT(Lineas().mid(antes), ElementsAre(QStringLiteral("Posicion 2 --> Estado 5")));
    EXPECT_THAT(Posicion(1)->Recibidos, IsEmpty());

    guion.Fallan = {QStringLiteral("SetSelectedPump")};
    EXPECT_THROW(w.EnbPumpX1StateChangeEvent(nullptr, 2, 5), std::exception);
    EXPECT_EQ(Lineas().size(), antes + 1);

    // The window still takes the next change.
    guion.Fallan.clear();
    w.EnbPumpX1StateChangeEvent(nullptr, 2, 6);
    // A single entry for state 6 also proves that the two failed changes to state 5 were not
    // delivered late.
    EXPECT_THAT(Posicion(1)->Recibidos, ElementsAre(TEventoVisto{200, 206, 6}));
}

struct TCasoBoton {
    const char *boton;
    const char *miembro;
    const char *prefijo; // nullptr: the result is never logged
};

class BotonesConsola : public Consola, public ::testing::WithParamInterface<TCasoBoton> {};

// Clicks once with result 0 and once with 7. Counting calls after each click shows that one click
// makes one call, and that opening the window made none.
TEST_P(BotonesConsola, LogsOnlyAFailureWithTheControllersText) {
    const auto caso = GetParam();
    TFEnabler &w = Abre();
    auto *boton = w.findChild<QPushButton *>(QLatin1String(caso.boton));
    ASSERT_NE(boton, nullptr);
    const int antes = Lineas().size();

    guion.Respuestas[QLatin1String(caso.miembro)] = 0;
    boton->click();
    EXPECT_EQ(guion.Llamadas.count(QLatin1String(caso.miembro)), 1);
    EXPECT_EQ(Lineas().size(), antes);

    guion.Respuestas[QLatin1String(caso.miembro)] = 7;
    boton->click();
    EXPECT_EQ(guion.Llamadas.count(QLatin1String(caso.miembro)), 2);
    if (caso.prefijo) {
        // No text is scripted for code 7, so the expected wording is the prefix followed by what
        // TextoResultado gives.
        const QString linea = QLatin1String(caso.prefijo) + TextoResultado(7);
        EXPECT_THAT(Lineas().mid(antes), ElementsAre(linea));
        EXPECT_EQ(w.StatusBar1->currentMessage(), linea);
    } else {
        EXPECT_EQ(Lineas().size(), antes);
    }
    EXPECT_THAT(Mensajes(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Botones, BotonesConsola,
                         ::testing::Values(TCasoBoton{"ButDetenerVentas", "StopAll",
                                                      "Error Deteniendo todas las ventas: "},
                                           TCasoBoton{"ButAutorizarVentas", "AuthoriseAll",
                                                      "Error Autorizando todas las ventas: "},
                                           TCasoBoton{"ButSincronizar", "Synchronise", nullptr},
                                           TCasoBoton{"ButActualizar", "Refresh", nullptr}));

TEST_F(Consola, SalirClosesTheWindow) {
    TFEnabler &w = Abre();
    w.ExitButton->click();
    EXPECT_FALSE(w.isVisible());
}

// Texts are matched as they stand, including the capitals in "SErver". From a server message only
// the text is logged, not its numbers, and 70000 would come out different if the notification were
// narrowed to 16 bits.
TEST_F(Consola, SessionEventsLogOneLineEach) {
    TFEnabler &w = Abre();
    const int antes = Lineas().size();
    guion.DisparaErrorServidor(-3);
    guion.DisparaMensajeServidor(QStringLiteral("Bomba 3 fuera de linea"), 4, 2, 7, 123456, -9);
    guion.DisparaNotificacion(70000);
    emit w.Session->OnPumpSelectedEvent(w.Session, 12);
    EXPECT_THAT(Lineas().mid(antes),
                ElementsAre(QStringLiteral("SErver error: -3"),
                            QStringLiteral("SErver Message: Bomba 3 fuera de linea"),
                            QStringLiteral("Notificacion :70000"),
                            QStringLiteral("Posicion seleccionada :12")));
}

// Lines carry leading and trailing blanks, so trimming on the way to the list or the status bar
// would show. The expected list starts from the logon lines, which must survive the 300 added
// ones.
TEST_F(Consola, LogKeepsEveryLineInOrderWithTheLastSelectedInViewAndInTheStatusBar) {
    TFEnabler &w = Abre();
    QStringList esperadas = Lineas();
    for (int tanda = 0; tanda < 3; ++tanda) {
        // The second batch arrives while the page "Configuracion" hides the log.
        w.PageControl1->setCurrentWidget(tanda == 1 ? w.TabSheet6 : w.TabSheet3);
        for (int i = 0; i < 100; ++i) {
            const QString linea = QStringLiteral("  linea %1 %2 ").arg(tanda).arg(i);
            w.EscribeBitacora(linea);
            esperadas << linea;
            ASSERT_EQ(w.StatusBar1->currentMessage(), linea);
            // Selected as soon as it is written, not only after the event loop ran.
            QListWidgetItem *nueva = w.LB1->item(w.LB1->count() - 1);
            ASSERT_EQ(w.LB1->currentItem(), nueva);
            ASSERT_THAT(w.LB1->selectedItems(), ElementsAre(nueva));
        }
        // For the second batch this first pass runs while the log is hidden; the pass after the
        // page returns lets the list lay itself out, and only then is the last row's place
        // meaningful.
        QApplication::processEvents(); // the window gets to repaint
        w.PageControl1->setCurrentWidget(w.TabSheet3);
        QApplication::processEvents();
        EXPECT_THAT(Lineas(), ElementsAreArray(esperadas));
        QListWidgetItem *ultima = w.LB1->item(w.LB1->count() - 1);
        EXPECT_THAT(w.LB1->selectedItems(), ElementsAre(ultima));
        // Uses contains, not intersects: the last row has to be wholly in view, not cut off at the
        // edge.
        EXPECT_TRUE(w.LB1->viewport()->rect().contains(w.LB1->visualItemRect(ultima)));
    }
}

// The log places its rows itself: a click, the keys and the wheel reach the line under
// them, and the line shown at a place is the line that a click there selects.
TEST_F(Consola, TheLogsLinesAnswerClicksKeysAndScrolling) {
    TFEnabler &w = Abre();
    for (int i = 0; i < 500; ++i)
        w.EscribeBitacora(QStringLiteral("linea %1").arg(i));
    QApplication::processEvents();
    QListWidget *lb = w.LB1;
    const int n = lb->count();
    QListWidgetItem *ultima = lb->item(n - 1);
    ASSERT_TRUE(lb->viewport()->rect().contains(lb->visualItemRect(ultima)));

    // Every row in view is found again at its own place; the one above is out of view.
    int enVista = 0;
    for (int fila = 0; fila < n; ++fila) {
        const QRect r = lb->visualItemRect(lb->item(fila));
        if (!lb->viewport()->rect().intersects(r))
            continue;
        ++enVista;
        EXPECT_EQ(lb->itemAt(r.center()), lb->item(fila)) << fila;
    }
    // A few rows out of more than 500. Too many would mean rows drawn on top of each other or
    // reported in view when they are not; at least three are needed because the click below goes
    // to the third from the end.
    EXPECT_GT(enVista, 2);
    EXPECT_LT(enVista, 20);

    QListWidgetItem *otra = lb->item(n - 3);
    QTest::mouseClick(lb->viewport(), Qt::LeftButton, {}, lb->visualItemRect(otra).center());
    EXPECT_EQ(lb->currentItem(), otra);
    EXPECT_THAT(lb->selectedItems(), ElementsAre(otra));

    lb->setFocus();
    // Moves on from the row just clicked, n - 3, to n - 4, so the keyboard starts from the mouse's
    // selection.
    QTest::keyClick(lb, Qt::Key_Up);
    EXPECT_EQ(lb->currentItem(), lb->item(n - 4));
    QTest::keyClick(lb, Qt::Key_Home);
    EXPECT_EQ(lb->currentItem(), lb->item(0));
    EXPECT_TRUE(lb->viewport()->rect().contains(lb->visualItemRect(lb->item(0))));
    EXPECT_EQ(lb->itemAt(lb->visualItemRect(lb->item(0)).center()), lb->item(0));
    QTest::keyClick(lb, Qt::Key_PageDown);
    EXPECT_GT(lb->currentRow(), 2);
    QTest::keyClick(lb, Qt::Key_End);
    EXPECT_EQ(lb->currentItem(), ultima);
    EXPECT_TRUE(lb->viewport()->rect().contains(lb->visualItemRect(ultima)));

    // The scroll bar moves the rows: what was at the top goes out of view.
    QScrollBar *barra = lb->verticalScrollBar();
    // Without a scroll range both setValue calls would leave the rows where they are, and the
    // checks below would prove nothing.
    ASSERT_GT(barra->maximum(), 0);
    barra->setValue(0);
    QListWidgetItem *arriba = lb->itemAt(QPoint(5, 1));
    ASSERT_EQ(arriba, lb->item(0));
    barra->setValue(barra->maximum());
    // Two pixels above the bottom edge, so the last row must reach down to the end of the view
    // when scrolled fully.
    EXPECT_EQ(lb->itemAt(QPoint(5, lb->viewport()->height() - 2)), ultima);
    EXPECT_FALSE(lb->viewport()->rect().intersects(lb->visualItemRect(arriba)));
}

// Triggers the command on pump 2's window with a scripted result of 5 and follows the line to the
// main log. The working directory is the temporary folder, so a daily file written by the window's
// default sink would be found by the "bitacora*" search.
TEST_F(Consola, AWindowsFailedSaleCommandReachesTheLogAndNoFile) {
    guion.Respuestas["Authorise"] = 5;
    TFEnabler &w = Abre();
    const int antes = Lineas().size();
    Posicion(1)->AutorizaVenta1->trigger();

    // The window's lines arrive as it composed them: its identification, a blank, the text.
    const QStringList nuevas = Lineas().mid(antes);
    EXPECT_TRUE(nuevas.contains(Clave(2) + QStringLiteral(" Autorizando:5:") + TextoResultado(5)))
        << nuevas.join(QLatin1Char('|')).toStdString();
    for (const QString &l : nuevas)
        EXPECT_TRUE(l.startsWith(Clave(2) + QLatin1Char(' '))) << l.toStdString();
    ASSERT_FALSE(nuevas.isEmpty());
    EXPECT_EQ(w.StatusBar1->currentMessage(), nuevas.last());
    EXPECT_THAT(QDir(dir.path()).entryList({QStringLiteral("bitacora*")}), IsEmpty());
}

// The console as the program starts it: the simulated controller over the demo station.
TEST_F(Consola, OnTheSimulatedControllerAPersonSeesThePumpsAndTheirChanges) {
    // Created before the window, which is given no controller argument here. It works over the
    // data module's own connection, so the counts logged come from the demo database instead of
    // scripted replies.
    simulado = std::make_unique<TControladorSimulado>(DME->ADOEnabler->NombreConexion());
    ASSERT_TRUE(simulado->EnServicio()) << simulado->UltimoError().toStdString();
    ventana = std::make_unique<TFEnablerEspia>();
    ventana->show();

    EXPECT_THAT(Lineas(), ElementsAre(QStringLiteral("Logon:") + TextoResultado(0),
                                      QStringLiteral("Puertos:2"), QStringLiteral("Bombas :4"),
                                      QStringLiteral("Tanques:3")));
    EXPECT_THAT(Numeros(), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(Mensajes(), IsEmpty());

    const int antes = Lineas().size();
    ASSERT_EQ(simulado->LevantaManguera(2, 1), 0);
    // The expected state is read back from the simulator after the nozzle is lifted, so the test
    // checks that the log and the window agree with it without fixing a state number.
    const QString linea = QStringLiteral("Posicion 2 --> Estado %1").arg(simulado->EstadoDe(2));
    EXPECT_THAT(Lineas().mid(antes), ElementsAre(linea));
    ASSERT_EQ(Posicion(1)->Recibidos.size(), 1u);
    EXPECT_EQ(Posicion(1)->Recibidos[0].Codigo, 200 + simulado->EstadoDe(2));
    EXPECT_THAT(Posicion(0)->Recibidos, IsEmpty());
}

} // namespace

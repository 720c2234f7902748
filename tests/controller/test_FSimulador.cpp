/*
 * Tests the simulator window in two parts: the function that picks its place on the screen, and
 * the window working on a real TControladorSimulado over a demo database. Button clicks go to the
 * controller, and the results are read back from the controller's state and from the window's
 * labels. Controls are found by object name, made of a word and the pump number, such as
 * Levantar2. A change to the station tables reaches the rows after the psrvr service is stopped
 * and started.
 */
#include "BaseDemo.h"

#include "controller/ControladorSimulado.h"
#include "controller/EnbPumpX.h"
#include "controller/EnbSessionX.h"
#include "controller/FSimulador.h"
#include "controller/ResultadosControlador.h"
#include "support/UServiceControlMgr.h"
#include "tests/dobles/RelojManual.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

const QRect kPortatil(0, 0, 1366, 768);
// The main window's frame as it opens: 794 x 637 inside, and a window system's frame.
const QRect kPrincipal(0, 0, 794, 667);

} // namespace

// GoogleTest finds PrintTo by argument-dependent lookup, so it must stand in the global namespace
// like QPoint and QRect. Inside the unnamed namespace it would not be found, and failures would
// not print readable coordinates.
static void PrintTo(const QPoint &p, std::ostream *os) {
    *os << "(" << p.x() << ", " << p.y() << ")";
}

static void PrintTo(const QRect &r, std::ostream *os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

// The places are tried in the order right, left, below, with a gap of 8 pixels. When none fits,
// the window goes to the lower right corner of the area, over the main window.
TEST(LugarSimulador, InsideTheAreaBesideTheMainWindowWhereThereIsRoom) {
    const QRect alto1024(0, 0, 1280, 1024), doble(1920, 0, 1366, 768),
        panelArriba(0, 27, 1366, 741);
    // Right: 794 + 8 = 802. Left: 1100 - 8 - 946 = 146. Below: 637 + 8 = 645. No room: 1366 - 946
    // = 420 and 768 - 300 = 468. On the second screen the area starts at 1920, so x is 1920 + 1366
    // - 946 = 2340. The last case fits below, but from x 600 it would end at 1546, past 1280, so
    // it moves left to 334.
    const struct {
        const char *caso;
        QRect disponible, principal;
        QSize tamano;
        QPoint esperado;
    } casos[] = {
        {"room to the right", QRect(0, 0, 1920, 1080), kPrincipal, {946, 300}, {802, 0}},
        {"room to the left only",
         QRect(0, 0, 1920, 1080),
         QRect(1100, 40, 794, 667),
         {946, 300},
         {146, 40}},
        {"room below only", alto1024, QRect(0, 0, 794, 637), {946, 300}, {0, 645}},
        {"no room: over its lower right part", kPortatil, kPrincipal, {946, 300}, {420, 468}},
        {"taller than the area", kPortatil, kPrincipal, {946, 2000}, {420, 0}},
        {"wider than the area", kPortatil, kPrincipal, {1500, 300}, {0, 468}},
        {"second screen", doble, QRect(2020, 50, 794, 667), {946, 300}, {2340, 468}},
        {"panel at the top", panelArriba, QRect(0, 27, 794, 667), {946, 800}, {420, 27}},
        {"main window partly off the area",
         kPortatil,
         QRect(-300, -200, 794, 667),
         {946, 300},
         {420, 468}},
        {"below, pushed inside", alto1024, QRect(600, 0, 794, 637), {946, 300}, {334, 645}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        const QRect lugar = LugarSimulador(c.disponible, c.principal, c.tamano);
        EXPECT_TRUE(c.disponible.contains(lugar)) << ::testing::PrintToString(lugar);
        // A window larger than the area is cut to it: a height of 2000 becomes 768, which puts the
        // top at 0.
        EXPECT_EQ(lugar.size(), c.tamano.boundedTo(c.disponible.size()));
        EXPECT_EQ(lugar.topLeft(), c.esperado) << ::testing::PrintToString(lugar);
    }
}

namespace {

const QString kConexion = QStringLiteral("prueba_fsimulador");

class FSimuladorTest : public ::testing::Test {
protected:
    // The assertion ends this helper before a null button is used, but the calling test goes on.
    // click() works without the window being shown.
    void Pulsa(const QString &boton) {
        auto *b = FVentana.findChild<QPushButton *>(boton);
        ASSERT_NE(b, nullptr) << boton.toStdString();
        b->click();
    }
    QString Texto(const QString &etiqueta) {
        auto *l = FVentana.findChild<QLabel *>(etiqueta);
        // A missing label gives a text that matches no expected one, so the comparison fails with
        // a clear message instead of reading a null pointer.
        return l ? l->text() : QStringLiteral("(no existe)");
    }

    // The order of these members matters: the clock is in place before the controller is built,
    // the database exists before the controller opens it by name, and the window refers to the
    // controller. Destruction runs the other way.
    TRelojManual FReloj;
    TRelojPuesto FPuesto{FReloj};
    TBaseDemo FBase{kConexion};
    TControladorSimulado FSim{kConexion};
    TFSimulador FVentana{FSim};
};

TEST_F(FSimuladorTest, OneRowOfButtonsPerPumpDrivesIt) {
    EXPECT_EQ(FVentana.windowTitle(), "Simulador");
    FVentana.findChild<QSpinBox *>("Manguera2")->setValue(2);
    Pulsa("Levantar2");
    EXPECT_EQ(FSim.EstadoDe(2), EstadoBomba::Llamando);
    EXPECT_EQ(Texto("Estado2"), NombreEstado(EstadoBomba::Llamando));
    EXPECT_EQ(Texto("LblResultado"), "Bomba 2, Levantar: Operacion correcta");
    // The pump is calling but nobody authorised it, so the delivery is refused and the label gives
    // the reason.
    Pulsa("Despachar2");
    EXPECT_EQ(Texto("LblResultado"),
              "Bomba 2, Despachar: El estado de la bomba no permite la operacion");
    Pulsa("Colgar2");
    Pulsa("Fallar2");
    EXPECT_EQ(Texto("Estado2"), NombreEstado(EstadoBomba::NoResponde));
    Pulsa("Recuperar2");
    Pulsa("Atascar2");
    // Atascar leaves the pump idle with a delivery still on it, so the state alone does not tell
    // it from a free pump.
    EXPECT_EQ(FSim.EstadoDe(2), EstadoBomba::Inactiva);
    EXPECT_TRUE(FSim.CurrentDelivery(2).EsObjeto());
    EXPECT_EQ(FVentana.findChild<QSpinBox *>("Manguera2")->maximum(), 2);
}

TEST_F(FSimuladorTest, RowsFollowTheStationAtTheNextStart) {
    // Only the pump row is added, no hose for it. That is why lifting pump 5 further down answers
    // with an invalid hose.
    FBase.Sql("INSERT INTO Pumps (Pump_ID, Pump_Profile_ID, Price_1_Level) VALUES (5, 1, 1)");
    ASSERT_TRUE(DetieneServicio(QString(), "psrvr"));
    // Stopping the service already changes the labels; the new row appears with the start.
    EXPECT_EQ(Texto("Estado1"), NombreEstado(EstadoBomba::Desconocido));
    ASSERT_TRUE(IniciaServicio(QString(), "psrvr"));
    EXPECT_NE(FVentana.findChild<QPushButton *>("Levantar5"), nullptr);
    Pulsa("Levantar5");
    EXPECT_EQ(Texto("LblResultado"), "Bomba 5, Levantar: Manguera invalida");
}

// A window made after a pump control whose handler moves the pump on at once (here it
// authorizes a calling pump): the older change reaches the window last.
TEST_F(FSimuladorTest, StateLabelsFollowThePumpThroughASale) {
    TEnbSessionX sesion;
    TEnbPumpX bomba;
    bomba.SetSessionDispatch(sesion.SessionDispatch());
    bomba.SetNumber(1);
    bomba.SetOnStateChangeEvent([&bomba](QObject *, std::int16_t, std::int16_t estado) {
        if (estado == EstadoBomba::Llamando)
            bomba.Authorise();
    });
    // Connected after the pump control, so on Llamando the handler authorises first and the newer
    // state reaches this window before the older one. A window that showed the event's argument
    // would end on Llamando.
    TFSimulador tardia(FSim);
    const auto etiqueta = [&tardia] {
        return tardia.findChild<QLabel *>(QStringLiteral("Estado1"))->text().toStdString();
    };
    // The first step expects the authorised state and not Llamando, because the handler has acted
    // by the time click() returns.
    const std::pair<const char *, std::int16_t> pasos[] = {
        {"Levantar1", EstadoBomba::DespachoPospago}, {"Despachar1", EstadoBomba::DespachoPospago},
        {"Colgar1", EstadoBomba::Inactiva},          {"Fallar1", EstadoBomba::NoResponde},
        {"Recuperar1", EstadoBomba::Inactiva},
    };
    for (const auto &[boton, estado] : pasos) {
        tardia.findChild<QPushButton *>(QLatin1String(boton))->click();
        ASSERT_EQ(FSim.EstadoDe(1), estado) << boton;
        EXPECT_EQ(etiqueta(), NombreEstado(estado).toStdString()) << boton;
        // The fixture's window was made before the pump control and so gets the changes in the
        // other order; both windows must agree.
        EXPECT_EQ(Texto("Estado1").toStdString(), NombreEstado(estado).toStdString()) << boton;
    }
}

// Scrolls the rows until the whole control is in view, as a person drags the scroll bar.
void Desplaza(QScrollArea *filas, QWidget *w) {
    // Works in the coordinates of the scrolled contents. Margins of half the control's size around
    // its centre bring all of it into view, and the extra pixel covers odd sizes.
    const QPoint centro = w->mapTo(filas->widget(), w->rect().center());
    filas->ensureVisible(centro.x(), centro.y(), w->width() / 2 + 1, w->height() / 2 + 1);
}

// Every control of every pump can be reached on a laptop's screen, the rows scrolling when
// there are more pumps than fit.
TEST_F(FSimuladorTest, EveryControlIsReachableOnALaptopScreen) {
    for (const int bombas : {4, 40}) {
        SCOPED_TRACE(bombas);
        // The first pass inserts nothing, as the station already has four pumps. The second
        // inserts pumps 5 to 40.
        for (int n = static_cast<int>(FSim.Bombas().size()) + 1; n <= bombas; ++n)
            FBase.Sql(QStringLiteral("INSERT INTO Pumps (Pump_ID, Pump_Profile_ID, Price_1_Level) "
                                     "VALUES (%1, 1, 1)")
                          .arg(n));
        ASSERT_TRUE(DetieneServicio(QString(), "psrvr"));
        ASSERT_TRUE(IniciaServicio(QString(), "psrvr"));
        ASSERT_EQ(FSim.Bombas().size(), static_cast<std::size_t>(bombas));

        QWidget principal;
        principal.setGeometry(0, 0, 794, 637);
        principal.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&principal));
        // The area is passed in, so the result does not depend on the screen of the machine that
        // runs the test.
        FVentana.ColocaJuntoA(&principal, kPortatil);
        FVentana.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&FVentana));
        EXPECT_TRUE(kPortatil.contains(FVentana.frameGeometry()))
            << ::testing::PrintToString(FVentana.frameGeometry());
        auto *filas = FVentana.findChild<QScrollArea *>(QStringLiteral("Filas"));
        ASSERT_NE(filas, nullptr);
        // With few pumps nothing scrolls.
        if (bombas == 4) {
            EXPECT_EQ(filas->widget()->height(), filas->viewport()->height());
            EXPECT_EQ(filas->widget()->width(), filas->viewport()->width());
        }
        // First, middle and last pump: 1, 2 and 4, then 1, 20 and 40, which covers both ends of
        // the scroll range.
        for (const int n : {1, bombas / 2, bombas}) {
            const QString sufijo = QString::number(n);
            for (const char *nombre : {"Manguera", "Litros", "Levantar", "Despachar", "Colgar",
                                       "Fallar", "Recuperar", "Atascar", "Estado"}) {
                SCOPED_TRACE(nombre + sufijo.toStdString());
                auto *w = FVentana.findChild<QWidget *>(QLatin1String(nombre) + sufijo);
                ASSERT_NE(w, nullptr);
                Desplaza(filas, w);
                // In viewport coordinates, a control cut off by scrolling sticks out of the
                // viewport's rectangle.
                const QRect visto(w->mapTo(filas->viewport(), QPoint(0, 0)), w->size());
                EXPECT_TRUE(filas->viewport()->rect().contains(visto))
                    << ::testing::PrintToString(visto);
            }
            // And works when clicked there.
            auto *fallar = FVentana.findChild<QPushButton *>(QStringLiteral("Fallar") + sufijo);
            Desplaza(filas, fallar);
            QTest::mouseClick(fallar, Qt::LeftButton);
            EXPECT_EQ(Texto("LblResultado"),
                      QStringLiteral("Bomba %1, Fallar: Operacion correcta").arg(n));
            Pulsa(QStringLiteral("Recuperar") + sufijo);
        }
        // Hidden so that the next pass places and shows it afresh beside a new main window.
        FVentana.hide();
    }
}

} // namespace

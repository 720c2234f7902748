/*
 * Drives position windows through their public calls and real menu actions, then compares flags,
 * labels, colours, pixels and log lines with the expected ones. The fixture builds each window
 * under a shared parent and diverts its log into a string list, so a test sets the log levels,
 * clears the list, acts and compares whole lines. A derived window exposes protected state and
 * lets a test stand in for the mode 1 handler. Event tests rely on the busy flag dropping again on
 * each way out, and the mode tests walk a table of allowed and refused changes.
 */
#include "positions/UEventoTelvo.h"
#include "positions/UPosCarga.h"

#include "ImprimeQt.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <qdrawutil.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

// State names are padded to a fixed width, here 9 letters and 7 spaces, so the trailing spaces are
// part of every comparison that uses this text.
const QString Espera = QStringLiteral("Esperando       ");

// Opens the window's protected state to the tests and lets a test replace the handler of
// mode 1 and the countdown hook.
class TPosPrueba : public TFPosCarga {
public:
    using TFPosCarga::FBitacoraDetalle;
    using TFPosCarga::FBitacoraErrores;
    using TFPosCarga::FBitacoraOperacion;
    using TFPosCarga::FEstado;
    using TFPosCarga::FFinalizar;
    using TFPosCarga::FModo;
    using TFPosCarga::FProcesando;
    using TFPosCarga::FTiempo;
    using TFPosCarga::TFPosCarga;

    // Left empty, events go on to the window's own handler; a test that assigns it replaces that
    // handler completely.
    std::function<bool(TEventoTelvo *)> Local;
    // Counts how often the countdown hook ran, which FTiempo alone cannot show because it reads 0
    // both when expired and when never armed.
    int Agotados = 0;

    // The window calls this for events in mode 1 only, so a test that sets Local must also create
    // its window in mode 1.
    bool ProcesaEventoLocal(TEventoTelvo *Evento) override {
        return Local ? Local(Evento) : TFPosCarga::ProcesaEventoLocal(Evento);
    }
    // Counts first and then runs the real hook, so the window behaves as it would without the test
    // class.
    bool TiempoAgotado() override {
        ++Agotados;
        return TFPosCarga::TiempoAgotado();
    }
};

class PosCarga : public ::testing::Test {
protected:
    // Parent of the windows that Crea makes. Tests do not delete those windows, except where one
    // must be gone before the next case starts.
    QWidget Padre;
    QStringList Lineas;

    // 770 pixels leave room for six windows of 120 in a row, with 50 to spare.
    PosCarga() { Padre.resize(770, 600); }

    // A window of station 1 like the console's, with a sink that records its lines.
    TPosPrueba *Crea(std::int32_t Posicion = 3, TModoPosicion Modo = 4,
                     TEstadoPosicion Estado = 1) {
        auto *w = new TPosPrueba(&Padre, 1, 1, Posicion, 1, 2, Modo, Estado, 1.0, 1.0);
        // The sink is set once the constructor has returned, so Lineas cannot show lines written
        // during construction. The creation test looks at the default sink's file instead.
        w->OnBitacora = [this](const QString &l) { Lineas << l; };
        return w;
    }
};

QColor Fondo(const QWidget *w) { return w->palette().color(QPalette::Window); }

// The code is a plain sum, so a negative value lowers it below the type: 200 with -1 gives 199.
TEST(EventoTelvo, CodigoEsTipoMasValor) {
    const TEventoTelvo a(200, 5);
    EXPECT_EQ(a.Tipo, 200);
    EXPECT_EQ(a.Valor, 5);
    EXPECT_EQ(a.Codigo, 205);
    EXPECT_EQ(TEventoTelvo(200, -1).Codigo, 199);
}

TEST_F(PosCarga, CreacionMuestraLaPosicionSinEscribir) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString antes = QDir::currentPath();
    // The working directory is process-wide, so it is moved only while the window is built and put
    // back before any expectation on the result.
    QDir::setCurrent(dir.path());
    // Default sink: any line would land in the daily file of the working directory.
    auto *w = new TPosPrueba(&Padre, 1, 1, 3, 1, 2, 4, 1, 1.0, 1.0);
    // The names must be read before the expectations run, as an empty directory is the proof that
    // construction logged nothing.
    const QStringList archivos = QDir(dir.path()).entryList(QDir::Files);
    QDir::setCurrent(antes);
    EXPECT_TRUE(archivos.isEmpty()) << archivos.join(',').toStdString();

    EXPECT_EQ(w->size(), QSize(120, 200));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ES 1 Posicion 3"));
    EXPECT_EQ(w->Identificacion(), QStringLiteral("ES1 P3 F ") + Espera);
    // The prefix "ES1 P3 F " takes 9 characters and the padded state 16, which makes 25.
    EXPECT_EQ(w->Identificacion().size(), 25);
    EXPECT_EQ(w->findChild<QLabel *>("LblModo")->text(), QStringLiteral("Fuera"));
    EXPECT_EQ(w->findChild<QLabel *>("LblEstado")->text(), Espera);
    EXPECT_EQ(w->findChild<QGroupBox *>("GBModo")->title(), QStringLiteral("Modo"));
    EXPECT_EQ(w->findChild<QGroupBox *>("GBEstado")->title(), QStringLiteral("Estado"));
    EXPECT_EQ(Fondo(w), QColor(0, 0, 128));
    EXPECT_EQ(w->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(w->Image1->Picture().size(), QSize(100, 98));
    // A new window logs errors only; tests that expect operation or detail lines have to switch
    // those levels on first.
    EXPECT_FALSE(w->FBitacoraOperacion);
    EXPECT_FALSE(w->FBitacoraDetalle);
    EXPECT_TRUE(w->FBitacoraErrores);
    EXPECT_EQ(w->FTiempo, 0);
    EXPECT_FALSE(w->FFinalizar);
    EXPECT_FALSE(w->FProcesando);
}

TEST_F(PosCarga, MenuEnSuOrdenConMarcasDelDiseno) {
    auto *w = Crea();
    auto *menu = w->findChild<QMenu *>("PUMPosCarga");
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    // The three arrays run in parallel with the menu order, so an item that is added or moved
    // needs the same change in each of them.
    const char *nombres[] = {"VerDescripcion1", "InicializaEstado1", "HabilitaBitacoraOperacion1",
                             "HabilitaBitacoraDetalle1", "HabilitaBitacoraErrore1"};
    const char *textos[] = {"Ver Estado Actual", "Inicializa Estado", "Habilita Bitacora Operacion",
                            "Habilita Bitacora Detalle", "Habilita Bitacora Errores"};
    const bool marcas[] = {false, false, false, false, true};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i]->objectName(), QString::fromLatin1(nombres[i]));
        EXPECT_EQ(items[i]->text(), QString::fromLatin1(textos[i]));
        EXPECT_EQ(items[i]->isChecked(), marcas[i]) << nombres[i];
    }
}

TEST_F(PosCarga, ClicDerechoAbreSuMenu) {
    auto *w = Crea();
    // A child widget is visible only while its parent is shown, so the parent comes up before the
    // click is sent.
    Padre.show();
    QContextMenuEvent clic(QContextMenuEvent::Mouse, QPoint(60, 150),
                           w->mapToGlobal(QPoint(60, 150)));
    // The event goes to the picture, not to the window, because that is where a user's click
    // lands; the window's menu must open all the same.
    QApplication::sendEvent(w->Image1, &clic);
    EXPECT_TRUE(w->PUMPosCarga->isVisible());
    // Closes the popup so that it does not stay open into the tests that follow.
    w->PUMPosCarga->hide();
}

TEST_F(PosCarga, CambiaEstadoEscribeDelEstadoViejoAlNuevo) {
    auto *w = Crea();
    w->HabilitaBitacoraOperacion1->trigger();
    w->CambiaEstado(7);
    // Asking for the state the window already has is not skipped: it writes a second line, with
    // the same name on both sides of the arrow.
    w->CambiaEstado(7);
    const QString linea =
        QStringLiteral("ES1 P3 F ") + Espera + QStringLiteral("  --> Despachando     ");
    const QString otra = QStringLiteral("ES1 P3 F Despachando       --> Despachando     ");
    // The identification at the start of a line still carries the old state, so the line is
    // composed before the new state shows in it.
    EXPECT_EQ(Lineas, (QStringList{linea, otra}));
    EXPECT_EQ(w->findChild<QLabel *>("LblEstado")->text(), QStringLiteral("Despachando     "));
}

TEST_F(PosCarga, CambiaEstadoDesarmaLaCuenta) {
    auto *w = Crea();
    w->ArmaTiempo(5);
    w->CambiaEstado(2);
    EXPECT_EQ(w->FTiempo, 0);
    // With the count back at 0 a tick must do nothing; if the change of state had left 5 armed, a
    // later expiry would hit the wrong state.
    w->DecrementaTiempo();
    EXPECT_EQ(w->Agotados, 0);
}

TEST_F(PosCarga, SumideroPorOmisionEscribeMarcaYLinea) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString antes = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto *w = new TPosPrueba(&Padre, 1, 1, 3, 1, 2, 4, 1, 1.0, 1.0);
    w->HabilitaBitacoraOperacion1->trigger();
    w->CambiaEstado(7);
    const QStringList archivos = QDir(dir.path()).entryList(QDir::Files);
    QDir::setCurrent(antes);
    ASSERT_EQ(archivos.size(), 1);
    QFile f(dir.filePath(archivos.first()));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString contenido = QString::fromLatin1(f.readAll());
    // The time mark is 8 digits, a space, 6 digits, a dot and 3 digits, and the line follows it
    // with no space between. The 9 spaces before the arrow are 7 of padding and 2 of separation,
    // and the line ends in CR LF.
    const QRegularExpression forma(QStringLiteral(
        "^\\d{8} \\d{6}\\.\\d{3}ES1 P3 F Esperando         --> Despachando     \\r\\n$"));
    EXPECT_TRUE(forma.match(contenido).hasMatch()) << contenido.toStdString();
}

// A sink that hands the window another sink while it writes is not torn down under its
// own feet: it finishes its line; the next line goes to the new sink.
TEST_F(PosCarga, SumideroQueSeReemplazaAlEscribir) {
    // Reports its own destruction through a flag that outlives it, so the flag can still be read
    // after the closure holding the object is gone.
    struct TTestigo {
        explicit TTestigo(bool *D) : Destruido(D) {}
        ~TTestigo() { *Destruido = true; }
        bool *Destruido;
    };
    auto *w = Crea();
    w->HabilitaBitacoraOperacion1->trigger();
    bool destruido = false, destruidoAlEscribir = false;
    auto testigo = std::make_shared<TTestigo>(&destruido);
    bool *visto = &destruidoAlEscribir;
    w->OnBitacora = [this, w, testigo, visto](const QString &) {
        // Only locals after the replacement: the closure may be gone by then.
        QStringList *lineas = &Lineas;
        bool *muerto = testigo->Destruido;
        bool *resultado = visto;
        // Assigning here replaces the very function object that is running. The flag is read
        // straight afterwards, so it tells whether the window kept the running closure alive.
        w->OnBitacora = [lineas](const QString &l) { *lineas << l; };
        *resultado = *muerto;
        *lineas << QStringLiteral("primera");
    };
    // Drops the test's own reference, leaving the closure as the only owner. Without this the flag
    // would stay false even if the closure were destroyed too early.
    testigo.reset();
    w->CambiaEstado(2);
    w->CambiaEstado(3);
    EXPECT_FALSE(destruidoAlEscribir);
    ASSERT_EQ(Lineas.size(), 2);
    EXPECT_EQ(Lineas[0], QStringLiteral("primera"));
    EXPECT_THAT(Lineas[1].toStdString(), ::testing::HasSubstr(" --> Id Despachador"));
}

TEST_F(PosCarga, RefrescaEnviaLaDescripcionAlDetalle) {
    auto *w = Crea();
    // Turning the detail level on also turns the operation level on, yet Refresca must still
    // produce the description line alone.
    w->HabilitaBitacoraDetalle1->trigger();
    Lineas.clear();
    w->Refresca();
    EXPECT_EQ(Lineas,
              QStringList{QStringLiteral("ES1 P3 F ") + Espera +
                          QStringLiteral(" ES 1 Posicion 3, Modo Fuera, Estado ") + Espera});
}

// Clicks on the three log items through the real menu actions: after every click each
// flag equals its mark, and operation and detail lines go out only at their own level.
TEST_F(PosCarga, InterruptoresDeBitacora) {
    auto *w = Crea();
    // Checks that marks and flags agree each time it is called, then returns the three flags in
    // the order operation, detail, errors.
    auto Estado = [&] {
        EXPECT_EQ(w->HabilitaBitacoraOperacion1->isChecked(), w->FBitacoraOperacion);
        EXPECT_EQ(w->HabilitaBitacoraDetalle1->isChecked(), w->FBitacoraDetalle);
        EXPECT_EQ(w->HabilitaBitacoraErrore1->isChecked(), w->FBitacoraErrores);
        return std::make_tuple(w->FBitacoraOperacion, w->FBitacoraDetalle, w->FBitacoraErrores);
    };
    // The steps form a chain, each starting from the flags the last one left. Turning detail on
    // brings operation with it (step 3: false, false becomes true, true), but turning either off
    // leaves the other alone (steps 4 and 7). Errors move independently.
    struct Paso {
        QAction *Item;
        bool Op, Det, Err;
    } pasos[] = {
        {w->HabilitaBitacoraOperacion1, true, false, true},
        {w->HabilitaBitacoraOperacion1, false, false, true},
        {w->HabilitaBitacoraDetalle1, true, true, true},
        {w->HabilitaBitacoraOperacion1, false, true, true},
        {w->HabilitaBitacoraDetalle1, false, false, true},
        {w->HabilitaBitacoraDetalle1, true, true, true},
        {w->HabilitaBitacoraDetalle1, true, false, true},
        {w->HabilitaBitacoraErrore1, true, false, false},
        {w->HabilitaBitacoraErrore1, true, false, true},
    };
    int n = 0;
    for (const Paso &p : pasos) {
        p.Item->trigger();
        EXPECT_EQ(Estado(), std::make_tuple(p.Op, p.Det, p.Err)) << "paso " << n;
        ++n;
    }

    // Detail on, operation off: the description goes out, the state line does not.
    w->HabilitaBitacoraDetalle1->trigger();
    // The steps end at true, false, true. The click on detail gives true, true, true and this one
    // gives false, true, true, a mix reachable only in this order.
    w->HabilitaBitacoraOperacion1->trigger();
    ASSERT_EQ(Estado(), std::make_tuple(false, true, true));
    Lineas.clear();
    w->CambiaEstado(2);
    ASSERT_EQ(Lineas.size(), 1);
    EXPECT_THAT(Lineas[0].toStdString(), ::testing::HasSubstr("Modo Fuera, Estado Id Usuario"));
}

TEST_F(PosCarga, VerEstadoActualEnciendeLaOperacion) {
    auto *w = Crea();
    w->VerDescripcion1->trigger();
    // The click turns the operation level on but not the detail level, so the description is not
    // logged and the list stays empty.
    EXPECT_TRUE(Lineas.isEmpty());
    EXPECT_TRUE(w->HabilitaBitacoraOperacion1->isChecked());
    EXPECT_TRUE(w->FBitacoraOperacion);
    EXPECT_FALSE(w->FBitacoraDetalle);
    w->InicializaEstado1->trigger();
    EXPECT_EQ(Lineas, QStringList{QStringLiteral("ES1 P3 F ") + Espera +
                                  QStringLiteral("  --> Iniciando       ")});
    EXPECT_EQ(w->FEstado, 0);
}

TEST_F(PosCarga, ColorDeLosCuadrosPorModo) {
    QColor escritorio;
    // Mode 2 has no fixed value here: the expected colour is asked of the same function, so the
    // case proves that the boxes use it, not what it is.
    ASSERT_TRUE(ColorDeModo(2, escritorio));
    const struct {
        TModoPosicion Modo;
        QColor Color;
    } casos[] = {{0, QColor(0, 0, 128)},
                 {1, QColor(192, 192, 192)},
                 {2, escritorio},
                 {3, QColor(0, 128, 128)},
                 {4, QColor(128, 0, 0)}};
    for (const auto &c : casos) {
        auto *w = Crea(1, c.Modo, 1);
        EXPECT_EQ(Fondo(w->GBModo), c.Color) << c.Modo;
        EXPECT_EQ(Fondo(w->GBEstado), c.Color) << c.Modo;
        EXPECT_EQ(w->GBModo->palette().color(QPalette::WindowText), QColor(Qt::white));
    }
    // Mode 0 keeps the colour the boxes already have.
    auto *w = Crea(1, 3, 1);
    // Set directly because CambiaModo refuses a change from 3 to 0. Starting from mode 3 gives the
    // boxes a colour that differs from the one a window created in mode 0 has.
    w->FModo = 0;
    w->Refresca();
    EXPECT_EQ(Fondo(w->GBModo), QColor(0, 128, 128));
    EXPECT_EQ(Fondo(w->GBEstado), QColor(0, 128, 128));
    EXPECT_EQ(w->findChild<QLabel *>("LblModo")->text(), QStringLiteral("Bloqueada"));
}

// The surface shows the state's picture on white, scaled to 100 x 98, for every state.
TEST_F(PosCarga, ImagenDelEstado) {
    // Indexed by state, with the picture number as value. Several states share a picture: 2 to 5
    // all show picture 2, while state 14 shows picture 4.
    const int esperada[15] = {0, 1, 2, 2, 2, 2, 3, 3, 1, 3, 6, 5, 1, 6, 4};
    QImage superficies[7];
    for (int n = 0; n < 7; ++n) {
        QImage dibujo(QStringLiteral(":/positions/estado%1.png").arg(n));
        ASSERT_EQ(dibujo.size(), QSize(100, 100)) << n;
        ASSERT_TRUE(dibujo.hasAlphaChannel()) << n;
        // A transparent corner makes the white backing visible in the result, so a surface that
        // skipped it would not match.
        EXPECT_EQ(qAlpha(dibujo.pixel(0, 0)), 0) << n;
        QImage blanco(100, 100, QImage::Format_RGB32);
        blanco.fill(Qt::white);
        QPainter(&blanco).drawImage(0, 0, dibujo);
        superficies[n] = blanco.scaled(100, 98, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    auto *w = Crea(1, 4, 0);
    for (int e = 0; e < 15; ++e) {
        EXPECT_EQ(ImagenDeEstado(e), esperada[e]);
        w->CambiaEstado(e);
        const QImage &img = w->Image1->Picture();
        ASSERT_EQ(img.size(), QSize(100, 98));
        // Identical to its own picture and unlike every other one.
        for (int n = 0; n < 7; ++n) {
            // Both sides are brought to one format first, because images in different formats
            // should not be told apart by anything but their pixels.
            const bool igual = img.convertToFormat(QImage::Format_RGB32) ==
                               superficies[n].convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(igual, n == esperada[e]) << "estado " << e << " imagen " << n;
        }
    }
}

// The frame is drawn as filled runs; its pixels are those of Qt's raised Windows panel with
// a button-coloured rectangle inside, at the window's own size, off the origin, and at the
// small sizes where the lines shrink or vanish.
TEST(MarcoVentana, LosPixelesDelPanelDeWindows) {
    QPalette paleta;
    const QPalette::ColorRole papeles[] = {QPalette::Light, QPalette::Shadow, QPalette::Midlight,
                                           QPalette::Dark,  QPalette::Button, QPalette::Mid};
    int n = 0;
    for (QPalette::ColorRole papel : papeles) {
        ++n;
        // Each role gets a colour of its own, from (40, 220, 17) to (240, 70, 102), so a line
        // drawn with the wrong role changes the pixels.
        paleta.setColor(papel, QColor(n * 40, 250 - n * 30, n * 17));
    }
    const QSize tamanos[] = {{120, 200}, {6, 6}, {7, 9}, {9, 7}, {5, 8}, {8, 5}, {3, 3}, {40, 6}};
    for (const QSize &tam : tamanos)
        for (const QPoint &en : {QPoint(0, 0), QPoint(3, 2)}) {
            // The canvas is larger than the biggest frame at the shifted origin, which reaches 123
            // x 202, so paint outside the frame is caught too.
            QImage propia(130, 210, QImage::Format_RGB32), deQt(propia.size(), propia.format());
            propia.fill(Qt::gray);
            deQt.fill(Qt::gray);
            const QRect marco(en, tam);
            {
                // The inner block ends the painter, so the drawing is finished before the images
                // are compared.
                QPainter p(&propia);
                DibujaMarcoVentana(p, marco, paleta);
            }
            {
                QPainter p(&deQt);
                qDrawWinPanel(&p, marco, paleta, false);
                p.setPen(paleta.color(QPalette::Button));
                // A one-pixel pen draws an outline one pixel wider than its rectangle, hence -3
                // rather than -2. For a width of 120 the outline spans columns 2 to 117, leaving
                // two pixels on each side.
                p.drawRect(marco.adjusted(2, 2, -3, -3));
            }
            EXPECT_EQ(propia, deQt) << tam.width() << "x" << tam.height() << " at " << en.x();
        }
}

// The caption bar shows the title of the moment: a window whose title changed after it was
// painted looks like a window that had that title from the start.
TEST_F(PosCarga, LaBarraMuestraElTituloDelMomento) {
    const QString largo = QStringLiteral("Un titulo demasiado largo para la barra");
    auto *vista = Crea();
    const QImage antes = vista->grab().toImage();
    vista->setWindowTitle(largo);
    const QImage despues = vista->grab().toImage();
    auto *nueva = Crea();
    nueva->setWindowTitle(largo);
    // Guards the next comparison: if the title were not painted at all, the two windows would
    // match for the wrong reason.
    EXPECT_NE(despues, antes);
    EXPECT_EQ(despues, nueva->grab().toImage());
}

// Each label takes the size adjustSize gives its text in its own font, whichever window
// measured that name first: other names and other fonts are sized for themselves.
TEST_F(PosCarga, LasEtiquetasTomanElTamanoDeSuTexto) {
    auto *primera = Crea(1);
    auto *segunda = Crea(2);
    primera->CambiaEstado(7);
    segunda->CambiaEstado(7);
    QFont grande = segunda->font();
    grande.setPixelSize(17);
    // The font changes after both windows have sized the same state name, so a size remembered by
    // text alone would now be wrong for this window.
    segunda->setFont(grande);
    // Leaving state 7 comes first because CambiaModo refuses to act in that state, and the mode
    // label would then never be sized in the new font.
    segunda->CambiaEstado(2);
    segunda->CambiaModo(3);
    for (TPosPrueba *w : {primera, segunda})
        for (const char *nombre : {"LblModo", "LblEstado"}) {
            const QLabel *etiqueta = w->findChild<QLabel *>(nombre);
            // Given the same parent as the real label, the sample inherits the same font, so its
            // adjusted size is a fair reference.
            QLabel muestra(etiqueta->text(), etiqueta->parentWidget());
            muestra.adjustSize();
            EXPECT_EQ(etiqueta->size(), muestra.size())
                << nombre << " " << w->Identificacion().toStdString();
        }
}

TEST_F(PosCarga, ColocacionAlMostrarse) {
    const struct {
        int AnchoPadre;
        std::int32_t Posicion;
        // Windows fill rows of 120 x 200 cells. A width of 770 holds six, so position 7 starts the
        // second row at (0, 200). A width of 120 holds one, which puts position 3 at (0, 400), and
        // a parent of 100, narrower than a window, still counts as one column.
        QPoint Lugar;
    } casos[] = {{770, 1, {0, 0}},      {770, 6, {600, 0}}, {770, 7, {0, 200}},
                 {770, 12, {600, 200}}, {120, 3, {0, 400}}, {100, 2, {0, 200}}};
    for (const auto &c : casos) {
        Padre.resize(c.AnchoPadre, 600);
        auto *w = Crea(c.Posicion);
        // An arbitrary spot, so that the final place can only come from the showing itself.
        w->move(33, 33);
        Padre.show();
        w->hide();
        w->show();
        EXPECT_EQ(w->pos(), c.Lugar) << c.AnchoPadre << " " << c.Posicion;
        Padre.hide();
        // Removed here so that the next case shows the parent with only its own window under test.
        delete w;
    }
}

TEST_F(PosCarga, AgregaMenuCopiaTextoYManejador) {
    auto *w = Crea();
    QMenu fuente;
    QList<QObject *> llamados;
    for (const char *t : {"Uno", "Dos", "Tres", "Cuatro"}) {
        auto *a = fuente.addAction(QString::fromLatin1(t));
        PonOnClick(a, [&llamados](QObject *s) { llamados << s; });
    }
    // One item is checked and the next disabled to show that neither state is carried over to the
    // copies.
    fuente.actions()[1]->setCheckable(true);
    fuente.actions()[1]->setChecked(true);
    fuente.actions()[2]->setEnabled(false);
    w->AgregaMenu(&fuente);

    const QList<QAction *> items = w->PUMPosCarga->actions();
    ASSERT_EQ(items.size(), 10);
    EXPECT_TRUE(items[5]->isSeparator());
    for (int i = 0; i < 4; ++i) {
        QAction *c = items[6 + i];
        EXPECT_EQ(c->text(), fuente.actions()[i]->text());
        // The tag is the copy's place in the whole menu counted from 1: five own items and a
        // separator come first, so the first copy is 7.
        EXPECT_EQ(c->data().toInt(), 7 + i);
        EXPECT_FALSE(c->isChecked());
        EXPECT_TRUE(c->isEnabled());
        EXPECT_EQ(c->parent(), w->PUMPosCarga);
    }
    items[8]->trigger();
    // The handler receives the copy as its sender, not the source item, and runs although that
    // source item is disabled.
    EXPECT_EQ(llamados, QList<QObject *>{items[8]});

    // No items: the separator alone; a second call adds a second separator.
    QMenu vacio;
    w->AgregaMenu(&vacio);
    ASSERT_EQ(w->PUMPosCarga->actions().size(), 11);
    EXPECT_TRUE(w->PUMPosCarga->actions()[10]->isSeparator());

    // A line in the source menu is copied as a line, and still takes its tag.
    QMenu conLinea;
    conLinea.addSeparator();
    PonOnClick(conLinea.addAction(QStringLiteral("Cinco")),
               [&llamados](QObject *s) { llamados << s; });
    w->AgregaMenu(&conLinea);
    const QList<QAction *> todos = w->PUMPosCarga->actions();
    // The 11 entries so far gain a separator, the copied line and the copied item. The line sits
    // at index 12 with tag 13 and the item at index 13 with tag 14.
    ASSERT_EQ(todos.size(), 14);
    EXPECT_TRUE(todos[12]->isSeparator());
    EXPECT_EQ(todos[12]->data().toInt(), 13);
    EXPECT_FALSE(todos[13]->isSeparator());
    EXPECT_EQ(todos[13]->data().toInt(), 14);
    todos[13]->trigger();
    EXPECT_EQ(llamados.last(), todos[13]);
}

TEST_F(PosCarga, AgregaMenuConItemsConectadosAlModoQt) {
    auto *w = Crea();
    QMenu fuente;
    int veces = 0;
    QAction *a = fuente.addAction(QStringLiteral("A"));
    // Connected through Qt directly and not with PonOnClick, so the copy has to reach handlers
    // attached either way.
    QObject::connect(a, &QAction::triggered, [&] { ++veces; });
    w->AgregaMenu(&fuente);
    w->PUMPosCarga->actions().last()->trigger();
    EXPECT_EQ(veces, 1);

    // Neither the source's enabled state nor its check mark take part in a copy's click.
    a->setCheckable(true);
    a->setEnabled(false);
    w->PUMPosCarga->actions().last()->trigger();
    EXPECT_EQ(veces, 2);
    // Triggering a checkable action flips its mark, so an unchanged mark shows that the copy's
    // click did not do that to the source.
    EXPECT_FALSE(a->isChecked());
}

// ----- events -------------------------------------------------------------------------

TEST_F(PosCarga, EventoAnidadoSeDescarta) {
    auto *w = Crea(3, 1, 1);
    bool interno = true, banderaDentro = false;
    w->Local = [&](TEventoTelvo *) {
        // Both results start with the value opposite to the expected one, so the test also fails
        // if this handler never runs.
        TEventoTelvo otro(200, 4);
        interno = w->ProcesaEvento(&otro);
        banderaDentro = w->FProcesando;
        return true;
    };
    w->HabilitaBitacoraOperacion1->trigger();
    w->HabilitaBitacoraDetalle1->trigger();
    Lineas.clear();
    TEventoTelvo e(200, 5);
    EXPECT_TRUE(w->ProcesaEvento(&e));
    EXPECT_FALSE(interno);
    // The refused inner event must leave the outer one marked as in progress; otherwise a further
    // nested event would be let in.
    EXPECT_TRUE(banderaDentro);
    EXPECT_FALSE(w->FProcesando);
    EXPECT_TRUE(Lineas.isEmpty());
}

TEST_F(PosCarga, SinManejadorParaElModo) {
    for (TModoPosicion modo : {0, 2, 3, 4}) {
        auto *w = Crea(3, modo, 1);
        int llamadas = 0;
        w->Local = [&](TEventoTelvo *) { return ++llamadas, true; };
        TEventoTelvo e(200, 5);
        // Only mode 1 has a handler, so in the other modes the event is answered with false and
        // leaves both the state and the busy flag untouched.
        EXPECT_FALSE(w->ProcesaEvento(&e)) << modo;
        EXPECT_EQ(llamadas, 0);
        EXPECT_FALSE(w->FProcesando);
        EXPECT_EQ(w->FEstado, 1);
    }
}

TEST_F(PosCarga, ExcepcionDelManejador) {
    const QString id = QStringLiteral("ES1 P3 L ") + Espera + QStringLiteral(" ");
    const struct {
        const char *Mensaje;
        // The window is flagged to finish when the message contains the whole phrase about
        // insufficient storage, in any mix of case and with any text around it. A message with
        // only part of the phrase is an ordinary error.
        bool Finaliza;
    } casos[] = {
        {"X", false},
        {"Espacio de almacenamiento insuficiente", true},
        {"error: eSPACIO DE almacenamiento INSUFICIENTE para procesar", true},
        // Only a..z are upper-cased: the long s does not turn into an S.
        {"E\xc5\xbfpacio de almacenamiento insuficiente", false},
        {"Espacio de almacenamiento", false},
    };
    for (const auto &c : casos) {
        Lineas.clear();
        auto *w = Crea(3, 1, 1);
        // The return type is written out because a body that only throws would be deduced as void,
        // which does not fit a function returning bool.
        w->Local = [&](TEventoTelvo *) -> bool { throw std::runtime_error(c.Mensaje); };
        TEventoTelvo e(200, 5);
        EXPECT_FALSE(w->ProcesaEvento(&e));
        // The number is the event's code, 200 + 5, and the exception's text follows it unchanged.
        QStringList esperadas{id + QStringLiteral("Error procesando evento: 205 ") +
                              QString::fromUtf8(c.Mensaje)};
        if (c.Finaliza)
            esperadas << id + QStringLiteral("Finalizando programa ");
        EXPECT_EQ(Lineas, esperadas) << c.Mensaje;
        EXPECT_EQ(w->FFinalizar, c.Finaliza) << c.Mensaje;
        EXPECT_FALSE(w->FProcesando);

        // With the error level off nothing is written, but the flag still follows.
        Lineas.clear();
        auto *mudo = Crea(3, 1, 1);
        // The error level starts on, so one click turns it off.
        mudo->HabilitaBitacoraErrore1->trigger();
        mudo->Local = w->Local;
        TEventoTelvo neg(200, -300);
        EXPECT_FALSE(mudo->ProcesaEvento(&neg));
        EXPECT_TRUE(Lineas.isEmpty());
        EXPECT_EQ(mudo->FFinalizar, c.Finaliza);
    }
}

TEST_F(PosCarga, CodigoNegativoEnLaLineaDeError) {
    auto *w = Crea(3, 1, 1);
    w->Local = [](TEventoTelvo *) -> bool { throw std::runtime_error("m"); };
    TEventoTelvo e(200, -300);
    w->ProcesaEvento(&e);
    ASSERT_EQ(Lineas.size(), 1);
    // The code is written with its sign: 200 - 300 gives -100.
    EXPECT_TRUE(Lineas[0].endsWith(QStringLiteral("Error procesando evento: -100 m")));
}

// A sink that fails while the error line is written: the failure reaches the caller,
// and the window still takes the next event.
TEST_F(PosCarga, SumideroQueFallaNoDejaLaVentanaOcupada) {
    auto *w = Crea(3, 1, 1);
    w->Local = [](TEventoTelvo *) -> bool { throw std::runtime_error("m"); };
    // The sink throws while the handler's exception is being reported, so the caller sees
    // logic_error and not the original runtime_error.
    w->OnBitacora = [](const QString &) { throw std::logic_error("disco"); };
    TEventoTelvo e(200, 5);
    EXPECT_THROW(w->ProcesaEvento(&e), std::logic_error);
    EXPECT_FALSE(w->FProcesando);
    int llamadas = 0;
    w->Local = [&](TEventoTelvo *) { return ++llamadas, true; };
    // The failing sink is still in place. A handled event writes no line, so it is not called and
    // the result comes back normally.
    EXPECT_TRUE(w->ProcesaEvento(&e));
    EXPECT_EQ(llamadas, 1);
}

// ----- mode rules ---------------------------------------------------------------------

struct CasoModo {
    TModoPosicion Actual;
    TEstadoPosicion Estado;
    // Signed and not limited to real modes, so that requests such as -1 and 5 can be tried.
    std::int32_t Pedido;
    bool Respuesta;
    // Separates the two kinds of refusal: a forbidden mode is explained in the log, while a state
    // that blocks the change gives false with no error line.
    bool LineaDeError;
    // Kept apart from the answer, since asking for the current mode is answered with true although
    // nothing changes.
    bool Cambia;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of CasoModo; without
// it a failed case is shown as raw bytes.
void PrintTo(const CasoModo &c, std::ostream *os) {
    *os << "modo " << c.Actual << " estado " << c.Estado << " pide " << c.Pedido;
}

class CambiaModoCasos : public PosCarga, public ::testing::WithParamInterface<CasoModo> {};

TEST_P(CambiaModoCasos, Regla) {
    const CasoModo c = GetParam();
    auto *w = Crea(3, c.Actual, c.Estado);
    w->HabilitaBitacoraOperacion1->trigger();
    Lineas.clear();
    // Taken before the call, because a successful change alters both the mode letter and the state
    // in the identification.
    const QString idAntes = w->Identificacion() + QStringLiteral(" ");
    EXPECT_EQ(w->CambiaModo(c.Pedido), c.Respuesta);

    // The request is logged first in each case, even when it is refused or names the current mode.
    QStringList esperadas{idAntes + QStringLiteral("Cambia a Modo ") + NombreModo(c.Pedido)};
    if (c.LineaDeError)
        esperadas << idAntes + QStringLiteral("El Cambio de modo Local no esta permitido");
    if (c.Cambia) {
        // The mode changes before the state does, so the last line already has the new mode letter
        // but still the old state name. For mode 4 to 2 in state 1 the state is then 0.
        const QString idNuevo = QStringLiteral("ES1 P3 ") + NombreModo(c.Pedido).left(1) +
                                QStringLiteral(" ") + NombresEstado[c.Estado] + QStringLiteral(" ");
        esperadas << idNuevo + QStringLiteral(" --> Iniciando       ");
    }
    EXPECT_EQ(Lineas, esperadas);
    EXPECT_EQ(w->FModo, c.Cambia ? c.Pedido : c.Actual);
    EXPECT_EQ(w->FEstado, c.Cambia ? 0 : c.Estado);
    EXPECT_EQ(w->findChild<QLabel *>("LblModo")->text(), NombreModo(w->FModo));
}

// Asking for the current mode succeeds even in states 7 and 8. Changes among 2, 3 and 4 succeed
// unless the state is 7 or 8. Moves into or out of 0 and 1, and numbers beyond the range, get the
// error line. The case from 3 to 0 in state 7 shows that this check comes before the one on the
// state.
INSTANTIATE_TEST_SUITE_P(
    Tabla, CambiaModoCasos,
    ::testing::Values(CasoModo{4, 7, 4, true, false, false}, CasoModo{1, 1, 1, true, false, false},
                      CasoModo{0, 8, 0, true, false, false}, CasoModo{4, 1, 2, true, false, true},
                      CasoModo{2, 5, 3, true, false, true}, CasoModo{3, 14, 4, true, false, true},
                      CasoModo{4, 8, 3, false, false, false},
                      CasoModo{2, 7, 4, false, false, false}, CasoModo{4, 1, 1, false, true, false},
                      CasoModo{3, 7, 0, false, true, false}, CasoModo{1, 1, 4, false, true, false},
                      CasoModo{0, 1, 2, false, true, false}, CasoModo{4, 1, 5, false, true, false},
                      CasoModo{2, 1, -1, false, true, false}));

TEST_F(PosCarga, ClicsDeCambioDeModo) {
    auto *w = Crea(3, 4, 1);
    w->CambiaaModoTelvo1Click(nullptr);
    EXPECT_EQ(w->FModo, 2);
    w->CambiaaModoAutoservicio1Click(nullptr);
    EXPECT_EQ(w->FModo, 3);
    // Mode 1 cannot be entered this way, so the window stays in 3, and the next click shows that
    // the refusal does not block later changes.
    w->CambiaaModoLocal1Click(nullptr);
    EXPECT_EQ(w->FModo, 3);
    w->CambiaaFueradeservicio1Click(nullptr);
    EXPECT_EQ(w->FModo, 4);
}

TEST_F(PosCarga, CuentaRegresiva) {
    const struct {
        std::int32_t Inicial;
        int Llamadas;
        std::int32_t Final;
        int Agotados;
    } casos[] = {{1, 1, 0, 1}, {3, 3, 0, 1}, {3, 5, 0, 1},
                 {3, 2, 1, 0}, {0, 2, 0, 0}, {-3, 2, -3, 0}};
    for (const auto &c : casos) {
        auto *w = Crea();
        w->ArmaTiempo(c.Inicial);
        for (int i = 0; i < c.Llamadas; ++i)
            EXPECT_TRUE(w->DecrementaTiempo());
        EXPECT_EQ(w->FTiempo, c.Final) << c.Inicial;
        EXPECT_EQ(w->Agotados, c.Agotados) << c.Inicial;
    }
}

} // namespace

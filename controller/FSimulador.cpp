/*
 * Gives the user a window to drive the simulated controller by hand, and finds it a place beside
 * the main window. Reconstruye makes one grid row per pump and files its widgets in FFila under
 * the pump number. A button click calls the controller and hands the returned code to Informa,
 * while pump states come back by another path, the CambioEstadoBomba signal that leads to
 * MuestraEstado. FFila points into the widget tree under FFilas, so the two must be replaced
 * together.
 */
#include "controller/FSimulador.h"

#include "controller/ControladorSimulado.h"
#include "controller/ResultadosControlador.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

// Tries right, left, below, then the lower right corner, and takes the first that fits. With an
// area of 1920x1040 at 0,0, a main window of 800x600 at 100,100 and a size of 600x400, right() is
// 899 and 899 + 8 + 600 = 1507 fits within 1919, so the window goes to x = 908, y = 100.
QRect LugarSimulador(const QRect &disponible, const QRect &principal, const QSize &tamano) {
    // Cutting the size first also keeps the upper bounds in `dentro` from falling below the lower
    // ones, which std::clamp requires.
    const QSize t = tamano.boundedTo(disponible.size());
    const int hueco = 8;
    const auto dentro = [&disponible, &t](int x, int y) {
        return QRect(std::clamp(x, disponible.left(), disponible.right() - t.width() + 1),
                     std::clamp(y, disponible.top(), disponible.bottom() - t.height() + 1),
                     t.width(), t.height());
    };
    if (principal.right() + hueco + t.width() <= disponible.right())
        return dentro(principal.right() + 1 + hueco, principal.top());
    if (principal.left() - hueco - t.width() >= disponible.left())
        return dentro(principal.left() - hueco - t.width(), principal.top());
    if (principal.bottom() + hueco + t.height() <= disponible.bottom())
        return dentro(principal.left(), principal.bottom() + 1 + hueco);
    // As far right and down as it goes: over the ends of the log's lines rather than over
    // the position windows, which fill the main window from its top left.
    return dentro(disponible.right() - t.width() + 1, principal.bottom() + 1 + hueco);
}

TFSimulador::TFSimulador(TControladorSimulado &controlador, QWidget *parent)
    : QWidget(parent, Qt::Window), FControlador(&controlador) {
    setObjectName(QStringLiteral("FSimulador"));
    setWindowTitle(QStringLiteral("Simulador"));
    auto *todo = new QVBoxLayout(this);
    FDesplazable = new QScrollArea(this);
    FDesplazable->setObjectName(QStringLiteral("Filas"));
    FDesplazable->setWidgetResizable(true);
    FDesplazable->setFrameShape(QFrame::NoFrame);
    todo->addWidget(FDesplazable, 1);
    // A placeholder: the Reconstruye call that ends the constructor takes it out again and puts in
    // the real rows.
    FFilas = new QWidget;
    FDesplazable->setWidget(FFilas);
    FResultado = new QLabel(this);
    FResultado->setObjectName(QStringLiteral("LblResultado"));
    todo->addWidget(FResultado);
    connect(&controlador, &TControlador::CambioEstadoBomba, this,
            [this](std::int16_t bomba) { MuestraEstado(bomba); });
    // The station is read anew at every start of the service.
    connect(&controlador, &TControlador::MensajeServidor, this, [this] {
        // The map yields its keys in ascending order, so the comparison finds the lists equal only
        // if Bombas() is ascending too. Equal lists leave the rows, and what the user typed in
        // them, alone.
        std::vector<std::int16_t> ahora;
        for (const auto &f : FFila)
            ahora.push_back(f.first);
        if (FControlador && FControlador->Bombas() != ahora)
            Reconstruye();
    });
    Reconstruye();
}

void TFSimulador::Reconstruye() {
    // Later: the click that got us here may come from a button of the old rows.
    if (QWidget *antiguas = FDesplazable->takeWidget()) {
        // The old rows stay alive until the event loop deletes them, so they are hidden meanwhile.
        antiguas->hide();
        antiguas->deleteLater();
    }
    // These entries point to widgets of the old rows. Left in place, they would let MuestraEstado
    // write to deleted labels.
    FFila.clear();
    FFilas = new QWidget;
    auto *rejilla = new QGridLayout(FFilas);
    FDesplazable->setWidget(FFilas);
    if (!FControlador)
        return;
    int fila = 0;
    for (const std::int16_t n : FControlador->Bombas()) {
        TFila f;
        const QString sufijo = QString::number(n);
        rejilla->addWidget(new QLabel(QStringLiteral("Bomba %1").arg(n), FFilas), fila, 0);
        f.Manguera = new QSpinBox(FFilas);
        f.Manguera->setObjectName(QStringLiteral("Manguera") + sufijo);
        f.Manguera->setPrefix(QStringLiteral("Manguera "));
        // A pump with no nozzles still gets the valid range 1 to 1.
        f.Manguera->setRange(1, std::max(1, FControlador->NumeroMangueras(n)));
        rejilla->addWidget(f.Manguera, fila, 1);
        f.Litros = new QDoubleSpinBox(FFilas);
        f.Litros->setObjectName(QStringLiteral("Litros") + sufijo);
        f.Litros->setRange(0.01, 1000.0);
        f.Litros->setValue(5.0);
        f.Litros->setSuffix(QStringLiteral(" L"));
        rejilla->addWidget(f.Litros, fila, 2);

        struct TBoton {
            const char *Nombre;
            const char *Texto;
            std::function<std::int16_t()> Accion;
        };
        QSpinBox *manguera = f.Manguera;
        QDoubleSpinBox *litros = f.Litros;
        // A local copy, so that the actions below capture this guarded pointer and not the window.
        // They use it unchecked; the click handler tests it before calling them.
        QPointer<TControladorSimulado> c = FControlador;
        const TBoton botones[] = {
            {"Levantar", "Levantar",
             [=] { return c->LevantaManguera(n, static_cast<std::int16_t>(manguera->value())); }},
            {"Despachar", "Despachar", [=] { return c->Despacha(n, litros->value()); }},
            {"Colgar", "Colgar", [=] { return c->CuelgaManguera(n); }},
            {"Fallar", "Fallar", [=] { return c->FallaBomba(n); }},
            {"Recuperar", "Recuperar", [=] { return c->RecuperaBomba(n); }},
            {"Atascar", "Venta atascada",
             [=] {
                 return c->HazVentaAtascada(n, static_cast<std::int16_t>(manguera->value()),
                                            litros->value());
             }},
        };
        // Columns 0 to 2 hold the name, nozzle and litres; the six buttons take 3 to 8, which
        // leaves 9 for the state label.
        int columna = 3;
        for (const TBoton &b : botones) {
            auto *boton = new QPushButton(QString::fromLatin1(b.Texto), FFilas);
            boton->setObjectName(QString::fromLatin1(b.Nombre) + sufijo);
            const QString accion = QString::fromLatin1(b.Texto);
            auto hacer = b.Accion;
            // The spin boxes that `hacer` reads share the button's parent, so they go when it
            // goes. The action runs before Informa is entered, so state signals it emits directly
            // are handled before the outcome is shown.
            connect(boton, &QPushButton::clicked, this, [this, n, accion, hacer, c] {
                if (c)
                    Informa(n, accion, hacer());
            });
            rejilla->addWidget(boton, fila, columna++);
        }
        // Asked for here because the signal reports changes, not the state a pump is already in.
        f.Estado = new QLabel(NombreEstado(FControlador->EstadoDe(n)), FFilas);
        f.Estado->setObjectName(QStringLiteral("Estado") + sufijo);
        f.Estado->setMinimumWidth(110);
        rejilla->addWidget(f.Estado, fila, columna);
        FFila[n] = f;
        ++fila;
    }
    // A widget put into a scroll area that is already visible stays hidden until shown explicitly.
    FFilas->show();
}

QSize TFSimulador::sizeHint() const {
    // The scroll area's own hint is capped at a few rows; the window wants them all.
    const QMargins m = layout()->contentsMargins();
    const QSize filas = FFilas->sizeHint();
    const QSize resultado = FResultado->sizeHint();
    return QSize(std::max(filas.width(), resultado.width()) + m.left() + m.right(),
                 filas.height() + layout()->spacing() + resultado.height() + m.top() + m.bottom());
}

void TFSimulador::ColocaJuntoA(const QWidget *principal, QRect disponible) {
    if (disponible.isNull())
        disponible = principal->screen()->availableGeometry();
    // Our frame will be as the main window's: the window system frames both alike.
    const QRect fuera = principal->frameGeometry(), dentro = principal->geometry();
    // QRect edges are inclusive, so plain differences give the frame's thickness. A frame from
    // 100,70 to 901,700 around contents from 101,100 to 900,699 gives margins of 1, 30, 1 and 1.
    const QMargins marco(dentro.left() - fuera.left(), dentro.top() - fuera.top(),
                         fuera.right() - dentro.right(), fuera.bottom() - dentro.bottom());
    QSize tamano = sizeHint().grownBy(marco);
    // Rows cut short bring a scroll bar, which takes room from the other direction.
    const int barra = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // The order matters: the width test below sees the width with the vertical bar already added,
    // so a station too tall for the screen may need the horizontal bar as well.
    if (tamano.height() > disponible.height())
        tamano.rwidth() += barra;
    if (tamano.width() > disponible.width())
        tamano.rheight() += barra;
    // setGeometry takes the contents without the frame, whereas the place was worked out with it.
    setGeometry(LugarSimulador(disponible, fuera, tamano).marginsRemoved(marco));
}

// The two texts go in with a single arg call, so neither is searched for place markers. Pump 3
// lifted without error reads "Bomba 3, Levantar: Operacion correcta".
void TFSimulador::Informa(std::int16_t bomba, const QString &accion, std::int16_t codigo) {
    FResultado->setText(
        QStringLiteral("Bomba %1, %2: %3").arg(bomba).arg(accion, TextoResultado(codigo)));
}

void TFSimulador::MuestraEstado(std::int16_t bomba) {
    // The pump's state now, not the one the signal carries: a handler called before us may
    // already have moved the pump on, and its newer change reached us first.
    auto f = FFila.find(bomba);
    if (f != FFila.end() && FControlador)
        f->second.Estado->setText(NombreEstado(FControlador->EstadoDe(bomba)));
}

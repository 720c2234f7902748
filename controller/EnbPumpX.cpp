/*
 * Links a pump number to a session in two directions. Calls go down through Backend(), which finds
 * the session afresh and passes FNumber along; controller signals come up through the connections
 * made in Conecta, which drop those of other pumps, update the cached FVista and pass the event
 * on. Painting reads that cache alone and never asks the controller. Until a nonzero number is
 * set, state changes and clicks are ignored.
 */
#include "controller/EnbPumpX.h"

#include "controller/ResultadosControlador.h"

#include <QLocale>
#include <QPainter>

TEnbPumpX::TEnbPumpX(QWidget *parent) : QWidget(parent) { setAutoFillBackground(true); }

// An unset dispatch ends in the EOleError here; a session whose controller has gone throws from
// Controlador() instead.
TControlador &TEnbPumpX::Backend() {
    TEnbSessionX *sesion = FDispatch.Sesion();
    if (!sesion)
        throw EOleError(QStringLiteral(
            "El control de bomba no tiene sesion: asigne SessionDispatch antes de usarlo"));
    return sesion->Controlador();
}

void TEnbPumpX::Conecta(TControlador *controlador) {
    // Connecting twice to one controller would deliver each event twice.
    if (FConectado == controlador)
        return;
    // Drops every connection from the old controller to this widget, the lambdas included, because
    // they were made with this as their context object.
    if (FConectado)
        disconnect(FConectado, nullptr, this, nullptr);
    FConectado = controlador;
    if (!controlador)
        return;
    connect(controlador, &TControlador::CambioEstadoBomba, this, &TEnbPumpX::AlCambiarEstado);
    connect(controlador, &TControlador::EntregaActualCambio, this, [this](std::int16_t bomba) {
        if (bomba != FNumber)
            return;
        // The view is refreshed before the event goes out, so the cache is already current when
        // handlers run.
        Redibuja();
        emit OnCurrentDeliveryEvent(this, bomba);
    });
    connect(controlador, &TControlador::PilaEntregasCambio, this, [this](std::int16_t bomba) {
        if (bomba == FNumber)
            emit OnDeliveryStackEvent(this, bomba);
    });
    connect(controlador, &TControlador::TotalCorriente, this,
            [this](std::int16_t bomba, double volumen, double importe) {
                if (bomba != FNumber)
                    return;
                // Running totals carry their own figures, so just these two fields change and the
                // controller is not asked for a whole view.
                FVista.Volumen = volumen;
                FVista.Importe = importe;
                update();
                emit OnRunningTotalEvent(this, bomba, volumen, importe);
            });
}

void TEnbPumpX::SetSessionDispatch(const TSessionDispatch &Dispatch) {
    // Record the call with the backend of the new session (an empty dispatch has none).
    TEnbSessionX *sesion = Dispatch.Sesion();
    // Controlador() can throw; as it runs before the assignments below, the previous session and
    // connections then stay in place.
    if (sesion)
        sesion->Controlador().SetSessionDispatch(FNumber);
    FDispatch = Dispatch;
    Conecta(sesion ? &sesion->Controlador() : nullptr);
}

void TEnbPumpX::SetNumber(std::int16_t Valor) {
    // The backend goes first: if it throws, FNumber and the picture keep the old pump.
    Backend().SetNumber(Valor);
    FNumber = Valor;
    Redibuja();
}

// The forwards from here on keep no answers of their own; before SetNumber they pass pump 0.
std::int16_t TEnbPumpX::Number() { return Backend().Number(FNumber); }
TVariante TEnbPumpX::CurrentDelivery() { return Backend().CurrentDelivery(FNumber); }
std::int16_t TEnbPumpX::ReservedState() { return Backend().ReservedState(FNumber); }
void TEnbPumpX::SetPopupEnabled(bool Valor) { Backend().SetPopupEnabled(FNumber, Valor); }
void TEnbPumpX::SetBeepEnabled(bool Valor) { Backend().SetBeepEnabled(FNumber, Valor); }
void TEnbPumpX::SetTouchScreen(bool Valor) { Backend().SetTouchScreen(FNumber, Valor); }
std::int16_t TEnbPumpX::CurrentHose() { return Backend().CurrentHose(FNumber); }
std::int16_t TEnbPumpX::CurrentLevel() { return Backend().CurrentLevel(FNumber); }
void TEnbPumpX::SetQuickSaleSelect(bool Valor) { Backend().SetQuickSaleSelect(FNumber, Valor); }
void TEnbPumpX::SetQuickAuthorise(bool Valor) { Backend().SetQuickAuthorise(FNumber, Valor); }
std::int16_t TEnbPumpX::Authorise() { return Backend().Authorise(FNumber); }

std::int16_t TEnbPumpX::Preauthorise(std::int16_t Tipo, Currency Limite, std::int16_t Nivel,
                                     std::int16_t Mascara) {
    return Backend().Preauthorise(FNumber, Tipo, Limite, Nivel, Mascara);
}

std::int16_t TEnbPumpX::CancelReserve() { return Backend().CancelReserve(FNumber); }
std::int16_t TEnbPumpX::Reserve() { return Backend().Reserve(FNumber); }

// There is one handler at a time: a new one replaces the last, and an empty function turns the
// event off.
void TEnbPumpX::SetOnStateChangeEvent(TEnbPumpXStateChangeEvent Handler) {
    FOnStateChangeEvent = std::move(Handler);
}

void TEnbPumpX::AlCambiarEstado(std::int16_t bomba, std::int16_t estado) {
    // The zero test keeps a control without a number from reacting to an event for pump 0.
    if (bomba != FNumber || FNumber == 0)
        return;
    Redibuja();
    // Must follow Redibuja, which overwrites the whole of FVista; the state carried by the event
    // wins. Since update() only schedules the paint, this value is the one drawn.
    FVista.Estado = estado;
    if (FOnStateChangeEvent)
        FOnStateChangeEvent(this, FNumber, estado);
}

void TEnbPumpX::Redibuja() {
    // Without a controller or number the last view stays on screen.
    if (FConectado && FNumber != 0)
        FVista = FConectado->Vista(FNumber);
    update();
}

QSize TEnbPumpX::sizeHint() const { return {112, 120}; }

void TEnbPumpX::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // The outline of drawRect reaches one pixel past the width, hence -3 against 2. At width 112
    // it runs from x = 2 to 109, leaving two pixels on both sides.
    const QRect r = rect().adjusted(2, 2, -3, -3);
    p.fillRect(rect(), QColor(0, 0, 64));
    p.setPen(QColor(200, 200, 200));
    p.drawRect(r);
    p.setPen(Qt::white);
    QFont grande = font();
    grande.setBold(true);
    grande.setPixelSize(22);
    p.setFont(grande);
    // The height is split in fifths: two for the number, one each for state, volume and amount. At
    // the hinted height of 120, alto is 115, so the rows start 0, 46, 69 and 92 below the top.
    const int alto = r.height();
    p.drawText(QRect(r.left(), r.top() + 2, r.width(), alto * 2 / 5), Qt::AlignCenter,
               QString::number(FNumber));
    QFont chica = font();
    chica.setPixelSize(11);
    p.setFont(chica);
    p.setPen(QColor(255, 255, 0));
    p.drawText(QRect(r.left(), r.top() + alto * 2 / 5, r.width(), alto / 5), Qt::AlignCenter,
               NombreEstado(FVista.Estado));
    p.setPen(QColor(0, 255, 0));
    const QLocale local;
    p.drawText(QRect(r.left() + 4, r.top() + alto * 3 / 5, r.width() - 8, alto / 5),
               Qt::AlignRight | Qt::AlignVCenter,
               local.toString(FVista.Volumen, 'f', 2) + QStringLiteral(" L"));
    p.drawText(QRect(r.left() + 4, r.top() + alto * 4 / 5, r.width() - 8, alto / 5),
               Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("$ ") + local.toString(FVista.Importe, 'f', 2));
}

void TEnbPumpX::mousePressEvent(QMouseEvent *event) {
    QWidget::mousePressEvent(event);
    if (FNumber == 0)
        return;
    emit OnControlSelected(this, FNumber);
    // Also raised on the session, so one listener there can follow the clicks of all its pump
    // controls. Without a session just the control's own signal goes out.
    if (TEnbSessionX *sesion = FDispatch.Sesion())
        emit sesion->OnPumpSelectedEvent(sesion, FNumber);
}

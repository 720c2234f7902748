#pragma once
// Our stand-in for the controller vendor's pump control: a widget that draws its pump
// (number, state name, the sale's volume and amount) and forwards every member to the
// backend of its session. SessionDispatch must be set before Number.
#include "controller/Controlador.h"
#include "controller/EnbSessionX.h"

#include <QWidget>
#include <cstdint>
#include <functional>

class TEnbPumpX;

using TEnbPumpXStateChangeEvent =
    std::function<void(QObject *Sender, std::int16_t Number, std::int16_t NewState)>;

class TEnbPumpX : public QWidget {
    Q_OBJECT

public:
    explicit TEnbPumpX(QWidget *parent = nullptr);

    // By reference: the control keeps the session's dispatch interface.
    void SetSessionDispatch(const TSessionDispatch &Dispatch);
    // Throws EOleError when no session was set.
    void SetNumber(std::int16_t Valor);
    std::int16_t Number();

    TVariante CurrentDelivery();
    std::int16_t ReservedState();
    void SetPopupEnabled(bool Valor);
    void SetBeepEnabled(bool Valor);
    void SetTouchScreen(bool Valor);
    std::int16_t CurrentHose();
    std::int16_t CurrentLevel();
    void SetQuickSaleSelect(bool Valor);
    void SetQuickAuthorise(bool Valor);
    std::int16_t Authorise();
    std::int16_t Preauthorise(std::int16_t Tipo, Currency Limite, std::int16_t Nivel,
                              std::int16_t Mascara);
    std::int16_t CancelReserve();
    std::int16_t Reserve();

    void SetOnStateChangeEvent(TEnbPumpXStateChangeEvent Handler);
    const TEnbPumpXStateChangeEvent &OnStateChangeEvent() const { return FOnStateChangeEvent; }

    QSize sizeHint() const override;

signals:
    // The events that the system does not handle.
    void OnCurrentDeliveryEvent(QObject *ASender, std::int16_t Number);
    void OnDeliveryStackEvent(QObject *ASender, std::int16_t Number);
    void OnRunningTotalEvent(QObject *ASender, std::int16_t Number, double Volume, double Value);
    void OnDeliveryItemSelected(QObject *ASender, std::int16_t Number);
    void OnControlSelected(QObject *ASender, std::int16_t Number);
    void OnDeliveryStackedEvent(QObject *ASender, std::int16_t Number);
    void OnLoadPopup(QObject *ASender, std::int16_t Number);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    TControlador &Backend();
    void Conecta(TControlador *controlador);
    void AlCambiarEstado(std::int16_t bomba, std::int16_t estado);
    void Redibuja();

    TSessionDispatch FDispatch;
    QPointer<TControlador> FConectado;
    std::int16_t FNumber = 0;
    TVistaBomba FVista;
    TEnbPumpXStateChangeEvent FOnStateChangeEvent;
};

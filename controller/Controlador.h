#pragma once
// The backend behind the two controls. TEnbSessionX and TEnbPumpX hold no logic of their
// own: every member call and property write goes here, pump calls with the pump number,
// so that a test double can record the order of calls, force results and throw. The
// simulated controller (ControladorSimulado.h) is the real implementation; the scripted
// double (tests/dobles/ControladorGuion.h) serves tests.
#include "controller/Currency.h"
#include "controller/Variante.h"

#include <QObject>
#include <QString>
#include <cstdint>

class TEnbSessionX;

// What a pump control draws: its state and the sale in progress (or the last one).
struct TVistaBomba {
    std::int16_t Estado = 0;
    double Volumen = 0.0;
    double Importe = 0.0;
};

class TControlador : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Session members; `sesion` tells the calling session (its terminal) apart.
    virtual std::int16_t Logon(TEnbSessionX *sesion, std::int32_t argumento) = 0;
    virtual QString ResultText(TEnbSessionX *sesion, std::int16_t codigo) = 0;
    virtual std::int16_t Synchronise(TEnbSessionX *sesion) = 0;
    virtual void Refresh(TEnbSessionX *sesion) = 0;
    virtual std::int16_t StopAll(TEnbSessionX *sesion) = 0;
    virtual std::int16_t AuthoriseAll(TEnbSessionX *sesion) = 0;
    virtual std::int32_t TerminalID(TEnbSessionX *sesion) = 0;
    virtual std::int16_t NumberOfPumps(TEnbSessionX *sesion) = 0;
    virtual void SetSelectedPump(TEnbSessionX *sesion, std::int16_t bomba) = 0;
    virtual std::int16_t NumberOfTanks(TEnbSessionX *sesion) = 0;
    virtual void SetRunningTotalOn(TEnbSessionX *sesion, bool activo) = 0;
    virtual std::int16_t NumberOfLoops(TEnbSessionX *sesion) = 0;
    // A session going away (no call of the vendor's interface; nothing to record).
    virtual void Desconecta(TEnbSessionX *sesion) { Q_UNUSED(sesion) }

    // Pump members; `bomba` is the control's Number at the time of the call (0 before it
    // was set).
    virtual void SetSessionDispatch(std::int16_t bomba) = 0;
    virtual void SetNumber(std::int16_t bomba) = 0;
    virtual std::int16_t Number(std::int16_t bomba) = 0;
    virtual TVariante CurrentDelivery(std::int16_t bomba) = 0;
    virtual std::int16_t ReservedState(std::int16_t bomba) = 0;
    virtual void SetPopupEnabled(std::int16_t bomba, bool valor) = 0;
    virtual void SetBeepEnabled(std::int16_t bomba, bool valor) = 0;
    virtual void SetTouchScreen(std::int16_t bomba, bool valor) = 0;
    virtual std::int16_t CurrentHose(std::int16_t bomba) = 0;
    virtual std::int16_t CurrentLevel(std::int16_t bomba) = 0;
    virtual void SetQuickSaleSelect(std::int16_t bomba, bool valor) = 0;
    virtual void SetQuickAuthorise(std::int16_t bomba, bool valor) = 0;
    virtual std::int16_t Authorise(std::int16_t bomba) = 0;
    virtual std::int16_t Preauthorise(std::int16_t bomba, std::int16_t tipo, Currency limite,
                                      std::int16_t nivel, std::int16_t mascara) = 0;
    virtual std::int16_t CancelReserve(std::int16_t bomba) = 0;
    virtual std::int16_t Reserve(std::int16_t bomba) = 0;

    // For drawing only (not a member of the vendor's interface; never recorded).
    virtual TVistaBomba Vista(std::int16_t bomba) {
        Q_UNUSED(bomba)
        return {};
    }

signals:
    // Pump events; the pump controls pick those of their own Number.
    void CambioEstadoBomba(std::int16_t bomba, std::int16_t estado);
    void EntregaActualCambio(std::int16_t bomba);
    void PilaEntregasCambio(std::int16_t bomba);
    void TotalCorriente(std::int16_t bomba, double volumen, double importe);
    // Session events; every session of this backend receives them.
    void ErrorServidor(std::int16_t codigo);
    void MensajeServidor(std::int16_t tipo, std::int16_t nivel, std::int16_t tipoDispositivo,
                         std::int32_t idDispositivo, std::int32_t numeroDispositivo,
                         const QString &texto);
    void NotificacionCliente(std::int32_t id);
    void EstadoDescargaOPT(std::int32_t opt, std::int16_t estado);
};

#pragma once
// The position window bound to one pump of the controller: it owns the pump control that
// fills it, authorizes, reserves and pre-authorizes, reads, locks and clears sales, and in
// mode 1 runs the automatic sale cycle on the pump's state changes.
#include "controller/EnbPumpX.h"
#include "controller/EnbSessionX.h"
#include "positions/UPosCarga.h"

#include <QPointer>
#include <QString>
#include <cstdint>

class QAction;
class QMenu;

// Mask with the bit of a hose (bit 0 for hose 1); 0 for a hose outside 1..8.
std::int16_t MascaraManguera(std::int16_t Manguera);

class TFPosCargaEnabler : public TFPosCarga {
    Q_OBJECT
public:
    TFPosCargaEnabler(QWidget *AOwner, std::int16_t ANumero, std::int32_t AEstacion,
                      std::int32_t ADato3, std::int32_t APosicion, std::int32_t ADato5,
                      std::int32_t ADato6, std::int32_t AModo, std::int32_t AEstado,
                      double AImporte, double AVolumen, TEnbSessionX *ASesion,
                      TEnbPumpXStateChangeEvent AOnCambioEstado);

    void Refresca() override;
    bool ProcesaEventoLocal(TEventoTelvo *Evento) override;
    bool ProcesaEventoFuera(TEventoTelvo *Evento) override;
    virtual bool HayVentaActual();

    std::int32_t VerificaResultado(std::int32_t Codigo, const QString &Operacion);
    bool AutorizaVenta();
    bool AutorizaVentaPreAut(double Importe);
    bool leeVentaActual(bool Borrar);
    bool leeVentaActualPreAut(bool Borrar);

    void LeerVenta1Click(QObject *Sender);
    void LeeryeliminarventaPreAut1Click(QObject *Sender);
    void AutorizaVenta1Click(QObject *Sender);
    void AutorizaPreAut1Click(QObject *Sender);

    // Components of this layout, in their declared order.
    QMenu *PopupMenuPCE;
    QAction *Leerventa1;
    QAction *AutorizaVenta1;
    QAction *AutorizaPreAut1;
    QAction *LeeryeliminarventaPreAut1;

    TEnbPumpX *FEnbPumpX = nullptr;

protected:
    std::int32_t FUltimoResultado = 0;
    QPointer<TEnbSessionX> FSesion;

private:
    void CreaMenuVentas();
    TEnbSessionX &Sesion() const;
    QString LineaVenta(const QString &Prefijo) const;
    void PreAutoriza();
    void FinDeVenta();

    // The window's own hold on the session's dispatch interface, kept for its lifetime.
    TSessionDispatch FDispatchSesion;
};

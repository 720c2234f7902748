/*
 * Drives one pump through its control and keeps the window's amount, volume, price and hose total
 * from the last sale read. Results of pump and sale commands pass through VerificaResultado, which
 * logs them and remembers the code; PreAutoriza later reads that code to decide on a retry. In the
 * automatic cycle FEstado is 0 or 10 while idle, 1 when ready to pre-authorize and 7 during a
 * sale, and ProcesaEventoLocal moves it along. The menu commands use the same operations by hand
 * and leave FEstado alone. The authorizing and reading methods catch standard exceptions, log them
 * and answer false.
 */
#include "positions/UFPosCargaEnabler.h"

#include "controller/Currency.h"
#include "controller/ResultadosControlador.h"
#include "controller/Variante.h"
#include "positions/UEventoTelvo.h"
#include "support/UtilStr.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLayout>
#include <QMenu>

#include <exception>

namespace {

const double ImporteCiclo = 9999.0;
// The success text in AutorizaPreAut1Click spells out this 10, so change both together.
const double ImporteMenu = 10.0;

QString Mensaje(const std::exception &e) { return QString::fromUtf8(e.what()); }

} // namespace

// Shifts 1 left by the hose number less one: hose 3 gives 1 << 2 = 4, hose 8 gives 128. The range
// check keeps the shift count from going negative and the mask within one byte.
std::int16_t MascaraManguera(std::int16_t Manguera) {
    if (Manguera < 1 || Manguera > 8)
        return 0;
    return static_cast<std::int16_t>(1 << (Manguera - 1));
}

// ---------------------------------------------------------------------------------------

TFPosCargaEnabler::TFPosCargaEnabler(QWidget *AOwner, std::int16_t ANumero, std::int32_t AEstacion,
                                     std::int32_t ADato3, std::int32_t APosicion,
                                     std::int32_t ADato5, std::int32_t ADato6, std::int32_t AModo,
                                     std::int32_t AEstado, double AImporte, double AVolumen,
                                     TEnbSessionX *ASesion,
                                     TEnbPumpXStateChangeEvent AOnCambioEstado)
    // 1. The base creation with this layout's changes (an ordinary caption bar, the system's
    // window-text colour); its menu follows at once.
    : TFPosCarga(
          TDiseno{TBorde::Sencillo, QApplication::palette().color(QPalette::WindowText), false},
          AOwner, AEstacion, ADato3, APosicion, ADato5, ADato6, AModo, AEstado, AImporte,
          AVolumen) {
    // PopupMenuPCE has no initial value, so it must be created before step 2 hands it to
    // AgregaMenu.
    CreaMenuVentas();

    // 2.
    AgregaMenu(PopupMenuPCE);
    // 3.
    FEnbPumpX = new TEnbPumpX(this);
    // 4., 5.
    FSesion = ASesion;
    // Throwing here is no leak: the menu and the pump control are already children of the window,
    // and the base destructor deletes them.
    if (!ASesion)
        throw EOleError(QStringLiteral("TFPosCargaEnabler: no hay control de sesion"));
    FDispatchSesion = ASesion->SessionDispatch();
    // 6. before 7.
    FEnbPumpX->SetSessionDispatch(FDispatchSesion);
    FEnbPumpX->SetNumber(ANumero);
    // 8., 9.: the control takes the room under the mode and state boxes.
    FEnbPumpX->setVisible(true);
    layout()->addWidget(FEnbPumpX);
    // The cast holds only while the base class gives the window a QBoxLayout. The stretch factor
    // of 1 gives the pump control a claim on the spare room.
    static_cast<QBoxLayout *>(layout())->setStretchFactor(FEnbPumpX, 1);
    // 10.
    FEnbPumpX->SetPopupEnabled(false);
    FEnbPumpX->SetTouchScreen(false);
    FEnbPumpX->SetBeepEnabled(false);
    FEnbPumpX->SetQuickAuthorise(false);
    FEnbPumpX->SetQuickSaleSelect(false);
    // 11.: created with the window as its parent already.
    if (FEnbPumpX->parentWidget() != this)
        FEnbPumpX->setParent(this);
    // 12.
    FEnbPumpX->SetOnStateChangeEvent(std::move(AOnCambioEstado));
    // 13.
    Image1->hide();
    // The layout's window is visible, and shows with all of its components.
    setVisible(true);
}

// The window owns the menu and the menu owns its actions, so nothing here is deleted by hand. That
// ownership also keeps the bare this in the click lambdas valid, as the actions go no later than
// the window. The menu shows the actions in the order of the addAction calls, which differs from
// the declared order.
void TFPosCargaEnabler::CreaMenuVentas() {
    PopupMenuPCE = new QMenu(this);
    PopupMenuPCE->setObjectName(QStringLiteral("PopupMenuPCE"));
    auto item = [this](const char *nombre, const char *texto) {
        auto *a = new QAction(QString::fromLatin1(texto), PopupMenuPCE);
        a->setObjectName(QString::fromLatin1(nombre));
        return a;
    };
    Leerventa1 = item("Leerventa1", "Leer y eliminar venta");
    AutorizaVenta1 = item("AutorizaVenta1", "Autoriza Venta");
    AutorizaPreAut1 = item("AutorizaPreAut1", "Autoriza PreAut");
    LeeryeliminarventaPreAut1 = item("LeeryeliminarventaPreAut1", "Leer y eliminar venta PreAut");

    PopupMenuPCE->addAction(Leerventa1);
    PopupMenuPCE->addAction(LeeryeliminarventaPreAut1);
    PopupMenuPCE->addAction(AutorizaVenta1);
    PopupMenuPCE->addAction(AutorizaPreAut1);

    PonOnClick(Leerventa1, [this](QObject *s) { LeerVenta1Click(s); });
    PonOnClick(LeeryeliminarventaPreAut1,
               [this](QObject *s) { LeeryeliminarventaPreAut1Click(s); });
    PonOnClick(AutorizaVenta1, [this](QObject *s) { AutorizaVenta1Click(s); });
    PonOnClick(AutorizaPreAut1, [this](QObject *s) { AutorizaPreAut1Click(s); });
}

// FSesion is a QPointer, which turns null by itself when the session object is destroyed.
TEnbSessionX &TFPosCargaEnabler::Sesion() const {
    // The session is not ours; should it be gone, the call fails like any control call.
    if (!FSesion)
        throw EOleError(QStringLiteral("El control de sesion ya no existe"));
    return *FSesion;
}

void TFPosCargaEnabler::Refresca() { TFPosCarga::Refresca(); }

bool TFPosCargaEnabler::ProcesaEventoFuera(TEventoTelvo *) { return false; }

// Returns the code unchanged, so a call can be wrapped in place. The code is stored before the
// text is fetched, because Sesion() throws when the session is gone; callers therefore keep this
// inside their try blocks. A code of 5 from Authorise is logged as "Autorizando:5:" followed by
// the session's text for 5. Only the text lookup narrows the code to 16 bits.
std::int32_t TFPosCargaEnabler::VerificaResultado(std::int32_t Codigo, const QString &Operacion) {
    FUltimoResultado = Codigo;
    const QString linea = Operacion + QStringLiteral(":") + QString::number(Codigo) +
                          QStringLiteral(":") +
                          Sesion().ResultText(static_cast<std::int16_t>(Codigo));
    if (Codigo == Resultado::Correcto)
        BitacoraDetalle(linea);
    else
        BitacoraError(linea);
    return Codigo;
}

bool TFPosCargaEnabler::AutorizaVenta() {
    try {
        const std::int32_t codigo =
            VerificaResultado(FEnbPumpX->Authorise(), QStringLiteral("Autorizando"));
        if (codigo != Resultado::Correcto)
            return false;
        // Cleared only after the pump has accepted, so a refusal leaves the last figures in place.
        FImporte = 0;
        FVolumen = 0;
        return true;
    } catch (const std::exception &e) {
        BitacoraError(QStringLiteral("AutorizaVenta ") + Mensaje(e));
        return false;
    }
}

// Reserves the pump, then pre-authorizes it up to Importe for the current hose alone. Without a
// current hose nothing is sent to the pump.
bool TFPosCargaEnabler::AutorizaVentaPreAut(double Importe) {
    try {
        const std::int16_t manguera = FEnbPumpX->CurrentHose();
        if (manguera <= 0) {
            BitacoraError(QStringLiteral("Error AutorizaVentaPreAut Hose=") +
                          QString::number(manguera));
            return false;
        }
        const std::int16_t mascara = MascaraManguera(manguera);
        const std::int16_t nivel = FEnbPumpX->CurrentLevel();

        const std::int32_t reserva =
            VerificaResultado(FEnbPumpX->Reserve(), QStringLiteral("Reservando para preaut"));
        // Only these two reservation results end the attempt. After any other, the answer to
        // Preauthorise decides, and that is the code FUltimoResultado is left with.
        if (reserva == Resultado::NoReservable || reserva == Resultado::YaReservada)
            return false;

        const Currency limite = Currency::FromDouble(Importe);
        // The level is cut to its low byte: 0x0102 would be sent as 2.
        const std::int32_t codigo = VerificaResultado(
            FEnbPumpX->Preauthorise(TipoPreaut::Importe, limite,
                                    static_cast<std::int16_t>(nivel & 0xFF), mascara),
            QStringLiteral("Autorizando preAut"));
        if (codigo != Resultado::Correcto)
            return false;
        FImporte = 0;
        FVolumen = 0;
        return true;
    } catch (const std::exception &e) {
        BitacoraError(QStringLiteral("AutorizaVentaPreAut ") + Mensaje(e));
        return false;
    }
}

// Reads the pump's current sale into the window's fields and, with Borrar, locks and clears it.
// False means no sale, a failed call or a refused lock or clear. In the last two cases the fields
// already hold the sale, since they are filled before the lock is asked for.
bool TFPosCargaEnabler::leeVentaActual(bool Borrar) {
    try {
        // Reset first, so that a missing sale or an early failure cannot pass off the previous
        // sale's figures as new. The price falls back to 1.0, not 0.
        FImporte = 0;
        FVolumen = 0;
        FPrecio = 1.0;
        FTotalManguera = 0;
        const TVariante venta = FEnbPumpX->CurrentDelivery();
        if (venta.EsVacia())
            return false;
        FImporte = venta.Invoca(QStringLiteral("value")).ADouble();
        FVolumen = venta.Invoca(QStringLiteral("volume")).ADouble();
        const TVariante manguera = venta.Invoca(QStringLiteral("hose"));
        if (!manguera.EsVacia())
            FTotalManguera = manguera.Invoca(QStringLiteral("VolumeTotal")).ADouble();
        // Asked of an empty hose too: that call fails and is reported below.
        const TVariante producto = manguera.Invoca(QStringLiteral("grade"));
        if (!producto.EsVacia())
            FPrecio =
                producto.Invoca(QStringLiteral("Price"), {TVariante(std::int32_t(1))}).ADouble();
        if (!Borrar)
            return true;

        const std::int32_t bloqueo = VerificaResultado(
            venta.Invoca(QStringLiteral("GetLock"), {TVariante(Sesion().TerminalID())}).AEntero(),
            QStringLiteral("Bloqueando registro de venta"));
        // A sale already locked does not stop the clearing; the result of Clear then decides.
        if (bloqueo != Resultado::Correcto && bloqueo != Resultado::YaBloqueada)
            return false;
        const std::int32_t borrado = VerificaResultado(
            venta.Invoca(QStringLiteral("Clear"), {TVariante(Sesion().TerminalID())}).AEntero(),
            QStringLiteral("Borrar Venta"));
        return borrado == Resultado::Correcto;
    } catch (const std::exception &e) {
        BitacoraError(QStringLiteral("leeVentaActual ") + Mensaje(e));
        return false;
    }
}

// The counterpart of leeVentaActual for pre-authorized sales. It first drops a leftover
// reservation, clears without taking a lock, and treats the absence of a sale as success, with
// amount and volume at 0.
bool TFPosCargaEnabler::leeVentaActualPreAut(bool Borrar) {
    try {
        FImporte = 0;
        FVolumen = 0;
        FPrecio = 1.0;
        FTotalManguera = 0;
        const std::int16_t reservado = FEnbPumpX->ReservedState();
        // A reservation in one of these three states is left alone. In any other it is cancelled,
        // and a refused cancellation is only logged: the sale is read all the same.
        if (reservado != EstadoReserva::Libre && reservado != EstadoReserva::EnDespacho &&
            reservado != EstadoReserva::VentaPendiente) {
            const std::int32_t codigo = VerificaResultado(
                FEnbPumpX->CancelReserve(), QStringLiteral("Cancelando Reservacion pendiente "));
            if (codigo != Resultado::Correcto)
                BitacoraError(QStringLiteral("Error cancelando ReservedState:") +
                              QString::number(FEnbPumpX->ReservedState()));
        }
        const TVariante venta = FEnbPumpX->CurrentDelivery();
        if (venta.EsVacia())
            return true;
        FImporte = venta.Invoca(QStringLiteral("value")).ADouble();
        FVolumen = venta.Invoca(QStringLiteral("volume")).ADouble();
        const TVariante manguera = venta.Invoca(QStringLiteral("hose"));
        const TVariante producto = manguera.Invoca(QStringLiteral("grade"));
        if (!producto.EsVacia())
            FPrecio =
                producto.Invoca(QStringLiteral("Price"), {TVariante(std::int32_t(1))}).ADouble();
        if (!manguera.EsVacia())
            FTotalManguera = manguera.Invoca(QStringLiteral("VolumeTotal")).ADouble();
        if (!Borrar)
            return true;

        const std::int32_t borrado = VerificaResultado(
            venta.Invoca(QStringLiteral("clearPreauth"), {TVariante(Sesion().TerminalID())})
                .AEntero(),
            QStringLiteral("Borrar Venta PreAut"));
        return borrado == Resultado::Correcto;
    } catch (const std::exception &e) {
        BitacoraError(QStringLiteral("leeVentaActualPreAut ") + Mensaje(e));
        return false;
    }
}

// A control call that throws counts as no sale and, unlike in the reading methods, leaves no log
// entry.
bool TFPosCargaEnabler::HayVentaActual() {
    try {
        return FEnbPumpX->CurrentDelivery().EsObjeto();
    } catch (const std::exception &) {
        return false;
    }
}

// ----- sale cycle of mode 1 ------------------------------------------------------------

QString TFPosCargaEnabler::LineaVenta(const QString &Prefijo) const {
    // Works from FVolumen and FImporte, so call it after a read and before the next authorization.
    // The prefix must bring its own trailing blank.
    const QChar sep = FormatoLocal.DecimalSeparator;
    return Prefijo + FormatoGeneral(FVolumen, sep) + QStringLiteral("litros, $") +
           FormatoGeneral(FImporte, sep);
}

// Answers whether the event was handled. Codes are 200 plus the pump state. A full round from
// FEstado 0: 204 leads to 1, 205 pre-authorizes and leads to 7, and 203 then closes the sale and
// leads back to 1.
bool TFPosCargaEnabler::ProcesaEventoLocal(TEventoTelvo *Evento) {
    const std::int32_t codigo = Evento->Codigo;
    BitacoraDetalle(QStringLiteral(" Evento  ") + QString::number(codigo));
    switch (FEstado) {
    case 0:
    case 10:
        if (codigo == 203 || codigo == 204) {
            CambiaEstado(1);
            return true;
        }
        break;
    case 1:
        if (codigo == 202) {
            CambiaEstado(10);
            return true;
        }
        if (codigo == 203)
            return true;
        // Handled even when the pre-authorization fails: FEstado then stays 1, and another 205
        // tries again.
        if (codigo == 205) {
            PreAutoriza();
            return true;
        }
        break;
    // During a sale every event is accepted without complaint, but only 203 ends it.
    case 7:
        if (codigo == 203)
            FinDeVenta();
        return true;
    // Goes on to the unknown-event entry below, so an unexpected FEstado leaves two error lines.
    default:
        BitacoraError(QStringLiteral("Error Estado invalido:"));
        break;
    }
    BitacoraError(QStringLiteral(" Evento  Desconocido: ") + QString::number(codigo));
    return false;
}

// Moves to 7 only when the pump accepts. There is a single retry, and if that fails too FEstado is
// not changed.
void TFPosCargaEnabler::PreAutoriza() {
    if (AutorizaVentaPreAut(ImporteCiclo)) {
        CambiaEstado(7);
        return;
    }
    // A finished sale still waiting on the pump: clear it and try once more.
    if (FUltimoResultado == Resultado::VentaPendiente && leeVentaActualPreAut(true)) {
        // Must be logged before the retry, because a successful AutorizaVentaPreAut sets FVolumen
        // and FImporte to 0.
        BitacoraOperacion(LineaVenta(QStringLiteral("Finalizando Venta Pendiente en bomba: ")));
        if (AutorizaVentaPreAut(ImporteCiclo))
            CambiaEstado(7);
    }
}

// Returns to 1 whether or not the sale could be cleared. One left on the pump is picked up by
// PreAutoriza at the next 205, if the pump then answers VentaPendiente.
void TFPosCargaEnabler::FinDeVenta() {
    if (leeVentaActualPreAut(true))
        BitacoraOperacion(LineaVenta(QStringLiteral("Venta finalizada ")));
    CambiaEstado(1);
}

// ----- sale commands -------------------------------------------------------------------

void TFPosCargaEnabler::LeerVenta1Click(QObject *) {
    if (leeVentaActual(true))
        BitacoraOperacion(LineaVenta(QStringLiteral("Venta finalizada ")));
    else
        BitacoraError(QStringLiteral("No hay venta pendiente"));
}

void TFPosCargaEnabler::LeeryeliminarventaPreAut1Click(QObject *) {
    if (leeVentaActualPreAut(true))
        BitacoraOperacion(LineaVenta(QStringLiteral("Venta PreAut finalizada ")));
    else
        BitacoraError(QStringLiteral("No hay venta pendiente"));
}

void TFPosCargaEnabler::AutorizaVenta1Click(QObject *) {
    if (AutorizaVenta())
        BitacoraOperacion(QStringLiteral("Autorizado"));
    else
        BitacoraError(QStringLiteral("No autorizado"));
}

void TFPosCargaEnabler::AutorizaPreAut1Click(QObject *) {
    // A single attempt, without the clearing and retry that PreAutoriza adds.
    if (AutorizaVentaPreAut(ImporteMenu))
        BitacoraOperacion(QStringLiteral("Pre Autorizado 10"));
    else
        BitacoraError(QStringLiteral("Error PreAutorizando"));
}

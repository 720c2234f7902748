/*
 * Runs each pump as a small state machine over its authorization, its lifted nozzle, a running
 * sale and a finished one. The state is not stored but worked out by EstadoDe, and Publica reports
 * it when it differs from the last one reported. A sale starts as soon as both an authorization
 * and a permitted nozzle are there, in either order, and ends on hanging up, failure or a service
 * stop. A finished sale blocks the next one, so a pump never holds a running and a finished sale
 * together. Calls that change a pump check the service and the pump number first, then the pump's
 * condition, and change nothing when they refuse.
 */
#include "controller/ControladorSimulado.h"

#include "controller/ResultadosControlador.h"

#include <cmath>

// The pumps: their states, the forecourt driving and the pump control's members.

namespace {

// Rounds money to cents, halves away from zero: 3.456 gives 345.6, then 346, then 3.46.
double Redondea2(double x) { return std::round(x * 100.0) / 100.0; }

} // namespace

// --- state -------------------------------------------------------------------------------

std::int16_t TControladorSimulado::Verifica(std::int16_t bomba) const {
    // A pump that has run-time state but is no longer in the station is refused too.
    if (!FEnServicio)
        return Resultado::ServidorDetenido;
    if (FEstacion.find(bomba) == FEstacion.end())
        return Resultado::BombaInvalida;
    return Resultado::Correcto;
}

// Creates the record on first use. Each record has its own allocation and is not removed here, so
// a reference stays good while signal handlers touch other pumps.
TControladorSimulado::TBomba &TControladorSimulado::Bomba(std::int16_t bomba) {
    auto &b = FBombas[bomba];
    if (!b)
        b = std::make_unique<TBomba>();
    return *b;
}

// The pointer leads into FEstacion and is good only until the station is read again.
const TControladorSimulado::TMangueraCfg *TControladorSimulado::Manguera(std::int16_t bomba,
                                                                         int numero) const {
    auto b = FEstacion.find(bomba);
    if (b == FEstacion.end())
        return nullptr;
    for (const TMangueraCfg &m : b->second.Mangueras)
        if (m.Numero == numero)
            return &m;
    return nullptr;
}

// Searches by Hose_ID over the whole station, because a finished sale carries that identity and
// the hose may be gone since.
TControladorSimulado::TMangueraCfg *TControladorSimulado::MangueraPorId(int hoseId) {
    for (auto &b : FEstacion)
        for (TMangueraCfg &m : b.second.Mangueras)
            if (m.Id == hoseId)
                return &m;
    return nullptr;
}

// The order of the tests is the priority: stopped service, missing pump, failure, running sale,
// authorization, lifted nozzle. A finished sale has no part in it, so a pump with one waiting
// still reads Inactiva.
std::int16_t TControladorSimulado::EstadoDe(std::int16_t bomba) const {
    if (!FEnServicio)
        return EstadoBomba::Desconocido;
    if (FEstacion.find(bomba) == FEstacion.end())
        return EstadoBomba::NoInstalada;
    // A pump nobody has touched has no record yet, and reading the state must not create one.
    auto it = FBombas.find(bomba);
    if (it == FBombas.end())
        return EstadoBomba::Inactiva;
    const TBomba &b = *it->second;
    if (b.Falla)
        return EstadoBomba::NoResponde;
    if (b.EnCurso) {
        if (b.Suspendida)
            return EstadoBomba::Suspendida;
        return b.EnCurso->Tipo == TVenta::TTipo::Preautorizada ? EstadoBomba::DespachoPreaut
                                                               : EstadoBomba::DespachoPospago;
    }
    switch (b.Autorizacion) {
    case TBomba::TAutorizacion::Preautorizada:
        return EstadoBomba::Preautorizada;
    case TBomba::TAutorizacion::Reservada:
        return EstadoBomba::ReservadaPreaut;
    case TBomba::TAutorizacion::Pospago:
        return EstadoBomba::Autorizada;
    case TBomba::TAutorizacion::Ninguna:
        break;
    }
    // Llamando appears only without an authorization. A pre-authorized pump whose lifted nozzle is
    // outside the mask still reads Preautorizada.
    return b.Levantada ? EstadoBomba::Llamando : EstadoBomba::Inactiva;
}

void TControladorSimulado::Publica(std::int16_t bomba) {
    TBomba &b = Bomba(bomba);
    const std::int16_t estado = EstadoDe(bomba);
    if (estado == b.Publicado)
        return;
    // Stored before the signal goes out, so a handler that calls back into the controller does not
    // cause the same state to be reported twice.
    b.Publicado = estado;
    emit CambioEstadoBomba(bomba, estado);
}

void TControladorSimulado::PublicaTodas() {
    // Gives each pump of the station a record. Pumps that left the station keep theirs and are
    // reported as NoInstalada.
    for (const auto &par : FEstacion)
        Bomba(static_cast<std::int16_t>(par.first));
    // The numbers are copied so that the walk does not depend on the map while signal handlers
    // run.
    std::vector<std::int16_t> numeros;
    for (const auto &par : FBombas)
        numeros.push_back(static_cast<std::int16_t>(par.first));
    for (std::int16_t n : numeros)
        Publica(n);
}

// A hose without a price at the asked level takes the one of level 1. With neither, or with an
// unknown hose, the price is 0 and the sale goes on with no amount.
double TControladorSimulado::PrecioVenta(std::int16_t bomba, int numeroManguera, int nivel) const {
    const TMangueraCfg *m = Manguera(bomba, numeroManguera);
    double precio = 0.0;
    QString nombre;
    if (m && (PrecioProducto(m->Producto, nivel, &precio, &nombre) ||
              PrecioProducto(m->Producto, 1, &precio, &nombre)))
        return precio;
    return 0.0;
}

// Called after a nozzle is lifted and after an authorization is given, so whichever comes second
// starts the sale. It reports nothing itself: the caller publishes afterwards, and observers go
// straight to the dispensing state.
void TControladorSimulado::IniciaVentaSiCabe(std::int16_t bomba) {
    TBomba &b = Bomba(bomba);
    // Refusing while a finished sale waits is what lets TerminaVenta fill Pendiente without losing
    // an earlier sale.
    if (b.EnCurso || b.Falla || b.Levantada == 0 || b.Pendiente)
        return;
    const TMangueraCfg *m = Manguera(bomba, b.Levantada);
    if (!m)
        return;
    auto venta = std::make_shared<TVenta>();
    // Post-pay takes the price level of the pump's configuration; a pre-authorization brings its
    // own level, limit and hoses. Hose n is bit n-1: mask 5 allows hoses 1 and 3, since 1 << 2 is
    // 4 and 5 & 4 is not zero, but not hose 2.
    if (b.Autorizacion == TBomba::TAutorizacion::Pospago) {
        venta->Tipo = TVenta::TTipo::Autorizada;
        venta->Precio = PrecioVenta(bomba, m->Numero, FEstacion.at(bomba).Nivel);
    } else if (b.Autorizacion == TBomba::TAutorizacion::Preautorizada &&
               (b.Mascara & (1 << (m->Numero - 1)))) {
        venta->Tipo = TVenta::TTipo::Preautorizada;
        venta->Precio = PrecioVenta(bomba, m->Numero, b.Nivel);
        venta->Limite = b.Limite;
    } else {
        // The authorization is kept, so hanging up and lifting a permitted nozzle can still start
        // the sale.
        return;
    }
    venta->Id = FSiguienteVenta++;
    venta->Bomba = bomba;
    venta->Manguera = m->Numero;
    venta->HoseId = m->Id;
    venta->Producto = m->Producto;
    b.EnCurso = venta;
    // One authorization serves one sale; from here on the sale's type tells how it was authorized.
    b.Autorizacion = TBomba::TAutorizacion::Ninguna;
}

void TControladorSimulado::TerminaVenta(std::int16_t bomba) {
    TBomba &b = Bomba(bomba);
    // Detached first, so that handlers of the signals below no longer see a running sale.
    std::shared_ptr<TVenta> venta = std::move(b.EnCurso);
    b.EnCurso.reset();
    b.Suspendida = false;
    // A nozzle hung up without dispensing leaves no finished sale and sends no end event, yet its
    // authorization has been used up.
    if (!venta || venta->Volumen <= 0.0)
        return;
    // Set before the signals, so a handler that asks for CurrentDelivery finds the sale.
    b.Pendiente = venta;
    // The totals stay in memory: the console's hose grid holds its own copy of the row and
    // would post it back over anything written here.
    if (TMangueraCfg *m = MangueraPorId(venta->HoseId)) {
        // Added twice on purpose: to the loaded hose for readers now, and to FVendidoManguera so
        // that the next reading of the station can add it again.
        m->TotalVolumen += venta->Volumen;
        FVendidoManguera[m->Id] += venta->Volumen;
    }
    const std::int16_t fin = venta->Tipo == TVenta::TTipo::Preautorizada
                                 ? EstadoBomba::FinDespachoPreaut
                                 : EstadoBomba::FinDespacho;
    // The end state is a passing one that EstadoDe never gives. Recording it makes the next
    // Publica see a difference and report the resting state. Without it, a stuck sale on an idle
    // pump would leave observers at the end state, because Inactiva was already the last state
    // recorded.
    b.Publicado = fin;
    emit CambioEstadoBomba(bomba, fin);
    emit EntregaActualCambio(bomba);
}

// --- driving -----------------------------------------------------------------------------

std::int16_t TControladorSimulado::LevantaManguera(std::int16_t bomba, std::int16_t manguera) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    if (!Manguera(bomba, manguera))
        return Resultado::MangueraInvalida;
    // One nozzle at a time: the first must be hung up before another is lifted.
    if (b.Levantada != 0)
        return Resultado::EstadoNoPermite;
    b.Levantada = manguera;
    IniciaVentaSiCabe(bomba);
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::Despacha(std::int16_t bomba, double litros) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    // Written as a negation so that NaN is refused along with zero and negative amounts.
    if (!(litros > 0.0) || !std::isfinite(litros) || litros > 100000.0)
        return Resultado::FueraDeRango;
    if (!b.EnCurso || b.Suspendida)
        return Resultado::EstadoNoPermite;
    TVenta &v = *b.EnCurso;
    v.Volumen += litros;
    // Worked out from the whole volume, so rounding does not add up over calls: two of 1.004
    // litres at 1.00 give 2.01, not 1.00 + 1.00.
    v.Importe = Redondea2(v.Volumen * v.Precio);
    // A pre-authorized pump stops at its limit.
    if (v.Tipo == TVenta::TTipo::Preautorizada && v.Precio > 0.0 && v.Importe >= v.Limite) {
        // With limit 100.00 and price 22.50, 5 litres would make 112.50, so the amount becomes
        // 100.00 and the volume 4.444, cut down to the millilitre so it is not worth more than the
        // limit. The price test above avoids dividing by zero. The sale still runs until the
        // nozzle is hung up, and further litres end at the same figures.
        v.Importe = v.Limite;
        v.Volumen = std::floor(v.Limite / v.Precio * 1000.0) / 1000.0;
    }
    // Running totals go out only while a session asked for them.
    for (const auto &s : FSesiones)
        if (s.second.TotalCorriente) {
            emit TotalCorriente(bomba, v.Volumen, v.Importe);
            // One signal reaches all receivers, so the first session that asked is enough.
            break;
        }
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::CuelgaManguera(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    if (b.Levantada == 0)
        return Resultado::EstadoNoPermite;
    // Cleared before the sale ends, so handlers of its signals already see the nozzle in place. A
    // suspended sale ends here too, while an authorization that started no sale stays.
    b.Levantada = 0;
    if (b.EnCurso)
        TerminaVenta(bomba);
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::FallaBomba(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    // The sale is finished before the pump is marked, so the litres dispensed so far are kept as a
    // finished sale. A reservation or authorization is lost.
    if (b.EnCurso)
        TerminaVenta(bomba);
    b.Falla = true;
    b.Autorizacion = TBomba::TAutorizacion::Ninguna;
    b.Levantada = 0;
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::RecuperaBomba(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (!b.Falla)
        return Resultado::EstadoNoPermite;
    // The pump comes back idle: the failure cleared its nozzle and authorization, and while it
    // lasts no call can set them again.
    b.Falla = false;
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::HazVentaAtascada(std::int16_t bomba, std::int16_t manguera,
                                                    double litros) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    const TMangueraCfg *m = Manguera(bomba, manguera);
    if (!m)
        return Resultado::MangueraInvalida;
    if (!(litros > 0.0) || !std::isfinite(litros) || litros > 100000.0)
        return Resultado::FueraDeRango;
    if (b.Pendiente)
        return Resultado::VentaPendiente;
    // The pump has to be fully idle, because the sale is put in directly without a nozzle or an
    // authorization.
    if (b.EnCurso || b.Levantada || b.Autorizacion != TBomba::TAutorizacion::Ninguna)
        return Resultado::EstadoNoPermite;
    // A post-pay sale the pump made on its own, as after a loss of communication.
    auto venta = std::make_shared<TVenta>();
    venta->Id = FSiguienteVenta++;
    venta->Bomba = bomba;
    venta->Tipo = TVenta::TTipo::Atascada;
    venta->Manguera = m->Numero;
    venta->HoseId = m->Id;
    venta->Producto = m->Producto;
    venta->Precio = PrecioVenta(bomba, m->Numero, FEstacion.at(bomba).Nivel);
    venta->Volumen = litros;
    venta->Importe = Redondea2(litros * venta->Precio);
    // Passes through EnCurso only so that TerminaVenta adds the totals and sends the end events.
    // Nothing is published in between, so the pump is never seen dispensing.
    b.EnCurso = venta;
    TerminaVenta(bomba);
    Publica(bomba);
    return Resultado::Correcto;
}

// Counts only the hoses loaded with numbers 1 to 8; an unknown pump gives 0.
int TControladorSimulado::NumeroMangueras(std::int16_t bomba) const {
    auto b = FEstacion.find(bomba);
    return b == FEstacion.end() ? 0 : static_cast<int>(b->second.Mangueras.size());
}

std::vector<std::int16_t> TControladorSimulado::Bombas() const {
    std::vector<std::int16_t> r;
    for (const auto &par : FEstacion)
        r.push_back(static_cast<std::int16_t>(par.first));
    return r;
}

// --- pump members ------------------------------------------------------------------------

void TControladorSimulado::SetSessionDispatch(std::int16_t) {}
void TControladorSimulado::SetNumber(std::int16_t) {}

std::int16_t TControladorSimulado::Number(std::int16_t bomba) { return bomba; }

// Property reads have no result code: when they cannot answer they fail as a failed call
// does, with the text of the reason.
static void ExigeCorrecto(std::int16_t codigo) {
    if (codigo != Resultado::Correcto)
        throw EOleError(TextoResultado(codigo));
}

TVariante TControladorSimulado::CurrentDelivery(std::int16_t bomba) {
    ExigeCorrecto(Verifica(bomba));
    TBomba &b = Bomba(bomba);
    // A sale still running is not a delivery: it becomes one when TerminaVenta moves it to
    // Pendiente.
    if (!b.Pendiente)
        return TVariante();
    return ObjetoEntrega(b.Pendiente);
}

std::int16_t TControladorSimulado::ReservedState(std::int16_t bomba) {
    ExigeCorrecto(Verifica(bomba));
    const TBomba &b = Bomba(bomba);
    // A current reservation comes before an older finished sale, since Reserve accepts a pump with
    // a sale still waiting.
    if (b.Autorizacion == TBomba::TAutorizacion::Reservada)
        return EstadoReserva::Reservada;
    if (b.Autorizacion == TBomba::TAutorizacion::Preautorizada)
        return EstadoReserva::Preautorizada;
    if (b.EnCurso && b.EnCurso->Tipo == TVenta::TTipo::Preautorizada)
        return EstadoReserva::EnDespacho;
    if (b.Pendiente && b.Pendiente->Tipo == TVenta::TTipo::Preautorizada)
        return EstadoReserva::VentaPendiente;
    return EstadoReserva::Libre;
}

void TControladorSimulado::SetPopupEnabled(std::int16_t, bool) {}
void TControladorSimulado::SetBeepEnabled(std::int16_t, bool) {}
void TControladorSimulado::SetTouchScreen(std::int16_t, bool) {}
void TControladorSimulado::SetQuickSaleSelect(std::int16_t, bool) {}
void TControladorSimulado::SetQuickAuthorise(std::int16_t, bool) {}

std::int16_t TControladorSimulado::CurrentHose(std::int16_t bomba) {
    ExigeCorrecto(Verifica(bomba));
    const TBomba &b = Bomba(bomba);
    // The lifted nozzle comes first. After hanging up, the answer is the hose of the finished sale
    // while that sale waits, then 0.
    if (b.Levantada)
        return static_cast<std::int16_t>(b.Levantada);
    if (b.EnCurso)
        return static_cast<std::int16_t>(b.EnCurso->Manguera);
    if (b.Pendiente)
        return static_cast<std::int16_t>(b.Pendiente->Manguera);
    return 0;
}

std::int16_t TControladorSimulado::CurrentLevel(std::int16_t bomba) {
    ExigeCorrecto(Verifica(bomba));
    // The level configured for the pump, not the one given in a pre-authorization. The lookup
    // cannot fail, because Verifica found the pump in the station.
    return static_cast<std::int16_t>(FEstacion.at(bomba).Nivel);
}

std::int16_t TControladorSimulado::Authorise(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    if (b.EnCurso) {
        // On a running sale this call means "resume", whatever the type of the sale, and is
        // refused when nothing is suspended.
        if (!b.Suspendida)
            return Resultado::EstadoNoPermite;
        b.Suspendida = false;
        Publica(bomba);
        return Resultado::Correcto;
    }
    if (b.Pendiente)
        return Resultado::VentaPendiente;
    // A reserved pump has to go through Preauthorise or CancelReserve first. Authorizing twice for
    // post-pay is accepted and changes nothing.
    if (b.Autorizacion == TBomba::TAutorizacion::Reservada ||
        b.Autorizacion == TBomba::TAutorizacion::Preautorizada)
        return Resultado::EstadoNoPermite;
    b.Autorizacion = TBomba::TAutorizacion::Pospago;
    IniciaVentaSiCabe(bomba);
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::Reserve(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Autorizacion == TBomba::TAutorizacion::Reservada)
        return Resultado::YaReservada;
    // Neither a lifted nozzle nor a waiting sale prevents the reservation; the waiting sale is
    // checked later, in Preauthorise.
    if (b.Falla || b.EnCurso || b.Autorizacion != TBomba::TAutorizacion::Ninguna)
        return Resultado::NoReservable;
    b.Autorizacion = TBomba::TAutorizacion::Reservada;
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::Preauthorise(std::int16_t bomba, std::int16_t tipo,
                                                Currency limite, std::int16_t nivel,
                                                std::int16_t mascara) {
    // All the checks come before the first change, so a refused call leaves the reservation as it
    // was and can be repeated with other values.
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    // Only the money limit is known here.
    if (tipo != TipoPreaut::Importe)
        return Resultado::TipoPreautInvalido;
    // Up to 999,999.9999.
    if (limite.Valor <= 0 || limite.Valor > 9999999999LL)
        return Resultado::LimiteInvalido;
    if (nivel < 1 || nivel > FNivelMaximo)
        return Resultado::NivelInvalido;
    const int mangueras = NumeroMangueras(bomba);
    // The shift leaves only bits beyond the pump's hoses: with 3 hoses, 7 >> 3 is 0 and passes,
    // while 8 >> 3 is 1 and is refused. A pump without hoses refuses any mask.
    if (mascara <= 0 || mascara > 255 || (mascara >> mangueras) != 0)
        return Resultado::MascaraInvalida;
    if (b.Autorizacion != TBomba::TAutorizacion::Reservada)
        return Resultado::SinReserva;
    if (b.Pendiente)
        return Resultado::VentaPendiente;
    b.Autorizacion = TBomba::TAutorizacion::Preautorizada;
    b.Limite = limite.ToDouble();
    b.Nivel = nivel;
    b.Mascara = mascara;
    // If a permitted nozzle is already lifted, the sale starts at once and the pump is reported as
    // dispensing, not as pre-authorized.
    IniciaVentaSiCabe(bomba);
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::CancelReserve(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    // Once dispensing has begun the authorization is used up, so a running pre-authorized sale
    // cannot be cancelled here and gives SinReserva.
    if (b.Autorizacion != TBomba::TAutorizacion::Reservada &&
        b.Autorizacion != TBomba::TAutorizacion::Preautorizada)
        return Resultado::SinReserva;
    b.Autorizacion = TBomba::TAutorizacion::Ninguna;
    Publica(bomba);
    return Resultado::Correcto;
}

// Drawing must not fail or change anything, so there is no Verifica and no record is created. With
// the service stopped the state is Desconocido, but the figures of a finished sale still show.
TVistaBomba TControladorSimulado::Vista(std::int16_t bomba) {
    TVistaBomba v;
    v.Estado = EstadoDe(bomba);
    auto it = FBombas.find(bomba);
    if (it != FBombas.end()) {
        const TBomba &b = *it->second;
        // The running sale wins over the finished one; with neither, the figures stay at zero.
        const std::shared_ptr<TVenta> &venta = b.EnCurso ? b.EnCurso : b.Pendiente;
        if (venta) {
            v.Volumen = venta->Volumen;
            v.Importe = venta->Importe;
        }
    }
    return v;
}

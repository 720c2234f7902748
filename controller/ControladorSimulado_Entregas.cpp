/*
 * Answers late-bound member calls on a sale, and on the hose and product reached from it.
 * ObjetoEntrega wraps a shared sale record; "hose" on that object makes a hose object, and "grade"
 * on that one a product object, each built anew and holding ids and a guarded pointer to the
 * controller. Amounts come straight from the record, so they can be read even after the controller
 * is gone, while totals, prices, locks and clears go back to it. An ordinary sale is cleared by
 * GetLock and then Clear with the same terminal number; clearPreauth needs no earlier lock.
 */
#include "controller/ControladorSimulado.h"

#include "controller/ResultadosControlador.h"

// The delivery, hose and grade objects that the pump control hands out, and what their
// methods ask of the controller.

namespace {

bool EsMiembro(const QString &miembro, const char *nombre) {
    return miembro.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

// These objects can outlive the controller. The QPointer turns null when it is destroyed, and this
// turns that into an EOleError instead of a null dereference, so go through here before each use.
TControladorSimulado &Vivo(const QPointer<TControladorSimulado> &c) {
    if (!c)
        throw EOleError(QStringLiteral("El controlador de bombas ya no existe"));
    return *c;
}

// Holds just the product id; the price is looked up at each call, so a later price change shows in
// an object already handed out.
class TProductoSim : public TObjetoTardio {
public:
    TProductoSim(TControladorSimulado *c, int id) : FC(c), FId(id) {}
    QString NombreClase() const override { return QStringLiteral("producto"); }
    TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override {
        if (!EsMiembro(miembro, "Price"))
            MiembroDesconocido(*this, miembro);
        ExigeArgumentos(*this, miembro, args, 1);
        const std::int32_t nivel = args[0].AEntero();
        // Levels 1 and 255 pass; 0 and 256 are refused before the controller is asked.
        if (nivel < 1 || nivel > 255)
            throw EOleError(
                QStringLiteral("Nivel de precio fuera de rango en \"Price\": %1").arg(nivel));
        double precio = 0.0;
        QString nombre;
        // PrecioProducto fills nombre before it looks for the price, so the message can name a
        // product that lacks this level.
        if (!Vivo(FC).PrecioProducto(FId, nivel, &precio, &nombre))
            throw EOleError(QStringLiteral("El producto %1 no tiene precio en el nivel %2")
                                .arg(nombre)
                                .arg(nivel));
        return precio;
    }

private:
    QPointer<TControladorSimulado> FC;
    int FId;
};

// The product id comes from the sale record, so "grade" is the product of that sale, while
// "VolumeTotal" is the hose's figure at the time of the call.
class TMangueraSim : public TObjetoTardio {
public:
    TMangueraSim(TControladorSimulado *c, int hoseId, int producto)
        : FC(c), FHoseId(hoseId), FProducto(producto) {}
    QString NombreClase() const override { return QStringLiteral("manguera"); }
    TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override {
        if (EsMiembro(miembro, "VolumeTotal")) {
            ExigeArgumentos(*this, miembro, args, 0);
            return Vivo(FC).TotalManguera(FHoseId);
        }
        if (EsMiembro(miembro, "grade")) {
            ExigeArgumentos(*this, miembro, args, 0);
            // A product that is no longer listed gives an empty variant, not an error, so callers
            // must test for it.
            if (!Vivo(FC).ExisteProducto(FProducto))
                return TVariante();
            return TVariante(std::make_shared<TProductoSim>(FC.data(), FProducto));
        }
        // No return follows, so this call must throw.
        MiembroDesconocido(*this, miembro);
    }

private:
    QPointer<TControladorSimulado> FC;
    int FHoseId;
    int FProducto;
};

// Shares ownership of the sale, so the record lives on after the pump lets go of it, and wrappers
// of one sale see the same lock and cleared flag.
class TEntregaSim : public TObjetoTardio {
public:
    TEntregaSim(TControladorSimulado *c, std::shared_ptr<TControladorSimulado::TVenta> venta)
        : FC(c), FVenta(std::move(venta)) {}
    QString NombreClase() const override { return QStringLiteral("entrega"); }
    TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override;

private:
    QPointer<TControladorSimulado> FC;
    std::shared_ptr<TControladorSimulado::TVenta> FVenta;
};

} // namespace

// The delivery's members read the sale record; the methods go to the controller, which
// knows whether the sale is still the pump's and what the pump's profile allows.
TVariante TEntregaSim::Invoca(const QString &miembro, const QList<TVariante> &args) {
    if (EsMiembro(miembro, "value")) {
        ExigeArgumentos(*this, miembro, args, 0);
        return FVenta->Importe;
    }
    if (EsMiembro(miembro, "volume")) {
        ExigeArgumentos(*this, miembro, args, 0);
        return FVenta->Volumen;
    }
    if (EsMiembro(miembro, "hose")) {
        ExigeArgumentos(*this, miembro, args, 0);
        // Called just for its check: it stops a hose object from being made around a null
        // controller.
        Vivo(FC);
        return TVariante(
            std::make_shared<TMangueraSim>(FC.data(), FVenta->HoseId, FVenta->Producto));
    }
    const bool bloquea = EsMiembro(miembro, "GetLock");
    const bool borra = EsMiembro(miembro, "Clear");
    const bool borraPreaut = EsMiembro(miembro, "clearPreauth");
    if (!bloquea && !borra && !borraPreaut)
        MiembroDesconocido(*this, miembro);
    ExigeArgumentos(*this, miembro, args, 1);
    const std::int32_t terminal = args[0].AEntero();
    TControladorSimulado &c = Vivo(FC);
    // The flag is false for Clear and true for clearPreauth. Refusals come back as result codes;
    // exceptions are for bad calls and a lost controller.
    const std::int16_t codigo =
        bloquea ? c.BloqueaVenta(FVenta, terminal) : c.BorraVenta(FVenta, terminal, borraPreaut);
    return TVariante(static_cast<std::int32_t>(codigo));
}

TVariante TControladorSimulado::ObjetoEntrega(const std::shared_ptr<TVenta> &venta) {
    return TVariante(std::make_shared<TEntregaSim>(this, venta));
}

// --- delivery objects --------------------------------------------------------------------

std::int16_t TControladorSimulado::BloqueaVenta(const std::shared_ptr<TVenta> &venta,
                                                std::int32_t terminal) {
    if (!FEnServicio)
        return Resultado::ServidorDetenido;
    // Bloqueo uses 0 for "not locked", so a terminal number has to be positive to count as an
    // owner.
    if (terminal <= 0)
        return Resultado::TerminalInvalida;
    if (venta->Borrada)
        return Resultado::VentaYaBorrada;
    // If terminal 3 locks a free sale it gets Correcto, and YaBloqueada if it asks again; terminal
    // 5 then gets VentaBloqueadaOtra. The owner stays 3 throughout.
    if (venta->Bloqueo == terminal)
        return Resultado::YaBloqueada;
    if (venta->Bloqueo != 0)
        return Resultado::VentaBloqueadaOtra;
    venta->Bloqueo = terminal;
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::BorraVenta(const std::shared_ptr<TVenta> &venta,
                                              std::int32_t terminal, bool preaut) {
    if (!FEnServicio)
        return Resultado::ServidorDetenido;
    if (terminal <= 0)
        return Resultado::TerminalInvalida;
    if (venta->Borrada)
        return Resultado::VentaYaBorrada;
    if (preaut) {
        if (venta->Tipo != TVenta::TTipo::Preautorizada)
            return Resultado::VentaNoPreaut;
        // An unlocked preauthorized sale may be cleared directly; only another terminal's lock
        // stands in the way.
        if (venta->Bloqueo != 0 && venta->Bloqueo != terminal)
            return Resultado::VentaBloqueadaOtra;
    } else {
        if (venta->Bloqueo == 0)
            return Resultado::VentaNoBloqueada;
        if (venta->Bloqueo != terminal)
            return Resultado::VentaBloqueadaOtra;
        // The profile the service read at its start decides.
        auto cfg = FEstacion.find(venta->Bomba);
        // Applies to stuck sales alone; a pump absent from FEstacion counts as one without
        // Pospago.
        if (venta->Tipo == TVenta::TTipo::Atascada &&
            (cfg == FEstacion.end() || !cfg->second.Pospago))
            return Resultado::PerfilNoPermite;
    }
    // Set before the signal and the restart below, so a second clear through another object of
    // this sale gets VentaYaBorrada.
    venta->Borrada = true;
    TBomba &b = Bomba(venta->Bomba);
    // The pump may hold a different sale by now, and that one must stay. Emptying the slot comes
    // before the signal, so a directly connected listener no longer finds this sale pending.
    if (b.Pendiente == venta)
        b.Pendiente.reset();
    emit EntregaActualCambio(venta->Bomba);
    // A nozzle lifted and authorized while the sale waited can start now.
    IniciaVentaSiCabe(venta->Bomba);
    Publica(venta->Bomba);
    return Resultado::Correcto;
}

double TControladorSimulado::TotalManguera(int hoseId) const {
    for (const auto &b : FEstacion)
        for (const TMangueraCfg &m : b.second.Mangueras)
            if (m.Id == hoseId)
                return m.TotalVolumen;
    // Throwing keeps a missing hose from being taken for one whose total is 0.
    throw EOleError(QStringLiteral("La manguera %1 ya no existe en la estacion").arg(hoseId));
}

bool TControladorSimulado::ExisteProducto(int gradeId) const {
    return FProductos.find(gradeId) != FProductos.end();
}

bool TControladorSimulado::PrecioProducto(int gradeId, int nivel, double *precio,
                                          QString *nombre) const {
    auto p = FProductos.find(gradeId);
    if (p == FProductos.end())
        return false;
    if (nombre)
        *nombre = p->second.Nombre;
    // The key is the product's price profile plus the level, so products with the same profile
    // share prices. On failure precio is left untouched.
    auto r = FPrecios.find({p->second.PerfilPrecio, nivel});
    if (r == FPrecios.end())
        return false;
    *precio = r->second;
    return true;
}

#include "controller/ControladorSimulado.h"

#include "controller/ResultadosControlador.h"
#include "platform/RegistroServicios.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

struct TControladorSimulado::TVenta {
    enum class TTipo { Autorizada, Preautorizada, Atascada };
    std::int64_t Id = 0;
    std::int16_t Bomba = 0;
    int Manguera = 0; // hose number on its pump
    int HoseId = 0;
    int Producto = 0;
    double Precio = 0.0;
    double Volumen = 0.0;
    double Importe = 0.0;
    double Limite = 0.0; // money, pre-authorized sales only
    TTipo Tipo = TTipo::Autorizada;
    bool Borrada = false;
    std::int32_t Bloqueo = 0; // terminal holding the lock, 0 none
};

struct TControladorSimulado::TBomba {
    enum class TAutorizacion { Ninguna, Pospago, Reservada, Preautorizada };
    TAutorizacion Autorizacion = TAutorizacion::Ninguna;
    double Limite = 0.0;
    int Nivel = 1;
    int Mascara = 0;
    bool Falla = false;
    bool Suspendida = false;
    int Levantada = 0; // number of the lifted nozzle, 0 none
    std::shared_ptr<TVenta> EnCurso;
    std::shared_ptr<TVenta> Pendiente; // the finished sale: the current delivery
    std::int16_t Publicado = -1;       // the state last reported
};

namespace {

TControladorSimulado *GActual = nullptr;

double Redondea2(double x) { return std::round(x * 100.0) / 100.0; }

bool EsMiembro(const QString &miembro, const char *nombre) {
    return miembro.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0;
}

TControladorSimulado &Vivo(const QPointer<TControladorSimulado> &c) {
    if (!c)
        throw EOleError(QStringLiteral("El controlador de bombas ya no existe"));
    return *c;
}

class TProductoSim : public TObjetoTardio {
public:
    TProductoSim(TControladorSimulado *c, int id) : FC(c), FId(id) {}
    QString NombreClase() const override { return QStringLiteral("producto"); }
    TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override {
        if (!EsMiembro(miembro, "Price"))
            MiembroDesconocido(*this, miembro);
        ExigeArgumentos(*this, miembro, args, 1);
        const std::int32_t nivel = args[0].AEntero();
        if (nivel < 1 || nivel > 255)
            throw EOleError(
                QStringLiteral("Nivel de precio fuera de rango en \"Price\": %1").arg(nivel));
        double precio = 0.0;
        QString nombre;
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
            if (!Vivo(FC).ExisteProducto(FProducto))
                return TVariante();
            return TVariante(std::make_shared<TProductoSim>(FC.data(), FProducto));
        }
        MiembroDesconocido(*this, miembro);
    }

private:
    QPointer<TControladorSimulado> FC;
    int FHoseId;
    int FProducto;
};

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
    const std::int16_t codigo =
        bloquea ? c.BloqueaVenta(FVenta, terminal) : c.BorraVenta(FVenta, terminal, borraPreaut);
    return TVariante(static_cast<std::int32_t>(codigo));
}

TControladorSimulado::TControladorSimulado(const QString &conexion, QObject *parent)
    : TControlador(parent), FConexion(conexion) {
    CargaEstacion();
    FEnServicio = true;
    GActual = this;
    TServicioRegistrado servicio;
    servicio.AlIniciar = [this] { AlIniciar(); };
    servicio.AlDetener = [this] { AlDetener(); };
    servicio.DuracionMs = 1000;
    TRegistroServicios::Instancia().Registra(NombreServicio, servicio, SERVICE_RUNNING);
    // Nobody else may be asking the registry; the poll lets starts and stops complete.
    FSondeo.setInterval(250);
    connect(&FSondeo, &QTimer::timeout, this, &TControladorSimulado::Sondea);
    FSondeo.start();
}

TControladorSimulado::~TControladorSimulado() {
    TRegistroServicios::Instancia().Elimina(NombreServicio);
    if (GActual == this)
        GActual = nullptr;
}

TControladorSimulado *TControladorSimulado::Actual() { return GActual; }

void TControladorSimulado::Sondea() { TRegistroServicios::Instancia().Estado(NombreServicio); }

void TControladorSimulado::AlIniciar() {
    CargaEstacion();
    FEnServicio = true;
    PublicaTodas();
    QString texto = QStringLiteral("Conexion restablecida con el servidor del controlador");
    if (!FUltimoError.isEmpty())
        texto += QStringLiteral("; no se pudo leer la estacion: ") + FUltimoError;
    emit MensajeServidor(1, 0, 0, 0, 0, texto);
}

void TControladorSimulado::AlDetener() {
    FEnServicio = false;
    // What was being dispensed ends as it stands; authorizations and locks die with the
    // service, the finished sales stay.
    for (auto &par : FBombas) {
        TBomba &b = *par.second;
        if (b.EnCurso)
            TerminaVenta(static_cast<std::int16_t>(par.first));
        b.Autorizacion = TBomba::TAutorizacion::Ninguna;
        b.Levantada = 0;
        b.Suspendida = false;
        if (b.Pendiente)
            b.Pendiente->Bloqueo = 0;
    }
    PublicaTodas();
    emit ErrorServidor(Resultado::ServidorDetenido);
}

void TControladorSimulado::CargaEstacion() {
    FEstacion.clear();
    FProductos.clear();
    FPrecios.clear();
    FNivelMaximo = 0;
    FTanques = 0;
    FLazos = 0;
    FUltimoError.clear();

    QSqlDatabase db = QSqlDatabase::database(FConexion);
    if (!db.isValid() || !db.isOpen()) {
        FUltimoError = QStringLiteral("la conexion \"%1\" no esta abierta: %2")
                           .arg(FConexion, db.lastError().text());
        return;
    }
    QSqlQuery q(db);
    auto ejecuta = [&](const char *sql) {
        if (q.exec(QString::fromLatin1(sql)))
            return true;
        FUltimoError = q.lastError().text();
        return false;
    };

    std::map<int, bool> perfiles;
    if (!ejecuta("SELECT pump_profile_id, allow_postpay FROM pump_profile"))
        return;
    while (q.next())
        perfiles[q.value(0).toInt()] = q.value(1).toInt() != 0;

    if (!ejecuta("SELECT Pump_ID, Pump_Profile_ID, Price_1_Level FROM Pumps"))
        return;
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (id < 1 || id > 255)
            continue;
        TBombaCfg cfg;
        cfg.Perfil = q.value(1).toInt();
        auto p = perfiles.find(cfg.Perfil);
        cfg.Pospago = p != perfiles.end() && p->second;
        cfg.Nivel = q.value(2).isNull() ? 1 : q.value(2).toInt();
        FEstacion[id] = cfg;
    }

    if (!ejecuta(
            "SELECT Hose_ID, Pump_ID, Grade_ID, Hose_number, Volume_Total, Money_Total FROM Hoses "
            "ORDER BY Pump_ID, Hose_number"))
        return;
    while (q.next()) {
        auto b = FEstacion.find(q.value(1).toInt());
        if (b == FEstacion.end())
            continue;
        TMangueraCfg m;
        m.Id = q.value(0).toInt();
        m.Producto = q.value(2).toInt();
        m.Numero = q.value(3).toInt();
        m.TotalVolumen = q.value(4).toDouble();
        m.TotalImporte = q.value(5).toDouble();
        if (m.Numero >= 1 && m.Numero <= 8)
            b->second.Mangueras.push_back(m);
    }

    if (!ejecuta("SELECT Grade_ID, Grade_Name, Price_Profile_ID FROM Grades"))
        return;
    while (q.next())
        FProductos[q.value(0).toInt()] =
            TProductoCfg{q.value(1).toString().trimmed(), q.value(2).toInt()};

    if (!ejecuta("SELECT Price_Profile_ID, Price_Level, Grade_Price FROM Price_Levels"))
        return;
    while (q.next()) {
        const int nivel = q.value(1).toInt();
        FPrecios[{q.value(0).toInt(), nivel}] = q.value(2).toDouble();
        FNivelMaximo = std::max(FNivelMaximo, nivel);
    }

    if (ejecuta("SELECT COUNT(*) FROM Tanks") && q.next())
        FTanques = static_cast<std::int16_t>(q.value(0).toInt());
    if (ejecuta("SELECT COUNT(*) FROM Loops") && q.next())
        FLazos = static_cast<std::int16_t>(q.value(0).toInt());
}

// --- state -------------------------------------------------------------------------------

std::int16_t TControladorSimulado::Verifica(std::int16_t bomba) const {
    if (!FEnServicio)
        return Resultado::ServidorDetenido;
    if (FEstacion.find(bomba) == FEstacion.end())
        return Resultado::BombaInvalida;
    return Resultado::Correcto;
}

TControladorSimulado::TBomba &TControladorSimulado::Bomba(std::int16_t bomba) {
    auto &b = FBombas[bomba];
    if (!b)
        b = std::make_unique<TBomba>();
    return *b;
}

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

TControladorSimulado::TMangueraCfg *TControladorSimulado::MangueraPorId(int hoseId) {
    for (auto &b : FEstacion)
        for (TMangueraCfg &m : b.second.Mangueras)
            if (m.Id == hoseId)
                return &m;
    return nullptr;
}

std::int16_t TControladorSimulado::EstadoDe(std::int16_t bomba) const {
    if (!FEnServicio)
        return EstadoBomba::Desconocido;
    if (FEstacion.find(bomba) == FEstacion.end())
        return EstadoBomba::NoInstalada;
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
    return b.Levantada ? EstadoBomba::Llamando : EstadoBomba::Inactiva;
}

void TControladorSimulado::Publica(std::int16_t bomba) {
    TBomba &b = Bomba(bomba);
    const std::int16_t estado = EstadoDe(bomba);
    if (estado == b.Publicado)
        return;
    b.Publicado = estado;
    emit CambioEstadoBomba(bomba, estado);
}

void TControladorSimulado::PublicaTodas() {
    for (const auto &par : FEstacion)
        Bomba(static_cast<std::int16_t>(par.first));
    std::vector<std::int16_t> numeros;
    for (const auto &par : FBombas)
        numeros.push_back(static_cast<std::int16_t>(par.first));
    for (std::int16_t n : numeros)
        Publica(n);
}

double TControladorSimulado::PrecioVenta(std::int16_t bomba, int numeroManguera, int nivel) const {
    const TMangueraCfg *m = Manguera(bomba, numeroManguera);
    double precio = 0.0;
    QString nombre;
    if (m && (PrecioProducto(m->Producto, nivel, &precio, &nombre) ||
              PrecioProducto(m->Producto, 1, &precio, &nombre)))
        return precio;
    return 0.0;
}

void TControladorSimulado::IniciaVentaSiCabe(std::int16_t bomba) {
    TBomba &b = Bomba(bomba);
    if (b.EnCurso || b.Falla || b.Levantada == 0 || b.Pendiente)
        return;
    const TMangueraCfg *m = Manguera(bomba, b.Levantada);
    if (!m)
        return;
    auto venta = std::make_shared<TVenta>();
    if (b.Autorizacion == TBomba::TAutorizacion::Pospago) {
        venta->Tipo = TVenta::TTipo::Autorizada;
        venta->Precio = PrecioVenta(bomba, m->Numero, FEstacion.at(bomba).Nivel);
    } else if (b.Autorizacion == TBomba::TAutorizacion::Preautorizada &&
               (b.Mascara & (1 << (m->Numero - 1)))) {
        venta->Tipo = TVenta::TTipo::Preautorizada;
        venta->Precio = PrecioVenta(bomba, m->Numero, b.Nivel);
        venta->Limite = b.Limite;
    } else {
        return;
    }
    venta->Id = FSiguienteVenta++;
    venta->Bomba = bomba;
    venta->Manguera = m->Numero;
    venta->HoseId = m->Id;
    venta->Producto = m->Producto;
    b.EnCurso = venta;
    b.Autorizacion = TBomba::TAutorizacion::Ninguna;
}

void TControladorSimulado::TerminaVenta(std::int16_t bomba) {
    TBomba &b = Bomba(bomba);
    std::shared_ptr<TVenta> venta = std::move(b.EnCurso);
    b.EnCurso.reset();
    b.Suspendida = false;
    if (!venta || venta->Volumen <= 0.0)
        return;
    b.Pendiente = venta;
    if (TMangueraCfg *m = MangueraPorId(venta->HoseId)) {
        m->TotalVolumen += venta->Volumen;
        m->TotalImporte += venta->Importe;
        QSqlDatabase db = QSqlDatabase::database(FConexion, false);
        if (db.isOpen()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral(
                "UPDATE Hoses SET Volume_Total = ?, Money_Total = ? WHERE Hose_ID = ?"));
            q.addBindValue(m->TotalVolumen);
            q.addBindValue(m->TotalImporte);
            q.addBindValue(m->Id);
            if (!q.exec())
                emit MensajeServidor(
                    2, 2, 0, m->Id, bomba,
                    QStringLiteral("No se pudieron guardar los totales de la manguera: ") +
                        q.lastError().text());
        }
    }
    const std::int16_t fin = venta->Tipo == TVenta::TTipo::Preautorizada
                                 ? EstadoBomba::FinDespachoPreaut
                                 : EstadoBomba::FinDespacho;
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
    if (!(litros > 0.0) || !std::isfinite(litros) || litros > 100000.0)
        return 3;
    if (!b.EnCurso || b.Suspendida)
        return Resultado::EstadoNoPermite;
    TVenta &v = *b.EnCurso;
    v.Volumen += litros;
    v.Importe = Redondea2(v.Volumen * v.Precio);
    // A pre-authorized pump stops at its limit.
    if (v.Tipo == TVenta::TTipo::Preautorizada && v.Precio > 0.0 && v.Importe >= v.Limite) {
        v.Importe = v.Limite;
        v.Volumen = std::floor(v.Limite / v.Precio * 1000.0) / 1000.0;
    }
    // Running totals go out only while a session asked for them.
    for (const auto &s : FSesiones)
        if (s.second.TotalCorriente) {
            emit TotalCorriente(bomba, v.Volumen, v.Importe);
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
        return 3;
    if (b.Pendiente)
        return Resultado::VentaPendiente;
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
    b.EnCurso = venta;
    TerminaVenta(bomba);
    Publica(bomba);
    return Resultado::Correcto;
}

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

// --- delivery objects --------------------------------------------------------------------

std::int16_t TControladorSimulado::BloqueaVenta(const std::shared_ptr<TVenta> &venta,
                                                std::int32_t terminal) {
    if (!FEnServicio)
        return Resultado::ServidorDetenido;
    if (terminal <= 0)
        return Resultado::TerminalInvalida;
    if (venta->Borrada)
        return Resultado::VentaYaBorrada;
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
        if (venta->Bloqueo != 0 && venta->Bloqueo != terminal)
            return Resultado::VentaBloqueadaOtra;
    } else {
        if (venta->Bloqueo == 0)
            return Resultado::VentaNoBloqueada;
        if (venta->Bloqueo != terminal)
            return Resultado::VentaBloqueadaOtra;
        // The profile the service read at its start decides.
        auto cfg = FEstacion.find(venta->Bomba);
        if (venta->Tipo == TVenta::TTipo::Atascada &&
            (cfg == FEstacion.end() || !cfg->second.Pospago))
            return Resultado::PerfilNoPermite;
    }
    venta->Borrada = true;
    TBomba &b = Bomba(venta->Bomba);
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
    auto r = FPrecios.find({p->second.PerfilPrecio, nivel});
    if (r == FPrecios.end())
        return false;
    *precio = r->second;
    return true;
}

// --- session -----------------------------------------------------------------------------

TControladorSimulado::TSesion &TControladorSimulado::Sesion(TEnbSessionX *sesion) {
    TSesion &s = FSesiones[sesion];
    if (s.Terminal == 0)
        s.Terminal = FSiguienteTerminal++;
    return s;
}

std::int16_t TControladorSimulado::VerificaSesion(TEnbSessionX *sesion) {
    if (!FEnServicio)
        return Resultado::ServidorDetenido;
    if (!Sesion(sesion).Iniciada)
        return Resultado::SinSesion;
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::Logon(TEnbSessionX *sesion, std::int32_t argumento) {
    TSesion &s = Sesion(sesion);
    const DWORD estado = TRegistroServicios::Instancia().Estado(NombreServicio);
    const bool arrancando = estado == SERVICE_START_PENDING;
    if (!FEnServicio && !arrancando)
        return Resultado::ServidorDetenido;
    if (argumento != 1 && argumento != 2)
        return Resultado::LogonRechazado;
    const bool yaIniciada = s.Iniciada;
    s.Iniciada = true;
    if (yaIniciada)
        return Resultado::LogonRepetido;
    if (arrancando && !FEnServicio)
        return Resultado::LogonArrancando;
    if (argumento == 1)
        return Resultado::LogonVersionAnterior;
    if (FEstacion.empty())
        return Resultado::LogonSinBombas;
    return Resultado::Correcto;
}

QString TControladorSimulado::ResultText(TEnbSessionX *, std::int16_t codigo) {
    return TextoResultado(codigo);
}

std::int16_t TControladorSimulado::Synchronise(TEnbSessionX *sesion) {
    if (const std::int16_t c = VerificaSesion(sesion))
        return c;
    PublicaTodas();
    return Resultado::Correcto;
}

void TControladorSimulado::Refresh(TEnbSessionX *) {
    for (const auto &par : FBombas)
        emit EntregaActualCambio(static_cast<std::int16_t>(par.first));
}

std::int16_t TControladorSimulado::StopAll(TEnbSessionX *sesion) {
    if (const std::int16_t c = VerificaSesion(sesion))
        return c;
    for (const auto &par : FEstacion) {
        const auto n = static_cast<std::int16_t>(par.first);
        TBomba &b = Bomba(n);
        if (b.EnCurso)
            b.Suspendida = true;
        else if (b.Autorizacion == TBomba::TAutorizacion::Pospago ||
                 b.Autorizacion == TBomba::TAutorizacion::Preautorizada)
            b.Autorizacion = TBomba::TAutorizacion::Ninguna;
        Publica(n);
    }
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::AuthoriseAll(TEnbSessionX *sesion) {
    if (const std::int16_t c = VerificaSesion(sesion))
        return c;
    for (const auto &par : FEstacion) {
        const auto n = static_cast<std::int16_t>(par.first);
        TBomba &b = Bomba(n);
        if (b.Falla)
            continue;
        if (b.EnCurso) {
            b.Suspendida = false;
        } else if (b.Levantada && !b.Pendiente &&
                   b.Autorizacion == TBomba::TAutorizacion::Ninguna) {
            b.Autorizacion = TBomba::TAutorizacion::Pospago;
            IniciaVentaSiCabe(n);
        }
        Publica(n);
    }
    return Resultado::Correcto;
}

std::int32_t TControladorSimulado::TerminalID(TEnbSessionX *sesion) {
    return Sesion(sesion).Terminal;
}

std::int16_t TControladorSimulado::NumberOfPumps(TEnbSessionX *) {
    return FEstacion.empty() ? 0 : static_cast<std::int16_t>(FEstacion.rbegin()->first);
}

void TControladorSimulado::SetSelectedPump(TEnbSessionX *, std::int16_t) {}

std::int16_t TControladorSimulado::NumberOfTanks(TEnbSessionX *) { return FTanques; }

void TControladorSimulado::SetRunningTotalOn(TEnbSessionX *sesion, bool activo) {
    Sesion(sesion).TotalCorriente = activo;
}

std::int16_t TControladorSimulado::NumberOfLoops(TEnbSessionX *) { return FLazos; }

void TControladorSimulado::Desconecta(TEnbSessionX *sesion) { FSesiones.erase(sesion); }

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
    if (!b.Pendiente)
        return TVariante();
    return TVariante(std::make_shared<TEntregaSim>(this, b.Pendiente));
}

std::int16_t TControladorSimulado::ReservedState(std::int16_t bomba) {
    ExigeCorrecto(Verifica(bomba));
    const TBomba &b = Bomba(bomba);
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
    return static_cast<std::int16_t>(FEstacion.at(bomba).Nivel);
}

std::int16_t TControladorSimulado::Authorise(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    if (b.EnCurso) {
        if (!b.Suspendida)
            return Resultado::EstadoNoPermite;
        b.Suspendida = false;
        Publica(bomba);
        return Resultado::Correcto;
    }
    if (b.Pendiente)
        return Resultado::VentaPendiente;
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
    if (b.Falla || b.EnCurso || b.Autorizacion != TBomba::TAutorizacion::Ninguna)
        return Resultado::NoReservable;
    b.Autorizacion = TBomba::TAutorizacion::Reservada;
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::Preauthorise(std::int16_t bomba, std::int16_t tipo,
                                                Currency limite, std::int16_t nivel,
                                                std::int16_t mascara) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Falla)
        return Resultado::BombaNoResponde;
    // Only the money limit (type 4) is known here.
    if (tipo != 4)
        return Resultado::TipoPreautInvalido;
    // Up to 999,999.9999.
    if (limite.Valor <= 0 || limite.Valor > 9999999999LL)
        return Resultado::LimiteInvalido;
    if (nivel < 1 || nivel > FNivelMaximo)
        return Resultado::NivelInvalido;
    const int mangueras = NumeroMangueras(bomba);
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
    IniciaVentaSiCabe(bomba);
    Publica(bomba);
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::CancelReserve(std::int16_t bomba) {
    if (const std::int16_t c = Verifica(bomba))
        return c;
    TBomba &b = Bomba(bomba);
    if (b.Autorizacion != TBomba::TAutorizacion::Reservada &&
        b.Autorizacion != TBomba::TAutorizacion::Preautorizada)
        return Resultado::SinReserva;
    b.Autorizacion = TBomba::TAutorizacion::Ninguna;
    Publica(bomba);
    return Resultado::Correcto;
}

TVistaBomba TControladorSimulado::Vista(std::int16_t bomba) {
    TVistaBomba v;
    v.Estado = EstadoDe(bomba);
    auto it = FBombas.find(bomba);
    if (it != FBombas.end()) {
        const TBomba &b = *it->second;
        const std::shared_ptr<TVenta> &venta = b.EnCurso ? b.EnCurso : b.Pendiente;
        if (venta) {
            v.Volumen = venta->Volumen;
            v.Importe = venta->Importe;
        }
    }
    return v;
}

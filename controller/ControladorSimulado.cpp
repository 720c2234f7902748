/*
 * Loads the station from the database into memory and keeps it in step with a service that can
 * start and stop. Each start reads the tables again; each stop ends the running sales and
 * withdraws authorizations, while finished sales and litres sold stay in memory. The service
 * registry drives both through callbacks and moves on only when it is asked, so a timer asks it.
 * Session calls look up a record made on first use, and those that act on the pumps first require
 * a running service and a logged-on session. FEnServicio is the shared switch, set after the
 * station is loaded and before states are reported.
 */
#include "controller/ControladorSimulado.h"

#include "controller/ResultadosControlador.h"
#include "platform/RegistroServicios.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

// Construction, the "psrvr" service, the reading of the station and the session members.

namespace {

// Lets a destructor tell whether its own object is still the controller in use, so an older one
// does not unregister the service of a newer one.
TControladorSimulado *GActual = nullptr;

} // namespace

TControladorSimulado::TControladorSimulado(const QString &conexion, QObject *parent)
    : TControladorSimulado(
          [conexion](QString *error) {
              // The false keeps Qt from opening the connection here, so that opening and its error
              // text are handled below. The name is captured by value because this function runs
              // again at each later reading.
              QSqlDatabase db = QSqlDatabase::database(conexion, false);
              if (!db.isValid())
                  *error = QStringLiteral("la conexion \"%1\" no existe").arg(conexion);
              else if (!db.isOpen()) {
                  db.close(); // a dead link leaves its handle behind
                  if (!db.open())
                      *error = db.lastError().text();
              }
              return db;
          },
          parent) {}

TControladorSimulado::TControladorSimulado(TFuenteConexion conexion, QObject *parent)
    : TControlador(parent), FFuente(std::move(conexion)) {
    // The station is read before the service is registered as running. A failed reading does not
    // stop construction: it shows only in UltimoError.
    CargaEstacion();
    FEnServicio = true;
    GActual = this;
    TServicioRegistrado servicio;
    // The callbacks hold this object's address, so the destructor has to take the service out of
    // the registry.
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
    // A newer controller registered "psrvr" over ours; its service stays.
    if (GActual != this)
        return;
    TRegistroServicios::Instancia().Elimina(NombreServicio);
    GActual = nullptr;
}

TControladorSimulado *TControladorSimulado::Actual() { return GActual; }

// The answer is dropped: asking is what lets a pending start or stop complete and run its
// callback.
void TControladorSimulado::Sondea() { TRegistroServicios::Instancia().Estado(NombreServicio); }

// FEnServicio must be true before PublicaTodas, or EstadoDe would give Desconocido for every pump.
// Sessions keep their logon across a restart, because FSesiones is not touched.
void TControladorSimulado::AlIniciar() {
    CargaEstacion();
    FEnServicio = true;
    PublicaTodas();
    QString texto = QStringLiteral("Conexion restablecida con el servidor del controlador");
    if (!FUltimoError.isEmpty())
        texto += QStringLiteral("; no se pudo leer la estacion: ") + FUltimoError;
    emit MensajeServidor(1, 0, 0, 0, 0, texto);
}

// The flag falls first, but TerminaVenta does not look at it, so running sales still end with
// their own events. PublicaTodas then reports the pumps as Desconocido. A pump's Falla mark
// survives the stop.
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
        // This also covers a sale that TerminaVenta finished just above.
        if (b.Pendiente)
            b.Pendiente->Bloqueo = 0;
    }
    PublicaTodas();
    emit ErrorServidor(Resultado::ServidorDetenido);
}

// The second result is not looked at: FUltimoError tells how the last attempt went.
void TControladorSimulado::CargaEstacion() {
    // A link that the server dropped shows only when it is used: then one new connect.
    if (LeeEstacion() == TLectura::EnlaceCaido)
        LeeEstacion();
}

// Everything is cleared first, so a failed reading never leaves the previous station in use.
// Tables are read in the order in which they depend on each other: profiles before pumps, pumps
// before hoses. FBombas is left alone, so run-time state outlives a reading.
TControladorSimulado::TLectura TControladorSimulado::LeeEstacion() {
    FEstacion.clear();
    FProductos.clear();
    FPrecios.clear();
    FNivelMaximo = 0;
    FTanques = 0;
    FLazos = 0;
    FUltimoError.clear();

    QString error;
    QSqlDatabase db = FFuente(&error);
    if (!db.isValid() || !db.isOpen()) {
        FUltimoError = QStringLiteral("la conexion no esta abierta: %1").arg(error);
        return TLectura::Fallida;
    }
    QSqlQuery q(db);
    auto ejecuta = [&](const char *sql) {
        if (q.exec(QString::fromLatin1(sql)))
            return true;
        FUltimoError = q.lastError().text();
        return false;
    };
    // The driver closes a link that it found dead.
    auto fallo = [&db] { return db.isOpen() ? TLectura::Fallida : TLectura::EnlaceCaido; };

    // Kept only during the reading, to copy each profile's post-pay permission into its pumps.
    std::map<int, bool> perfiles;
    if (!ejecuta("SELECT pump_profile_id, allow_postpay FROM pump_profile"))
        return fallo();
    while (q.next())
        perfiles[q.value(0).toInt()] = q.value(1).toInt() != 0;

    if (!ejecuta("SELECT Pump_ID, Pump_Profile_ID, Price_1_Level FROM Pumps"))
        return fallo();
    while (q.next()) {
        const int id = q.value(0).toInt();
        // Numbers outside 1 to 255 are skipped, which also keeps the later casts to int16 from
        // losing anything.
        if (id < 1 || id > 255)
            continue;
        TBombaCfg cfg;
        cfg.Perfil = q.value(1).toInt();
        auto p = perfiles.find(cfg.Perfil);
        // A pump whose profile is missing gets no post-pay permission.
        cfg.Pospago = p != perfiles.end() && p->second;
        cfg.Nivel = q.value(2).isNull() ? 1 : q.value(2).toInt();
        FEstacion[id] = cfg;
    }

    if (!ejecuta("SELECT Hose_ID, Pump_ID, Grade_ID, Hose_number, Volume_Total FROM Hoses "
                 "ORDER BY Pump_ID, Hose_number"))
        return fallo();
    while (q.next()) {
        // Hoses of a pump that was not loaded are dropped.
        auto b = FEstacion.find(q.value(1).toInt());
        if (b == FEstacion.end())
            continue;
        TMangueraCfg m;
        m.Id = q.value(0).toInt();
        m.Producto = q.value(2).toInt();
        m.Numero = q.value(3).toInt();
        // What was sold since we started is known only here: it is not written back.
        auto vendido = FVendidoManguera.find(m.Id);
        // With 1000.0 in the table and 25.5 litres sold in memory, the total becomes 1025.5.
        // Without the addition a service restart would set the total back.
        m.TotalVolumen =
            q.value(4).toDouble() + (vendido == FVendidoManguera.end() ? 0.0 : vendido->second);
        // Hose numbers stop at 8 because a pre-authorization names its hoses by the bits of a mask
        // of at most 255.
        if (m.Numero >= 1 && m.Numero <= 8)
            b->second.Mangueras.push_back(m);
    }

    if (!ejecuta("SELECT Grade_ID, Grade_Name, Price_Profile_ID FROM Grades"))
        return fallo();
    while (q.next())
        FProductos[q.value(0).toInt()] =
            TProductoCfg{q.value(1).toString().trimmed(), q.value(2).toInt()};

    if (!ejecuta("SELECT Price_Profile_ID, Price_Level, Grade_Price FROM Price_Levels"))
        return fallo();
    while (q.next()) {
        const int nivel = q.value(1).toInt();
        FPrecios[{q.value(0).toInt(), nivel}] = q.value(2).toDouble();
        // Preauthorise refuses levels above this maximum, which is taken over all the price
        // profiles.
        FNivelMaximo = std::max(FNivelMaximo, nivel);
    }

    // The two counts are optional: when a query fails its count stays 0 and the station still
    // counts as read, though FUltimoError keeps the text.
    if (ejecuta("SELECT COUNT(*) FROM Tanks") && q.next())
        FTanques = static_cast<std::int16_t>(q.value(0).toInt());
    if (ejecuta("SELECT COUNT(*) FROM Loops") && q.next())
        FLazos = static_cast<std::int16_t>(q.value(0).toInt());
    return TLectura::Leida;
}

// --- session -----------------------------------------------------------------------------

TControladorSimulado::TSesion &TControladorSimulado::Sesion(TEnbSessionX *sesion) {
    // The lookup creates the record when it is absent. Terminal 0 marks a new one, since numbers
    // start at 1 and 0 means "no lock" in a sale. A session that disconnects and returns gets a
    // new number and must log on again.
    TSesion &s = FSesiones[sesion];
    if (s.Terminal == 0)
        s.Terminal = FSiguienteTerminal++;
    return s;
}

// The stopped service is reported before the missing logon. Callers test the result as a
// condition, so Correcto has to be zero.
std::int16_t TControladorSimulado::VerificaSesion(TEnbSessionX *sesion) {
    if (!FEnServicio)
        return Resultado::ServidorDetenido;
    if (!Sesion(sesion).Iniciada)
        return Resultado::SinSesion;
    return Resultado::Correcto;
}

std::int16_t TControladorSimulado::Logon(TEnbSessionX *sesion, std::int32_t argumento) {
    TSesion &s = Sesion(sesion);
    // Asking the registry may itself complete a pending start and run AlIniciar, so FEnServicio is
    // read only after this call.
    const DWORD estado = TRegistroServicios::Instancia().Estado(NombreServicio);
    const bool arrancando = estado == SERVICE_START_PENDING;
    if (!FEnServicio && !arrancando)
        return Resultado::ServidorDetenido;
    if (argumento != 1 && argumento != 2)
        return Resultado::LogonRechazado;
    // The logon is recorded before the remaining answers are chosen. A session told that the
    // service is starting, that it used argument 1 or that there are no pumps is therefore logged
    // on all the same, and its next accepted call gets LogonRepetido.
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
    // Publica skips a state already reported, so this sends only what has changed since.
    PublicaTodas();
    return Resultado::Correcto;
}

// Needs no logon and announces each pump that has a run-time record, even one without a finished
// sale.
void TControladorSimulado::Refresh(TEnbSessionX *) {
    for (const auto &par : FBombas)
        emit EntregaActualCambio(static_cast<std::int16_t>(par.first));
}

// A running sale is only suspended and can be resumed, while an authorization not yet used is
// lost. A plain reservation stays.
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
        // Resumes a suspended sale; for one that is not suspended nothing changes.
        if (b.EnCurso) {
            b.Suspendida = false;
        } else if (b.Levantada && !b.Pendiente &&
                   b.Autorizacion == TBomba::TAutorizacion::Ninguna) {
            // Unlike Authorise, this reaches only pumps with a lifted nozzle, so idle pumps are
            // not left authorized for whoever comes next.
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
    // The highest pump number, not the count: pumps 1, 2 and 5 give 5. A caller going from 1 to
    // the result meets the gaps as NoInstalada.
    return FEstacion.empty() ? 0 : static_cast<std::int16_t>(FEstacion.rbegin()->first);
}

void TControladorSimulado::SetSelectedPump(TEnbSessionX *, std::int16_t) {}

std::int16_t TControladorSimulado::NumberOfTanks(TEnbSessionX *) { return FTanques; }

void TControladorSimulado::SetRunningTotalOn(TEnbSessionX *sesion, bool activo) {
    // Needs no logon. Despacha looks for this flag among the sessions before it sends running
    // totals.
    Sesion(sesion).TotalCorriente = activo;
}

std::int16_t TControladorSimulado::NumberOfLoops(TEnbSessionX *) { return FLazos; }

void TControladorSimulado::Desconecta(TEnbSessionX *sesion) { FSesiones.erase(sesion); }

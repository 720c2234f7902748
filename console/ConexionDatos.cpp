#include "console/ConexionDatos.h"

#include "console/CadenaOdbc.h"
#include "console/EscritorDatos.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

int GSiguienteConexion = 0;

} // namespace

TConexion::TConexion(const QString &nombre, QObject *parent)
    : QObject(parent), FNombre(QStringLiteral("%1#%2").arg(nombre).arg(++GSiguienteConexion)) {
    setObjectName(nombre);
}

TConexion::~TConexion() {
    if (QSqlDatabase::contains(FNombre)) {
        {
            QSqlDatabase db = QSqlDatabase::database(FNombre, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FNombre);
    }
}

void TConexion::Open() {
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(this);
    QString cadena = ConnectionString, usuario, clave;
    TOpcionConexion opciones = TOpcionConexion::SinEspecificar;
    TEstadoEvento estado = TEstadoEvento::Ok;
    if (WillConnect)
        WillConnect(this, cadena, usuario, clave, opciones, estado);
    if (estado == TEstadoEvento::Cancelar) {
        clave.clear();
        FUltimoError = QStringLiteral("Operation cancelled");
        throw EErrorDatos(FUltimoError);
    }
    if (QSqlDatabase::contains(FNombre) &&
        QSqlDatabase::database(FNombre, false).driverName() != Driver)
        QSqlDatabase::removeDatabase(FNombre);
    bool ok = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::contains(FNombre)
                              ? QSqlDatabase::database(FNombre, false)
                              : QSqlDatabase::addDatabase(Driver, FNombre);
        // Qt's ODBC driver appends the login to the string unquoted: it goes in quoted here.
        const bool odbc = Driver == QLatin1String("QODBC");
        db.setDatabaseName(odbc ? CadenaOdbcConLogin(cadena, usuario, clave) : cadena);
        db.setHostName(Servidor);
        db.setPort(Puerto);
        db.setConnectOptions(OpcionesDriver);
        db.setUserName(odbc ? QString() : usuario);
        db.setPassword(odbc ? QString() : clave);
        db.close(); // a link that died leaves its handle behind
        ok = db.open();
        // The login served this connect only.
        db.setPassword(QString());
        db.setDatabaseName(cadena);
        clave.clear();
        if (!ok) {
            error = TextoError(db.lastError());
            db.close();
        } else if (Driver == QLatin1String("QSQLITE")) {
            // SQLite reads the file only at the first statement: read its header and schema
            // now, so that a file that is no database (or is cut short) fails the connect
            // with the engine's text. A plain read: nothing is written to the file.
            {
                QSqlQuery prueba(db);
                if (!prueba.exec(QStringLiteral("select count(*) from sqlite_master"))) {
                    ok = false;
                    error = TextoError(prueba.lastError());
                }
            }
            if (!ok)
                db.close();
        }
    }
    if (!ok) {
        FUltimoError = error;
        throw EErrorDatos(error);
    }
    FConectada = true;
    FPerdida = false;
}

void TConexion::Close() {
    FConectada = false;
    FPerdida = false;
    if (QSqlDatabase::contains(FNombre))
        QSqlDatabase::database(FNombre, false).close();
}

bool TConexion::Connected() const {
    return QSqlDatabase::contains(FNombre) && QSqlDatabase::database(FNombre, false).isOpen();
}

QSqlDatabase TConexion::BaseDatos() const { return QSqlDatabase::database(FNombre, false); }

QSqlDatabase TConexion::Abierta(QString *error) {
    try {
        Open();
    } catch (const EErrorDatos &e) {
        if (error)
            *error = e.Texto();
    }
    return BaseDatos();
}

// PostgreSQL's driver shows the link's state once it has been used: a dead link is
// still open until a statement fails on it, and closed from then on.
bool TConexion::EnlacePerdido() const { return FConectada && !Connected(); }

void TConexion::Perdida(const QString &texto) {
    Close();
    FPerdida = true;
    const QString perdida = QStringLiteral("Connection to the database was lost");
    // The driver's own text when it gave one.
    FUltimoError = texto.isEmpty() || texto == TextoError(QSqlError())
                       ? perdida
                       : perdida + QStringLiteral(": ") + texto;
    throw EErrorDatos(FUltimoError);
}

void TConexion::Ejecuta(const std::function<void()> &operacion) {
    if (EnlacePerdido())
        FPerdida = true; // found dead by another user of the link
    const bool conectada = Connected();
    try {
        Open();
    } catch (const EErrorDatos &e) {
        if (FPerdida)
            Perdida(e.Texto());
        throw;
    }
    try {
        operacion();
        return;
    } catch (const EErrorConfirmacion &e) {
        // The commit may have taken effect: never run it again.
        if (EnlacePerdido())
            Perdida(e.Texto());
        throw;
    } catch (const EErrorDatos &e) {
        if (!EnlacePerdido())
            throw;
        // One connect per operation: a link it has just made is not made again.
        if (!conectada)
            Perdida(e.Texto());
    }
    // The server rolled back what the operation had begun: once more on a new link.
    try {
        Open();
    } catch (const EErrorDatos &e) {
        Perdida(e.Texto());
    }
    try {
        operacion();
    } catch (const EErrorDatos &e) {
        if (EnlacePerdido())
            Perdida(e.Texto());
        throw;
    }
}

TConsulta::TConsulta(const QString &nombre, TConexion *conexion, QObject *parent)
    : QObject(parent), FConexion(conexion) {
    setObjectName(nombre);
}

void TConsulta::ExecSQL() {
    // Run as a write, in a transaction of its own: a link lost before the commit leaves
    // nothing done, so the command may run once more.
    FConexion->Ejecuta([this] {
        EjecutaEscritura(FConexion->BaseDatos(), TSentencia{Texto(), {}}, TAlcance::Libre);
    });
}

#include "console/ConexionDatos.h"

#include "console/CadenaOdbc.h"

#include <QSqlError>
#include <QSqlQuery>

TConexion::TConexion(const QString &nombre, QObject *parent) : QObject(parent), FNombre(nombre) {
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
}

void TConexion::Close() {
    if (QSqlDatabase::contains(FNombre))
        QSqlDatabase::database(FNombre, false).close();
}

bool TConexion::Connected() const {
    return QSqlDatabase::contains(FNombre) && QSqlDatabase::database(FNombre, false).isOpen();
}

QSqlDatabase TConexion::BaseDatos() const { return QSqlDatabase::database(FNombre, false); }

TConsulta::TConsulta(const QString &nombre, TConexion *conexion, QObject *parent)
    : QObject(parent), FConexion(conexion) {
    setObjectName(nombre);
}

void TConsulta::ExecSQL() {
    FConexion->Open();
    QSqlQuery q(FConexion->BaseDatos());
    if (!q.exec(Texto()))
        throw EErrorDatos(TextoError(q.lastError()));
}

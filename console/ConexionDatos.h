#pragma once
// The connection, whose login is handed in at every connect, and the command that returns
// no rows. Failures throw EErrorDatos; nothing here shows a dialog.
#include "console/ErrorDatos.h"

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

enum class TOpcionConexion { SinEspecificar, Asincrona };
enum class TEstadoEvento { Ok, Cancelar };

class TConexion : public QObject {
    Q_OBJECT
public:
    // nombre: the objectName and the Qt SQL connection name.
    TConexion(const QString &nombre, QObject *parent = nullptr);
    ~TConexion() override;

    // Settings, read at each connect.
    QString Driver = QStringLiteral("QSQLITE");
    QString ConnectionString; // the database name (QSQLITE, QPSQL) or ODBC connection string
    QString Servidor;         // QPSQL host or socket folder
    int Puerto = -1;          // -1: the driver's default
    QString OpcionesDriver;   // time-outs and the like, in the driver's syntax

    // Handlers of the connect steps: before-connect, then will-connect, which hands in the
    // login. The login is given to the driver for this connect only and not kept.
    std::function<void(QObject *Sender)> BeforeConnect;
    std::function<void(TConexion *Connection, QString &ConnectionString, QString &UserID,
                       QString &Password, TOpcionConexion &ConnectOptions,
                       TEstadoEvento &EventStatus)>
        WillConnect;

    void Open(); // throws EErrorDatos; does nothing when connected
    void Close();
    bool Connected() const;
    QSqlDatabase BaseDatos() const;
    QString UltimoError() const { return FUltimoError; }

private:
    QString FNombre;
    QString FUltimoError;
};

// Command that returns no rows. It is never open: executing it does not open it.
class TConsulta : public QObject {
    Q_OBJECT
public:
    TConsulta(const QString &nombre, TConexion *conexion, QObject *parent = nullptr);
    QStringList SQL; // the command text, one entry per line
    QString Texto() const { return SQL.join(QLatin1Char('\n')); }
    bool Active() const { return false; }
    void Close() {}
    void ExecSQL(); // connects when needed; throws EErrorDatos

private:
    TConexion *FConexion;
};

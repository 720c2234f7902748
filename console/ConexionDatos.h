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
    // nombre: the objectName. The Qt SQL connection gets a name of its own, so that two
    // objects of one name never share (and close) one connection.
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
    QString NombreConexion() const { return FNombre; }
    QString UltimoError() const { return FUltimoError; }
    // The Qt connection, connected first when it is not; closed on failure, with the
    // reason in *error.
    QSqlDatabase Abierta(QString *error = nullptr);

    // Runs an operation on the connection, connecting first when it is not connected.
    // When the server dropped the link before the operation's work was committed, it
    // connects once more and runs the operation once more. A failed connect, or a link that
    // broke at the commit (EErrorConfirmacion), is reported as the connection lost and
    // leaves it disconnected, for the next operation to try again. Throws EErrorDatos.
    void Ejecuta(const std::function<void()> &operacion);

private:
    // The driver found the link dead while it was taken as connected.
    bool EnlacePerdido() const;
    [[noreturn]] void Perdida(const QString &texto);

    QString FNombre;
    QString FUltimoError;
    bool FConectada = false; // connected by us and not closed since
    bool FPerdida = false;   // the link was lost and not regained since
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

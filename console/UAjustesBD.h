#pragma once
// Where the data module finds the controller's database: a Qt settings file in the user's
// configuration location (ConfiguradorTelvoU.ini under "Telvo"). The password is no
// setting: it is read from the environment or the desktop keyring at each connect and
// never kept or written.
#include <QString>

class QSettings;
class TConexion;

struct TAjustesBD {
    QString Driver = QStringLiteral("QSQLITE"); // QSQLITE, QPSQL or QODBC
    QString Archivo;                            // QSQLITE: the database file
    QString Servidor;                           // QPSQL: host or socket folder; QODBC: server
    int Puerto = -1;                            // -1: the driver's default
    QString Base = QStringLiteral("ENABLERDB"); // QPSQL and QODBC: the database (catalog)
    QString Usuario = QStringLiteral("sqladmin");
    QString DriverOdbc = QStringLiteral("FreeTDS");
};

// The environment variable that holds the database password; it comes before the keyring.
inline constexpr const char *VariableClaveBD = "TELVO_DB_PASSWORD";
// The keyring holds the password under the program's name ("server") and the user name of
// the settings ("user").
inline constexpr const char *ServicioLlavero = "ConfiguradorTelvoU";

QString ArchivoSqlitePorOmision();
TAjustesBD LeeAjustesBD(const QSettings &ajustes);
TAjustesBD LeeAjustesBD(); // from the user's settings file
// The password for one connect, read afresh: the variable when set and not empty, else
// the keyring's entry for the settings' user; for QSQLITE, which needs none, no lookup.
QString ClaveBD(const TAjustesBD &ajustes);
// The keyring's entry, never prompting: empty at once when no Secret Service runs on the
// session bus, the entry is missing or locked, and after a short time-out at worst.
QString ClaveLlavero(const QString &usuario);

// Hands the settings to the connection: what to open and the time-outs (connect 15 s,
// command 30 s) wherever the driver offers them.
void ConfiguraConexion(TConexion &conexion, const TAjustesBD &ajustes);

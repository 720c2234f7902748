#include "console/UAjustesBD.h"

#include "console/CadenaOdbc.h"
#include "console/TablaDatos.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

QString ArchivoSqlitePorOmision() {
    const QString carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(carpeta).filePath(QStringLiteral("ENABLERDB.sqlite"));
}

TAjustesBD LeeAjustesBD(const QSettings &s) {
    TAjustesBD a;
    a.Driver = s.value(QStringLiteral("driver"), a.Driver).toString().trimmed().toUpper();
    a.Archivo = s.value(QStringLiteral("file"), ArchivoSqlitePorOmision()).toString();
    a.Servidor = s.value(QStringLiteral("host"), a.Servidor).toString();
    bool ok = false;
    const int puerto = s.value(QStringLiteral("port"), a.Puerto).toInt(&ok);
    a.Puerto = ok && puerto > 0 && puerto < 65536 ? puerto : -1;
    a.Base = s.value(QStringLiteral("database"), a.Base).toString();
    a.Usuario = s.value(QStringLiteral("user"), a.Usuario).toString();
    a.DriverOdbc = s.value(QStringLiteral("odbc_driver"), a.DriverOdbc).toString();
    return a;
}

TAjustesBD LeeAjustesBD() {
    const QSettings s(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Telvo"),
                      QStringLiteral("ConfiguradorTelvoU"));
    return LeeAjustesBD(s);
}

QString ClaveBD() { return qEnvironmentVariable(VariableClaveBD); }

void ConfiguraConexion(TConexion &c, const TAjustesBD &a) {
    c.Driver = a.Driver;
    c.Servidor.clear();
    c.Puerto = -1;
    if (a.Driver == QLatin1String("QSQLITE")) {
        // Opened read-write without creating it: a missing file is a failed connect, not
        // a new empty database.
        c.ConnectionString =
            QUrl::fromLocalFile(QDir::cleanPath(QDir().absoluteFilePath(a.Archivo)))
                .toString(QUrl::FullyEncoded) +
            QStringLiteral("?mode=rw");
        c.OpcionesDriver = QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=30000");
    } else if (a.Driver == QLatin1String("QPSQL")) {
        c.ConnectionString = a.Base;
        c.Servidor = a.Servidor;
        c.Puerto = a.Puerto;
        c.OpcionesDriver =
            QStringLiteral("connect_timeout=15;options='-c statement_timeout=30000'");
    } else if (a.Driver == QLatin1String("QODBC")) {
        QString cadena = DriverOdbc(a.DriverOdbc) + QStringLiteral(";SERVER=") +
                         ValorOdbc(a.Servidor) + QStringLiteral(";DATABASE=") + ValorOdbc(a.Base);
        if (a.Puerto > 0)
            cadena += QStringLiteral(";PORT=%1").arg(a.Puerto);
        c.ConnectionString = cadena;
        c.OpcionesDriver =
            QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15;SQL_ATTR_CONNECTION_TIMEOUT=30");
    } else {
        c.ConnectionString = a.Base;
        c.Servidor = a.Servidor;
        c.Puerto = a.Puerto;
        c.OpcionesDriver.clear();
    }
}

#include "console/UAjustesBD.h"

#include "console/CadenaOdbc.h"
#include "console/TablaDatos.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <qt6keychain/keychain.h>

namespace {

// Bound of every keyring call: the keyring answers in milliseconds when it is there.
constexpr int EsperaLlaveroMs = 3000;

const QString ServicioSecretos = QStringLiteral("org.freedesktop.secrets");

QDBusMessage Llama(const QDBusConnection &bus, const QString &servicio, const QString &ruta,
                   const QString &interfaz, const QString &metodo, const QVariantList &args) {
    QDBusMessage m = QDBusMessage::createMethodCall(servicio, ruta, interfaz, metodo);
    // A keyring that is installed but not running stays so: nothing is started for us.
    m.setAutoStartService(false);
    m.setArguments(args);
    return bus.call(m, QDBus::Block, EsperaLlaveroMs);
}

// True when a Secret Service runs and holds an unlocked entry for the user. Reading a
// locked entry would make the keyring ask for its password, so a locked one counts as none.
bool HayEntradaAbierta(const QString &usuario) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    const QDBusMessage duenio = Llama(
        bus, QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"), {ServicioSecretos});
    if (duenio.type() != QDBusMessage::ReplyMessage || duenio.arguments().isEmpty() ||
        !duenio.arguments().constFirst().toBool())
        return false;
    qDBusRegisterMetaType<QMap<QString, QString>>();
    const QMap<QString, QString> atributos{
        {QStringLiteral("server"), QString::fromLatin1(ServicioLlavero)},
        {QStringLiteral("user"), usuario}};
    const QDBusMessage r = Llama(bus, ServicioSecretos, QStringLiteral("/org/freedesktop/secrets"),
                                 QStringLiteral("org.freedesktop.Secret.Service"),
                                 QStringLiteral("SearchItems"), {QVariant::fromValue(atributos)});
    if (r.type() != QDBusMessage::ReplyMessage || r.arguments().size() != 2)
        return false;
    return !qdbus_cast<QList<QDBusObjectPath>>(r.arguments().constFirst()).isEmpty();
}

} // namespace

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

QString ClaveBD(const TAjustesBD &a) {
    // An empty variable is no password: the keyring still gets its turn.
    const QString variable = qEnvironmentVariable(VariableClaveBD);
    if (!variable.isEmpty())
        return variable;
    if (a.Driver == QLatin1String("QSQLITE"))
        return QString();
    return ClaveLlavero(a.Usuario);
}

QString ClaveLlavero(const QString &usuario) {
    if (!HayEntradaAbierta(usuario))
        return QString();
    // The Secret Service it is, also on desktops where QtKeychain would pick another store.
    qputenv("QTKEYCHAIN_BACKEND", "libsecret");
    // The job deletes itself once it finishes, so one that outlives the wait stays valid.
    auto *job = new QKeychain::ReadPasswordJob(QString::fromLatin1(ServicioLlavero));
    job->setKey(usuario);
    QEventLoop espera;
    QString clave;
    bool terminado = false;
    QObject::connect(job, &QKeychain::Job::finished, &espera, [&](QKeychain::Job *j) {
        if (j->error() == QKeychain::NoError)
            clave = static_cast<QKeychain::ReadPasswordJob *>(j)->textData();
        terminado = true;
        espera.quit();
    });
    QTimer::singleShot(EsperaLlaveroMs, &espera, &QEventLoop::quit);
    job->start();
    // No clicks or keys meanwhile: the connect that asked is not over yet.
    if (!terminado)
        espera.exec(QEventLoop::ExcludeUserInputEvents);
    return clave;
}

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

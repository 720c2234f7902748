// The connection settings and what they make of the connection, and the password from
// the environment or a real keyring (gnome-keyring on the private D-Bus session that
// tests/keyring/start.sh starts).
#include "FixtureBD.h"
#include "RolDePrueba.h"
#include "console/TablaDatos.h"
#include "console/UAjustesBD.h"

#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <memory>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(UAjustesBD, DefaultsAndKeys) {
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath("ConfiguradorTelvoU.ini");
    {
        // The file does not exist yet, so each value read here is a default.
        const QSettings vacio(archivo, QSettings::IniFormat);
        const TAjustesBD a = LeeAjustesBD(vacio);
        EXPECT_EQ(a.Driver, "QSQLITE");
        EXPECT_EQ(a.Archivo, ArchivoSqlitePorOmision());
        EXPECT_EQ(a.Usuario, "sqladmin");
        EXPECT_EQ(a.Base, "ENABLERDB");
        // The value QSqlDatabase itself reports for a port that has not been set.
        EXPECT_EQ(a.Puerto, -1);
    }
    {
        QSettings s(archivo, QSettings::IniFormat);
        // Written in lower case and expected back in upper case, the form in which Qt names its
        // drivers.
        s.setValue("driver", "qpsql");
        s.setValue("host", "db.local");
        s.setValue("port", 5433);
        s.setValue("database", "enabler");
        s.setValue("user", "operador");
        s.setValue("password", "ignored");
        s.sync();
        const TAjustesBD a = LeeAjustesBD(s);
        EXPECT_EQ(a.Driver, "QPSQL");
        EXPECT_EQ(a.Servidor, "db.local");
        EXPECT_EQ(a.Puerto, 5433);
        EXPECT_EQ(a.Base, "enabler");
        EXPECT_EQ(a.Usuario, "operador");
    }
}

// The same connection is set up for three drivers in turn, so each call must also replace what the
// one before it left.
TEST(UAjustesBD, ConnectionGetsTheTimeOutsAndQuotedOdbcValues) {
    TConexion c("PruebaAjustes");
    TAjustesBD a;
    a.Driver = "QODBC";
    // Unquoted, the semicolon would end the server's value and the rest would be read as a second
    // DRIVER key. The value is therefore put in braces and its own closing brace doubled:
    // srv;DRIVER={x} becomes {srv;DRIVER={x}}}.
    a.Servidor = "srv;DRIVER={x}";
    a.Puerto = 1433;
    ConfiguraConexion(c, a);
    EXPECT_EQ(c.ConnectionString,
              "DRIVER={FreeTDS};SERVER={srv;DRIVER={x}}};DATABASE=ENABLERDB;PORT=1433");
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("SQL_ATTR_LOGIN_TIMEOUT=15"));

    a.Driver = "QPSQL";
    ConfiguraConexion(c, a);
    // For this driver the string is just the database name. The connect time-out below is in
    // seconds and the statement time-out in milliseconds, so 30000 is half a minute.
    EXPECT_EQ(c.ConnectionString, "ENABLERDB");
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("connect_timeout=15"));
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("statement_timeout=30000"));

    a.Driver = "QSQLITE";
    // The path goes into a URI, so the blank becomes %20 and the hash %23; a bare hash would start
    // a fragment and cut the name short. mode=rw opens an existing file and does not create a
    // missing one.
    a.Archivo = "/tmp/a b#c.sqlite";
    ConfiguraConexion(c, a);
    EXPECT_EQ(c.ConnectionString, "file:///tmp/a%20b%23c.sqlite?mode=rw");
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("QSQLITE_OPEN_URI"));
}

// ---------------------------------------------------------------------------------------
// The password in the keyring

namespace {

// The README's command, password on standard input.
bool GuardaEnLlavero(
    const QString &usuario, const QString &clave,
    const QProcessEnvironment &entorno = QProcessEnvironment::systemEnvironment()) {
    QProcess p;
    p.setProcessEnvironment(entorno);
    // The attributes are the key of the entry, and a lookup has to ask for the same ones to find
    // it.
    p.start("secret-tool", {"store", "--label=ConfiguradorTelvoU", "server", "ConfiguradorTelvoU",
                            "user", usuario, "type", "plaintext"});
    if (!p.waitForStarted(10000))
        return false;
    p.write(clave.toUtf8());
    // secret-tool reads the password up to the end of its input, so without this it would go on
    // waiting.
    p.closeWriteChannel();
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void BorraDeLlavero(const QString &usuario) {
    QProcess::execute("secret-tool", {"clear", "server", "ConfiguradorTelvoU", "user", usuario});
}

// Asks the server who is logged in, which shows the role really used and not merely the one in the
// settings. Empty when the query fails.
QString UsuarioActual(const QSqlDatabase &db) {
    QSqlQuery q(db);
    return q.exec("select current_user") && q.next() ? q.value(0).toString() : QString();
}

} // namespace

// Only ever the private keyring: these tests write into it.
class Llavero : public FixtureBD, public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariable("TELVO_TEST_KEYRING") != "1") {
            // On a developer's machine a missing keyring skips the tests; where it is required, a
            // skip would hide that they did not run, so they fail.
            const bool requerido = qEnvironmentVariable("CI") == "true" ||
                                   qEnvironmentVariable("TELVO_TEST_KEYRING_REQUIRED") == "1";
            if (requerido)
                FAIL() << "the test keyring is not up (tests/keyring/start.sh was not run)";
            GTEST_SKIP() << "the test keyring is not up (tests/keyring/start.sh was not run)";
        }
        // The environment variable wins over the keyring, so it must be gone for the keyring to be
        // asked at all.
        TBaseDePrueba::QuitaClave();
    }
    void TearDown() override {
        for (const QString &u : std::as_const(guardados))
            BorraDeLlavero(u);
        // The order matters: the module closes its session before the role it logged in with goes,
        // and the role was made through base, so it goes before the database is released.
        dme.reset();
        rol.reset();
        Libera();
    }
    // A database and a login role whose password only the keyring knows.
    void PreparaRol(const QString &clave) {
        PreparaBase(TMotor::Postgres);
        // A skip or a fatal failure in PreparaBase only returns from there. The tests calling this
        // method make the same check for the same reason.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Done again after PreparaBase, so that nothing it put in the environment can stand in for
        // the keyring.
        TBaseDePrueba::QuitaClave();
        rol = std::make_unique<TRolDePrueba>(*base, clave);
        ASSERT_TRUE(rol->Creado());
    }
    TAjustesBD AjustesRol() const {
        TAjustesBD a = base->Ajustes();
        a.Usuario = rol->Nombre();
        return a;
    }
    void Guarda(const QString &usuario, const QString &clave) {
        ASSERT_TRUE(GuardaEnLlavero(usuario, clave));
        // Noted only after the entry was stored; TearDown clears the users listed here.
        guardados << usuario;
    }

    std::unique_ptr<TRolDePrueba> rol;
    QStringList guardados;
};

TEST_F(Llavero, TheDataModuleLogsInWithTheKeyringsPassword) {
    // These characters have a meaning in connection strings, and the password must arrive at the
    // server unchanged despite them.
    const QString clave = "k;e={y}=r ing";
    PreparaRol(clave);
    if (HasFatalFailure() || IsSkipped())
        return;
    Guarda(rol->Nombre(), clave);
    TDME &d = Abre(AjustesRol());
    EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join('\n').toStdString();
    ASSERT_TRUE(d.ADOEnabler->Connected());
    EXPECT_EQ(UsuarioActual(d.ADOEnabler->BaseDatos()), rol->Nombre());
    EXPECT_TRUE(d.TPumps->Active());
    // The password served for the connect and is not left in the connection object.
    EXPECT_TRUE(d.ADOEnabler->BaseDatos().password().isEmpty());
}

TEST_F(Llavero, VariableFirstThenTheKeyringReadAfreshNoneForTheEmbeddedDatabase) {
    // The process id keeps this user apart from that of another run on the same keyring.
    const QString usuario = QStringLiteral("usuario_%1").arg(QCoreApplication::applicationPid());
    const QString otro = usuario + "_sin_clave";
    Guarda(usuario, "del-llavero");
    // The same user is asked for in different ways, which shows what decides. The embedded
    // database gets no password although the keyring has one for that user, and a user without an
    // entry gets an empty one, not an error.
    const struct {
        const char *driver;
        QString usuario;
        const char *variable; // nullptr: not set
        const char *clave;
    } casos[] = {
        {"QPSQL", usuario, nullptr, "del-llavero"},
        {"QODBC", usuario, nullptr, "del-llavero"},
        {"QPSQL", usuario, "de-la-variable", "de-la-variable"},
        {"QPSQL", usuario, "", "del-llavero"}, // an empty variable is no password
        {"QSQLITE", usuario, nullptr, ""},
        {"QPSQL", otro, nullptr, ""},
    };
    for (const auto &c : casos) {
        TAjustesBD a;
        a.Driver = c.driver;
        a.Usuario = c.usuario;
        if (c.variable)
            qputenv(VariableClaveBD, c.variable);
        else
            qunsetenv(VariableClaveBD);
        EXPECT_EQ(ClaveBD(a).toStdString(), c.clave)
            << c.driver << " " << c.usuario.toStdString() << " variable "
            << (c.variable ? c.variable : "(unset)");
    }
    qunsetenv(VariableClaveBD);

    // Storing under the same attributes replaces the entry. The next call must return the new
    // password, so none may be remembered from the calls above.
    Guarda(usuario, "cambiada");
    TAjustesBD a;
    a.Driver = "QPSQL";
    a.Usuario = usuario;
    EXPECT_EQ(ClaveBD(a).toStdString(), "cambiada");
}

// A keyring that is missing or locked answers at once with no password and asks nobody:
// each case runs the data module in a process of its own, on a session of its own.
TEST_F(Llavero, MissingOrLockedKeyringMeansNoPasswordAndTheRefusedLogin) {
    const QString clave = "correcta";
    PreparaRol(clave);
    if (HasFatalFailure() || IsSkipped())
        return;
    QTemporaryDir carpeta;
    ASSERT_TRUE(carpeta.isValid());

    auto entorno = [&](const QString &bus) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // Without the variable the child depends on the keyring, and without a display no prompt
        // can be shown.
        for (const char *v : {"TELVO_DB_PASSWORD", "DISPLAY", "WAYLAND_DISPLAY"})
            e.remove(v);
        e.insert("DBUS_SESSION_BUS_ADDRESS", bus);
        // Points the child at an empty folder, so it cannot find the real session's bus or keyring
        // there.
        e.insert("XDG_RUNTIME_DIR", carpeta.path());
        e.insert("QT_QPA_PLATFORM", "offscreen");
        return e;
    };
    // The child's first line, then its messages; empty when it did not end in time.
    auto carga = [&](const QProcessEnvironment &e) {
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(TELVO_CLAVE_HIJA, {base->Ajustes().Base, rol->Nombre()});
        if (!p.waitForFinished(60000)) {
            // A child that waits for an answer nobody gives would hang the test, so it is ended
            // after 60 seconds and reported.
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the data module did not answer";
            return QStringList();
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    auto rechazado = [&](const QStringList &salida, const char *caso) {
        // The first line is read next, so an empty output has to stop here.
        ASSERT_FALSE(salida.isEmpty()) << caso;
        EXPECT_EQ(salida[0], "sin conexion") << caso;
        // The connection and each of the nine tables report the refused login.
        EXPECT_EQ(salida.size(), 11) << caso << ": " << salida.join('\n').toStdString();
        for (const QString &mensaje : salida.mid(1))
            EXPECT_THAT(mensaje.toStdString(), HasSubstr("no password supplied")) << caso;
    };

    // The address names a socket that nobody has created, so the bus cannot be reached at all.
    rechazado(carga(entorno("unix:path=" + carpeta.filePath("no-bus"))), "no session bus");

    // A session bus with no Secret Service on it.
    QProcess bus;
    // Staying in the foreground keeps the daemon a child that terminate() can end, and it prints
    // its address on standard output, where the next lines read it.
    bus.start("dbus-daemon", {"--config-file=" TELVO_KEYRING_SCRIPTS "/bus.conf", "--nofork",
                              "--print-address=1"});
    ASSERT_TRUE(bus.waitForReadyRead(10000)) << bus.readAllStandardError().toStdString();
    const QString direccion = QString::fromUtf8(bus.readLine()).trimmed();
    rechazado(carga(entorno(direccion)), "no Secret Service");
    bus.terminate();
    bus.waitForFinished(10000);

    // A keyring of its own that holds the right password: read while it is open, not
    // once it is locked.
    const QString llavero = carpeta.filePath("llavero");
    ASSERT_EQ(QProcess::execute(TELVO_KEYRING_SCRIPTS "/start.sh", {llavero}), 0);
    // Stops the keyring on any way out, including a failed assertion below. It is declared after
    // carpeta and so destroyed before it, while the folder still exists.
    struct TPara {
        QString dir;
        ~TPara() { QProcess::execute(TELVO_KEYRING_SCRIPTS "/stop.sh", {dir}); }
    } para{llavero};
    QString direccionLlavero;
    {
        QFile env(llavero + "/env");
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(env.readAll());
        const qsizetype i = texto.indexOf("DBUS_SESSION_BUS_ADDRESS='");
        ASSERT_GE(i, 0);
        // The address is what stands between the quotes: from ADDRESS='unix:path=/x' it takes
        // unix:path=/x.
        const qsizetype desde = i + qsizetype(strlen("DBUS_SESSION_BUS_ADDRESS='"));
        direccionLlavero = texto.mid(desde, texto.indexOf('\'', desde) - desde);
    }
    const QProcessEnvironment enLlavero = entorno(direccionLlavero);
    // Stored directly and not through Guarda, whose cleanup would look in the other keyring; this
    // entry goes with its own folder.
    ASSERT_TRUE(GuardaEnLlavero(rol->Nombre(), clave, enLlavero));
    // The open keyring has to work first. Otherwise the refusal after the lock could have some
    // other cause.
    EXPECT_THAT(carga(enLlavero), ElementsAre("conectado"));

    QProcess cierra;
    cierra.setProcessEnvironment(enLlavero);
    // --print-reply makes the command wait for the service's answer, so the lock is in place
    // before the next child starts and an error shows in the exit code.
    cierra.start("dbus-send", {"--session", "--print-reply", "--dest=org.freedesktop.secrets",
                               "/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                               "array:objpath:/org/freedesktop/secrets/collection/login"});
    ASSERT_TRUE(cierra.waitForFinished(10000));
    ASSERT_EQ(cierra.exitCode(), 0) << cierra.readAllStandardError().toStdString();
    rechazado(carga(enLlavero), "locked keyring");
}

// The data module when the PostgreSQL server drops its connection: the session terminated
// from a second one, and the server stopped and started again.
#include "FixtureBD.h"
#include "controller/ControladorSimulado.h"
#include "platform/Reloj.h"
#include "support/UServiceControlMgr.h"
#include "tests/dobles/RelojManual.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Start of each lost-connection message. The checks that append ": " also ask for a reason after
// it.
const std::string Perdida = "Connection to the database was lost";

// Process id of the server session behind c, asked over that same connection. The result is 0 when
// the query fails or gives no row, and Termina stops at 0 instead of sending it to the server.
int Pid(TConexion *c) {
    QSqlQuery q(c->BaseDatos());
    return q.exec("select pg_backend_pid()") && q.next() ? q.value(0).toInt() : 0;
}

} // namespace

// Each test gets its own PostgreSQL database. Two connections matter here: the data module's,
// which the tests break, and the one behind base, which does the breaking and reads the result
// back.
class Reconexion : public FixtureBD, public ::testing::Test {
protected:
    void SetUp() override { PreparaBase(TMotor::Postgres); }
    void TearDown() override { Libera(); }

    // The data module, counting its connects.
    TDME &AbreContando() {
        // Abre has already connected when the handler is wrapped, so conexiones starts at 0 and
        // counts just the connects that follow a loss.
        TDME &d = Abre();
        // The handler already installed is kept and called from the new one, because the connect
        // still depends on what it fills in, the password among it.
        auto previo = d.ADOEnabler->WillConnect;
        d.ADOEnabler->WillConnect = [this, previo](TConexion *c, QString &cadena, QString &u,
                                                   QString &p, TOpcionConexion &o,
                                                   TEstadoEvento &e) {
            // Counted before the connect is tried, so a refused attempt counts as well.
            ++conexiones;
            previo(c, cadena, u, p, o, e);
        };
        return d;
    }
    // The data module's session ends as a server restart or an administrator ends it.
    void Termina() { Termina(dme->ADOEnabler); }
    // Ends the session behind c from base's connection. The process id has to be read first, while
    // the session can still answer.
    void Termina(TConexion *c) {
        const int pid = Pid(c);
        ASSERT_NE(pid, 0);
        // With a time-out the function waits up to 10000 ms for the process to be gone and returns
        // true once it is. A bare signal could leave the session alive for a moment, and the next
        // operation might still get through on it.
        ASSERT_TRUE(base->Valor(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid))
                        .toBool());
    }
    // Reads through base's connection, so it also works while the data module has none.
    int Numero(const QString &sql) const { return base->Valor(sql).toInt(); }

    // Connects tried since AbreContando returned, whether they succeeded or not.
    int conexiones = 0;
};

// One table operation to run over a dead link. prepara may be null when the freshly opened tables
// will do; opera runs once after the loss, and comprueba looks at the table and, over base's
// connection, at the stored rows.
struct TCasoOperacion {
    const char *nombre;
    std::function<void(TDME &, TBaseDePrueba &)> prepara; // before the link dies
    std::function<void(TDME &)> opera;
    std::function<void(TDME &, TBaseDePrueba &)> comprueba;
};

class ReconexionOperacion : public Reconexion,
                            public ::testing::WithParamInterface<TCasoOperacion> {};

// Runs each case in the same order: open, prepare, break the link, operate, check. The operation
// itself has to notice the loss, connect once and finish, with neither an exception nor a message
// to the user.
TEST_P(ReconexionOperacion, AfterTheSessionWasTerminatedConnectsOnceMoreAndRunsOnce) {
    const TCasoOperacion &caso = GetParam();
    TDME &d = AbreContando();
    // Checked before the loss too, so that a message found later can be put down to the operation.
    ASSERT_THAT(Mensajes(), IsEmpty());
    if (caso.prepara)
        caso.prepara(d, *base);
    // The link dies after prepara, so a pending edit or insert is held by the table alone and has
    // to survive the new connect.
    Termina();

    EXPECT_NO_THROW(caso.opera(d));
    EXPECT_EQ(conexiones, 1) << "one connect, through the will-connect handler";
    EXPECT_TRUE(d.ADOEnabler->Connected());
    EXPECT_THAT(Mensajes(), IsEmpty());
    caso.comprueba(d, *base);
}

// The operations that must get over a lost session. The counts and keys in the checks rest on the
// fixture's rows, with pump 1 and hose 1 current after opening.
const TCasoOperacion CasosOperacion[] = {
    {"PostOfAnEdit",
     [](TDME &d, TBaseDePrueba &) {
         d.TPumps->Edit();
         d.TPumps->PonValor("Pump_Name", "Surtidor");
     },
     [](TDME &d) { d.TPumps->Post(); },
     [](TDME &d, TBaseDePrueba &b) {
         EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Navegando);
         // Read through the other connection, so the value must have been committed. trimmed()
         // takes off padding blanks, which a fixed-width column would return.
         EXPECT_EQ(b.Valor("select Pump_Name from Pumps where Pump_ID = 1").toString().trimmed(),
                   "Surtidor");
     }},
    {"PostOfAnInsert",
     [](TDME &d, TBaseDePrueba &) {
         // Pump_ID is left out on purpose: the check below expects 1, the key of the current pump,
         // which the hose table fills in for a new row.
         d.THoses->Append();
         d.THoses->PonValor("Hose_ID", 40);
         d.THoses->PonValor("Hose_number", 4);
     },
     [](TDME &d) { d.THoses->Post(); },
     [](TDME &d, TBaseDePrueba &b) {
         EXPECT_EQ(d.THoses->Estado(), TEstadoTabla::Navegando);
         // A count of exactly 1 shows that the insert was neither lost with the old session nor
         // repeated.
         EXPECT_EQ(b.Valor("select count(*) from Hoses where Hose_ID = 40").toInt(), 1);
         EXPECT_EQ(b.Valor("select Pump_ID from Hoses where Hose_ID = 40").toInt(), 1);
     }},
    {"Delete", nullptr, [](TDME &d) { d.THoses->Delete(); },
     [](TDME &d, TBaseDePrueba &b) {
         EXPECT_EQ(b.Valor("select count(*) from Hoses where Hose_ID = 1").toInt(), 0);
         // Ten hoses less one. A delete repeated on the row that became current would leave 8.
         EXPECT_EQ(b.Valor("select count(*) from Hoses").toInt(), 9);
         // The cursor stands on the row that followed the deleted one.
         EXPECT_EQ(d.THoses->Valor("Hose_ID").toInt(), 2);
     }},
    {"Refresh",
     [](TDME &, TBaseDePrueba &b) {
         // Changed behind the table's back, so the new name can come only from a real read after
         // the reconnect.
         ASSERT_TRUE(b.Ejecuta("update Pumps set Pump_Name = 'Externa' where Pump_ID = 1"));
     },
     [](TDME &d) { d.TPumps->Refresh(); },
     [](TDME &d, TBaseDePrueba &) {
         EXPECT_EQ(d.TPumps->Valor("Pump_Name").toString().trimmed(), "Externa");
     }},
    {"OpenOfATable", [](TDME &d, TBaseDePrueba &) { d.TGlobalSet->Close(); },
     [](TDME &d) { d.TGlobalSet->Open(); },
     [](TDME &d, TBaseDePrueba &) {
         // The table was closed before the loss, so its opening query is the first statement to
         // meet the dead link.
         EXPECT_TRUE(d.TGlobalSet->Active());
         EXPECT_EQ(d.TGlobalSet->RecordCount(), 1);
     }},
    {"ProfileCommand", nullptr, [](TDME &d) { d.InsertaProfilePospago(); },
     [](TDME &, TBaseDePrueba &b) {
         EXPECT_EQ(b.Valor("select count(*) from pump_profile where pump_profile_id = 2").toInt(),
                   1);
     }},
};

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Casos, ReconexionOperacion, ::testing::ValuesIn(CasosOperacion),
                         [](const auto &info) { return std::string(info.param.nombre); });

TEST_F(Reconexion, AFailedConnectIsReportedAsLostAndTheNextOperationTriesAgain) {
    TDME &d = AbreContando();
    d.TPumps->Edit();
    d.TPumps->PonValor("Pump_Name", "Surtidor");
    Termina();
    // The password is read afresh at the connect.
    qputenv(VariableClaveBD, "not-the-password");
    // The wrong password makes the reconnect itself fail, so the post must throw.
    try {
        d.TPumps->Post();
        ADD_FAILURE() << "the post went through";
    } catch (const EErrorDatos &e) {
        // The message has the fixed start and the server's own reason, and must not give away the
        // password that was tried.
        EXPECT_THAT(e.Texto().toStdString(), StartsWith(Perdida));
        EXPECT_THAT(e.Texto().toStdString(), HasSubstr("password authentication failed"));
        EXPECT_THAT(e.Texto().toStdString(), Not(HasSubstr("not-the-password")));
    }
    EXPECT_EQ(conexiones, 1);
    EXPECT_THAT(d.TPumps->UltimoError().toStdString(), StartsWith(Perdida));
    EXPECT_FALSE(d.ADOEnabler->Connected());
    // The failed post leaves the row in edit with the typed value, which is what lets the later
    // Post succeed without typing it again.
    EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(d.TPumps->Valor("Pump_Name").toString(), "Surtidor");

    // One attempt per operation, each reported the same way.
    EXPECT_THROW(d.TGrades->Refresh(), EErrorDatos);
    EXPECT_THAT(d.TGrades->UltimoError().toStdString(), StartsWith(Perdida));
    EXPECT_EQ(conexiones, 2);

    // With the right password back, the edit kept since the first failure is posted on the third
    // connect.
    base->PonClave();
    d.TPumps->Post();
    EXPECT_EQ(conexiones, 3);
    EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Navegando);
    EXPECT_EQ(base->Valor("select Pump_Name from Pumps where Pump_ID = 1").toString().trimmed(),
              "Surtidor");
}

// A deferred trigger ends the session inside the commit; a sequence, which no rollback
// undoes, counts how often the statement ran.
TEST_F(Reconexion, ALinkBrokenAtTheCommitIsNeverRunAgain) {
    // Two triggers per table. cuenta takes a number from the sequence each time a row is written;
    // corta is deferred, so it runs at the commit, after the statement itself has succeeded, and
    // ends its own session there. From the client's side it is then unknown whether the commit
    // took effect, which is why running the statement again could apply it twice.
    for (const char *sql : {
             "create sequence veces",
             "create function cuenta() returns trigger language plpgsql as "
             "$$ begin perform nextval('veces'); return new; end $$",
             "create trigger cuenta before insert or update on Pumps for each row "
             "execute function cuenta()",
             "create trigger cuenta before insert or update on pump_profile for each row "
             "execute function cuenta()",
             "create function corta() returns trigger language plpgsql as "
             "$$ begin perform pg_terminate_backend(pg_backend_pid()); return null; end $$",
             "create constraint trigger corta after insert or update on Pumps deferrable "
             "initially deferred for each row execute function corta()",
             "create constraint trigger corta after insert or update on pump_profile deferrable "
             "initially deferred for each row execute function corta()",
         })
        ASSERT_TRUE(base->Ejecuta(sql));
    TDME &d = AbreContando();
    d.TPumps->Edit();
    d.TPumps->PonValor("Pump_Name", "Surtidor");
    try {
        d.TPumps->Post();
        ADD_FAILURE() << "the post went through";
    } catch (const EErrorDatos &e) {
        EXPECT_THAT(e.Texto().toStdString(), StartsWith(Perdida + ": "));
        EXPECT_THAT(e.Texto().toStdString(), HasSubstr("terminating connection"));
        EXPECT_THAT(e.Texto().toStdString(), Not(HasSubstr("Unknown database error")));
    }
    // Another run would have moved the sequence on to 2.
    EXPECT_EQ(Numero("select last_value from veces"), 1) << "the update ran once";
    EXPECT_EQ(conexiones, 0) << "no connect for a statement that is not run again";
    EXPECT_FALSE(d.ADOEnabler->Connected());
    // As after a failed connect, the edit stays pending and the decision to post again is left to
    // the caller.
    EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(d.TPumps->Valor("Pump_Name").toString(), "Surtidor");

    // The profile command is no exception.
    d.InsertaProfilePospago();
    // Unlike Post, this command does not throw: its failure arrives as one dialog, which the
    // fixture records.
    ASSERT_EQ(dialogos.Vistos.size(), 1);
    EXPECT_THAT(dialogos.Vistos[0].texto.toStdString(),
                StartsWith("Error insertando profile Pospago " + Perdida + ": "));
    // The link was already known to be down, so the command connected first, ran its insert once
    // and lost the session at its own commit: one more count and one connect.
    EXPECT_EQ(Numero("select last_value from veces"), 2);
    EXPECT_EQ(conexiones, 1);

    // With the trigger gone, the next post connects again and writes the row.
    ASSERT_TRUE(base->Ejecuta("drop trigger corta on Pumps"));
    // The pending edit is still there. The profile command left the link broken, so this post
    // makes the second connect, and its update takes number 3.
    d.TPumps->Post();
    EXPECT_EQ(conexiones, 2);
    EXPECT_EQ(Numero("select last_value from veces"), 3);
    EXPECT_EQ(base->Valor("select Pump_Name from Pumps where Pump_ID = 1").toString().trimmed(),
              "Surtidor");
}

// A statement the server refuses over a live link must surface as its own error, without a
// reconnect and without the lost-connection text.
TEST_F(Reconexion, AnOrdinaryRefusalIsNoLostConnection) {
    TDME &d = AbreContando();
    d.THoses->Edit();
    d.THoses->PonValor("Hose_ID", 4); // the key of another hose
    try {
        d.THoses->Post();
        ADD_FAILURE() << "the post went through";
    } catch (const EErrorDatos &e) {
        EXPECT_THAT(e.Texto().toStdString(), Not(HasSubstr(Perdida)));
    }
    EXPECT_EQ(conexiones, 0);
    EXPECT_TRUE(d.ADOEnabler->Connected());
}

// The simulated controller as the program wires it: its own connection, the password read
// at each connect and not kept, so only a new connect through the handler reads again.
TEST_F(Reconexion, TheSimulatedControllerReadsTheStationAgainAtTheNextServiceStart) {
    // Locals are destroyed in reverse order. The controller's callback refers to conexion, and the
    // connect handler refers to ajustes, so both are declared before simulado and outlive it.
    TRelojManual reloj;
    TRelojPuesto puesto{reloj};
    const TAjustesBD ajustes = base->Ajustes();
    TConexion conexion(QStringLiteral("ControladorSimulado"));
    ConfiguraConexion(conexion, ajustes);
    conexion.WillConnect = [&ajustes](TConexion *, QString &, QString &UserID, QString &Password,
                                      TOpcionConexion &, TEstadoEvento &) {
        UserID = ajustes.Usuario;
        Password = ClaveBD(ajustes);
    };
    // The controller asks for its connection through this function, so conexion can replace a dead
    // session without the controller knowing.
    TControladorSimulado simulado([&conexion](QString *error) { return conexion.Abierta(error); });
    ASSERT_TRUE(simulado.UltimoError().isEmpty()) << simulado.UltimoError().toStdString();
    // Pump 9 is added after the controller's first read, so finding it in Bombas() later proves a
    // second read.
    ASSERT_TRUE(base->Ejecuta("insert into Pumps (Pump_ID, Pump_Profile_ID) values (9, 1)"));
    // The connection is passed explicitly, since this test opens no data module and the version
    // without arguments would reach for one.
    Termina(&conexion);

    // Stopping and starting the service makes the controller read the station again, this time
    // over a link that is already dead.
    ASSERT_TRUE(DetieneServicio(QString(), QStringLiteral("psrvr")));
    ASSERT_TRUE(IniciaServicio(QString(), QStringLiteral("psrvr")));
    EXPECT_TRUE(simulado.UltimoError().isEmpty()) << simulado.UltimoError().toStdString();
    EXPECT_THAT(simulado.Bombas(), Contains(9));
}

// ---------------------------------------------------------------------------------------
// A server of the test's own, stopped and started again while the data module runs.

namespace {

// Runs a shell command; false with its output as a test failure.
bool Shell(const QString &guion) {
    // Standard error is merged into the output so that a failure shows what the command complained
    // about.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), guion});
    // The exit code means something only after a normal exit, so that is tested first. A command
    // that cannot start or outlasts 120 seconds also counts as failed.
    const bool ok =
        p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        ADD_FAILURE() << guion.toStdString() << "\n  -> " << p.readAll().toStdString();
    return ok;
}

} // namespace

// Gives each test a whole server in a temporary folder. SetUp starts it and points the process
// environment at it before the database is made; TearDown goes the opposite way.
class ReconexionServidor : public Reconexion {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        ASSERT_TRUE(Shell(QStringLiteral("'%1/start.sh' '%2'").arg(TELVO_DIR_PG, Dir())));
        // The test's database lives on its own server.
        QFile env(Dir() + QStringLiteral("/env"));
        ASSERT_TRUE(env.open(QIODevice::ReadOnly));
        // Takes lines such as export NAME='a=b'. The split is at the first equals sign, so this
        // one sets NAME to a=b with the quotes removed.
        for (const QString &linea : QString::fromUtf8(env.readAll()).split('\n')) {
            const QString l = linea.trimmed().remove(QStringLiteral("export "));
            const int igual = l.indexOf('=');
            // Skips lines with no equals sign, where indexOf gives -1, and lines with no name
            // before it, where it gives 0.
            if (igual <= 0)
                continue;
            const QByteArray nombre = l.left(igual).toUtf8();
            // The old value has to be saved before qputenv below replaces it; TearDown puts it
            // back for the tests that follow.
            anteriores.append({nombre, qgetenv(nombre)});
            QString valor = l.mid(igual + 1);
            if (valor.startsWith('\'') && valor.endsWith('\''))
                valor = valor.mid(1, valor.size() - 2);
            qputenv(nombre, valor.toUtf8());
        }
        // Must come after the loop, because the base class finds its server through these
        // variables.
        Reconexion::SetUp();
    }
    void TearDown() override {
        // The database is released while its server is still running; only then is the server
        // stopped and the environment restored.
        Reconexion::TearDown();
        Shell(QStringLiteral("'%1/stop.sh' '%2'").arg(TELVO_DIR_PG, Dir()));
        for (const auto &[nombre, valor] : anteriores)
            qputenv(nombre, valor);
    }
    QString Dir() const { return carpeta.path(); }
    // pg_ctl on the cluster's data folder, as its owner, with the options start.sh gave it.
    bool Servidor(const char *accion) {
        const QString pg = Dir() + QStringLiteral("/pg");
        // The newest installed pg_ctl is taken. It refuses to run as root, hence the change to the
        // postgres user. Fast mode disconnects the clients instead of waiting for them, and -w
        // returns only when the action is complete, so the caller can go on at once. The options
        // after -o have to be given again because a start or restart does not take them from the
        // script's earlier command line.
        return Shell(
            QStringLiteral(
                "bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n 1); "
                "if [ \"$(id -u)\" = 0 ]; then run='runuser -u postgres --'; else run=; fi; "
                "$run \"$bin/pg_ctl\" -D '%1/data' -l '%1/server.log' -m fast -w -t 60 "
                "-o \"-c listen_addresses='' -c unix_socket_directories='%1/sock' -p %2 "
                "-c fsync=off\" %3 >/dev/null")
                .arg(pg, qEnvironmentVariable("TELVO_TEST_PGPORT"), QString::fromLatin1(accion)));
    }

    // Removed when the fixture is destroyed, which is after TearDown has stopped the server using
    // it.
    QTemporaryDir carpeta{QDir::tempPath() + QStringLiteral("/telvo-rc.XXXXXX")};
    QList<std::pair<QByteArray, QByteArray>> anteriores;
};

TEST_F(ReconexionServidor, WhileTheServerIsDownOperationsReportTheLossAndWorkWhenItIsBack) {
    TDME &d = AbreContando();
    d.TPumps->Edit();
    d.TPumps->PonValor("Pump_Name", "Surtidor");
    // The edit is already pending when the server goes, so it has to outlast the whole outage.
    ASSERT_TRUE(Servidor("stop"));

    // A write and a read, each of which must try one connect, fail and say so.
    for (const auto &opera : std::initializer_list<std::function<void()>>{
             [&] { d.TPumps->Post(); }, [&] { d.TGrades->Refresh(); }}) {
        try {
            opera();
            ADD_FAILURE() << "the operation went through";
        } catch (const EErrorDatos &e) {
            EXPECT_THAT(e.Texto().toStdString(), StartsWith(Perdida + ": "));
            EXPECT_THAT(e.Texto().toStdString(), Not(HasSubstr("Unknown database error")));
        }
    }
    EXPECT_EQ(conexiones, 2) << "one attempt per operation";
    EXPECT_FALSE(d.ADOEnabler->Connected());
    EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(d.TPumps->Valor("Pump_Name").toString(), "Surtidor");

    ASSERT_TRUE(Servidor("start"));
    d.TPumps->Post();
    EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Navegando);
    // Runs on the connection that the post has just made, so the total stays at 3: two failed
    // attempts and one good one.
    d.TGrades->Refresh();
    EXPECT_EQ(conexiones, 3);
    EXPECT_THAT(Mensajes(), IsEmpty());
    // The test's own connection died with the server too.
    base->Db().close();
    ASSERT_TRUE(base->Db().open());
    EXPECT_EQ(base->Valor("select Pump_Name from Pumps where Pump_ID = 1").toString().trimmed(),
              "Surtidor");
}

TEST_F(ReconexionServidor, TheFirstPostAfterARestartSimplyWorks) {
    TDME &d = AbreContando();
    // The server is up again before the module does anything, so its old session is dead without
    // the module having been told.
    ASSERT_TRUE(Servidor("restart"));
    d.TPumps->Edit();
    d.TPumps->PonValor("Pump_Name", "Surtidor");
    d.TPumps->Post();
    // One connect covers the edit, the new value and the post together.
    EXPECT_EQ(conexiones, 1);
    EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Navegando);
    base->Db().close();
    ASSERT_TRUE(base->Db().open());
    EXPECT_EQ(base->Valor("select Pump_Name from Pumps where Pump_ID = 1").toString().trimmed(),
              "Surtidor");
}

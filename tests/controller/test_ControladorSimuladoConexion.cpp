// The simulated controller when the PostgreSQL server dropped its connection: the next
// service start connects again and reads the station.
#include "BaseDemo.h"
#include "controller/ControladorSimulado.h"
#include "controller/EnbSessionX.h"
#include "platform/Reloj.h"
#include "support/UServiceControlMgr.h"
#include "tests/dobles/RelojManual.h"

#include <gmock/gmock.h>
#include <memory>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The fixture's database, the controller and the source callback share this one connection name,
// so ending its server session cuts the link the controller reads through.
const QString kConexion = QStringLiteral("prueba_simulador_conexion");
const QString kServicio = QStringLiteral("psrvr");

enum class TFormaConexion { PorNombre, PorFuente };

} // namespace

class SimuladoConexion : public ::testing::TestWithParam<TFormaConexion> {
protected:
    // The base comes first because the controller looks its connection up by name. When the base
    // is not ready the test is skipped, or fails where ExigePostgreSql says the server is
    // required.
    void SetUp() override {
        FBase = std::make_unique<TBaseDemo>(kConexion, true, TMotorDemo::PostgreSql);
        if (!FBase->Lista()) {
            if (TBaseDemo::ExigePostgreSql())
                FAIL() << FBase->Motivo().toStdString();
            GTEST_SKIP() << FBase->Motivo().toStdString();
        }
        if (GetParam() == TFormaConexion::PorNombre) {
            FSim = std::make_unique<TControladorSimulado>(kConexion);
        } else {
            // The controller calls this to get its connection. FLlamadas counts the calls, which
            // is how the tests tell a plain start from one that had to connect twice.
            FSim = std::make_unique<TControladorSimulado>([this](QString *error) {
                ++FLlamadas;
                // The false argument returns the registered connection without opening it, so a
                // failed open happens below, where its error text can be passed on.
                QSqlDatabase db = QSqlDatabase::database(kConexion, false);
                if (FSinServidor)
                    *error = QStringLiteral("sin servidor");
                else if (!db.isOpen()) {
                    db.close();
                    if (!db.open())
                        *error = db.lastError().text();
                }
                // Without a server the controller gets an invalid handle together with the error
                // text set above.
                return FSinServidor ? QSqlDatabase() : db;
            });
        }
        ASSERT_TRUE(FSim->UltimoError().isEmpty()) << FSim->UltimoError().toStdString();
        FSesion = std::make_unique<TEnbSessionX>();
        // Connected after the controller was built, so FMensajes holds nothing from the first
        // start and the tests can count from zero.
        QObject::connect(FSesion.get(), &TEnbSessionX::OnServerMessage,
                         [this](QObject *, std::int16_t, std::int16_t, std::int16_t, std::int32_t,
                                std::int32_t, const QString &t) { FMensajes << t; });
    }
    // Releases the users before the database they use. It also runs after a skipped SetUp, when
    // the session and controller are still null and reset does nothing.
    void TearDown() override {
        FSesion.reset();
        FSim.reset();
        FBase.reset();
    }
    // The controller's session ends as a server restart or an administrator ends it.
    void Termina() {
        // The pid has to be asked over the connection that will be ended; the clone below has a
        // server session of its own.
        const int pid = static_cast<int>(FBase->Numero("select pg_backend_pid()"));
        QSqlDatabase otra = QSqlDatabase::cloneDatabase(kConexion, QStringLiteral("otra"));
        {
            ASSERT_TRUE(otra.open()) << otra.lastError().text().toStdString();
            QSqlQuery q(otra);
            // The second argument makes the server wait up to 10000 ms for the session to end, so
            // a true result means it is gone before the restart begins.
            ASSERT_TRUE(q.exec(QStringLiteral("select pg_terminate_backend(%1, 10000)").arg(pid)) &&
                        q.next() && q.value(0).toBool())
                << q.lastError().text().toStdString();
            otra.close();
        }
        // Qt wants no handle left on a connection when it is removed. The query went out of scope
        // with the block above, and this assignment drops the last handle.
        otra = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("otra"));
    }
    void Reinicia() {
        ASSERT_TRUE(DetieneServicio(QString(), kServicio));
        ASSERT_TRUE(IniciaServicio(QString(), kServicio));
    }

    TRelojManual FReloj;
    TRelojPuesto FPuesto{FReloj};
    std::unique_ptr<TBaseDemo> FBase;
    std::unique_ptr<TControladorSimulado> FSim;
    std::unique_ptr<TEnbSessionX> FSesion;
    QStringList FMensajes;
    int FLlamadas = 0;
    bool FSinServidor = false;
};

TEST_P(SimuladoConexion, AfterTheSessionWasTerminatedTheNextStartReadsTheStationAgain) {
    // Inserted while the link still works. Pump 9 was not in the station read at the first start,
    // so finding it later proves a fresh read and not a kept list.
    FBase->Sql("INSERT INTO Pumps (Pump_ID, Pump_Profile_ID, Price_1_Level) VALUES (9, 1, 1)");
    Termina();
    Reinicia();
    EXPECT_TRUE(FSim->UltimoError().isEmpty()) << FSim->UltimoError().toStdString();
    EXPECT_THAT(FSim->Bombas(), Contains(9));
    ASSERT_EQ(FMensajes.size(), 1);
    EXPECT_EQ(FMensajes[0], "Conexion restablecida con el servidor del controlador");
    if (GetParam() == TFormaConexion::PorFuente) {
        EXPECT_EQ(FLlamadas, 3) << "the first start, then this start and its one reconnect";
    }
}

// A source that cannot connect: the start says why, and the next one asks again.
class SimuladoFuente : public SimuladoConexion {};

// Runs with the callback form alone, since FSinServidor has no effect on a controller built from a
// connection name.
TEST_P(SimuladoFuente, AStartWithoutTheServerSaysWhyAndTheNextStartTriesAgain) {
    Termina();
    FSinServidor = true;
    Reinicia();
    // The pumps of the first start must not survive a start that could not read the station.
    EXPECT_THAT(FSim->Bombas(), IsEmpty());
    ASSERT_EQ(FMensajes.size(), 1);
    EXPECT_THAT(
        FMensajes[0].toStdString(),
        HasSubstr("no se pudo leer la estacion: la conexion no esta abierta: sin servidor"));
    // One call from the first start plus one from this one: a source that reports failure is not
    // asked again within the same start.
    EXPECT_EQ(FLlamadas, 2) << "one connect per start";

    FSinServidor = false;
    Reinicia();
    EXPECT_TRUE(FSim->UltimoError().isEmpty()) << FSim->UltimoError().toStdString();
    EXPECT_EQ(FSim->Bombas().size(), 4u);
    // Two earlier calls plus two now. The first returns a link that isOpen still reports as open,
    // the read over it fails, and the second call reopens it.
    EXPECT_EQ(FLlamadas, 4) << "the link still looked open: found dead, then made again";
}

INSTANTIATE_TEST_SUITE_P(Formas, SimuladoFuente, ::testing::Values(TFormaConexion::PorFuente),
                         [](const auto &) { return "PorFuente"; });

INSTANTIATE_TEST_SUITE_P(Formas, SimuladoConexion,
                         ::testing::Values(TFormaConexion::PorNombre, TFormaConexion::PorFuente),
                         [](const auto &info) {
                             return info.param == TFormaConexion::PorNombre ? "PorNombre"
                                                                            : "PorFuente";
                         });

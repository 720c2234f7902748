// ODBC connection strings: the quoting rule, and the login through unixODBC and the
// PostgreSQL ODBC driver against the private server.
#include "FixtureBD.h"
#include "RolDePrueba.h"
#include "console/CadenaOdbc.h"

#include <QSqlQuery>
#include <gmock/gmock.h>
#include <memory>

using ::testing::HasSubstr;
using ::testing::Not;

// Checks how ODBC connection strings are written, first as plain text and then by logging in with
// them. The text tests cover the quoting of a value, the driver name and the appended login.
// LoginOdbc makes a PostgreSQL role whose password is full of connection string syntax, and
// connects as that role both through a TConexion of its own and through the data module. Wrong
// passwords must be refused with the server's message.
TEST(CadenaOdbc, ValuesAreBracedOnlyWhereTheDriverManagerWouldReadSyntax) {
    // A braced value has each closing brace inside it doubled: x;PWD={y} becomes {x;PWD={y}}},
    // where the last brace ends the value.
    const struct {
        const char *valor;
        const char *escrito;
    } casos[] = {
        {"ENABLERDB", "ENABLERDB"},
        {"/tmp/telvo-pg.x/pg/sock", "/tmp/telvo-pg.x/pg/sock"},
        {"db.local\\SQLEXPRESS", "db.local\\SQLEXPRESS"},
        {"two words", "two words"},
        {"", ""},
        {"a;b", "{a;b}"},
        {"a=b", "{a=b}"},
        {"{a", "{{a}"},
        {"a}", "{a}}}"},
        {"x;PWD={y}", "{x;PWD={y}}}"},
        {"}}", "{}}}}}"},
        {" lead", "{ lead}"},
        {"trail ", "{trail }"},
        {"\ttab", "{\ttab}"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValorOdbc(QString::fromUtf8(c.valor)), QString::fromUtf8(c.escrito))
            << "value: [" << c.valor << "]";
}

TEST(CadenaOdbc, DriverNameStandsInBracesAndTheLoginIsAppendedQuoted) {
    EXPECT_EQ(DriverOdbc("PostgreSQL Unicode"), "DRIVER={PostgreSQL Unicode}");
    EXPECT_EQ(DriverOdbc("FreeTDS"), "DRIVER={FreeTDS}");
    EXPECT_EQ(DriverOdbc("odd}name"), "DRIVER={odd}}name}");

    const QString base = "DRIVER={FreeTDS};SERVER=srv;DATABASE=ENABLERDB";
    EXPECT_EQ(CadenaOdbcConLogin(base, "sqladmin", "s3cret"), base + ";UID=sqladmin;PWD=s3cret");
    EXPECT_EQ(CadenaOdbcConLogin(base, "sqladmin", "a;UID=sa"),
              base + ";UID=sqladmin;PWD={a;UID=sa}");
    // An empty password leaves PWD out, and with the user empty too the base string comes back
    // unchanged.
    EXPECT_EQ(CadenaOdbcConLogin(base, "dom=x", ""), base + ";UID={dom=x}");
    EXPECT_EQ(CadenaOdbcConLogin(base, "", ""), base);
}

// ---------------------------------------------------------------------------------------
// Through the real driver manager and driver

class LoginOdbc : public FixtureBD, public ::testing::Test {
protected:
    // Semicolon, equals sign and both braces, one of them doubled, so that a quoting mistake
    // changes the password and the login fails.
    static constexpr const char *Clave = "p;w={ab}}=c";

    void SetUp() override {
        PreparaBase(TMotor::Postgres, false);
        // A fatal failure or a skip inside PreparaBase returns only from that call, so it is
        // checked here before base is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        TBaseDePrueba::QuitaClave();
        rol = std::make_unique<TRolDePrueba>(*base, Clave);
        ASSERT_TRUE(rol->Creado());
    }
    void TearDown() override {
        // The connections logged in as the role go first, then the role, whose destructor still
        // runs its drop statements through the base that Libera is left to deal with.
        conexion.reset();
        dme.reset();
        rol.reset();
        Libera();
    }

    TAjustesBD Ajustes() const {
        TAjustesBD a = base->Ajustes();
        a.Driver = "QODBC";
        a.DriverOdbc = "PostgreSQL Unicode";
        a.Usuario = rol->Nombre();
        return a;
    }
    // The program's connection over the settings, handed this password at will-connect.
    TConexion &Conexion(const QString &clave) {
        // Assigning destroys the connection of the call before, so a reference returned earlier
        // must not be used again.
        conexion = std::make_unique<TConexion>("PruebaOdbc");
        ConfiguraConexion(*conexion, Ajustes());
        const QString usuario = rol->Nombre();
        // Captures copies, because the callback runs at Open, after this function's arguments are
        // gone.
        conexion->WillConnect = [usuario, clave](TConexion *, QString &, QString &UserID,
                                                 QString &Password, TOpcionConexion &,
                                                 TEstadoEvento &) {
            UserID = usuario;
            Password = clave;
        };
        return *conexion;
    }
    QString UsuarioActual(const QSqlDatabase &db) {
        QSqlQuery q(db);
        if (!q.exec("select current_user") || !q.next())
            return QString();
        return q.value(0).toString();
    }

    std::unique_ptr<TRolDePrueba> rol;
    std::unique_ptr<TConexion> conexion;
};

TEST_F(LoginOdbc, PasswordWithConnectionStringSyntaxLogsIn) {
    TConexion &c = Conexion(Clave);
    ASSERT_NO_THROW(c.Open()) << c.UltimoError().toStdString();
    EXPECT_EQ(UsuarioActual(c.BaseDatos()), rol->Nombre());
    // What the connection keeps afterwards holds no password.
    EXPECT_THAT(c.BaseDatos().databaseName().toStdString(), Not(HasSubstr("PWD")));
    EXPECT_TRUE(c.BaseDatos().password().isEmpty());
    EXPECT_TRUE(c.BaseDatos().userName().isEmpty());

    // The data module's own connect, with the password from the environment.
    qputenv(VariableClaveBD, Clave);
    TDME &d = Abre(Ajustes());
    TBaseDePrueba::QuitaClave();
    ASSERT_TRUE(d.ADOEnabler->Connected()) << Mensajes().join('\n').toStdString();
    EXPECT_EQ(UsuarioActual(d.ADOEnabler->BaseDatos()), rol->Nombre());
}

TEST_F(LoginOdbc, WrongPasswordIsRefusedWithTheServersText) {
    // Text that reads like attributes stays part of the password it was given in.
    const QString claves[] = {"wrong", QStringLiteral("wrong;PWD=") + Clave,
                              QStringLiteral("{") + Clave + "}"};
    for (const QString &clave : claves) {
        TConexion &c = Conexion(clave);
        try {
            c.Open();
            ADD_FAILURE() << "logged in with " << clave.toStdString();
        } catch (const EErrorDatos &e) {
            EXPECT_THAT(e.what(), HasSubstr("password authentication failed for user"));
            // The error text can reach the screen, so it must not repeat the password that was
            // tried.
            EXPECT_THAT(e.what(), Not(HasSubstr(clave.toStdString())));
        }
        EXPECT_FALSE(c.Connected());
    }
}

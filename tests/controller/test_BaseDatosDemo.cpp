/*
 * Checks how the demo database gets made: the splitting of an SQL script into statements, the
 * creation of the station, and what happens on a database that already has tables or is closed.
 * The creation tests open an empty SQLite database, passing false for the demo data, so that their
 * own call to CreaBaseDatosDemo is the one under test. Their db handles are declared after base
 * and so are released before base removes the connection.
 */
#include "BaseDemo.h"

#include <gtest/gtest.h>

namespace {

const QString kConexion = QStringLiteral("prueba_base_demo");

// Two of the semicolons stand inside comments and must not split. The last one ends a statement
// that is empty once its comment is gone, so two statements remain.
TEST(SentenciasSql, SplitsOnSemicolonsAndDropsComments) {
    EXPECT_EQ(SentenciasSql("-- cabecera; con punto y coma\nCREATE TABLE a (x INTEGER);\n"
                            "INSERT INTO a (x) VALUES (1); -- nota; otra\n\n;\n"),
              QStringList({"CREATE TABLE a (x INTEGER)", "INSERT INTO a (x) VALUES (1)"}));
}

TEST(CreaBaseDatosDemo, CreatesTheDemoStationOnce) {
    TBaseDemo base(kConexion, false);
    QSqlDatabase db = base.Db();
    QString error;
    ASSERT_TRUE(CreaBaseDatosDemo(db, &error)) << error.toStdString();
    // The second call must succeed too, and the exact counts below show that it added no rows.
    ASSERT_TRUE(CreaBaseDatosDemo(db, &error)) << error.toStdString();
    struct TCuenta {
        const char *Consulta;
        double Esperado;
    } cuentas[] = {
        {"SELECT COUNT(*) FROM Pumps", 4},
        {"SELECT COUNT(*) FROM Pumps WHERE Pump_ID BETWEEN 1 AND 4", 4},
        {"SELECT COUNT(*) FROM (SELECT Pump_ID FROM Hoses GROUP BY Pump_ID "
         "HAVING COUNT(*) BETWEEN 2 AND 3) t",
         4},
        {"SELECT COUNT(*) FROM Grades", 3},
        {"SELECT COUNT(*) FROM Grades g WHERE EXISTS (SELECT 1 FROM Price_Levels p "
         "WHERE p.Price_Profile_ID = g.Price_Profile_ID AND p.Price_Level = 1)",
         3},
        {"SELECT COUNT(*) FROM Loops", 2},
        {"SELECT COUNT(*) FROM Tanks", 3},
        {"SELECT COUNT(*) FROM Global_Settings", 1},
        {"SELECT COUNT(*) FROM pump_profile", 1},
        {"SELECT COUNT(*) FROM pump_profile WHERE pump_profile_id = 2", 0},
        {"SELECT COUNT(*) FROM Pumps WHERE Pump_Profile_ID = 1", 4},
        {"SELECT COUNT(*) FROM Pump_Protocol", 2},
        {"SELECT COUNT(*) FROM Pump_Type", 2},
    };
    // Numero returns a double, and counts this small compare exactly.
    for (const TCuenta &c : cuentas)
        EXPECT_EQ(base.Numero(QString::fromLatin1(c.Consulta)), c.Esperado) << c.Consulta;
}

TEST(CreaBaseDatosDemo, LeavesAnExistingDatabaseAlone) {
    TBaseDemo base(kConexion, false);
    // One table called pumps, in lower case and without the other columns, is enough for the
    // database to count as existing: the call succeeds and adds no Grades table.
    base.Sql("CREATE TABLE pumps (Pump_ID INTEGER)");
    QSqlDatabase db = base.Db();
    EXPECT_TRUE(CreaBaseDatosDemo(db));
    EXPECT_FALSE(db.tables().contains("Grades", Qt::CaseInsensitive));
}

TEST(CreaBaseDatosDemo, FailsWithAReason) {
    TBaseDemo base(kConexion, false);
    base.Sql("CREATE TABLE Loops (x INTEGER)"); // the schema's own Loops cannot be made
    QSqlDatabase db = base.Db();
    QString error;
    EXPECT_FALSE(CreaBaseDatosDemo(db, &error));
    EXPECT_TRUE(error.contains("Loops")) << error.toStdString();
    // A failure must leave none of the schema's tables behind, so a later attempt does not meet
    // half a station.
    EXPECT_FALSE(db.tables().contains("Pump_Protocol", Qt::CaseInsensitive)) << "rolled back";
    // Closing through this handle closes the shared connection, and the call must then replace the
    // old error text with its own.
    db.close();
    EXPECT_FALSE(CreaBaseDatosDemo(db, &error));
    EXPECT_EQ(error, "La base de datos no esta abierta");
}

} // namespace

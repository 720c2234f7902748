// The connection settings and what they make of the connection.
#include "console/TablaDatos.h"
#include "console/UAjustesBD.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using ::testing::HasSubstr;

TEST(UAjustesBD, DefaultsAndKeys) {
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath("ConfiguradorTelvoU.ini");
    {
        const QSettings vacio(archivo, QSettings::IniFormat);
        const TAjustesBD a = LeeAjustesBD(vacio);
        EXPECT_EQ(a.Driver, "QSQLITE");
        EXPECT_EQ(a.Archivo, ArchivoSqlitePorOmision());
        EXPECT_EQ(a.Usuario, "sqladmin");
        EXPECT_EQ(a.Base, "ENABLERDB");
        EXPECT_EQ(a.Puerto, -1);
    }
    {
        QSettings s(archivo, QSettings::IniFormat);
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

TEST(UAjustesBD, ConnectionGetsTheTimeOutsAndQuotedOdbcValues) {
    TConexion c("PruebaAjustes");
    TAjustesBD a;
    a.Driver = "QODBC";
    a.Servidor = "srv;DRIVER={x}";
    a.Puerto = 1433;
    ConfiguraConexion(c, a);
    EXPECT_EQ(c.ConnectionString,
              "DRIVER={FreeTDS};SERVER={srv;DRIVER={x}}};DATABASE=ENABLERDB;PORT=1433");
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("SQL_ATTR_LOGIN_TIMEOUT=15"));

    a.Driver = "QPSQL";
    ConfiguraConexion(c, a);
    EXPECT_EQ(c.ConnectionString, "ENABLERDB");
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("connect_timeout=15"));
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("statement_timeout=30000"));

    a.Driver = "QSQLITE";
    a.Archivo = "/tmp/a b#c.sqlite";
    ConfiguraConexion(c, a);
    EXPECT_EQ(c.ConnectionString, "file:///tmp/a%20b%23c.sqlite?mode=rw");
    EXPECT_THAT(c.OpcionesDriver.toStdString(), HasSubstr("QSQLITE_OPEN_URI"));
}

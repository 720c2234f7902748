/*
 * Gives each test a database of its own under a Qt connection name and removes it again. The
 * constructor opens a SQLite file or creates a PostgreSQL database through a second,
 * administrative connection, then loads the demo station if asked. It throws nothing on failure:
 * it stops early, and Lista() stays false with the reason in Motivo(), so callers check Lista()
 * first. The helpers look the connection up by name on each call instead of keeping a handle,
 * because Qt wants no handles left when the destructor removes the connection.
 */
#pragma once
// A fresh database opened under a connection name, with the demo station in it unless
// asked otherwise: a SQLite file in a temporary folder, or a database of its own on the
// test PostgreSQL server (tests/pg/start.sh) when one is there. It goes away with the
// object.
#include "controller/BaseDatosDemo.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

enum class TMotorDemo { Sqlite, PostgreSql };

// GoogleTest puts this text at the end of the test's name, where it accepts only letters, digits
// and underscores, and it must differ for each engine.
inline std::string NombreMotor(const ::testing::TestParamInfo<TMotorDemo> &info) {
    return info.param == TMotorDemo::Sqlite ? "SQLite" : "PostgreSQL";
}

class TBaseDemo {
public:
    explicit TBaseDemo(const QString &conexion, bool conDemo = true,
                       TMotorDemo motor = TMotorDemo::Sqlite)
        : FConexion(conexion) {
        if (motor == TMotorDemo::Sqlite) {
            // EXPECT is used because the ASSERT macros return from the function, which a
            // constructor cannot do.
            EXPECT_TRUE(FDir.isValid());
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conexion);
            db.setDatabaseName(FDir.filePath(QStringLiteral("enabler.db")));
            if (!db.open()) {
                FMotivo = db.lastError().text();
                return;
            }
        } else if (!AbrePostgreSql()) {
            return;
        }
        QString error;
        if (conDemo) {
            QSqlDatabase db = Db();
            if (!CreaBaseDatosDemo(db, &error)) {
                FMotivo = error;
                return;
            }
        }
        // Reached only when the steps before it succeeded; each early return leaves it false.
        FLista = true;
    }
    ~TBaseDemo() {
        // The test connection goes first, since PostgreSQL refuses to drop a database that still
        // has sessions on it.
        QSqlDatabase::removeDatabase(FConexion);
        if (!FBase.isEmpty()) {
            {
                // The inner block ends the handle's life before removeDatabase, which warns about
                // connections still in use.
                QSqlDatabase admin = QSqlDatabase::database(FAdmin);
                QSqlQuery(admin).exec(QStringLiteral("DROP DATABASE ") + FBase);
            }
            QSqlDatabase::removeDatabase(FAdmin);
        }
    }
    TBaseDemo(const TBaseDemo &) = delete;
    TBaseDemo &operator=(const TBaseDemo &) = delete;

    // False with the reason when the database could not be made.
    bool Lista() const { return FLista; }
    QString Motivo() const { return FMotivo; }
    // A missing PostgreSQL server skips its tests, unless the test run requires it.
    static bool ExigePostgreSql() { return !qEnvironmentVariableIsEmpty("TELVO_TEST_PG_REQUIRED"); }

    // Qt reopens a closed connection when it is looked up this way.
    QSqlDatabase Db() const { return QSqlDatabase::database(FConexion); }
    void Sql(const QString &sentencia) const {
        QSqlQuery q(Db());
        EXPECT_TRUE(q.exec(sentencia)) << q.lastError().text().toStdString() << "\n"
                                       << sentencia.toStdString();
    }
    // Reads the first column of the first row. A query that fails or has no rows fails the test
    // but does not stop it, and the result is then 0.
    double Numero(const QString &consulta) const {
        QSqlQuery q(Db());
        EXPECT_TRUE(q.exec(consulta) && q.next()) << q.lastError().text().toStdString();
        return q.value(0).toDouble();
    }

private:
    bool AbrePostgreSql() {
        if (qEnvironmentVariableIsEmpty("TELVO_TEST_PGHOST")) {
            FMotivo =
                QStringLiteral("TELVO_TEST_PGHOST is not set (tests/pg/start.sh was not run)");
            return false;
        }
        // The process id keeps parallel test runs apart and the counter keeps objects within one
        // run apart: process 4321 gets 4321_1, then 4321_2.
        static int siguiente = 0;
        const QString sufijo =
            QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(++siguiente);
        // Returns the handle whether or not it opened, so the caller must test isOpen() and can
        // still read lastError().
        const auto abre = [](const QString &nombre, const QString &base) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nombre);
            db.setHostName(qEnvironmentVariable("TELVO_TEST_PGHOST"));
            db.setPort(qEnvironmentVariableIntValue("TELVO_TEST_PGPORT"));
            db.setUserName(qEnvironmentVariable("TELVO_TEST_PGUSER"));
            db.setPassword(qEnvironmentVariable("TELVO_TEST_PGPASSWORD"));
            db.setDatabaseName(base);
            db.open();
            return db;
        };
        FAdmin = QStringLiteral("admin_sim_") + sufijo;
        QSqlDatabase admin = abre(FAdmin, QStringLiteral("postgres"));
        if (!admin.isOpen()) {
            FMotivo = admin.lastError().text();
            return false;
        }
        const QString base = QStringLiteral("telvo_sim_") + sufijo;
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("CREATE DATABASE ") + base)) {
            FMotivo = q.lastError().text();
            return false;
        }
        // Set only once CREATE DATABASE has succeeded, so the destructor drops nothing that this
        // object did not create.
        FBase = base;
        QSqlDatabase db = abre(FConexion, base);
        if (!db.isOpen()) {
            FMotivo = db.lastError().text();
            return false;
        }
        return true;
    }

    QString FConexion;
    QString FAdmin;
    QString FBase;
    QString FMotivo;
    bool FLista = false;
    // Members are destroyed after the destructor's body, so the folder is deleted once the
    // connection to the file in it is gone.
    QTemporaryDir FDir;
};

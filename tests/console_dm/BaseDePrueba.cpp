/*
 * Builds a throwaway database for one test, loads the schema and optionally the demo rows into it,
 * and removes it again. The constructor picks names no other instance uses, opens a named Qt
 * connection and runs the scripts through it. It does not throw on a failed step but leaves a
 * reason and the available flag false, so callers check that flag first. The query helpers look
 * the connection up by name on each call, and the destructor closes it before the storage goes
 * away.
 */
#include "BaseDePrueba.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

int GSiguiente = 0;

QString Entorno(const char *nombre) { return qEnvironmentVariable(nombre); }

} // namespace

std::string NombreMotor(TMotor motor) { return motor == TMotor::Sqlite ? "SQLite" : "PostgreSQL"; }

bool TBaseDePrueba::Requerido() {
    return Entorno("CI") == QLatin1String("true") ||
           Entorno("TELVO_TEST_PG_REQUIRED") == QLatin1String("1");
}

TBaseDePrueba::TBaseDePrueba(TMotor motor, bool conDemo) : FMotor(motor) {
    const int n = ++GSiguiente;
    // Process id plus counter keeps parallel test processes on one server apart: process 4321 gets
    // prueba_4321_1, then prueba_4321_2.
    const QString sufijo = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(n);
    FConexion = QStringLiteral("prueba_") + sufijo;
    if (motor == TMotor::Sqlite) {
        // The directory is a member, so it is deleted after the destructor body has closed the
        // connection to the file inside it.
        FCarpeta = std::make_unique<QTemporaryDir>();
        FArchivo = FCarpeta->filePath(QStringLiteral("ENABLERDB.sqlite"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConexion);
        db.setDatabaseName(FArchivo);
        if (!db.open()) {
            FMotivo = db.lastError().text();
            return;
        }
    } else {
        if (Entorno("TELVO_TEST_PGHOST").isEmpty()) {
            FMotivo =
                QStringLiteral("TELVO_TEST_PGHOST is not set (tests/pg/start.sh was not run)");
            return;
        }
        FAdmin = QStringLiteral("admin_") + sufijo;
        FBase = QStringLiteral("telvo_") + sufijo;
        auto abre = [](const QString &nombre, const QString &base) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), nombre);
            db.setHostName(Entorno("TELVO_TEST_PGHOST"));
            db.setPort(Entorno("TELVO_TEST_PGPORT").toInt());
            db.setUserName(Entorno("TELVO_TEST_PGUSER"));
            db.setPassword(Entorno("TELVO_TEST_PGPASSWORD"));
            db.setDatabaseName(base);
            db.open();
            return db;
        };
        // PostgreSQL cannot create or drop a database from inside itself, so a second connection
        // to the postgres database does both.
        QSqlDatabase admin = abre(FAdmin, QStringLiteral("postgres"));
        if (!admin.isOpen()) {
            FMotivo = admin.lastError().text();
            return;
        }
        const QString nombre = admin.driver()->escapeIdentifier(FBase, QSqlDriver::TableName);
        QSqlQuery q(admin);
        if (!q.exec(QStringLiteral("create database %1").arg(nombre))) {
            FMotivo = q.lastError().text();
            // An empty name tells the destructor there is nothing to drop. When only the later
            // open fails the name stays, and the new database is still dropped.
            FBase.clear();
            return;
        }
        if (!abre(FConexion, FBase).isOpen()) {
            FMotivo = Db().lastError().text();
            return;
        }
    }
    FDisponible = CargaGuion(QStringLiteral(":/db/schema.sql")) &&
                  (!conDemo || CargaGuion(QStringLiteral(":/db/demo.sql")));
    if (!FDisponible)
        FMotivo = QStringLiteral("the schema or the demo station did not load");
}

TBaseDePrueba::~TBaseDePrueba() {
    if (QSqlDatabase::contains(FConexion)) {
        Db().close();
        QSqlDatabase::removeDatabase(FConexion);
    }
    if (!FAdmin.isEmpty() && QSqlDatabase::contains(FAdmin)) {
        {
            // The inner block ends the handle and the query before removeDatabase, which Qt
            // requires to run with no users of the connection left. Force ends sessions still open
            // on the database, which would otherwise block the drop.
            QSqlDatabase admin = QSqlDatabase::database(FAdmin, false);
            if (!FBase.isEmpty()) {
                QSqlQuery q(admin);
                q.exec(QStringLiteral("drop database if exists %1 with (force)")
                           .arg(admin.driver()->escapeIdentifier(FBase, QSqlDriver::TableName)));
            }
            admin.close();
        }
        QSqlDatabase::removeDatabase(FAdmin);
    }
}

// The password is not part of these settings; it travels through the environment, so call PonClave
// before opening with them.
TAjustesBD TBaseDePrueba::Ajustes() const {
    TAjustesBD a;
    if (FMotor == TMotor::Sqlite) {
        a.Driver = QStringLiteral("QSQLITE");
        a.Archivo = FArchivo;
    } else {
        a.Driver = QStringLiteral("QPSQL");
        a.Servidor = Entorno("TELVO_TEST_PGHOST");
        a.Puerto = Entorno("TELVO_TEST_PGPORT").toInt();
        a.Base = FBase;
        a.Usuario = Entorno("TELVO_TEST_PGUSER");
    }
    return a;
}

void TBaseDePrueba::PonClave() const {
    qputenv(VariableClaveBD, Entorno("TELVO_TEST_PGPASSWORD").toUtf8());
}

void TBaseDePrueba::QuitaClave() { qunsetenv(VariableClaveBD); }

// False stops Qt from opening a closed connection as a side effect of the lookup.
QSqlDatabase TBaseDePrueba::Db() const { return QSqlDatabase::database(FConexion, false); }

bool TBaseDePrueba::Ejecuta(const QString &sql) const {
    QSqlQuery q(Db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << "\n  -> " << q.lastError().text().toStdString();
        return false;
    }
    return true;
}

// First column of the first row. No row and a failed statement both give a null QVariant, but only
// the failure is recorded against the test.
QVariant TBaseDePrueba::Valor(const QString &sql) const {
    QSqlQuery q(Db());
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << "\n  -> " << q.lastError().text().toStdString();
        return QVariant();
    }
    return q.next() ? q.value(0) : QVariant();
}

bool TBaseDePrueba::CargaGuion(const QString &recurso) const {
    QFile f(recurso);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << recurso.toStdString();
        return false;
    }
    QStringList lineas;
    // Whole-line comments go before the split, so a semicolon inside one cannot cut a statement.
    for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (!l.trimmed().startsWith(QLatin1String("--")))
            lineas << l;
    // The split knows nothing of quoting: a script must not hold a semicolon inside a literal or a
    // trigger body. Text after the last semicolon is usually blank and is skipped. The first
    // failing statement stops the load, leaving the earlier ones applied.
    for (const QString &sentencia : lineas.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!sentencia.trimmed().isEmpty() && !Ejecuta(sentencia))
            return false;
    return true;
}

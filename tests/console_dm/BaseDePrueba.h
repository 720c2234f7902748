#pragma once
// A fresh controller database per test, on SQLite (a temporary file) or on the private
// PostgreSQL server of the test run (a database of its own, dropped at the end), built
// from the schema and the demo station of the resources.
#include "console/UAjustesBD.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <string>

enum class TMotor { Sqlite, Postgres };

std::string NombreMotor(TMotor motor);

class TBaseDePrueba {
public:
    // conDemo: the demo station too, not only the schema.
    explicit TBaseDePrueba(TMotor motor, bool conDemo = true);
    ~TBaseDePrueba();
    TBaseDePrueba(const TBaseDePrueba &) = delete;
    TBaseDePrueba &operator=(const TBaseDePrueba &) = delete;

    TMotor Motor() const { return FMotor; }
    // False when the engine is not there; Motivo says why and Requerido whether that is
    // a failure (CI, or a test run that started the server) rather than a skip.
    bool Disponible() const { return FDisponible; }
    QString Motivo() const { return FMotivo; }
    static bool Requerido();

    // Settings that lead the data module to this database; the password is the one of
    // TELVO_DB_PASSWORD, which PonClave sets for the test.
    TAjustesBD Ajustes() const;
    void PonClave() const;
    static void QuitaClave();

    // A connection of the test's own, beside the data module's.
    QSqlDatabase Db() const;
    // Runs one statement; a failure is a test failure that prints the database's text.
    bool Ejecuta(const QString &sql) const;
    QVariant Valor(const QString &sql) const;
    bool CargaGuion(const QString &recurso) const;

private:
    TMotor FMotor;
    bool FDisponible = false;
    QString FMotivo;
    QString FConexion; // name of the test's connection
    QString FAdmin;    // PostgreSQL: the connection that creates and drops the database
    QString FBase;     // PostgreSQL: database name
    std::unique_ptr<QTemporaryDir> FCarpeta;
    QString FArchivo; // SQLite file
};

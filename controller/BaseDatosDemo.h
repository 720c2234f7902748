#pragma once
// The embedded controller database: the schema and the demo station kept as SQL files in
// the resources (":/db/schema.sql", ":/db/demo.sql"), one statement per semicolon.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// Splits a script into its statements (comments "--" to the end of a line dropped).
QStringList SentenciasSql(const QString &guion);

// Runs every statement of a resource script inside one transaction; false with the
// failing statement and the database's text in *error.
bool EjecutaGuionSql(QSqlDatabase &db, const QString &recurso, QString *error = nullptr);

// Creates the tables and the demo station when the table Pumps is absent; true when the
// database holds them afterwards (created now or already there). db must be open.
bool CreaBaseDatosDemo(QSqlDatabase &db, QString *error = nullptr);

// The embedded database of the first run: when no file stands at `archivo`, builds the schema
// and the demo station in a file of its own beside it and moves that into place, never over
// a file that appeared meanwhile. An existing file, even an empty or broken one, is left as
// it is. True when it made the file; false otherwise, with the reason in *error when making
// it failed (then no file is left behind).
bool PreparaBaseEmbebida(const QString &archivo, QString *error = nullptr);

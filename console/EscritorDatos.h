#pragma once
// The writer: builds the insert, update and delete statements of a table's row, every value
// bound, and runs one of them in a transaction of its own.
#include "console/CamposDatos.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>

struct TSentencia {
    QString Sql; // empty: nothing to write
    QVariantList Valores;
};

// What the statements are built from: the table and its fields as bound to the database.
struct TDestinoEscritura {
    QString Tabla;                 // the database's own spelling
    const QVector<TCampo> *Campos; // lookups are never written
    QVector<int> Clave;            // fields that find the row again
    // Quotes a table (true) or column (false) name for the driver.
    std::function<QString(const QString &nombre, bool tabla)> Cita;
};

// The row's values that are set (lookups and empty values left out).
TSentencia SentenciaInsert(const TDestinoEscritura &d, const QVector<QVariant> &valores);
// The changed values, for the row found by the originals of its key.
TSentencia SentenciaUpdate(const TDestinoEscritura &d, const QVector<QVariant> &valores,
                           const QVector<QVariant> &originales);
TSentencia SentenciaDelete(const TDestinoEscritura &d, const QVector<QVariant> &originales);

// Runs the statement in a transaction of its own; throws EErrorDatos with the database's
// text. With exigeFila, reaching no row means the row changed under us since it was read.
void EjecutaEscritura(QSqlDatabase db, const TSentencia &s, bool exigeFila);

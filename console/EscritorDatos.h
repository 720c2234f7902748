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

// Optimistic concurrency: an update or a delete finds its row by the values read of the
// key and of every column it writes (an update) or of the whole row (a delete), so a
// change that another program made to them meanwhile makes the statement reach no row.
// `leidos` are the values as the database gave them (or as last written), so that they
// compare back exactly; an empty one compares as NULL.

// The row's values that are set (lookups and empty values left out).
TSentencia SentenciaInsert(const TDestinoEscritura &d, const QVector<QVariant> &valores);
// The fields given a value (`puestos`), whether or not it differs from what was read;
// empty when none was.
TSentencia SentenciaUpdate(const TDestinoEscritura &d, const QVector<QVariant> &valores,
                           const QVector<QVariant> &leidos, const QVector<bool> &puestos);
TSentencia SentenciaDelete(const TDestinoEscritura &d, const QVector<QVariant> &leidos);
// Reads the row again by the key's values in `leidos`, the columns in the fields' order.
TSentencia SentenciaRelectura(const TDestinoEscritura &d, const QVector<QVariant> &leidos);

// What a statement must reach: any number of rows (an insert) or exactly one.
enum class TAlcance { Libre, UnaFila };

extern const char *const TextoFilaNoEncontrada;
extern const char *const TextoVariasFilas;

// Runs the statement in a transaction of its own; throws EErrorDatos with the database's
// text. For UnaFila, no row reached means the row changed under us since it was read, and
// more than one (rows alike in every column of a table without a key) is rolled back.
// `antesDeConfirmar` runs in the same transaction once the statement went in, with the
// key the engine gave an inserted row where it tells one.
using TAntesDeConfirmar = std::function<void(const QVariant &idInsertado)>;
void EjecutaEscritura(QSqlDatabase db, const TSentencia &s, TAlcance alcance,
                      const TAntesDeConfirmar &antesDeConfirmar = {});

/*
 * Turns a driver's error into text that is never blank.
 */
#include "console/ErrorDatos.h"

#include <QSqlError>

QString TextoError(const QSqlError &e) {
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("Unknown database error") : t;
}

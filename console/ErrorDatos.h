#pragma once
// The one error of the data layer: it carries the database's or our own text.
#include <QString>
#include <stdexcept>

class QSqlError;

class EErrorDatos : public std::runtime_error {
public:
    explicit EErrorDatos(const QString &texto) : std::runtime_error(texto.toStdString()) {}
    QString Texto() const { return QString::fromStdString(what()); }
};

// A failed commit. When the link broke there, whether the work took effect is unknown, so
// it is never run again.
class EErrorConfirmacion : public EErrorDatos {
public:
    using EErrorDatos::EErrorDatos;
};

// The driver's text of an error; a fixed text when the driver gives none.
QString TextoError(const QSqlError &e);

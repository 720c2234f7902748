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

// The driver's text of an error; a fixed text when the driver gives none.
QString TextoError(const QSqlError &e);

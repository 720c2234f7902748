#pragma once
// The database's own description of a table's columns, and whether a declared field can
// be bound to a column.
#include "console/CamposDatos.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

enum class TCategoria { Entera, Decimal, Texto, Otra };

struct TColumnaBD {
    QString Nombre;
    TCategoria Categoria = TCategoria::Otra;
    int Escala = -1; // -1: not known
    QString Tipo;
};

QVector<TColumnaBD> LeeColumnas(const QSqlDatabase &db, const QString &tabla);
// The field's type as the error texts name it.
QString NombreTipo(const TCampo &c);
bool Compatible(const TCampo &c, const TColumnaBD &col);
// The field that a table without a field list exposes for the column.
TTipoCampo TipoDeColumna(const TColumnaBD &col);

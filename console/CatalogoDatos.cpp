#include "console/CatalogoDatos.h"

#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Only a type with two numbers has a scale here: "DECIMAL(13, 2)" gives 2, while "DECIMAL(13)" and
// "INTEGER" give -1, not known.
int EscalaDeclarada(const QString &tipo) {
    static const QRegularExpression re(QStringLiteral("\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)"));
    const auto m = re.match(tipo);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// SQLite's own affinity rules on the declared type.
TCategoria CategoriaSqlite(const QString &tipo) {
    const QString t = tipo.toUpper();
    // Tested first, as the order decides: "FLOATING POINT" contains INT and so counts as integer.
    if (t.contains(QLatin1String("INT")))
        return TCategoria::Entera;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return TCategoria::Texto;
    // A column declared without a type must stop here, or it would fall through to Decimal.
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return TCategoria::Otra;
    return TCategoria::Decimal; // REAL and NUMERIC affinities
}

// Numbers are matched by whole name, because a search for "int" would also take "interval"; texts
// are matched by part, which covers "character varying" and "nvarchar" alike.
TCategoria CategoriaCatalogo(const QString &tipo) {
    const QString t = tipo.toLower();
    static const QStringList enteros = {"integer", "int", "smallint", "bigint", "tinyint"};
    static const QStringList decimales = {"numeric", "decimal", "money",           "smallmoney",
                                          "real",    "float",   "double precision"};
    if (enteros.contains(t))
        return TCategoria::Entera;
    if (decimales.contains(t))
        return TCategoria::Decimal;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")))
        return TCategoria::Texto;
    return TCategoria::Otra;
}

TCategoria CategoriaMetaTipo(int tipo) {
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return TCategoria::Entera;
    case QMetaType::Double:
    case QMetaType::Float:
        return TCategoria::Decimal;
    case QMetaType::QString:
        return TCategoria::Texto;
    default:
        return TCategoria::Otra;
    }
}

} // namespace

QVector<TColumnaBD> LeeColumnas(const QSqlDatabase &db, const QString &tabla) {
    QVector<TColumnaBD> columnas;
    QSqlQuery q(db);
    if (db.driverName() == QLatin1String("QSQLITE")) {
        q.prepare(QStringLiteral("select name, type from pragma_table_info(?)"));
        q.addBindValue(tabla);
        if (q.exec())
            while (q.next()) {
                const QString tipo = q.value(1).toString();
                columnas.append(
                    {q.value(0).toString(), CategoriaSqlite(tipo), EscalaDeclarada(tipo), tipo});
            }
        return columnas;
    }
    // A function call cannot be bound as a value, so the schema expression is put into the text,
    // while the table name is bound.
    const QString esquema = db.driverName() == QLatin1String("QPSQL")
                                ? QStringLiteral("current_schema()")
                                : QStringLiteral("schema_name()");
    if (q.prepare(
            QStringLiteral(
                "select column_name, data_type, numeric_scale from information_schema.columns "
                "where table_schema = %1 and table_name = ? order by ordinal_position")
                .arg(esquema))) {
        q.addBindValue(tabla);
        if (q.exec())
            while (q.next()) {
                const QString tipo = q.value(1).toString();
                const int escala = q.value(2).isNull() ? -1 : q.value(2).toInt();
                columnas.append({q.value(0).toString(), CategoriaCatalogo(tipo), escala, tipo});
            }
    }
    // Reached when the query failed or found nothing. No scale is read from the driver's record,
    // so -1 is stored and Compatible accepts a decimal of any scale.
    if (columnas.isEmpty()) {
        const QSqlRecord r = db.record(tabla);
        for (int i = 0; i < r.count(); ++i)
            columnas.append({r.fieldName(i), CategoriaMetaTipo(r.field(i).metaType().id()), -1,
                             QString::fromLatin1(r.field(i).metaType().name())});
    }
    return columnas;
}

QString NombreTipo(const TCampo &c) {
    switch (c.Tipo) {
    case TTipoCampo::Entero:
        return QStringLiteral("Integer");
    case TTipoCampo::Smallint:
        return QStringLiteral("SmallInt");
    case TTipoCampo::Word:
        return QStringLiteral("Word");
    case TTipoCampo::Char:
    case TTipoCampo::NChar:
    case TTipoCampo::NVarchar:
    case TTipoCampo::Texto:
        return QStringLiteral("String");
    case TTipoCampo::Decimal:
        return QStringLiteral("BCD(%1,%2)").arg(c.Precision).arg(c.Escala);
    default:
        return QStringLiteral("Variant");
    }
}

// Only the kind is compared, not the width: a Smallint field accepts a bigint column, and text
// lengths are not looked at.
bool Compatible(const TCampo &c, const TColumnaBD &col) {
    switch (c.Tipo) {
    case TTipoCampo::Entero:
    case TTipoCampo::Smallint:
    case TTipoCampo::Word:
        return col.Categoria == TCategoria::Entera;
    case TTipoCampo::Decimal:
        // A field of scale 2 binds to numeric(13,2) or to a column of unknown scale, but not to
        // numeric(13,4).
        return col.Categoria == TCategoria::Decimal && (col.Escala < 0 || col.Escala == c.Escala);
    case TTipoCampo::Char:
    case TTipoCampo::NChar:
    case TTipoCampo::NVarchar:
        return col.Categoria == TCategoria::Texto;
    default:
        return true;
    }
}

TTipoCampo TipoDeColumna(const TColumnaBD &col) {
    switch (col.Categoria) {
    case TCategoria::Entera:
        return TTipoCampo::Entero;
    case TCategoria::Decimal:
        return TTipoCampo::Numero;
    case TCategoria::Texto:
        return TTipoCampo::Texto;
    default:
        return TTipoCampo::Otro;
    }
}

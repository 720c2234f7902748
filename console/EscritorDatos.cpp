#include "console/EscritorDatos.h"

#include "console/ErrorDatos.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Transaction around one statement where the driver has them.
class TTransaccion {
public:
    explicit TTransaccion(QSqlDatabase db) : FDb(db) {
        FActiva = FDb.driver()->hasFeature(QSqlDriver::Transactions) && FDb.transaction();
    }
    ~TTransaccion() {
        if (FActiva)
            FDb.rollback();
    }
    bool Confirma() {
        if (!FActiva)
            return true;
        FActiva = false;
        return FDb.commit();
    }

private:
    QSqlDatabase FDb;
    bool FActiva = false;
};

void CondicionClave(const TDestinoEscritura &d, const QVector<QVariant> &originales,
                    TSentencia &s) {
    QStringList partes;
    for (int i : d.Clave) {
        const QVariant &v = originales[i];
        const QString columna = d.Cita((*d.Campos)[i].Columna, false);
        if (Nulo(v)) {
            partes << columna + QStringLiteral(" is null");
        } else {
            partes << columna + QStringLiteral("=?");
            s.Valores << v;
        }
    }
    s.Sql += QStringLiteral(" where ") + partes.join(QStringLiteral(" and "));
}

} // namespace

TSentencia SentenciaInsert(const TDestinoEscritura &d, const QVector<QVariant> &valores) {
    const QVector<TCampo> &campos = *d.Campos;
    QStringList columnas, marcas;
    TSentencia s;
    for (int i = 0; i < campos.size(); ++i)
        if (!campos[i].EsLookup() && !Nulo(valores[i])) {
            columnas << d.Cita(campos[i].Columna, false);
            marcas << QStringLiteral("?");
            s.Valores << ValorParaEscribir(campos[i], valores[i]);
        }
    const QString tabla = d.Cita(d.Tabla, true);
    s.Sql = columnas.isEmpty()
                ? QStringLiteral("insert into %1 default values").arg(tabla)
                : QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(tabla, columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
    return s;
}

TSentencia SentenciaUpdate(const TDestinoEscritura &d, const QVector<QVariant> &valores,
                           const QVector<QVariant> &originales) {
    const QVector<TCampo> &campos = *d.Campos;
    QStringList asignaciones;
    TSentencia s;
    for (int i = 0; i < campos.size(); ++i) {
        if (campos[i].EsLookup())
            continue;
        const QVariant &v = valores[i], &o = originales[i];
        if (Nulo(v) == Nulo(o) && (Nulo(v) || v == o))
            continue;
        asignaciones << d.Cita(campos[i].Columna, false) + QStringLiteral("=?");
        s.Valores << ValorParaEscribir(campos[i], v);
    }
    if (asignaciones.isEmpty())
        return TSentencia();
    s.Sql = QStringLiteral("update %1 set %2")
                .arg(d.Cita(d.Tabla, true), asignaciones.join(QLatin1Char(',')));
    CondicionClave(d, originales, s);
    return s;
}

TSentencia SentenciaDelete(const TDestinoEscritura &d, const QVector<QVariant> &originales) {
    TSentencia s;
    s.Sql = QStringLiteral("delete from %1").arg(d.Cita(d.Tabla, true));
    CondicionClave(d, originales, s);
    return s;
}

void EjecutaEscritura(QSqlDatabase db, const TSentencia &s, bool exigeFila) {
    if (s.Sql.isEmpty())
        return;
    TTransaccion tr(db);
    QSqlQuery q(db);
    if (!q.prepare(s.Sql))
        throw EErrorDatos(TextoError(q.lastError()));
    for (const QVariant &v : s.Valores)
        q.addBindValue(v);
    if (!q.exec())
        throw EErrorDatos(TextoError(q.lastError()));
    if (exigeFila && q.numRowsAffected() == 0)
        throw EErrorDatos(QStringLiteral("Row cannot be located for updating. Some values may "
                                         "have been changed since it was last read."));
    if (!tr.Confirma())
        throw EErrorConfirmacion(TextoError(db.lastError()));
}

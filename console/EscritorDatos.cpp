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
        if (!FDb.driver()->hasFeature(QSqlDriver::Transactions))
            return;
        // Written outside a transaction of its own, a statement could neither be taken back
        // nor be sure to be committed (one left open by a refused commit never ends).
        if (!FDb.transaction())
            throw EErrorDatos(TextoError(FDb.lastError()));
        FActiva = true;
    }
    ~TTransaccion() {
        if (FActiva)
            FDb.rollback();
    }
    void Deshace() {
        if (FActiva)
            FDb.rollback();
        FActiva = false;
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

// Where the row is found: each field's value as read, NULL as NULL.
void Condicion(const TDestinoEscritura &d, const QVector<int> &campos,
               const QVector<QVariant> &leidos, TSentencia &s) {
    QStringList partes;
    for (int i : campos) {
        const QVariant &v = leidos[i];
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
                           const QVector<QVariant> &leidos, const QVector<bool> &puestos) {
    const QVector<TCampo> &campos = *d.Campos;
    QStringList asignaciones;
    QVector<int> comparados = d.Clave;
    TSentencia s;
    for (int i = 0; i < campos.size(); ++i) {
        if (campos[i].EsLookup() || !puestos.value(i))
            continue;
        asignaciones << d.Cita(campos[i].Columna, false) + QStringLiteral("=?");
        s.Valores << ValorParaEscribir(campos[i], valores[i]);
        if (!comparados.contains(i))
            comparados << i;
    }
    if (asignaciones.isEmpty())
        return TSentencia();
    s.Sql = QStringLiteral("update %1 set %2")
                .arg(d.Cita(d.Tabla, true), asignaciones.join(QLatin1Char(',')));
    Condicion(d, comparados, leidos, s);
    return s;
}

TSentencia SentenciaDelete(const TDestinoEscritura &d, const QVector<QVariant> &leidos) {
    QVector<int> comparados;
    for (int i = 0; i < d.Campos->size(); ++i)
        if (!(*d.Campos)[i].EsLookup())
            comparados << i;
    TSentencia s;
    s.Sql = QStringLiteral("delete from %1").arg(d.Cita(d.Tabla, true));
    Condicion(d, comparados, leidos, s);
    return s;
}

TSentencia SentenciaRelectura(const TDestinoEscritura &d, const QVector<QVariant> &leidos) {
    QStringList columnas;
    for (const TCampo &c : *d.Campos)
        if (!c.EsLookup())
            columnas << d.Cita(c.Columna, false);
    TSentencia s;
    s.Sql = QStringLiteral("select %1 from %2")
                .arg(columnas.join(QLatin1Char(',')), d.Cita(d.Tabla, true));
    Condicion(d, d.Clave, leidos, s);
    return s;
}

const char *const TextoFilaNoEncontrada =
    "Row cannot be located for updating. Some values may have been changed since it was "
    "last read.";
const char *const TextoVariasFilas =
    "Row cannot be located uniquely: its values match more than one row of the table, "
    "which has no key. Nothing was changed.";

void EjecutaEscritura(QSqlDatabase db, const TSentencia &s, TAlcance alcance,
                      const TAntesDeConfirmar &antesDeConfirmar) {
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
    if (alcance == TAlcance::UnaFila) {
        const int filas = q.numRowsAffected();
        if (filas == 0)
            throw EErrorDatos(QString::fromLatin1(TextoFilaNoEncontrada));
        // Only a transaction can take back what reached too many rows.
        if (filas > 1) {
            q.finish();
            tr.Deshace();
            throw EErrorDatos(QString::fromLatin1(TextoVariasFilas));
        }
    }
    // Only SQLite tells it for free: PostgreSQL's driver asks the server for the session's
    // last sequence value, which fails, and so aborts the transaction, when none was used.
    const QVariant id = alcance == TAlcance::Libre && db.driverName() == QLatin1String("QSQLITE")
                            ? q.lastInsertId()
                            : QVariant();
    q.finish();
    if (antesDeConfirmar)
        antesDeConfirmar(id);
    if (!tr.Confirma()) {
        const QString texto = TextoError(db.lastError());
        // Refused on a live link (SQLite's lock held by a reader, a deferred constraint): the
        // transaction may still be open, and taken back it leaves nothing written.
        if (db.isOpen() && db.rollback())
            throw EErrorDatos(texto);
        throw EErrorConfirmacion(texto);
    }
}

#include "controller/BaseDatosDemo.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

QStringList SentenciasSql(const QString &guion) {
    QString limpio;
    for (const QString &linea : guion.split(QLatin1Char('\n'))) {
        const int comentario = linea.indexOf(QLatin1String("--"));
        limpio += (comentario >= 0 ? linea.left(comentario) : linea) + QLatin1Char('\n');
    }
    QStringList sentencias;
    for (const QString &s : limpio.split(QLatin1Char(';'))) {
        const QString t = s.trimmed();
        if (!t.isEmpty())
            sentencias << t;
    }
    return sentencias;
}

static bool Falla(QString *error, const QString &texto) {
    if (error)
        *error = texto;
    return false;
}

bool EjecutaGuionSql(QSqlDatabase &db, const QString &recurso, QString *error) {
    QFile archivo(recurso);
    if (!archivo.open(QIODevice::ReadOnly | QIODevice::Text))
        return Falla(error,
                     QStringLiteral("No se pudo leer %1: %2").arg(recurso, archivo.errorString()));
    const QStringList sentencias = SentenciasSql(QString::fromUtf8(archivo.readAll()));
    if (!db.transaction())
        return Falla(error,
                     QStringLiteral("No se pudo iniciar la transaccion: ") + db.lastError().text());
    QSqlQuery q(db);
    for (const QString &s : sentencias) {
        if (!q.exec(s)) {
            const QString texto =
                QStringLiteral("%1: %2\n%3").arg(recurso, q.lastError().text(), s);
            db.rollback();
            return Falla(error, texto);
        }
    }
    if (!db.commit())
        return Falla(error, QStringLiteral("No se pudo confirmar la transaccion: ") +
                                db.lastError().text());
    return true;
}

bool CreaBaseDatosDemo(QSqlDatabase &db, QString *error) {
    if (!db.isOpen())
        return Falla(error, QStringLiteral("La base de datos no esta abierta"));
    for (const QString &t : db.tables())
        if (t.compare(QLatin1String("Pumps"), Qt::CaseInsensitive) == 0)
            return true;
    return EjecutaGuionSql(db, QStringLiteral(":/db/schema.sql"), error) &&
           EjecutaGuionSql(db, QStringLiteral(":/db/demo.sql"), error);
}

#include "controller/BaseDatosDemo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>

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

bool PreparaBaseEmbebida(const QString &archivo, QString *error) {
    const QFileInfo destino(archivo);
    // A dangling link counts as a file too: it is someone's, not a free name.
    if (destino.exists() || destino.isSymLink())
        return false;
    if (!QDir().mkpath(destino.absolutePath()))
        return Falla(error,
                     QStringLiteral("No se pudo crear la carpeta ") + destino.absolutePath());
    // Built aside and moved in whole, so that a failed or cut-short first run leaves no
    // half-made file that later start-ups would take for the station's own.
    QTemporaryFile nuevo(destino.absoluteFilePath() + QStringLiteral(".XXXXXX"));
    if (!nuevo.open())
        return Falla(error, QStringLiteral("No se pudo crear %1: %2")
                                .arg(nuevo.fileTemplate(), nuevo.errorString()));
    // Kept open until the move: an open temporary file is moved without Qt's copying
    // fallback, so that the move can only ever take a free name.
    const QString nombre = QStringLiteral("CreaBaseEmbebida");
    bool hecha = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(nuevo.fileName());
        if (db.open())
            hecha = CreaBaseDatosDemo(db, error);
        else
            Falla(error, db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    if (!hecha)
        return false;
    // The move refuses a name that is taken by now, and the file made aside goes away.
    if (!nuevo.rename(destino.absoluteFilePath()))
        return Falla(error, QStringLiteral("No se pudo crear %1: %2")
                                .arg(destino.absoluteFilePath(), nuevo.errorString()));
    nuevo.setAutoRemove(false);
    return true;
}

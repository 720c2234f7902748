// The embedded database file at start-up: the demo station goes only into a file made
// now.
#include "console/Aplicacion.h"
#include "console/DMEnabler.h"
#include "controller/BaseDatosDemo.h"
#include "tests/common/DialogosGuion.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <gmock/gmock.h>

namespace {

QByteArray Lee(const QString &archivo) {
    QFile f(archivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool Escribe(const QString &archivo, const QByteArray &datos) {
    QFile f(archivo);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(datos) == datos.size();
}

// Everything in the folder, hidden files too: a journal, a WAL or a file left aside shows.
QStringList Entradas(const QString &carpeta) {
    return QDir(carpeta).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs statements on a file through a connection of the test's own, closed at the end.
void EjecutaEn(const QString &archivo, const QStringList &sentencias) {
    const QString nombre = QStringLiteral("prueba_archivo");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(archivo);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const QString &s : sentencias)
            ASSERT_TRUE(q.exec(s))
                << s.toStdString() << " -> " << q.lastError().text().toStdString();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

QVariant ValorEn(const QString &archivo, const QString &sql) {
    const QString nombre = QStringLiteral("prueba_valor");
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(archivo);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    return v;
}

TAjustesBD AjustesDe(const QString &archivo) {
    TAjustesBD a;
    a.Driver = QStringLiteral("QSQLITE");
    a.Archivo = archivo;
    return a;
}

QStringList Textos(const TDialogosGuion &dialogos) {
    QStringList t;
    for (const TDialogoVisto &v : dialogos.Vistos)
        t << v.texto;
    return t;
}

const QStringList TablasDelModulo = {"TLoops",  "TPProtocol",   "TPumps", "TPumpType", "THoses",
                                     "TGrades", "TPriceLevels", "TTanks", "TGlobalSet"};

} // namespace

// ---------------------------------------------------------------------------------------
// The demo station goes only into a file that start-up made because none existed.

TEST(BaseEmbebida, MakesTheDemoStationOnlyWhereNoFileExisted) {
    QTemporaryDir carpeta;
    const QString archivo = carpeta.filePath(QStringLiteral("Telvo/nueva/ENABLERDB.sqlite"));
    QString error;
    ASSERT_TRUE(PreparaBaseEmbebida(archivo, &error)) << error.toStdString();
    EXPECT_GT(ValorEn(archivo, "select count(*) from Pumps").toInt(), 0);
    EXPECT_GT(ValorEn(archivo, "select count(*) from Grades").toInt(), 0);
    // Nothing left beside it: neither the file made aside nor a journal.
    EXPECT_EQ(Entradas(QFileInfo(archivo).absolutePath()), QStringList({"ENABLERDB.sqlite"}));

    // The next start-up finds it and leaves it as it is, the user's changes included.
    EjecutaEn(archivo, {"delete from Hoses", "delete from Pumps"});
    const QByteArray antes = Lee(archivo);
    EXPECT_FALSE(PreparaBaseEmbebida(archivo, &error));
    EXPECT_TRUE(Lee(archivo) == antes);
    EXPECT_EQ(ValorEn(archivo, "select count(*) from Pumps").toInt(), 0);
}

TEST(BaseEmbebida, LeavesEveryExistingFileAsItIs) {
    struct TCaso {
        const char *nombre;
        QString guion;          // a resource script run on the file first, or none
        QStringList sentencias; // then these; nothing at all leaves zero bytes
    };
    const TCaso casos[] = {
        {"zero bytes", {}, {}},
        {"a database of something else", {}, {"create table Notas (Texto varchar(40))"}},
        {"the schema without the station", ":/db/schema.sql", {}},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nombre);
        QTemporaryDir carpeta;
        const QString archivo = carpeta.filePath(QStringLiteral("ENABLERDB.sqlite"));
        ASSERT_TRUE(Escribe(archivo, QByteArray()));
        if (!caso.guion.isEmpty()) {
            const QString nombre = QStringLiteral("prueba_guion");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
                db.setDatabaseName(archivo);
                QString error;
                ASSERT_TRUE(db.open() && EjecutaGuionSql(db, caso.guion, &error))
                    << error.toStdString();
                db.close();
            }
            QSqlDatabase::removeDatabase(nombre);
        }
        if (!caso.sentencias.isEmpty())
            EjecutaEn(archivo, caso.sentencias);
        const QByteArray antes = Lee(archivo);
        QString error;
        EXPECT_FALSE(PreparaBaseEmbebida(archivo, &error));
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(Lee(archivo) == antes);
        EXPECT_EQ(Entradas(carpeta.path()), QStringList({"ENABLERDB.sqlite"}));
    }
}

TEST(BaseEmbebida, AFileCutToZeroBytesShowsTheReportsOfItsTablesAndStaysEmpty) {
    QTemporaryDir carpeta;
    TDialogosGuion dialogos;
    const QString archivo = carpeta.filePath(QStringLiteral("ENABLERDB.sqlite"));
    ASSERT_TRUE(Escribe(archivo, QByteArray()));

    EXPECT_FALSE(PreparaBaseEmbebida(archivo));
    QStringList alAbrir;
    bool conectado = false;
    EjecutaPrograma(
        AjustesDe(archivo),
        [&] {
            alAbrir = Textos(dialogos);
            conectado = DME->ADOEnabler->Connected();
            return new QWidget;
        },
        false);

    // An empty file is an empty database to SQLite: the connection stands, and each table
    // says that it is missing.
    EXPECT_TRUE(conectado);
    // A table that looks up in a missing one reports that one, as any failed lookup.
    EXPECT_EQ(alAbrir,
              QStringList({"TPProtocol: Table 'Pump_Protocol' not found",
                           "TPProtocol: Table 'Pump_Protocol' not found",
                           "TPumpType: Table 'Pump_Type' not found",
                           "TPumpType: Table 'Pump_Type' not found",
                           "TGrades: Table 'Grades' not found", "TGrades: Table 'Grades' not found",
                           "TGrades: Table 'Grades' not found", "TGrades: Table 'Grades' not found",
                           "TGlobalSet: Table 'Global_Settings' not found"}))
        << alAbrir.join("\n").toStdString();
    EXPECT_EQ(QFileInfo(archivo).size(), 0);
    EXPECT_EQ(Entradas(carpeta.path()), QStringList({"ENABLERDB.sqlite"}));
}

// The embedded database file at start-up: the demo station goes only into a file made
// now, and a file that is no database is reported at connect and left byte for byte.
#include "console/Aplicacion.h"
#include "console/DMEnabler.h"
#include "controller/BaseDatosDemo.h"
#include "tests/common/DialogosGuion.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::Not;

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

// A real station database, as the first run makes it, to cut short.
QByteArray BaseDemo(const QString &carpeta, bool wal = false) {
    const QString archivo = QDir(carpeta).filePath(QStringLiteral("origen.sqlite"));
    QString error;
    EXPECT_TRUE(PreparaBaseEmbebida(archivo, &error)) << error.toStdString();
    if (wal)
        EjecutaEn(archivo, {QStringLiteral("PRAGMA journal_mode=WAL")});
    const QByteArray datos = Lee(archivo);
    if (wal) {
        EXPECT_EQ(datos.mid(18, 2), QByteArray("\x02\x02", 2)) << "not in WAL mode";
    }
    for (const QString &e : Entradas(carpeta))
        QFile::remove(QDir(carpeta).filePath(e));
    return datos;
}

const QStringList TablasDelModulo = {"TLoops",  "TPProtocol",   "TPumps", "TPumpType", "THoses",
                                     "TGrades", "TPriceLevels", "TTanks", "TGlobalSet"};

} // namespace

// ---------------------------------------------------------------------------------------
// A file that is no database: the connect fails with the engine's text, each table reports
// it again, and neither the data module nor the start-up writes anything.

struct TArchivoRoto {
    const char *nombre;
    // The file's bytes; the folder serves to build a real database first.
    std::function<QByteArray(const QString &carpeta)> contenido;
    const char *texto; // the engine's text
};

void PrintTo(const TArchivoRoto &caso, std::ostream *os) { *os << caso.nombre; }

class ArchivoRoto : public ::testing::TestWithParam<TArchivoRoto> {
protected:
    QTemporaryDir carpeta;
    TDialogosGuion dialogos;
};

TEST_P(ArchivoRoto, IsReportedAtConnectAndLeftByteForByte) {
    const TArchivoRoto &caso = GetParam();
    QTemporaryDir obra;
    const QByteArray antes = caso.contenido(obra.path());
    ASSERT_FALSE(antes.isEmpty());
    const QString archivo = carpeta.filePath(QStringLiteral("ENABLERDB.sqlite"));
    ASSERT_TRUE(Escribe(archivo, antes));

    // The start-up path as the program runs it: prepare the file, data module, window.
    QString error;
    EXPECT_FALSE(PreparaBaseEmbebida(archivo, &error));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    QStringList alAbrir;
    bool conectado = true;
    QByteArray conModulo;
    const int codigo = EjecutaPrograma(
        AjustesDe(archivo),
        [&] {
            alAbrir = Textos(dialogos);
            conectado = DME->ADOEnabler->Connected();
            for (const QString &t : TablasDelModulo)
                EXPECT_FALSE(DME->findChild<TTabla *>(t)->Active()) << t.toStdString();
            conModulo = Lee(archivo);
            return new QWidget;
        },
        false);
    EXPECT_EQ(codigo, 0);
    EXPECT_FALSE(conectado);

    // One report for the connection and one per table, each with the engine's text and
    // none that sends the technician looking for a missing table.
    ASSERT_EQ(alAbrir.size(), 1 + TablasDelModulo.size()) << alAbrir.join("\n").toStdString();
    for (const QString &t : alAbrir) {
        EXPECT_THAT(t.toStdString(), HasSubstr(caso.texto));
        EXPECT_THAT(t.toStdString(), Not(HasSubstr("not found")));
    }

    EXPECT_TRUE(conModulo == antes) << "written while the data module was open";
    EXPECT_TRUE(Lee(archivo) == antes) << "written by the start-up";
    EXPECT_EQ(Entradas(carpeta.path()), QStringList({"ENABLERDB.sqlite"}));
}

namespace {

QByteArray Primeros(const QString &carpeta, qsizetype largo) {
    const QByteArray entera = BaseDemo(carpeta);
    EXPECT_GT(entera.size(), 4 * largo) << "too small a database to cut";
    return entera.left(largo);
}

QByteArray Mitad(const QString &carpeta, bool wal) {
    const QByteArray entera = BaseDemo(carpeta, wal);
    return entera.left(entera.size() / 2);
}

} // namespace

INSTANTIATE_TEST_SUITE_P(
    Casos, ArchivoRoto,
    ::testing::Values(
        TArchivoRoto{"RandomBytes",
                     [](const QString &) {
                         QByteArray b(8192, '\0');
                         QRandomGenerator g(11);
                         for (char &c : b)
                             c = char(g.bounded(256));
                         return b;
                     },
                     "file is not a database"},
        TArchivoRoto{"PlainText",
                     [](const QString &) {
                         return QByteArray("Pump_ID;Pump_Name\r\n1;Surtidor 1\r\n2;Surtidor 2\r\n");
                     },
                     "file is not a database"},
        TArchivoRoto{"CutToHalf", [](const QString &c) { return Mitad(c, false); },
                     "database disk image is malformed"},
        TArchivoRoto{"CutToItsFirstPage", [](const QString &c) { return Primeros(c, 4096); },
                     "database disk image is malformed"},
        TArchivoRoto{"CutInsideItsHeader", [](const QString &c) { return Primeros(c, 60); },
                     "database disk image is malformed"},
        // A reader of a WAL database makes its -wal and -shm files: none may stay.
        TArchivoRoto{"WalDatabaseCutToHalf", [](const QString &c) { return Mitad(c, true); },
                     "database disk image is malformed"}),
    [](const ::testing::TestParamInfo<TArchivoRoto> &info) { return info.param.nombre; });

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

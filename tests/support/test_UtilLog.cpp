/*
 * Checks the line writer and the daily log against real files, byte by byte. Two kinds of failure
 * are kept apart: a file that opens but refuses the write sends its line to ArchivoFallaFatal and
 * the call answers false, while a file that cannot be opened raises EInOutError and leaves the
 * fallback alone. The fallback goes through the same rules, so it can fail in either way too.
 */
#include "support/UtilLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Every test runs in a fresh working directory, where the log and fallback files land.
class UtilLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // Saved before the change of directory, so that TearDown can step out of the temporary
        // folder before FDir is destroyed and removes it.
        FAnterior = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(FDir.path()));
    }
    void TearDown() override { QDir::setCurrent(FAnterior); }

    // A missing file and an empty one both read as an empty array; tests that need to tell them
    // apart ask Existe.
    static QByteArray Lee(const QString &nombre) {
        QFile f(nombre);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool Existe(const QString &nombre) {
        // exists() follows links and is false for one whose target is gone, so the link itself is
        // asked about too.
        return QFileInfo::exists(nombre) || QFileInfo(nombre).isSymLink();
    }
    // A name whose writes fail for real: the full device behind it.
    static void Lleno(const QString &nombre) {
        // Opening /dev/full succeeds and only the write is refused for lack of space. That leads
        // to the fallback path, where a failed open would raise instead.
        ASSERT_TRUE(QFile::exists(QStringLiteral("/dev/full")));
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), nombre));
    }

    QTemporaryDir FDir;
    QString FAnterior;
};

TEST_F(UtilLogTest, AppendsEightBitLinesWithCrLf) {
    struct {
        QString linea;
        QByteArray bytes;
    } const lineas[] = {
        {QStringLiteral("primera"), "primera\r\n"},
        {QString(), "\r\n"},
        {QStringLiteral("a\nb\r\nc"), "a\nb\r\nc\r\n"},
        {QStringLiteral("a\u00F1o \u20AC"), "a\xF1o ?\r\n"}, // Latin-1 kept, the rest replaced
    };
    // Grows with each row, so every pass also proves that earlier lines were left alone: after the
    // second row the file must hold "primera\r\n\r\n". Line breaks inside a text pass through
    // unconverted; only the final CR LF is added.
    QByteArray esperado;
    for (const auto &l : lineas) {
        EXPECT_TRUE(EscribeArchivo(QStringLiteral("x.txt"), l.linea));
        esperado += l.bytes;
        EXPECT_EQ(Lee(QStringLiteral("x.txt")), esperado); // no byte-order mark, nothing rewritten
    }
    EXPECT_FALSE(Existe(ArchivoFallaFatal));
}

TEST_F(UtilLogTest, FileIsOpenedAnewForEveryLine) {
    EXPECT_TRUE(EscribeArchivo(QStringLiteral("x.txt"), QStringLiteral("uno")));
    // A file held open between lines would take the next line under its new name.
    ASSERT_TRUE(QFile::rename(QStringLiteral("x.txt"), QStringLiteral("movido.txt")));
    EXPECT_TRUE(EscribeArchivo(QStringLiteral("x.txt"), QStringLiteral("dos")));
    EXPECT_EQ(Lee(QStringLiteral("movido.txt")), QByteArray("uno\r\n"));
    EXPECT_EQ(Lee(QStringLiteral("x.txt")), QByteArray("dos\r\n"));
}

TEST_F(UtilLogTest, ExistingFileKeepsItsContent) {
    {
        // The inner block closes the file, which flushes "antes" to disk before the writer appends
        // to it.
        QFile f(QStringLiteral("x.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antes"); // no line end of its own
    }
    EXPECT_TRUE(EscribeArchivo(QStringLiteral("x.txt"), QStringLiteral("despues")));
    EXPECT_EQ(Lee(QStringLiteral("x.txt")), QByteArray("antesdespues\r\n"));
}

TEST_F(UtilLogTest, FailedWriteGoesOnceToTheFallbackFile) {
    Lleno(QStringLiteral("lleno.txt"));
    EXPECT_FALSE(EscribeArchivo(QStringLiteral("lleno.txt"), QStringLiteral("perdida")));
    EXPECT_EQ(Lee(ArchivoFallaFatal), QByteArray("perdida\r\n"));
    // The literal pins the value of ArchivoFallaFatal. Backslash and colon are ordinary characters
    // in a file name here, so this is a plain file in the working directory.
    EXPECT_TRUE(Existe(QStringLiteral("c:\\fatalerr.txt")));

    // Nothing stays behind: once the file takes writes again, the next line reaches it.
    ASSERT_TRUE(QFile::remove(QStringLiteral("lleno.txt")));
    EXPECT_TRUE(EscribeArchivo(QStringLiteral("lleno.txt"), QStringLiteral("siguiente")));
    EXPECT_EQ(Lee(QStringLiteral("lleno.txt")), QByteArray("siguiente\r\n"));
    EXPECT_EQ(Lee(ArchivoFallaFatal), QByteArray("perdida\r\n"));
}

TEST_F(UtilLogTest, FailedWriteToTheFallbackFileItselfStops) {
    Lleno(ArchivoFallaFatal);
    // A second attempt would go to the same full file again and again.
    EXPECT_FALSE(EscribeArchivo(ArchivoFallaFatal, QStringLiteral("x")));
}

TEST_F(UtilLogTest, FallbackNameComparedWithLetterCase) {
    // The capitals make this a different name from ArchivoFallaFatal, so it is treated as any
    // other file and its lost line still moves on to the lower-case one. Two such files can
    // coexist where the file system tells case apart.
    Lleno(QStringLiteral("C:\\FATALERR.TXT"));
    EXPECT_FALSE(EscribeArchivo(QStringLiteral("C:\\FATALERR.TXT"), QStringLiteral("otra")));
    EXPECT_EQ(Lee(QStringLiteral("c:\\fatalerr.txt")), QByteArray("otra\r\n"));
}

TEST_F(UtilLogTest, FallbackFailingTooAnswersFalse) {
    Lleno(QStringLiteral("lleno.txt"));
    Lleno(ArchivoFallaFatal);
    // The line is lost in both places, yet the answer is false and no exception leaves the call.
    EXPECT_FALSE(EscribeArchivo(QStringLiteral("lleno.txt"), QStringLiteral("x")));
}

struct TCasoApertura {
    const char *nombre;
    std::function<QString()> prepara; // answers the file name to write to
    int codigo;
};

TEST_F(UtilLogTest, FileThatCanNeitherBeOpenedNorCreatedRaises) {
    const TCasoApertura casos[] = {
        {"directory in its place",
         [] {
             QDir().mkdir(QStringLiteral("dir.txt"));
             return QStringLiteral("dir.txt");
         },
         EISDIR},
        {"missing folder", [] { return QStringLiteral("no/existe.txt"); }, ENOENT},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Has to run inside the loop, when the temporary folder is already current, because the
        // directory case creates "dir.txt" there.
        const QString archivo = c.prepara();
        // Caught by hand instead of with EXPECT_THROW because the exception is inspected: Codigo
        // must be the system error number and the message must contain the system's text for it.
        try {
            EscribeArchivo(archivo, QStringLiteral("x"));
            ADD_FAILURE() << "no error raised";
        } catch (const EInOutError &e) {
            EXPECT_EQ(e.Codigo, c.codigo);
            EXPECT_NE(std::string(e.what()).find(std::strerror(c.codigo)), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(Existe(ArchivoFallaFatal));
    }
}

TEST_F(UtilLogTest, ReadOnlyFileIsNotCreatedAnew) {
    // Root ignores permission bits, so the open would succeed and nothing would be raised.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes to read-only files";
    {
        QFile f(QStringLiteral("ro.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("viejo\r\n");
        // Permissions are checked on opening, so the handle already open can still flush its text
        // when the block closes it.
        f.setPermissions(QFileDevice::ReadOwner);
    }
    EXPECT_THROW(EscribeArchivo(QStringLiteral("ro.txt"), QStringLiteral("x")), EInOutError);
    EXPECT_EQ(Lee(QStringLiteral("ro.txt")), QByteArray("viejo\r\n"));
    EXPECT_FALSE(Existe(ArchivoFallaFatal));
}

TEST_F(UtilLogTest, FallbackThatCannotBeOpenedRaisesToTheFirstCaller) {
    Lleno(QStringLiteral("lleno.txt"));
    // A directory under the fallback's name makes its open fail, unlike the full device used
    // above. The exception raised for the fallback passes out through the call that was writing to
    // "lleno.txt".
    ASSERT_TRUE(QDir().mkdir(ArchivoFallaFatal));
    EXPECT_THROW(EscribeArchivo(QStringLiteral("lleno.txt"), QStringLiteral("x")), EInOutError);
}

TEST_F(UtilLogTest, DailyFileNameAndLine) {
    // The date goes in as two digits each of year, month and day, between the base name and a
    // second ".txt": 7 March 2005 gives 050307.
    EXPECT_EQ(NombreBitacoraDe(QDate(2005, 3, 7)), QStringLiteral("bitacora.txt050307.txt"));
    EXPECT_EQ(NombreBitacoraDe(QDate(2024, 1, 31)), QStringLiteral("bitacora.txt240131.txt"));

    // The name is taken on both sides of the call. If the day changes in between, the file not
    // written reads as empty, so joining both contents still gives the line exactly once.
    const QString antes = NombreBitacora();
    EXPECT_TRUE(RegistraBitacora(QStringLiteral("hola")));
    const QString despues = NombreBitacora();
    // Around midnight the line may have gone to either day's file.
    EXPECT_EQ(Lee(antes) + (antes == despues ? QByteArray() : Lee(despues)),
              QByteArray("hola\r\n"));
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files).size(), 1);
}

} // namespace

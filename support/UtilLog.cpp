/*
 * Appends lines to text files through POSIX descriptors and builds the dated log name.
 * RegistraBitacora works out the name afresh on each call, so the log moves to a new file when the
 * date changes. EscribeArchivo opens, writes and closes per line, keeping no descriptor between
 * calls; open failures throw, while write failures lead to the fallback file and a false answer.
 */
#include "support/UtilLog.h"

#include "support/UtilStr.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QString PrefijoBitacora = QStringLiteral("bitacora.txt");
const QString ArchivoFallaFatal = QStringLiteral("c:\\fatalerr.txt");

namespace {

// Takes the error number by value, so later calls that change errno while the message is built do
// not alter it.
[[noreturn]] void FallaEntradaSalida(const QString &archivo, int codigo) {
    throw EInOutError(QFile::encodeName(archivo).toStdString() + ": " + std::strerror(codigo),
                      codigo);
}

// Opens for appending; creates the file only when it does not exist, so an existing file
// that refuses to open is never replaced.
int AbreParaAgregar(const QString &archivo) {
    const QByteArray nombre = QFile::encodeName(archivo);
    int fd;
    do
        fd = ::open(nombre.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == ENOENT) {
        do
            fd = ::open(nombre.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
    }
    if (fd < 0)
        FallaEntradaSalida(archivo, errno);
    return fd;
}

bool EscribeTodo(int fd, const QByteArray &datos) {
    const char *p = datos.constData();
    qsizetype resta = datos.size();
    while (resta > 0) {
        // A write may take part of the data, so the loop advances by what was accepted; an
        // interrupted write is retried from the same place.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(resta));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        resta -= n;
    }
    return true;
}

} // namespace

QString NombreBitacoraDe(const QDate &Fecha) {
    // 5 March 2024 gives "bitacora.txt240305.txt".
    return PrefijoBitacora + UltimosDigitos(Fecha.year(), 2) + NumeroConCeros(Fecha.month(), 2) +
           NumeroConCeros(Fecha.day(), 2) + QStringLiteral(".txt");
}

QString NombreBitacora() { return NombreBitacoraDe(QDate::currentDate()); }

bool EscribeArchivo(const QString &Archivo, const QString &Linea) {
    const int fd = AbreParaAgregar(Archivo);
    bool ok = EscribeTodo(fd, Linea.toLatin1() + "\r\n");
    // A failing close also counts as a lost line, since some file systems report a write error
    // there.
    if (::close(fd) != 0)
        ok = false;
    if (ok)
        return true;
    // This test ends the recursion when the fallback file itself cannot be written.
    if (Archivo != ArchivoFallaFatal)
        EscribeArchivo(ArchivoFallaFatal, Linea);
    return false;
}

bool RegistraBitacora(const QString &Linea) { return EscribeArchivo(NombreBitacora(), Linea); }

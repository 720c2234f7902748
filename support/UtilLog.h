#pragma once
// The daily log file "bitacora.txt<yymmdd>.txt" in the working directory, and appending
// one line to a text file with the fallback file "c:\fatalerr.txt".
#include <QDate>
#include <QString>
#include <stdexcept>
#include <string>

// The start of every daily log file name; never changed.
extern QString PrefijoBitacora;
// Where a line goes when its own file would not take it. On this platform it is a plain
// file name (backslash included) in the working directory.
extern const QString ArchivoFallaFatal;

// A file that can neither be opened for appending nor be created. what() holds the file
// name and the operating system's message; Codigo the system's error number.
class EInOutError : public std::runtime_error {
public:
    EInOutError(const std::string &mensaje, int codigo)
        : std::runtime_error(mensaje), Codigo(codigo) {}
    int Codigo;
};

QString NombreBitacora();
QString NombreBitacoraDe(const QDate &Fecha);
// Appends Linea and CR LF to Archivo as 8-bit text (characters outside Latin-1 become '?').
// True when the line reached Archivo. A failed write sends the line to ArchivoFallaFatal
// (once: never from that file itself) and answers false. Throws EInOutError when Archivo
// can neither be opened for appending nor be created (no fallback then).
bool EscribeArchivo(const QString &Archivo, const QString &Linea);
bool RegistraBitacora(const QString &Linea);

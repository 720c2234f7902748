#pragma once
// Readable QString and QStringList values in test failure messages.
#include <QString>
#include <ostream>

inline void PrintTo(const QString &Texto, std::ostream *os) {
    *os << '"' << Texto.toStdString() << '"';
}

/*
 * Joins ODBC attributes as text: ValorOdbc decides whether a value needs quoting, Braces does it,
 * and the driver and login functions build on them.
 */
#include "console/CadenaOdbc.h"

namespace {

QString Braces(const QString &valor) {
    QString v = valor;
    // A lone "}" would end the value early: "a}b" becomes "{a}}b}".
    v.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + v + QLatin1Char('}');
}

} // namespace

QString ValorOdbc(const QString &valor) {
    const bool sintaxis = valor.contains(QLatin1Char(';')) || valor.contains(QLatin1Char('{')) ||
                          valor.contains(QLatin1Char('}')) || valor.contains(QLatin1Char('='));
    // The empty test comes first because front() and back() need at least one character.
    const bool blancos = !valor.isEmpty() && (valor.front().isSpace() || valor.back().isSpace());
    return sintaxis || blancos ? Braces(valor) : valor;
}

QString DriverOdbc(const QString &nombre) { return QStringLiteral("DRIVER=") + Braces(nombre); }

QString CadenaOdbcConLogin(const QString &cadena, const QString &usuario, const QString &clave) {
    QString c = cadena;
    if (!usuario.isEmpty())
        c += QStringLiteral(";UID=") + ValorOdbc(usuario);
    if (!clave.isEmpty())
        c += QStringLiteral(";PWD=") + ValorOdbc(clave);
    return c;
}

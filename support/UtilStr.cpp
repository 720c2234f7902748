/*
 * Turns numbers into text and fills the shared locale record. NumeroConCeros pads through
 * RellenaCeros; FormatoGeneral assembles its text from decimal digits and an exponent, with the
 * separator its caller passes rather than the one in FormatoLocal. InicializaFormatoLocal runs
 * during this unit's static initialization and derives what QLocale does not give directly, such
 * as the date separator and the currency layout. Static initializers in other source files cannot
 * count on the record being filled yet.
 */
#include "support/UtilStr.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

// The result has exactly Largo characters when Largo is positive: "7" with 3 gives "007", and
// "12345" with 3 keeps the leftmost "123". A Largo of 0 or less returns the text untouched.
QString RellenaCeros(const QString &Texto, std::int32_t Largo) {
    if (Largo <= 0)
        return Texto;
    if (Texto.length() >= Largo)
        return Texto.left(Largo);
    return QString(Largo - Texto.length(), QLatin1Char('0')) + Texto;
}

QString NumeroConCeros(std::int32_t Numero, std::int32_t Largo) {
    return RellenaCeros(QString::number(Numero), Largo);
}

QString UltimosDigitos(std::int32_t Numero, std::int32_t Largo) {
    const QString texto = QString::number(Numero);
    if (Largo <= 0)
        return QString();
    // A text no longer than Largo comes back whole, unpadded: the file name then shows
    // the number as it is rather than an invented digit.
    return texto.length() > Largo ? texto.right(Largo) : texto;
}

QString FormatoGeneral(double Valor, QChar SeparadorDecimal) {
    if (std::isnan(Valor))
        return QStringLiteral("NAN");
    if (std::isinf(Valor))
        return Valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Negative zero compares equal too, so it also reads "0" without a sign.
    if (Valor == 0.0)
        return QStringLiteral("0");

    // 15 significant digits, correctly rounded: d.dddddddddddddde[+-]x
    char texto[40];
    std::snprintf(texto, sizeof texto, "%.14e", std::fabs(Valor));
    const std::string s(texto);
    const std::size_t e = s.find('e');
    // Drops the character at position 1, the decimal mark, whichever one the C locale makes
    // snprintf write. 1234.5 leaves the digits "12345" and exponent 3 once the trailing zeros are
    // gone.
    std::string cifras = s.substr(0, 1) + s.substr(2, e - 2);
    const int exponente = std::atoi(s.c_str() + e + 1);
    while (cifras.size() > 1 && cifras.back() == '0')
        cifras.pop_back();

    const QString sep(SeparadorDecimal.isNull() ? QChar('.') : SeparadorDecimal);
    QString r = Valor < 0 ? QStringLiteral("-") : QString();
    // The exponent is the one after rounding to 15 digits, so 999999999999999.9 has become 1 with
    // exponent 15 and takes the E form.
    if (exponente >= -4 && exponente < 15) {
        if (exponente >= 0) {
            const std::size_t enteros = static_cast<std::size_t>(exponente) + 1;
            // The digits may end before the units place because trailing zeros were removed: 1500
            // has digits "15" and 4 integer places, so two zeros go back on.
            if (cifras.size() <= enteros) {
                r += QString::fromLatin1(cifras.c_str()) +
                     QString(static_cast<int>(enteros - cifras.size()), QLatin1Char('0'));
            } else {
                // 1234.5 has 4 integer places, so "12345" splits into "1234" and "5".
                r += QString::fromLatin1(cifras.substr(0, enteros).c_str()) + sep +
                     QString::fromLatin1(cifras.substr(enteros).c_str());
            }
        } else {
            // 0.00012 has digits "12" and exponent -4, so three zeros follow the separator.
            r += QStringLiteral("0") + sep + QString(-exponente - 1, QLatin1Char('0')) +
                 QString::fromLatin1(cifras.c_str());
        }
    } else {
        // 1.5e20 gives "1.5E20" and 0.00001 gives "1E-5": no plus sign and no zeros filling the
        // exponent.
        r += QLatin1Char(cifras[0]);
        if (cifras.size() > 1)
            r += sep + QString::fromLatin1(cifras.substr(1).c_str());
        r += QStringLiteral("E");
        if (exponente < 0)
            r += QStringLiteral("-");
        r += QString::number(std::abs(exponente));
    }
    return r;
}

TFormatoLocal FormatoLocal;

namespace {

QChar Primero(const QString &texto) { return texto.isEmpty() ? QChar() : texto.at(0); }

// The separator that a format puts between its fields: its first character that is no
// field letter.
QChar Separador(const QString &formato, QChar porOmision) {
    // Apostrophes are skipped because Qt formats use them to enclose literal text; they are not
    // separators.
    for (QChar c : formato)
        if (!c.isLetter() && c != QLatin1Char('\''))
            return c;
    return porOmision;
}

// Formats the number 1 and looks at where the symbol landed: 1 is added when it follows the
// number, 2 when something other than a digit stands between them. "$1" gives 0 and "1 €" gives 3.
std::uint8_t FormatoMoneda(const QLocale &local) {
    const QString simbolo = local.currencySymbol();
    const QString uno = local.toCurrencyString(1.0, simbolo, 0);
    if (simbolo.isEmpty())
        return 0;
    const bool delante = uno.startsWith(simbolo);
    const bool blanco = delante ? !uno.mid(simbolo.length(), 1).at(0).isDigit()
                                : !uno.at(uno.length() - simbolo.length() - 1).isDigit();
    return static_cast<std::uint8_t>((delante ? 0 : 1) + (blanco ? 2 : 0));
}

// Exists for the call in its initializer. It must stay below FormatoLocal: objects in one source
// file are constructed in order, and an earlier call would fill a record not yet constructed.
const bool GFormatoLocalIniciado = (InicializaFormatoLocal(), true);

} // namespace

void InicializaFormatoLocal() {
    // The platform has no locale identifier 0; its stand-in is the system's default locale
    // (QLocale::system(), from LC_ALL / LC_NUMERIC / LANG on this platform).
    const QLocale local = QLocale::system();
    // Built apart from the global and assigned at the end, so a repeated call replaces the month
    // and day lists instead of appending to them.
    TFormatoLocal f;
    f.ThousandSeparator = Primero(local.groupSeparator());
    f.DecimalSeparator = Primero(local.decimalPoint());
    f.CurrencyString = local.currencySymbol();
    f.CurrencyFormat = FormatoMoneda(local);
    f.CurrencyDecimals = 2;
    f.ShortDateFormat = local.dateFormat(QLocale::ShortFormat);
    f.LongDateFormat = local.dateFormat(QLocale::LongFormat);
    f.ShortTimeFormat = local.timeFormat(QLocale::ShortFormat);
    f.LongTimeFormat = local.timeFormat(QLocale::LongFormat);
    f.DateSeparator = Separador(f.ShortDateFormat, QLatin1Char('/'));
    f.TimeSeparator = Separador(f.ShortTimeFormat, QLatin1Char(':'));
    // A decimal comma forces ';' so that list items such as 1,5 and 2 stay distinct.
    f.ListSeparator = QLatin1Char(f.DecimalSeparator == QLatin1Char(',') ? ';' : ',');
    f.TimeAMString = local.amText();
    f.TimePMString = local.pmText();
    for (int mes = 1; mes <= 12; ++mes) {
        f.ShortMonthNames << local.monthName(mes, QLocale::ShortFormat);
        f.LongMonthNames << local.monthName(mes, QLocale::LongFormat);
    }
    // Qt numbers the days from 1 for Monday to 7 for Sunday, so 7 goes first to put Sunday at the
    // head of the lists.
    for (int dia : {7, 1, 2, 3, 4, 5, 6}) {
        f.ShortDayNames << local.dayName(dia, QLocale::ShortFormat);
        f.LongDayNames << local.dayName(dia, QLocale::LongFormat);
    }
    f.TwoDigitYearCenturyWindow = 50;
    FormatoLocal = f;
}

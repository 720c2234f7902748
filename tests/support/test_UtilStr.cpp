/*
 * Fixes the exact output of the helpers that turn numbers and texts into fixed-width or general
 * form, mostly through tables of input and expected text. The width helpers count characters, not
 * digits, so a minus sign takes up a place like any other. The last test compares the ready-filled
 * FormatoLocal with the system locale.
 */
#include "support/UtilStr.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <limits>

namespace {

struct TCasoRelleno {
    const char *texto;
    int largo;
    const char *esperado;
};

TEST(RellenaCeros, FillsCutsOrKeeps) {
    // A short text gets zeros on the left and a long one loses its right end: "7" at 3 gives
    // "007", "1234567" at 3 gives "123". A width of zero or less means no limit, and the text
    // stays whole.
    const TCasoRelleno casos[] = {
        {"7", 3, "007"},    {"123", 2, "12"}, {"12", 2, "12"}, {"abc", 0, "abc"},
        {"abc", -1, "abc"}, {"", 2, "00"},    {"", 0, ""},     {"1234567", 3, "123"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(RellenaCeros(QString::fromLatin1(c.texto), c.largo),
                  QString::fromLatin1(c.esperado))
            << c.texto << " at " << c.largo;
}

struct TCasoNumero {
    std::int32_t numero;
    int largo;
    const char *esperado;
};

TEST(NumeroConCeros, ZerosGoInFrontOfTheSignAndLongNumbersKeepTheirLeft) {
    // The number becomes text first and is then filled or cut: "-5" has two characters, so width 3
    // puts one zero before the sign and width 1 leaves only "-". INT32_MIN takes 11 characters, so
    // width 12 adds a single zero.
    const TCasoNumero casos[] = {
        {-5, 3, "0-5"},
        {-5, 1, "-"},
        {0, 3, "000"},
        {123, 2, "12"},
        {2024, 4, "2024"},
        {INT32_MIN, 0, "-2147483648"},
        {INT32_MIN, 12, "0-2147483648"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NumeroConCeros(c.numero, c.largo), QString::fromLatin1(c.esperado))
            << c.numero << " at " << c.largo;
}

TEST(UltimosDigitos, KeepsTheRightmostCharacters) {
    // Here a width of zero or less gives an empty text, the opposite of the filling helpers. The
    // sign is dropped only when the cut reaches it: "-123" at 3 keeps "123".
    const TCasoNumero casos[] = {
        {2005, 2, "05"},
        {2024, 2, "24"},
        {2024, 0, ""},
        {2024, -3, ""},
        {-123, 2, "23"},
        {-123, 3, "123"},
        // not longer than the width: the text whole, unpadded
        {7, 2, "7"},
        {24, 2, "24"},
        {-5, 4, "-5"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(UltimosDigitos(c.numero, c.largo), QString::fromLatin1(c.esperado))
            << c.numero << " at " << c.largo;
}

TEST(FormatoGeneral, FifteenSignificantDigitsFixedOrExponent) {
    // Fixed notation holds from 0.0001 up to 15 whole digits; 0.00001 and 1e15 already switch to
    // an exponent, written without plus sign or filling zeros. Rounding to 15 digits hides binary
    // noise, so 0.1 + 0.2 reads "0,3", and 1234567890123456 becomes 1,23456789012346E15. Negative
    // zero loses its sign.
    const struct {
        double Valor;
        const char *Texto;
    } casos[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {12.5, "12,5"},
        {150.25, "150,25"},
        {20.0, "20"},
        {-0.5, "-0,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {0.0001, "0,0001"},
        {0.00012345, "0,00012345"},
        {0.00001, "1E-5"},
        {2.5e-7, "2,5E-7"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1234567890123456.0, "1,23456789012346E15"},
        {9999999999999999.0, "1E16"},
        {-1.5e20, "-1,5E20"},
        {1e100, "1E100"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(FormatoGeneral(c.Valor, QLatin1Char(',')), QString::fromLatin1(c.Texto))
            << c.Texto;
    EXPECT_EQ(FormatoGeneral(12.5, QLatin1Char('.')), QStringLiteral("12.5"));
    // A null separator falls back to the point.
    EXPECT_EQ(FormatoGeneral(12.5, QChar()), QStringLiteral("12.5"));
}

TEST(FormatoLocal, FilledAtStartFromTheSystemLocale) {
    const QLocale sistema = QLocale::system();
    EXPECT_EQ(QString(FormatoLocal.DecimalSeparator), sistema.decimalPoint());
    EXPECT_EQ(FormatoLocal.LongMonthNames.size(), 12);
    EXPECT_EQ(FormatoLocal.LongDayNames.size(), 7);
    // QLocale numbers days from Monday as 1 to Sunday as 7, so the list must begin on Sunday.
    EXPECT_EQ(FormatoLocal.LongDayNames.first(), sistema.dayName(7));
}

} // namespace

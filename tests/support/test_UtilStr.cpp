#include "support/UtilStr.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct TCasoRelleno {
    const char *texto;
    int largo;
    const char *esperado;
};

TEST(RellenaCeros, FillsCutsOrKeeps) {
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

TEST(FormatoLocal, FilledAtStartFromTheSystemLocale) {
    const QLocale sistema = QLocale::system();
    EXPECT_EQ(QString(FormatoLocal.DecimalSeparator), sistema.decimalPoint());
    EXPECT_EQ(FormatoLocal.LongMonthNames.size(), 12);
    EXPECT_EQ(FormatoLocal.LongDayNames.size(), 7);
    EXPECT_EQ(FormatoLocal.LongDayNames.first(), sistema.dayName(7));
}

} // namespace

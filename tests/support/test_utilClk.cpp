/*
 * Checks that a moment is written as date, time and milliseconds with every field zero-filled,
 * first for given moments and then for the current clock.
 */
#include "support/utilClk.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(MarcaTiempo, FixedLayoutOfOneLocalMoment) {
    struct {
        QDateTime momento;
        const char *esperado;
    } const casos[] = {
        {QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59, 123)), "20240131 235959.123"},
        {QDateTime(QDate(2024, 2, 1), QTime(0, 0, 0, 0)), "20240201 000000.000"},
        {QDateTime(QDate(2005, 3, 7), QTime(9, 5, 3, 7)), "20050307 090503.007"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(MarcaTiempoDe(c.momento), QString::fromLatin1(c.esperado));
}

TEST(MarcaTiempo, NowIsNineteenCharactersOfTheLocalClock) {
    // Two clock readings bracket the call, each widened by one millisecond as slack for the
    // stamp's millisecond resolution.
    const QDateTime antes = QDateTime::currentDateTime().addMSecs(-1);
    const QString marca = MarcaTiempo();
    const QDateTime despues = QDateTime::currentDateTime().addMSecs(1);
    // The pattern adds up to 8 + 1 + 6 + 1 + 3 = 19 characters, and must hold before the text is
    // parsed back.
    ASSERT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{8} \\d{6}\\.\\d{3}$")).match(marca).hasMatch())
        << qPrintable(marca);
    const QDateTime leido = QDateTime::fromString(marca, QStringLiteral("yyyyMMdd HHmmss.zzz"));
    EXPECT_LE(antes, leido);
    EXPECT_LE(leido, despues);
}

} // namespace

/*
 * Checks Currency, a fixed-point amount that keeps a whole number of ten-thousandths in Valor, in
 * both directions between it and double.
 */
#include "controller/Currency.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

namespace {

struct TCaso {
    double Entrada;
    std::int64_t Esperado;
};

class CurrencyFromDouble : public ::testing::TestWithParam<TCaso> {};

TEST_P(CurrencyFromDouble, RoundsToTheNearestTenThousandthHalvesToEven) {
    EXPECT_EQ(Currency::FromDouble(GetParam().Entrada).Valor, GetParam().Esperado)
        << GetParam().Entrada;
}

INSTANTIATE_TEST_SUITE_P(Casos, CurrencyFromDouble,
                         ::testing::Values(TCaso{9999.0, 99990000}, TCaso{10.0, 100000},
                                           TCaso{0.0, 0},
                                           TCaso{0.03125, 312}, // exact half: down to even
                                           TCaso{0.09375, 938}, // exact half: up to even
                                           TCaso{-0.03125, -312}, TCaso{-0.09375, -938},
                                           TCaso{0.00004, 0}, TCaso{0.00006, 1},
                                           TCaso{150.25, 1502500}, TCaso{-1.5, -15000},
                                           TCaso{123456.7891, 1234567891}));

// 1e15 scaled by 10000 is 1e19, beyond the 64-bit limit of about 9.22e18. NaN and the infinities
// have no integer value at all.
TEST(Currency, RefusesWhatDoesNotFit) {
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 1e15, -1e15})
        EXPECT_THROW(Currency::FromDouble(d), std::range_error) << d;
}

TEST(Currency, BackToDouble) {
    EXPECT_DOUBLE_EQ(Currency::FromDouble(10.0).ToDouble(), 10.0);
    EXPECT_DOUBLE_EQ(Currency{938}.ToDouble(), 0.0938);
}

} // namespace

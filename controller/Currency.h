#pragma once
// The platform's currency type: a signed count of ten-thousandths (four fixed decimals),
// as money limits travel to the pump control.
#include <cstdint>

struct Currency {
    std::int64_t Valor = 0;

    // Rounds to the nearest ten-thousandth, an exact half to the even neighbour.
    // Throws std::range_error for NaN, infinities and values that do not fit.
    static Currency FromDouble(double valor);
    double ToDouble() const { return static_cast<double>(Valor) / 10000.0; }

    friend bool operator==(Currency a, Currency b) { return a.Valor == b.Valor; }
    friend bool operator!=(Currency a, Currency b) { return a.Valor != b.Valor; }
};

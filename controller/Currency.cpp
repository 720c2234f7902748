#include "controller/Currency.h"

#include <cfenv>
#include <cmath>
#include <stdexcept>
#include <string>

Currency Currency::FromDouble(double valor) {
    const double escalado = valor * 10000.0;
    // 2^63 is the first value that no longer fits.
    if (!std::isfinite(escalado) || escalado >= 9223372036854775808.0 ||
        escalado < -9223372036854775808.0)
        throw std::range_error("Valor fuera del rango de moneda: " + std::to_string(valor));
    // nearbyint follows the current rounding mode; set it so a stray fesetround elsewhere
    // cannot change how halves go.
    const int modo = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double redondeado = std::nearbyint(escalado);
    std::fesetround(modo);
    Currency c;
    c.Valor = static_cast<std::int64_t>(redondeado);
    return c;
}

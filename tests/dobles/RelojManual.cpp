/*
 * Each sleep moves the clock, the slept total and the nap count together.
 */
#include "tests/dobles/RelojManual.h"

void TRelojManual::Duerme(std::uint32_t ms) {
    FAhora += ms;
    FDormido += ms;
    ++FSiestas;
}

#include "positions/EnablerConst.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Every name is blank-filled to 18, but for the four rows that fill it themselves.
TEST(EnablerConst, LargosGuardados) {
    ASSERT_EQ(NombresEstadoBomba.size(), 31u);
    for (std::size_t i = 0; i < NombresEstadoBomba.size(); ++i) {
        const std::string nombre = NombresEstadoBomba[i];
        const std::size_t largo = i == 14 ? 19 : i == 30 ? 1 : 18;
        EXPECT_EQ(nombre.size(), largo) << i;
        const bool sinBlanco = i == 14 || i == 25 || i == 26 || i == 30;
        EXPECT_EQ(nombre.back() != ' ', sinBlanco) << i;
    }
    EXPECT_STREQ(NombresEstadoBomba[4], "ESPERANDO         ");
    EXPECT_STREQ(NombresEstadoBomba[30], "x");
}

} // namespace

/*
 * Checks how a mode number turns into a name, and the contents and limits of two fixed tables of
 * texts. The mode lookup also depends on the global VarianteModos, so each mode test sets it
 * before asking for a name. Positions outside a table are expected to answer an empty text, not to
 * fail.
 */
#include "support/UtilAutorizaciones.h"

#include <gtest/gtest.h>

namespace {

class NombreModoTest : public ::testing::Test {
protected:
    // Runs even when an ASSERT ends the test early, so a variant never leaks into the next test.
    void TearDown() override { VarianteModos = 0; }
};

TEST_F(NombreModoTest, RowFollowsTheVariant) {
    struct {
        int variante;
        int modo;
        const char *nombre;
    } const casos[] = {
        {0, 0, "Bloqueada"},
        {0, 1, "Local"},
        {0, 2, "Telvo"},
        {0, 3, "AutoServ"},
        {0, 4, "Fuera"},
        {1, 0, "Bloqueada"},
        {1, 2, "Kolvi"},
        {1, 4, "Fuera"},
        {2, 2, ""},
        {-1, 0, ""},
        {2, 4, ""},
        // outside the table
        {0, 5, ""},
        {0, -1, ""},
        {1, 99, ""},
    };
    for (const auto &c : casos) {
        VarianteModos = c.variante;
        EXPECT_EQ(NombreModo(c.modo), QString::fromLatin1(c.nombre))
            << "variant " << c.variante << " mode " << c.modo;
    }
}

TEST_F(NombreModoTest, FirstLettersTellModesApart) {
    for (int variante : {0, 1}) {
        VarianteModos = variante;
        QString iniciales;
        for (int modo = 0; modo <= 4; ++modo) {
            // Must come before the at(0) calls, which are out of range on an empty name. With
            // variant 0 the initials gathered are B, L, T, A and F.
            ASSERT_FALSE(NombreModo(modo).isEmpty());
            EXPECT_FALSE(iniciales.contains(NombreModo(modo).at(0)))
                << qPrintable(NombreModo(modo));
            iniciales += NombreModo(modo).at(0);
        }
    }
}

TEST(NombresEstado, EveryNameIsBlankFilledToSixteen) {
    ASSERT_EQ(NombresEstado.size(), 15);
    for (int e = 0; e <= 14; ++e)
        EXPECT_EQ(NombresEstado[e].length(), 16) << e;
    // "Esperando" has 9 letters, so 7 blanks complete the 16.
    EXPECT_EQ(NombresEstado[1], QStringLiteral("Esperando") + QString(7, QLatin1Char(' ')));
    EXPECT_EQ(NombresEstado[3], QStringLiteral("Id Despachador  "));
    EXPECT_EQ(NombresEstado[12], QStringLiteral("Fin Despacho Ctd"));
    EXPECT_EQ(NombresEstado[14], QStringLiteral("Desp suspendido "));
    EXPECT_TRUE(NombresEstado[15].isEmpty());
    EXPECT_TRUE(NombresEstado[-1].isEmpty());
}

TEST(AvisosDeImpresora, TwelveFromOne) {
    EXPECT_EQ(AvisosDeImpresora.Primero(), 1);
    EXPECT_EQ(AvisosDeImpresora.Ultimo(), 12);
    EXPECT_EQ(AvisosDeImpresora[1], QStringLiteral("Impresion Ok"));
    EXPECT_EQ(AvisosDeImpresora[12], QStringLiteral("VORN no responde"));
    // Numbering starts at 1, so 0 already lies outside.
    EXPECT_TRUE(AvisosDeImpresora[0].isEmpty());
}

} // namespace

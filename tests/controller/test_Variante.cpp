/*
 * Checks TVariante, a value that is empty, a number or an object whose members are called by name
 * at run time. A small object with two members stands in for the controller's objects, so that
 * name lookup, argument counts and number conversion can be tried apart from them. Misuse must end
 * in EOleError with a message that tells the cases apart.
 */
#include "controller/Variante.h"

#include <gtest/gtest.h>

namespace {

// An object with one property ("Price", one numeric index) and one method without
// arguments ("value").
class TObjetoPrueba : public TObjetoTardio {
public:
    QString NombreClase() const override { return QStringLiteral("producto"); }
    TVariante Invoca(const QString &miembro, const QList<TVariante> &args) override {
        if (miembro.compare(QLatin1String("Price"), Qt::CaseInsensitive) == 0) {
            // The count is checked before args[0] is read, so a call without an index throws
            // instead of reading past the list.
            ExigeArgumentos(*this, miembro, args, 1);
            return args[0].ADouble() * 10.0;
        }
        if (miembro.compare(QLatin1String("value"), Qt::CaseInsensitive) == 0) {
            ExigeArgumentos(*this, miembro, args, 0);
            return 2.5;
        }
        // Throws, so there is no value to return after it.
        MiembroDesconocido(*this, miembro);
    }
};

// Returns the message, or a marker that no case looks for when nothing was thrown. Exceptions of
// other types pass through and fail the test.
std::string MensajeDe(const std::function<void()> &f) {
    try {
        f();
    } catch (const EOleError &e) {
        return e.what();
    }
    return "(sin excepcion)";
}

TEST(TVariante, MembersByNameIgnoreCase) {
    const TVariante objeto(std::make_shared<TObjetoPrueba>());
    EXPECT_DOUBLE_EQ(objeto.Invoca("price", {1}).ADouble(), 10.0);
    EXPECT_DOUBLE_EQ(objeto.Invoca("VALUE").ADouble(), 2.5);
}

// Each failure names what went wrong, since the position windows log the message.
TEST(TVariante, FailuresThrowWithAClearMessage) {
    const TVariante objeto(std::make_shared<TObjetoPrueba>());
    // Contiene is a fragment, so the wording around it may change. The last case uses 3e9, above
    // the 32-bit limit of 2147483647.
    struct TCaso {
        const char *Que;
        std::function<void()> Llamada;
        const char *Contiene;
    } casos[] = {
        {"empty value", [] { TVariante().Invoca("grade"); }, "\"grade\" de un valor vacio"},
        {"null object", [] { TVariante(std::shared_ptr<TObjetoTardio>()).Invoca("grade"); },
         "valor vacio"},
        {"number", [] { TVariante(3.0).Invoca("grade"); }, "\"grade\" de un numero"},
        {"unknown member", [&] { objeto.Invoca("Precio"); },
         "Miembro desconocido \"Precio\" en producto"},
        {"missing index", [&] { objeto.Invoca("Price"); }, "espera 1 argumento(s) y recibio 0"},
        {"extra argument", [&] { objeto.Invoca("value", {1}); },
         "espera 0 argumento(s) y recibio 1"},
        {"object as index", [&] { objeto.Invoca("Price", {objeto}); }, "no es un numero"},
        {"empty to number", [] { TVariante().ADouble(); }, "valor vacio en numero"},
        {"object to number", [&] { objeto.AEntero(); }, "un objeto en numero"},
        {"too big for 32 bits", [] { TVariante(3e9).AEntero(); }, "no cabe"},
    };
    for (const TCaso &c : casos)
        EXPECT_NE(MensajeDe(c.Llamada).find(c.Contiene), std::string::npos)
            << c.Que << ": " << MensajeDe(c.Llamada);
}

// 2.5 and 3.5 lie exactly halfway and go to the even neighbours 2 and 4; rounding halves up would
// give 3 for the first.
TEST(TVariante, IntegerConversionRoundsHalvesToEven) {
    EXPECT_EQ(TVariante(35).AEntero(), 35);
    EXPECT_EQ(TVariante(2.5).AEntero(), 2);
    EXPECT_EQ(TVariante(3.5).AEntero(), 4);
    EXPECT_EQ(TVariante(-16.0).AEntero(), -16);
}

} // namespace

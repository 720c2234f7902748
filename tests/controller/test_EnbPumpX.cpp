/*
 * Drives pump controls through a session whose controller is the scripted one, and checks what
 * crosses that chain in both directions. Calls go from the control through the session to the
 * script, which records them and supplies the answers. Events fired by the script come back
 * through the session to the handler of the pump they name. A control needs a live session before
 * its calls can get through.
 */
#include "controller/EnbPumpX.h"
#include "controller/EnbSessionX.h"
#include "tests/dobles/ControladorGuion.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class EnbPumpXTest : public ::testing::Test {
protected:
    // Declared before the session that holds its address, so it is also destroyed after it.
    TControladorGuion FGuion;
    TEnbSessionX FSesion{nullptr, &FGuion};
};

TEST_F(EnbPumpXTest, NumberWithoutASessionFailsAndReachesNoController) {
    TEnbPumpX bomba;
    EXPECT_THROW(bomba.SetNumber(1), EOleError);
    EXPECT_THROW(bomba.Authorise(), EOleError);
    EXPECT_TRUE(FGuion.Llamadas.isEmpty());
}

// The session is set before the number, so that first call is recorded with pump 0. From SetNumber
// on, 3 leads the arguments. The 10.0 limit appears as 100000 because Currency counts
// ten-thousandths.
TEST_F(EnbPumpXTest, ForwardsEveryCallInOrderWithItsPumpNumber) {
    TEnbPumpX bomba;
    bomba.SetSessionDispatch(FSesion.SessionDispatch());
    bomba.SetNumber(3);
    bomba.SetPopupEnabled(false);
    bomba.SetTouchScreen(false);
    bomba.SetBeepEnabled(false);
    bomba.SetQuickAuthorise(false);
    bomba.SetQuickSaleSelect(false);
    bomba.Preauthorise(4, Currency::FromDouble(10.0), 2, 4);
    EXPECT_EQ(FGuion.Detalle,
              QStringList({"SetSessionDispatch(0)", "SetNumber(3)", "SetPopupEnabled(3,0)",
                           "SetTouchScreen(3,0)", "SetBeepEnabled(3,0)", "SetQuickAuthorise(3,0)",
                           "SetQuickSaleSelect(3,0)", "Preauthorise(3,4,100000,2,4)"}));
}

TEST_F(EnbPumpXTest, ScriptedAnswersFailuresAndObjects) {
    TEnbPumpX bomba;
    bomba.SetSessionDispatch(FSesion.SessionDispatch());
    bomba.SetNumber(1);
    FGuion.Respuestas["Reserve"] = -16;
    // Two scripted answers for three reads: 0, then 2, then the script's default, Libre, once the
    // list is used up.
    FGuion.Secuencias["ReservedState"] = {0, 2};
    FGuion.Fallan.insert("Authorise");
    EXPECT_EQ(bomba.Reserve(), -16);
    EXPECT_EQ(bomba.ReservedState(), 0);
    EXPECT_EQ(bomba.ReservedState(), 2);
    EXPECT_EQ(bomba.ReservedState(), EstadoReserva::Libre);
    EXPECT_THROW(bomba.Authorise(), EOleError);
    // The script records a call before it throws, so a failed call still shows in the list.
    EXPECT_EQ(FGuion.Llamadas.last(), "Authorise");

    EXPECT_TRUE(bomba.CurrentDelivery().EsVacia());
    auto entrega = FGuion.PonEntrega(150.25, 12.5, 800.0, 12.0);
    FGuion.Respuestas["GetLock"] = 35;
    const TVariante v = bomba.CurrentDelivery();
    EXPECT_DOUBLE_EQ(v.Invoca("value").ADouble(), 150.25);
    EXPECT_EQ(v.Invoca("GetLock", {FSesion.TerminalID()}).AEntero(), 35);
    EXPECT_DOUBLE_EQ(v.Invoca("hose").Invoca("grade").Invoca("Price", {1}).ADouble(), 12.0);
    // The value v shares its objects with the script, so this change shows through it at once. An
    // empty grade is a valid answer to read.
    TControladorGuion::MangueraDe(entrega)->Grado = TVariante();
    EXPECT_TRUE(v.Invoca("hose").Invoca("grade").EsVacia());
    // With an empty hose the failure comes one step later, when a member is asked of the empty
    // value.
    entrega->Manguera = TVariante();
    EXPECT_THROW(v.Invoca("hose").Invoca("grade"), EOleError);
}

TEST_F(EnbPumpXTest, StateChangesReachTheHandlerOfThatPumpOnly) {
    TEnbPumpX uno, dos;
    for (auto [b, n] : {std::pair{&uno, 1}, std::pair{&dos, 2}}) {
        b->SetSessionDispatch(FSesion.SessionDispatch());
        b->SetNumber(static_cast<std::int16_t>(n));
    }
    std::vector<std::tuple<QObject *, int, int>> vistos;
    const auto anota = [&](QObject *s, std::int16_t n, std::int16_t e) {
        vistos.emplace_back(s, n, e);
    };
    uno.SetOnStateChangeEvent(anota);
    dos.SetOnStateChangeEvent(anota);
    FGuion.DisparaCambioEstado(2, 5);
    FGuion.DisparaCambioEstado(1, 3);
    // No control has number 7, so this event is dropped and two records remain, in the order they
    // were fired.
    FGuion.DisparaCambioEstado(7, 4);
    ASSERT_EQ(vistos.size(), 2u);
    EXPECT_EQ(vistos[0], std::make_tuple(static_cast<QObject *>(&dos), 2, 5));
    EXPECT_EQ(vistos[1], std::make_tuple(static_cast<QObject *>(&uno), 1, 3));
}

// The inner block destroys the session while the control still refers to it. Calls must then
// throw, and painting, which grab forces, must still produce an image.
TEST_F(EnbPumpXTest, SessionGoneMakesCallsFailNotCrash) {
    TEnbPumpX bomba;
    {
        TEnbSessionX efimera(nullptr, &FGuion);
        bomba.SetSessionDispatch(efimera.SessionDispatch());
        bomba.SetNumber(1);
    }
    EXPECT_THROW(bomba.Authorise(), EOleError);
    bomba.resize(112, 120);
    EXPECT_FALSE(bomba.grab().isNull());
}

TEST_F(EnbPumpXTest, SessionEventsCarryTheSessionAsSender) {
    QObject *emisor = nullptr;
    std::int16_t codigo = 0;
    QString texto;
    // The script's signal has no sender argument; the session puts itself in as the first one when
    // it passes the event on.
    QObject::connect(&FSesion, &TEnbSessionX::OnServerError, [&](QObject *s, std::int16_t c) {
        emisor = s;
        codigo = c;
    });
    QObject::connect(&FSesion, &TEnbSessionX::OnServerMessage,
                     [&](QObject *, std::int16_t, std::int16_t, std::int16_t, std::int32_t,
                         std::int32_t, const QString &t) { texto = t; });
    FGuion.DisparaErrorServidor(7);
    FGuion.DisparaMensajeServidor("hola");
    EXPECT_EQ(emisor, &FSesion);
    EXPECT_EQ(codigo, 7);
    EXPECT_EQ(texto, "hola");
}

} // namespace

/*
 * Builds one window for each pump the session counts and passes pump state changes on to them.
 * FormShow creates the windows and records them in FPosicionesDeCarga, the list
 * BuscaPosicionDeCarga searches by pump number. A state change enters through the callback given
 * to each window, is logged, and goes to the matching window as an event; it finds one only after
 * FormShow has added it.
 */
#include "console/UFConfiguradorTelvoU.h"

#include "controller/EnbPumpX.h"
#include "controller/EnbSessionX.h"
#include "positions/UEventoTelvo.h"
#include "positions/UFPosCargaEnabler.h"

#include <QGroupBox>

#include <utility>

void TFEnabler::FormShow() {
    FPosicionesDeCarga.clear();
    const std::int16_t bombas = Session->NumberOfPumps();
    // A wider counter than the count: a 16-bit one would wrap past 32767 and never end.
    for (int i = 1; i <= bombas; ++i) {
        // The cast loses nothing, since i never exceeds a 16-bit count. A count of zero or less
        // creates no windows.
        const auto numero = static_cast<std::int16_t>(i);
        TFPosCargaEnabler *W = CreaPosicionDeCarga(
            this, numero, 1, 1, i, 1, 2, 4, 1, 1.0, 1.0, ObtenSesion(),
            [this](QObject *ASender, std::int16_t Number, std::int16_t NewState) {
                EnbPumpX1StateChangeEvent(ASender, Number, NewState);
            });
        // A Qt child hides when it changes parent; the window is meant to be visible.
        W->setParent(GBPosicionesDeCarga);
        W->show();
        W->OnBitacora = [this](const QString &Linea) { EscribeBitacora(Linea); };
        FPosicionesDeCarga.append(qMakePair(W->Identificacion(), W));
    }
}

bool TFEnabler::BuscaPosicionDeCarga(std::int32_t Numero, TFPosCargaEnabler *&Posicion) {
    for (const auto &entrada : FPosicionesDeCarga) {
        // Compares the pump's own number, not the identification stored as the pair's first half.
        // When nothing matches, Posicion is left untouched, so callers set it to null beforehand.
        if (entrada.second->FEnbPumpX->Number() == Numero) {
            Posicion = entrada.second;
            return true;
        }
    }
    return false;
}

void TFEnabler::EnbPumpX1StateChangeEvent(QObject *, std::int16_t Number, std::int16_t NewState) {
    Session->SetSelectedPump(Number);
    EscribeBitacora(QStringLiteral("Posicion ") + QString::number(Number) +
                    QStringLiteral(" --> Estado ") + QString::number(NewState));
    TFPosCargaEnabler *W = nullptr;
    if (BuscaPosicionDeCarga(Number, W)) {
        // The event lives on the stack and is gone when this block ends.
        TEventoTelvo Evento(200, NewState);
        W->ProcesaEvento(&Evento);
    }
}

TFPosCargaEnabler *TFEnabler::CreaPosicionDeCarga(QWidget *AOwner, std::int16_t ANumero,
                                                  std::int32_t AEstacion, std::int32_t ADato3,
                                                  std::int32_t APosicion, std::int32_t ADato5,
                                                  std::int32_t ADato6, std::int32_t AModo,
                                                  std::int32_t AEstado, double AImporte,
                                                  double AVolumen, TEnbSessionX *ASesion,
                                                  TEnbPumpXStateChangeEvent AOnCambioEstado) {
    return new TFPosCargaEnabler(AOwner, ANumero, AEstacion, ADato3, APosicion, ADato5, ADato6,
                                 AModo, AEstado, AImporte, AVolumen, ASesion,
                                 std::move(AOnCambioEstado));
}

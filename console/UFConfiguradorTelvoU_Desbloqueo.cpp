// Automatic unblock procedure of the main window: seven steps, one per tick.
#include "console/UFConfiguradorTelvoU.h"

#include "controller/ControladorSimulado.h"
#include "platform/WinSvc.h"
#include "positions/UFPosCargaEnabler.h"
#include "support/UServiceControlMgr.h"
#include "support/UtilWin.h"

#include <QPushButton>
#include <QTimer>

namespace {

const QString ProcesoAbortado = QStringLiteral("Proceso Abortado");
const QString ErrorReiniciando = QStringLiteral("Error reiniciando Servicio");

// Once the service runs again the controller needs time to report its pumps before
// step 4 asks for the sale.
constexpr DWORD EsperaArranqueMs = 10000;
constexpr DWORD EsperaPaso3Ms = 2000;

} // namespace

// Wires this section's components; called by the constructor before FormCreate.
void TFEnabler::PreparaDesbloqueo() {
    connect(ButDesbloqueoAut, &QPushButton::clicked, this, [this] { ButDesbloqueoAutClick(); });
    connect(TimerPasosDesbloqueo, &QTimer::timeout, this, [this] { TimerPasosDesbloqueoTimer(); });
}

void TFEnabler::ButDesbloqueoAutClick() {
    if (!Confirma(QStringLiteral(
            "Asegurese que NINGUNA Posicion de carga este despachando, continuar ?")))
        return;
    const std::int32_t posicion = PideEntero(PreguntaPosicion, 0);
    FPosicionDesbloqueo = posicion;
    if (posicion >= 0)
        FPasoDesbloqueo = 1;
}

void TFEnabler::TimerPasosDesbloqueoTimer() {
    // A message box inside a step runs its own loop, in which this timer still ticks.
    if (FEnPaso)
        return;
    FEnPaso = true;
    try {
        EjecutaPasoDesbloqueo();
    } catch (...) {
        // The exception goes on to the application's handler. The run is dropped so that
        // its box is not followed by one more per tick; a new start runs again.
        FPasoDesbloqueo = 0;
        FEnPaso = false;
        throw;
    }
    FEnPaso = false;
}

void TFEnabler::EjecutaPasoDesbloqueo() {
    const std::int32_t pos = FPosicionDesbloqueo;
    switch (FPasoDesbloqueo) {
    case 1:
        EscribeBitacora(QStringLiteral("Paso 1: Configurando Posicion de carga"));
        if (HabilitaPospago(pos)) {
            FPasoDesbloqueo = 2;
        } else {
            FPasoDesbloqueo = 0;
            EscribeBitacora(ProcesoAbortado);
        }
        break;

    case 2:
        EscribeBitacora(QStringLiteral("Paso 2: Aplicando configuracion"));
        if (ServicioDetenido(QString(), TControladorSimulado::NombreServicio)) {
            FPasoDesbloqueo = 3;
        } else if (!DetieneServicio(QString(), TControladorSimulado::NombreServicio)) {
            DeshabilitaPospago(pos);
            FPasoDesbloqueo = 0;
            EscribeBitacora(ProcesoAbortado);
        }
        break;

    case 3:
        EscribeBitacora(QStringLiteral("Paso 3: Aplicando configuracion"));
        if (ServicioEjecutando(QString(), TControladorSimulado::NombreServicio)) {
            Sleep(EsperaArranqueMs);
            FPasoDesbloqueo = 4;
        } else if (!IniciaServicio(QString(), TControladorSimulado::NombreServicio)) {
            FPasoDesbloqueo = 0;
            EscribeBitacora(ErrorReiniciando);
            EscribeBitacora(ProcesoAbortado);
        }
        Sleep(EsperaPaso3Ms);
        break;

    case 4: {
        EscribeBitacora(QStringLiteral("Paso 4: Desbloquendo venta"));
        TFPosCargaEnabler *posicion = nullptr;
        // No window, or no sale yet: ask again at the next tick.
        if (!BuscaPosicionDeCarga(pos, posicion) || !posicion->HayVentaActual())
            break;
        if (posicion->leeVentaActual(true)) {
            EscribeBitacora(QStringLiteral("Posicion desbloqueada correctamente"));
        } else {
            EscribeBitacora(QStringLiteral("No se pudo desbloquear la venta"));
            EscribeBitacora(ProcesoAbortado);
        }
        // The pump goes back to its profile whatever became of the sale.
        FPasoDesbloqueo = 5;
        break;
    }

    case 5:
        EscribeBitacora(QStringLiteral("Paso 5: Reconfigurando Posicion de carga"));
        if (DeshabilitaPospago(pos)) {
            FPasoDesbloqueo = 6;
        } else {
            FPasoDesbloqueo = 0;
            EscribeBitacora(ProcesoAbortado);
        }
        break;

    case 6:
        EscribeBitacora(QStringLiteral("Paso 6: aplicando configuracion"));
        if (ServicioDetenido(QString(), TControladorSimulado::NombreServicio)) {
            FPasoDesbloqueo = 7;
        } else if (!DetieneServicio(QString(), TControladorSimulado::NombreServicio)) {
            FPasoDesbloqueo = 0;
            EscribeBitacora(ProcesoAbortado);
        }
        break;

    case 7: {
        EscribeBitacora(QStringLiteral("Paso 7: Aplicando configuracion"));
        const bool iniciado = IniciaServicio(QString(), TControladorSimulado::NombreServicio);
        if (!iniciado)
            EscribeBitacora(ErrorReiniciando);
        FPasoDesbloqueo = 0;
        EscribeBitacora(QStringLiteral("Fin del proceso"));
        break;
    }

    default:
        break;
    }
}

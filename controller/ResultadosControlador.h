#pragma once
// The controller's result codes (16-bit signed, 0 success) and pump states, with their
// Spanish texts, its reservation states and pre-authorization types. Callers test only some
// of the codes; the rest say why a call was refused.
#include <QString>
#include <cstdint>

namespace Resultado {
constexpr std::int16_t Correcto = 0;
constexpr std::int16_t ErrorGeneral = 1;
constexpr std::int16_t BombaInvalida = 2; // pump number out of range
constexpr std::int16_t FueraDeRango = 3;  // an argument out of its range
constexpr std::int16_t BombaNoResponde = 4;
constexpr std::int16_t EstadoNoPermite = 5;  // the pump's state does not allow the call
constexpr std::int16_t SinSesion = 6;        // no logon on this session
constexpr std::int16_t ServidorDetenido = 7; // the controller service is not running
constexpr std::int16_t MangueraInvalida = 8;
constexpr std::int16_t NivelInvalido = 9;
constexpr std::int16_t LimiteInvalido = 10;
constexpr std::int16_t MascaraInvalida = 11;
constexpr std::int16_t TipoPreautInvalido = 12;
constexpr std::int16_t SinReserva = 13;         // nothing reserved to use or cancel
constexpr std::int16_t VentaPendiente = 14;     // a finished sale still waits on the pump
constexpr std::int16_t VentaBloqueadaOtra = 15; // locked by another terminal
constexpr std::int16_t VentaNoBloqueada = 16;   // Clear without this terminal's lock
constexpr std::int16_t PerfilNoPermite = 17;    // the pump's profile refuses to clear it
constexpr std::int16_t VentaYaBorrada = 18;
constexpr std::int16_t VentaNoPreaut = 19; // clearPreauth on a sale that is not one
constexpr std::int16_t TerminalInvalida = 20;
constexpr std::int16_t LogonVersionAnterior = 30; // accepted: older client protocol
constexpr std::int16_t LogonArrancando = 31;      // accepted: the service is still starting
constexpr std::int16_t LogonRepetido = 32;        // accepted: the session was already on
constexpr std::int16_t LogonRechazado = 33;       // refused: client kind not known
constexpr std::int16_t LogonSinBombas = 34;       // accepted: the station has no pumps
constexpr std::int16_t YaBloqueada = 35;          // this terminal already holds the lock
constexpr std::int16_t NoReservable = -1;         // the pump cannot be reserved in its state
constexpr std::int16_t YaReservada = -16;         // the pump is already reserved
} // namespace Resultado

// The text of a result code; every code has one (an unknown code says so with its number).
QString TextoResultado(std::int16_t codigo);

// True for the logon results that count as logged on: Correcto, LogonVersionAnterior,
// LogonArrancando, LogonRepetido and LogonSinBombas.
bool LogonAceptado(std::int16_t codigo);

// Pump states, as the state-change event carries them.
namespace EstadoBomba {
constexpr std::int16_t Desconocido = 0; // no server to ask
constexpr std::int16_t NoInstalada = 1;
constexpr std::int16_t NoResponde = 2;
constexpr std::int16_t Inactiva = 3;   // nozzle hung up, not authorized
constexpr std::int16_t Autorizada = 4; // authorized, waiting for the nozzle
constexpr std::int16_t Llamando = 5;   // nozzle lifted, waiting for authorization
constexpr std::int16_t Suspendida = 6;
constexpr std::int16_t PrepagoAutorizada = 7;
constexpr std::int16_t Preautorizada = 8;
constexpr std::int16_t ReservadaPrepago = 9;
constexpr std::int16_t ReservadaPreaut = 10;
constexpr std::int16_t DespachoPospago = 11;
constexpr std::int16_t DespachoPreaut = 12;
constexpr std::int16_t DespachoPrepago = 13;
constexpr std::int16_t FinalizandoDespacho = 14;
constexpr std::int16_t FinDespacho = 15;
constexpr std::int16_t FinDespachoPreaut = 16;
constexpr std::int16_t ErrorBomba = 23;
constexpr std::int16_t Maximo = 30;
} // namespace EstadoBomba

// Short Spanish name of a pump state, as the pump control draws it.
QString NombreEstado(std::int16_t estado);

// ReservedState values: 1, 8 and 9 leave nothing to cancel.
namespace EstadoReserva {
constexpr std::int16_t Libre = 1;
constexpr std::int16_t Reservada = 2;      // reserved, not yet pre-authorized
constexpr std::int16_t Preautorizada = 3;  // pre-authorized, nothing dispensed yet
constexpr std::int16_t EnDespacho = 8;     // the pre-authorization is being dispensed
constexpr std::int16_t VentaPendiente = 9; // used up by a finished sale not yet cleared
} // namespace EstadoReserva

// Preauthorise's first argument: what the limit counts.
namespace TipoPreaut {
constexpr std::int16_t Importe = 4; // a money limit
} // namespace TipoPreaut

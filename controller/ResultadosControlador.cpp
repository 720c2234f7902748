/*
 * Turns the controller's numeric codes into Spanish text for display and decides which logon
 * results count as success. Result codes and pump states are separate number sets that overlap: 4
 * is a pump that does not answer as a result, but an authorized pump as a state. TextoResultado
 * must therefore be given results and NombreEstado states. None of the functions fails on an
 * unknown number; both texts then carry the number itself.
 */
#include "controller/ResultadosControlador.h"

#include <array>

// A switch rather than a table, because the codes have gaps (20 is followed by 30) and two are
// negative. A new constant in Resultado needs its own case here, or it falls to the default and is
// reported as unknown.
QString TextoResultado(std::int16_t codigo) {
    switch (codigo) {
    case Resultado::Correcto:
        return QStringLiteral("Operacion correcta");
    case Resultado::ErrorGeneral:
        return QStringLiteral("Error general del controlador");
    case Resultado::BombaInvalida:
        return QStringLiteral("Numero de bomba invalido");
    case Resultado::FueraDeRango:
        return QStringLiteral("Parametro fuera de rango");
    case Resultado::BombaNoResponde:
        return QStringLiteral("La bomba no responde");
    case Resultado::EstadoNoPermite:
        return QStringLiteral("El estado de la bomba no permite la operacion");
    case Resultado::SinSesion:
        return QStringLiteral("No hay sesion iniciada con el controlador");
    case Resultado::ServidorDetenido:
        return QStringLiteral("Sin conexion con el servidor del controlador");
    case Resultado::MangueraInvalida:
        return QStringLiteral("Manguera invalida");
    case Resultado::NivelInvalido:
        return QStringLiteral("Nivel de precio invalido");
    case Resultado::LimiteInvalido:
        return QStringLiteral("Limite de preautorizacion invalido");
    case Resultado::MascaraInvalida:
        return QStringLiteral("Mascara de mangueras invalida");
    case Resultado::TipoPreautInvalido:
        return QStringLiteral("Tipo de preautorizacion invalido");
    case Resultado::SinReserva:
        return QStringLiteral("La bomba no tiene reservacion");
    // This is result 14. EstadoReserva has a constant of the same name with the value 9, which
    // passed here would read as an invalid price level.
    case Resultado::VentaPendiente:
        return QStringLiteral("Hay una venta finalizada pendiente en la bomba");
    case Resultado::VentaBloqueadaOtra:
        return QStringLiteral("La venta esta bloqueada por otra terminal");
    case Resultado::VentaNoBloqueada:
        return QStringLiteral("La venta no esta bloqueada por esta terminal");
    case Resultado::PerfilNoPermite:
        return QStringLiteral("El perfil de la bomba no permite borrar la venta");
    case Resultado::VentaYaBorrada:
        return QStringLiteral("La venta ya fue borrada");
    case Resultado::VentaNoPreaut:
        return QStringLiteral("La venta no es preautorizada");
    case Resultado::TerminalInvalida:
        return QStringLiteral("Terminal invalida");
    // The four texts that open with "Sesion iniciada" belong to the nonzero codes that
    // LogonAceptado lets through. Keep the two functions in step, or the user may read that the
    // session is on while the program treats it as refused.
    case Resultado::LogonVersionAnterior:
        return QStringLiteral("Sesion iniciada; version de cliente anterior");
    case Resultado::LogonArrancando:
        return QStringLiteral("Sesion iniciada; el servidor esta arrancando");
    case Resultado::LogonRepetido:
        return QStringLiteral("Sesion iniciada; ya estaba iniciada");
    case Resultado::LogonRechazado:
        return QStringLiteral("Sesion rechazada: tipo de cliente desconocido");
    case Resultado::LogonSinBombas:
        return QStringLiteral("Sesion iniciada; la estacion no tiene bombas");
    case Resultado::YaBloqueada:
        return QStringLiteral("La venta ya esta bloqueada por esta terminal");
    // This code and YaReservada are negative (-1 and -16), so a caller that looks for failures
    // with a test for greater than zero would miss both.
    case Resultado::NoReservable:
        return QStringLiteral("La bomba no se puede reservar en su estado actual");
    case Resultado::YaReservada:
        return QStringLiteral("La bomba ya esta reservada");
    // Reached by numbers without a constant, such as 21, which gives "Codigo de resultado
    // desconocido: 21".
    default:
        return QStringLiteral("Codigo de resultado desconocido: %1").arg(codigo);
    }
}

// The accepted codes are listed one by one because no range fits: 33, a refusal, lies between the
// accepted 32 and 34. Comparing with Correcto alone would turn away sessions that did start, for
// example on a station without pumps. Unlisted codes count as not logged on, including general
// failures such as ServidorDetenido.
bool LogonAceptado(std::int16_t codigo) {
    switch (codigo) {
    case Resultado::Correcto:
    case Resultado::LogonVersionAnterior:
    case Resultado::LogonArrancando:
    case Resultado::LogonRepetido:
    case Resultado::LogonSinBombas:
        return true;
    default:
        return false;
    }
}

QString NombreEstado(std::int16_t estado) {
    // The position in the list is the state number, so entries cannot be reordered or dropped:
    // index 3 is Inactiva and index 23 ErrorBomba. The 31 entries run from 0 to
    // EstadoBomba::Maximo. With fewer names than the declared size the code would still compile,
    // leaving null pointers at the end.
    static const std::array<const char *, 31> nombres = {"Desconocido",
                                                         "No instalada",
                                                         "No responde",
                                                         "Inactiva",
                                                         "Autorizada",
                                                         "Llamando",
                                                         "Suspendida",
                                                         "Prepago autorizado",
                                                         "Preautorizada",
                                                         "Reservada prepago",
                                                         "Reservada preaut.",
                                                         "Despacho pospago",
                                                         "Despacho preaut.",
                                                         "Despacho prepago",
                                                         "Finalizando",
                                                         "Fin de despacho",
                                                         "Fin desp. preaut.",
                                                         "Devol. prepago",
                                                         "Devol. prepago T",
                                                         "Error totales",
                                                         "Fuga",
                                                         "Cambiando precio",
                                                         "Tiempo agotado",
                                                         "Error de bomba",
                                                         "Inicia despacho",
                                                         "Inicia desp. prep.",
                                                         "Inicia desp. preaut.",
                                                         "Suspendida inicia",
                                                         "Desp. suspendido",
                                                         "Bomba mecanica",
                                                         "x"};
    // The negative test must come before the cast to size_t below, which would turn -1 into a huge
    // index. State 31 gives "Estado 31" and state -1 gives "Estado -1".
    if (estado < 0 || estado >= static_cast<int>(nombres.size()))
        return QStringLiteral("Estado %1").arg(estado);
    return QString::fromLatin1(nombres[static_cast<std::size_t>(estado)]);
}

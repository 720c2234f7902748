/*
 * Holds the fixed text tables and the bounds-checked lookup behind them. A table subtracts its
 * first index from the one asked for, and NombreModo first picks a row by VarianteModos, then lets
 * the table check the mode.
 */
#include "support/UtilAutorizaciones.h"

TTablaTextos::TTablaTextos(std::initializer_list<const char *> textos, int primero)
    : FPrimero(primero) {
    for (const char *t : textos)
        FTextos << QString::fromLatin1(t);
}

const QString &TTablaTextos::operator[](int indice) const {
    // Static because the function returns a reference; a local empty text would be gone by the
    // time the caller read it.
    static const QString vacio;
    // With first index 1, index 1 reads entry 0 and index 12 entry 11, while index 0 gives -1 and
    // so the empty text.
    const int i = indice - FPrimero;
    return i >= 0 && i < FTextos.size() ? FTextos.at(i) : vacio;
}

int VarianteModos = 0;

const TTablaTextos NombresModo[2] = {
    {"Bloqueada", "Local", "Telvo", "AutoServ", "Fuera"},
    {"Bloqueada", "Local", "Kolvi", "AutoServ", "Fuera"},
};

const TTablaTextos NombresEstado = {
    "Iniciando       ", "Esperando       ", "Id Usuario      ", "Id Despachador  ",
    "Id Conductor    ", "Id Vehiculo     ", "Autorizado      ", "Despachando     ",
    "Fin de Despacho ", "Fin Despacho TO ", "Error Cmc       ", "No Autorizado   ",
    "Fin Despacho Ctd", "Error Reg venta ", "Desp suspendido ",
};

const TTablaTextos AvisosDeImpresora(
    {
        "Impresion Ok",
        "Puerto no inicializado",
        "Error durante transmision",
        "Error: La impresora no responde",
        "Error: La impresora esta OffLine",
        "Error en protocolo StxEtx",
        "Error mecanico",
        "Error enviando informacion",
        "Error tipo de impresora incorrecto",
        "Error paquete danado",
        "Error TCPIP",
        "VORN no responde",
    },
    1);

QString NombreModo(std::int32_t Modo) {
    // NombresModo is a plain array without a bounds check, so the row has to be tested before it
    // is used.
    if (VarianteModos < 0 || VarianteModos > 1)
        return QString();
    return NombresModo[VarianteModos][Modo];
}

/*
 * Implements a value whose type is known only at run time, and reports its misuse as EOleError.
 * Conversions go through ADouble, which accepts numbers alone, and member calls are passed on to
 * the held object. The two free functions give such objects uniform error messages.
 */
#include "controller/Variante.h"

#include <cmath>

// Stored as UTF-8, which is what Mensaje() decodes.
EOleError::EOleError(const QString &mensaje) : std::runtime_error(mensaje.toStdString()) {}

TVariante::TVariante(double numero) : FTipo(TTipo::Numero), FNumero(numero) {}

TVariante::TVariante(std::int32_t numero) : FTipo(TTipo::Numero), FNumero(numero) {}

// FTipo is declared before FObjeto and so is set first, while `objeto` has not yet been moved
// from.
TVariante::TVariante(std::shared_ptr<TObjetoTardio> objeto)
    : FTipo(objeto ? TTipo::Objeto : TTipo::Vacia), FObjeto(std::move(objeto)) {}

static QString DescribeTipo(bool vacia) {
    return vacia ? QStringLiteral("un valor vacio") : QStringLiteral("un objeto");
}

double TVariante::ADouble() const {
    if (FTipo != TTipo::Numero)
        throw EOleError(
            QStringLiteral("No se puede convertir %1 en numero").arg(DescribeTipo(EsVacia())));
    return FNumero;
}

std::int32_t TVariante::AEntero() const {
    const double d = ADouble();
    // Rounding precedes the range test: 2.5 gives 2, 3.5 gives 4, and 2147483647.4 is still
    // accepted. NaN and infinities are caught by isfinite, since casting them would be undefined.
    const double r = std::nearbyint(d);
    if (!std::isfinite(r) || r > 2147483647.0 || r < -2147483648.0)
        throw EOleError(QStringLiteral("El numero %1 no cabe en un entero de 32 bits").arg(d));
    return static_cast<std::int32_t>(r);
}

TVariante TVariante::Invoca(const QString &miembro, const QList<TVariante> &args) const {
    switch (FTipo) {
    case TTipo::Vacia:
        throw EOleError(
            QStringLiteral("Se pidio el miembro \"%1\" de un valor vacio (no hay objeto)")
                .arg(miembro));
    case TTipo::Numero:
        throw EOleError(QStringLiteral("Se pidio el miembro \"%1\" de un numero (no es un objeto)")
                            .arg(miembro));
    case TTipo::Objeto:
        break;
    }
    // Not null here, because the constructor marks a null pointer as Vacia.
    return FObjeto->Invoca(miembro, args);
}

void ExigeArgumentos(const TObjetoTardio &objeto, const QString &miembro,
                     const QList<TVariante> &args, int cuantos) {
    if (args.size() != cuantos)
        throw EOleError(
            QStringLiteral("El miembro \"%1\" de %2 espera %3 argumento(s) y recibio %4")
                .arg(miembro, objeto.NombreClase())
                .arg(cuantos)
                .arg(args.size()));
    // Objects and empty values are refused as arguments; the message counts positions from 1.
    for (int i = 0; i < args.size(); ++i)
        if (!args[i].EsNumero())
            throw EOleError(
                QStringLiteral("El argumento %1 del miembro \"%2\" de %3 no es un numero")
                    .arg(i + 1)
                    .arg(miembro, objeto.NombreClase()));
}

void MiembroDesconocido(const TObjetoTardio &objeto, const QString &miembro) {
    throw EOleError(
        QStringLiteral("Miembro desconocido \"%1\" en %2").arg(miembro, objeto.NombreClase()));
}

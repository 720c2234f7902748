#pragma once
// Names of a loading position's modes and dispatch states, and the printer messages.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <initializer_list>

using TModoPosicion = std::int32_t;   // 0..4
using TEstadoPosicion = std::int32_t; // 0..14

// A fixed table of texts read by index. An index outside the table reads the empty text,
// so a bad mode or state shows as blank rather than reading past the end.
class TTablaTextos {
public:
    TTablaTextos(std::initializer_list<const char *> textos, int primero = 0);
    const QString &operator[](int indice) const;
    int Primero() const { return FPrimero; }
    int Ultimo() const { return FPrimero + static_cast<int>(FTextos.size()) - 1; }
    int size() const { return static_cast<int>(FTextos.size()); }

private:
    QStringList FTextos;
    int FPrimero;
};

// Row of NombresModo that NombreModo reads; 0 unless someone changes it.
extern int VarianteModos;
// Two rows of five mode names, indexed by the mode.
extern const TTablaTextos NombresModo[2];
// Fifteen state names, each blank-filled to 16 characters, indexed by the state 0..14.
extern const TTablaTextos NombresEstado;
// Twelve printer result messages, indexed 1..12 ("Impresion Ok" is 1).
extern const TTablaTextos AvisosDeImpresora;

// The name of Modo in the row VarianteModos selects; the empty text for another variant
// or a mode outside 0..4.
QString NombreModo(std::int32_t Modo);

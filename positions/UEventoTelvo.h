#pragma once
// One event for a loading position. For a pump-state change Tipo is 200 and Valor the new
// pump state; handlers read Codigo only.
#include <cstdint>

class TEventoTelvo {
public:
    TEventoTelvo(std::int32_t ATipo, std::int32_t AValor);

    std::int32_t Tipo;
    std::int32_t Codigo;
    std::int32_t Valor;
};

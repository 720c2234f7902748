#include "positions/UEventoTelvo.h"

TEventoTelvo::TEventoTelvo(std::int32_t ATipo, std::int32_t AValor)
    : Tipo(ATipo),
      // Wrap rather than overflow: the sum is only ever a small code in practice.
      Codigo(static_cast<std::int32_t>(static_cast<std::uint32_t>(ATipo) +
                                       static_cast<std::uint32_t>(AValor))),
      Valor(AValor) {}

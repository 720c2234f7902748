#pragma once
// The manual clock of the tests: Duerme advances AhoraMs by the amount asked and returns at
// once, so a caller that sleeps and polls costs nothing and its waits can be read back.
#include "platform/Reloj.h"

#include <cstdint>

class TRelojManual : public TReloj {
public:
    std::int64_t AhoraMs() const override { return FAhora; }
    void Duerme(std::uint32_t ms) override;
    void Avanza(std::int64_t ms) { FAhora += ms; }
    std::int64_t TotalDormido() const { return FDormido; }
    int Siestas() const { return FSiestas; }

private:
    std::int64_t FAhora = 0;
    std::int64_t FDormido = 0;
    int FSiestas = 0;
};

// Installs a clock for the life of a scope, then puts the system clock back.
class TRelojPuesto {
public:
    explicit TRelojPuesto(TReloj &reloj) { PonReloj(&reloj); }
    ~TRelojPuesto() { PonReloj(nullptr); }
    TRelojPuesto(const TRelojPuesto &) = delete;
    TRelojPuesto &operator=(const TRelojPuesto &) = delete;
};

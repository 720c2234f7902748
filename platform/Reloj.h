#pragma once
// The clock shared by Sleep and the service registry. Tests install a manual clock whose
// Sleep advances time at once, so nothing in a test sleeps for real.
#include <cstdint>

class TReloj {
public:
    virtual ~TReloj() = default;
    virtual std::int64_t AhoraMs() const = 0; // monotonic milliseconds
    virtual void Duerme(std::uint32_t ms) = 0;
};

// The real clock (steady clock, real sleep).
TReloj &RelojSistema();

// The manual clock: Duerme advances AhoraMs by the amount asked and returns at once.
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

TReloj &RelojActual();
// Installs a clock (nullptr: back to the system clock). Not owned.
void PonReloj(TReloj *reloj);

// Installs a clock for the life of a scope (tests), then puts the system clock back.
class TRelojPuesto {
public:
    explicit TRelojPuesto(TReloj &reloj) { PonReloj(&reloj); }
    ~TRelojPuesto() { PonReloj(nullptr); }
    TRelojPuesto(const TRelojPuesto &) = delete;
    TRelojPuesto &operator=(const TRelojPuesto &) = delete;
};

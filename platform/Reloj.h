#pragma once
// The clock shared by Sleep and the service registry. Tests install a manual clock of
// their own whose Sleep advances time at once, so nothing in a test sleeps for real.
#include <cstdint>

class TReloj {
public:
    virtual ~TReloj() = default;
    virtual std::int64_t AhoraMs() const = 0; // monotonic milliseconds
    virtual void Duerme(std::uint32_t ms) = 0;
};

// The real clock (steady clock, real sleep).
TReloj &RelojSistema();

// The clock in use: the one installed, else the system clock.
TReloj &RelojActual();
// Installs a clock (nullptr: back to the system clock). Not owned.
void PonReloj(TReloj *reloj);

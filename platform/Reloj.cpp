/*
 * Answers with one steady-clock object, built on first use, for as long as GReloj is null; an
 * installed clock is held by bare pointer and must outlive its time in use.
 */
#include "platform/Reloj.h"

#include <chrono>
#include <thread>

namespace {

class TRelojSistema : public TReloj {
public:
    std::int64_t AhoraMs() const override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    void Duerme(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
};

TReloj *GReloj = nullptr;

} // namespace

TReloj &RelojSistema() {
    static TRelojSistema reloj;
    return reloj;
}

TReloj &RelojActual() { return GReloj ? *GReloj : RelojSistema(); }

void PonReloj(TReloj *reloj) { GReloj = reloj; }

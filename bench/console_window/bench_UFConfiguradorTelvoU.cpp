// Pump-state changes routed through the main window into its on-screen log, beside the
// bare cost of the same lines in a plain list box with a status bar.
#include "bench/common/Banco.h"
#include "console/UFConfiguradorTelvoU.h"
#include "controller/Controlador.h"
#include "positions/UFPosCargaEnabler.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMainWindow>
#include <QStatusBar>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>

namespace {

const int Eventos = Tamano(100000, 2000);
constexpr int Bombas = 32;
const int Tramo = Eventos / 10; // the first and the last stretch, to see whether cost grows

// A controller that answers at once and keeps nothing, so the figures are the console's.
class TControladorMudo : public TControlador {
public:
    std::int16_t Logon(TEnbSessionX *, std::int32_t) override { return 0; }
    QString ResultText(TEnbSessionX *, std::int16_t) override { return QStringLiteral("ok"); }
    std::int16_t Synchronise(TEnbSessionX *) override { return 0; }
    void Refresh(TEnbSessionX *) override {}
    std::int16_t StopAll(TEnbSessionX *) override { return 0; }
    std::int16_t AuthoriseAll(TEnbSessionX *) override { return 0; }
    std::int32_t TerminalID(TEnbSessionX *) override { return 1; }
    std::int16_t NumberOfPumps(TEnbSessionX *) override { return Bombas; }
    void SetSelectedPump(TEnbSessionX *, std::int16_t) override {}
    std::int16_t NumberOfTanks(TEnbSessionX *) override { return 0; }
    void SetRunningTotalOn(TEnbSessionX *, bool) override {}
    std::int16_t NumberOfLoops(TEnbSessionX *) override { return 0; }
    void SetSessionDispatch(std::int16_t) override {}
    void SetNumber(std::int16_t) override {}
    std::int16_t Number(std::int16_t bomba) override { return bomba; }
    TVariante CurrentDelivery(std::int16_t) override { return {}; }
    std::int16_t ReservedState(std::int16_t) override { return 1; }
    void SetPopupEnabled(std::int16_t, bool) override {}
    void SetBeepEnabled(std::int16_t, bool) override {}
    void SetTouchScreen(std::int16_t, bool) override {}
    std::int16_t CurrentHose(std::int16_t) override { return 1; }
    std::int16_t CurrentLevel(std::int16_t) override { return 1; }
    void SetQuickSaleSelect(std::int16_t, bool) override {}
    void SetQuickAuthorise(std::int16_t, bool) override {}
    std::int16_t Authorise(std::int16_t) override { return 0; }
    std::int16_t Preauthorise(std::int16_t, std::int16_t, Currency, std::int16_t,
                              std::int16_t) override {
        return 0;
    }
    std::int16_t CancelReserve(std::int16_t) override { return 0; }
    std::int16_t Reserve(std::int16_t) override { return 0; }
};

// Bytes allocated and not yet freed.
long MemoriaEnUso() { return static_cast<long>(mallinfo2().uordblks); }

std::int16_t BombaDe(int i) { return static_cast<std::int16_t>(i % Bombas + 1); }
std::int16_t EstadoDe(int i) { return static_cast<std::int16_t>(i % 15); }

// Runs `evento` for every event and fills the counters: per event over the whole run, and
// over the first and the last stretch.
template <class F> void Mide(benchmark::State &state, F &&evento) {
    const auto rafaga = static_cast<int>(state.range(0));
    const long memoria = MemoriaEnUso();
    QElapsedTimer reloj;
    reloj.start();
    qint64 primero = 0, ultimoDesde = 0;
    for (int i = 0; i < Eventos; ++i) {
        if (i == Tramo)
            primero = reloj.nsecsElapsed();
        if (i == Eventos - Tramo)
            ultimoDesde = reloj.nsecsElapsed();
        evento(i);
        // With a burst size, the event loop runs (repaints, scrolls) after each burst.
        if (rafaga > 0 && i % rafaga == rafaga - 1)
            QApplication::processEvents();
    }
    const qint64 total = reloj.nsecsElapsed();
    state.SetIterationTime(static_cast<double>(total) / 1e9);
    state.counters["ns_por_evento"] = static_cast<double>(total) / Eventos;
    state.counters["ns_primeros_10k"] = static_cast<double>(primero) / Tramo;
    state.counters["ns_ultimos_10k"] = static_cast<double>(total - ultimoDesde) / Tramo;
    state.counters["bytes_por_evento"] = static_cast<double>(MemoriaEnUso() - memoria) / Eventos;
}

void BM_CambiosDeEstadoEnLaConsola(benchmark::State &state) {
    for (auto _ : state) {
        TControladorMudo controlador;
        auto ventana = std::make_unique<TFEnabler>(nullptr, &controlador);
        ventana->show();
        QApplication::processEvents();
        if (ventana->PosicionesDeCarga().size() != Bombas) {
            state.SkipWithError("the position windows were not made");
            return;
        }
        Mide(state,
             [&](int i) { ventana->EnbPumpX1StateChangeEvent(nullptr, BombaDe(i), EstadoDe(i)); });
    }
}

void BM_ListaDesnuda(benchmark::State &state) {
    for (auto _ : state) {
        QMainWindow ventana;
        auto *lista = new QListWidget;
        auto *barra = new QStatusBar;
        ventana.setCentralWidget(lista);
        ventana.setStatusBar(barra);
        ventana.resize(794, 637);
        ventana.show();
        QApplication::processEvents();
        Mide(state, [&](int i) {
            const QString linea = QStringLiteral("Posicion ") + QString::number(BombaDe(i)) +
                                  QStringLiteral(" --> Estado ") + QString::number(EstadoDe(i));
            lista->addItem(linea);
            barra->showMessage(linea);
        });
    }
}

// Argument: events between two runs of the event loop (0: the loop does not run).
BENCHMARK(BM_ListaDesnuda)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(Repeticiones())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CambiosDeEstadoEnLaConsola)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Repetitions(Repeticiones())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return EjecutaBancos(argc, argv); }

#pragma once
// What every benchmark program shares: the quick mode and a message seam that fails loudly.
#include "support/UtilWin.h"

#include <QtGlobal>
#include <cstdio>

// Quick mode (TELVO_BENCH_QUICK set, `make bench QUICK=1`): small sizes and a single run,
// only to show that the program still runs; its figures mean nothing.
inline bool ModoRapido() { return qEnvironmentVariableIsSet("TELVO_BENCH_QUICK"); }
inline int Tamano(int normal, int rapido) { return ModoRapido() ? rapido : normal; }
inline int Repeticiones() { return ModoRapido() ? 1 : 3; }

// Message boxes would block; a benchmark that shows one has failed.
class TSinDialogos : public TDialogos {
public:
    bool Pregunta(TIconoMensaje, const QString &, const QString &) override { return false; }
    std::optional<QString> PideTexto(const QString &, const QString &, const QString &) override {
        return {};
    }
    void Mensaje(TIconoMensaje, const QString &, const QString &texto) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(texto));
        ++Vistos;
    }
    int Vistos = 0;
};

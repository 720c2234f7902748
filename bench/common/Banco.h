#pragma once
// What every benchmark program shares: the quick mode and a message seam that fails loudly.
#include "support/UtilWin.h"

#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>
#include <QtGlobal>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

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

// The floor's reading: the nine tables of the data module read whole into memory with a
// plain query each; answers the rows read.
inline std::size_t LecturaPlana(const QSqlDatabase &db) {
    static const char *const tablas[] = {"Loops",        "Pump_Protocol", "Pumps",
                                         "Pump_Type",    "Hoses",         "Grades",
                                         "Price_Levels", "Tanks",         "Global_Settings"};
    std::size_t filas = 0;
    for (const char *tabla : tablas) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from %1").arg(QLatin1String(tabla)));
        const int columnas = q.record().count();
        std::vector<QVector<QVariant>> datos;
        while (q.next()) {
            QVector<QVariant> fila(columnas);
            for (int i = 0; i < columnas; ++i)
                fila[i] = q.value(i);
            datos.push_back(std::move(fila));
        }
        filas += datos.size();
    }
    return filas;
}

// The programs' main: widgets on the offscreen platform unless another one is asked for.
inline int EjecutaBancos(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

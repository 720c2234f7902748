// Start-up to a shown console over a station of 64 pumps on SQLite with the simulated
// controller, beside the floor of the same work done bare: the nine tables read with a
// plain QSqlQuery and a main window with 64 small child windows of three labels each.
#include "bench/common/Banco.h"
#include "console/DMEnabler.h"
#include "console/UAjustesBD.h"
#include "console/UFConfiguradorTelvoU.h"
#include "controller/BaseDatosDemo.h"
#include "controller/ControladorSimulado.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// With the 4 pumps of quick mode Agrega adds nothing, because its loop starts at pump 5.
const int Bombas = Tamano(64, 4);
// One name ties three steps together in each iteration: the connection is opened under it, the
// simulated controller receives it, and it is removed after the controller is gone.
const QString ConexionControlador = QStringLiteral("ControladorSimulado");

// The demo station grown to `Bombas` pumps of three hoses each.
struct TEstacion {
    // Declared before Archivo because members are initialised in this order and the path is built
    // from the directory.
    QTemporaryDir Carpeta;
    QString Archivo;

    TEstacion() : Archivo(Carpeta.filePath(QStringLiteral("ENABLERDB.sqlite"))) {
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("llena"));
            db.setDatabaseName(Archivo);
            QString error;
            // The demo data is created only if the file opens. When opening fails, `error` is
            // still empty and the connection's own error text tells the cause.
            if (!db.open() || !CreaBaseDatosDemo(db, &error))
                qFatal("demo station: %s %s", qPrintable(error), qPrintable(db.lastError().text()));
            Agrega(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("llena"));
    }

    static void Agrega(QSqlDatabase &db) {
        QSqlQuery q(db);
        // Binds and runs whatever statement `q` prepared last, so each call below needs its own
        // prepare first.
        auto ejecuta = [&q](const QVariantList &valores) {
            for (const QVariant &v : valores)
                q.addBindValue(v);
            if (!q.exec())
                qFatal("%s", qPrintable(q.lastError().text()));
        };
        db.transaction();
        // Incremented before use: for 64 pumps the 60 added ones take hose identifiers 1001 to
        // 1180.
        int manguera = 1000;
        for (int b = 5; b <= Bombas; ++b) {
            q.prepare(QStringLiteral(
                "insert into Pumps (Pump_ID, Pump_Type_ID, Pump_Display_ID, Attendant_ID, "
                "Pump_Profile_ID, Loop_ID, Pump_Name, Pump_Description, Logical_Number, "
                "Polling_Address, Serial_Number, Pump_History, Price_1_Level, Price_2_Level) "
                "values (?, ?, ?, 0, 1, ?, ?, ?, ?, ?, ?, '', 1, 2)"));
            // Nine values for the nine placeholders, in column order. Pump 5 gets type 2, "Isla 3"
            // and serial "GB00005"; pump 6 shares "Isla 3", as (6 + 1) / 2 is also 3.
            ejecuta({b, 1 + b % 2, b, 1 + b % 2, QStringLiteral("Bomba %1").arg(b),
                     QStringLiteral("Isla %1").arg((b + 1) / 2), b, b % 100,
                     QStringLiteral("GB%1").arg(b, 5, 10, QLatin1Char('0'))});
            for (int m = 1; m <= 3; ++m) {
                q.prepare(QStringLiteral(
                    "insert into Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, "
                    "Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total) "
                    "values (?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"));
                // The totals grow with the hose number: hose 2 gets a volume of 2001, a mechanical
                // total of 2000 and money of 42000.5. The theoretical total equals the volume.
                ejecuta({++manguera, b, m, m, 1000.5 * m, m, 1000 * m, 21000.25 * m, 1000.5 * m});
            }
        }
        db.commit();
    }
};

TEstacion &Estacion() {
    // Built at the first call and shared by both benchmarks, which call it ahead of their timed
    // loops; the directory goes when the program ends.
    static TEstacion e;
    return e;
}

// Lets the shown windows take their show, layout and paint events.
void Asienta() {
    // Handling one event can post others, so several passes are made; unlike exec(), they return
    // without waiting for the window to close.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The console as the program starts it, without the simulator's own window: the controller
// reads the station through its connection, then the data module, then the main window.
void BM_ArranqueConsola(benchmark::State &state) {
    TAjustesBD ajustes;
    ajustes.Archivo = Estacion().Archivo;
    TSinDialogos dialogos;
    PonDialogos(&dialogos);
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        {
            // Only the handle ends with this block. The open connection stays in Qt's registry
            // under its name, where the controller can find it.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConexionControlador);
            db.setDatabaseName(ajustes.Archivo);
            db.open();
        }
        auto controlador = std::make_unique<TControladorSimulado>(ConexionControlador);
        auto modulo = std::make_unique<TDME>(ajustes);
        // The global has to be set before TFEnabler is constructed, since the window's pages bind
        // to the module's data sources.
        DME = modulo.get();
        auto ventana = std::make_unique<TFEnabler>();
        ventana->show();
        Asienta();
        // The clock stops here, so the check and the teardown below are not part of the figure.
        // The benchmark library expects seconds, hence the division by 1e9.
        state.SetIterationTime(static_cast<double>(reloj.nsecsElapsed()) / 1e9);

        if (ventana->PosicionesDeCarga().size() != Bombas)
            state.SkipWithError("the position windows were not made");
        // Taken down in reverse order of creation: the window before the module and controller it
        // works with, and the controller before its connection is removed. The next iteration
        // registers the same name again.
        ventana.reset();
        DME = nullptr;
        modulo.reset();
        controlador.reset();
        QSqlDatabase::removeDatabase(ConexionControlador);
        // Drains events left by the teardown so that they are not charged to the next iteration.
        QApplication::processEvents();
    }
    PonDialogos(nullptr);
    if (dialogos.Vistos)
        state.SkipWithError("the start-up reported errors");
}

// The floor: the same rows read into memory and a window of the same shape shown.
void BM_ArranqueDesnudo(benchmark::State &state) {
    const QString archivo = Estacion().Archivo;
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        std::size_t filas = 0;
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plana"));
            db.setDatabaseName(archivo);
            db.open();
            filas = LecturaPlana(db);
        }
        auto ventana = std::make_unique<QMainWindow>();
        ventana->resize(794, 637);
        // The main window takes ownership of the central widget, and everything below hangs from
        // it by parent, so resetting `ventana` frees the whole tree.
        auto *centro = new QWidget;
        ventana->setCentralWidget(centro);
        for (int b = 0; b < Bombas; ++b) {
            auto *hija = new QWidget(centro);
            auto *disposicion = new QVBoxLayout(hija);
            for (const QString &texto : {QStringLiteral("Fuera"), QStringLiteral("Esperando"),
                                         QStringLiteral("ES 1 Posicion %1").arg(b + 1)})
                disposicion->addWidget(new QLabel(texto, hija));
            // Six cells of 120 by 200 pixels to a row: b = 7 lands at (120, 200). The last of 64,
            // b = 63, lands at (360, 2000), far below the visible 637 pixels.
            hija->setGeometry((b % 6) * 120, (b / 6) * 200, 120, 200);
        }
        ventana->show();
        Asienta();
        state.SetIterationTime(static_cast<double>(reloj.nsecsElapsed()) / 1e9);

        benchmark::DoNotOptimize(filas);
        ventana.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("plana"));
        QApplication::processEvents();
    }
}

// The iteration count is fixed, giving 3 repetitions of 20 start-ups in normal mode, and the
// figures come from SetIterationTime instead of the library's own clock.
BENCHMARK(BM_ArranqueDesnudo)
    ->Repetitions(Repeticiones())
    ->Iterations(ModoRapido() ? 1 : 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArranqueConsola)
    ->Repetitions(Repeticiones())
    ->Iterations(ModoRapido() ? 1 : 20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return EjecutaBancos(argc, argv); }

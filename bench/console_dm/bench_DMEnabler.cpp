// The data module over a station of 10,000 pumps and 30,000 hoses on SQLite: the whole
// opening and one reading of every lookup value, beside a plain QSqlQuery read of the
// same rows into memory. The lookup figures are taken with 10 and with 1,000 ports, so
// that a lookup cost growing with the looked-up table's rows would show.
#include "bench/common/Banco.h"
#include "console/DMEnabler.h"
#include "controller/BaseDatosDemo.h"
#include "support/UtilWin.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// Quick mode drops this to 100 pumps, hence 300 hoses instead of 30,000.
const int Bombas = Tamano(10000, 100);
constexpr int ManguerasPorBomba = 3;

// The temporary directory is deleted with its contents when this object dies, so a station has to
// outlive every connection opened on Archivo.
struct TEstacion {
    QTemporaryDir Carpeta;
    QString Archivo;
};

// Runs the schema script, then makes all inserts in one transaction; otherwise SQLite would commit
// each of some 40,000 rows on its own and building the station would take far longer.
void Llena(QSqlDatabase &db, int puertos) {
    QString error;
    if (!EjecutaGuionSql(db, QStringLiteral(":/db/schema.sql"), &error))
        qFatal("%s", qPrintable(error));
    db.transaction();
    QSqlQuery q(db);
    // Prepares the statement again on each call, which suits the small tables; the pump and hose
    // loops below prepare once and only bind anew.
    auto ejecuta = [&](const QString &sql, const QVariantList &valores) {
        q.prepare(sql);
        for (const QVariant &v : valores)
            q.addBindValue(v);
        if (!q.exec())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    };
    for (int i = 1; i <= 2; ++i) {
        ejecuta("insert into Pump_Protocol values (?, ?)",
                {i, QStringLiteral("Protocolo %1").arg(i)});
        ejecuta("insert into Pump_Type values (?, ?)", {i, QStringLiteral("Tipo %1").arg(i)});
    }
    // The second value alternates 2, 1, 2, ..., so it stays within the two protocol identifiers
    // inserted above.
    for (int i = 1; i <= puertos; ++i)
        ejecuta("insert into Loops values (?, ?, ?, ?)",
                {i, 1 + i % 2, i, QStringLiteral("COM%1").arg(i)});
    for (int i = 1; i <= 3; ++i) {
        ejecuta("insert into Grades (Grade_ID, Grade_Name, Price_Profile_ID) values (?, ?, ?)",
                {i, QStringLiteral("Producto %1").arg(i), i});
        ejecuta("insert into Price_Levels values (1, ?, ?)", {i, 20.0 + i});
        ejecuta("insert into Tanks (Tank_ID, Grade_ID, Tank_Name) values (?, ?, ?)",
                {i, i, QStringLiteral("Tanque %1").arg(i)});
    }
    ejecuta("insert into Global_Settings (Site_ID, Site_Name) values (1, 'Estacion')", {});
    q.prepare("insert into Pumps (Pump_ID, Pump_Type_ID, Pump_Profile_ID, Loop_ID, Pump_Name, "
              "Logical_Number, "
              "Polling_Address) values (?, ?, 1, ?, ?, ?, ?)");
    for (int b = 1; b <= Bombas; ++b) {
        q.addBindValue(b);
        q.addBindValue(1 + b % 2);
        // Spreads the pumps evenly over ports 1 to `puertos`: with 10 ports, pump 9 goes to port
        // 10 and pump 10 to port 1, so each port gets 1,000 pumps; with 1,000 ports each gets 10.
        q.addBindValue(1 + b % puertos);
        q.addBindValue(QStringLiteral("Bomba %1").arg(b));
        // The modulus holds the number under the signed 16-bit limit of 32,767 should Bombas grow;
        // at 10,000 pumps it changes nothing.
        q.addBindValue(b % 32000);
        q.addBindValue(b % 100);
        q.exec();
    }
    q.prepare("insert into Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Hose_number, "
              "Money_Total) "
              "values (?, ?, ?, ?, ?, ?, ?)");
    int id = 0;
    for (int b = 1; b <= Bombas; ++b)
        for (int m = 1; m <= ManguerasPorBomba; ++m) {
            // The identifier runs on across pumps, so hose m of pump b gets 3 * (b - 1) + m: the
            // first hose of pump 2 is number 4.
            q.addBindValue(++id);
            q.addBindValue(b);
            // `m` serves as grade, tank and hose number at once. It must stay within the three
            // grades and tanks inserted above, so raising ManguerasPorBomba means adding those
            // rows too.
            q.addBindValue(m);
            q.addBindValue(m);
            q.addBindValue(1000.25 * m);
            q.addBindValue(m);
            q.addBindValue(21000.5 * m);
            q.exec();
        }
    db.commit();
}

// Keeps one station for each port count, built at the first request and held until the program
// ends. The benchmarks ask for theirs before their timed loops, so the filling is not measured.
TEstacion &Estacion(int puertos) {
    static std::map<int, std::unique_ptr<TEstacion>> estaciones;
    auto &e = estaciones[puertos];
    if (!e) {
        e = std::make_unique<TEstacion>();
        e->Archivo = e->Carpeta.filePath(QStringLiteral("ENABLERDB.sqlite"));
        {
            // The inner block destroys this handle before removeDatabase runs; Qt warns about a
            // connection still in use otherwise. The name has to be free again because the next
            // station reuses it.
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("llena"));
            db.setDatabaseName(e->Archivo);
            db.open();
            Llena(db, puertos);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("llena"));
    }
    return *e;
}

TAjustesBD Ajustes(int puertos) {
    TAjustesBD a;
    a.Archivo = Estacion(puertos).Archivo;
    return a;
}

void BM_LecturaPlana(benchmark::State &state) {
    const QString archivo = Estacion(10).Archivo;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plana"));
    db.setDatabaseName(archivo);
    db.open();
    for (auto _ : state) {
        const std::size_t filas = LecturaPlana(db);
        benchmark::DoNotOptimize(filas);
        // For 10 ports Llena inserts 10 + 2 + 10,000 + 2 + 30,000 + 3 + 3 + 3 + 1 = 40,024 rows
        // over the nine tables.
        state.counters["rows"] = static_cast<double>(filas);
    }
    db.close();
    // Assigning an empty handle drops the last reference to the connection, which has to happen
    // before its name is removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("plana"));
}
BENCHMARK(BM_LecturaPlana)->Unit(benchmark::kMillisecond);

void BM_AperturaDME(benchmark::State &state) {
    const TAjustesBD ajustes = Ajustes(10);
    TSinDialogos dialogos;
    // Installed before the data module exists, because its load errors are reported through this
    // seam. It is taken out again before `dialogos` goes out of scope, so no dangling pointer
    // stays behind.
    PonDialogos(&dialogos);
    for (auto _ : state) {
        auto d = std::make_unique<TDME>(ajustes);
        benchmark::DoNotOptimize(d->THoses->RecordCount());
        // Destroying the module is left out of the figure; only construction and the hose count
        // are timed.
        state.PauseTiming();
        d.reset();
        state.ResumeTiming();
    }
    PonDialogos(nullptr);
    if (dialogos.Vistos)
        state.SkipWithError("the data module reported errors");
}
BENCHMARK(BM_AperturaDME)->Unit(benchmark::kMillisecond);

// Every lookup value of every row once; the hoses through every pump in turn.
void BM_LecturaLookups(benchmark::State &state) {
    const int puertos = static_cast<int>(state.range(0));
    TSinDialogos dialogos;
    PonDialogos(&dialogos);
    {
        // The block ends the module's life while `dialogos` is still installed, so a message
        // raised during its destruction is counted too.
        TDME d(Ajustes(puertos));
        struct TLectura {
            TTabla *tabla;
            int campo;
        };
        // Field positions are resolved once, outside the timed loop, so that finding a column by
        // name does not weigh on the lookup figures.
        const std::vector<TLectura> lecturas = {
            {d.TLoops, d.TLoops->IndiceCampo("protocol")},
            {d.TPumps, d.TPumps->IndiceCampo("PumpType")},
            {d.TPumps, d.TPumps->IndiceCampo("Loop")},
            {d.TPriceLevels, d.TPriceLevels->IndiceCampo("Nombre")},
            {d.TTanks, d.TTanks->IndiceCampo("Producto")}};
        const int grado = d.THoses->IndiceCampo("Grade");
        for (auto _ : state) {
            // Adding up the text lengths makes use of every value read, and DoNotOptimize then
            // keeps the compiler from dropping the sum.
            qint64 largo = 0;
            for (const TLectura &l : lecturas)
                for (int fila = 0; fila < l.tabla->RecordCount(); ++fila)
                    largo += l.tabla->data(l.tabla->index(fila, l.campo)).toString().size();
            for (int bomba = 0; bomba < d.TPumps->RecordCount(); ++bomba) {
                d.TPumps->MueveA(bomba);
                // RecordCount is asked again after each move, since the rows THoses offers depend
                // on the current pump.
                for (int fila = 0; fila < d.THoses->RecordCount(); ++fila)
                    largo += d.THoses->data(d.THoses->index(fila, grado)).toString().size();
            }
            benchmark::DoNotOptimize(largo);
            // An edit of the lookup tables drops their indexes: the next pass starts cold.
            state.PauseTiming();
            d.TLoops->Edit();
            d.TLoops->Cancel();
            d.TGrades->Edit();
            d.TGrades->Cancel();
            d.TPumpType->Edit();
            d.TPumpType->Cancel();
            state.ResumeTiming();
        }
    }
    PonDialogos(nullptr);
    if (dialogos.Vistos)
        state.SkipWithError("the data module reported errors");
}
BENCHMARK(BM_LecturaLookups)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return EjecutaBancos(argc, argv); }

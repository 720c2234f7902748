// The data module over the controller's database, on SQLite and on PostgreSQL.
#include "FixtureBD.h"
#include "console/Aplicacion.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QWidget>
#include <gmock/gmock.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Exercises the data module TDME against a prepared station database, for the most part once on
// SQLite and once on PostgreSQL. A fixture makes the database, a test may alter it through
// base->Ejecuta, and Abre then builds the module, which opens its tables. What the tables show is
// compared with what base->Valor reads straight from the database, and errors are read from the
// fixture's list of dialogs. Changes to the database's layout have to come before Abre, since the
// tables are matched against it as they open.
QList<TTabla *> Tablas(const TDME &d) {
    return {d.TLoops,  d.TPProtocol,   d.TPumps, d.TPumpType, d.THoses,
            d.TGrades, d.TPriceLevels, d.TTanks, d.TGlobalSet};
}

QStringList NombresCampos(const TTabla *t) {
    QStringList n;
    for (const TCampo &c : t->Campos())
        n << c.Nombre;
    return n;
}

// Covers only the rows the table shows at the moment, so for the hoses it gives those of the
// current pump.
QList<int> ValoresColumna(const TTabla *t, const QString &campo) {
    QList<int> v;
    for (int fila = 0; fila < t->RecordCount(); ++fila)
        v << t->Valor(fila, t->IndiceCampo(campo)).toInt();
    return v;
}

} // namespace

// SetUp prepares the database before each test, so a test may rewrite rows or drop tables. The
// engine is the parameter, taken from the instantiation at the end.
class DMEnabler : public FixtureBD, public ::testing::TestWithParam<TMotor> {
protected:
    void SetUp() override { PreparaBase(GetParam()); }
    void TearDown() override { Libera(); }
};

TEST_P(DMEnabler, OpensTheNineTablesWithTheirFieldListsLookupsAndDataSources) {
    TDME &d = Abre();
    EXPECT_THAT(Mensajes(), ::testing::IsEmpty());
    for (TTabla *t : Tablas(d))
        EXPECT_TRUE(t->Active()) << t->objectName().toStdString();
    EXPECT_TRUE(d.ADOEnabler->Connected());

    // Exactly the listed fields in their order, lookups in place.
    EXPECT_EQ(NombresCampos(d.THoses),
              QStringList({"Hose_ID", "Pump_ID", "Grade_ID", "Grade", "Tank_ID", "Volume_Total",
                           "Tank2_ID", "Hose_number", "Mechanical_Total", "Money_Total",
                           "Theoretical_Total"}));
    // These counts are those of the field lists, lookup fields included, and not the number of
    // columns in the database.
    EXPECT_EQ(d.TPumps->columnCount(), 16);
    EXPECT_EQ(d.TGrades->columnCount(), 15);
    EXPECT_EQ(d.TTanks->columnCount(), 28);
    EXPECT_EQ(d.TGlobalSet->columnCount(), 26);
    // The two tables without a field list bring their columns as they come.
    EXPECT_EQ(d.TPProtocol->columnCount(), 2);
    EXPECT_GE(d.TPProtocol->IndiceCampo("PROTOCOL_NAME"), 0);

    // First row current; the hoses are those of the first pump.
    EXPECT_EQ(d.TPumps->RecNo(), 0);
    EXPECT_EQ(d.TPumps->Valor("Pump_ID").toInt(), 1);
    EXPECT_EQ(ValoresColumna(d.THoses, "Hose_ID"), QList<int>({1, 2, 3}));
    EXPECT_EQ(d.THoses->RecNo(), 0);

    // Lookup fields, each resolved through a key in another table: the first hose has Grade_ID 1,
    // which TGrades names Magna.
    EXPECT_EQ(d.TLoops->Valor("protocol").toString(), "Gilbarco");
    EXPECT_EQ(d.TPumps->Valor("PumpType").toString(), "Gilbarco Advantage");
    EXPECT_EQ(d.TPumps->Valor("Loop").toString(), "COM1");
    EXPECT_EQ(d.THoses->Valor("Grade").toString(), "Magna");
    EXPECT_EQ(d.TPriceLevels->Valor("Nombre").toString(), "Magna");
    EXPECT_EQ(d.TTanks->Valor("Producto").toString(), "Magna");
    EXPECT_DOUBLE_EQ(d.THoses->Valor("Volume_Total").toDouble(), 125430.5);

    // Seven sources for nine tables: TPProtocol and TPumpType have none, and the count below fails
    // if an eighth source appears.
    const QList<QPair<QString, TTabla *>> fuentes = {{"DSLoops", d.TLoops},
                                                     {"DSPumps", d.TPumps},
                                                     {"DSHoses", d.THoses},
                                                     {"DSGrades", d.TGrades},
                                                     {"DSPriceLevels", d.TPriceLevels},
                                                     {"DSTanks", d.TTanks},
                                                     {"DSGlobalSet", d.TGlobalSet}};
    for (const auto &[nombre, tabla] : fuentes) {
        auto *ds = d.findChild<TFuenteDatos *>(nombre);
        ASSERT_NE(ds, nullptr) << nombre.toStdString();
        EXPECT_EQ(ds->DataSet(), tabla) << nombre.toStdString();
        EXPECT_TRUE(ds->AutoEdit && ds->Enabled);
    }
    EXPECT_EQ(d.findChildren<TFuenteDatos *>().size(), 7);
    EXPECT_FALSE(d.ADOQInsertProfilePospago->Active());

    // One field object per listed field, in list order, named after table and field.
    QStringList camposHoses;
    // Qt lists children in the order they were added, so the positions checked below also prove
    // the order: index 3 is the lookup Grade, between stored fields.
    for (const TCampoTabla *c : d.THoses->findChildren<TCampoTabla *>(Qt::FindDirectChildrenOnly))
        camposHoses << c->objectName();
    EXPECT_EQ(camposHoses.size(), 11);
    EXPECT_EQ(camposHoses.value(0), "THosesHose_ID");
    EXPECT_EQ(camposHoses.value(3), "THosesGrade");
    auto *tipo = d.findChild<TCampoTabla *>("TPumpsPumpType");
    ASSERT_NE(tipo, nullptr);
    EXPECT_EQ(tipo->DataSet(), d.TPumps);
    // A field object reads the current row of its table, here the first pump.
    EXPECT_EQ(tipo->Value().toString(), "Gilbarco Advantage");
    ASSERT_NE(d.findChild<TCampoTabla *>("TLoopsLoop_ID"), nullptr);
    // A table without a field list takes its columns from the database and gets no field objects.
    EXPECT_TRUE(d.TPProtocol->findChildren<TCampoTabla *>().isEmpty());
}

// ---------------------------------------------------------------------------------------
// A schema that differs from the field lists: the tables concerned, and those that look
// up in them, stay closed with one report each, in layout order; the others open.

struct TCasoEsquema {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char *nombre;
    QStringList sentencias;
    QStringList cerradas; // objectNames of the tables that must stay closed
};

// Pairs each schema case with each engine. SetUp makes the unaltered database, and the test
// applies the case's statements to it before it calls Abre.
class DMEsquema : public FixtureBD,
                  public ::testing::TestWithParam<std::tuple<TMotor, TCasoEsquema>> {
protected:
    void SetUp() override { PreparaBase(std::get<0>(GetParam())); }
    void TearDown() override { Libera(); }
};

TEST_P(DMEsquema, ClosesTheTablesConcernedAndOpensTheOthers) {
    const TCasoEsquema &caso = std::get<1>(GetParam());
    for (const QString &s : caso.sentencias) {
        ASSERT_TRUE(base->Ejecuta(s));
    }
    TDME &d = Abre();

    QStringList cerradas;
    for (TTabla *t : Tablas(d))
        if (!t->Active())
            cerradas << t->objectName();
    // Whole lists are compared, so a case must name its tables in the order of Tablas, and an
    // empty list means that all nine open.
    EXPECT_EQ(cerradas, caso.cerradas);
    // A table that closes only because of its lookup table is reported too: dropping Pump_Type
    // gives two dialogs, for TPumps and TPumpType.
    ASSERT_EQ(dialogos.Vistos.size(), caso.cerradas.size()) << Mensajes().join("\n").toStdString();
    for (const TDialogoVisto &v : dialogos.Vistos) {
        EXPECT_EQ(v.icono, TIconoMensaje::Error);
        EXPECT_EQ(v.titulo, QCoreApplication::applicationName());
        EXPECT_FALSE(v.texto.isEmpty());
    }
    // A closed table shows nothing and refuses work.
    for (TTabla *t : Tablas(d))
        if (!t->Active()) {
            EXPECT_EQ(t->rowCount(), 0);
            EXPECT_THROW(t->Edit(), EErrorDatos);
        }
    EXPECT_EQ(d.TPumps->columnCount(), 16); // whatever the database has in addition
}

// A closed table takes with it those that look up in it. Without Grade_Name, TGrades closes, and
// so do THoses, TPriceLevels and TTanks, which show the grade's name; a text key in Loops closes
// TLoops and TPumps. A different scale for Grade_Price closes TPriceLevels alone, as no other
// table looks up in it. Added columns close nothing.
const TCasoEsquema CasosEsquema[] = {
    {"ColumnaDeMas",
     {"ALTER TABLE Pumps ADD COLUMN Extra_Col INTEGER",
      "ALTER TABLE Hoses ADD COLUMN Nota VARCHAR(20)"},
     {}},
    {"TablaAusente", {"DROP TABLE Pump_Type"}, {"TPumps", "TPumpType"}},
    {"ColumnaAusente",
     {"ALTER TABLE Grades DROP COLUMN Grade_Name"},
     {"THoses", "TGrades", "TPriceLevels", "TTanks"}},
    {"TipoIncompatible",
     {"DROP TABLE Loops", "CREATE TABLE Loops (Loop_ID VARCHAR(10) NOT NULL PRIMARY KEY, "
                          "Protocol_ID INTEGER, Port_Assign INTEGER, Port_Name VARCHAR(30))"},
     {"TLoops", "TPumps"}},
    {"EscalaDistinta",
     {"DROP TABLE Price_Levels", "CREATE TABLE Price_Levels (Price_Level INTEGER NOT NULL, "
                                 "Price_Profile_ID INTEGER NOT NULL, Grade_Price NUMERIC(19,2))"},
     {"TPriceLevels"}},
};

// Two engines by five cases give ten tests. The name joins engine and case, because GoogleTest
// wants each name in a suite to be unique.
INSTANTIATE_TEST_SUITE_P(Casos, DMEsquema,
                         ::testing::Combine(::testing::Values(TMotor::Sqlite, TMotor::Postgres),
                                            ::testing::ValuesIn(CasosEsquema)),
                         [](const auto &info) {
                             return NombreMotor(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).nombre;
                         });

// ---------------------------------------------------------------------------------------
// No database at start-up: one report for the connection and one per table, and the main
// window is still built.

TEST_P(DMEnabler, UnreachableDatabaseReportsConnectionAndEachTableThenBuildsTheWindow) {
    // A copy of the settings is bent to a file that does not exist, or to a server address that
    // leads nowhere; the fixture's own database is not touched.
    TAjustesBD ajustes = base->Ajustes();
    if (GetParam() == TMotor::Sqlite)
        ajustes.Archivo += QStringLiteral(".ausente");
    else
        ajustes.Servidor += QStringLiteral("/ausente");

    // Starts at -1 so that a factory never called can be told from one that found no dialogs.
    int vistosAlCrear = -1;
    bool habiaModulo = false;
    const int codigo = EjecutaPrograma(
        ajustes,
        [&] {
            // Counted inside the factory, so the ten reports, one plus nine tables, must all have
            // come before the window is built.
            vistosAlCrear = dialogos.Vistos.size();
            habiaModulo = DME != nullptr && !DME->TPumps->Active();
            return new QWidget;
        },
        false);

    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(habiaModulo);
    EXPECT_EQ(vistosAlCrear, 10) << Mensajes().join("\n").toStdString();
    for (const TDialogoVisto &v : dialogos.Vistos) {
        EXPECT_EQ(v.icono, TIconoMensaje::Error);
        EXPECT_EQ(v.titulo, QCoreApplication::applicationName());
    }
    if (GetParam() == TMotor::Sqlite) {
        EXPECT_FALSE(QFile::exists(ajustes.Archivo)) << "no empty database may be made up";
    }
    EXPECT_EQ(DME, nullptr);
}

// ---------------------------------------------------------------------------------------
// Lookups

TEST_P(DMEnabler, LookupsTakeTheFirstMatchAreEmptyWithoutOneAndFollowTheLookupTable) {
    // No pump type has the key 99, so pump 2's lookup finds nothing and must show empty instead of
    // failing.
    ASSERT_TRUE(base->Ejecuta("UPDATE Pumps SET Pump_Type_ID = 99 WHERE Pump_ID = 2"));
    // Moves Premium to profile 1, which leaves profile 2 without a grade: the price levels of
    // profile 2 must then show an empty name.
    ASSERT_TRUE(base->Ejecuta("UPDATE Grades SET Price_Profile_ID = 1 WHERE Grade_ID = 2"));
    TDME &d = Abre();

    ASSERT_TRUE(d.TPumps->Locate("Pump_ID", 2));
    EXPECT_TRUE(d.TPumps->Valor("PumpType").toString().isEmpty());
    EXPECT_EQ(d.TPumps->Valor("Loop").toString(), "COM1");

    // Price profile 1 is shared by Magna (first) and Premium.
    for (int fila = 0; fila < d.TPriceLevels->RecordCount(); ++fila) {
        const int perfil =
            d.TPriceLevels->Valor(fila, d.TPriceLevels->IndiceCampo("Price_Profile_ID")).toInt();
        const QString nombre =
            d.TPriceLevels->Valor(fila, d.TPriceLevels->IndiceCampo("Nombre")).toString();
        EXPECT_EQ(nombre, perfil == 1   ? "Magna"
                          : perfil == 2 ? ""
                                        : "Diesel")
            << "profile " << perfil;
    }

    // A change in the lookup table shows at once in the tables that look up in it.
    QSignalSpy cambios(d.THoses, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(d.TGrades->Locate("Grade_ID", 1));
    d.TGrades->Edit();
    d.TGrades->PonValor("Grade_Name", "Regular");
    d.TGrades->Post();
    EXPECT_EQ(d.THoses->Valor("Grade").toString(), "Regular");
    EXPECT_EQ(d.TTanks->Valor("Producto").toString(), "Regular");
    // Views of the hoses learn of the new name only through this signal; without it they would go
    // on showing Magna.
    EXPECT_FALSE(cambios.isEmpty());

    // So do a lookup row that comes and one that goes.
    ASSERT_TRUE(d.TPumps->Locate("Pump_ID", 2));
    // Pump 2 still carries type 99 from the update above, so adding that type gives it a name and
    // deleting it takes the name away again.
    d.TPumpType->Append();
    d.TPumpType->PonValor("Pump_Type_ID", 99);
    d.TPumpType->PonValor("Pump_Type_Name", "Nueva");
    d.TPumpType->Post();
    EXPECT_EQ(d.TPumps->Valor("PumpType").toString().trimmed(), "Nueva");
    ASSERT_TRUE(d.TPumpType->Locate("Pump_Type_ID", 99));
    d.TPumpType->Delete();
    EXPECT_TRUE(d.TPumps->Valor("PumpType").toString().isEmpty());
    // And another program's change, once the lookup table is read again.
    ASSERT_TRUE(
        base->Ejecuta("UPDATE Pump_Type SET Pump_Type_Name = 'Releida' WHERE Pump_Type_ID = 1"));
    d.TPumpType->Refresh();
    // TPumps itself is not refreshed: its lookup must follow the rows that TPumpType has just
    // read.
    ASSERT_TRUE(d.TPumps->Locate("Pump_ID", 1));
    EXPECT_EQ(d.TPumps->Valor("PumpType").toString().trimmed(), "Releida");

    // Setting a lookup field picks the key of that name.
    d.THoses->Edit();
    // The name is not stored in the hose. Writing it searches TGrades and puts the key found, 3
    // for Diesel, into Grade_ID.
    d.THoses->PonValor("Grade", "Diesel");
    EXPECT_EQ(d.THoses->Valor("Grade_ID").toInt(), 3);
    // A name that no grade has is refused with an exception. Cancel then drops the 3 set before it
    // and brings back the hose's own Grade_ID, 1.
    EXPECT_THROW(d.THoses->PonValor("Grade", "Queroseno"), EErrorDatos);
    d.THoses->Cancel();
    EXPECT_EQ(d.THoses->Valor("Grade_ID").toInt(), 1);
}

// ---------------------------------------------------------------------------------------
// Master and detail

TEST_P(DMEnabler, HosesFollowTheCurrentPumpAndANewHoseTakesItsId) {
    // Added before Abre, because a later Refresh would not bring in a row added from outside.
    ASSERT_TRUE(base->Ejecuta(
        "INSERT INTO Pumps (Pump_ID, Pump_Name, Loop_ID) VALUES (5, 'Sin mangueras', 1)"));
    TDME &d = Abre();
    // Watches the model's signals and indexes during the whole test. In Warning mode it logs what
    // it finds and does not fail the test.
    QAbstractItemModelTester tester(d.THoses,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy movidas(d.THoses, &TTabla::filaActualCambiada);

    ASSERT_TRUE(d.TPumps->Locate("Pump_ID", 3));
    EXPECT_EQ(ValoresColumna(d.THoses, "Hose_ID"), QList<int>({6, 7, 8}));
    EXPECT_EQ(d.THoses->RecNo(), 0);
    EXPECT_FALSE(movidas.isEmpty());
    // Takes the hoses off their first row, so that row 0 after the pump changes proves a reset and
    // not a position left as it was.
    d.THoses->Last();
    d.TPumps->Next();
    EXPECT_EQ(ValoresColumna(d.THoses, "Hose_ID"), QList<int>({9, 10}));
    EXPECT_EQ(d.THoses->RecNo(), 0) << "the first hose of the new pump is current";

    // A new hose takes the current pump's id, and is written with it.
    d.TPumps->Prior();
    d.THoses->Insert();
    EXPECT_EQ(d.THoses->Estado(), TEstadoTabla::Insertando);
    EXPECT_EQ(d.THoses->Valor("Pump_ID").toInt(), 3);
    d.THoses->PonValor("Hose_ID", 100);
    d.THoses->PonValor("Grade_ID", 2);
    d.THoses->PonValor("Hose_number", 4);
    // Given as text and stored with two decimals: 12.345 is read back from the database as 12.35.
    d.THoses->PonValor("Volume_Total", "12.345");
    d.THoses->Post();
    EXPECT_EQ(base->Valor("SELECT Pump_ID FROM Hoses WHERE Hose_ID = 100").toInt(), 3);
    EXPECT_DOUBLE_EQ(base->Valor("SELECT Volume_Total FROM Hoses WHERE Hose_ID = 100").toDouble(),
                     12.35);
    EXPECT_EQ(d.THoses->Valor("Grade").toString(), "Premium");
    // Goes away from pump 3 and back, so that its hoses are selected again: the three it had and
    // number 100.
    d.TPumps->First();
    d.TPumps->Locate("PUMP_ID", 3);
    EXPECT_EQ(ValoresColumna(d.THoses, "Hose_ID").size(), 4);
    EXPECT_TRUE(ValoresColumna(d.THoses, "Hose_ID").contains(100));

    // A pump without hoses: nothing shown, and a hose added there is that pump's.
    ASSERT_TRUE(d.TPumps->Locate("Pump_ID", 5));
    EXPECT_EQ(d.THoses->RecordCount(), 0);
    // Rows count from 0, so -1 is what says that there is no current row.
    EXPECT_EQ(d.THoses->RecNo(), -1);
    d.THoses->Insert();
    // The id comes from the master's row, so it is right even where there is no other hose to take
    // it from.
    EXPECT_EQ(d.THoses->Valor("Pump_ID").toInt(), 5);
    d.THoses->PonValor("Hose_ID", 101);
    d.THoses->Post();
    EXPECT_EQ(base->Valor("SELECT Pump_ID FROM Hoses WHERE Hose_ID = 101").toInt(), 5);
}

// ---------------------------------------------------------------------------------------
// Names in another letter case (PostgreSQL also folds the database's names to lower case)

TEST_P(DMEnabler, FieldNamesMatchInAnyLetterCase) {
    TDME &d = Abre();
    EXPECT_EQ(d.TPumps->Valor("pump_NAME").toString().trimmed(), "Bomba 1");
    EXPECT_TRUE(d.TPumps->Locate("PUmp_id", 3));
    // Pump 3 is row 2, as rows count from 0.
    EXPECT_EQ(d.TPumps->RecNo(), 2);
    EXPECT_EQ(d.THoses->Campo("GRADE").Nombre, "Grade");
    EXPECT_FALSE(d.TPumps->Locate("pump_id", 42));
    EXPECT_EQ(d.TPumps->RecNo(), 2) << "a failed search leaves the row where it was";
    // The value is compared without regard to letter case unless the third argument is false, so
    // PREMIUM finds Premium only in the first search.
    EXPECT_TRUE(d.TGrades->Locate("grade_name", "PREMIUM"));
    EXPECT_FALSE(d.TGrades->Locate("grade_name", "PREMIUM", false));
    // IndiceCampo answers an unknown name with -1, whereas Valor throws and names both table and
    // field.
    EXPECT_EQ(d.TPumps->IndiceCampo("nope"), -1);
    try {
        d.TPumps->Valor("nope");
        ADD_FAILURE() << "no exception";
    } catch (const EErrorDatos &e) {
        EXPECT_EQ(e.Texto(), "TPumps: Field 'nope' not found");
    }
    // The profile switch's way: find by key, edit, post.
    ASSERT_TRUE(d.TPumps->Locate("PUmp_id", 2));
    d.TPumps->Edit();
    d.TPumps->PonValor("Pump_profile_id", 2);
    d.TPumps->Post();
    EXPECT_EQ(base->Valor("SELECT Pump_Profile_ID FROM Pumps WHERE Pump_ID = 2").toInt(), 2);
}

// ---------------------------------------------------------------------------------------
// Post and refresh

TEST_P(DMEnabler, PostWritesTheRowAndRefreshReadsTheSnapshotsRowsAgain) {
    TDME &d = Abre();
    d.TPumps->Edit();
    d.TPumps->PonValor("Pump_Name", "Surtidor");
    d.TPumps->Post();
    EXPECT_EQ(d.TPumps->Estado(), TEstadoTabla::Navegando);
    // Read from the database and not from the table, which would show the new name even if nothing
    // had been written.
    EXPECT_EQ(base->Valor("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 1").toString().trimmed(),
              "Surtidor");
    EXPECT_EQ(d.TPumps->Valor("Pump_Description").toString(), "Isla 1 lado A")
        << "other fields untouched";

    ASSERT_TRUE(base->Ejecuta("UPDATE Pumps SET Pump_Name = 'Externa' WHERE Pump_ID = 1"));
    ASSERT_TRUE(base->Ejecuta("INSERT INTO Pumps (Pump_ID, Pump_Name) VALUES (9, 'Nueva')"));
    ASSERT_TRUE(base->Ejecuta("DELETE FROM Hoses WHERE Hose_ID = 2"));
    // Refresh reads again the rows the table already holds. The changed name of pump 1 shows and
    // the deleted hose 2 drops out, but the new pump 9 stays out and the count remains 4.
    d.TPumps->Refresh();
    d.THoses->Refresh();
    EXPECT_EQ(d.TPumps->Valor("Pump_Name").toString().trimmed(), "Externa");
    EXPECT_EQ(d.TPumps->RecordCount(), 4) << "rows added by others do not appear";
    EXPECT_EQ(d.TPumps->RecNo(), 0);
    EXPECT_EQ(ValoresColumna(d.THoses, "Hose_ID"), QList<int>({1, 3}));
}

TEST_P(DMEnabler, RefusedPostLeavesTheRowInEditWithTheUsersValues) {
    TDME &d = Abre();
    ASSERT_EQ(d.THoses->Valor("Hose_ID").toInt(), 1);
    d.THoses->Edit();
    d.THoses->PonValor("Hose_ID", 4); // the key of pump 2's first hose
    d.THoses->PonValor("Hose_number", 7);
    EXPECT_THROW(d.THoses->Post(), EErrorDatos);
    // The text of the refusal is also kept on the table, for a caller that has already handled the
    // exception.
    EXPECT_FALSE(d.THoses->UltimoError().isEmpty());
    // Nothing typed is lost: the table stays in edit with 4 and 7, while the database still has
    // number 1 for hose 1.
    EXPECT_EQ(d.THoses->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(d.THoses->Valor("Hose_ID").toInt(), 4);
    EXPECT_EQ(d.THoses->Valor("Hose_number").toInt(), 7);
    EXPECT_EQ(base->Valor("SELECT Hose_number FROM Hoses WHERE Hose_ID = 1").toInt(), 1);
    EXPECT_THROW(d.THoses->Next(), EErrorDatos) << "moving away posts, and fails the same";
    EXPECT_EQ(d.THoses->RecNo(), 0);
    // Moving to another pump would replace the hoses on show, so the pending hose has to be posted
    // first. The key 4 is refused again, and both tables stay where they were.
    EXPECT_THROW(d.TPumps->Next(), EErrorDatos) << "nor can the master move away from it";
    EXPECT_EQ(d.TPumps->Valor("Pump_ID").toInt(), 1);
    EXPECT_EQ(d.THoses->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(d.THoses->Valor("Hose_ID").toInt(), 4);

    // Corrected, it posts; the connection is usable after the failure.
    d.THoses->PonValor("Hose_ID", 1);
    // The old key removes the clash, and the 7 typed before the first refusal is still there to be
    // written.
    d.THoses->Post();
    EXPECT_EQ(base->Valor("SELECT Hose_number FROM Hoses WHERE Hose_ID = 1").toInt(), 7);

    d.THoses->Insert();
    // Key 5 is taken by a hose of pump 2. It is not among the rows on show, so the refusal has to
    // come from the database.
    d.THoses->PonValor("Hose_ID", 5);
    EXPECT_THROW(d.THoses->Post(), EErrorDatos);
    EXPECT_EQ(d.THoses->Estado(), TEstadoTabla::Insertando);
    // Cancelling an insertion removes the new row altogether, whereas cancelling an edit brings
    // back the row's old values.
    d.THoses->Cancel();
    EXPECT_EQ(ValoresColumna(d.THoses, "Hose_ID"), QList<int>({1, 2, 3}));
}

// ---------------------------------------------------------------------------------------
// The post-pay profile

struct TCasoPerfil {
    const char *nombre;
    QString antes; // statement run before, or empty
    // Calls to InsertaProfilePospago on the same module: a second one must find the first one's
    // row and add nothing.
    int veces;
    QString nombreEsperado;
    int postpagoEsperado;
};

class DMPerfil : public FixtureBD,
                 public ::testing::TestWithParam<std::tuple<TMotor, TCasoPerfil>> {
protected:
    void SetUp() override { PreparaBase(std::get<0>(GetParam())); }
    void TearDown() override { Libera(); }
};

TEST_P(DMPerfil, InsertsPospagoOnlyWhenMissing) {
    const TCasoPerfil &caso = std::get<1>(GetParam());
    if (!caso.antes.isEmpty()) {
        // Runs before Abre, so the module meets a profile 2 that it did not make.
        ASSERT_TRUE(base->Ejecuta(caso.antes));
    }
    TDME &d = Abre();
    for (int i = 0; i < caso.veces; ++i)
        d.InsertaProfilePospago();
    EXPECT_THAT(Mensajes(), ::testing::IsEmpty());
    EXPECT_EQ(base->Valor("SELECT COUNT(*) FROM pump_profile WHERE pump_profile_id = 2").toInt(),
              1);
    EXPECT_EQ(base->Valor("SELECT Pump_Profile_name FROM pump_profile WHERE pump_profile_id = 2")
                  .toString(),
              caso.nombreEsperado);
    EXPECT_EQ(
        base->Valor("SELECT allow_postpay FROM pump_profile WHERE pump_profile_id = 2").toInt(),
        caso.postpagoEsperado);
    // Two in all: number 2 and the one the database already had, so the insert added no row under
    // another key either.
    EXPECT_EQ(base->Valor("SELECT COUNT(*) FROM pump_profile").toInt(), 2);
}

// Presente puts in its own profile 2 first, and its name Otro and its 0 must survive: an existing
// row is neither overwritten nor corrected. The other two cases start without the row and end with
// the same single Pospago.
const TCasoPerfil CasosPerfil[] = {
    {"Ausente", {}, 1, "Pospago", 1},
    {"AusenteDosVeces", {}, 2, "Pospago", 1},
    {"Presente", "INSERT INTO pump_profile VALUES (2, 'Otro', 0)", 1, "Otro", 0},
};

INSTANTIATE_TEST_SUITE_P(Casos, DMPerfil,
                         ::testing::Combine(::testing::Values(TMotor::Sqlite, TMotor::Postgres),
                                            ::testing::ValuesIn(CasosPerfil)),
                         [](const auto &info) {
                             return NombreMotor(std::get<0>(info.param)) + "_" +
                                    std::get<1>(info.param).nombre;
                         });

TEST_P(DMEnabler, FailedProfileInsertIsShownAndGoesNoFurther) {
    // None of the nine tables needs pump_profile, so they open without a report and the single
    // dialog expected below is the insert's.
    ASSERT_TRUE(base->Ejecuta("DROP TABLE pump_profile"));
    TDME &d = Abre();
    EXPECT_NO_THROW(d.InsertaProfilePospago());
    ASSERT_EQ(dialogos.Vistos.size(), 1);
    // The space at the end belongs to the message, as the error's text follows it directly.
    const QString prefijo = "Error insertando profile Pospago ";
    EXPECT_THAT(dialogos.Vistos[0].texto.toStdString(), StartsWith(prefijo.toStdString()));
    EXPECT_GT(dialogos.Vistos[0].texto.size(), prefijo.size()) << "followed by the error's text";
    EXPECT_THAT(dialogos.Vistos[0].texto.toStdString(), HasSubstr("pump_profile"));
}

// ---------------------------------------------------------------------------------------
// The login

TEST_P(DMEnabler, WillConnectHandsInTheLoginSettingsAtEveryConnect) {
    TDME &d = Abre();
    // The x is a marker: the handler gets the connection string by reference and must hand it back
    // unchanged.
    QString cadena = "x", usuario, clave;
    TOpcionConexion opciones = TOpcionConexion::SinEspecificar;
    TEstadoEvento estado = TEstadoEvento::Ok;
    // The handler is called directly, with the variable changed between the calls. It must read
    // the environment each time, so the second call gives segunda and not a password kept from the
    // first.
    qputenv(VariableClaveBD, "primera");
    d.ADOEnablerWillConnect(d.ADOEnabler, cadena, usuario, clave, opciones, estado);
    EXPECT_EQ(usuario, base->Ajustes().Usuario);
    EXPECT_EQ(clave, "primera");
    qputenv(VariableClaveBD, "segunda");
    d.ADOEnablerWillConnect(d.ADOEnabler, cadena, usuario, clave, opciones, estado);
    EXPECT_EQ(clave, "segunda");
    EXPECT_EQ(cadena, "x");
    EXPECT_EQ(estado, TEstadoEvento::Ok);
    // The driver was not asked to keep the password after connecting.
    EXPECT_TRUE(d.ADOEnabler->BaseDatos().password().isEmpty());

    // The command time-out, as each engine offers it.
    QSqlQuery q(d.ADOEnabler->BaseDatos());
    ASSERT_TRUE(
        q.exec(GetParam() == TMotor::Sqlite ? "PRAGMA busy_timeout" : "SHOW statement_timeout"));
    ASSERT_TRUE(q.next());
    // Thirty seconds on both engines, each in its own form: SQLite answers in milliseconds and
    // PostgreSQL with a unit. SQLite's limit covers only the wait for a lock, PostgreSQL's the run
    // of a whole statement.
    EXPECT_EQ(q.value(0).toString(), GetParam() == TMotor::Sqlite ? "30000" : "30s");
}

// PostgreSQL only, since a SQLite file has no login to refuse.
class DMLogin : public FixtureBD, public ::testing::Test {
protected:
    void SetUp() override { PreparaBase(TMotor::Postgres); }
    void TearDown() override { Libera(); }
};

TEST_F(DMLogin, RefusedLoginReportsTheConnectionAndEachTable) {
    // Set before Abre, because the password is taken from the environment while the module
    // connects.
    qputenv(VariableClaveBD, "not-the-password");
    TDME &d = Abre();
    EXPECT_FALSE(d.ADOEnabler->Connected());
    for (TTabla *t : Tablas(d))
        EXPECT_FALSE(t->Active());
    ASSERT_EQ(dialogos.Vistos.size(), 10);
    for (const TDialogoVisto &v : dialogos.Vistos) {
        EXPECT_THAT(v.texto.toStdString(), HasSubstr("password authentication failed"));
        // Each dialog carries the server's reason, but the password that was tried must not appear
        // on the screen.
        EXPECT_THAT(v.texto.toStdString(), ::testing::Not(HasSubstr("not-the-password")));
    }
}

TEST(DMOdbc, SqlServerTakesTheProfileCommandAsWritten) {
    TDialogosGuion dialogos; // no ODBC driver here: the failed connects are reported
    TAjustesBD ajustes;
    ajustes.Driver = "QODBC";
    ajustes.Servidor = "127.0.0.1";
    ajustes.Puerto = 1;
    // Built directly, without a fixture or a server to reach: the command's text is set even
    // though the connection fails, so it can be checked here.
    TDME d(ajustes);
    // The whole text is compared, line breaks and tab included. The check for profile 2 and the
    // insert go to the server as one command.
    EXPECT_EQ(d.ADOQInsertProfilePospago->Texto(),
              "if not exists (select pump_profile_id from pump_profile where pump_profile_id=2)\n"
              "insert pump_profile (pump_profile_id,Pump_Profile_name,allow_postpay) values\n"
              "\t(2,'Pospago',1)");
    EXPECT_EQ(dialogos.Vistos.size(), 10);
}

// Without this the TEST_P bodies of DMEnabler would not run at all; DMEsquema and DMPerfil name
// their engines in instantiations of their own.
INSTANTIATE_TEST_SUITE_P(Motores, DMEnabler, ::testing::Values(TMotor::Sqlite, TMotor::Postgres),
                         NombreParametro);

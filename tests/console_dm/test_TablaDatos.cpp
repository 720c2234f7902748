// The table class as the grids, navigators and QDataWidgetMapper drive it.
#include "FixtureBD.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gmock/gmock.h>

// Opens the data module on an SQLite database for each test, so the tests work on real tables and
// can check the stored rows through base.
class TablaDatos : public FixtureBD, public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBase(TMotor::Sqlite);
        // A fatal assertion inside PreparaBase returns from that function alone, so the failure
        // has to be asked for before opening a module with no database.
        if (!HasFatalFailure())
            Abre();
    }
    void TearDown() override { Libera(); }
};

// What a cell editor hands to setData, and what the field makes of it.
struct TCasoValor {
    const char *campo; // of TGlobalSet
    QVariant entrada;
    bool aceptado;
    QVariant guardado; // when accepted; invalid for no value
    const char *error; // part of the refusal's text
};

TEST_F(TablaDatos, CellTextsAreConvertedToTheFieldOrRefused) {
    // The limits are tried from both sides. 32768 and 2147483648 are one above the 16-bit and
    // 32-bit ranges. 0.1234 loses its fourth decimal and 12 fits, but 100 has one digit too many
    // before the point. Text is measured in UTF-16 units: 41 plain letters are cut to 40, and 38
    // letters plus a pair make exactly 40. 39 plus a pair make 41, where a cut would split the
    // pair, so the text is refused, as is half a pair on its own.
    const TCasoValor casos[] = {
        {"Tank_gauge_type", QString("9"), true, 9, ""},
        {"Tank_gauge_type", QString(" 6 "), true, 6, ""},
        {"Tank_gauge_type", QString("-32768"), true, -32768, ""},
        {"Tank_gauge_type", QString(""), true, QVariant(), ""},
        {"Tank_gauge_type", QString("x"), false, {}, "'x' is not a valid integer value"},
        {"Tank_gauge_type", QString("1.5"), false, {}, "is not a valid integer value"},
        {"Tank_gauge_type", QString("32768"), false, {}, "The allowed range is -32768 to 32767"},
        {"Site_ID", QString("2147483648"), false, {}, "The allowed range"},
        {"Minimum_Del_Volume", QString("0.1234"), true, 0.123, ""},
        {"Minimum_Del_Volume", QString("12"), true, 12.0, ""},
        {"Minimum_Del_Volume", QString("100"), false, {}, "is not a valid value"},
        {"Minimum_Del_Volume", QString("abc"), false, {}, "is not a valid BCD value"},
        {"Tank_gauge_pars", QString(41, QLatin1Char('p')), true, QString(40, QLatin1Char('p')), ""},
        // A character outside the basic plane takes two of the field's 40.
        {"Tank_gauge_pars", QString(38, QLatin1Char('p')) + QString::fromUtf8("\xF0\x9F\x98\x80"),
         true, QString(38, QLatin1Char('p')) + QString::fromUtf8("\xF0\x9F\x98\x80"), ""},
        {"Tank_gauge_pars",
         QString(39, QLatin1Char('p')) + QString::fromUtf8("\xF0\x9F\x98\x80"),
         false,
         {},
         "is too long for field 'Tank_gauge_pars': at most 40 characters"},
        {"Tank_gauge_pars",
         QString(3, QLatin1Char('p')) + QChar(0xD83D),
         false,
         {},
         "is not a valid value for field 'Tank_gauge_pars'"},
    };
    TTabla *t = dme->TGlobalSet;
    // A refusal shows in two ways: setData returns false, and this signal carries the text for the
    // user as its first argument.
    QSignalSpy errores(t, &TTabla::errorDeEdicion);
    for (const TCasoValor &c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " <- " + c.entrada.toString().toStdString());
        const int col = t->IndiceCampo(c.campo);
        ASSERT_GE(col, 0);
        // Kept to prove that a refused text leaves the field as it was.
        const QVariant antes = t->Valor(c.campo);
        errores.clear();
        EXPECT_EQ(t->setData(t->index(0, col), c.entrada), c.aceptado);
        EXPECT_EQ(t->Estado(), c.aceptado ? TEstadoTabla::Editando : TEstadoTabla::Navegando)
            << "typing a value the field takes puts the table into edit";
        if (c.aceptado) {
            if (c.guardado.isValid()) {
                // Decimals are compared with a small tolerance, since the text and the expected
                // number may differ in the last bits.
                if (c.guardado.metaType().id() == QMetaType::Double)
                    EXPECT_DOUBLE_EQ(t->Valor(c.campo).toDouble(), c.guardado.toDouble());
                else
                    EXPECT_EQ(t->Valor(c.campo), c.guardado);
            } else {
                // Empty text in a number field means no value, not zero.
                EXPECT_TRUE(t->Valor(c.campo).isNull());
            }
            EXPECT_TRUE(errores.isEmpty());
        } else {
            EXPECT_EQ(t->Valor(c.campo), antes) << "the field keeps its value";
            ASSERT_EQ(errores.size(), 1);
            EXPECT_THAT(errores[0][0].toString().toStdString(), ::testing::HasSubstr(c.error));
        }
        // Drops the accepted value so that the next case starts from the stored row and in
        // browsing state.
        t->Cancel();
    }
}

TEST_F(TablaDatos, TypedValuesRoundTripThroughTheDatabase) {
    TTabla *t = dme->TGlobalSet;
    // The three cells belong to one row, so they gather in a single edit that one Post writes.
    ASSERT_TRUE(t->setData(t->index(0, t->IndiceCampo("Tank_gauge_type")), QString("9")));
    ASSERT_TRUE(t->setData(t->index(0, t->IndiceCampo("Tank_gauge_pars")), QString("COM3,9600")));
    ASSERT_TRUE(t->setData(t->index(0, t->IndiceCampo("Minimum_Del_Volume")), QString("0.125")));
    t->Post();
    EXPECT_EQ(base->Valor("SELECT Tank_gauge_type FROM Global_Settings").toInt(), 9);
    EXPECT_EQ(base->Valor("SELECT Tank_gauge_pars FROM Global_Settings").toString(), "COM3,9600");
    // 0.125 uses all three decimals the field keeps and is exact in binary, so nothing is rounded
    // on the way.
    EXPECT_DOUBLE_EQ(base->Valor("SELECT Minimum_Del_Volume FROM Global_Settings").toDouble(),
                     0.125);
    // Clearing the cell must reach the database as NULL.
    ASSERT_TRUE(t->setData(t->index(0, t->IndiceCampo("Tank_gauge_type")), QString("")));
    t->Post();
    EXPECT_TRUE(base->Valor("SELECT Tank_gauge_type FROM Global_Settings").isNull());
    EXPECT_EQ(t->data(t->index(0, t->IndiceCampo("Minimum_Del_Volume"))).toString(), "0.125");

    // A mapper submitting what it shows changes nothing.
    for (const char *campo :
         {"Minimum_Del_Volume", "Tank_gauge_pars", "Tank_gauge_type", "Site_ID"}) {
        const QModelIndex celda = t->index(0, t->IndiceCampo(campo));
        // setData accepts the unchanged value but must not start an edit, or merely leaving a form
        // would mark the row as changed. Tank_gauge_type is null by now, so a null field is
        // covered too.
        EXPECT_TRUE(t->setData(celda, t->data(celda, Qt::EditRole)));
        EXPECT_EQ(t->Estado(), TEstadoTabla::Navegando) << campo;
    }
}

TEST_F(TablaDatos, NavigatorOperationsKeepStateAndRowsConsistent) {
    TTabla *t = dme->TPumps;
    // Watches the model's signals and indexes during everything below. In this mode it logs a
    // broken rule as a warning and does not fail the test.
    QAbstractItemModelTester tester(t, QAbstractItemModelTester::FailureReportingMode::Warning);
    QSignalSpy movidas(t, &TTabla::filaActualCambiada);

    EXPECT_THROW(t->PonValor("Pump_Name", "x"), EErrorDatos) << "not in edit";
    t->Last();
    // RecNo counts from 0, so 3 is the last of four pumps. Next there, and Prior on the first row,
    // leave the cursor where it is.
    EXPECT_EQ(t->RecNo(), 3);
    t->Next();
    EXPECT_EQ(t->RecNo(), 3);
    t->First();
    t->Prior();
    EXPECT_EQ(t->RecNo(), 0);
    EXPECT_FALSE(movidas.isEmpty());

    // Edit and cancel restores the row.
    t->Edit();
    t->PonValor("Pump_Name", "Cambiada");
    t->Cancel();
    EXPECT_EQ(t->Valor("Pump_Name").toString(), "Bomba 1");
    EXPECT_EQ(t->Estado(), TEstadoTabla::Navegando);

    // An inserted row left untouched is dropped when the user moves on.
    t->MueveA(2);
    t->Insert();
    // The new row takes position 2 and pushes pump 3 down to position 3.
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->RecordCount(), 5);
    t->Next();
    EXPECT_EQ(t->RecordCount(), 4);
    // Once the empty row is gone, position 2 is pump 3 again, and Next goes on from there to pump
    // 4.
    EXPECT_EQ(t->Valor("Pump_ID").toInt(), 4);

    // Editing a cell of another row moves there, posting the pending edit first.
    t->First();
    ASSERT_TRUE(t->setData(t->index(0, t->IndiceCampo("Pump_Name")), QString("Uno")));
    ASSERT_TRUE(t->setData(t->index(1, t->IndiceCampo("Pump_Name")), QString("Dos")));
    EXPECT_EQ(t->RecNo(), 1);
    // No Post has been called yet: moving to the second row wrote the first one.
    EXPECT_EQ(base->Valor("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 1").toString(), "Uno");
    t->Post();
    EXPECT_EQ(base->Valor("SELECT Pump_Name FROM Pumps WHERE Pump_ID = 2").toString(), "Dos");

    // Delete removes the row from the database at once.
    ASSERT_TRUE(t->Locate("Pump_ID", 4));
    t->Delete();
    EXPECT_EQ(t->RecordCount(), 3);
    // The last row was deleted, so the cursor falls back to the new last one, position 2 of three
    // rows.
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(base->Valor("SELECT COUNT(*) FROM Pumps WHERE Pump_ID = 4").toInt(), 0);

    // A row deleted by someone else cannot be written.
    ASSERT_TRUE(base->Ejecuta("DELETE FROM Pumps WHERE Pump_ID = 3"));
    // The table still shows the row, because it has not read the database since.
    ASSERT_TRUE(t->Locate("Pump_ID", 3));
    t->Edit();
    t->PonValor("Pump_Name", "Fantasma");
    EXPECT_THROW(t->Post(), EErrorDatos);
    // The failed post keeps the edit, so the user loses nothing; Cancel is what ends it.
    EXPECT_EQ(t->Estado(), TEstadoTabla::Editando);
    t->Cancel();
}

TEST_F(TablaDatos, EditOnAnEmptyTableInserts) {
    // The hose table shows the hoses of the current pump. Pump 4 has two, hose 10 among them, so
    // the two deletes below empty the table while other pumps keep theirs.
    ASSERT_TRUE(dme->TPumps->Locate("Pump_ID", 4));
    TTabla *h = dme->THoses;
    ASSERT_TRUE(h->Locate("Hose_ID", 10));
    h->Delete();
    h->Delete();
    EXPECT_TRUE(h->IsEmpty());
    EXPECT_THROW(h->Delete(), EErrorDatos);
    h->Edit();
    // With no row to change, Edit starts a new one. Its Pump_ID still comes from the current pump,
    // as there is no other hose to take it from.
    EXPECT_EQ(h->Estado(), TEstadoTabla::Insertando);
    EXPECT_EQ(h->Valor("Pump_ID").toInt(), 4);
}

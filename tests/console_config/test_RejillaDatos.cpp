// The grid's own model and its widths: consistent through every change of its table's
// rows, widths that suit the fields.
#include "Interaccion.h"
#include "tests/console_dm/FixtureBD.h"

#include <QAbstractItemModelTester>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <QWidget>
#include <gmock/gmock.h>

namespace {

// Global because a Qt message handler is a plain function and cannot carry state of its own. The
// test that uses it clears it first.
QStringList GAvisos;

// What the model tester and the item-model base class report about a faulty model.
void AnotaAviso(QtMsgType, const QMessageLogContext &contexto, const QString &texto) {
    // The category pointer may be null, so an empty text stands in for it. Messages from other
    // sources are dropped, not passed on, while this handler is installed.
    if (QLatin1String(contexto.category ? contexto.category : "") ==
            QLatin1String("qt.modeltest") ||
        texto.contains(QLatin1String("QAbstractItemModel")))
        GAvisos << texto;
}

} // namespace

TEST(AnchoPorOmision, SuitsTheFieldOrTheTitleWhicheverIsWider) {
    // The braces matter: with QFont() in their place this line would declare a function instead of
    // a QFontMetrics object.
    const QFontMetrics fm(QFont{});
    auto campo = [](TTipoCampo tipo, int tamano) {
        TCampo c;
        c.Nombre = QStringLiteral("C");
        c.Tipo = tipo;
        c.Tamano = tamano;
        return c;
    };
    // Size 0 goes with a numeric type here; the text types below carry their length in characters.
    // One-letter titles in the first comparison leave the fields themselves to decide the widths.
    const TCampo corto = campo(TTipoCampo::Smallint, 0);
    const TCampo texto = campo(TTipoCampo::NChar, 30);
    // At 320 characters this field would need far more than a screen column if its width simply
    // followed its size. The last check caps it at 40 average characters plus 10 pixels.
    const TCampo largo = campo(TTipoCampo::NVarchar, 320);
    EXPECT_LT(AnchoPorOmision(&corto, QStringLiteral("N"), fm),
              AnchoPorOmision(&texto, QStringLiteral("T"), fm));
    // A long title widens a narrow field's column.
    const QString titulo = QStringLiteral("Un titulo bastante largo");
    // Strictly greater, so the title has some room left beside it and does not just fit.
    EXPECT_GT(AnchoPorOmision(&corto, titulo, fm), fm.horizontalAdvance(titulo));
    // Very long texts stay within reach.
    EXPECT_LE(AnchoPorOmision(&largo, QStringLiteral("H"), fm), 40 * fm.averageCharWidth() + 10);
}

// Two grids over a master and its detail: moving in the pumps grid changes the rows of the hoses
// grid. The hoses grid also has a column for "Nada", which no field backs, so the tests can see
// how such a column behaves.
class Rejilla : public FixtureBD, public ::testing::Test {
protected:
    void SetUp() override {
        PreparaBase(TMotor::Sqlite);
        if (HasFatalFailure())
            return;
        Abre();
        auto *caja = new QVBoxLayout(&pagina);
        bombas = new TDBGrid(&pagina);
        mangueras = new TDBGrid(&pagina);
        caja->addWidget(bombas);
        caja->addWidget(mangueras);
        bombas->PonDataSource(dme->DSPumps,
                              {{"Pump_ID", "ID"}, {"Loop", "Puerto"}, {"Pump_Name", "Nombre"}});
        mangueras->PonDataSource(dme->DSHoses,
                                 {{"Hose_ID", "Id"}, {"Grade", "Producto"}, {"Nada", "Sin campo"}});
        pagina.show();
    }
    void TearDown() override {
        delete bombas;
        delete mangueras;
        Libera();
    }
    QWidget pagina;
    TDBGrid *bombas = nullptr;
    TDBGrid *mangueras = nullptr;
};

TEST_F(Rejilla, ModelStaysConsistentThroughRowChangesOfItsTable) {
    GAvisos.clear();
    // Installed before the testers exist and put back after their block ends, so whatever they
    // report in between lands in GAvisos. Restoring it before the expectations keeps later
    // messages on their usual path.
    const auto anterior = qInstallMessageHandler(AnotaAviso);
    {
        // The testers listen to the model's signals and recheck its structure after each change.
        // In Warning mode a fault becomes a logged message, which the handler above collects.
        QAbstractItemModelTester t1(bombas->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
        QAbstractItemModelTester t2(mangueras->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Warning);
        // Insert and leave, insert and cancel, move the master, delete, refresh.
        QTest::keyClick(bombas, Qt::Key_Insert);
        // Leaving the untouched new row drops it. The next three keys go to the last row, append
        // another one below it and cancel that, so the pump count ends where it began.
        VeACelda(bombas, 2, "Nombre");
        QTest::keyClick(bombas, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(bombas, Qt::Key_Down);
        QTest::keyClick(bombas, Qt::Key_Escape);
        VeACelda(bombas, 1, "ID");
        QTest::keyClick(mangueras, Qt::Key_Insert);
        // Moving the master while a hose is being inserted: the new hose is dropped and the
        // detail's rows are replaced, which is the hardest change for the second tester.
        VeACelda(bombas, 0, "ID");
        // The answer must be set before Ctrl+Delete, because the question is asked while that key
        // is handled.
        dialogos.RespondePregunta(true);
        VeACelda(mangueras, 1, "Id");
        QTest::keyClick(mangueras, Qt::Key_Delete, Qt::ControlModifier);
        dme->TPumps->Refresh();
        dme->THoses->Refresh();
    }
    qInstallMessageHandler(anterior);
    EXPECT_THAT(GAvisos, ::testing::IsEmpty());
    EXPECT_EQ(bombas->model()->rowCount(), 4);
    // Pump 1 has three hoses and one was deleted, so 2 remain after the refresh.
    EXPECT_EQ(mangueras->model()->rowCount(), 2);
    EXPECT_EQ(bombas->currentIndex().row(), dme->TPumps->RecNo());
}

TEST_F(Rejilla, ColumnWithoutFieldShowsNothingAndCannotBeEdited) {
    const int c = Columna(mangueras, "Sin campo");
    EXPECT_EQ(mangueras->model()->headerData(c, Qt::Horizontal).toString(),
              QStringLiteral("Sin campo"));
    // An invalid variant, not an empty text: there is no value at all behind this cell.
    EXPECT_FALSE(mangueras->model()->index(0, c).data().isValid());
    EXPECT_FALSE(mangueras->model()->flags(mangueras->model()->index(0, c)) & Qt::ItemIsEditable);
    VeACelda(mangueras, 0, "Sin campo");
    QTest::keyClick(mangueras, Qt::Key_F2);
    EXPECT_EQ(mangueras->Delegado()->EditorAbierto(), nullptr);
    // Trying to edit the cell must not put the table into edit either, or the row would be left
    // waiting for a post with nothing changed.
    EXPECT_EQ(dme->THoses->Estado(), TEstadoTabla::Navegando);
}

TEST_F(Rejilla, RowIndicatorMarksTheCurrentRowAndItsState) {
    auto marca = [this](int fila) {
        return bombas->model()->headerData(fila, Qt::Vertical).toString();
    };
    EXPECT_EQ(marca(0), MarcaIndicador(TEstadoTabla::Navegando));
    EXPECT_EQ(marca(1), QString());
    EscribeEnCelda(bombas, 1, "Nombre", QStringLiteral("X"), false);
    EXPECT_EQ(marca(0), QString());
    EXPECT_EQ(marca(1), MarcaIndicador(TEstadoTabla::Editando));
    // Two Escapes are needed: the first goes to the open editor and closes it, the second goes to
    // the grid and cancels the row's edit.
    QTest::keyClick(bombas->Delegado()->EditorAbierto(), Qt::Key_Escape);
    QTest::keyClick(bombas, Qt::Key_Escape);
    EXPECT_EQ(marca(1), MarcaIndicador(TEstadoTabla::Navegando));
    QTest::keyClick(bombas, Qt::Key_Insert);
    EXPECT_EQ(marca(1), MarcaIndicador(TEstadoTabla::Insertando));
    // The two marks have to differ, otherwise the checks above could not tell an edited row from a
    // new one.
    EXPECT_NE(MarcaIndicador(TEstadoTabla::Insertando), MarcaIndicador(TEstadoTabla::Editando));
}

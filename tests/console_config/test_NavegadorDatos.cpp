// The navigator: which buttons can act in each state of its table, and what pressing
// them does to the table and the database, on SQLite and on PostgreSQL.
#include "Interaccion.h"
#include "tests/console_dm/FixtureBD.h"

#include <QVBoxLayout>
#include <QWidget>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Turns a set of button flags into one character per button, in the order of TBotonNavegador, so a
// whole state compares as one string. With only Insert, Edit and Refresh set it gives
// "----I-E--R", the same form that Habilitados builds from the real buttons. The literal holds ten
// letters, so NumBotonesNavegador must not exceed that.
std::string Letras(const TBotonesNavegador &b) {
    const char letras[] = "FPNLIDESCR";
    std::string s;
    for (int i = 0; i < NumBotonesNavegador; ++i)
        s += b[i] ? letras[i] : '-';
    return s;
}

} // namespace

TEST(BotonesHabilitados, FollowTheTableStateAndPosition) {
    using E = TEstadoTabla;
    // Each case gives whether the table is open, its state, the zero-based current row (-1 for
    // none) and the row count. In the middle of three rows, row 1 has neighbours on both sides, so
    // F, P, N and L are all on; at row 2 of 3 nothing follows, so N and L go off.
    struct Caso {
        const char *nombre;
        TSituacionTabla situacion;
        const char *esperado;
    } casos[] = {
        {"closed", {false, E::Inactiva, -1, 0}, "----------"},
        {"empty", {true, E::Navegando, -1, 0}, "----I-E--R"},
        {"one row", {true, E::Navegando, 0, 1}, "----IDE--R"},
        {"first of three", {true, E::Navegando, 0, 3}, "--NLIDE--R"},
        {"middle of three", {true, E::Navegando, 1, 3}, "FPNLIDE--R"},
        {"last of three", {true, E::Navegando, 2, 3}, "FP--IDE--R"},
        {"editing the middle", {true, E::Editando, 1, 3}, "FPNLID-SCR"},
        {"inserting into an empty table", {true, E::Insertando, 0, 1}, "----ID-SCR"},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(Letras(BotonesHabilitados(c.situacion)), c.esperado) << c.nombre;
}

// A navigator and a grid on the ports, as a page lays them out.
class Navegador : public FixtureBD, public ::testing::TestWithParam<TMotor> {
protected:
    // A fatal failure or a skip inside PreparaBase only ends that call, so it must be checked here
    // before the tables are used. Abre comes before the controls because they are given dme's data
    // source. The page is shown because Pulsa asserts that a button is visible before it clicks.
    void SetUp() override {
        PreparaBase(GetParam());
        if (HasFatalFailure() || IsSkipped())
            return;
        Abre();
        auto *caja = new QVBoxLayout(&pagina);
        navegador = new TDBNavigator(&pagina);
        rejilla = new TDBGrid(&pagina);
        caja->addWidget(navegador);
        caja->addWidget(rejilla);
        navegador->PonDataSource(dme->DSLoops);
        rejilla->PonDataSource(
            dme->DSLoops, {{"Loop_ID", "ID"}, {"Port_Name", "Nombre"}, {"protocol", "protocolo"}});
        pagina.resize(500, 300);
        pagina.show();
    }
    // Both controls go before Libera, so neither is alive during that call. Deleting a child also
    // takes it out of pagina, whose own destructor runs later and so does not delete it twice.
    // After an early return from SetUp both pointers are still null and the deletes do nothing.
    void TearDown() override {
        delete navegador;
        delete rejilla;
        Libera();
    }
    // Counts in the database itself, not in the rows the table has read, so a test can tell a
    // stored change from one that is only shown.
    int FilasEnBase() const {
        return base->Valor(QStringLiteral("select count(*) from Loops")).toInt();
    }

    QWidget pagina;
    TDBNavigator *navegador = nullptr;
    TDBGrid *rejilla = nullptr;
};

TEST_P(Navegador, ButtonsFollowMovesAndEditing) {
    EXPECT_EQ(Habilitados(navegador), "--NLIDE--R");
    Pulsa(navegador, TBotonNavegador::Last);
    // RecNo counts from zero, so the last of the two ports is row 1.
    EXPECT_EQ(dme->TLoops->RecNo(), 1);
    EXPECT_EQ(rejilla->currentIndex().row(), 1); // one current row for both
    EXPECT_EQ(Habilitados(navegador), "FP--IDE--R");

    EscribeEnCelda(rejilla, 1, "Nombre", QStringLiteral("COM7"), false);
    // Typing alone puts the table into edit.
    EXPECT_EQ(dme->TLoops->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(Habilitados(navegador), "FP--ID-SCR");
    // The cell editor is still open here. The query below finds COM7 only if the pending text goes
    // into the row before the row is written.
    Pulsa(navegador, TBotonNavegador::Post);
    EXPECT_EQ(dme->TLoops->Estado(), TEstadoTabla::Navegando);
    EXPECT_EQ(
        base->Valor(QStringLiteral("select Port_Name from Loops where Loop_ID = 2")).toString(),
        QStringLiteral("COM7"));
    EXPECT_THAT(Mensajes(), ::testing::IsEmpty());
}

TEST_P(Navegador, CancelDropsTheTypedTextAndTheChange) {
    EscribeEnCelda(rejilla, 0, "Nombre", QStringLiteral("COM9"), false);
    Pulsa(navegador, TBotonNavegador::Cancel);
    EXPECT_EQ(dme->TLoops->Estado(), TEstadoTabla::Navegando);
    EXPECT_EQ(Celda(rejilla, 0, "Nombre"), QStringLiteral("COM1"));
    EXPECT_EQ(rejilla->Delegado()->EditorAbierto(), nullptr);
}

TEST_P(Navegador, DeleteAsksFirstAndOnlyOkDeletes) {
    // The refusal comes first, while the row is still there to be asked about. With two ports the
    // count stays at 2 after the first pass and drops to 1 after the second.
    for (const bool ok : {false, true}) {
        const int antes = FilasEnBase();
        // Emptied on each pass so that the size check and Vistos[0] speak of this question alone.
        dialogos.Vistos.clear();
        dialogos.RespondePregunta(ok);
        Pulsa(navegador, TBotonNavegador::Delete);
        ASSERT_EQ(dialogos.Vistos.size(), 1);
        EXPECT_EQ(Texto(dialogos.Vistos[0].texto), "Delete record?");
        EXPECT_EQ(dialogos.Vistos[0].tipo, QStringLiteral("Pregunta"));
        EXPECT_EQ(FilasEnBase(), ok ? antes - 1 : antes) << "answer " << ok;
        EXPECT_EQ(rejilla->model()->rowCount(), FilasEnBase());
    }
}

TEST_P(Navegador, DeletingARowAnotherProgramDeletedIsReportedAndTheRowStays) {
    // Deletes the row behind the table's back: the grid still holds it, so the navigator's delete
    // finds nothing to remove in the database. Two dialogs follow, the question and then the
    // error, and the grid keeps its 2 rows although only 1 is stored.
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("delete from Loops where Loop_ID = 1")));
    dialogos.RespondePregunta(true);
    Pulsa(navegador, TBotonNavegador::Delete);
    ASSERT_EQ(dialogos.Vistos.size(), 2);
    EXPECT_EQ(dialogos.Vistos[1].icono, TIconoMensaje::Error);
    EXPECT_FALSE(dialogos.Vistos[1].texto.trimmed().isEmpty());
    EXPECT_EQ(rejilla->model()->rowCount(), 2);
    EXPECT_EQ(Celda(rejilla, 0, "Nombre"), QStringLiteral("COM1"));
}

TEST_P(Navegador, RefusedPostShowsTheServersTextAndKeepsTheRowInInsert) {
    Pulsa(navegador, TBotonNavegador::Insert);
    EXPECT_EQ(dme->TLoops->Estado(), TEstadoTabla::Insertando);
    // The new row's place is taken from the table, not assumed, since the later cell edits must
    // land on that row.
    const int fila = dme->TLoops->RecNo();
    EscribeEnCelda(rejilla, fila, "ID", QStringLiteral("1")); // a key that is taken
    EscribeEnCelda(rejilla, fila, "Nombre", QStringLiteral("COM9"));
    Pulsa(navegador, TBotonNavegador::Post);

    ASSERT_EQ(dialogos.Vistos.size(), 1);
    EXPECT_EQ(dialogos.Vistos[0].icono, TIconoMensaje::Error);
    EXPECT_FALSE(dialogos.Vistos[0].texto.trimmed().isEmpty());
    EXPECT_EQ(dme->TLoops->Estado(), TEstadoTabla::Insertando);
    EXPECT_EQ(Celda(rejilla, fila, "ID"), QStringLiteral("1"));
    EXPECT_EQ(Celda(rejilla, fila, "Nombre"), QStringLiteral("COM9"));
    EXPECT_EQ(FilasEnBase(), 2);

    // Corrected, it goes in.
    EscribeEnCelda(rejilla, fila, "ID", QStringLiteral("9"));
    Pulsa(navegador, TBotonNavegador::Post);
    // Still the one dialog from the refused attempt, so the second Post raised none. Vistos is not
    // cleared between the two.
    EXPECT_EQ(dialogos.Vistos.size(), 1);
    EXPECT_EQ(
        base->Valor(QStringLiteral("select Port_Name from Loops where Loop_ID = 9")).toString(),
        QStringLiteral("COM9"));
}

TEST_P(Navegador, RefreshReadsAnotherProgramsChangeAndReportsAFailure) {
    ASSERT_TRUE(
        base->Ejecuta(QStringLiteral("update Loops set Port_Name = 'COM5' where Loop_ID = 1")));
    // The grid shows the rows as they were read; a change made outside is not seen until Refresh.
    EXPECT_EQ(Celda(rejilla, 0, "Nombre"), QStringLiteral("COM1"));
    Pulsa(navegador, TBotonNavegador::Refresh);
    EXPECT_EQ(Celda(rejilla, 0, "Nombre"), QStringLiteral("COM5"));
    EXPECT_THAT(Mensajes(), ::testing::IsEmpty());

    ASSERT_TRUE(base->Ejecuta(QStringLiteral("drop table Loops")));
    Pulsa(navegador, TBotonNavegador::Refresh);
    ASSERT_EQ(dialogos.Vistos.size(), 1);
    EXPECT_EQ(dialogos.Vistos[0].icono, TIconoMensaje::Error);
    // The first letter is left out because PostgreSQL folds unquoted names to lower case and
    // reports "loops", while SQLite repeats the name as written, "Loops".
    EXPECT_THAT(Texto(dialogos.Vistos[0].texto), HasSubstr("oops")); // names the table
    // A refresh that fails must leave the rows read before it, so the value from the earlier good
    // refresh is still shown.
    EXPECT_EQ(Celda(rejilla, 0, "Nombre"), QStringLiteral("COM5"));
}

TEST_P(Navegador, ClosedTableLeavesEveryButtonDisabled) {
    // Closed and reopened through the table, not the navigator: the controls have to follow the
    // data source by themselves. After reopening, the first row is current again, hence no F or P.
    dme->TLoops->Close();
    EXPECT_EQ(Habilitados(navegador), "----------");
    EXPECT_EQ(rejilla->model()->rowCount(), 0);
    dme->TLoops->Open();
    EXPECT_EQ(Habilitados(navegador), "--NLIDE--R");
}

INSTANTIATE_TEST_SUITE_P(Motores, Navegador, ::testing::Values(TMotor::Sqlite, TMotor::Postgres),
                         NombreParametro);

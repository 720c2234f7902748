// The page "Configuracion" of the main window over the data module, as a person uses it:
// its pages and columns, looked-up names, the hoses of the current pump, the tank-gauge
// editors, tables that did not open, and what the database refuses.
#include "Interaccion.h"
#include "console/UFConfiguradorTelvoU.h"
#include "tests/console_dm/FixtureBD.h"
#include "tests/dobles/ControladorGuion.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// "field|title|width" per column; width 0 where the column takes the field's own.
QStringList DescribeColumnas(const TDBGrid *g) {
    QStringList d;
    for (int c = 0; c < g->model()->columnCount(); ++c) {
        // Ancho above 0 is a width set by the column's definition and is reported as the grid
        // really has it, as in "price|Precio|81". The others depend on the font in use, so they
        // are written as 0 to keep the expected texts the same on each machine.
        const int ancho = g->Modelo()->Columna(c).Ancho;
        d << QStringLiteral("%1|%2|%3")
                 .arg(g->Modelo()->Columna(c).Campo,
                      g->model()->headerData(c, Qt::Horizontal).toString())
                 .arg(ancho > 0 ? g->columnWidth(c) : 0);
    }
    return d;
}

// The grid's first row whose column shows the text (rows come in the database's order).
int FilaCon(const TDBGrid *g, const char *columna, const char *texto) {
    for (int r = 0; r < g->model()->rowCount(); ++r)
        if (Celda(g, r, columna) == QLatin1String(texto))
            return r;
    // A function that returns a value cannot use the ASSERT macros, so this records the failure
    // and goes on with row 0. The caller's own checks may then fail as well.
    ADD_FAILURE() << "no row shows " << texto;
    return 0;
}

// Selecting all first makes the typed text replace the old one. An empty text needs its own key,
// because keyClicks with nothing to type sends no event and the old text would stay.
void EscribeEnEditor(QLineEdit *e, const QString &texto) {
    e->setFocus();
    QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
    if (texto.isEmpty())
        QTest::keyClick(e, Qt::Key_Delete);
    else
        QTest::keyClicks(e, texto);
}

} // namespace

// Holds the main window over a prepared database. SetUp prepares only the data; each test may
// still change or drop tables with base and then calls Ventana, which opens the tables and builds
// the window on what it finds.
class Configuracion : public FixtureBD, public ::testing::TestWithParam<TMotor> {
protected:
    void SetUp() override {
        ASSERT_TRUE(carpeta.isValid());
        // Remembered before the change so that TearDown can put it back; the current directory
        // belongs to the whole process and would otherwise leak into later tests.
        anterior = QDir::currentPath();
        QDir::setCurrent(carpeta.path()); // position windows keep their daily log here
        PreparaBase(GetParam());
    }
    void TearDown() override {
        // The window goes first because its controls are bound to the data module's tables. DME is
        // cleared before Libera so that it never points to a released module, and the old
        // directory comes back before carpeta removes its folder in its destructor.
        ventana.reset();
        DME = nullptr;
        Libera();
        QDir::setCurrent(anterior);
    }
    // The data module over the prepared database, then the window, shown on its page.
    TFEnabler &Ventana() {
        // The order is fixed: Abre makes dme usable, DME must point to it before the window is
        // constructed, and the window must be shown before clicks can reach its buttons.
        Abre();
        DME = dme.get();
        ventana = std::make_unique<TFEnabler>(nullptr, &guion);
        ventana->show();
        ventana->PageControl1->setCurrentWidget(ventana->TabSheet6);
        // Whatever was reported while opening is forgotten here, so the tests count only the
        // messages that their own actions cause.
        dialogos.Vistos.clear();
        return *ventana;
    }
    QVariant Valor(const QString &sql) const { return base->Valor(sql); }

    QTemporaryDir carpeta;
    QString anterior;
    // The window receives the address of this object, so it has to outlive the window; being
    // declared first, it is also destroyed later.
    TControladorGuion guion;
    std::unique_ptr<TFEnabler> ventana;
};

// A suite of its own, so that its tests can be instantiated with a shorter list of engines than
// those of the base class. It adds nothing else to the fixture.
class ConfiguracionSqlite : public Configuracion {};

TEST_P(ConfiguracionSqlite, PagesGroupsAndGridsAreLaidOutAsDesigned) {
    TFEnabler &w = Ventana();
    ASSERT_EQ(w.PageControl2->parentWidget(), w.TabSheet6);
    ASSERT_EQ(w.PageControl2->count(), 3);
    EXPECT_EQ(w.PageControl2->widget(0), w.TabSheet2);
    EXPECT_EQ(w.PageControl2->widget(1), w.TabSheet4);
    EXPECT_EQ(w.PageControl2->widget(2), w.TabSheet5);
    EXPECT_THAT((QStringList{w.PageControl2->tabText(0), w.PageControl2->tabText(1),
                             w.PageControl2->tabText(2)}),
                ElementsAre("Puertos", "Posiciones de carga", "Tanques"));
    // The page opens on its second tab. Tests that click in the first or the third rely on
    // MuestraPaginas to bring it to the front.
    EXPECT_EQ(w.PageControl2->currentWidget(), w.TabSheet4);

    const struct {
        QGroupBox *grupo;
        const char *titulo;
        // Height in pixels, or 0 where the height is not checked, as for "Precios".
        int alto;
    } grupos[] = {{w.GroupBox5, "Puertos", 185}, {w.GroupBox6, "Productos", 152},
                  {w.GroupBox4, "Precios", 0},   {w.Mangueras, "Mangueras", 185},
                  {w.GroupBox7, "Tanques", 169}, {w.GroupBox8, "Medidor de tanques", 73}};
    for (const auto &g : grupos) {
        ASSERT_NE(g.grupo, nullptr) << g.titulo;
        EXPECT_EQ(g.grupo->title(), QLatin1String(g.titulo));
        if (g.alto > 0) {
            EXPECT_EQ(g.grupo->height(), g.alto) << g.titulo;
        }
    }
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Tipo"));
    EXPECT_EQ(w.Label2->text(), QStringLiteral("Parametros"));

    // ElementsAre compares position by position, so this and the lists below fix the order of the
    // columns as well as their fields, titles and set widths.
    EXPECT_THAT(DescribeColumnas(w.DBGrid1),
                ElementsAre("Loop_ID|ID|0", "Port_Name|Nombre|0", "protocol|protocolo|0"));
    EXPECT_THAT(
        DescribeColumnas(w.DBGrid5),
        ElementsAre("Grade_ID|ID|0", "Grade_Name|Nombre|0", "price|Precio|81",
                    "Price_Profile_ID|Precio_Profile_ID|0", "Grade_Description|Descripcion|0",
                    "Allocation_Limit|Allocation_Limit|0", "Alloc_Limit_Type|Alloc_Limit_Type|0",
                    "Oil_Company_Code|Oil_Company_Code|0", "Tax_Link|Tax_Link|0",
                    "Group_Link|Group_Link|0", "Delivery_Timeout|Delivery_Timeout|0",
                    "Price_Pole_Segment|Price_Pole_Segment|0", "Grade_Type|Grade_Type|0",
                    "Grade1_ID|Grade1_ID|0", "Grade2_ID|Grade2_ID|0", "Blend_Ratio|Blend_Ratio|0"));
    EXPECT_THAT(DescribeColumnas(w.DBGrid4),
                ElementsAre("Nombre|Nombre|0", "Grade_Price|Precio|81"));
    EXPECT_THAT(DescribeColumnas(w.DBGrid2),
                ElementsAre("Pump_ID|ID|33", "Logical_Number|Num|36", "Loop_ID|P_ID|23",
                            "Loop|Puerto|46", "Polling_Address|Dir|54", "Pump_Type_ID|Tipo_ID|23",
                            "PumpType|Tipo|71", "Pump_Name|Nombre|92",
                            "Pump_Display_ID|Display_ID|38", "Pump_Profile_ID|Profile_ID|34",
                            "Attendant_ID|Att_ID|35", "Serial_Number|NS|25",
                            "Price_1_Level|Price_1_Level|0", "Price_2_Level|Price_2_Level|0",
                            "Pump_History|History|0"));
    EXPECT_THAT(DescribeColumnas(w.DBGrid3),
                ElementsAre("Hose_ID|Id|47", "Hose_number|Num|43", "Pump_ID|Bomba_ID|32",
                            "Grade_ID|Producto_ID|0", "Grade|Producto|0", "Tank_ID|Tanque_ID|50",
                            "Volume_Total|VolumenTotal|53", "Tank2_ID|Tank2_ID|0",
                            "Mechanical_Total|TotalMecanico|0", "Money_Total|DineroTotal|0",
                            "Theoretical_Total|TotalTeorico|0"));
    EXPECT_THAT(
        DescribeColumnas(w.DBGrid6),
        ElementsAre(
            "Tank_ID|ID|29", "Grade_ID|P_ID|34", "Producto|Producto|0", "Tank_Name|Nombre|61",
            "Tank_Number|Numero|29", "Capacity|Capacidad|61", "Gauge_Volume|Volumen|0",
            "Water_Volume|Vol Agua|0", "Temperature|Temp|44", "Gauge_TC_Volume|Volumen TC|0",
            "Gauge_alarms|Alarmas|92", "Water_Level|NivelAgua|0", "Tank_Description|Descripcion|90",
            "Gauge_Level|Nivel|0", "Theoretical_Volume|VolumenTeorico|0", "Dip_Level|Dip_Level|0",
            "Dip_Volume|Dip_Volume|0", "Average_Cost|Average_Cost|0",
            "Strapped_Tank_ID|Strapped_Tank_ID|0", "Ullage|Ullage|0", "Tank_Type|TipoTanque|0",
            "Diameter|Diameter|0", "Low_Volume_Warning|Low_Volume_Warning|0",
            "Low_Volume_Alarm|Low_Volume_Alarm|0", "Hi_Volume_Warning|Hi_Volume_Warning|0",
            "Hi_Volume_Alarm|Hi_Volume_Alarm|0", "Hi_Water_Alarm|Hi_Water_Alarm|0",
            "Probe_Number|Probe_Number|0"));

    // Grids edit in place, move by Tab, and show a row indicator.
    for (TDBGrid *g : {w.DBGrid1, w.DBGrid2, w.DBGrid3, w.DBGrid4, w.DBGrid5, w.DBGrid6}) {
        EXPECT_TRUE(g->tabKeyNavigation()) << Texto(g->objectName());
        // Without this trigger a key pressed on a cell would not open its editor, and
        // EscribeEnCelda, which starts by typing on the grid, would find none.
        EXPECT_TRUE(g->editTriggers() & QAbstractItemView::AnyKeyPressed) << Texto(g->objectName());
        EXPECT_EQ(g->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
        // The mark is looked up at the grid's current row. A grid without one would ask for row
        // -1, get an empty text and fail here too.
        EXPECT_FALSE(
            g->model()->headerData(g->currentIndex().row(), Qt::Vertical).toString().isEmpty())
            << Texto(g->objectName());
    }
    for (TDBNavigator *n : {w.DBNavigator1, w.DBNavigator2, w.DBNavigator3, w.DBNavigator4,
                            w.DBNavigator5, w.DBNavigator6})
        EXPECT_EQ(n->VisibleButtons(), TodosLosBotones()) << Texto(n->objectName());
    EXPECT_EQ(w.DBNavigator7->VisibleButtons(),
              Botones({TBotonNavegador::Edit, TBotonNavegador::Post, TBotonNavegador::Refresh}));
    EXPECT_EQ(Habilitados(w.DBNavigator7), "------E--R");
}

TEST_P(ConfiguracionSqlite, LookedUpColumnsShowTheNamesAndPricesOfLevelOne) {
    TFEnabler &w = Ventana();
    // The cells hold names or prices found through a key in another table. Rows of the prices grid
    // are located by their price with FilaCon because their order is left to the database; the
    // other grids use fixed rows.
    const struct {
        TDBGrid *rejilla;
        int fila;
        const char *columna, *esperado;
    } casos[] = {
        {w.DBGrid1, 1, "protocolo", "Wayne"},
        {w.DBGrid2, 2, "Puerto", "COM2"},
        {w.DBGrid2, 0, "Tipo", "Gilbarco Advantage"},
        {w.DBGrid3, 1, "Producto", "Premium"},
        {w.DBGrid6, 2, "Producto", "Diesel"},
        {w.DBGrid4, FilaCon(w.DBGrid4, "Precio", "23.25"), "Nombre", "Premium"},
        {w.DBGrid5, 1, "Precio", "23.25"},
        {w.DBGrid6, 0, "Temp", "21.3"},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Texto(Celda(c.rejilla, c.fila, c.columna)), c.esperado)
            << Texto(c.rejilla->objectName()) << " " << c.columna;

    // The products' price follows the prices grid.
    EscribeEnCelda(w.DBGrid4, FilaCon(w.DBGrid4, "Precio", "23.25"), "Precio",
                   QStringLiteral("24.1"));
    Pulsa(w.DBNavigator4, TBotonNavegador::Post);
    // The price was typed in the prices grid and posted there, yet the products grid shows it in
    // its own row for Premium without any refresh.
    EXPECT_EQ(Celda(w.DBGrid5, 1, "Precio"), QStringLiteral("24.1"));
    EXPECT_THAT(Mensajes(), IsEmpty());
}

TEST_P(Configuracion, LookupWithoutMatchIsEmptyAndAPickSetsTheKey) {
    // Keys of 99 have no row in the tables they point to. They are written before the window
    // opens, so the tables read them from the start.
    ASSERT_TRUE(
        base->Ejecuta(QStringLiteral("update Loops set Protocol_ID = 99 where Loop_ID = 1")));
    ASSERT_TRUE(base->Ejecuta(
        QStringLiteral("update Pumps set Pump_Type_ID = 99, Loop_ID = 99 where Pump_ID = 1")));
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("update Hoses set Grade_ID = 99 where Hose_ID = 1")));
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("update Tanks set Grade_ID = 99 where Tank_ID = 1")));
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("update Price_Levels set Price_Profile_ID = 99, "
                                             "Price_Level = 9 where Price_Profile_ID = 1 "
                                             "and Price_Level = 1")));
    TFEnabler &w = Ventana();
    // The level was changed to 9 only to make this row easy to find again; its position is taken
    // from the table because the order of the rows is not assumed.
    ASSERT_TRUE(dme->TPriceLevels->Locate(QStringLiteral("Price_Level"), 9));
    const int nivel9 = dme->TPriceLevels->RecNo();
    const struct {
        TDBGrid *rejilla;
        TDBNavigator *navegador;
        int fila;
        const char *columna, *nombre, *consulta;
        // The key that must be stored after the name is picked: choosing "Diesel" in the hoses
        // grid has to write 3 into Grade_ID.
        int clave;
    } casos[] = {
        {w.DBGrid1, w.DBNavigator1, 0, "protocolo", "Wayne",
         "select Protocol_ID from Loops where Loop_ID = 1", 2},
        {w.DBGrid2, w.DBNavigator2, 0, "Tipo", "Wayne Vista",
         "select Pump_Type_ID from Pumps where Pump_ID = 1", 2},
        {w.DBGrid2, w.DBNavigator2, 0, "Puerto", "COM2",
         "select Loop_ID from Pumps where Pump_ID = 1", 2},
        {w.DBGrid3, w.DBNavigator3, 0, "Producto", "Diesel",
         "select Grade_ID from Hoses where Hose_ID = 1", 3},
        {w.DBGrid6, w.DBNavigator6, 0, "Producto", "Premium",
         "select Grade_ID from Tanks where Tank_ID = 1", 2},
        {w.DBGrid4, w.DBNavigator4, nivel9, "Nombre", "Diesel",
         "select Price_Profile_ID from Price_Levels where Price_Level = 9", 3},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.columna) + " " + c.nombre);
        // A key without a match shows as empty text, neither as the number 99 nor as an error.
        EXPECT_EQ(Celda(c.rejilla, c.fila, c.columna), QString());
        EligeEnLista(c.rejilla, c.fila, c.columna, QString::fromLatin1(c.nombre));
        EXPECT_EQ(Celda(c.rejilla, c.fila, c.columna), QLatin1String(c.nombre));
        Pulsa(c.navegador, TBotonNavegador::Post);
        // Read from the database and not from the grid: the cell shows the name, and only the
        // query proves that the key behind it was written.
        EXPECT_EQ(Valor(QString::fromLatin1(c.consulta)).toInt(), c.clave);
    }
    // The list offers all the names of the other table, not just the ones in use. ElementosDeLista
    // closes it with Escape, so nothing is picked.
    EXPECT_THAT(ElementosDeLista(w.DBGrid2, 1, "Puerto"), ElementsAre("COM1", "COM2"));
    EXPECT_THAT(ElementosDeLista(w.DBGrid4, 0, "Nombre"),
                ElementsAre("Magna", "Premium", "Diesel"));
    EXPECT_THAT(Mensajes(), IsEmpty());
}

TEST_P(Configuracion, HosesFollowThePumpAndANewHoseTakesItsPumpId) {
    // A pump with no hoses, added before the tables are read so that it appears as the last row of
    // the pumps grid.
    ASSERT_TRUE(
        base->Ejecuta(QStringLiteral("insert into Pumps (Pump_ID, Pump_Type_ID, Loop_ID, "
                                     "Pump_Name, Logical_Number) values (5, 1, 1, 'Bomba 5', 5)")));
    TFEnabler &w = Ventana();
    EXPECT_EQ(w.DBGrid3->model()->rowCount(), 3); // pump 1's

    VeACelda(w.DBGrid2, 1, "Nombre");
    EXPECT_EQ(dme->TPumps->RecNo(), 1);
    ASSERT_EQ(w.DBGrid3->model()->rowCount(), 2);
    EXPECT_EQ(Celda(w.DBGrid3, 0, "Id"), QStringLiteral("4"));
    EXPECT_EQ(Celda(w.DBGrid3, 1, "Id"), QStringLiteral("5"));
    // When the master moves, the detail starts again at its first row, and table and grid must
    // agree on it.
    EXPECT_EQ(dme->THoses->RecNo(), 0);
    EXPECT_EQ(w.DBGrid3->currentIndex().row(), 0);

    // A pump without hoses: nothing to show, and a hose added there is that pump's.
    QTest::keyClick(w.DBGrid2, Qt::Key_End, Qt::ControlModifier);
    // Asserted because the rest of the test depends on standing on the pump without hoses; on
    // another row the count of 0 would mean nothing.
    ASSERT_EQ(Celda(w.DBGrid2, dme->TPumps->RecNo(), "ID"), QStringLiteral("5"));
    EXPECT_EQ(w.DBGrid3->model()->rowCount(), 0);
    EXPECT_EQ(Habilitados(w.DBNavigator3), "----I-E--R");
    Pulsa(w.DBNavigator3, TBotonNavegador::Insert);
    // The pump's ID is already in the new hose before anything is typed. Only its own ID and
    // number are entered below, and the stored Pump_ID is still 5.
    EXPECT_EQ(Celda(w.DBGrid3, 0, "Bomba_ID"), QStringLiteral("5"));
    EscribeEnCelda(w.DBGrid3, 0, "Id", QStringLiteral("11"));
    EscribeEnCelda(w.DBGrid3, 0, "Num", QStringLiteral("1"));
    Pulsa(w.DBNavigator3, TBotonNavegador::Post);
    EXPECT_THAT(Mensajes(), IsEmpty());
    EXPECT_EQ(Valor(QStringLiteral("select Pump_ID from Hoses where Hose_ID = 11")).toInt(), 5);

    VeACelda(w.DBGrid2, 0, "ID");
    // Back on pump 1 there are three hoses as before, so hose 11 was not added to the wrong pump.
    EXPECT_EQ(w.DBGrid3->model()->rowCount(), 3);
}

TEST_P(Configuracion, TextTypedIntoAHoseGoesInBeforeThePumpNavigatorMoves) {
    TFEnabler &w = Ventana();
    EscribeEnCelda(w.DBGrid3, 0, "Tanque_ID", QStringLiteral("2"), false); // editor still open
    // One click has to do three things in order: take the text from the open editor, post the
    // hose, then move the pump. Moving first would replace the hoses' rows and lose the typed
    // value.
    Pulsa(w.DBNavigator2, TBotonNavegador::Next);
    EXPECT_THAT(Mensajes(), IsEmpty());
    EXPECT_EQ(Valor(QStringLiteral("select Tank_ID from Hoses where Hose_ID = 1")).toInt(), 2);
    EXPECT_EQ(dme->TPumps->RecNo(), 1);
    // The grid now shows the hoses of pump 2, so the write to hose 1 was finished before its row
    // left the grid.
    EXPECT_EQ(Celda(w.DBGrid3, 0, "Bomba_ID"), QStringLiteral("2"));
}

TEST_P(Configuracion, LeavingAnUntouchedNewRowDropsIt) {
    TFEnabler &w = Ventana();
    const int filas = w.DBGrid2->model()->rowCount();
    // Down from the last row adds one; up again leaves it.
    QTest::keyClick(w.DBGrid2, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(w.DBGrid2, Qt::Key_Down);
    EXPECT_EQ(w.DBGrid2->model()->rowCount(), filas + 1);
    EXPECT_EQ(dme->TPumps->Estado(), TEstadoTabla::Insertando);
    QTest::keyClick(w.DBGrid2, Qt::Key_Up);
    EXPECT_EQ(w.DBGrid2->model()->rowCount(), filas);
    EXPECT_EQ(dme->TPumps->Estado(), TEstadoTabla::Navegando);
    EXPECT_EQ(w.DBGrid2->currentIndex().row(), filas - 1);

    // A new row left for another control goes too.
    w.activateWindow();
    // Focus changes are only delivered in an active window, and the next part depends on one: the
    // new row is dropped when the grid loses the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.DBGrid2->setFocus();
    Pulsa(w.DBNavigator2, TBotonNavegador::Insert);
    EXPECT_EQ(w.DBGrid2->model()->rowCount(), filas + 1);
    w.DBGrid3->setFocus();
    EXPECT_EQ(w.DBGrid2->model()->rowCount(), filas);
    // The database is counted too, so the new row was dropped and not posted as an empty pump.
    EXPECT_EQ(Valor(QStringLiteral("select count(*) from Pumps")).toInt(), filas);
    EXPECT_THAT(Mensajes(), IsEmpty());
}

TEST_P(Configuracion, CtrlDeleteInAGridAsksFirst) {
    TFEnabler &w = Ventana();
    // Refusing comes first so that the second pass still finds the same first tank to delete.
    for (const bool ok : {false, true}) {
        const int antes = Valor(QStringLiteral("select count(*) from Tanks")).toInt();
        dialogos.Vistos.clear();
        dialogos.RespondePregunta(ok);
        // Placed again on each pass because the key acts on the grid's current row.
        VeACelda(w.DBGrid6, 0, "Nombre");
        QTest::keyClick(w.DBGrid6, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_THAT(Mensajes(), ElementsAre("Delete record?"));
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from Tanks")).toInt(),
                  ok ? antes - 1 : antes);
        EXPECT_EQ(w.DBGrid6->model()->rowCount(), ok ? antes - 1 : antes);
    }
}

TEST_P(Configuracion, CellTextThatDoesNotFitIsRefusedAndTheOldValueStays) {
    TFEnabler &w = Ventana();
    // Each text is refused by the field's type. A smallint goes from -32768 to 32767, so 40000 is
    // too high and -32769 is one too low; an integer ends at 2147483647, below 3000000000. "1x"
    // shows that a leading digit is not enough.
    const struct {
        const char *columna, *texto;
    } casos[] = {
        {"Num", "abc"},                             // letters in a smallint
        {"Num", "40000"},                           // out of a smallint's range
        {"Dir", "-32769"},    {"ID", "3000000000"}, // out of an integer's range
        {"Profile_ID", "1x"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.columna) + " <- " + c.texto);
        dialogos.Vistos.clear();
        const QString antes = Celda(w.DBGrid2, 0, c.columna);
        EscribeEnCelda(w.DBGrid2, 0, c.columna, QString::fromLatin1(c.texto));
        // Exactly one dialog: a refusal must not be repeated when the editor closes or the focus
        // returns to the grid.
        ASSERT_EQ(dialogos.Vistos.size(), 1);
        EXPECT_EQ(dialogos.Vistos[0].icono, TIconoMensaje::Error);
        EXPECT_FALSE(dialogos.Vistos[0].texto.isEmpty());
        EXPECT_EQ(Celda(w.DBGrid2, 0, c.columna), antes);
    }
    // A text field takes no more characters than its size.
    EscribeEnCelda(w.DBGrid2, 0, "NS", QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Sixteen letters were typed and the field holds ten, so the rest are dropped without a
    // message, unlike the numbers above.
    EXPECT_EQ(Celda(w.DBGrid2, 0, "NS"), QStringLiteral("ABCDEFGHIJ"));
    Pulsa(w.DBNavigator2, TBotonNavegador::Post);
    EXPECT_EQ(Valor(QStringLiteral("select Serial_Number from Pumps where Pump_ID = 1")).toString(),
              QStringLiteral("ABCDEFGHIJ"));
    // The number is still 1, so none of the refused texts slipped into the row that was just
    // posted.
    EXPECT_EQ(Valor(QStringLiteral("select Logical_Number from Pumps where Pump_ID = 1")).toInt(),
              1);
}

TEST_P(Configuracion, PostRefusedWhenMovingKeepsTheRowInEditWithTheUsersValues) {
    TFEnabler &w = Ventana();
    EscribeEnCelda(w.DBGrid2, 0, "ID", QStringLiteral("2")); // pump 2 exists
    EscribeEnCelda(w.DBGrid2, 0, "Nombre", QStringLiteral("Cambiada"));
    VeACelda(w.DBGrid2, 1, "Nombre"); // moving posts
    // Changing the row posts the old one first. The database refuses the repeated key, so the move
    // itself must be undone: table and grid both stay on row 0, still in edit, with the typed
    // values.
    ASSERT_EQ(dialogos.Vistos.size(), 1);
    EXPECT_EQ(dialogos.Vistos[0].icono, TIconoMensaje::Error);
    EXPECT_EQ(dme->TPumps->Estado(), TEstadoTabla::Editando);
    EXPECT_EQ(dme->TPumps->RecNo(), 0);
    EXPECT_EQ(w.DBGrid2->currentIndex().row(), 0);
    EXPECT_EQ(Celda(w.DBGrid2, 0, "ID"), QStringLiteral("2"));
    EXPECT_EQ(Celda(w.DBGrid2, 0, "Nombre"), QStringLiteral("Cambiada"));
    EXPECT_EQ(Valor(QStringLiteral("select Pump_Name from Pumps where Pump_ID = 1")).toString(),
              QStringLiteral("Bomba 1"));

    // Cancel brings back the values that were read, which are also the stored ones since nothing
    // was written.
    Pulsa(w.DBNavigator2, TBotonNavegador::Cancel);
    EXPECT_EQ(Celda(w.DBGrid2, 0, "ID"), QStringLiteral("1"));
    EXPECT_EQ(Celda(w.DBGrid2, 0, "Nombre"), QStringLiteral("Bomba 1"));
}

TEST_P(ConfiguracionSqlite, EveryKeyTypedRightAfterAClickGoesIn) {
    TFEnabler &w = Ventana();
    w.activateWindow();
    // Teclea sends each key to the widget that has the focus, and no widget has it unless the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The pumps' first cell is current when the page opens, so the first click is on it.
    ASSERT_EQ(w.DBGrid2->currentIndex(), w.DBGrid2->model()->index(0, Columna(w.DBGrid2, "ID")));
    // Each case makes the click do something different before the typing starts: nothing, a change
    // of cell, a change of row, a change of grid. A key lost during that change would show as a
    // shorter text.
    const struct {
        TDBGrid *rejilla;
        TDBNavigator *navegador;
        int fila;
        const char *columna, *texto;
    } casos[] = {
        {w.DBGrid2, w.DBNavigator2, 0, "ID", "25"},              // the current cell
        {w.DBGrid2, w.DBNavigator2, 0, "Num", "47"},             // another cell of its row
        {w.DBGrid2, w.DBNavigator2, 1, "Nombre", "Isla 25"},     // another row
        {w.DBGrid3, w.DBNavigator3, 0, "VolumenTotal", "125.5"}, // another grid
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.columna) + " <- " + c.texto);
        const QString texto = QString::fromLatin1(c.texto);
        ClicEnCelda(c.rejilla, c.fila, c.columna);
        // For "25" the '2' goes to the grid and opens the editor, and the '5' goes to that editor.
        // If opening it left the '2' selected, the cell would end up as "5".
        Teclea(texto);

        PulsaTecla(Qt::Key_Return);
        EXPECT_EQ(Celda(c.rejilla, c.fila, c.columna), texto);
        // Nor does an editor open by itself once a double click could have come.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        EXPECT_EQ(c.rejilla->Delegado()->EditorAbierto(), nullptr);
        EXPECT_EQ(Celda(c.rejilla, c.fila, c.columna), texto);
        // Puts the row back, so the next case starts from stored values and its click does not
        // post this one.
        Pulsa(c.navegador, TBotonNavegador::Cancel);
    }

    // A double click edits, from the value shown.
    ClicEnCelda(w.DBGrid2, 1, "Nombre", true);
    auto *editor = qobject_cast<QLineEdit *>(w.DBGrid2->Delegado()->EditorAbierto());
    ASSERT_NE(editor, nullptr) << "a double click opened no editor";
    // The editor starts with the shown text. The typing that follows replaces it, since the stored
    // name ends up as "Isla 2" and not as "Bomba 2Isla 2".
    EXPECT_EQ(editor->text(), QStringLiteral("Bomba 2"));
    Teclea(QStringLiteral("Isla 2"));
    PulsaTecla(Qt::Key_Return);
    Pulsa(w.DBNavigator2, TBotonNavegador::Post);
    EXPECT_EQ(Valor(QStringLiteral("select Pump_Name from Pumps where Pump_ID = 2")).toString(),
              QStringLiteral("Isla 2"));
    EXPECT_THAT(Mensajes(), IsEmpty());
}

TEST_P(ConfiguracionSqlite, AValueWiderThanItsColumnIsDrawnVisiblyCut) {
    ASSERT_TRUE(base->Ejecuta(QStringLiteral(
        "update Pumps set Pump_Name = 'Surtidor de la isla norte', Serial_Number = 'ABCDEFGHIJ' "
        "where Pump_ID = 1")));
    TFEnabler &w = Ventana();
    // The ellipsis character, which marks the cut.
    const QString cortado = QStringLiteral("\u2026");
    const struct {
        TDBGrid *rejilla;
        const char *columna, *valor;
        bool cabe, derecha; // whether it fits, whether it stands at the right
    } casos[] = {
        {w.DBGrid3, "VolumenTotal", "125430.5", false, true},
        {w.DBGrid3, "Id", "1", true, true},
        {w.DBGrid2, "Nombre", "Surtidor de la isla norte", false, false},
        {w.DBGrid2, "NS", "ABCDEFGHIJ", false, false}, // room for the ellipsis only
        {w.DBGrid2, "Puerto", "COM1", true, false},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.columna);
        const QString valor = QString::fromLatin1(c.valor);
        // The cell's data keeps the whole value; only the drawing is cut. Without this check a
        // value shortened in the model would pass as well.
        ASSERT_EQ(Celda(c.rejilla, 0, c.columna), valor);
        // Renders just this cell on a device that records texts, so what is compared is what the
        // grid paints and not what the model returns.
        const TTextoDibujado d = TextoDibujado(c.rejilla, 0, c.columna);
        if (c.cabe) {
            EXPECT_EQ(d.Texto, valor);
        } else {
            // What is left of it are its leading characters, and the cut shows.
            ASSERT_TRUE(d.Texto.endsWith(cortado)) << Texto(d.Texto);
            // Without the ellipsis, the rest must be the beginning of the value. In the narrow
            // "NS" column nothing remains, and an empty text is a beginning of any value, so that
            // case passes too.
            EXPECT_TRUE(valor.startsWith(d.Texto.chopped(1))) << Texto(d.Texto);
        }
        const int ancho = c.rejilla->columnWidth(Columna(c.rejilla, c.columna));
        // Left edge at 0 or beyond and right edge within the column: a text drawn outside its cell
        // would be clipped by the next one with no sign of the cut.
        EXPECT_GE(d.Lugar.left(), 0) << Texto(d.Texto);
        EXPECT_LE(d.Lugar.right(), ancho) << Texto(d.Texto);
        // Numbers stand at the right of their column, texts at the left.
        const double libre = c.derecha ? ancho - d.Lugar.right() : d.Lugar.left();
        // Less than 6 pixels between the text and the side it stands at. For numbers that is the
        // column's width minus the text's right edge, for texts the left edge itself.
        EXPECT_LT(libre, 6) << Texto(d.Texto);
    }
}

TEST_P(ConfiguracionSqlite, FirstKeyIntoATankGaugeEditorOverAnEmptyTableIsKept) {
    // The table is empty in each case, so the first key has to create the row and still arrive in
    // the editor. The arrow case starts from no value and so lands on the first item, "0".
    const struct {
        const char *editor, *teclas; // nullptr: the down arrow, which picks from the list
        const char *visto, *consulta;
    } casos[] = {
        {"DBComboBox1", "3", "3", "select Tank_gauge_type from Global_Settings"},
        {"DBComboBox1", nullptr, "0", "select Tank_gauge_type from Global_Settings"},
        {"DBEdit1", "COM2:9600", "COM2:9600", "select Tank_gauge_pars from Global_Settings"},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string(c.editor) + " <- " + (c.teclas ? c.teclas : "Down"));
        // The window of the previous case must be gone before Ventana opens the tables again,
        // because its controls are bound to them.
        ventana.reset();
        ASSERT_TRUE(base->Ejecuta(QStringLiteral("delete from Global_Settings")));
        TFEnabler &w = Ventana();
        // The editors are on the third tab while the page opens on the second, so without this the
        // click would go to a hidden widget.
        MuestraPaginas(w.GroupBox8);
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_EQ(dme->TGlobalSet->RecordCount(), 0);
        auto *editor = w.GroupBox8->findChild<QWidget *>(QLatin1String(c.editor));
        ASSERT_NE(editor, nullptr);
        // A real click rather than setFocus, since Teclea and PulsaTecla send their keys to
        // whatever the click left with the focus.
        QTest::mouseClick(editor, Qt::LeftButton);
        if (c.teclas)
            Teclea(QString::fromLatin1(c.teclas));
        else
            PulsaTecla(Qt::Key_Down);
        // There is no row to edit, so the first key puts the table into insert instead.
        EXPECT_EQ(dme->TGlobalSet->Estado(), TEstadoTabla::Insertando);
        const QString visto =
            editor == w.DBEdit1 ? w.DBEdit1->text() : w.DBComboBox1->currentText();
        EXPECT_EQ(visto, QLatin1String(c.visto));
        Pulsa(w.DBNavigator7, TBotonNavegador::Post);
        EXPECT_THAT(Mensajes(), IsEmpty());
        // One row and not more: the later keys went to the row that the first one created.
        EXPECT_EQ(Valor(QStringLiteral("select count(*) from Global_Settings")).toInt(), 1);
        EXPECT_EQ(Valor(QString::fromLatin1(c.consulta)).toString(), QLatin1String(c.visto));
    }
}

TEST_P(Configuracion, TankGaugeTypeTakesWholeNumbersAndEmptyText) {
    TFEnabler &w = Ventana();
    QStringList elementos;
    for (int i = 0; i < w.DBComboBox1->count(); ++i)
        elementos << w.DBComboBox1->itemText(i);
    EXPECT_THAT(elementos, ElementsAre("0", "1", "2", "3", "4", "5", "6"));
    EXPECT_EQ(w.DBComboBox1->currentText(), QStringLiteral("0"));

    // The cases run one after another on the same row, so guardado carries over: after "-32768" is
    // stored, the two refused texts must leave it there. 32768 is one past the top of the range,
    // while "9" is accepted although the list ends at 6.
    const struct {
        const char *texto;
        bool aceptado;
        const char *guardado; // nullptr: NULL
        const char *mensaje;  // what a refusal says
    } casos[] = {
        {"9", true, "9", ""},
        {"-32768", true, "-32768", ""},
        {"x", false, "-32768", "'x' is not a valid integer value"},
        {"32768", false, "-32768", "The allowed range is -32768 to 32767"},
        {"", true, nullptr, ""},
        {"4", true, "4", ""},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(std::string("\"") + c.texto + "\"");
        dialogos.Vistos.clear();
        EscribeEnEditor(w.DBComboBox1->lineEdit(), QString::fromLatin1(c.texto));
        EXPECT_EQ(dme->TGlobalSet->Estado(), TEstadoTabla::Editando);
        Pulsa(w.DBNavigator7, TBotonNavegador::Post);
        ASSERT_EQ(dialogos.Vistos.size(), c.aceptado ? 0 : 1);
        if (!c.aceptado) {
            EXPECT_THAT(Texto(dialogos.Vistos[0].texto), HasSubstr(c.mensaje));
        }
        // Kept as a variant because a cleared editor must store NULL, and converting to a number
        // first would turn that into 0.
        const QVariant v =
            Valor(QStringLiteral("select Tank_gauge_type from Global_Settings where Site_ID = 1"));
        if (c.guardado)
            EXPECT_EQ(v.toString(), QLatin1String(c.guardado));
        else
            EXPECT_TRUE(v.isNull()) << Texto(v.toString());
        // After a refusal the editor goes back to the stored value, so the rejected text does not
        // stay on show.
        EXPECT_EQ(w.DBComboBox1->currentText(),
                  c.guardado ? QLatin1String(c.guardado) : QLatin1String(""));
    }
    // Picked from the list.
    w.DBComboBox1->setFocus();
    QTest::keyClick(w.DBComboBox1, Qt::Key_Down);
    // The last case stored "4", so one step down the list gives "5".
    EXPECT_EQ(w.DBComboBox1->currentText(), QStringLiteral("5"));
    Pulsa(w.DBNavigator7, TBotonNavegador::Post);
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_type from Global_Settings where Site_ID = 1"))
                  .toInt(),
              5);
}

TEST_P(Configuracion, TankGaugeEditorsEditTheFirstRowOnlyAndTakeFortyCharacters) {
    // A second row with values of its own. The editors must show and change only the first one,
    // and the checks at the end find this row as it was written here.
    ASSERT_TRUE(base->Ejecuta(
        QStringLiteral("insert into Global_Settings (Site_ID, Site_Name, Tank_gauge_type, "
                       "Tank_gauge_pars) values (2, 'Otra', 5, 'segunda')")));
    TFEnabler &w = Ventana();
    EXPECT_EQ(w.DBComboBox1->currentText(), QStringLiteral("0"));
    EXPECT_EQ(w.DBEdit1->text(), QString());

    const QString cuarenta = QStringLiteral("COM3:9600,N,8,1;sondas=1,2,3;intervalo=5");
    // Guards the test's own data: the check below means nothing unless the text fills the field
    // exactly.
    ASSERT_EQ(cuarenta.size(), 40);
    // 43 characters are typed and the field takes 40, so "XYZ" is left out.
    EscribeEnEditor(w.DBEdit1, cuarenta + QStringLiteral("XYZ"));
    EXPECT_EQ(w.DBEdit1->text(), cuarenta); // the 41st character does not go in
    // While editing, Edit goes off and Post on. Cancel would be on as well in a full navigator, as
    // in "FP--ID-SCR", but this one does not have it.
    EXPECT_EQ(Habilitados(w.DBNavigator7), "-------S-R");
    Pulsa(w.DBNavigator7, TBotonNavegador::Post);
    EXPECT_THAT(Mensajes(), IsEmpty());
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_pars from Global_Settings where Site_ID = 1"))
                  .toString(),
              cuarenta);
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_pars from Global_Settings where Site_ID = 2"))
                  .toString(),
              QStringLiteral("segunda"));
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_type from Global_Settings where Site_ID = 2"))
                  .toInt(),
              5);

    // Another program's change shows after a refresh.
    ASSERT_TRUE(base->Ejecuta(
        QStringLiteral("update Global_Settings set Tank_gauge_type = 3 where Site_ID = 1")));
    Pulsa(w.DBNavigator7, TBotonNavegador::Refresh);
    EXPECT_EQ(w.DBComboBox1->currentText(), QStringLiteral("3"));
    // The refresh brings in the other program's type and finds the parameters as they were posted,
    // so nothing typed is lost by it.
    EXPECT_EQ(w.DBEdit1->text(), cuarenta);
}

// A character outside the basic plane takes two of a field's characters: one that does not
// fit whole is refused, never kept in half, in the edit box and in a grid cell alike.
TEST_P(Configuracion, ACharacterThatDoesNotFitWholeIsRefusedInTheEditors) {
    const QString cara = QString::fromUtf8("\xF0\x9F\x98\x80");
    auto tecleaCara = [&cara](QWidget *w) {
        // Sent as one key event with the whole character as its text. keyClicks would send its two
        // halves as separate keys, which is not how a keyboard or an input method delivers it.
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, cara, Qt::NoModifier);
        QCoreApplication::processEvents();
    };
    TFEnabler &w = Ventana();

    // 39 characters leave room for one more, and the new one needs two: 39 + 2 = 41, over the
    // limit of 40.
    const QString treintaYNueve(39, QLatin1Char('p'));
    EscribeEnEditor(w.DBEdit1, treintaYNueve);
    tecleaCara(w.DBEdit1);
    EXPECT_EQ(w.DBEdit1->text(), treintaYNueve);
    ASSERT_EQ(Mensajes().size(), 1);
    EXPECT_THAT(Mensajes()[0].toStdString(),
                HasSubstr("is too long for field 'Tank_gauge_pars': at most 40 characters"));
    // The refusal leaves the editor usable: the 39 characters typed before it are posted as they
    // stand.
    Pulsa(w.DBNavigator7, TBotonNavegador::Post);
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_pars from Global_Settings where Site_ID = 1"))
                  .toString(),
              treintaYNueve);

    // In a cell; where it fits whole, it goes in whole.
    dialogos.Vistos.clear();
    // The pump's name takes 30 characters, so 29 + 2 = 31 is refused, while after one Backspace 28
    // + 2 = 30 fits exactly.
    const QString veintinueve(29, QLatin1Char('n'));
    EscribeEnCelda(w.DBGrid2, 0, "Nombre", veintinueve, false);
    auto *celda = qobject_cast<QLineEdit *>(w.DBGrid2->Delegado()->EditorAbierto());
    ASSERT_NE(celda, nullptr);
    tecleaCara(celda);
    EXPECT_EQ(celda->text(), veintinueve);
    ASSERT_EQ(Mensajes().size(), 1);
    EXPECT_THAT(Mensajes()[0].toStdString(), HasSubstr("is too long for field 'Pump_Name'"));
    QTest::keyClick(celda, Qt::Key_Backspace);
    tecleaCara(celda);
    const QString veintiocho(28, QLatin1Char('n'));
    EXPECT_EQ(celda->text(), veintiocho + cara);
    // Still only the message from the first try, so the second was accepted without one.
    EXPECT_EQ(Mensajes().size(), 1);
    QTest::keyClick(celda, Qt::Key_Return);
    Pulsa(w.DBNavigator2, TBotonNavegador::Post);
    EXPECT_EQ(Valor(QStringLiteral("select Pump_Name from Pumps where Pump_ID = 1")).toString(),
              veintiocho + cara);
}

// What the user typed into one editor is written under the check of what was read, also
// when it is the text shown; the other editor's column is left to whoever changed it.
TEST_P(Configuracion, TankGaugeEditorsWriteWhatWasTypedAndOnlyThat) {
    ASSERT_TRUE(base->Ejecuta(
        QStringLiteral("update Global_Settings set Tank_gauge_pars = 'COM1' where Site_ID = 1")));
    TFEnabler &w = Ventana();
    ASSERT_EQ(w.DBEdit1->text(), QStringLiteral("COM1"));
    // Changed after the window has read 'COM1', so the screen and the database now differ without
    // the table knowing.
    ASSERT_TRUE(base->Ejecuta(
        QStringLiteral("update Global_Settings set Tank_gauge_pars = 'otro' where Site_ID = 1")));
    // The typed text equals the one shown. If that counted as no change, Post would write nothing
    // and the conflict with 'otro' would go unnoticed; instead the update looks for the value that
    // was read and does not find it.
    EscribeEnEditor(w.DBEdit1, QStringLiteral("COM1"));
    Pulsa(w.DBNavigator7, TBotonNavegador::Post);
    ASSERT_EQ(Mensajes().size(), 1);
    EXPECT_THAT(Mensajes()[0].toStdString(), HasSubstr("Row cannot be located for updating"));
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_pars from Global_Settings where Site_ID = 1"))
                  .toString(),
              QStringLiteral("otro"));

    // The edit's own navigator has no cancel: the table's.
    dialogos.Vistos.clear();
    dme->TGlobalSet->Cancel();
    // Reads the row again so that 'otro' becomes the value the next update is checked against.
    // Without it the second Post would fail like the first.
    Pulsa(w.DBNavigator7, TBotonNavegador::Refresh);
    // This time the other program changes the column that the user does not touch. The update must
    // neither be refused because of it nor write the old type over the 6.
    ASSERT_TRUE(base->Ejecuta(
        QStringLiteral("update Global_Settings set Tank_gauge_type = 6 where Site_ID = 1")));
    EscribeEnEditor(w.DBEdit1, QStringLiteral("COM4"));
    Pulsa(w.DBNavigator7, TBotonNavegador::Post);
    EXPECT_THAT(Mensajes(), IsEmpty());
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_pars from Global_Settings where Site_ID = 1"))
                  .toString(),
              QStringLiteral("COM4"));
    EXPECT_EQ(Valor(QStringLiteral("select Tank_gauge_type from Global_Settings where Site_ID = 1"))
                  .toInt(),
              6);
}

TEST_P(Configuracion, TablesThatDidNotOpenLeaveTheirControlsEmptyAndDisabled) {
    // Dropped before Ventana, so opening these two tables fails while the rest open as usual.
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("drop table Tanks")));
    ASSERT_TRUE(base->Ejecuta(QStringLiteral("drop table Global_Settings")));
    TFEnabler &w = Ventana();
    EXPECT_FALSE(dme->TTanks->Active());
    EXPECT_EQ(w.DBGrid6->model()->rowCount(), 0);
    // The columns belong to the grid's definition and not to the table, so all 28 stay although
    // there are no rows.
    EXPECT_EQ(w.DBGrid6->model()->columnCount(), 28);
    EXPECT_EQ(Habilitados(w.DBNavigator6), "----------");
    EXPECT_EQ(Habilitados(w.DBNavigator7), "----------");
    EXPECT_FALSE(w.DBComboBox1->isEnabled());
    EXPECT_FALSE(w.DBEdit1->isEnabled());
    EXPECT_EQ(w.DBComboBox1->currentText(), QString());
    EXPECT_EQ(w.DBEdit1->text(), QString());

    // The other pages work.
    EXPECT_EQ(Habilitados(w.DBNavigator2), "--NLIDE--R");
    EscribeEnCelda(w.DBGrid1, 0, "Nombre", QStringLiteral("COM8"));
    Pulsa(w.DBNavigator1, TBotonNavegador::Post);
    EXPECT_EQ(Valor(QStringLiteral("select Port_Name from Loops where Loop_ID = 1")).toString(),
              QStringLiteral("COM8"));
    EXPECT_THAT(Mensajes(), IsEmpty());
}

// Runs each test of this suite once per engine, so their texts and queries have to hold on both.
INSTANTIATE_TEST_SUITE_P(Motores, Configuracion,
                         ::testing::Values(TMotor::Sqlite, TMotor::Postgres), NombreParametro);
// The derived suite is instantiated separately and with SQLite alone; the line above does not
// reach its tests.
INSTANTIATE_TEST_SUITE_P(Motores, ConfiguracionSqlite, ::testing::Values(TMotor::Sqlite),
                         NombreParametro);

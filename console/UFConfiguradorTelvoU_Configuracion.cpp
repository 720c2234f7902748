// Configuration pages of the main window: grids and navigators over the data module's
// tables, and the tank-gauge editors on the first row of Global_Settings.
#include "console/UFConfiguradorTelvoU.h"

#include "console/DMEnabler.h"
#include "console/NavegadorDatos.h"
#include "console/RejillaDatos.h"

#include <QComboBox>
#include <QDataWidgetMapper>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Plain literals, so that the column tables below can be constants; Columnas turns them into the
// QString form the grids take.
struct TColumnaFija {
    const char *Campo;
    const char *Titulo;
    int Ancho;
};

// Keeps the order of the list, which becomes the order of the grid's columns. The texts are read
// as Latin-1, one character per byte, so an accented letter typed in a UTF-8 source would come out
// as two wrong characters.
QVector<TColumnaRejilla> Columnas(std::initializer_list<TColumnaFija> lista) {
    QVector<TColumnaRejilla> columnas;
    for (const TColumnaFija &c : lista)
        columnas.append({QString::fromLatin1(c.Campo), QString::fromLatin1(c.Titulo), c.Ancho});
    return columnas;
}

// The first entry names its type because auto needs it to deduce the initializer_list; the braced
// entries after it then convert to the same type. The same holds for the other tables.
const auto ColumnasPuertos = {
    TColumnaFija{"Loop_ID", "ID", 0},
    {"Port_Name", "Nombre", 0},
    {"protocol", "protocolo", 0},
};

// The products' "Precio" (computed) goes between "Nombre" and "Precio_Profile_ID".
const auto ColumnasProductosAntesDelPrecio = {
    TColumnaFija{"Grade_ID", "ID", 0},
    {"Grade_Name", "Nombre", 0},
};
// Appended after the computed column, so with two columns before it and the price at index 2,
// "Price_Profile_ID" lands at index 3.
const auto ColumnasProductosTrasElPrecio = {
    TColumnaFija{"Price_Profile_ID", "Precio_Profile_ID", 0},
    {"Grade_Description", "Descripcion", 0},
    {"Allocation_Limit", "", 0},
    {"Alloc_Limit_Type", "", 0},
    {"Oil_Company_Code", "", 0},
    {"Tax_Link", "", 0},
    {"Group_Link", "", 0},
    {"Delivery_Timeout", "", 0},
    {"Price_Pole_Segment", "", 0},
    {"Grade_Type", "", 0},
    {"Grade1_ID", "", 0},
    {"Grade2_ID", "", 0},
    {"Blend_Ratio", "", 0},
};
constexpr int AnchoPrecio = 81; // as the price column of the prices grid

// The width 81 is written here and again in AnchoPrecio; change both together or the two price
// columns stop matching.
const auto ColumnasPrecios = {
    TColumnaFija{"Nombre", "", 0},
    {"Grade_Price", "Precio", 81},
};

const auto ColumnasBombas = {
    TColumnaFija{"Pump_ID", "ID", 33},
    {"Logical_Number", "Num", 36},
    {"Loop_ID", "P_ID", 23},
    {"Loop", "Puerto", 46},
    {"Polling_Address", "Dir", 54},
    {"Pump_Type_ID", "Tipo_ID", 23},
    {"PumpType", "Tipo", 71},
    {"Pump_Name", "Nombre", 92},
    {"Pump_Display_ID", "Display_ID", 38},
    {"Pump_Profile_ID", "Profile_ID", 34},
    {"Attendant_ID", "Att_ID", 35},
    {"Serial_Number", "NS", 25},
    {"Price_1_Level", "", 0},
    {"Price_2_Level", "", 0},
    {"Pump_History", "History", 0},
};

const auto ColumnasMangueras = {
    TColumnaFija{"Hose_ID", "Id", 47},
    {"Hose_number", "Num", 43},
    {"Pump_ID", "Bomba_ID", 32},
    {"Grade_ID", "Producto_ID", 0},
    {"Grade", "Producto", 0},
    {"Tank_ID", "Tanque_ID", 50},
    {"Volume_Total", "VolumenTotal", 53},
    {"Tank2_ID", "", 0},
    {"Mechanical_Total", "TotalMecanico", 0},
    {"Money_Total", "DineroTotal", 0},
    {"Theoretical_Total", "TotalTeorico", 0},
};

// The gauge readings sit where the layout placed columns titled after them.
const auto ColumnasTanques = {
    TColumnaFija{"Tank_ID", "ID", 29},
    {"Grade_ID", "P_ID", 34},
    {"Producto", "", 0},
    {"Tank_Name", "Nombre", 61},
    {"Tank_Number", "Numero", 29},
    {"Capacity", "Capacidad", 61},
    {"Gauge_Volume", "Volumen", 0},
    {"Water_Volume", "Vol Agua", 0},
    {"Temperature", "Temp", 44},
    {"Gauge_TC_Volume", "Volumen TC", 0},
    {"Gauge_alarms", "Alarmas", 92},
    {"Water_Level", "NivelAgua", 0},
    {"Tank_Description", "Descripcion", 90},
    {"Gauge_Level", "Nivel", 0},
    {"Theoretical_Volume", "VolumenTeorico", 0},
    {"Dip_Level", "", 0},
    {"Dip_Volume", "", 0},
    {"Average_Cost", "", 0},
    {"Strapped_Tank_ID", "", 0},
    {"Ullage", "", 0},
    {"Tank_Type", "TipoTanque", 0},
    {"Diameter", "", 0},
    {"Low_Volume_Warning", "", 0},
    {"Low_Volume_Alarm", "", 0},
    {"Hi_Volume_Warning", "", 0},
    {"Hi_Volume_Alarm", "", 0},
    {"Hi_Water_Alarm", "", 0},
    {"Probe_Number", "", 0},
};

// Returns the object with its own type, so that creating, naming and storing a widget fit in one
// expression.
template <class T> T *Nombrado(T *objeto, const char *nombre) {
    objeto->setObjectName(QString::fromLatin1(nombre));
    return objeto;
}

QGroupBox *Grupo(QWidget *padre, const char *nombre, const QString &titulo, int alto) {
    auto *g = Nombrado(new QGroupBox(titulo, padre), nombre);
    // A height of 0 leaves the group free to take whatever its layout gives it, as "Precios" does.
    if (alto > 0)
        g->setFixedHeight(alto);
    return g;
}

// Navigator across the top, the grid filling the space below.
void ColocaNavegadorYRejilla(QVBoxLayout *caja, TDBNavigator *navegador, TDBGrid *rejilla,
                             int estirar = 1) {
    // The navigator gets no stretch and keeps its own height; all the spare height goes to the
    // grid.
    caja->addWidget(navegador);
    caja->addWidget(rejilla, estirar);
}

// The constructor installs the layout on the widget, so call this once per widget: Qt refuses a
// second layout on one that already has it.
QVBoxLayout *CajaVertical(QWidget *w, int margen) {
    auto *caja = new QVBoxLayout(w);
    caja->setContentsMargins(margen, margen, margen, margen);
    caja->setSpacing(0);
    return caja;
}

// Takes a pointer to member instead of the source itself so that DME is tested before it is read.
// Without a data module the result is null, and the caller must allow for that.
TFuenteDatos *Fuente(TFuenteDatos *TDME::*miembro) { return DME ? DME->*miembro : nullptr; }

// Price of the product's price profile at level 1.
QVariant PrecioNivel1(const TTabla *productos, const TTabla *precios, int fila) {
    // An empty QVariant is the answer for whatever cannot be priced: a missing table, prices not
    // open, a product with no profile or a profile with no level 1 row.
    if (!productos || !precios || !precios->Active())
        return QVariant();
    const QVariant perfil =
        productos->Valor(fila, productos->IndiceCampo(QStringLiteral("Price_Profile_ID")));
    if (!perfil.isValid() || perfil.isNull())
        return QVariant();
    // Looked up once, before the loop, since the positions are the same for every row.
    const int cPerfil = precios->IndiceCampo(QStringLiteral("Price_Profile_ID"));
    const int cNivel = precios->IndiceCampo(QStringLiteral("Price_Level"));
    const int cPrecio = precios->IndiceCampo(QStringLiteral("Grade_Price"));
    // A linear search in which the first match wins. For a product with profile 3 and price rows
    // (profile 3, level 2) and (profile 3, level 1), the first row fails on the level and the
    // second gives the price.
    for (int r = 0; r < precios->RecordCount(); ++r) {
        // Nulls are ruled out before comparing because toLongLong turns a null into 0, which would
        // then match a profile numbered 0.
        const QVariant p = precios->Valor(r, cPerfil), n = precios->Valor(r, cNivel);
        if (!p.isNull() && !n.isNull() && p.toLongLong() == perfil.toLongLong() &&
            n.toLongLong() == 1)
            return precios->data(precios->index(r, cPrecio));
    }
    return QVariant();
}

} // namespace

// Wires this section's components; called by the constructor before FormCreate.
void TFEnabler::PreparaConfiguracion() {
    // The pages come first: EnlazaMedidorDeTanques uses DBNavigator7, DBComboBox1 and DBEdit1,
    // which are created here.
    CreaPaginasConfiguracion();
    EnlazaMedidorDeTanques();
}

void TFEnabler::CreaPaginasConfiguracion() {
    PageControl2 = Nombrado(new QTabWidget(TabSheet6), "PageControl2");
    LayoutConfiguracion->addWidget(PageControl2);

    // Builds a navigator and a grid over one source, so that the buttons act on the table the grid
    // shows. Both come back through the reference parameters, which are the form's own members;
    // placing them in a layout is left to the caller.
    auto nuevo = [](QWidget *padre, TFuenteDatos *fuente, const char *nav, const char *rejilla,
                    QVector<TColumnaRejilla> columnas, TDBNavigator *&n, TDBGrid *&g) {
        n = Nombrado(new TDBNavigator(padre), nav);
        n->setFixedHeight(25);
        n->PonDataSource(fuente);
        g = Nombrado(new TDBGrid(padre), rejilla);
        g->PonDataSource(fuente, std::move(columnas));
    };

    // "Puertos": ports, products and prices, one above the other.
    TabSheet2 = Nombrado(new QWidget, "TabSheet2");
    {
        auto *pagina = CajaVertical(TabSheet2, 0);
        GroupBox5 = Grupo(TabSheet2, "GroupBox5", QStringLiteral("Puertos"), 185);
        nuevo(GroupBox5, Fuente(&TDME::DSLoops), "DBNavigator1", "DBGrid1",
              Columnas(ColumnasPuertos), DBNavigator1, DBGrid1);
        ColocaNavegadorYRejilla(CajaVertical(GroupBox5, 2), DBNavigator1, DBGrid1);
        pagina->addWidget(GroupBox5);

        GroupBox6 = Grupo(TabSheet2, "GroupBox6", QStringLiteral("Productos"), 152);
        QVector<TColumnaRejilla> productos = Columnas(ColumnasProductosAntesDelPrecio);
        TTabla *grados = DME ? DME->TGrades : nullptr;
        TTabla *precios = DME ? DME->TPriceLevels : nullptr;
        // This column has no field behind it: its value comes from the function, called with the
        // product's row. The tables are captured as pointers and may be null, which PrecioNivel1
        // tests.
        productos.append(
            {QStringLiteral("price"), QStringLiteral("Precio"), AnchoPrecio,
             [grados, precios](int fila) { return PrecioNivel1(grados, precios, fila); }});
        productos += Columnas(ColumnasProductosTrasElPrecio);
        nuevo(GroupBox6, Fuente(&TDME::DSGrades), "DBNavigator5", "DBGrid5", productos,
              DBNavigator5, DBGrid5);
        ColocaNavegadorYRejilla(CajaVertical(GroupBox6, 2), DBNavigator5, DBGrid5);
        pagina->addWidget(GroupBox6);
        // The computed price depends on another table than the grid's own, so a change in the
        // prices has to be passed on to the products' model. The model is also the connection's
        // context, which ends the connection when the model is destroyed.
        if (precios) {
            TModeloRejilla *modelo = DBGrid5->Modelo();
            connect(precios, &TTabla::datosCambiados, modelo,
                    [modelo] { modelo->ActualizaCalculadas(); });
        }

        GroupBox4 = Grupo(TabSheet2, "GroupBox4", QStringLiteral("Precios"), 0);
        nuevo(GroupBox4, Fuente(&TDME::DSPriceLevels), "DBNavigator4", "DBGrid4",
              Columnas(ColumnasPrecios), DBNavigator4, DBGrid4);
        ColocaNavegadorYRejilla(CajaVertical(GroupBox4, 2), DBNavigator4, DBGrid4);
        // The two groups above have fixed heights, 185 and 152, so this one takes the rest of the
        // page.
        pagina->addWidget(GroupBox4, 1);
    }
    PageControl2->addTab(TabSheet2, QStringLiteral("Puertos"));

    // "Posiciones de carga": the pumps, and below them the hoses of the current pump.
    TabSheet4 = Nombrado(new QWidget, "TabSheet4");
    {
        auto *pagina = CajaVertical(TabSheet4, 0);
        nuevo(TabSheet4, Fuente(&TDME::DSPumps), "DBNavigator2", "DBGrid2",
              Columnas(ColumnasBombas), DBNavigator2, DBGrid2);
        ColocaNavegadorYRejilla(pagina, DBNavigator2, DBGrid2);
        Mangueras = Grupo(TabSheet4, "Mangueras", QStringLiteral("Mangueras"), 185);
        nuevo(Mangueras, Fuente(&TDME::DSHoses), "DBNavigator3", "DBGrid3",
              Columnas(ColumnasMangueras), DBNavigator3, DBGrid3);
        ColocaNavegadorYRejilla(CajaVertical(Mangueras, 2), DBNavigator3, DBGrid3);
        pagina->addWidget(Mangueras);
    }
    PageControl2->addTab(TabSheet4, QStringLiteral("Posiciones de carga"));

    // "Tanques": the tanks, and the tank-gauge settings in one row.
    TabSheet5 = Nombrado(new QWidget, "TabSheet5");
    {
        auto *pagina = CajaVertical(TabSheet5, 0);
        GroupBox7 = Grupo(TabSheet5, "GroupBox7", QStringLiteral("Tanques"), 169);
        nuevo(GroupBox7, Fuente(&TDME::DSTanks), "DBNavigator6", "DBGrid6",
              Columnas(ColumnasTanques), DBNavigator6, DBGrid6);
        ColocaNavegadorYRejilla(CajaVertical(GroupBox7, 2), DBNavigator6, DBGrid6);
        pagina->addWidget(GroupBox7);

        GroupBox8 = Grupo(TabSheet5, "GroupBox8", QStringLiteral("Medidor de tanques"), 73);
        auto *fila = new QHBoxLayout(GroupBox8);
        fila->setContentsMargins(8, 4, 8, 4);
        Label1 = Nombrado(new QLabel(QStringLiteral("Tipo"), GroupBox8), "Label1");
        // The list offers the known types; a typed number is the field's to judge.
        DBComboBox1 = Nombrado(new TDBComboBox(GroupBox8), "DBComboBox1");
        for (int tipo = 0; tipo <= 6; ++tipo)
            DBComboBox1->addItem(QString::number(tipo));
        DBComboBox1->setFixedWidth(65);
        Label2 = Nombrado(new QLabel(QStringLiteral("Parametros"), GroupBox8), "Label2");
        DBEdit1 = Nombrado(new QLineEdit(GroupBox8), "DBEdit1");
        DBNavigator7 = Nombrado(new TDBNavigator(GroupBox8), "DBNavigator7");
        DBNavigator7->setFixedSize(75, 25);
        // The editors work on a single row of settings, so the buttons offered are those that
        // edit, post and refresh, with none to move, insert or delete.
        DBNavigator7->PonVisibleButtons(
            Botones({TBotonNavegador::Edit, TBotonNavegador::Post, TBotonNavegador::Refresh}));
        fila->addWidget(Label1);
        fila->addWidget(DBComboBox1);
        fila->addSpacing(16);
        fila->addWidget(Label2);
        fila->addWidget(DBEdit1, 1);
        fila->addSpacing(16);
        fila->addWidget(DBNavigator7);
        pagina->addWidget(GroupBox8);
        pagina->addStretch(1);
    }
    PageControl2->addTab(TabSheet5, QStringLiteral("Tanques"));

    // Without this the tab widget would open on "Puertos", the first page added.
    PageControl2->setCurrentWidget(TabSheet4);
}

void TFEnabler::EnlazaMedidorDeTanques() {
    // Null without a data module; the table is then null too, and the early return below comes
    // before the source is dereferenced.
    TFuenteDatos *fuente = Fuente(&TDME::DSGlobalSet);
    // The data module may go first when the program ends.
    const QPointer<TTabla> tabla = fuente ? fuente->DataSet() : nullptr;
    DBNavigator7->PonDataSource(fuente);

    // The order of these two fields fixes the column numbers used below: 0 is the type and 1 the
    // parameters, both in addMapping and in CampoDe.
    auto *modelo = new TModeloRejilla(
        tabla, {{QStringLiteral("Tank_gauge_type")}, {QStringLiteral("Tank_gauge_pars")}}, this);
    FMapeoGlobalSet = new QDataWidgetMapper(this);
    FMapeoGlobalSet->setObjectName(QStringLiteral("MapeoGlobalSet"));
    // Must come before addMapping, because setting a model clears the mapper's mappings.
    FMapeoGlobalSet->setModel(modelo);
    // The mapper does not take ownership of its delegate, hence the mapper as its parent.
    FMapeoGlobalSet->setItemDelegate(new TDelegadoMapeo(FMapeoGlobalSet));
    FMapeoGlobalSet->setSubmitPolicy(QDataWidgetMapper::AutoSubmit);
    FMapeoGlobalSet->addMapping(DBComboBox1, 0);
    FMapeoGlobalSet->addMapping(DBEdit1, 1);
    // The length is limited just when the field is found and declares a size above zero.
    if (const TCampo *pars = modelo->CampoDe(1); pars && pars->Tamano > 0)
        LimitaTexto(DBEdit1, *pars);

    // The editors show the table's current row: its first, since nothing here moves it.
    auto sigue = [this, tabla] {
        // The table is tested on each call, as the QPointer turns null once the table is
        // destroyed; the editors are then disabled and blanked.
        const bool activa = tabla && tabla->Active();
        DBComboBox1->setEnabled(activa);
        DBEdit1->setEnabled(activa);
        const int fila = activa ? tabla->RecNo() : -1;
        if (fila >= 0) {
            // Setting the row again would overwrite what is being typed.
            if (FMapeoGlobalSet->currentIndex() != fila)
                FMapeoGlobalSet->setCurrentIndex(fila);
        } else {
            // The cast holds because CreaPaginasConfiguracion created this box as a TDBComboBox.
            static_cast<TDBComboBox *>(DBComboBox1)->PonTexto(QString());
            DBEdit1->clear();
        }
    };
    // Sets the editors for the table's present state, which no signal will announce.
    sigue();
    if (!tabla)
        return;
    connect(tabla, &TTabla::filaActualCambiada, this, sigue);
    connect(tabla, &TTabla::estadoCambiado, this, sigue);
    // A reset invalidates the mapper's position, so sigue finds a different index and loads the
    // row again.
    connect(modelo, &QAbstractItemModel::modelReset, this, sigue);

    // Typing or picking puts the row into edit, as the grids do. Over an empty table that
    // adds a row, and showing the new row would blank what was just typed: it is put back.
    auto edita = [this, tabla](QLineEdit *editor) {
        // Taken before EdicionAutomatica, which can change the current row and so reload the
        // editors through sigue.
        const QString tecleado = editor->text();
        const int cursor = editor->cursorPosition();
        const int fila = FMapeoGlobalSet->currentIndex();
        EdicionAutomatica(tabla, fila);
        // Typed into or picked from: its value is given, even when it is the one shown.
        editor->setModified(true);
        // Nothing was overwritten if the row is the same or the text survived. Over an empty
        // table, typing "5" starts at index -1; the added row moves the mapper to 0 and blanks the
        // editor, so the "5" is restored below.
        if (FMapeoGlobalSet->currentIndex() == fila || editor->text() == tecleado)
            return;
        if (editor == DBComboBox1->lineEdit())
            static_cast<TDBComboBox *>(DBComboBox1)->PonTexto(tecleado);
        else
            editor->setText(tecleado);
        // setText moves the cursor to the end and clears the modified flag, so both are set again.
        // It does not emit textEdited, so this does not call itself.
        editor->setCursorPosition(cursor);
        editor->setModified(true);
    };
    connect(DBEdit1, &QLineEdit::textEdited, this, [edita, this] { edita(DBEdit1); });
    connect(DBComboBox1->lineEdit(), &QLineEdit::textEdited, this,
            [edita, this] { edita(DBComboBox1->lineEdit()); });
    // textEdited reports typing alone; a pick from the list arrives through activated, which fires
    // even when the same entry is chosen again.
    connect(DBComboBox1, QOverload<int>::of(&QComboBox::activated), this,
            [edita, this] { edita(DBComboBox1->lineEdit()); });

    // With AutoSubmit, text reaches the model when the editor loses focus or Enter is pressed.
    // Until then it exists just in the editor, and this callback lets the source have it written
    // (true) or replaced by the stored value (false).
    fuente->RegistraPendiente(FMapeoGlobalSet, [this](bool escribe) {
        if (escribe)
            FMapeoGlobalSet->submit();
        else
            FMapeoGlobalSet->revert();
    });
}

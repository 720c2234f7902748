/*
 * Shows a table's chosen fields as grid columns and sends edits, row moves and row commands back
 * to the table. The model sits between table and view: it relays the table's signals, keeps row
 * numbers as they are and translates column numbers into field indexes. The delegate builds the
 * cell editors and writes through the model, which reports refusals. The current row is shared
 * both ways, with one flag keeping the view from echoing the table's move and another keeping row
 * changes from looking like user moves. Row commands go through one path that flushes pending
 * input first, shows a failure's text and then puts the grid back on the table's row.
 */
#include "console/RejillaDatos.h"

#include "console/NavegadorDatos.h"
#include "support/UtilWin.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QStringView>
#include <QTimer>
#include <QValidator>
#include <algorithm>
#include <exception>

namespace {

// Catches what the length limit leaves when it cuts a pair: with a size of 5, four letters and a
// two-unit character make 6 units, the cut to 5 keeps a lone half, and that is no longer valid
// UTF-16.
class TValidadorPares : public QValidator {
public:
    TValidadorPares(const TCampo &campo, QObject *parent) : QValidator(parent), FCampo(campo) {}
    State validate(QString &input, int &) const override {
        if (QStringView(input).isValidUtf16())
            return Acceptable;
        // Shown once the line edit has undone the input, outside its key handling.
        QString texto = input;
        // A lone half cannot be displayed as a character, so the message shows an ellipsis in its
        // place.
        for (QChar &c : texto)
            if (c.isSurrogate())
                c = QChar(0x2026);
        // The line edit is the timer's context, so the message is dropped if the editor is
        // destroyed first. Field and text are captured by value because the call outlives this
        // one.
        QTimer::singleShot(0, parent(), [campo = FCampo, texto] {
            MuestraErrorDatos(TextoDemasiadoLargo(campo, texto));
        });
        return Invalid;
    }

private:
    TCampo FCampo;
};

// A widget counts as its own descendant, and a null widget descends from nothing, so focus coming
// from nowhere gives false.
bool EsDescendiente(const QWidget *w, const QWidget *ancestro) {
    for (; w; w = w->parentWidget())
        if (w == ancestro)
            return true;
    return false;
}

} // namespace

void LimitaTexto(QLineEdit *linea, const TCampo &campo) {
    // The limit counts UTF-16 units, the same unit the model's own length check uses. The line
    // edit owns the validator, which also relies on that parent for its delayed message.
    linea->setMaxLength(campo.Tamano);
    linea->setValidator(new TValidadorPares(campo, linea));
}

// Takes the wider of the title and an estimate in average characters, plus a margin. A Decimal of
// precision 10 gives 12 characters; at 7 pixels each that is 84, and 90 with the margin, unless
// the title is wider than 84. Without a field the estimate is 10 characters.
int AnchoPorOmision(const TCampo *campo, const QString &titulo, const QFontMetrics &fm) {
    int caracteres = 10;
    if (campo) {
        switch (campo->Tipo) {
        case TTipoCampo::Entero:
            caracteres = 10;
            break;
        case TTipoCampo::Smallint:
            caracteres = 6;
            break;
        case TTipoCampo::Word:
            caracteres = 5;
            break;
        case TTipoCampo::Decimal:
            caracteres = campo->Precision + 2;
            break; // sign and point
        case TTipoCampo::Char:
        case TTipoCampo::NChar:
        case TTipoCampo::NVarchar:
        case TTipoCampo::Lookup:
            // Long texts would make a column wider than the grid.
            caracteres = std::clamp(campo->Tamano, 1, 40);
            break;
        default:
            break;
        }
    }
    const int margen = 6;
    return std::max(caracteres * fm.averageCharWidth(), fm.horizontalAdvance(titulo)) + margen;
}

QString MarcaIndicador(TEstadoTabla estado) {
    switch (estado) {
    case TEstadoTabla::Navegando:
        return QStringLiteral("\u25b6");
    case TEstadoTabla::Editando:
        return QStringLiteral("I");
    case TEstadoTabla::Insertando:
        return QStringLiteral("*");
    default:
        return QString();
    }
}

// Runs on each keystroke or pick, but acts on the first: once the table is no longer browsing it
// returns true without moving or calling Edit again. A negative row means the table's current one.
bool EdicionAutomatica(TTabla *tabla, int fila) {
    if (!tabla || !tabla->Active())
        return false;
    try {
        if (tabla->Estado() == TEstadoTabla::Navegando) {
            // Edit works on the table's current row, so the move has to come first. Moving when
            // already there is skipped.
            if (fila >= 0 && fila != tabla->RecNo())
                tabla->MueveA(fila);
            tabla->Edit();
        }
        // Failures are turned into a message here because this is called from Qt signal handlers,
        // which exceptions must not cross.
        return true;
    } catch (const std::exception &e) {
        MuestraErrorDatos(QString::fromStdString(e.what()));
        return false;
    }
}

// =======================================================================================
// TModeloRejilla

TModeloRejilla::TModeloRejilla(TTabla *tabla, QVector<TColumnaRejilla> columnas, QObject *parent)
    : QAbstractTableModel(parent), FTabla(tabla), FColumnas(std::move(columnas)) {
    // Fields are resolved even without a table, so there is one entry per column, each -1 in that
    // case.
    ResuelveCampos();
    if (!tabla)
        return;
    // Each "about to" signal is passed on as a begin call and its partner as the matching end
    // call; Qt requires them in pairs. The flag goes up before the begin and down after the end,
    // so it covers the view's own changes of current row in between.
    connect(tabla, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        FCambiandoFilas = true;
        beginResetModel();
    });
    connect(tabla, &QAbstractItemModel::modelReset, this, [this] {
        // A reset may bring other fields, so the indexes are looked up again before the end of the
        // reset makes the view read the cells.
        ResuelveCampos();
        endResetModel();
        FCambiandoFilas = false;
    });
    connect(tabla, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex &, int first, int last) {
                FCambiandoFilas = true;
                beginInsertRows(QModelIndex(), first, last);
            });
    connect(tabla, &QAbstractItemModel::rowsInserted, this, [this] {
        endInsertRows();
        FCambiandoFilas = false;
    });
    connect(tabla, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex &, int first, int last) {
                FCambiandoFilas = true;
                beginRemoveRows(QModelIndex(), first, last);
            });
    connect(tabla, &QAbstractItemModel::rowsRemoved, this, [this] {
        endRemoveRows();
        FCambiandoFilas = false;
    });
    connect(tabla, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { emit layoutAboutToBeChanged(); });
    connect(tabla, &QAbstractItemModel::layoutChanged, this, [this] { emit layoutChanged(); });
    // Columns do not map one to one: a changed row is changed in every column.
    connect(tabla, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &tl, const QModelIndex &br) {
                if (!FColumnas.isEmpty() && tl.isValid() && br.isValid())
                    emit dataChanged(index(tl.row(), 0), index(br.row(), FColumnas.size() - 1));
            });
    // A move or a change of state alters the mark in the row header but no cell, so the header
    // alone is told.
    connect(tabla, &TTabla::filaActualCambiada, this, [this] { IndicadorCambiado(); });
    connect(tabla, &TTabla::estadoCambiado, this, [this] { IndicadorCambiado(); });
}

// Keeps one entry per column in column order. Computed columns get -1 even when their name matches
// a field, which is what makes them read-only and keeps their cells off the table.
void TModeloRejilla::ResuelveCampos() {
    FCampos.clear();
    for (const TColumnaRejilla &c : std::as_const(FColumnas))
        FCampos << ((FTabla && !c.Calculo) ? FTabla->IndiceCampo(c.Campo) : -1);
}

const TCampo *TModeloRejilla::CampoDe(int columna) const {
    const int i = IndiceCampoDe(columna);
    return i < 0 ? nullptr : &FTabla->Campos()[i];
}

int TModeloRejilla::IndiceCampoDe(int columna) const {
    if (!FTabla || columna < 0 || columna >= FCampos.size())
        return -1;
    const int i = FCampos[columna];
    // The stored index may come from an earlier field list, so it is checked against the present
    // one. The -1 of an unbound column passes through this test unchanged.
    return i < FTabla->Campos().size() ? i : -1;
}

// Two passes, so a field name in a later column wins over a title in an earlier one. With column 0
// showing field A titled "B" and column 1 showing field B, "b" gives 1. Case is ignored in both
// passes.
int TModeloRejilla::ColumnaDe(const QString &nombre) const {
    for (int c = 0; c < FColumnas.size(); ++c)
        if (FColumnas[c].Campo.compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    for (int c = 0; c < FColumnas.size(); ++c)
        if (FColumnas[c].Titulo.compare(nombre, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Falls back from the column's own title to the table's spelling of the field name, then to the
// name the column was given. The column number must be in range; it is not checked here.
QString TModeloRejilla::TituloDe(int columna) const {
    const TColumnaRejilla &c = FColumnas[columna];
    if (!c.Titulo.isEmpty())
        return c.Titulo;
    const TCampo *campo = CampoDe(columna);
    return campo ? campo->Nombre : c.Campo;
}

void TModeloRejilla::IndicadorCambiado() {
    const int filas = rowCount();
    // The row that lost the mark is not known here, so every row header is refreshed. An empty
    // table would give the range 0 to -1, hence the test.
    if (filas > 0)
        emit headerDataChanged(Qt::Vertical, 0, filas - 1);
}

void TModeloRejilla::ActualizaCalculadas() {
    const int filas = rowCount();
    for (int c = 0; c < FColumnas.size() && filas > 0; ++c)
        if (FColumnas[c].Calculo)
            emit dataChanged(index(0, c), index(filas - 1, c));
}

int TModeloRejilla::rowCount(const QModelIndex &parent) const {
    // Cells have no children, so a valid parent has no rows. The table pointer clears itself when
    // the table is destroyed, which leaves an empty grid.
    return parent.isValid() || !FTabla ? 0 : FTabla->rowCount();
}

int TModeloRejilla::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FColumnas.size();
}

QVariant TModeloRejilla::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || !FTabla || index.column() >= FColumnas.size())
        return QVariant();
    const TColumnaRejilla &c = FColumnas[index.column()];
    // Computed cells are calculated at each request, with nothing stored. They answer for
    // alignment and value and leave other roles empty.
    if (c.Calculo) {
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return c.Calculo(index.row());
        return QVariant();
    }
    const int campo = IndiceCampoDe(index.column());
    if (campo < 0)
        return QVariant();
    // Row numbers match the table's, so just the column is translated; the role goes through and
    // the table decides formatting.
    return FTabla->data(FTabla->index(index.row(), campo), role);
}

// Always false, so a caller can report and refuse in one return statement.
bool TModeloRejilla::Rechaza(const QString &texto) {
    MuestraErrorDatos(texto);
    return false;
}

bool TModeloRejilla::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !FTabla)
        return false;
    const int campo = IndiceCampoDe(index.column());
    if (campo < 0)
        return false;
    const TCampo &c = FTabla->Campos()[campo];
    // Checked before the table sees the value, so an overlong text leaves the record as it was. A
    // size of 0 means no limit is applied here.
    if (c.EsTexto() && c.Tamano > 0 && value.toString().size() > c.Tamano)
        return Rechaza(TextoDemasiadoLargo(c, value.toString()));
    QString error;
    // The table gives the reason for a refusal through a signal while its setData runs, so a
    // connection made for this one call collects it. The lambda writes to a local variable, so it
    // must be disconnected before returning.
    const auto conexion = connect(FTabla, &TTabla::errorDeEdicion, this,
                                  [&error](const QString &texto) { error = texto; });
    const bool ok = FTabla->setData(FTabla->index(index.row(), campo), value, role);
    disconnect(conexion);
    // A refusal without a reason returns false with no message.
    if (!ok && !error.isEmpty())
        return Rechaza(error);
    return ok;
}

bool TModeloRejilla::PonClaveLookup(const QModelIndex &index, const QVariant &clave) {
    const TCampo *c = CampoDe(index.column());
    if (!c || !c->EsLookup())
        return false;
    // The looked-up column holds a name taken from another table; the value to store belongs in
    // the key field of this row. That field need not be a column of the grid.
    const int campoClave = FTabla->IndiceCampo(c->CampoClave);
    if (campoClave < 0)
        return false;
    QString error;
    const auto conexion = connect(FTabla, &TTabla::errorDeEdicion, this,
                                  [&error](const QString &texto) { error = texto; });
    const bool ok = FTabla->setData(FTabla->index(index.row(), campoClave), clave, Qt::EditRole);
    disconnect(conexion);
    if (!ok && !error.isEmpty())
        return Rechaza(error);
    return ok;
}

QVariant TModeloRejilla::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole && section >= 0 && section < FColumnas.size())
            return TituloDe(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant();
    }
    if (role == Qt::DisplayRole)
        return FTabla && section == FTabla->RecNo() ? MarcaIndicador(FTabla->Estado()) : QString();
    if (role == Qt::TextAlignmentRole)
        return Qt::AlignCenter;
    return QVariant();
}

Qt::ItemFlags TModeloRejilla::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Computed and unbound cells can be current and selected but not edited, so the view opens no
    // editor on them.
    if (IndiceCampoDe(index.column()) < 0)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

// =======================================================================================
// TDelegadoRejilla

QWidget *TDelegadoRejilla::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                        const QModelIndex &index) const {
    const auto *modelo = qobject_cast<const TModeloRejilla *>(index.model());
    const TCampo *campo = modelo ? modelo->CampoDe(index.column()) : nullptr;
    if (!campo)
        return nullptr;
    TTabla *tabla = modelo->Tabla();
    const int fila = index.row();
    QWidget *editor = nullptr;
    if (campo->EsLookup()) {
        auto *lista = new QComboBox(parent);
        lista->setObjectName(QStringLiteral("ListaLookup"));
        TTabla *origen = campo->TablaLookup;
        if (origen && origen->Active()) {
            const int clave = origen->IndiceCampo(campo->ClaveLookup);
            const int resultado = origen->IndiceCampo(campo->ResultadoLookup);
            // Each item shows the name and carries the key as its data; the key is what gets
            // written later. A missing or closed lookup table leaves the list empty.
            for (int r = 0; r < origen->RecordCount(); ++r)
                lista->addItem(origen->Valor(r, resultado).toString(), origen->Valor(r, clave));
        }
        // This signal comes from a user's pick, not from setting the index in code, so filling the
        // editor does not put the table into edit. The line edit's textEdited below is chosen for
        // the same reason.
        connect(lista, QOverload<int>::of(&QComboBox::activated), lista,
                [tabla, fila] { EdicionAutomatica(tabla, fila); });
        editor = lista;
    } else {
        auto *linea = new QLineEdit(parent);
        linea->setFrame(false);
        if (campo->EsTexto() && campo->Tamano > 0)
            LimitaTexto(linea, *campo);
        connect(linea, &QLineEdit::textEdited, linea,
                [tabla, fila] { EdicionAutomatica(tabla, fila); });
        editor = linea;
    }
    // Remembered so that the grid can flush or close the editor before a row command.
    FEditor = editor;
    return editor;
}

void TDelegadoRejilla::setEditorData(QWidget *editor, const QModelIndex &index) const {
    const auto *modelo = qobject_cast<const TModeloRejilla *>(index.model());
    const TCampo *campo = modelo ? modelo->CampoDe(index.column()) : nullptr;
    if (auto *lista = qobject_cast<QComboBox *>(editor)) {
        if (!campo)
            return;
        const QVariant clave =
            modelo->Tabla()->Valor(index.row(), modelo->Tabla()->IndiceCampo(campo->CampoClave));
        int elegido = -1;
        // Stops at the first item with the row's key. Keys are compared as text, so an integer 7
        // matches a stored "7". A null or unknown key selects nothing, rather than leaving the
        // first name shown.
        for (int i = 0; i < lista->count() && elegido < 0 && clave.isValid() && !clave.isNull();
             ++i)
            if (lista->itemData(i).toString() == clave.toString())
                elegido = i;
        lista->setCurrentIndex(elegido);
        return;
    }
    if (auto *linea = qobject_cast<QLineEdit *>(editor)) {
        // Editing starts from the text shown; the editor's own keystroke comes after.
        if (!linea->isModified())
            linea->setText(index.data(Qt::EditRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TDelegadoRejilla::setModelData(QWidget *editor, QAbstractItemModel *model,
                                    const QModelIndex &index) const {
    auto *modelo = qobject_cast<TModeloRejilla *>(model);
    if (!modelo)
        return;
    if (auto *lista = qobject_cast<QComboBox *>(editor)) {
        const int i = lista->currentIndex();
        const QVariant clave = i < 0 ? QVariant() : lista->itemData(i);
        const TCampo *campo = modelo->CampoDe(index.column());
        // With nothing selected the row keeps its key; an empty list does not clear it.
        if (i < 0 || !campo)
            return;
        const QVariant actual =
            modelo->Tabla()->Valor(index.row(), modelo->Tabla()->IndiceCampo(campo->CampoClave));
        // A null key never counts as equal, so a first pick is written even if its key's text is
        // empty.
        if (actual.isValid() && !actual.isNull() && actual.toString() == clave.toString())
            return; // nothing picked that differs
        modelo->PonClaveLookup(index, clave);
        return;
    }
    if (auto *linea = qobject_cast<QLineEdit *>(editor)) {
        // An editor opened and left untouched changes nothing.
        if (linea->isModified())
            modelo->setData(index, linea->text(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

void TDelegadoRejilla::destroyEditor(QWidget *editor, const QModelIndex &index) const {
    // The base class deletes the editor later, so the pointer is cleared now to stop it being
    // reported as open. The comparison protects a newer editor that may already have taken its
    // place.
    if (FEditor == editor)
        FEditor = nullptr;
    QStyledItemDelegate::destroyEditor(editor, index);
}

// =======================================================================================
// TDelegadoMapeo

void TDelegadoMapeo::setModelData(QWidget *editor, QAbstractItemModel *model,
                                  const QModelIndex &index) const {
    // Reads the editor through its user property, so one delegate serves different widgets: text
    // for a line edit, Texto for TDBComboBox.
    const QByteArray propiedad = editor->metaObject()->userProperty().name();
    const QString texto = editor->property(propiedad.constData()).toString();
    // The mapper hands over every editor at once: one the user did not touch gives nothing,
    // so that another program's change to its column survives; one the user typed into gives
    // its text, also when it is the text shown.
    auto *linea = qobject_cast<QLineEdit *>(editor);
    if (auto *lista = qobject_cast<QComboBox *>(editor))
        linea = lista->lineEdit();
    // With "10" shown, an untouched "10" is skipped, but "10" typed over it is sent because the
    // line edit is marked modified. A text that differs is sent whether marked or not.
    if (texto == index.data(Qt::EditRole).toString() && !(linea && linea->isModified()))
        return;
    // A refused text is replaced by the field's value. An accepted one loses its modified mark, or
    // the next submit would send it again as if newly typed.
    if (!model->setData(index, texto, Qt::EditRole))
        setEditorData(editor, index);
    else if (linea)
        linea->setModified(false);
}

// =======================================================================================
// TDBComboBox

TDBComboBox::TDBComboBox(QWidget *parent) : QComboBox(parent) {
    // Must come first: it creates the line edit, and with it a default completer, which the last
    // call removes so that typed text is not completed. NoInsert keeps Enter from adding typed
    // text to the list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
}

void TDBComboBox::PonTexto(const QString &texto) {
    // The match is exact and case-sensitive, so "abc" does not select "ABC" and stays as typed.
    const int i = findText(texto);
    if (i >= 0) {
        setCurrentIndex(i);
    } else {
        // Clearing the index also clears the edit text, so the text has to be set after it.
        setCurrentIndex(-1);
        setEditText(texto);
    }
}

// =======================================================================================
// TDBGrid

TDBGrid::TDBGrid(QWidget *parent) : QTableView(parent) {
    FDelegado = new TDelegadoRejilla(this);
    setItemDelegate(FDelegado);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No editing on a click of the current cell: Qt delays it by the double-click time and
    // drops every key typed meanwhile. Typing opens the editor with its first key.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    // A value wider than its column ends in an ellipsis: clipped, a right-aligned number
    // would lose its leading digits and still read as a number.
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(8); // narrow columns are part of the design
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setMinimumWidth(14);
    verticalHeader()->setHighlightSections(false);

    // Leaving the grid for another control drops a new row nobody typed into.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *antes, QWidget *ahora) {
        // A null new widget means the focus left the application, and the new row is kept then.
        // Moving between the grid and its own editors does not count as leaving.
        if (ahora && EsDescendiente(antes, this) && !EsDescendiente(ahora, this))
            Salida();
    });
}

void TDBGrid::PonDataSource(TFuenteDatos *fuente, QVector<TColumnaRejilla> columnas) {
    FFuente = fuente;
    TTabla *tabla = fuente ? fuente->DataSet() : nullptr;
    auto *anterior = FModelo;
    FModelo = new TModeloRejilla(tabla, std::move(columnas), this);
    // The view switches to the new model before the old one is deleted, so it never holds a
    // deleted model. Widths are set afterwards because the header has no sections for these
    // columns until then.
    setModel(FModelo);
    delete anterior;
    const QFontMetrics fm(font());
    for (int c = 0; c < FModelo->columnCount(); ++c) {
        const int ancho = FModelo->Columna(c).Ancho;
        setColumnWidth(
            c, ancho > 0 ? ancho : AnchoPorOmision(FModelo->CampoDe(c), FModelo->TituloDe(c), fm));
    }
    if (tabla) {
        connect(tabla, &TTabla::filaActualCambiada, this, [this] { SigueTabla(); });
        connect(FModelo, &QAbstractItemModel::modelReset, this, [this] { SigueTabla(); });
        connect(FModelo, &QAbstractItemModel::rowsInserted, this, [this] { SigueTabla(); });
        connect(FModelo, &QAbstractItemModel::rowsRemoved, this, [this] { SigueTabla(); });
        // Gives the source a way to write or drop the text of an open cell editor, which the table
        // does not have yet.
        fuente->RegistraPendiente(this, [this](bool escribe) { VuelcaEditor(escribe); });
    }
    SigueTabla();
}

void TDBGrid::VuelcaEditor(bool escribe) {
    QWidget *editor = FDelegado->EditorAbierto();
    if (!editor)
        return;
    // The commit goes through the delegate to the model and must precede closing, which releases
    // the editor and its text.
    if (escribe)
        commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGrid::SigueTabla() {
    TTabla *tabla = FModelo ? FModelo->Tabla() : nullptr;
    if (!tabla || FSincronizando)
        return;
    const int fila = tabla->RecNo();
    if (fila < 0 || fila >= FModelo->rowCount())
        return;
    // Already on that row: leaving the index alone keeps the user's column and selection.
    if (currentIndex().isValid() && currentIndex().row() == fila)
        return;
    // The column is kept when following the table to another row; with no current cell it is -1
    // and becomes 0.
    const int columna = std::max(currentIndex().column(), 0);
    // Setting the index calls currentChanged at once; the flag makes it return before it asks the
    // table to move.
    FSincronizando = true;
    selectionModel()->setCurrentIndex(FModelo->index(fila, columna),
                                      QItemSelectionModel::ClearAndSelect);
    FSincronizando = false;
}

void TDBGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous) {
    QTableView::currentChanged(current, previous);
    TTabla *tabla = FModelo ? FModelo->Tabla() : nullptr;
    if (FSincronizando || FModelo->CambiandoFilas() || !tabla || !tabla->Active() ||
        !current.isValid() || current.row() == tabla->RecNo())
        return;
    // Reached when the user moves to another row; a move between columns of the same row leaves
    // the table alone. If the table is on row 3, row 5 is clicked and the move throws with the
    // table still on 3, the grid goes back to 3.
    try {
        tabla->MueveA(current.row());
    } catch (const std::exception &e) {
        MuestraErrorDatos(QString::fromStdString(e.what()));
    }
    // Where the table stayed (a refused post) or ended up (a dropped new row).
    FSincronizando = false;
    SigueTabla();
}

void TDBGrid::Ejecuta(const std::function<void(TTabla *)> &accion, bool escribe) {
    TTabla *tabla = FModelo ? FModelo->Tabla() : nullptr;
    if (!tabla || !tabla->Active())
        return;
    try {
        // Pending input is handled inside the try and before the action, so if writing it throws,
        // the action does not run. Cancelling passes false, since text about to be discarded
        // should not be written first.
        FFuente->VuelcaPendiente(escribe);
        accion(tabla);
    } catch (const std::exception &e) {
        MuestraErrorDatos(QString::fromStdString(e.what()));
    }
    // Also runs after a failure, because the action may have moved the table before it threw.
    SigueTabla();
}

void TDBGrid::keyPressEvent(QKeyEvent *event) {
    TTabla *tabla = FModelo ? FModelo->Tabla() : nullptr;
    const bool activa = tabla && tabla->Active();
    const bool editando = activa && (tabla->Estado() == TEstadoTabla::Editando ||
                                     tabla->Estado() == TEstadoTabla::Insertando);
    const auto ctrl = event->modifiers() & Qt::ControlModifier;
    if (activa && event->key() == Qt::Key_Delete && ctrl) {
        // On an empty table the key is consumed without a question. Otherwise the question comes
        // after pending input has been written.
        if (tabla->RecordCount() > 0)
            Ejecuta([](TTabla *t) {
                if (Confirma(QStringLiteral("Delete record?")))
                    t->Delete();
            });
        event->accept();
        return;
    }
    if (activa && event->key() == Qt::Key_Insert && !event->modifiers()) {
        Ejecuta([](TTabla *t) { t->Insert(); });
        event->accept();
        return;
    }
    // While browsing, Escape is left to the base class.
    if (editando && event->key() == Qt::Key_Escape) {
        Ejecuta([](TTabla *t) { t->Cancel(); }, false);
        event->accept();
        return;
    }
    // Down from the last row adds a row, unless that row is a new one nobody typed into.
    if (activa && event->key() == Qt::Key_Down && !event->modifiers() &&
        (tabla->RecordCount() == 0 || tabla->RecNo() == tabla->RecordCount() - 1)) {
        // With 5 rows the last is 4; Down there appends, and on an empty table it adds the first
        // row. On an untouched new row the key is consumed, so holding it down does not pile up
        // blank rows.
        if (!(tabla->Estado() == TEstadoTabla::Insertando && !tabla->Modified()))
            Ejecuta([](TTabla *t) { t->Append(); });
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGrid::Salida() {
    TTabla *tabla = FModelo ? FModelo->Tabla() : nullptr;
    // An open editor may hold text that the table does not yet count as a modification, so the new
    // row is kept while one is open.
    if (tabla && tabla->Active() && tabla->Estado() == TEstadoTabla::Insertando &&
        !tabla->Modified() && !FDelegado->EditorAbierto())
        Ejecuta([](TTabla *t) { t->Cancel(); }, false);
}

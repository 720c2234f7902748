#pragma once
// The data grid: a QTableView over the table behind a data source, showing chosen fields
// as columns (in their own order, with their own titles and widths), editing in place,
// with a row indicator and a current row shared with the table. Looked-up columns edit
// through a drop-down of the looked-up names; picking one sets the row's key field.
#include "console/TablaDatos.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>

class QFontMetrics;
class QLineEdit;
class QWidget;
class TDBGrid;

struct TColumnaRejilla {
    QString Campo;       // the field's name; a name no field has shows nothing
    QString Titulo = {}; // empty: the field's name
    int Ancho = 0;       // pixels; 0: the width that suits the field
    // A read-only column computed from the row instead of read from a field.
    std::function<QVariant(int fila)> Calculo = {};
};

// Width in pixels that suits a field's values and the column's title.
int AnchoPorOmision(const TCampo *campo, const QString &titulo, const QFontMetrics &fm);

// Marks of the row indicator: the current row while browsing, editing and inserting.
QString MarcaIndicador(TEstadoTabla estado);

// The grid's columns over the table: data, titles, the row indicator; edits go to the
// table, and a value the field refuses is reported with the field's text.
// Keeps a line edit to the field's size without cutting a character in two: the line
// edit's own limit would keep half of a surrogate pair that does not fit, so such an input
// is undone and refused with the field's message.
void LimitaTexto(QLineEdit *linea, const TCampo &campo);

class TModeloRejilla : public QAbstractTableModel {
    Q_OBJECT
public:
    TModeloRejilla(TTabla *tabla, QVector<TColumnaRejilla> columnas, QObject *parent = nullptr);

    TTabla *Tabla() const { return FTabla; }
    const TColumnaRejilla &Columna(int columna) const { return FColumnas[columna]; }
    // The table's field behind the column; nullptr for a computed or unbound column.
    const TCampo *CampoDe(int columna) const;
    int IndiceCampoDe(int columna) const;
    // First column showing the field (or with that title when no field has the name); -1 when none.
    int ColumnaDe(const QString &nombre) const;
    QString TituloDe(int columna) const;

    // A looked-up column's pick: sets the row's key field to the picked name's key.
    bool PonClaveLookup(const QModelIndex &index, const QVariant &clave);
    // Computed columns read their values again (what they depend on changed).
    void ActualizaCalculadas();
    // True while rows are being added, removed or reset: a current-row change the view
    // makes then is its own bookkeeping, not a move of the user.
    bool CambiandoFilas() const { return FCambiandoFilas; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    void ResuelveCampos();
    bool Rechaza(const QString &texto);
    void IndicadorCambiado();

    QPointer<TTabla> FTabla;
    QVector<TColumnaRejilla> FColumnas;
    QVector<int> FCampos; // field index per column, -1 when none
    bool FCambiandoFilas = false;
};

// Cell editors: a line edit (its length limited to a text field's size) or, for a
// looked-up column, a list of the looked-up names. Typing puts the table into edit.
class TDelegadoRejilla : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDelegadoRejilla(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;

    QWidget *EditorAbierto() const { return FEditor; }

private:
    mutable QPointer<QWidget> FEditor;
};

// The delegate of single-row editors bound with QDataWidgetMapper: hands a text to the
// field only when it differs from the field's, and shows the field's value again when
// the field refused the text.
class TDelegadoMapeo : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TDelegadoMapeo(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override;
};

// A combo box whose list is a help for typing: a text that is in the list selects that
// item (so the arrow keys go on from there), any other text is kept as typed.
class TDBComboBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QString Texto READ currentText WRITE PonTexto USER true)
public:
    explicit TDBComboBox(QWidget *parent = nullptr);
    void PonTexto(const QString &texto);
};

// Puts the table into edit on the row being typed into, as a data source that edits
// automatically does; false (the error shown) when the table cannot edit.
bool EdicionAutomatica(TTabla *tabla, int fila);

class TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget *parent = nullptr);

    void PonDataSource(TFuenteDatos *fuente, QVector<TColumnaRejilla> columnas);
    TFuenteDatos *DataSource() const { return FFuente; }
    TModeloRejilla *Modelo() const { return FModelo; }
    TDelegadoRejilla *Delegado() const { return FDelegado; }

    // The open cell editor's text goes to the table (or is dropped) and the editor closes.
    void VuelcaEditor(bool escribe);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SigueTabla();
    void Salida();
    void Ejecuta(const std::function<void(TTabla *)> &accion, bool escribe = true);

    QPointer<TFuenteDatos> FFuente;
    TModeloRejilla *FModelo = nullptr;
    TDelegadoRejilla *FDelegado = nullptr;
    bool FSincronizando = false;
};

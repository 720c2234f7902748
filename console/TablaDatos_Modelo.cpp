/*
 * Serves the table's visible rows to Qt views and takes edits back from them. Reading goes from
 * data through Valor, which also resolves lookup fields, to ValorMostrado. Writing goes from
 * setData, which first makes the edited row the current one, to PonValor, which writes to row
 * FActual. An EErrorDatos thrown on the way ends in FUltimoError and the errorDeEdicion signal,
 * and the view just gets false.
 */
#include "console/TablaDatos.h"

// The table as an item model: one column per field, in the field list's order.

int TTabla::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FVista.size();
}

int TTabla::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FCampos.size();
}

QVariant TTabla::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= FVista.size() || index.column() >= FCampos.size())
        return QVariant();
    const TCampo &c = FCampos[index.column()];
    if (role == Qt::TextAlignmentRole)
        return c.EsNumerico() ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return ValorMostrado(c, Valor(index.row(), index.column()));
}

bool TTabla::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (role != Qt::EditRole || !index.isValid() || !Active() || index.row() >= FVista.size() ||
        index.column() >= FCampos.size())
        return false;
    try {
        if (index.row() != FActual)
            MueveA(index.row());
        const TCampo &c = FCampos[index.column()];
        if (FEstado == TEstadoTabla::Navegando) {
            // A control that hands back the value it shows starts no edit.
            const QVariant actual = Valor(FActual, index.column());
            // A lookup field is compared as the looked-up text; any other value is first converted
            // for its field. A value that fails to convert throws here, before Edit, so no edit is
            // left open by it. Two nulls count as equal, a null and a value do not.
            const bool igual = c.EsLookup() ? Iguales(value, actual, false) : [&] {
                const QVariant nuevo = ConvierteValor(c, value);
                return Nulo(nuevo) ? Nulo(actual) : !Nulo(actual) && nuevo == actual;
            }();
            if (igual)
                return true;
            // PonValor starts with CompruebaEdicion, so the edit has to be open before it is
            // called.
            Edit();
        }
        PonValor(c.Nombre, value);
    } catch (const EErrorDatos &e) {
        FUltimoError = e.Texto();
        emit errorDeEdicion(FUltimoError);
        return false;
    }
    return true;
}

QVariant TTabla::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < FCampos.size())
        return FCampos[section].Nombre;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TTabla::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

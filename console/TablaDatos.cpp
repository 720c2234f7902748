/*
 * Loads a database table into memory, moves a current row over it and writes row changes back
 * through SQL. Open checks or builds the field list, works out the key, reads the rows into FFilas
 * and shows them through FVista, whose entries are indices into FFilas. Navigation, Insert,
 * Append, Refresh and Locate first settle a pending row, by Post when it was modified and by
 * Cancel when not. Post and Delete send their statement before they change the snapshot, so a
 * refused write leaves the row as it was. Removed rows are only marked Borrada, which keeps the
 * indices held in FVista valid.
 */
#include "console/TablaDatos.h"

#include "console/CatalogoDatos.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

// =======================================================================================
// TTabla: set-up

TTabla::TTabla(const QString &nombre, TConexion *conexion, const QString &tablaBD, QObject *parent)
    : QAbstractTableModel(parent), FConexion(conexion), FTablaBD(tablaBD) {
    setObjectName(nombre);
}

void TTabla::AgregaCampo(const QString &nombre, TTipoCampo tipo, int tamano, int precision,
                         int escala) {
    TCampo c;
    c.Nombre = nombre;
    c.Tipo = tipo;
    c.Tamano = tamano;
    c.Precision = precision;
    c.Escala = escala;
    DeclaraCampo(c);
}

// Both ways of declaring a field end here. Once FListaDeclarada is set, AbreInterno checks the
// declared fields against the table's columns; otherwise it rebuilds the list from those columns
// at each opening.
void TTabla::DeclaraCampo(const TCampo &campo) {
    FCampos.append(campo);
    FListaDeclarada = true;
    new TCampoTabla(this, campo.Nombre);
}

void TTabla::AgregaLookup(const QString &nombre, int tamano, const QString &campoClave,
                          TTabla *tablaLookup, const QString &claveLookup,
                          const QString &resultadoLookup) {
    TCampo c;
    c.Nombre = nombre;
    c.Tipo = TTipoCampo::Lookup;
    c.Tamano = tamano;
    c.CampoClave = campoClave;
    c.TablaLookup = tablaLookup;
    c.ClaveLookup = claveLookup;
    c.ResultadoLookup = resultadoLookup;
    DeclaraCampo(c);
    // The new field is the last one and AbreInterno keeps the declared order, so the number
    // captured by the connection below stays right after opening.
    const int columna = FCampos.size() - 1;
    // Looked-up values follow the lookup table's rows as they are now.
    connect(tablaLookup, &TTabla::datosCambiados, this, [this, columna] {
        // With no rows shown the last index would be -1, which is no valid end for a range.
        if (!FVista.isEmpty())
            emit dataChanged(index(0, columna), index(FVista.size() - 1, columna));
    });
}

// Keeps the text for UltimoError() before throwing. Being noreturn, it lets callers go on after a
// check without an else branch.
[[noreturn]] void TTabla::Falla(const QString &texto) {
    FUltimoError = texto;
    throw EErrorDatos(texto);
}

// The driver does the quoting, so names with spaces, capitals or reserved words work in the SQL of
// whichever database is connected. Tables and fields are told apart because a driver may quote
// them differently.
QString TTabla::Identificador(const QString &nombre, bool tabla) const {
    return FConexion->BaseDatos().driver()->escapeIdentifier(nombre, tabla ? QSqlDriver::TableName
                                                                           : QSqlDriver::FieldName);
}

// If two fields differ only in case, the first in the list wins.
int TTabla::IndiceCampo(const QString &nombre) const {
    for (int i = 0; i < FCampos.size(); ++i)
        if (FCampos[i].Nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const TCampo &TTabla::Campo(const QString &nombre) const {
    const int i = IndiceCampo(nombre);
    if (i < 0) {
        const QString texto = QStringLiteral("%1: Field '%2' not found").arg(objectName(), nombre);
        // The method is const for its callers, yet UltimoError() must still report this failure,
        // hence the cast. The two Comprueba methods do the same.
        const_cast<TTabla *>(this)->FUltimoError = texto;
        throw EErrorDatos(texto);
    }
    // The reference points into FCampos, so it must not be kept across a later declaration or
    // opening, which may replace the list's storage.
    return FCampos[i];
}

// =======================================================================================
// Opening and closing

void TTabla::Open() {
    if (Active())
        return;
    // Set while the lookup tables are being opened. If A looks up in B and B in A, opening A opens
    // B, which calls A's Open again; A is not active yet, so only this flag stops endless
    // recursion.
    if (FAbriendo)
        Falla(QStringLiteral("%1: Circular lookup").arg(objectName()));
    FAbriendo = true;
    try {
        // Lookup tables are opened before this one's rows are read and announced, so looked-up
        // values are there when views first ask for them.
        for (const TCampo &c : std::as_const(FCampos))
            if (c.EsLookup() && c.TablaLookup && !c.TablaLookup->Active())
                c.TablaLookup->Open();
        ConEnlace([this] { AbreInterno(); });
    } catch (...) {
        // Without this reset, an opening that failed once would make each later attempt report a
        // circular lookup.
        FAbriendo = false;
        throw;
    }
    FAbriendo = false;
}

// Works on local copies until the rows have been read, and only then replaces the members. A
// failure on the way leaves the field list and rows as they were, and ConEnlace can run the whole
// method again after a reconnection.
void TTabla::AbreInterno() {
    QSqlDatabase db = FConexion->BaseDatos();

    // Finds the database's own spelling of the name. Identifiers are quoted later, and quoted
    // names are case-sensitive in some databases, so 'clientes' must become 'CLIENTES' if that is
    // how the table is stored.
    FTablaReal.clear();
    for (const QString &t : db.tables(QSql::Tables))
        if (t.compare(FTablaBD, Qt::CaseInsensitive) == 0) {
            FTablaReal = t;
            break;
        }
    if (FTablaReal.isEmpty())
        Falla(QStringLiteral("%1: Table '%2' not found").arg(objectName(), FTablaBD));

    const QVector<TColumnaBD> columnas = LeeColumnas(db, FTablaReal);
    auto buscaColumna = [&](const QString &nombre) -> const TColumnaBD * {
        for (const TColumnaBD &col : columnas)
            if (col.Nombre.compare(nombre, Qt::CaseInsensitive) == 0)
                return &col;
        return nullptr;
    };

    QVector<TCampo> campos = FCampos;
    if (FListaDeclarada) {
        for (TCampo &c : campos) {
            // A lookup field has no column of its own. Its key field must exist here, and the
            // other two names must exist in the lookup table, whose field list is complete by now
            // because Open opened it first.
            if (c.EsLookup()) {
                if (IndiceCampo(c.CampoClave) < 0)
                    Falla(
                        QStringLiteral("%1: Field '%2' not found").arg(objectName(), c.CampoClave));
                if (c.TablaLookup->IndiceCampo(c.ClaveLookup) < 0 ||
                    c.TablaLookup->IndiceCampo(c.ResultadoLookup) < 0)
                    Falla(QStringLiteral("%1: Field '%2' not found")
                              .arg(c.TablaLookup->objectName(),
                                   c.TablaLookup->IndiceCampo(c.ClaveLookup) < 0
                                       ? c.ClaveLookup
                                       : c.ResultadoLookup));
                continue;
            }
            const TColumnaBD *col = buscaColumna(c.Nombre);
            if (!col)
                Falla(QStringLiteral("%1: Field '%2' not found").arg(objectName(), c.Nombre));
            if (!Compatible(c, *col))
                Falla(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                          .arg(c.Nombre, NombreTipo(c), col->Tipo));
            // The column keeps the database's spelling while Nombre keeps the declared one. SQL is
            // built from the first and callers search by the second.
            c.Columna = col->Nombre;
        }
    } else {
        // Drops the list built by an earlier opening, so that columns added or removed since then
        // are followed.
        campos.clear();
        for (const TColumnaBD &col : columnas) {
            TCampo c;
            c.Nombre = col.Nombre;
            c.Columna = col.Nombre;
            c.Tipo = TipoDeColumna(col);
            c.Escala = col.Escala;
            campos.append(c);
        }
    }
    if (campos.isEmpty())
        Falla(QStringLiteral("%1: Table '%2' has no columns").arg(objectName(), FTablaBD));

    // Positions of the fields that have a column. With fields A, a lookup L and B this gives 0 and
    // 2, and the select lists A and B.
    QVector<int> leidos;
    for (int i = 0; i < campos.size(); ++i)
        if (!campos[i].EsLookup())
            leidos << i;

    // Key of the rows for writing back: the primary key when all of it is a field.
    QVector<int> clave;
    QStringList orden;
    const QSqlIndex pk = db.primaryIndex(FTablaReal);
    for (int i = 0; i < pk.count(); ++i) {
        orden << Identificador(pk.fieldName(i));
        int encontrado = -1;
        for (int j = 0; j < campos.size(); ++j)
            if (!campos[j].EsLookup() &&
                campos[j].Columna.compare(pk.fieldName(i), Qt::CaseInsensitive) == 0)
                encontrado = j;
        if (encontrado < 0) {
            // One key column without a field makes the whole key unusable: the remaining columns
            // could match several rows. With a key of two columns and only one declared, clave
            // ends up empty.
            clave.clear();
            break;
        }
        clave << encontrado;
    }
    // From here clave holds either the full primary key or nothing.
    if (clave.size() != pk.count())
        clave.clear();
    const bool clavePrimaria = !clave.isEmpty();
    // SQLite fills an empty INTEGER PRIMARY KEY with the row's id, and tells which.
    const TColumnaBD *columnaClave =
        clave.size() == 1 ? buscaColumna(campos[clave.front()].Columna) : nullptr;
    // In SQLite only a single-column primary key declared exactly INTEGER stands for the row id;
    // one declared INT does not, and is not filled in on insert.
    const bool claveRowid =
        db.driverName() == QLatin1String("QSQLITE") && columnaClave &&
        columnaClave->Tipo.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    // Without a usable primary key, a row is recognised by the values of its data fields together.
    if (clave.isEmpty())
        clave = leidos;

    QStringList lista;
    for (int i : std::as_const(leidos))
        lista << Identificador(campos[i].Columna);
    // In key order, as the server keeps the rows of a keyed table.
    FSelect = QStringLiteral("select %1 from %2")
                  .arg(lista.join(QLatin1Char(',')), Identificador(FTablaReal, true));
    if (!orden.isEmpty())
        FSelect += QStringLiteral(" order by ") + orden.join(QLatin1Char(','));
    // The last step that can fail because of the database, so it comes before the model reset
    // begins.
    std::vector<TFila> filas = LeeFilas(campos);

    beginResetModel();
    FCampos = campos;
    FCamposClave = clave;
    FClavePrimaria = clavePrimaria;
    FClaveRowid = claveRowid;
    FFilas = std::move(filas);
    // Set directly rather than through PonEstado, so that no signal goes out in the middle of the
    // reset. The signals follow once the model is consistent again.
    FEstado = TEstadoTabla::Navegando;
    FModificado = false;
    // ConstruyeVista reads the master's value, FCampos and FFilas, so those are set before it is
    // called. The detail index is dropped because it holds positions in the previous snapshot.
    FValorMaestroVisto = ValorMaestro();
    FIndiceDetalleValido = false;
    ConstruyeVista();
    FActual = FVista.isEmpty() ? -1 : 0;
    InvalidaIndices();
    endResetModel();
    FUltimoError.clear();
    emit estadoCambiado(FEstado);
    emit filaActualCambiada(FActual);
    emit datosCambiados();
}

std::vector<TTabla::TFila> TTabla::LeeFilas(const QVector<TCampo> &campos,
                                            const TSentencia &select) {
    // Result columns are matched to fields by position, so a select passed in must list the data
    // fields in the same order as FSelect. For fields A, lookup L and B, result column 1 goes to
    // Valores[2].
    QVector<int> leidos;
    for (int i = 0; i < campos.size(); ++i)
        if (!campos[i].EsLookup())
            leidos << i;
    QSqlQuery q(FConexion->BaseDatos());
    // Rows are read once from first to last, so the driver need not keep the result for moving
    // back.
    q.setForwardOnly(true);
    // Exact decimals come as their text, so that they compare back exactly when the row is
    // written; SQLite's own values are exact as they come.
    if (FConexion->BaseDatos().driverName() != QLatin1String("QSQLITE"))
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = false;
    if (select.Sql.isEmpty()) {
        ok = q.exec(FSelect);
    } else if (q.prepare(select.Sql)) {
        for (const QVariant &v : select.Valores)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        Falla(TextoError(q.lastError()));
    std::vector<TFila> filas;
    QVector<QVariant> crudos(campos.size());
    while (q.next()) {
        TFila f;
        f.Valores.resize(campos.size());
        // Most values come as the field holds them: the row then shares one vector for both.
        bool iguales = true;
        for (int j = 0; j < leidos.size(); ++j) {
            const QVariant crudo = q.value(j);
            QVariant &valor = f.Valores[leidos[j]] = ConvierteDesdeBD(campos[leidos[j]], crudo);
            crudos[leidos[j]] = crudo;
            // A null counts as equal when the converted value is null too. Otherwise both type and
            // value must match: text "5" converted to the number 5 differs, and the raw value is
            // then kept in Leidos for finding the row on writing.
            if (iguales && !(Nulo(crudo) ? Nulo(valor)
                                         : crudo.metaType() == valor.metaType() && crudo == valor))
                iguales = false;
        }
        f.Originales = f.Valores;
        f.Leidos = iguales ? f.Valores : crudos;
        // crudos is filled again for the next row, so this row takes its own copy.
        if (!iguales)
            f.Leidos.detach();
        filas.push_back(std::move(f));
    }
    // next() answers false both at the end and on an error. Without this check, a read broken
    // halfway would pass for a shorter table.
    if (q.lastError().isValid())
        Falla(TextoError(q.lastError()));
    return filas;
}

// Does not post: values typed since Edit or Insert are dropped with the snapshot. The field list
// stays, so it can be consulted while closed and used by the next Open.
void TTabla::Close() {
    if (!Active())
        return;
    beginResetModel();
    FFilas.clear();
    FVista.clear();
    FActual = -1;
    FEstado = TEstadoTabla::Inactiva;
    FModificado = false;
    InvalidaIndices();
    endResetModel();
    emit estadoCambiado(FEstado);
    emit filaActualCambiada(FActual);
    emit datosCambiados();
}

// =======================================================================================
// Current row and states

void TTabla::CompruebaActiva() const {
    if (!Active()) {
        const QString texto =
            QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                .arg(objectName());
        const_cast<TTabla *>(this)->FUltimoError = texto;
        throw EErrorDatos(texto);
    }
}

// The closed state is tested first, so that a closed table reports being closed rather than not
// being in edit mode.
void TTabla::CompruebaEdicion() const {
    CompruebaActiva();
    if (FEstado != TEstadoTabla::Editando && FEstado != TEstadoTabla::Insertando) {
        const QString texto =
            QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName());
        const_cast<TTabla *>(this)->FUltimoError = texto;
        throw EErrorDatos(texto);
    }
}

void TTabla::ChequeaNavegacion() {
    // A pending row of a detail goes first, so that a refused post stops the move
    // before the master has moved.
    for (TTabla *detalle : std::as_const(FDetalles))
        if (detalle->Active())
            detalle->ChequeaNavegacion();
    if (FEstado == TEstadoTabla::Editando || FEstado == TEstadoTabla::Insertando) {
        if (FModificado)
            Post();
        else
            Cancel();
    }
}

void TTabla::PonEstado(TEstadoTabla estado) {
    if (FEstado == estado)
        return;
    FEstado = estado;
    emit estadoCambiado(estado);
}

// Out-of-range positions are brought inside, so Next on the last row stays there and emits
// nothing. With no rows shown the current row is -1.
void TTabla::PonActual(int fila) {
    if (FVista.isEmpty())
        fila = -1;
    else
        fila = std::clamp(fila, 0, static_cast<int>(FVista.size()) - 1);
    if (fila == FActual)
        return;
    FActual = fila;
    emit filaActualCambiada(FActual);
}

void TTabla::MueveA(int fila) {
    CompruebaActiva();
    if (fila == FActual && FEstado == TEstadoTabla::Navegando)
        return;
    // Taken before the pending row is settled, to find out whether that removed a row. With an
    // untouched row inserted at 2 and a move to 4, the cancel shifts the target to 3.
    const int antes = FVista.size(), desde = FActual;
    ChequeaNavegacion();
    // An untouched inserted row that was dropped shifts the rows after it.
    if (FVista.size() < antes && fila > desde)
        --fila;
    PonActual(fila);
}

void TTabla::First() { MueveA(0); }
// Relative to the row that is current once the pending row is settled.
void TTabla::Prior() {
    CompruebaActiva();
    ChequeaNavegacion();
    PonActual(std::max(FActual - 1, 0));
}

void TTabla::Next() {
    CompruebaActiva();
    ChequeaNavegacion();
    PonActual(FActual + 1);
}
void TTabla::Last() {
    CompruebaActiva();
    ChequeaNavegacion();
    // The size is read after the pending row is settled, since dropping an untouched insert
    // shortens the view.
    PonActual(FVista.size() - 1);
}

void TTabla::Edit() {
    CompruebaActiva();
    if (FEstado == TEstadoTabla::Editando || FEstado == TEstadoTabla::Insertando)
        return;
    // Editing with no current row starts a new one instead.
    if (FActual < 0) {
        Insert();
        return;
    }
    // Cancel puts the values back from this copy. The marks in Puestos start clear, so that Post
    // passes to the update only the fields set during this edit.
    FAntesDeEditar = FFilas[FVista[FActual]];
    FFilas[FVista[FActual]].Puestos.fill(false, FCampos.size());
    FModificado = false;
    PonEstado(TEstadoTabla::Editando);
}

void TTabla::Insert() {
    CompruebaActiva();
    ChequeaNavegacion();
    InsertaFila(FActual < 0 ? 0 : FActual);
}

void TTabla::Append() {
    CompruebaActiva();
    ChequeaNavegacion();
    InsertaFila(FVista.size());
}

// Adds the row to the snapshot and the view only; the database sees it at Post. It goes at the end
// of FFilas whatever its shown position, so existing indices in FVista stay valid.
void TTabla::InsertaFila(int posicion) {
    TFila f;
    f.Valores.resize(FCampos.size());
    if (FMaestro) {
        const int detalle = IndiceCampo(FCampoDetalle);
        // A new detail row takes the master's link value, which is what makes it belong to the
        // rows shown.
        if (detalle >= 0)
            f.Valores[detalle] = ConvierteDesdeBD(FCampos[detalle], FValorMaestroVisto);
    }
    f.Originales = QVector<QVariant>(FCampos.size());
    f.Leidos = f.Originales;
    f.Puestos.fill(false, FCampos.size());
    FFilas.push_back(std::move(f));
    beginInsertRows(QModelIndex(), posicion, posicion);
    FVista.insert(posicion, static_cast<int>(FFilas.size()) - 1);
    endInsertRows();
    // The link value filled in above does not count as a change, so leaving the row untouched
    // drops it instead of posting it.
    FModificado = false;
    InvalidaIndices();
    FActual = -2; // force the signal: the row at this position is a new one
    PonActual(posicion);
    PonEstado(TEstadoTabla::Insertando);
    NotificaCambio();
}

void TTabla::Cancel() {
    if (FEstado == TEstadoTabla::Editando) {
        FFilas[FVista[FActual]].Valores = FAntesDeEditar.Valores;
        FFilas[FVista[FActual]].Puestos.fill(false, FCampos.size());
        FModificado = false;
        PonEstado(TEstadoTabla::Navegando);
        InvalidaIndices();
        emit dataChanged(index(FActual, 0), index(FActual, FCampos.size() - 1));
        NotificaCambio();
    } else if (FEstado == TEstadoTabla::Insertando) {
        const int fila = FActual;
        beginRemoveRows(QModelIndex(), fila, fila);
        // The row stays in FFilas, marked. Erasing it would shift the later rows and make entries
        // of FVista point to the wrong ones.
        FFilas[FVista[fila]].Borrada = true;
        FVista.remove(fila);
        endRemoveRows();
        FModificado = false;
        InvalidaIndices();
        PonEstado(TEstadoTabla::Navegando);
        // The next row now has the same number, and PonActual would see no change. With -2 it
        // signals in any case: removing row 2 of three leaves row 1 current, and removing the only
        // row gives -1.
        FActual = -2;
        PonActual(fila);
        NotificaCambio();
    }
}

void TTabla::Post() {
    CompruebaActiva();
    if (FEstado != TEstadoTabla::Editando && FEstado != TEstadoTabla::Insertando)
        return;
    TFila &f = FFilas[FVista[FActual]];
    // What the row holds once written, read in the same transaction where it has a key: a
    // default or a trigger may store other values than those sent, and the next update or
    // delete must find the row as it is.
    TFila escrita = f;
    // Done on a copy and before the state changes: Escrita needs to know whether this is an
    // insert, and f must keep the user's values and the old Leidos if the write throws.
    Escrita(escrita);
    std::vector<TFila> releida;
    auto relee = [&](const QVariant &idInsertado) {
        // The write may run a second time after a reconnection, so rows read by the first attempt
        // are dropped.
        releida.clear();
        // A key left empty that the engine filled in is the row's key now.
        if (FClaveRowid && !Nulo(idInsertado)) {
            const int k = FCamposClave.front();
            if (Nulo(escrita.Valores[k])) {
                escrita.Valores[k] = escrita.Originales[k] =
                    ConvierteDesdeBD(FCampos[k], idInsertado);
                escrita.Leidos[k] = idInsertado;
            }
        }
        // Only a primary key is sure to find the one row just written. The key comes from Leidos,
        // which by now includes a row id given by SQLite.
        if (FClavePrimaria)
            releida = LeeFilas(FCampos, SentenciaRelectura(Destino(), escrita.Leidos));
    };
    if (FEstado == TEstadoTabla::Insertando)
        Escribe(SentenciaInsert(Destino(), f.Valores), TAlcance::Libre, relee);
    else
        Escribe(SentenciaUpdate(Destino(), f.Valores, f.Leidos, f.Puestos), TAlcance::UnaFila,
                relee);
    f = std::move(escrita);
    // Only Leidos takes the values read back; Valores keeps those the user entered. If a trigger
    // changed a field, the next update or delete still finds the row, and Refresh brings the new
    // value into view.
    if (releida.size() == 1)
        f.Leidos = releida.front().Leidos;
    FModificado = false;
    PonEstado(TEstadoTabla::Navegando);
    InvalidaIndices();
    emit dataChanged(index(FActual, 0), index(FActual, FCampos.size() - 1));
    NotificaCambio();
}

void TTabla::Delete() {
    CompruebaActiva();
    // A row being inserted is not in the database yet, so dropping it is enough.
    if (FEstado == TEstadoTabla::Insertando) {
        Cancel();
        return;
    }
    if (FActual < 0)
        Falla(QStringLiteral("%1: Cannot perform this operation on an empty dataset")
                  .arg(objectName()));
    if (FEstado == TEstadoTabla::Editando)
        Cancel();
    const int fila = FActual;
    // Runs before the view changes: if the database refuses, the exception leaves the row shown
    // and current. Leidos holds the values as the database gave them, which are what can find the
    // row.
    Escribe(SentenciaDelete(Destino(), FFilas[FVista[fila]].Leidos), TAlcance::UnaFila);
    beginRemoveRows(QModelIndex(), fila, fila);
    FFilas[FVista[fila]].Borrada = true;
    FVista.remove(fila);
    endRemoveRows();
    InvalidaIndices();
    FActual = -2;
    PonActual(fila);
    NotificaCambio();
}

void TTabla::Refresh() {
    CompruebaActiva();
    ChequeaNavegacion();
    auto claveDe = [this](const QVector<QVariant> &valores) {
        QString k;
        // The separator keeps neighbouring values apart: without it the keys (1, 23) and (12, 3)
        // would both read 123.
        for (int i : std::as_const(FCamposClave))
            k += ClaveTexto(valores[i]) + QChar(0x1f);
        return k;
    };
    QHash<QString, TFila> leidas;
    ConEnlace([&] {
        // Starts empty each time, as the read may be run again after a reconnection.
        leidas.clear();
        for (TFila &f : LeeFilas(FCampos)) {
            const QString k = claveDe(f.Valores);
            // Rows with the same key text can occur when there is no primary key; the first one
            // read is kept.
            if (!leidas.contains(k))
                leidas.insert(k, std::move(f));
        }
    });

    // Rows added by others since the opening stay out; rows gone from the database go.
    beginResetModel();
    // Goes over the whole snapshot, not just the rows shown, so a detail's rows under other
    // masters are renewed too. Without a primary key the data values are the key, so a row changed
    // by others counts as gone.
    for (TFila &f : FFilas) {
        if (f.Borrada)
            continue;
        const auto it = leidas.constFind(claveDe(f.Originales));
        if (it == leidas.constEnd())
            f.Borrada = true;
        else
            f = *it;
    }
    QVector<int> vista;
    for (int i : std::as_const(FVista))
        if (!FFilas[i].Borrada)
            vista << i;
    FVista = vista;
    InvalidaIndices();
    const int actual = FActual;
    FActual = FVista.isEmpty() ? -1 : std::clamp(actual, 0, static_cast<int>(FVista.size()) - 1);
    endResetModel();
    emit filaActualCambiada(FActual);
    NotificaCambio();
}

bool TTabla::Locate(const QString &campo, const QVariant &valor, bool ignoraMayusculas) {
    CompruebaActiva();
    const int i = IndiceCampo(campo);
    if (i < 0)
        Campo(campo); // throws
    // Settled before the search, because it can drop a row and shift the positions. When nothing
    // matches, the current row stays where this leaves it.
    ChequeaNavegacion();
    for (int fila = 0; fila < FVista.size(); ++fila)
        if (Iguales(Valor(fila, i), valor, ignoraMayusculas)) {
            PonActual(fila);
            return true;
        }
    return false;
}

// =======================================================================================
// Writing to the database

TDestinoEscritura TTabla::Destino() const {
    // Holds a pointer to FCampos and a function that uses this table, so it serves for building a
    // statement at once and must not outlive the table.
    return {FTablaReal, &FCampos, FCamposClave,
            [this](const QString &nombre, bool tabla) { return Identificador(nombre, tabla); }};
}

// Errors raised inside the operation are thrown again through Falla, so UltimoError() has their
// text. The operation may run twice and must therefore start from scratch each time.
void TTabla::ConEnlace(const std::function<void()> &operacion) {
    try {
        FConexion->Ejecuta(operacion);
    } catch (const EErrorDatos &e) {
        Falla(e.Texto());
    }
}

void TTabla::Escribe(const TSentencia &s, TAlcance alcance, const TAntesDeConfirmar &antes) {
    // The writer's own error goes through untouched: a failed commit is told apart.
    ConEnlace([&] { EjecutaEscritura(FConexion->BaseDatos(), s, alcance, antes); });
}

// Must run while the state is still that of the write. An insert updates Leidos for each data
// field, an edit only for those marked in Puestos: if only field 2 was set, the others keep the
// values the database gave.
void TTabla::Escrita(TFila &fila) const {
    const bool insertada = FEstado == TEstadoTabla::Insertando;
    for (int i = 0; i < FCampos.size(); ++i)
        if (!FCampos[i].EsLookup() && (insertada || fila.Puestos.value(i)))
            fila.Leidos[i] = ValorParaEscribir(FCampos[i], fila.Valores[i]);
    fila.Originales = fila.Valores;
    fila.Puestos.fill(false, FCampos.size());
}

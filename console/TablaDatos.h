#pragma once
// The table: a database table read whole into memory (a client-side snapshot) with a
// declared field list, lookup fields, a current row with its edit and insert states and a
// master-detail link, offered to grids and QDataWidgetMapper as an item model. Each change
// is written when its row is posted (console/EscritorDatos).
//
// Failures of the operations throw EErrorDatos carrying the database's or our own text;
// UltimoError() keeps the last one. setData (the item-model entry used by grids and
// QDataWidgetMapper) cannot throw: it answers false and emits errorDeEdicion.
// Nothing here shows a dialog.
#include "console/CamposDatos.h"
#include "console/ConexionDatos.h"
#include "console/ErrorDatos.h"
#include "console/EscritorDatos.h"
#include "console/FuenteDatos.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVector>
#include <vector>

enum class TEstadoTabla { Inactiva, Navegando, Editando, Insertando };

class TTabla : public QAbstractTableModel {
    Q_OBJECT
public:
    // nombre: objectName; tablaBD: the database table, matched ignoring case.
    TTabla(const QString &nombre, TConexion *conexion, const QString &tablaBD,
           QObject *parent = nullptr);

    // The field list, declared before Open. A table without one exposes every column.
    void AgregaCampo(const QString &nombre, TTipoCampo tipo, int tamano = 0, int precision = 0,
                     int escala = 0);
    void AgregaLookup(const QString &nombre, int tamano, const QString &campoClave,
                      TTabla *tablaLookup, const QString &claveLookup,
                      const QString &resultadoLookup);
    // Detail of the table behind `maestro`: only rows whose campoDetalle equals the master's
    // current campoMaestro, and new rows take that value.
    void PonMaestro(TFuenteDatos *maestro, const QString &campoMaestro,
                    const QString &campoDetalle);
    TFuenteDatos *Maestro() const { return FMaestro; }
    // The tables whose master is this one, and the data sources over this table.
    const QVector<TTabla *> &Detalles() const { return FDetalles; }
    QList<TFuenteDatos *> Fuentes() const;
    void AgregaFuente(TFuenteDatos *fuente); // called by the data source itself

    QString NombreTablaBD() const { return FTablaBD; }
    TConexion *Conexion() const { return FConexion; }

    // Opening first opens the tables it looks up in, and connects when not connected.
    void Open();
    void Close();
    bool Active() const { return FEstado != TEstadoTabla::Inactiva; }
    TEstadoTabla Estado() const { return FEstado; }
    bool Modified() const { return FModificado; }

    // Current row: an index into the rows shown (rowCount), -1 when there is none.
    int RecNo() const { return FActual; }
    int RecordCount() const { return FVista.size(); }
    bool IsEmpty() const { return FVista.isEmpty(); }
    // Moving posts a pending edit first (and drops an untouched inserted row).
    void First();
    void Prior();
    void Next();
    void Last();
    void MueveA(int fila);

    void Insert(); // a new row before the current one
    void Append(); // a new row at the end
    void Edit();
    void Post(); // writes the row; on failure it stays in edit with the user's values
    void Cancel();
    void Delete();  // removes the current row from the database at once
    void Refresh(); // reads the values of the snapshot's rows again

    // First row (of those shown) whose field equals the value; makes it current.
    bool Locate(const QString &campo, const QVariant &valor, bool ignoraMayusculas = true);

    // Fields, by name ignoring case.
    const QVector<TCampo> &Campos() const { return FCampos; }
    int IndiceCampo(const QString &nombre) const;     // -1 when absent
    const TCampo &Campo(const QString &nombre) const; // throws when absent
    // Values of the current row; a lookup field is looked up afresh.
    QVariant Valor(const QString &campo) const;
    QVariant Valor(int fila, int campo) const;
    // Needs edit or insert state; converts to the field's type (throws when it does not fit).
    void PonValor(const QString &campo, const QVariant &valor);

    QString UltimoError() const { return FUltimoError; }

    // QAbstractItemModel: one column per field, in the field list's order.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    void filaActualCambiada(int fila);
    void estadoCambiado(TEstadoTabla estado);
    // The table's rows or values changed (lookups reading from it follow).
    void datosCambiados();
    // setData refused a value; the text says why.
    void errorDeEdicion(const QString &texto);

private:
    struct TFila {
        QVector<QVariant> Valores;
        QVector<QVariant> Originales; // as read, converted to the fields
        QVector<QVariant> Leidos;     // as the database gave them, or as last written
        QVector<bool> Puestos;        // fields given a value since the edit began
        bool Borrada = false;
    };

    [[noreturn]] void Falla(const QString &texto);
    void AbreInterno();
    void CompruebaActiva() const;
    void CompruebaEdicion() const;
    void ChequeaNavegacion(); // posts or drops what is pending before a move
    void PonActual(int fila);
    void PonEstado(TEstadoTabla estado);
    void ConstruyeVista();
    void RefiltraDetalle();
    QVariant ValorMaestro() const;
    QVariant ValorLookup(const TCampo &campo, const TFila &fila) const;
    // First shown row whose field has the value; -1 when none. For lookups into this table.
    int BuscaPrimera(int campo, const QVariant &valor) const;
    void InvalidaIndices();
    void NotificaCambio();
    void InsertaFila(int posicion);
    void DeclaraCampo(const TCampo &campo);
    TDestinoEscritura Destino() const;
    // Runs an operation through the connection, which connects again once when the server
    // dropped the link; a failure is the table's error.
    void ConEnlace(const std::function<void()> &operacion);
    // Runs a write statement; a failure is the table's error. `antes` runs before the commit.
    void Escribe(const TSentencia &s, TAlcance alcance, const TAntesDeConfirmar &antes = {});
    // Reads the rows of the select (FSelect when none is given): each one's values as the
    // database gives them.
    std::vector<TFila> LeeFilas(const QVector<TCampo> &campos, const TSentencia &select = {});
    // After a write: what the database now holds of the row.
    void Escrita(TFila &fila) const;
    QString Identificador(const QString &nombre, bool tabla = false) const;

    TConexion *FConexion;
    QString FTablaBD;
    QString FTablaReal; // the database's own spelling
    QString FSelect;    // reads the rows, fields in order
    bool FListaDeclarada = false;
    QVector<TCampo> FCampos;
    QVector<int> FCamposClave;   // primary key fields, or every data field when none
    bool FClavePrimaria = false; // FCamposClave is the primary key
    bool FClaveRowid = false;    // and SQLite's row id, given to a row inserted without it
    std::vector<TFila> FFilas;   // the snapshot
    QVector<int> FVista;         // rows shown, as indices into FFilas
    int FActual = -1;
    TEstadoTabla FEstado = TEstadoTabla::Inactiva;
    bool FModificado = false;
    TFila FAntesDeEditar; // the current row as it was before Edit
    bool FAbriendo = false;
    QString FUltimoError;

    QList<QPointer<TFuenteDatos>> FFuentes;
    TFuenteDatos *FMaestro = nullptr;
    QVector<TTabla *> FDetalles;
    QString FCampoMaestro;
    QString FCampoDetalle;
    QVariant FValorMaestroVisto;
    QHash<QString, QVector<int>> FIndiceDetalle; // link value -> rows
    bool FIndiceDetalleValido = false;

    // key text -> first shown row, per field, built on demand and dropped on any change
    mutable QHash<int, QHash<QString, int>> FIndices;
};

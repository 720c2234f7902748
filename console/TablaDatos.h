#pragma once
// Our own small data-access layer over Qt SQL, shaped after what the data module and the
// configuration pages rely on: a connection whose login is handed in at every connect,
// tables read whole into memory (a client-side snapshot) with a declared field list,
// lookup fields, a current row and a master-detail link, the data sources that bind
// tables to controls, and a command that returns no rows.
//
// Failures of the operations throw EErrorDatos carrying the database's or our own text;
// UltimoError() keeps the last one. setData (the item-model entry used by grids and
// QDataWidgetMapper) cannot throw: it answers false and emits errorDeEdicion.
// Nothing here shows a dialog.
#include <QAbstractTableModel>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <stdexcept>

class TTabla;

class EErrorDatos : public std::runtime_error {
public:
    explicit EErrorDatos(const QString &texto) : std::runtime_error(texto.toStdString()) {}
    QString Texto() const { return QString::fromStdString(what()); }
};

// ---------------------------------------------------------------------------------------
// Connection

enum class TOpcionConexion { SinEspecificar, Asincrona };
enum class TEstadoEvento { Ok, Cancelar };

class TConexion : public QObject {
    Q_OBJECT
public:
    // nombre: the objectName and the Qt SQL connection name.
    TConexion(const QString &nombre, QObject *parent = nullptr);
    ~TConexion() override;

    // Settings, read at each connect.
    QString Driver = QStringLiteral("QSQLITE");
    QString ConnectionString; // the database name (QSQLITE, QPSQL) or ODBC connection string
    QString Servidor;         // QPSQL host or socket folder
    int Puerto = -1;          // -1: the driver's default
    QString OpcionesDriver;   // time-outs and the like, in the driver's syntax

    // Handlers of the connect steps: before-connect, then will-connect, which hands in the
    // login. The login is given to the driver for this connect only and not kept.
    std::function<void(QObject *Sender)> BeforeConnect;
    std::function<void(TConexion *Connection, QString &ConnectionString, QString &UserID,
                       QString &Password, TOpcionConexion &ConnectOptions,
                       TEstadoEvento &EventStatus)>
        WillConnect;

    void Open(); // throws EErrorDatos; does nothing when connected
    void Close();
    bool Connected() const;
    QSqlDatabase BaseDatos() const;
    QString UltimoError() const { return FUltimoError; }

private:
    QString FNombre;
    QString FUltimoError;
};

// ---------------------------------------------------------------------------------------
// Command that returns no rows. It is never open: executing it does not open it.

class TConsulta : public QObject {
    Q_OBJECT
public:
    TConsulta(const QString &nombre, TConexion *conexion, QObject *parent = nullptr);
    QStringList SQL; // the command text, one entry per line
    QString Texto() const { return SQL.join(QLatin1Char('\n')); }
    bool Active() const { return false; }
    void Close() {}
    void ExecSQL(); // connects when needed; throws EErrorDatos

private:
    TConexion *FConexion;
};

// ---------------------------------------------------------------------------------------
// Fields

enum class TTipoCampo {
    Entero,   // 32-bit signed
    Smallint, // 16-bit signed
    Word,     // 16-bit unsigned
    Char,     // fixed-length 8-bit text
    NChar,    // fixed-length Unicode text
    NVarchar, // Unicode text of at most Tamano characters
    Decimal,  // exact decimal, Precision digits, Escala after the point
    Lookup,   // looked up in another table, not stored
    Texto,    // text column of a table without a field list
    Numero,   // non-integer numeric column of a table without a field list
    Otro      // any other column of a table without a field list, as it comes
};

struct TCampo {
    QString Nombre;
    TTipoCampo Tipo = TTipoCampo::Otro;
    int Tamano = 0;    // characters, for text and lookup fields
    int Precision = 0; // decimal
    int Escala = 0;    // decimal
    // Lookup fields: the key field of this table, and the lookup table's key and result.
    QString CampoClave;
    TTabla *TablaLookup = nullptr;
    QString ClaveLookup;
    QString ResultadoLookup;
    // Bound when the table opens: the database column's own spelling.
    QString Columna;

    bool EsLookup() const { return Tipo == TTipoCampo::Lookup; }
    bool EsNumerico() const;
};

// ---------------------------------------------------------------------------------------
// Data source: binds one table to its controls, found by objectName.

class TFuenteDatos : public QObject {
    Q_OBJECT
public:
    TFuenteDatos(const QString &nombre, TTabla *tabla, QObject *parent = nullptr);
    TTabla *DataSet() const { return FTabla; }
    bool Enabled = true;
    bool AutoEdit = true; // typing into a bound control puts the table into edit

private:
    TTabla *FTabla;
};

// ---------------------------------------------------------------------------------------
// Field object: one per declared field, a child of its table named after the table and the
// field (`TLoopsLoop_ID`), reading and writing that field of the table's current row.

class TCampoTabla : public QObject {
    Q_OBJECT
public:
    TCampoTabla(TTabla *tabla, const QString &campo);
    TTabla *DataSet() const { return FTabla; }
    QString FieldName() const { return FCampo; }
    QVariant Value() const;
    void SetValue(const QVariant &valor);

private:
    TTabla *FTabla;
    QString FCampo;
};

// ---------------------------------------------------------------------------------------
// Table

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
        QVector<QVariant> Originales;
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
    QVariant ConvierteDesdeBD(const TCampo &campo, const QVariant &valor) const;
    QVariant ConvierteValor(const TCampo &campo, const QVariant &valor) const;
    QVariant ValorLookup(const TCampo &campo, const TFila &fila) const;
    // First shown row whose field has the value; -1 when none. For lookups into this table.
    int BuscaPrimera(int campo, const QVariant &valor) const;
    void InvalidaIndices();
    void NotificaCambio();
    void InsertaFila(int posicion);
    void EscribeInsert(TFila &fila);
    void EscribeUpdate(TFila &fila);
    void EscribeDelete(const TFila &fila);
    void DeclaraCampo(const TCampo &campo);
    void EjecutaEscritura(QSqlDatabase &db, const QString &sql, const QVariantList &valores,
                          bool exigeFila);
    void CondicionClave(const TFila &fila, QString &sql, QVariantList &valores) const;
    QString Identificador(const QString &nombre, bool tabla = false) const;

    TConexion *FConexion;
    QString FTablaBD;
    QString FTablaReal; // the database's own spelling
    QString FSelect;    // reads the rows, fields in order
    bool FListaDeclarada = false;
    QVector<TCampo> FCampos;
    QVector<int> FCamposClave; // primary key fields, or every data field when none
    std::vector<TFila> FFilas; // the snapshot
    QVector<int> FVista;       // rows shown, as indices into FFilas
    int FActual = -1;
    TEstadoTabla FEstado = TEstadoTabla::Inactiva;
    bool FModificado = false;
    TFila FAntesDeEditar; // the current row as it was before Edit
    bool FAbriendo = false;
    QString FUltimoError;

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

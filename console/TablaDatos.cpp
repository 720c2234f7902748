#include "console/TablaDatos.h"

#include "console/CadenaOdbc.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

QString TextoError(const QSqlError &e) {
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("Unknown database error") : t;
}

// ---- database columns, as the catalog describes them

enum class TCategoria { Entera, Decimal, Texto, Otra };

struct TColumnaBD {
    QString Nombre;
    TCategoria Categoria = TCategoria::Otra;
    int Escala = -1; // -1: not known
    QString Tipo;
};

int EscalaDeclarada(const QString &tipo) {
    static const QRegularExpression re(QStringLiteral("\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)"));
    const auto m = re.match(tipo);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// SQLite's own affinity rules on the declared type.
TCategoria CategoriaSqlite(const QString &tipo) {
    const QString t = tipo.toUpper();
    if (t.contains(QLatin1String("INT")))
        return TCategoria::Entera;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) ||
        t.contains(QLatin1String("TEXT")))
        return TCategoria::Texto;
    if (t.isEmpty() || t.contains(QLatin1String("BLOB")))
        return TCategoria::Otra;
    return TCategoria::Decimal; // REAL and NUMERIC affinities
}

TCategoria CategoriaCatalogo(const QString &tipo) {
    const QString t = tipo.toLower();
    static const QStringList enteros = {"integer", "int", "smallint", "bigint", "tinyint"};
    static const QStringList decimales = {"numeric", "decimal", "money",           "smallmoney",
                                          "real",    "float",   "double precision"};
    if (enteros.contains(t))
        return TCategoria::Entera;
    if (decimales.contains(t))
        return TCategoria::Decimal;
    if (t.contains(QLatin1String("char")) || t.contains(QLatin1String("text")))
        return TCategoria::Texto;
    return TCategoria::Otra;
}

TCategoria CategoriaMetaTipo(int tipo) {
    switch (tipo) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return TCategoria::Entera;
    case QMetaType::Double:
    case QMetaType::Float:
        return TCategoria::Decimal;
    case QMetaType::QString:
        return TCategoria::Texto;
    default:
        return TCategoria::Otra;
    }
}

QVector<TColumnaBD> LeeColumnas(const QSqlDatabase &db, const QString &tabla) {
    QVector<TColumnaBD> columnas;
    QSqlQuery q(db);
    if (db.driverName() == QLatin1String("QSQLITE")) {
        q.prepare(QStringLiteral("select name, type from pragma_table_info(?)"));
        q.addBindValue(tabla);
        if (q.exec())
            while (q.next()) {
                const QString tipo = q.value(1).toString();
                columnas.append(
                    {q.value(0).toString(), CategoriaSqlite(tipo), EscalaDeclarada(tipo), tipo});
            }
        return columnas;
    }
    const QString esquema = db.driverName() == QLatin1String("QPSQL")
                                ? QStringLiteral("current_schema()")
                                : QStringLiteral("schema_name()");
    if (q.prepare(
            QStringLiteral(
                "select column_name, data_type, numeric_scale from information_schema.columns "
                "where table_schema = %1 and table_name = ? order by ordinal_position")
                .arg(esquema))) {
        q.addBindValue(tabla);
        if (q.exec())
            while (q.next()) {
                const QString tipo = q.value(1).toString();
                const int escala = q.value(2).isNull() ? -1 : q.value(2).toInt();
                columnas.append({q.value(0).toString(), CategoriaCatalogo(tipo), escala, tipo});
            }
    }
    if (columnas.isEmpty()) {
        const QSqlRecord r = db.record(tabla);
        for (int i = 0; i < r.count(); ++i)
            columnas.append({r.fieldName(i), CategoriaMetaTipo(r.field(i).metaType().id()), -1,
                             QString::fromLatin1(r.field(i).metaType().name())});
    }
    return columnas;
}

QString NombreTipo(const TCampo &c) {
    switch (c.Tipo) {
    case TTipoCampo::Entero:
        return QStringLiteral("Integer");
    case TTipoCampo::Smallint:
        return QStringLiteral("SmallInt");
    case TTipoCampo::Word:
        return QStringLiteral("Word");
    case TTipoCampo::Char:
    case TTipoCampo::NChar:
    case TTipoCampo::NVarchar:
    case TTipoCampo::Texto:
        return QStringLiteral("String");
    case TTipoCampo::Decimal:
        return QStringLiteral("BCD(%1,%2)").arg(c.Precision).arg(c.Escala);
    default:
        return QStringLiteral("Variant");
    }
}

bool Compatible(const TCampo &c, const TColumnaBD &col) {
    switch (c.Tipo) {
    case TTipoCampo::Entero:
    case TTipoCampo::Smallint:
    case TTipoCampo::Word:
        return col.Categoria == TCategoria::Entera;
    case TTipoCampo::Decimal:
        return col.Categoria == TCategoria::Decimal && (col.Escala < 0 || col.Escala == c.Escala);
    case TTipoCampo::Char:
    case TTipoCampo::NChar:
    case TTipoCampo::NVarchar:
        return col.Categoria == TCategoria::Texto;
    default:
        return true;
    }
}

TTipoCampo TipoDeColumna(const TColumnaBD &col) {
    switch (col.Categoria) {
    case TCategoria::Entera:
        return TTipoCampo::Entero;
    case TCategoria::Decimal:
        return TTipoCampo::Numero;
    case TCategoria::Texto:
        return TTipoCampo::Texto;
    default:
        return TTipoCampo::Otro;
    }
}

bool EsTipoNumerico(const QVariant &v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::SChar:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text under which a value is indexed: numbers by their value, whatever their type.
QString ClaveTexto(const QVariant &v) {
    if (!v.isValid() || v.isNull())
        return QString();
    if (EsTipoNumerico(v)) {
        const double d = v.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QLatin1Char('n') + QString::number(static_cast<qlonglong>(d));
        return QLatin1Char('d') + QString::number(d, 'g', 17);
    }
    return QLatin1Char('s') + v.toString();
}

bool Iguales(const QVariant &a, const QVariant &b, bool ignoraMayusculas) {
    const bool nulaA = !a.isValid() || a.isNull(), nulaB = !b.isValid() || b.isNull();
    if (nulaA || nulaB)
        return nulaA && nulaB;
    if (EsTipoNumerico(a) || EsTipoNumerico(b)) {
        bool okA = false, okB = false;
        const double da = a.toDouble(&okA), db = b.toDouble(&okB);
        if (okA && okB)
            return da == db;
    }
    return a.toString().compare(b.toString(),
                                ignoraMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

bool Nulo(const QVariant &v) { return !v.isValid() || v.isNull(); }

// Transaction around one statement where the driver has them.
class TTransaccion {
public:
    explicit TTransaccion(QSqlDatabase db) : FDb(db) {
        FActiva = FDb.driver()->hasFeature(QSqlDriver::Transactions) && FDb.transaction();
    }
    ~TTransaccion() {
        if (FActiva)
            FDb.rollback();
    }
    bool Confirma() {
        if (!FActiva)
            return true;
        FActiva = false;
        return FDb.commit();
    }

private:
    QSqlDatabase FDb;
    bool FActiva = false;
};

} // namespace

// =======================================================================================
// TConexion

TConexion::TConexion(const QString &nombre, QObject *parent) : QObject(parent), FNombre(nombre) {
    setObjectName(nombre);
}

TConexion::~TConexion() {
    if (QSqlDatabase::contains(FNombre)) {
        {
            QSqlDatabase db = QSqlDatabase::database(FNombre, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(FNombre);
    }
}

void TConexion::Open() {
    if (Connected())
        return;
    if (BeforeConnect)
        BeforeConnect(this);
    QString cadena = ConnectionString, usuario, clave;
    TOpcionConexion opciones = TOpcionConexion::SinEspecificar;
    TEstadoEvento estado = TEstadoEvento::Ok;
    if (WillConnect)
        WillConnect(this, cadena, usuario, clave, opciones, estado);
    if (estado == TEstadoEvento::Cancelar) {
        clave.clear();
        FUltimoError = QStringLiteral("Operation cancelled");
        throw EErrorDatos(FUltimoError);
    }
    if (QSqlDatabase::contains(FNombre) &&
        QSqlDatabase::database(FNombre, false).driverName() != Driver)
        QSqlDatabase::removeDatabase(FNombre);
    bool ok = false;
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::contains(FNombre)
                              ? QSqlDatabase::database(FNombre, false)
                              : QSqlDatabase::addDatabase(Driver, FNombre);
        // Qt's ODBC driver appends the login to the string unquoted: it goes in quoted here.
        const bool odbc = Driver == QLatin1String("QODBC");
        db.setDatabaseName(odbc ? CadenaOdbcConLogin(cadena, usuario, clave) : cadena);
        db.setHostName(Servidor);
        db.setPort(Puerto);
        db.setConnectOptions(OpcionesDriver);
        db.setUserName(odbc ? QString() : usuario);
        db.setPassword(odbc ? QString() : clave);
        ok = db.open();
        // The login served this connect only.
        db.setPassword(QString());
        db.setDatabaseName(cadena);
        clave.clear();
        if (!ok) {
            error = TextoError(db.lastError());
            db.close();
        }
    }
    if (!ok) {
        FUltimoError = error;
        throw EErrorDatos(error);
    }
}

void TConexion::Close() {
    if (QSqlDatabase::contains(FNombre))
        QSqlDatabase::database(FNombre, false).close();
}

bool TConexion::Connected() const {
    return QSqlDatabase::contains(FNombre) && QSqlDatabase::database(FNombre, false).isOpen();
}

QSqlDatabase TConexion::BaseDatos() const { return QSqlDatabase::database(FNombre, false); }

// =======================================================================================
// TConsulta

TConsulta::TConsulta(const QString &nombre, TConexion *conexion, QObject *parent)
    : QObject(parent), FConexion(conexion) {
    setObjectName(nombre);
}

void TConsulta::ExecSQL() {
    FConexion->Open();
    QSqlQuery q(FConexion->BaseDatos());
    if (!q.exec(Texto()))
        throw EErrorDatos(TextoError(q.lastError()));
}

// =======================================================================================
// Fields and data sources

bool TCampo::EsNumerico() const {
    switch (Tipo) {
    case TTipoCampo::Entero:
    case TTipoCampo::Smallint:
    case TTipoCampo::Word:
    case TTipoCampo::Decimal:
    case TTipoCampo::Numero:
        return true;
    default:
        return false;
    }
}

TFuenteDatos::TFuenteDatos(const QString &nombre, TTabla *tabla, QObject *parent)
    : QObject(parent), FTabla(tabla) {
    setObjectName(nombre);
}

// =======================================================================================
// TTabla: set-up

TTabla::TTabla(const QString &nombre, TConexion *conexion, const QString &tablaBD, QObject *parent)
    : QAbstractTableModel(parent), FConexion(conexion), FTablaBD(tablaBD) {
    setObjectName(nombre);
}

TCampoTabla::TCampoTabla(TTabla *tabla, const QString &campo)
    : QObject(tabla), FTabla(tabla), FCampo(campo) {
    setObjectName(tabla->objectName() + campo);
}

QVariant TCampoTabla::Value() const { return FTabla->Valor(FCampo); }

void TCampoTabla::SetValue(const QVariant &valor) { FTabla->PonValor(FCampo, valor); }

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
    const int columna = FCampos.size() - 1;
    // Looked-up values follow the lookup table's rows as they are now.
    connect(tablaLookup, &TTabla::datosCambiados, this, [this, columna] {
        if (!FVista.isEmpty())
            emit dataChanged(index(0, columna), index(FVista.size() - 1, columna));
    });
}

void TTabla::PonMaestro(TFuenteDatos *maestro, const QString &campoMaestro,
                        const QString &campoDetalle) {
    FMaestro = maestro;
    FCampoMaestro = campoMaestro;
    FCampoDetalle = campoDetalle;
    TTabla *m = maestro->DataSet();
    m->FDetalles.append(this);
    connect(this, &QObject::destroyed, m, [m, this] { m->FDetalles.removeAll(this); });
    connect(m, &TTabla::filaActualCambiada, this, [this] { RefiltraDetalle(); });
    // The master's link value may also change in place (edited, refreshed).
    auto siCambia = [this] {
        if (!Iguales(FValorMaestroVisto, ValorMaestro(), false))
            RefiltraDetalle();
    };
    connect(m, &TTabla::estadoCambiado, this, siCambia);
    connect(m, &TTabla::datosCambiados, this, siCambia);
}

[[noreturn]] void TTabla::Falla(const QString &texto) {
    FUltimoError = texto;
    throw EErrorDatos(texto);
}

QString TTabla::Identificador(const QString &nombre, bool tabla) const {
    return FConexion->BaseDatos().driver()->escapeIdentifier(nombre, tabla ? QSqlDriver::TableName
                                                                           : QSqlDriver::FieldName);
}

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
        const_cast<TTabla *>(this)->FUltimoError = texto;
        throw EErrorDatos(texto);
    }
    return FCampos[i];
}

// =======================================================================================
// Opening and closing

void TTabla::Open() {
    if (Active())
        return;
    if (FAbriendo)
        Falla(QStringLiteral("%1: Circular lookup").arg(objectName()));
    FAbriendo = true;
    try {
        AbreInterno();
    } catch (...) {
        FAbriendo = false;
        throw;
    }
    FAbriendo = false;
}

void TTabla::AbreInterno() {
    for (const TCampo &c : std::as_const(FCampos))
        if (c.EsLookup() && c.TablaLookup && !c.TablaLookup->Active())
            c.TablaLookup->Open();
    try {
        FConexion->Open();
    } catch (const EErrorDatos &e) {
        Falla(e.Texto());
    }
    QSqlDatabase db = FConexion->BaseDatos();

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
            c.Columna = col->Nombre;
        }
    } else {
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
            clave.clear();
            break;
        }
        clave << encontrado;
    }
    if (clave.size() != pk.count())
        clave.clear();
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
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(FSelect))
        Falla(TextoError(q.lastError()));

    std::vector<TFila> filas;
    while (q.next()) {
        TFila f;
        f.Valores.resize(campos.size());
        for (int j = 0; j < leidos.size(); ++j)
            f.Valores[leidos[j]] = ConvierteDesdeBD(campos[leidos[j]], q.value(j));
        f.Originales = f.Valores;
        filas.push_back(std::move(f));
    }
    if (q.lastError().isValid())
        Falla(TextoError(q.lastError()));

    beginResetModel();
    FCampos = campos;
    FCamposClave = clave;
    FFilas = std::move(filas);
    FEstado = TEstadoTabla::Navegando;
    FModificado = false;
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

QVariant TTabla::ConvierteDesdeBD(const TCampo &campo, const QVariant &valor) const {
    if (Nulo(valor))
        return QVariant();
    switch (campo.Tipo) {
    case TTipoCampo::Entero:
    case TTipoCampo::Smallint:
    case TTipoCampo::Word:
        return QVariant(valor.toInt());
    case TTipoCampo::Decimal:
    case TTipoCampo::Numero:
        return QVariant(valor.toDouble());
    case TTipoCampo::Char:
    case TTipoCampo::NChar:
    case TTipoCampo::NVarchar:
    case TTipoCampo::Texto:
        return QVariant(valor.toString());
    default:
        return valor;
    }
}

// =======================================================================================
// Rows shown, master and detail

QVariant TTabla::ValorMaestro() const {
    if (!FMaestro)
        return QVariant();
    const TTabla *m = FMaestro->DataSet();
    if (!m->Active() || m->RecNo() < 0)
        return QVariant();
    const int i = m->IndiceCampo(FCampoMaestro);
    return i < 0 ? QVariant() : m->Valor(m->RecNo(), i);
}

void TTabla::ConstruyeVista() {
    FVista.clear();
    const int detalle = FMaestro ? IndiceCampo(FCampoDetalle) : -1;
    if (FMaestro && (detalle < 0 || Nulo(FValorMaestroVisto)))
        return;
    if (!FMaestro) {
        for (int i = 0; i < static_cast<int>(FFilas.size()); ++i)
            if (!FFilas[i].Borrada)
                FVista.append(i);
        return;
    }
    // Rows by link value, so that moving the master costs only its own rows.
    if (!FIndiceDetalleValido) {
        FIndiceDetalle.clear();
        for (int i = 0; i < static_cast<int>(FFilas.size()); ++i)
            if (!FFilas[i].Borrada)
                FIndiceDetalle[ClaveTexto(FFilas[i].Valores[detalle])].append(i);
        FIndiceDetalleValido = true;
    }
    for (int i : FIndiceDetalle.value(ClaveTexto(FValorMaestroVisto)))
        if (!FFilas[i].Borrada && Iguales(FFilas[i].Valores[detalle], FValorMaestroVisto, false))
            FVista.append(i);
}

void TTabla::RefiltraDetalle() {
    if (!Active())
        return;
    ChequeaNavegacion();
    beginResetModel();
    FValorMaestroVisto = ValorMaestro();
    ConstruyeVista();
    FActual = FVista.isEmpty() ? -1 : 0;
    InvalidaIndices();
    endResetModel();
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
    PonActual(FVista.size() - 1);
}

void TTabla::Edit() {
    CompruebaActiva();
    if (FEstado == TEstadoTabla::Editando || FEstado == TEstadoTabla::Insertando)
        return;
    if (FActual < 0) {
        Insert();
        return;
    }
    FAntesDeEditar = FFilas[FVista[FActual]];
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

void TTabla::InsertaFila(int posicion) {
    TFila f;
    f.Valores.resize(FCampos.size());
    if (FMaestro) {
        const int detalle = IndiceCampo(FCampoDetalle);
        if (detalle >= 0)
            f.Valores[detalle] = ConvierteDesdeBD(FCampos[detalle], FValorMaestroVisto);
    }
    f.Originales = QVector<QVariant>(FCampos.size());
    FFilas.push_back(std::move(f));
    beginInsertRows(QModelIndex(), posicion, posicion);
    FVista.insert(posicion, static_cast<int>(FFilas.size()) - 1);
    endInsertRows();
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
        FModificado = false;
        PonEstado(TEstadoTabla::Navegando);
        InvalidaIndices();
        emit dataChanged(index(FActual, 0), index(FActual, FCampos.size() - 1));
        NotificaCambio();
    } else if (FEstado == TEstadoTabla::Insertando) {
        const int fila = FActual;
        beginRemoveRows(QModelIndex(), fila, fila);
        FFilas[FVista[fila]].Borrada = true;
        FVista.remove(fila);
        endRemoveRows();
        FModificado = false;
        InvalidaIndices();
        PonEstado(TEstadoTabla::Navegando);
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
    if (FEstado == TEstadoTabla::Insertando)
        EscribeInsert(f);
    else
        EscribeUpdate(f);
    f.Originales = f.Valores;
    FModificado = false;
    PonEstado(TEstadoTabla::Navegando);
    InvalidaIndices();
    emit dataChanged(index(FActual, 0), index(FActual, FCampos.size() - 1));
    NotificaCambio();
}

void TTabla::Delete() {
    CompruebaActiva();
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
    EscribeDelete(FFilas[FVista[fila]]);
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
    QSqlDatabase db = FConexion->BaseDatos();
    QVector<int> leidos;
    for (int i = 0; i < FCampos.size(); ++i)
        if (!FCampos[i].EsLookup())
            leidos << i;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(FSelect))
        Falla(TextoError(q.lastError()));
    auto claveDe = [this](const QVector<QVariant> &valores) {
        QString k;
        for (int i : std::as_const(FCamposClave))
            k += ClaveTexto(valores[i]) + QChar(0x1f);
        return k;
    };
    QHash<QString, QVector<QVariant>> leidas;
    while (q.next()) {
        QVector<QVariant> v(FCampos.size());
        for (int j = 0; j < leidos.size(); ++j)
            v[leidos[j]] = ConvierteDesdeBD(FCampos[leidos[j]], q.value(j));
        const QString k = claveDe(v);
        if (!leidas.contains(k))
            leidas.insert(k, v);
    }
    if (q.lastError().isValid())
        Falla(TextoError(q.lastError()));

    // Rows added by others since the opening stay out; rows gone from the database go.
    beginResetModel();
    for (TFila &f : FFilas) {
        if (f.Borrada)
            continue;
        const auto it = leidas.constFind(claveDe(f.Originales));
        if (it == leidas.constEnd())
            f.Borrada = true;
        else
            f.Valores = f.Originales = *it;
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
    ChequeaNavegacion();
    for (int fila = 0; fila < FVista.size(); ++fila)
        if (Iguales(Valor(fila, i), valor, ignoraMayusculas)) {
            PonActual(fila);
            return true;
        }
    return false;
}

// =======================================================================================
// Values

QVariant TTabla::ValorLookup(const TCampo &campo, const TFila &fila) const {
    const int clave = IndiceCampo(campo.CampoClave);
    TTabla *t = campo.TablaLookup;
    if (clave < 0 || !t || !t->Active())
        return QVariant();
    const QVariant k = fila.Valores[clave];
    if (Nulo(k))
        return QVariant();
    const int pos = t->BuscaPrimera(t->IndiceCampo(campo.ClaveLookup), k);
    const int resultado = t->IndiceCampo(campo.ResultadoLookup);
    if (pos < 0 || resultado < 0)
        return QVariant();
    const QVariant v = t->FFilas[t->FVista[pos]].Valores[resultado];
    if (Nulo(v))
        return QVariant();
    QString texto = v.toString();
    if (campo.Tamano > 0)
        texto.truncate(campo.Tamano);
    return texto;
}

int TTabla::BuscaPrimera(int campo, const QVariant &valor) const {
    if (campo < 0 || campo >= FCampos.size())
        return -1;
    auto it = FIndices.find(campo);
    if (it == FIndices.end()) {
        QHash<QString, int> indice;
        indice.reserve(FVista.size());
        for (int pos = 0; pos < FVista.size(); ++pos) {
            const QString k = ClaveTexto(FFilas[FVista[pos]].Valores[campo]);
            if (!k.isNull() && !indice.contains(k))
                indice.insert(k, pos);
        }
        it = FIndices.insert(campo, indice);
    }
    return it->value(ClaveTexto(valor), -1);
}

void TTabla::InvalidaIndices() { FIndices.clear(); }

void TTabla::NotificaCambio() {
    FIndiceDetalleValido = false;
    emit datosCambiados();
}

QVariant TTabla::Valor(int fila, int campo) const {
    if (fila < 0 || fila >= FVista.size() || campo < 0 || campo >= FCampos.size())
        return QVariant();
    const TFila &f = FFilas[FVista[fila]];
    return FCampos[campo].EsLookup() ? ValorLookup(FCampos[campo], f) : f.Valores[campo];
}

QVariant TTabla::Valor(const QString &campo) const {
    const int i = IndiceCampo(campo);
    if (i < 0)
        Campo(campo); // throws
    return Valor(FActual, i);
}

QVariant TTabla::ConvierteValor(const TCampo &campo, const QVariant &valor) const {
    const bool esTexto = valor.metaType().id() == QMetaType::QString;
    const QString texto = esTexto ? valor.toString() : QString();
    if (Nulo(valor) ||
        (esTexto && (campo.EsNumerico() ? texto.trimmed().isEmpty() : texto.isEmpty())))
        return QVariant();
    auto rechaza = [&](const QString &msg) {
        const_cast<TTabla *>(this)->FUltimoError = msg;
        throw EErrorDatos(msg);
    };
    switch (campo.Tipo) {
    case TTipoCampo::Entero:
    case TTipoCampo::Smallint:
    case TTipoCampo::Word: {
        qlonglong n = 0;
        bool ok = false;
        if (esTexto) {
            n = texto.trimmed().toLongLong(&ok);
        } else if (EsTipoNumerico(valor)) {
            const double d = valor.toDouble();
            ok = d == std::floor(d) && std::fabs(d) < 9e18;
            n = static_cast<qlonglong>(d);
        }
        if (!ok)
            rechaza(QStringLiteral("'%1' is not a valid integer value").arg(valor.toString()));
        qlonglong minimo = std::numeric_limits<qint32>::min(),
                  maximo = std::numeric_limits<qint32>::max();
        if (campo.Tipo == TTipoCampo::Smallint) {
            minimo = -32768;
            maximo = 32767;
        } else if (campo.Tipo == TTipoCampo::Word) {
            minimo = 0;
            maximo = 65535;
        }
        if (n < minimo || n > maximo)
            rechaza(QStringLiteral(
                        "%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                        .arg(n)
                        .arg(campo.Nombre)
                        .arg(minimo)
                        .arg(maximo));
        return QVariant(static_cast<int>(n));
    }
    case TTipoCampo::Decimal:
    case TTipoCampo::Numero: {
        double d = 0;
        bool ok = false;
        if (esTexto) {
            d = texto.trimmed().toDouble(&ok);
            if (!ok)
                d = QLocale().toDouble(texto.trimmed(), &ok);
        } else {
            d = valor.toDouble(&ok);
        }
        if (!ok || !std::isfinite(d))
            rechaza(QStringLiteral("'%1' is not a valid BCD value").arg(valor.toString()));
        if (campo.Tipo == TTipoCampo::Decimal) {
            const double escala = std::pow(10.0, campo.Escala);
            d = std::round(d * escala) / escala;
            if (campo.Precision > 0 &&
                std::fabs(d) >= std::pow(10.0, campo.Precision - campo.Escala))
                rechaza(QStringLiteral("%1 is not a valid value for field '%2'")
                            .arg(QString::number(d, 'f', campo.Escala), campo.Nombre));
        }
        return QVariant(d);
    }
    case TTipoCampo::Char:
    case TTipoCampo::NChar:
    case TTipoCampo::NVarchar:
    case TTipoCampo::Texto: {
        QString t = valor.toString();
        if (campo.Tamano > 0)
            t.truncate(campo.Tamano);
        return QVariant(t);
    }
    default:
        return valor;
    }
}

void TTabla::PonValor(const QString &campo, const QVariant &valor) {
    CompruebaEdicion();
    const int i = IndiceCampo(campo);
    if (i < 0)
        Campo(campo); // throws
    const TCampo &c = FCampos[i];
    int destino = i;
    QVariant nuevo;
    if (c.EsLookup()) {
        // Picking a looked-up name sets the key field to that name's key.
        destino = IndiceCampo(c.CampoClave);
        TTabla *t = c.TablaLookup;
        if (!Nulo(valor)) {
            int encontrada = -1;
            if (t && t->Active()) {
                const int res = t->IndiceCampo(c.ResultadoLookup);
                for (int fila = 0; fila < t->RecordCount() && encontrada < 0; ++fila)
                    if (Iguales(t->Valor(fila, res), valor, false))
                        encontrada = fila;
            }
            if (encontrada < 0)
                Falla(QStringLiteral("'%1' is not a valid value for field '%2'")
                          .arg(valor.toString(), c.Nombre));
            nuevo = t->Valor(encontrada, t->IndiceCampo(c.ClaveLookup));
        }
        nuevo = ConvierteValor(FCampos[destino], nuevo);
    } else {
        nuevo = ConvierteValor(c, valor);
    }
    FFilas[FVista[FActual]].Valores[destino] = nuevo;
    FModificado = true;
    InvalidaIndices();
    emit dataChanged(index(FActual, 0), index(FActual, FCampos.size() - 1));
    NotificaCambio();
}

// =======================================================================================
// Writing to the database

void TTabla::CondicionClave(const TFila &fila, QString &sql, QVariantList &valores) const {
    QStringList partes;
    for (int i : FCamposClave) {
        const QVariant &v = fila.Originales[i];
        if (Nulo(v)) {
            partes << Identificador(FCampos[i].Columna) + QStringLiteral(" is null");
        } else {
            partes << Identificador(FCampos[i].Columna) + QStringLiteral("=?");
            valores << v;
        }
    }
    sql += QStringLiteral(" where ") + partes.join(QStringLiteral(" and "));
}

namespace {

QVariant ValorParaEscribir(const TCampo &c, const QVariant &v) {
    if (Nulo(v))
        return QVariant();
    // Decimals go as exact text with their scale.
    if (c.Tipo == TTipoCampo::Decimal)
        return QString::number(v.toDouble(), 'f', c.Escala);
    return v;
}

} // namespace

// One write statement with bound values, in a transaction of its own. An update or a
// delete that reaches no row means the row changed under us since it was read.
void TTabla::EjecutaEscritura(QSqlDatabase &db, const QString &sql, const QVariantList &valores,
                              bool exigeFila) {
    TTransaccion tr(db);
    QSqlQuery q(db);
    if (!q.prepare(sql))
        Falla(TextoError(q.lastError()));
    for (const QVariant &v : std::as_const(valores))
        q.addBindValue(v);
    if (!q.exec())
        Falla(TextoError(q.lastError()));
    if (exigeFila && q.numRowsAffected() == 0)
        Falla(QStringLiteral("Row cannot be located for updating. Some values may have been "
                             "changed since it was last read."));
    if (!tr.Confirma())
        Falla(TextoError(db.lastError()));
}

void TTabla::EscribeInsert(TFila &fila) {
    QSqlDatabase db = FConexion->BaseDatos();
    QStringList columnas, marcas;
    QVariantList valores;
    for (int i = 0; i < FCampos.size(); ++i)
        if (!FCampos[i].EsLookup() && !Nulo(fila.Valores[i])) {
            columnas << Identificador(FCampos[i].Columna);
            marcas << QStringLiteral("?");
            valores << ValorParaEscribir(FCampos[i], fila.Valores[i]);
        }
    const QString tabla = Identificador(FTablaReal, true);
    const QString sql =
        columnas.isEmpty()
            ? QStringLiteral("insert into %1 default values").arg(tabla)
            : QStringLiteral("insert into %1 (%2) values (%3)")
                  .arg(tabla, columnas.join(QLatin1Char(',')), marcas.join(QLatin1Char(',')));
    EjecutaEscritura(db, sql, valores, false);
}

void TTabla::EscribeUpdate(TFila &fila) {
    QStringList asignaciones;
    QVariantList valores;
    for (int i = 0; i < FCampos.size(); ++i) {
        if (FCampos[i].EsLookup())
            continue;
        const QVariant &v = fila.Valores[i], &o = fila.Originales[i];
        if (Nulo(v) == Nulo(o) && (Nulo(v) || v == o))
            continue;
        asignaciones << Identificador(FCampos[i].Columna) + QStringLiteral("=?");
        valores << ValorParaEscribir(FCampos[i], v);
    }
    if (asignaciones.isEmpty())
        return;
    QString sql = QStringLiteral("update %1 set %2")
                      .arg(Identificador(FTablaReal, true), asignaciones.join(QLatin1Char(',')));
    CondicionClave(fila, sql, valores);
    QSqlDatabase db = FConexion->BaseDatos();
    EjecutaEscritura(db, sql, valores, true);
}

void TTabla::EscribeDelete(const TFila &fila) {
    QString sql = QStringLiteral("delete from %1").arg(Identificador(FTablaReal, true));
    QVariantList valores;
    CondicionClave(fila, sql, valores);
    QSqlDatabase db = FConexion->BaseDatos();
    EjecutaEscritura(db, sql, valores, true);
}

// =======================================================================================
// Item model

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
    const QVariant v = Valor(index.row(), index.column());
    if (c.Tipo == TTipoCampo::Decimal && !Nulo(v)) {
        // Shown as the exact decimal, without trailing zeros.
        QString t = QString::number(v.toDouble(), 'f', c.Escala);
        if (t.contains(QLatin1Char('.'))) {
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(QLatin1Char('.')))
                t.chop(1);
        }
        return t;
    }
    return v;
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
            const bool igual = c.EsLookup() ? Iguales(value, actual, false) : [&] {
                const QVariant nuevo = ConvierteValor(c, value);
                return Nulo(nuevo) ? Nulo(actual) : !Nulo(actual) && nuevo == actual;
            }();
            if (igual)
                return true;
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

#pragma once
// The declared fields of a table and the conversion of their values: from the database,
// from what a control or the code hands in (refused with a text when it does not fit),
// to the database, and to the grid's text.
#include <QObject>
#include <QString>
#include <QVariant>

class TTabla;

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
    bool EsTexto() const;
};

bool Nulo(const QVariant &v);
bool EsTipoNumerico(const QVariant &v);
// Equal values: numbers by value whatever their type, texts optionally ignoring case.
bool Iguales(const QVariant &a, const QVariant &b, bool ignoraMayusculas);
// Text under which a value is indexed: numbers by their value, whatever their type.
QString ClaveTexto(const QVariant &v);

// The refusal of a text longer than its field.
QString TextoDemasiadoLargo(const TCampo &campo, const QString &texto);
// Where a text cut at `largo` characters ends without cutting a surrogate pair in two.
int CorteSinPartir(const QString &texto, int largo);

// A column's value as the field holds it.
QVariant ConvierteDesdeBD(const TCampo &campo, const QVariant &valor);
// A value handed in for the field; throws EErrorDatos when it does not fit.
QVariant ConvierteValor(const TCampo &campo, const QVariant &valor);
// The value bound for the database.
QVariant ValorParaEscribir(const TCampo &c, const QVariant &v);
// What a grid shows of a held value.
QVariant ValorMostrado(const TCampo &c, const QVariant &v);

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

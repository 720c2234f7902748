/*
 * Converts and compares field values on their way between database, memory and screen, guided by
 * the field's Tipo. ConvierteDesdeBD shapes what was read, ConvierteValor checks what is being
 * entered and throws EErrorDatos if it does not fit, and ValorParaEscribir gives the form to
 * store; these three turn a null into an invalid QVariant. ClaveTexto and Iguales settle when two
 * values count as the same. TCampoTabla holds no value and passes reads and writes to its table.
 */
#include "console/CamposDatos.h"

#include "console/ErrorDatos.h"
#include "console/TablaDatos.h"

#include <QLocale>
#include <QStringView>
#include <algorithm>
#include <cmath>
#include <limits>

bool Nulo(const QVariant &v) { return !v.isValid() || v.isNull(); }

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
    // Booleans count as numbers, so Iguales finds true equal to 1.
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// Text under which a value is indexed: numbers by their value, whatever their type.
QString ClaveTexto(const QVariant &v) {
    // A null has the empty key, while an empty text has "s", so the two stay apart in an index.
    if (Nulo(v))
        return QString();
    if (EsTipoNumerico(v)) {
        const double d = v.toDouble();
        // Below 9e15, just under 2^53, a double holds every integer exactly, so Int 5 and Double
        // 5.0 share the key "n5". Other numbers use 17 digits, enough to tell any two doubles
        // apart; 2.5 gives "d2.5".
        if (d == std::floor(d) && std::fabs(d) < 9e15)
            return QLatin1Char('n') + QString::number(static_cast<qlonglong>(d));
        return QLatin1Char('d') + QString::number(d, 'g', 17);
    }
    return QLatin1Char('s') + v.toString();
}

bool Iguales(const QVariant &a, const QVariant &b, bool ignoraMayusculas) {
    const bool nulaA = Nulo(a), nulaB = Nulo(b);
    // Two nulls are equal, and a null equals nothing else, not even 0 or an empty text.
    if (nulaA || nulaB)
        return nulaA && nulaB;
    // One numeric side is enough to try a comparison by value, so the text "05" equals 5. If
    // either side does not convert, as with "abc", the texts are compared instead.
    if (EsTipoNumerico(a) || EsTipoNumerico(b)) {
        bool okA = false, okB = false;
        const double da = a.toDouble(&okA), db = b.toDouble(&okB);
        if (okA && okB)
            return da == db;
    }
    return a.toString().compare(b.toString(),
                                ignoraMayusculas ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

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

bool TCampo::EsTexto() const {
    switch (Tipo) {
    case TTipoCampo::Char:
    case TTipoCampo::NChar:
    case TTipoCampo::NVarchar:
    case TTipoCampo::Texto:
        return true;
    default:
        return false;
    }
}

QString TextoDemasiadoLargo(const TCampo &campo, const QString &texto) {
    return QStringLiteral("'%1' is too long for field '%2': at most %3 characters")
        .arg(texto, campo.Nombre)
        .arg(campo.Tamano);
}

int CorteSinPartir(const QString &texto, int largo) {
    // Lengths outside the text are clamped: for five characters, -3 gives 0 and 20 gives 5. This
    // also keeps both at() calls below within bounds.
    if (largo <= 0 || largo >= texto.size())
        return std::max(0, std::min<int>(largo, texto.size()));
    // Steps back one unit when the cut would fall inside a surrogate pair: for "a" followed by a
    // pair, a cut at 2 becomes 1.
    return texto.at(largo - 1).isHighSurrogate() && texto.at(largo).isLowSurrogate() ? largo - 1
                                                                                     : largo;
}

// Only changes the type; the range and length rules of ConvierteValor are not applied to what the
// database returns.
QVariant ConvierteDesdeBD(const TCampo &campo, const QVariant &valor) {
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

QVariant ConvierteValor(const TCampo &campo, const QVariant &valor) {
    const bool esTexto = valor.metaType().id() == QMetaType::QString;
    const QString texto = esTexto ? valor.toString() : QString();
    // Blank text means null for a numeric field, but a text field keeps "  " and only treats "" as
    // null.
    if (Nulo(valor) ||
        (esTexto && (campo.EsNumerico() ? texto.trimmed().isEmpty() : texto.isEmpty())))
        return QVariant();
    // Each call throws, so the code after a failed check is not reached with a bad value.
    auto rechaza = [](const QString &msg) { throw EErrorDatos(msg); };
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
            // Refuses fractions such as 3.5. NaN fails the equality and infinity fails the limit,
            // which lies below the 64-bit maximum of about 9.22e18.
            ok = d == std::floor(d) && std::fabs(d) < 9e18;
            n = static_cast<qlonglong>(d);
        }
        // Values that are neither text nor number, a date for instance, leave `ok` false and are
        // refused here as well.
        if (!ok)
            rechaza(QStringLiteral("'%1' is not a valid integer value").arg(valor.toString()));
        // Every range below fits in 32 bits, so the final conversion to int loses nothing.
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
            // The form with a decimal point is tried first, so "3.5" reads the same under every
            // locale. "3,5" fails here and gets a second chance with the user's locale.
            d = texto.trimmed().toDouble(&ok);
            if (!ok)
                d = QLocale().toDouble(texto.trimmed(), &ok);
        } else {
            d = valor.toDouble(&ok);
        }
        // Text such as "nan" or "inf" parses successfully, so being finite has to be checked
        // separately.
        if (!ok || !std::isfinite(d))
            rechaza(QStringLiteral("'%1' is not a valid BCD value").arg(valor.toString()));
        if (campo.Tipo == TTipoCampo::Decimal) {
            const double escala = std::pow(10.0, campo.Escala);
            // Rounding comes before the limit check, because it can push a value over. With
            // precision 5 and scale 2 the limit is 1000: 999.994 becomes 999.99 and passes,
            // 999.996 becomes 1000 and is refused.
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
        // Half a surrogate pair would reach the database as invalid text.
        if (!QStringView(t).isValidUtf16())
            rechaza(
                QStringLiteral("'%1' is not a valid value for field '%2'").arg(t, campo.Nombre));
        // A Tamano of 0 means no limit. Longer text is cut without notice, "abc" to "ab" for a
        // size of 2, unless the cut would split a surrogate pair, which is refused.
        if (campo.Tamano > 0 && t.size() > campo.Tamano) {
            if (CorteSinPartir(t, campo.Tamano) != campo.Tamano)
                rechaza(TextoDemasiadoLargo(campo, t));
            t.truncate(campo.Tamano);
        }
        return QVariant(t);
    }
    default:
        return valor;
    }
}

// A decimal of 2.5 with scale 2 is handed over as the text "2.50", while other types keep their
// variant type.
QVariant ValorParaEscribir(const TCampo &c, const QVariant &v) {
    if (Nulo(v))
        return QVariant();
    // Decimals go as exact text with their scale.
    if (c.Tipo == TTipoCampo::Decimal)
        return QString::number(v.toDouble(), 'f', c.Escala);
    return v;
}

QVariant ValorMostrado(const TCampo &c, const QVariant &v) {
    if (c.Tipo == TTipoCampo::Decimal && !Nulo(v)) {
        // Shown as the exact decimal, without trailing zeros.
        QString t = QString::number(v.toDouble(), 'f', c.Escala);
        // The zeros are trimmed only after a decimal point; with scale 0, "100" would otherwise
        // shrink to "1". "2.50" becomes "2.5", and "3.00" loses its point too and becomes "3".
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

// The table is the QObject parent and deletes this object with itself, so FTabla stays valid. A
// table named "TPumps" and the field "Loop" give the object name "TPumpsLoop".
TCampoTabla::TCampoTabla(TTabla *tabla, const QString &campo)
    : QObject(tabla), FTabla(tabla), FCampo(campo) {
    setObjectName(tabla->objectName() + campo);
}

QVariant TCampoTabla::Value() const { return FTabla->Valor(FCampo); }

void TCampoTabla::SetValue(const QVariant &valor) { FTabla->PonValor(FCampo, valor); }

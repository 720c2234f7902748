/*
 * Reads and writes cell values by position in FVista, which holds the indices into FFilas of the
 * rows in view. Valor returns a stored value or, for a lookup field, has ValorLookup search the
 * other table through that table's BuscaPrimera. The searches share FIndices, one hash per
 * searched field, built on first use. PonValor changes the current row and then drops those
 * hashes, since they would still hold the old value.
 */
#include "console/TablaDatos.h"

// Values of the rows: looked up, read and set.

QVariant TTabla::ValorLookup(const TCampo &campo, const TFila &fila) const {
    const int clave = IndiceCampo(campo.CampoClave);
    TTabla *t = campo.TablaLookup;
    if (clave < 0 || !t || !t->Active())
        return QVariant();
    const QVariant k = fila.Valores[clave];
    if (Nulo(k))
        return QVariant();
    // BuscaPrimera answers with a position in the view, not an index into FFilas, hence the step
    // through FVista below.
    const int pos = t->BuscaPrimera(t->IndiceCampo(campo.ClaveLookup), k);
    const int resultado = t->IndiceCampo(campo.ResultadoLookup);
    if (pos < 0 || resultado < 0)
        return QVariant();
    const QVariant v = t->FFilas[t->FVista[pos]].Valores[resultado];
    if (Nulo(v))
        return QVariant();
    QString texto = v.toString();
    // A Tamano of 0 or less leaves the text whole.
    if (campo.Tamano > 0)
        texto.truncate(CorteSinPartir(texto, campo.Tamano));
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
            // The first row with a key wins: keys A, B, A at positions 0, 1, 2 give A=0 and B=1.
            // Null keys are left out.
            if (!k.isNull() && !indice.contains(k))
                indice.insert(k, pos);
        }
        it = FIndices.insert(campo, indice);
    }
    return it->value(ClaveTexto(valor), -1);
}

void TTabla::InvalidaIndices() { FIndices.clear(); }

void TTabla::NotificaCambio() {
    // Cleared before the signal, so that a slot called directly by it already finds the flag down.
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
        // A null value skips the search and leaves nuevo null, which empties the key field.
        if (!Nulo(valor)) {
            int encontrada = -1;
            if (t && t->Active()) {
                const int res = t->IndiceCampo(c.ResultadoLookup);
                for (int fila = 0; fila < t->RecordCount() && encontrada < 0; ++fila)
                    if (Iguales(t->Valor(fila, res), valor, false))
                        encontrada = fila;
            }
            // A missing or closed lookup table ends here too, because no row was searched.
            if (encontrada < 0)
                Falla(QStringLiteral("'%1' is not a valid value for field '%2'")
                          .arg(valor.toString(), c.Nombre));
            nuevo = t->Valor(encontrada, t->IndiceCampo(c.ClaveLookup));
        }
    }
    try {
        // The value is converted for the field that receives it, which for a lookup is the key
        // field. Nothing has been written yet, so a refused value leaves the row as it was.
        nuevo = ConvierteValor(FCampos[destino], c.EsLookup() ? nuevo : valor);
    } catch (const EErrorDatos &e) {
        Falla(e.Texto());
    }
    TFila &f = FFilas[FVista[FActual]];
    f.Valores[destino] = nuevo;
    f.Puestos.resize(FCampos.size());
    f.Puestos[destino] = true;
    FModificado = true;
    InvalidaIndices();
    // The whole row is announced, since a new key also changes the lookup columns that depend on
    // it.
    emit dataChanged(index(FActual, 0), index(FActual, FCampos.size() - 1));
    NotificaCambio();
}

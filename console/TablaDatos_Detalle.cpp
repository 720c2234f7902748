#include "console/TablaDatos.h"

// The master-detail link: a detail shows the rows whose link field equals the master's
// current value, and follows the master as it moves or its value changes.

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

QList<TFuenteDatos *> TTabla::Fuentes() const {
    QList<TFuenteDatos *> fuentes;
    for (const QPointer<TFuenteDatos> &f : FFuentes)
        if (f)
            fuentes << f;
    return fuentes;
}

void TTabla::AgregaFuente(TFuenteDatos *fuente) { FFuentes << fuente; }

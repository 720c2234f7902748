/*
 * Links a table to its bound controls and keeps the callbacks by which they give up text still
 * being typed. Construction enters the source in its table's list, which VuelcaPendiente follows
 * from master to details.
 */
#include "console/FuenteDatos.h"

#include "console/TablaDatos.h"

TFuenteDatos::TFuenteDatos(const QString &nombre, TTabla *tabla, QObject *parent)
    : QObject(parent), FTabla(tabla) {
    setObjectName(nombre);
    if (tabla)
        tabla->AgregaFuente(this);
}

void TFuenteDatos::RegistraPendiente(QObject *control, TVolcado volcado) {
    if (!control)
        return;
    FPendientes.append({control, std::move(volcado)});
    // Qt clears QPointers before it emits destroyed, so the entry is found by isNull().
    connect(control, &QObject::destroyed, this, [this, control] {
        FPendientes.removeIf(
            [control](const TPendiente &p) { return p.Control.isNull() || p.Control == control; });
    });
}

void TFuenteDatos::VuelcaPendiente(bool escribe) {
    // The call recurses, so in a chain of three linked tables the innermost controls hand over
    // first.
    if (escribe && FTabla)
        for (TTabla *detalle : FTabla->Detalles())
            if (detalle->Maestro() == this)
                for (TFuenteDatos *fuente : detalle->Fuentes())
                    if (fuente != this)
                        fuente->VuelcaPendiente(true);
    // A copy: handing text over may make a control close its editor and register anew.
    const QList<TPendiente> pendientes = FPendientes;
    for (const TPendiente &p : pendientes)
        if (!p.Control.isNull())
            p.Volcado(escribe);
}

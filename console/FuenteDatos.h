#pragma once
// Data source: binds one table to its controls, found by objectName.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class TTabla;

class TFuenteDatos : public QObject {
    Q_OBJECT
public:
    TFuenteDatos(const QString &nombre, TTabla *tabla, QObject *parent = nullptr);
    TTabla *DataSet() const { return FTabla; }
    bool Enabled = true;
    bool AutoEdit = true; // typing into a bound control puts the table into edit

    // Text still held by a bound control (an open grid cell editor, an edit box not yet
    // left) belongs to the table's current row: it is handed over before another control
    // acts on the table, or dropped when the action is a cancel. Each bound control says
    // here how it does that, for as long as it lives.
    using TVolcado = std::function<void(bool escribe)>;
    void RegistraPendiente(QObject *control, TVolcado volcado);
    // Hands over (escribe) or drops what the bound controls hold. With escribe, the
    // controls of the details linked through this source go first, as a detail's pending
    // row does before its master moves; otherwise the detail's refilter would close its
    // editor and lose the text.
    void VuelcaPendiente(bool escribe);

private:
    struct TPendiente {
        QPointer<QObject> Control;
        TVolcado Volcado;
    };
    TTabla *FTabla;
    QList<TPendiente> FPendientes;
};

#pragma once
// The data navigator: a row of buttons that move through, edit and write the rows of the
// table behind a data source. Its buttons follow the table's state; an action that fails
// shows the error's text and leaves the table as the failure left it.
#include "console/TablaDatos.h"

#include <QPointer>
#include <QWidget>
#include <bitset>
#include <functional>

class QToolButton;

enum class TBotonNavegador {
    First,
    Prior,
    Next,
    Last,
    Insert,
    Delete,
    Edit,
    Post,
    Cancel,
    Refresh
};
constexpr int NumBotonesNavegador = 10;
using TBotonesNavegador = std::bitset<NumBotonesNavegador>;

inline TBotonesNavegador::reference Boton(TBotonesNavegador &b, TBotonNavegador n) {
    return b[static_cast<std::size_t>(n)];
}
inline bool Boton(const TBotonesNavegador &b, TBotonNavegador n) {
    return b[static_cast<std::size_t>(n)];
}
TBotonesNavegador TodosLosBotones();
TBotonesNavegador Botones(std::initializer_list<TBotonNavegador> lista);

// What the buttons' enabling depends on.
struct TSituacionTabla {
    bool Activa = false;
    TEstadoTabla Estado = TEstadoTabla::Inactiva;
    int Fila = -1; // current row, -1 when none
    int Filas = 0; // rows shown
};
TSituacionTabla SituacionDe(const TTabla *tabla);

// Buttons that can act: none for a missing or closed table; moving needs a row to move to,
// delete a row, post and cancel a pending change, edit none pending.
TBotonesNavegador BotonesHabilitados(const TSituacionTabla &s);

// The application's error report for a failed data operation.
void MuestraErrorDatos(const QString &texto);

class TDBNavigator : public QWidget {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget *parent = nullptr);

    void PonDataSource(TFuenteDatos *fuente);
    TFuenteDatos *DataSource() const { return FFuente; }

    void PonVisibleButtons(const TBotonesNavegador &visibles);
    TBotonesNavegador VisibleButtons() const { return FVisibles; }

    // objectName of each button: "nbFirst", "nbPrior", ..., "nbRefresh".
    QToolButton *BotonDe(TBotonNavegador b) const { return FBotones[static_cast<int>(b)]; }

    // What a click on the button does; delete asks first.
    void BtnClick(TBotonNavegador b);

private:
    void Actualiza();

    QToolButton *FBotones[NumBotonesNavegador] = {};
    TBotonesNavegador FVisibles;
    QPointer<TFuenteDatos> FFuente;
    QPointer<TTabla> FTabla;
    QList<QMetaObject::Connection> FConexiones;
};

/*
 * Shows a row of buttons that move through and edit the table behind a data source.
 * BotonesHabilitados decides from a snapshot of the table which buttons make sense, and Actualiza
 * applies that to the widgets, less the hidden ones. Signals of the table trigger Actualiza, so
 * the buttons follow changes made elsewhere too. A click first settles what the bound controls
 * hold, then acts on the table, then refreshes the buttons; an exception on the way is shown as a
 * message.
 */
#include "console/NavegadorDatos.h"

#include "support/UtilWin.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QToolButton>
#include <exception>

TBotonesNavegador TodosLosBotones() { return TBotonesNavegador().set(); }

TBotonesNavegador Botones(std::initializer_list<TBotonNavegador> lista) {
    TBotonesNavegador b;
    for (TBotonNavegador n : lista)
        Boton(b, n) = true;
    return b;
}

// The snapshot lets BotonesHabilitados work from plain values, without a table at hand.
TSituacionTabla SituacionDe(const TTabla *tabla) {
    TSituacionTabla s;
    if (!tabla || !tabla->Active())
        return s;
    s.Activa = true;
    s.Estado = tabla->Estado();
    s.Fila = tabla->RecNo();
    s.Filas = tabla->RecordCount();
    return s;
}

TBotonesNavegador BotonesHabilitados(const TSituacionTabla &s) {
    TBotonesNavegador b;
    // A closed table disables everything, Insert and Refresh included.
    if (!s.Activa || s.Estado == TEstadoTabla::Inactiva)
        return b;
    const bool hayFila = s.Filas > 0 && s.Fila >= 0;
    const bool editando =
        s.Estado == TEstadoTabla::Editando || s.Estado == TEstadoTabla::Insertando;
    // Rows count from 0: of 3 rows, row 0 turns First and Prior off, and row 2 turns Next and Last
    // off, as 2 < 2 fails.
    const bool arriba = hayFila && s.Fila > 0;
    const bool abajo = hayFila && s.Fila < s.Filas - 1;
    Boton(b, TBotonNavegador::First) = arriba;
    Boton(b, TBotonNavegador::Prior) = arriba;
    Boton(b, TBotonNavegador::Next) = abajo;
    Boton(b, TBotonNavegador::Last) = abajo;
    Boton(b, TBotonNavegador::Insert) = true;
    Boton(b, TBotonNavegador::Delete) = hayFila;
    // Edit asks only that no edit is open, so it is enabled on an empty table too, whereas Delete
    // needs a row. Post and Cancel are its exact opposite.
    Boton(b, TBotonNavegador::Edit) = !editando;
    Boton(b, TBotonNavegador::Post) = editando;
    Boton(b, TBotonNavegador::Cancel) = editando;
    Boton(b, TBotonNavegador::Refresh) = true;
    return b;
}

// ---------------------------------------------------------------------------------------

void MuestraErrorDatos(const QString &texto) {
    MuestraMensaje(TIconoMensaje::Error, QGuiApplication::applicationDisplayName(), texto);
}

// ---------------------------------------------------------------------------------------

namespace {

// Object name and caption of one button. The entries below must keep the order of TBotonNavegador,
// because the constructor turns an entry's index into the enum value that BtnClick receives.
struct TDescripcionBoton {
    const char *Nombre;
    const char *Glifo;
};

// Glyphs drawn as text: arrows to the ends and by one row, plus, minus, edit, post, cancel,
// refresh.
const TDescripcionBoton DescripcionBotones[NumBotonesNavegador] = {
    {"nbFirst", "|\u25c0"}, {"nbPrior", "\u25c0"},   {"nbNext", "\u25b6"}, {"nbLast", "\u25b6|"},
    {"nbInsert", "+"},      {"nbDelete", "\u2212"},  {"nbEdit", "\u25b2"}, {"nbPost", "\u2714"},
    {"nbCancel", "\u2716"}, {"nbRefresh", "\u21bb"},
};

} // namespace

TDBNavigator::TDBNavigator(QWidget *parent) : QWidget(parent) {
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    for (int i = 0; i < NumBotonesNavegador; ++i) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(DescripcionBotones[i].Nombre));
        b->setText(QString::fromUtf8(DescripcionBotones[i].Glifo));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumHeight(25);
        // The buttons take no focus, so a cell being edited keeps its editor until the
        // button's action hands the text over.
        b->setFocusPolicy(Qt::NoFocus);
        // Disabled until PonDataSource brings a table and Actualiza finds something to do.
        b->setEnabled(false);
        const auto boton = static_cast<TBotonNavegador>(i);
        connect(b, &QToolButton::clicked, this, [this, boton] { BtnClick(boton); });
        fila->addWidget(b);
        FBotones[i] = b;
    }
    FVisibles = TodosLosBotones();
}

void TDBNavigator::PonVisibleButtons(const TBotonesNavegador &visibles) {
    FVisibles = visibles;
    for (int i = 0; i < NumBotonesNavegador; ++i)
        FBotones[i]->setVisible(FVisibles[i]);
    // Visibility counts in the enabled state, so a button just shown again has to be worked out
    // anew.
    Actualiza();
}

void TDBNavigator::PonDataSource(TFuenteDatos *fuente) {
    // Without this the former table would go on triggering updates, and setting the same source
    // twice would double every connection.
    for (const auto &c : std::as_const(FConexiones))
        disconnect(c);
    FConexiones.clear();
    FFuente = fuente;
    FTabla = fuente ? fuente->DataSet() : nullptr;
    if (FTabla) {
        TTabla *t = FTabla;
        // Row counts matter as well as state and position: at row 2 of 3, a row added after it
        // must turn Next and Last on, though the current row has not moved.
        const auto actualiza = [this] { Actualiza(); };
        FConexiones << connect(t, &TTabla::estadoCambiado, this, actualiza)
                    << connect(t, &TTabla::filaActualCambiada, this, actualiza)
                    << connect(t, &TTabla::datosCambiados, this, actualiza)
                    << connect(t, &QAbstractItemModel::modelReset, this, actualiza)
                    << connect(t, &QAbstractItemModel::rowsInserted, this, actualiza)
                    << connect(t, &QAbstractItemModel::rowsRemoved, this, actualiza);
    }
    Actualiza();
}

void TDBNavigator::Actualiza() {
    // Enabled is a plain field that signals nothing, so a change to it shows at the next call of
    // this method.
    const bool enlazada = FFuente && FFuente->Enabled;
    const TBotonesNavegador habilitados =
        enlazada ? BotonesHabilitados(SituacionDe(FTabla)) : TBotonesNavegador();
    for (int i = 0; i < NumBotonesNavegador; ++i)
        FBotones[i]->setEnabled(habilitados[i] && FVisibles[i]);
}

void TDBNavigator::BtnClick(TBotonNavegador b) {
    if (!FFuente || !FTabla || !FTabla->Active())
        return;
    TTabla *t = FTabla;
    // The handover is inside the try as well: if it throws, the switch is skipped and the table is
    // not moved off the row whose text was not taken.
    try {
        // Whatever a bound control still holds belongs to the row being acted on.
        FFuente->VuelcaPendiente(b != TBotonNavegador::Cancel);
        switch (b) {
        case TBotonNavegador::First:
            t->First();
            break;
        case TBotonNavegador::Prior:
            t->Prior();
            break;
        case TBotonNavegador::Next:
            t->Next();
            break;
        case TBotonNavegador::Last:
            t->Last();
            break;
        case TBotonNavegador::Insert:
            t->Insert();
            break;
        case TBotonNavegador::Delete:
            // By now the pending text has been handed over, so answering no keeps the record but
            // does not undo that.
            if (Confirma(QStringLiteral("Delete record?")))
                t->Delete();
            break;
        case TBotonNavegador::Edit:
            t->Edit();
            break;
        case TBotonNavegador::Post:
            t->Post();
            break;
        case TBotonNavegador::Cancel:
            t->Cancel();
            break;
        case TBotonNavegador::Refresh:
            t->Refresh();
            break;
        }
    } catch (const std::exception &e) {
        // Errors end here because Qt does not support exceptions leaving a slot.
        MuestraErrorDatos(QString::fromStdString(e.what()));
    }
    // Runs after a failure too, so the buttons match whatever state the action left behind, such
    // as an edit still open after a refused Post.
    Actualiza();
}

#include "console/NavegadorDatos.h"

#include "support/UtilWin.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QToolButton>
#include <exception>

TBotonesNavegador TodosLosBotones() { return TBotonesNavegador().set(); }

TBotonesNavegador Botones(std::initializer_list<TBotonNavegador> lista) {
    TBotonesNavegador b;
    for (TBotonNavegador n : lista)
        Boton(b, n) = true;
    return b;
}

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
    if (!s.Activa || s.Estado == TEstadoTabla::Inactiva)
        return b;
    const bool hayFila = s.Filas > 0 && s.Fila >= 0;
    const bool editando =
        s.Estado == TEstadoTabla::Editando || s.Estado == TEstadoTabla::Insertando;
    const bool arriba = hayFila && s.Fila > 0;
    const bool abajo = hayFila && s.Fila < s.Filas - 1;
    Boton(b, TBotonNavegador::First) = arriba;
    Boton(b, TBotonNavegador::Prior) = arriba;
    Boton(b, TBotonNavegador::Next) = abajo;
    Boton(b, TBotonNavegador::Last) = abajo;
    Boton(b, TBotonNavegador::Insert) = true;
    Boton(b, TBotonNavegador::Delete) = hayFila;
    Boton(b, TBotonNavegador::Edit) = !editando;
    Boton(b, TBotonNavegador::Post) = editando;
    Boton(b, TBotonNavegador::Cancel) = editando;
    Boton(b, TBotonNavegador::Refresh) = true;
    return b;
}

// ---------------------------------------------------------------------------------------

namespace {

struct TEnlace {
    QPointer<QObject> Control;
    EnlacesDatos::TVolcado Volcado;
};

QHash<TFuenteDatos *, QList<TEnlace>> &Enlaces() {
    static QHash<TFuenteDatos *, QList<TEnlace>> enlaces;
    return enlaces;
}

} // namespace

void EnlacesDatos::Registra(TFuenteDatos *fuente, QObject *control, TVolcado volcado) {
    if (!fuente || !control)
        return;
    Enlaces()[fuente].append({control, std::move(volcado)});
    // Sources are looked at as masters of others; one that is gone leaves no entry.
    QObject::connect(fuente, &QObject::destroyed, [fuente] { Enlaces().remove(fuente); });
    QObject::connect(control, &QObject::destroyed, [fuente, control] {
        auto it = Enlaces().find(fuente);
        if (it == Enlaces().end())
            return;
        it->removeIf(
            [control](const TEnlace &e) { return e.Control.isNull() || e.Control == control; });
        if (it->isEmpty())
            Enlaces().erase(it);
    });
}

void EnlacesDatos::Vuelca(TFuenteDatos *fuente, bool escribe) {
    // A detail's pending text goes first, as its pending row does before its master moves;
    // otherwise the detail's refilter would close its editor and lose the text.
    if (escribe) {
        QList<TFuenteDatos *> detalles;
        for (auto d = Enlaces().constBegin(); d != Enlaces().constEnd(); ++d)
            if (d.key() != fuente && d.key()->DataSet() && d.key()->DataSet()->Maestro() == fuente)
                detalles << d.key();
        for (TFuenteDatos *d : std::as_const(detalles))
            Vuelca(d, true);
    }
    const auto it = Enlaces().constFind(fuente);
    if (it == Enlaces().constEnd())
        return;
    // A copy: handing text over may make a control close its editor and re-register.
    const QList<TEnlace> enlaces = *it;
    for (const TEnlace &e : enlaces)
        if (!e.Control.isNull())
            e.Volcado(escribe);
}

void MuestraErrorDatos(const QString &texto) {
    MuestraMensaje(TIconoMensaje::Error, QGuiApplication::applicationDisplayName(), texto);
}

// ---------------------------------------------------------------------------------------

namespace {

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
    Actualiza();
}

void TDBNavigator::PonDataSource(TFuenteDatos *fuente) {
    for (const auto &c : std::as_const(FConexiones))
        disconnect(c);
    FConexiones.clear();
    FFuente = fuente;
    FTabla = fuente ? fuente->DataSet() : nullptr;
    if (FTabla) {
        TTabla *t = FTabla;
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
    try {
        // Whatever a bound control still holds belongs to the row being acted on.
        EnlacesDatos::Vuelca(FFuente, b != TBotonNavegador::Cancel);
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
        MuestraErrorDatos(QString::fromStdString(e.what()));
    }
    Actualiza();
}

#include "console/UFConfiguradorTelvoU.h"

#include "console/Aplicacion.h"
#include "controller/EnbSessionX.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

TFEnabler *FEnabler = nullptr;

namespace {

template <class T> T *Nombrado(T *objeto, const char *nombre) {
    objeto->setObjectName(QString::fromLatin1(nombre));
    return objeto;
}

QPushButton *Boton(QWidget *padre, const char *nombre, const QString &texto, int x, int y, int w,
                   int h) {
    auto *b = Nombrado(new QPushButton(texto, padre), nombre);
    // The widths were made for a smaller font: a button grows to the right to show its text.
    b->setGeometry(x, y, std::max(w, b->sizeHint().width()), h);
    return b;
}

// The on-screen log's list box. Every line is one row of one height, so a row's place is its
// number times that height. QListView lays all its rows out again after every insertion:
// with the event loop running, each pass would cost as much as the whole log, and the cost
// per line would grow with the log. Here placing, painting and scrolling touch the rows in
// view only.
class TListaBitacora : public QListWidget {
public:
    using QListWidget::QListWidget;

    QRect visualRect(const QModelIndex &Indice) const override {
        if (!Indice.isValid() || Indice.model() != model() || Indice.row() >= count())
            return QRect();
        return QRect(-horizontalOffset(), Indice.row() * AltoFila() - verticalOffset(),
                     viewport()->width(), AltoFila());
    }

    QModelIndex indexAt(const QPoint &Punto) const override {
        const int y = Punto.y() + verticalOffset();
        if (y < 0 || Punto.x() < 0 || Punto.x() >= viewport()->width())
            return QModelIndex();
        const int fila = y / AltoFila();
        return fila < count() ? model()->index(fila, 0) : QModelIndex();
    }

    void scrollTo(const QModelIndex &Indice, ScrollHint Pista) override {
        if (FGeometriaPendiente)
            updateGeometries();
        const QRect r = visualRect(Indice);
        if (r.isNull())
            return;
        const int alto = viewport()->height();
        const int arriba = Indice.row() * AltoFila();
        int valor = verticalScrollBar()->value();
        if (Pista == PositionAtTop)
            valor = arriba;
        else if (Pista == PositionAtBottom)
            valor = arriba + AltoFila() - alto;
        else if (Pista == PositionAtCenter)
            valor = arriba - (alto - AltoFila()) / 2;
        else if (r.top() < 0)
            valor = arriba;
        else if (r.bottom() >= alto)
            valor = arriba + AltoFila() - alto;
        verticalScrollBar()->setValue(valor);
    }

    void doItemsLayout() override { QAbstractItemView::doItemsLayout(); }

protected:
    void rowsInserted(const QModelIndex &Padre, int Primera, int Ultima) override {
        QAbstractItemView::rowsInserted(Padre, Primera, Ultima);
        // The scroll range follows once per pass of the event loop, not line by line.
        if (!FGeometriaPendiente) {
            FGeometriaPendiente = true;
            QTimer::singleShot(0, this, [this] {
                if (FGeometriaPendiente)
                    updateGeometries();
            });
        }
    }
    void rowsAboutToBeRemoved(const QModelIndex &Padre, int Primera, int Ultima) override {
        QAbstractItemView::rowsAboutToBeRemoved(Padre, Primera, Ultima);
        viewport()->update();
    }
    void dataChanged(const QModelIndex &Desde, const QModelIndex &Hasta,
                     const QList<int> &Papeles) override {
        QAbstractItemView::dataChanged(Desde, Hasta, Papeles);
    }
    void reset() override {
        FAltoFila = 0;
        QAbstractItemView::reset();
    }

    int horizontalOffset() const override { return horizontalScrollBar()->value(); }
    int verticalOffset() const override { return verticalScrollBar()->value(); }
    bool isIndexHidden(const QModelIndex &) const override { return false; }

    void updateGeometries() override {
        FGeometriaPendiente = false;
        QAbstractItemView::updateGeometries();
        const int alto = AltoFila();
        verticalScrollBar()->setSingleStep(alto);
        verticalScrollBar()->setPageStep(std::max(alto, viewport()->height()));
        verticalScrollBar()->setRange(0, std::max(0, count() * alto - viewport()->height()));
        horizontalScrollBar()->setRange(0, 0);
    }

    void resizeEvent(QResizeEvent *Evento) override {
        QAbstractItemView::resizeEvent(Evento);
        updateGeometries();
    }
    void changeEvent(QEvent *Evento) override {
        if (Evento->type() == QEvent::FontChange || Evento->type() == QEvent::StyleChange)
            FAltoFila = 0;
        QListWidget::changeEvent(Evento);
    }
    void scrollContentsBy(int Dx, int Dy) override { viewport()->scroll(Dx, Dy); }

    void setSelection(const QRect &Rect, QItemSelectionModel::SelectionFlags Banderas) override {
        const QRect r = Rect.normalized();
        const int primera = std::max(0, (r.top() + verticalOffset()) / AltoFila());
        const int ultima = std::min(count() - 1, (r.bottom() + verticalOffset()) / AltoFila());
        if (primera > ultima) {
            selectionModel()->select(QItemSelection(), Banderas);
            return;
        }
        selectionModel()->select(
            QItemSelection(model()->index(primera, 0), model()->index(ultima, 0)), Banderas);
    }

    QRegion visualRegionForSelection(const QItemSelection &Seleccion) const override {
        QRegion region;
        for (const QItemSelectionRange &rango : Seleccion)
            region += visualRect(rango.topLeft()) | visualRect(rango.bottomRight());
        return region & viewport()->rect();
    }

    QModelIndexList selectedIndexes() const override {
        return selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    }

    QModelIndex moveCursor(CursorAction Accion, Qt::KeyboardModifiers) override {
        if (count() == 0)
            return QModelIndex();
        const int actual = currentIndex().isValid() ? currentIndex().row() : -1;
        const int pagina = std::max(1, viewport()->height() / AltoFila());
        int fila = actual;
        switch (Accion) {
        case MoveUp:
        case MovePrevious:
            fila = actual - 1;
            break;
        case MoveDown:
        case MoveNext:
            fila = actual + 1;
            break;
        case MovePageUp:
            fila = actual - pagina;
            break;
        case MovePageDown:
            fila = actual + pagina;
            break;
        case MoveHome:
            fila = 0;
            break;
        case MoveEnd:
            fila = count() - 1;
            break;
        default:
            break;
        }
        return model()->index(std::clamp(fila, 0, count() - 1), 0);
    }

    void paintEvent(QPaintEvent *Evento) override {
        if (count() == 0)
            return;
        QPainter p(viewport());
        QStyleOptionViewItem opcion;
        initViewItemOption(&opcion);
        const QRect zona = Evento->rect();
        const int primera = std::max(0, (zona.top() + verticalOffset()) / AltoFila());
        const int ultima = std::min(count() - 1, (zona.bottom() + verticalOffset()) / AltoFila());
        const QModelIndex actual = currentIndex();
        for (int fila = primera; fila <= ultima; ++fila) {
            const QModelIndex indice = model()->index(fila, 0);
            QStyleOptionViewItem o = opcion;
            o.rect = visualRect(indice);
            if (selectionModel()->isSelected(indice))
                o.state |= QStyle::State_Selected;
            if (indice == actual && hasFocus())
                o.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(indice)->paint(&p, o, indice);
        }
    }

private:
    int AltoFila() const {
        if (FAltoFila <= 0) {
            QStyleOptionViewItem opcion;
            initViewItemOption(&opcion);
            const QModelIndex muestra = count() > 0 ? model()->index(0, 0) : QModelIndex();
            FAltoFila = muestra.isValid()
                            ? itemDelegateForIndex(muestra)->sizeHint(opcion, muestra).height()
                            : 0;
            if (FAltoFila <= 0)
                FAltoFila = std::max(1, fontMetrics().height());
        }
        return FAltoFila;
    }
    mutable int FAltoFila = 0;
    bool FGeometriaPendiente = false;
};

} // namespace

TFEnabler::TFEnabler(QWidget *AOwner, TControlador *Controlador) : QMainWindow(AOwner) {
    setObjectName(QStringLiteral("FEnabler"));
    CreaComponentes();
    Session = new TEnbSessionX(this, Controlador);
    Session->setObjectName(QStringLiteral("Session"));
    ConectaEventos();
    PreparaServicio();
    PreparaDesbloqueo();
    PreparaConfiguracion();
    try {
        FormCreate();
    } catch (const std::exception &e) {
        // Reported as the default handler would: the window goes on being built and shown.
        MuestraExcepcion(e);
    }
}

TFEnabler::~TFEnabler() {
    if (FEnabler == this)
        FEnabler = nullptr;
}

void TFEnabler::CreaComponentes() {
    setWindowTitle(QStringLiteral("Configuracion y pruebas Telvo-U 1.060207"));
    resize(794, 637);

    StatusBar1 = Nombrado(new QStatusBar(this), "StatusBar1");
    StatusBar1->setFixedHeight(19);
    StatusBar1->setSizeGripEnabled(false);
    setStatusBar(StatusBar1);

    PageControl1 = Nombrado(new QTabWidget(this), "PageControl1");
    setCentralWidget(PageControl1);

    // "Pruebas": the inner pages above, the log along the bottom.
    TabSheet3 = Nombrado(new QWidget, "TabSheet3");
    auto *pruebas = new QVBoxLayout(TabSheet3);
    pruebas->setContentsMargins(0, 0, 0, 0);
    pruebas->setSpacing(0);

    PageControl4 = Nombrado(new QTabWidget(TabSheet3), "PageControl4");
    pruebas->addWidget(PageControl4, 1);

    TabSheet7 = Nombrado(new QWidget, "TabSheet7");
    auto *posiciones = new QVBoxLayout(TabSheet7);
    posiciones->setContentsMargins(0, 0, 0, 0);
    GBPosicionesDeCarga = Nombrado(new QGroupBox(QStringLiteral("Posiciones de carga"), TabSheet7),
                                   "GBPosicionesDeCarga");
    // A position window places itself by its parent's width: keep room for one column.
    GBPosicionesDeCarga->setMinimumWidth(120);
    posiciones->addWidget(GBPosicionesDeCarga);
    PageControl4->addTab(TabSheet7, QStringLiteral("Posiciones de carga"));

    TabSheet8 = Nombrado(new QWidget, "TabSheet8");
    auto *herramientas = new QVBoxLayout(TabSheet8);
    herramientas->setContentsMargins(0, 0, 0, 0);
    GroupBox2 = Nombrado(new QGroupBox(QStringLiteral("Opciones"), TabSheet8), "GroupBox2");
    GroupBox2->setFixedHeight(249);
    herramientas->addWidget(GroupBox2);
    herramientas->addStretch(1);
    PageControl4->addTab(TabSheet8, QStringLiteral("Herramientas"));

    GroupBox3 =
        Nombrado(new QGroupBox(QStringLiteral("Controlador de Bombas"), GroupBox2), "GroupBox3");
    GroupBox3->setGeometry(16, 16, 249, 89);
    STEstado = Nombrado(new QLabel(QStringLiteral("STEstado"), GroupBox3), "STEstado");
    STEstado->move(16, 16);
    BBIniciar = Boton(GroupBox3, "BBIniciar", QStringLiteral("Iniciar "), 8, 40, 105, 41);
    BBDetener = Boton(GroupBox3, "BBDetener", QStringLiteral("Detener"), 120, 40, 113, 41);

    GroupBox9 =
        Nombrado(new QGroupBox(QStringLiteral("Ventas de la gasolinera"), GroupBox2), "GroupBox9");
    GroupBox9->setGeometry(280, 16, 305, 89);
    ButDetenerVentas =
        Boton(GroupBox9, "ButDetenerVentas", QStringLiteral("Detener todas "), 16, 40, 129, 33);
    ButAutorizarVentas =
        Boton(GroupBox9, "ButAutorizarVentas", QStringLiteral("Autorizar todas"), 160, 40, 129, 33);

    ButDesbloqueoAut =
        Boton(GroupBox2, "ButDesbloqueoAut",
              QStringLiteral("Desbloqueo automatico de una Posicion de carga"), 16, 128, 249, 33);
    ButPrepDesbloqueo =
        Boton(GroupBox2, "ButPrepDesbloqueo",
              QStringLiteral("Preparar desbloqueo de Posicion de carga"), 344, 128, 241, 25);
    ButFinDesbloqueo =
        Boton(GroupBox2, "ButFinDesbloqueo",
              QStringLiteral("Finalizar desbloqueo de posicion de carga"), 344, 160, 241, 25);

    ButActualizar =
        Boton(GroupBox2, "ButActualizar", QStringLiteral("Actualizar"), 608, 24, 145, 25);
    ButSincronizar =
        Boton(GroupBox2, "ButSincronizar", QStringLiteral("sincronizar"), 608, 64, 145, 25);
    ExitButton = Boton(GroupBox2, "ExitButton", QStringLiteral("Salir"), 608, 200, 145, 25);

    PageControl4->setCurrentWidget(TabSheet7);

    GroupBox1 = Nombrado(new QGroupBox(QStringLiteral("Bitacora"), TabSheet3), "GroupBox1");
    GroupBox1->setFixedHeight(155);
    auto *bitacora = new QVBoxLayout(GroupBox1);
    bitacora->setContentsMargins(2, 2, 2, 2);
    LB1 = Nombrado(new TListaBitacora(GroupBox1), "LB1");
    LB1->setUniformItemSizes(true);
    bitacora->addWidget(LB1);
    pruebas->addWidget(GroupBox1);
    PageControl1->addTab(TabSheet3, QStringLiteral("Pruebas"));

    TabSheet6 = Nombrado(new QWidget, "TabSheet6");
    LayoutConfiguracion = new QVBoxLayout(TabSheet6);
    LayoutConfiguracion->setObjectName(QStringLiteral("LayoutConfiguracion"));
    LayoutConfiguracion->setContentsMargins(0, 0, 0, 0);
    PageControl1->addTab(TabSheet6, QStringLiteral("Configuracion"));

    PageControl1->setCurrentWidget(TabSheet3);

    Timer1 = Nombrado(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    TimerPasosDesbloqueo = Nombrado(new QTimer(this), "TimerPasosDesbloqueo");
    TimerPasosDesbloqueo->setInterval(1000);
    Timer1->start();
    TimerPasosDesbloqueo->start();
}

void TFEnabler::ConectaEventos() {
    connect(Session, &TEnbSessionX::OnPumpSelectedEvent, this,
            &TFEnabler::SessionPumpSelectedEvent);
    connect(Session, &TEnbSessionX::OnServerError, this, &TFEnabler::SessionServerError);
    connect(Session, &TEnbSessionX::OnServerMessage, this, &TFEnabler::SessionServerMessage);
    connect(Session, &TEnbSessionX::OnClientNotification, this,
            &TFEnabler::SessionClientNotification);

    connect(ButActualizar, &QPushButton::clicked, this, [this] { ButActualizarClick(); });
    connect(ButSincronizar, &QPushButton::clicked, this, [this] { ButSincronizarClick(); });
    connect(ButDetenerVentas, &QPushButton::clicked, this, [this] { ButDetenerVentasClick(); });
    connect(ButAutorizarVentas, &QPushButton::clicked, this, [this] { ButAutorizarVentasClick(); });
    connect(ExitButton, &QPushButton::clicked, this, [this] { ExitButtonClick(); });
}

void TFEnabler::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (FMostrada)
        return;
    FMostrada = true;
    try {
        FormShow();
    } catch (const std::exception &e) {
        MuestraExcepcion(e);
    }
}

void TFEnabler::FormCreate() {
    // The list exists afterwards whatever happens below, an exception included.
    struct CreaLista {
        QList<QPair<QString, TFPosCargaEnabler *>> &lista;
        ~CreaLista() { lista.clear(); }
    } creaLista{FPosicionesDeCarga};

    FEnPaso = false;
    const std::int16_t codigo = Session->Logon(2);
    EscribeBitacora(QStringLiteral("Logon:") + Session->ResultText(codigo));
    switch (codigo) {
    case 0:
    case 30:
    case 31:
    case 32:
    case 34:
        Session->SetRunningTotalOn(true);
        EscribeBitacora(QStringLiteral("Puertos:") + QString::number(Session->NumberOfLoops()));
        EscribeBitacora(QStringLiteral("Bombas :") + QString::number(Session->NumberOfPumps()));
        EscribeBitacora(QStringLiteral("Tanques:") + QString::number(Session->NumberOfTanks()));
        break;
    default:
        break;
    }
}

void TFEnabler::EscribeBitacora(const QString &Linea) {
    LB1->addItem(Linea);
    StatusBar1->showMessage(Linea);
    // The new line is selected at once. The view is not told line by line: it repaints and
    // scrolls to the last line once per pass of the event loop.
    {
        const QSignalBlocker callado(LB1->selectionModel());
        LB1->selectionModel()->setCurrentIndex(LB1->model()->index(LB1->count() - 1, 0),
                                               QItemSelectionModel::ClearAndSelect);
    }
    if (!FBitacoraPorMostrar) {
        FBitacoraPorMostrar = true;
        QTimer::singleShot(0, this, [this] { MuestraUltimaLinea(); });
    }
}

void TFEnabler::MuestraUltimaLinea() {
    FBitacoraPorMostrar = false;
    LB1->viewport()->update();
    // Through the view's own placing: scrollToItem would take QListView's.
    if (LB1->count() > 0)
        LB1->scrollTo(LB1->model()->index(LB1->count() - 1, 0));
}

TEnbSessionX *TFEnabler::ObtenSesion() const { return Session; }

void TFEnabler::SessionPumpSelectedEvent(QObject *, std::int16_t PumpNumber) {
    EscribeBitacora(QStringLiteral("Posicion seleccionada :") + QString::number(PumpNumber));
}

void TFEnabler::SessionServerError(QObject *, std::int16_t ErrorCode) {
    EscribeBitacora(QStringLiteral("SErver error: ") + QString::number(ErrorCode));
}

void TFEnabler::SessionServerMessage(QObject *, std::int16_t, std::int16_t, std::int16_t,
                                     std::int32_t, std::int32_t, const QString &Text) {
    EscribeBitacora(QStringLiteral("SErver Message: ") + Text);
}

void TFEnabler::SessionClientNotification(QObject *, std::int32_t NotificationID) {
    EscribeBitacora(QStringLiteral("Notificacion :") + QString::number(NotificationID));
}

void TFEnabler::ButActualizarClick() { Session->Refresh(); }

void TFEnabler::ButSincronizarClick() { Session->Synchronise(); }

void TFEnabler::ButDetenerVentasClick() {
    const std::int16_t codigo = Session->StopAll();
    if (codigo != 0)
        EscribeBitacora(QStringLiteral("Error Deteniendo todas las ventas: ") +
                        Session->ResultText(codigo));
}

void TFEnabler::ButAutorizarVentasClick() {
    const std::int16_t codigo = Session->AuthoriseAll();
    if (codigo != 0)
        EscribeBitacora(QStringLiteral("Error Autorizando todas las ventas: ") +
                        Session->ResultText(codigo));
}

void TFEnabler::ExitButtonClick() { close(); }

/*
 * Builds the main window, logs on to the controller session and turns session events and button
 * clicks into log lines and session commands. The constructor sets the order: widgets first,
 * because the logon writes to the log, then the session and its connections, then the other
 * sections, and FormCreate with the logon last. Log lines go through EscribeBitacora, which adds
 * them at once but leaves repainting and scrolling to one deferred call of MuestraUltimaLinea.
 * FormShow waits for the first show event. Exceptions derived from std::exception that leave
 * FormCreate or FormShow are shown and do not stop the window.
 */
#include "console/UFConfiguradorTelvoU.h"

#include "console/Aplicacion.h"
#include "console/ListaBitacora.h"
#include "controller/EnbSessionX.h"

#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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

// Hands back the same pointer with its own type, so a widget can be created, named and assigned in
// one expression.
template <class T> T *Nombrado(T *objeto, const char *nombre) {
    objeto->setObjectName(QString::fromLatin1(nombre));
    return objeto;
}

QPushButton *Boton(QWidget *padre, const char *nombre, const QString &texto, int x, int y, int w,
                   int h) {
    // The given width is a minimum: with w = 105, a size hint of 130 gives 130 and one of 80 keeps
    // 105. The left edge, top and height stay as given.
    auto *b = Nombrado(new QPushButton(texto, padre), nombre);
    // The widths were made for a smaller font: a button grows to the right to show its text.
    b->setGeometry(x, y, std::max(w, b->sizeHint().width()), h);
    return b;
}

} // namespace

TFEnabler::TFEnabler(QWidget *AOwner, TControlador *Controlador) : QMainWindow(AOwner) {
    setObjectName(QStringLiteral("FEnabler"));
    CreaComponentes();
    Session = new TEnbSessionX(this, Controlador);
    Session->setObjectName(QStringLiteral("Session"));
    // Connected before FormCreate logs on, so events the session raises during the logon can reach
    // the log.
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
    // Cleared only when the global points at this very window; destroying a second instance leaves
    // the pointer to the first one intact.
    if (FEnabler == this)
        FEnabler = nullptr;
}

// Layouts place the pages and the log, while the contents of GroupBox2 sit at fixed coordinates.
// Order matters within the function: each container must exist before the widgets that take it as
// parent. The session does not exist yet, so nothing here may use it.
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
    // Stretch 1 gives the inner pages all the spare height; the log box below has a fixed height
    // and keeps it when the window is resized.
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
    // The children have no layout to ask for room, so the height is fixed to hold them. The lowest
    // one, ExitButton, ends at 200 + 25 = 225, inside the 249. Moving a child further down means
    // raising this number.
    GroupBox2->setFixedHeight(249);
    herramientas->addWidget(GroupBox2);
    // Takes up the height left over, which keeps the box at the top of the page.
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
    // Spares the view from measuring each line as the log grows; it relies on all items having the
    // same height.
    LB1->setUniformItemSizes(true);
    bitacora->addWidget(LB1);
    pruebas->addWidget(GroupBox1);
    PageControl1->addTab(TabSheet3, QStringLiteral("Pruebas"));

    TabSheet6 = Nombrado(new QWidget, "TabSheet6");
    // Left empty here and kept in a member, so that the configuration section can add its pages
    // later.
    LayoutConfiguracion = new QVBoxLayout(TabSheet6);
    LayoutConfiguracion->setObjectName(QStringLiteral("LayoutConfiguracion"));
    LayoutConfiguracion->setContentsMargins(0, 0, 0, 0);
    PageControl1->addTab(TabSheet6, QStringLiteral("Configuracion"));

    PageControl1->setCurrentWidget(TabSheet3);

    Timer1 = Nombrado(new QTimer(this), "Timer1");
    Timer1->setInterval(1000);
    TimerPasosDesbloqueo = Nombrado(new QTimer(this), "TimerPasosDesbloqueo");
    TimerPasosDesbloqueo->setInterval(1000);
    // Both timers run from here on, one tick a second. ConectaEventos does not connect them: that
    // belongs to the sections that use them.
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

    // The lambdas drop the checked flag that clicked carries, as the handlers take no argument.
    // The service and unblock buttons are not wired here but by their own sections.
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
    // Set before FormShow runs, so neither an exception nor another show event in the middle of it
    // can start it a second time.
    FMostrada = true;
    // An exception must not leave an event handler, since Qt does not support throwing through its
    // event loop.
    try {
        FormShow();
    } catch (const std::exception &e) {
        MuestraExcepcion(e);
    }
}

void TFEnabler::FormCreate() {
    // The list exists afterwards whatever happens below, an exception included.
    struct CreaLista {
        // Holds a reference to the member, and the destructor clears it on leaving FormCreate, by
        // return or by exception. Anything put in the list during this function would therefore be
        // lost.
        QList<QPair<QString, TFPosCargaEnabler *>> &lista;
        ~CreaLista() { lista.clear(); }
    } creaLista{FPosicionesDeCarga};

    FEnPaso = false;
    const std::int16_t codigo = Session->Logon(2);
    // Logged before the code is examined, so a refused logon leaves its reason in the log as well.
    EscribeBitacora(QStringLiteral("Logon:") + Session->ResultText(codigo));
    // The codes listed go on to switch on running totals and log the counts of loops, pumps and
    // tanks. Any other, 33 for example, stops after the line above; no exception is thrown and the
    // window stays usable without those counts.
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
        // Holds back the selection model's signals, which would make the view react to each line.
        // The inner braces end the blocking right after the selection, so later selections by the
        // user are signalled normally.
        const QSignalBlocker callado(LB1->selectionModel());
        LB1->selectionModel()->setCurrentIndex(LB1->model()->index(LB1->count() - 1, 0),
                                               QItemSelectionModel::ClearAndSelect);
    }
    // One pending call serves a whole burst: 100 lines written before control returns to the event
    // loop queue a single MuestraUltimaLinea.
    if (!FBitacoraPorMostrar) {
        FBitacoraPorMostrar = true;
        // With this as the context object, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, this, [this] { MuestraUltimaLinea(); });
    }
}

void TFEnabler::MuestraUltimaLinea() {
    // Reset first, so a line written from now on queues a new call.
    FBitacoraPorMostrar = false;
    // The view was not told of the selection change, so it needs an explicit repaint to move the
    // highlight.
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
    // Only the text is logged; the event's type, level and device numbers are dropped.
    EscribeBitacora(QStringLiteral("SErver Message: ") + Text);
}

void TFEnabler::SessionClientNotification(QObject *, std::int32_t NotificationID) {
    EscribeBitacora(QStringLiteral("Notificacion :") + QString::number(NotificationID));
}

void TFEnabler::ButActualizarClick() { Session->Refresh(); }

void TFEnabler::ButSincronizarClick() { Session->Synchronise(); }

void TFEnabler::ButDetenerVentasClick() {
    // Success stays silent: only a code other than 0 writes a line, with the session's text for
    // it. ButAutorizarVentasClick follows the same rule.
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

// Goes through close and not quit, so a close event is sent and can still be refused.
void TFEnabler::ExitButtonClick() { close(); }

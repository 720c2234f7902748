#include "positions/UPosCarga.h"

#include "positions/UEventoTelvo.h"
#include "support/UtilAutorizaciones.h"
#include "support/UtilLog.h"
#include "support/utilClk.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <qdrawutil.h>

#include <exception>
#include <vector>

namespace {

// A menu item's click handler lives in a child of the item, so that it goes with the item
// and the item's signal always reaches the handler set last.
class TManejadorClick : public QObject {
public:
    explicit TManejadorClick(QAction *Item) : QObject(Item) {}
    TNotifyEvent Manejador;
};

TManejadorClick *ManejadorDe(const QAction *Item) {
    for (QObject *hijo : Item->children())
        if (auto *m = dynamic_cast<TManejadorClick *>(hijo))
            return m;
    return nullptr;
}

const int AnchoBorde = 3;
const int AltoTituloHerramienta = 16;
const int AltoTituloSencillo = 20;

QString TextoModo(TModoPosicion Modo) {
    // The name table holds modes 0..4 only.
    if (Modo < 0 || Modo > 4)
        return QString();
    return QString(NombreModo(Modo));
}

QString TextoEstado(TEstadoPosicion Estado) {
    if (Estado < 0 || Estado > 14)
        return QString();
    return QString(NombresEstado[Estado]);
}

// Upper case for the letters a to z only; every other character stays as it is.
QString MayusculasAZ(QString Texto) {
    for (QChar &c : Texto)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - ('a' - 'A'));
    return Texto;
}

QFont FuenteVentana() {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    return f;
}

// The size a label made like the windows' own takes for a text: every window shows the same
// few names in the same font, so each is measured once and the size shared.
// A style that goes away leaves its entries matching nothing.
struct TMedida {
    QString Texto;
    QFont Fuente;
    QPointer<QStyle> Estilo;
    QSize Tam;
};

// Refresca runs on every event: a label or box that already shows what it should is left
// alone, since a new text is measured again and a new palette spreads to every child.
void PonTextoAjustado(QLabel *Etiqueta, const QString &Texto) {
    if (Etiqueta->text() == Texto)
        return;
    Etiqueta->setText(Texto);
    Etiqueta->ensurePolished();
    static std::vector<TMedida> Medidas;
    const QFont fuente = Etiqueta->font();
    QStyle *estilo = Etiqueta->style();
    for (const TMedida &m : Medidas)
        if (m.Estilo == estilo && m.Texto == Texto && m.Fuente == fuente) {
            Etiqueta->resize(m.Tam);
            return;
        }
    Etiqueta->adjustSize();
    // A change of font or style makes new entries; the names are few, so is the list.
    if (Medidas.size() >= 64)
        Medidas.clear();
    Medidas.push_back({Texto, fuente, estilo, Etiqueta->size()});
}

// A mode box's colours: its ground, and white text of its own whatever text colour the
// window takes (its label takes both from it). Set together: each new palette spreads.
void PonFondo(QWidget *w, const QColor &Color) {
    QPalette p = w->palette();
    const bool puesto = p.isBrushSet(QPalette::Active, QPalette::Window) &&
                        p.isBrushSet(QPalette::Active, QPalette::WindowText);
    if (puesto && p.color(QPalette::Window) == Color &&
        p.color(QPalette::WindowText) == QColor(Qt::white))
        return;
    p.setColor(QPalette::Window, Color);
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
}

} // namespace

void PonOnClick(QAction *Item, TNotifyEvent Manejador) {
    TManejadorClick *m = ManejadorDe(Item);
    if (!m) {
        m = new TManejadorClick(Item);
        QObject::connect(Item, &QAction::triggered, m, [Item, m] {
            // Through a copy: the handler may give the item another one while it runs.
            if (const TNotifyEvent h = m->Manejador)
                h(Item);
        });
    }
    m->Manejador = std::move(Manejador);
}

TNotifyEvent LeeOnClick(const QAction *Item) {
    const TManejadorClick *m = ManejadorDe(Item);
    return m ? m->Manejador : TNotifyEvent();
}

QPoint PosicionEnRejilla(std::int32_t Posicion, int AnchoPadre, int Ancho, int Alto) {
    int columnas = Ancho > 0 ? AnchoPadre / Ancho : 1;
    if (columnas < 1)
        columnas = 1;
    return QPoint(((Posicion - 1) % columnas) * Ancho, ((Posicion - 1) / columnas) * Alto);
}

int ImagenDeEstado(TEstadoPosicion Estado) {
    static const int Tabla[15] = {0, 1, 2, 2, 2, 2, 3, 3, 1, 3, 6, 5, 1, 6, 4};
    if (Estado < 0 || Estado > 14)
        return -1;
    return Tabla[Estado];
}

bool ColorDeModo(TModoPosicion Modo, QColor &Color) {
    switch (Modo) {
    case 1:
        Color = QColor(192, 192, 192);
        return true;
    case 2:
        // Qt knows no desktop colour; the selection colour of the palette stands in.
        Color = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
        return true;
    case 3:
        Color = QColor(0, 128, 128);
        return true;
    case 4:
        Color = QColor(128, 0, 0);
        return true;
    default:
        return false;
    }
}

void DibujaMarcoVentana(QPainter &Lienzo, const QRect &Marco, const QPalette &Paleta) {
    const int x = Marco.x(), y = Marco.y(), w = Marco.width(), h = Marco.height();
    if (w < 6 || h < 6 || Lienzo.device()->devicePixelRatio() != 1.0) {
        // Sizes and scales where Qt's lines are not plain one-pixel runs.
        qDrawWinPanel(&Lienzo, Marco, Paleta, false);
        Lienzo.setPen(Paleta.color(QPalette::Button));
        Lienzo.drawRect(Marco.adjusted(2, 2, -3, -3));
        return;
    }
    // The same pixels as those lines, filled as rectangles: a line is drawn pixel by pixel.
    auto linea = [&Lienzo](int x0, int y0, int ancho, int alto, const QColor &c) {
        Lienzo.fillRect(QRect(x0, y0, ancho, alto), c);
    };
    const QColor claro = Paleta.color(QPalette::Light), sombra = Paleta.color(QPalette::Shadow);
    const QColor medio = Paleta.color(QPalette::Midlight), oscuro = Paleta.color(QPalette::Dark);
    const QColor boton = Paleta.color(QPalette::Button);
    linea(x, y, w - 1, 1, claro);
    linea(x, y + 1, 1, h - 2, claro);
    linea(x, y + h - 1, w, 1, sombra);
    linea(x + w - 1, y, 1, h - 1, sombra);
    linea(x + 1, y + 1, w - 3, 1, medio);
    linea(x + 1, y + 2, 1, h - 4, medio);
    linea(x + 1, y + h - 2, w - 2, 1, oscuro);
    linea(x + w - 2, y + 1, 1, h - 3, oscuro);
    // The rectangle outline one pixel further in.
    linea(x + 2, y + 2, w - 4, 1, boton);
    linea(x + 2, y + h - 3, w - 4, 1, boton);
    linea(x + 2, y + 3, 1, h - 6, boton);
    linea(x + w - 3, y + 3, 1, h - 6, boton);
}

// ---------------------------------------------------------------------------------------

TFPosCarga::TFPosCarga(QWidget *AOwner, std::int32_t AEstacion, std::int32_t ADato3,
                       std::int32_t APosicion, std::int32_t ADato5, std::int32_t ADato6,
                       TModoPosicion AModo, TEstadoPosicion AEstado, double AImporte,
                       double AVolumen)
    : TFPosCarga(TDiseno(), AOwner, AEstacion, ADato3, APosicion, ADato5, ADato6, AModo, AEstado,
                 AImporte, AVolumen) {}

TFPosCarga::TFPosCarga(const TDiseno &Diseno, QWidget *AOwner, std::int32_t AEstacion,
                       std::int32_t ADato3, std::int32_t APosicion, std::int32_t ADato5,
                       std::int32_t ADato6, TModoPosicion AModo, TEstadoPosicion AEstado,
                       double AImporte, double AVolumen)
    : QWidget(AOwner) {
    // 1. The window from its layout, a derived window's changes included; 2. the owner is
    // the parent (QWidget(AOwner) above).
    setWindowTitle(QStringLiteral("Posicion de Carga"));
    setFont(FuenteVentana());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 128));
    pal.setColor(QPalette::WindowText, Diseno.Texto);
    setPalette(pal);
    setAutoFillBackground(true);
    CreaMenu();
    CreaCuadros();
    PonBorde(Diseno.Borde);
    resize(119 + 2 * AnchoBorde, 155 + 2 * AnchoBorde + AltoTitulo());

    // 3.
    FEstacion = AEstacion;
    FDato3 = ADato3;
    FPosicion = APosicion;
    FDato5 = ADato5;
    FDato6 = ADato6;
    FModo = AModo;
    FEstado = AEstado;
    FImporte = AImporte;
    FVolumen = AVolumen;
    // 4.-6.
    FMarca = 0;
    OnBitacora = [this](const QString &Linea) { GrabaBitacora(Linea); };
    FBitacoraOperacion = false;
    FBitacoraDetalle = false;
    FBitacoraErrores = true;
    // 7.-10.: the operation and detail logs are off, so creating writes no line.
    CambiaEstado(AEstado);
    Refresca();
    resize(120, 200);
    FTiempo = 0;
    FFinalizar = false;

    // The layout's window is visible: it shows as soon as its parent does.
    if (Diseno.Mostrar)
        setVisible(true);
}

void TFPosCarga::CreaMenu() {
    PUMPosCarga = new QMenu(this);
    PUMPosCarga->setObjectName(QStringLiteral("PUMPosCarga"));
    auto item = [this](const char *nombre, const char *texto) {
        auto *a = new QAction(QString::fromLatin1(texto), PUMPosCarga);
        a->setObjectName(QString::fromLatin1(nombre));
        return a;
    };
    InicializaEstado1 = item("InicializaEstado1", "Inicializa Estado");
    VerDescripcion1 = item("VerDescripcion1", "Ver Estado Actual");
    HabilitaBitacoraOperacion1 = item("HabilitaBitacoraOperacion1", "Habilita Bitacora Operacion");
    HabilitaBitacoraDetalle1 = item("HabilitaBitacoraDetalle1", "Habilita Bitacora Detalle");
    HabilitaBitacoraErrore1 = item("HabilitaBitacoraErrore1", "Habilita Bitacora Errores");
    for (QAction *a :
         {HabilitaBitacoraOperacion1, HabilitaBitacoraDetalle1, HabilitaBitacoraErrore1})
        a->setCheckable(true);
    HabilitaBitacoraErrore1->setChecked(true);

    PUMPosCarga->addAction(VerDescripcion1);
    PUMPosCarga->addAction(InicializaEstado1);
    PUMPosCarga->addAction(HabilitaBitacoraOperacion1);
    PUMPosCarga->addAction(HabilitaBitacoraDetalle1);
    PUMPosCarga->addAction(HabilitaBitacoraErrore1);

    PonOnClick(VerDescripcion1, [this](QObject *s) { VerDescripcion1Click(s); });
    PonOnClick(InicializaEstado1, [this](QObject *s) { InicializaEstado1Click(s); });
    PonOnClick(HabilitaBitacoraOperacion1,
               [this](QObject *s) { HabilitaBitacoraOperacion1Click(s); });
    PonOnClick(HabilitaBitacoraDetalle1, [this](QObject *s) { HabilitaBitacoraDetalle1Click(s); });
    PonOnClick(HabilitaBitacoraErrore1, [this](QObject *s) { HabilitaBitacoraErrore1Click(s); });
}

void TFPosCarga::CreaCuadros() {
    auto *disposicion = new QVBoxLayout(this);
    disposicion->setSpacing(0);

    // The boxes take their colours, white text included, when Refresca first runs.
    GBModo = new QGroupBox(QStringLiteral("Modo"), this);
    GBModo->setObjectName(QStringLiteral("GBModo"));
    GBModo->setFixedHeight(41);
    GBModo->setAutoFillBackground(true);
    LblModo = new QLabel(GBModo);
    LblModo->setObjectName(QStringLiteral("LblModo"));
    LblModo->move(8, 17);

    GBEstado = new QGroupBox(QStringLiteral("Estado"), this);
    GBEstado->setObjectName(QStringLiteral("GBEstado"));
    GBEstado->setFixedHeight(40);
    GBEstado->setAutoFillBackground(true);
    LblEstado = new QLabel(GBEstado);
    LblEstado->setObjectName(QStringLiteral("LblEstado"));
    LblEstado->move(8, 16);

    ImageList1 = new TListaImagenes(this);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));

    Image1 = new TImagen(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // A shared copy: Refresca's first painting gives the window a surface of its own.
    Image1->PonPicture(SuperficieInicial());

    disposicion->addWidget(GBModo);
    disposicion->addWidget(GBEstado);
    disposicion->addWidget(Image1, 1);
}

void TFPosCarga::PonBorde(TBorde Borde) {
    FBorde = Borde;
    setContentsMargins(0, 0, 0, 0);
    layout()->setContentsMargins(AnchoBorde, AnchoBorde + AltoTitulo(), AnchoBorde, AnchoBorde);
    update();
}

int TFPosCarga::AltoTitulo() const {
    return FBorde == TBorde::Herramienta ? AltoTituloHerramienta : AltoTituloSencillo;
}

void TFPosCarga::paintEvent(QPaintEvent *) {
    // Qt child widgets have no window frame: the border and the caption bar are drawn
    // here, with no buttons, since a position window is neither closed nor resized.
    QPainter p(this);
    const QPalette sistema = QApplication::palette();
    DibujaMarcoVentana(p, rect(), sistema);

    const QRect barra(AnchoBorde, AnchoBorde, width() - 2 * AnchoBorde, AltoTitulo() - 1);
    p.fillRect(barra, sistema.color(QPalette::Active, QPalette::Highlight));
    p.fillRect(QRect(barra.left(), barra.bottom() + 1, barra.width(), 1),
               sistema.color(QPalette::Button));
    const QRect texto = barra.adjusted(3, 0, -2, 0);
    const bool negrita = FBorde == TBorde::Sencillo;
    if (FTitulo.Ancho != texto.width() || FTitulo.Negrita != negrita ||
        FTitulo.Titulo != windowTitle() || FTitulo.Fuente != font()) {
        FTitulo.Titulo = windowTitle();
        FTitulo.Fuente = font();
        FTitulo.Negrita = negrita;
        FTitulo.Ancho = texto.width();
        FTitulo.FuenteBarra = font();
        FTitulo.FuenteBarra.setBold(negrita);
        p.setFont(FTitulo.FuenteBarra);
        FTitulo.Mostrado =
            p.fontMetrics().elidedText(FTitulo.Titulo, Qt::ElideRight, FTitulo.Ancho);
    } else {
        p.setFont(FTitulo.FuenteBarra);
    }
    p.setPen(sistema.color(QPalette::Active, QPalette::HighlightedText));
    p.drawText(texto, Qt::AlignVCenter | Qt::AlignLeft, FTitulo.Mostrado);
}

void TFPosCarga::showEvent(QShowEvent *Evento) {
    QWidget::showEvent(Evento);
    if (!Evento->spontaneous())
        FormShow();
}

void TFPosCarga::contextMenuEvent(QContextMenuEvent *Evento) {
    PUMPosCarga->popup(Evento->globalPos());
    Evento->accept();
}

// ---------------------------------------------------------------------------------------

void TFPosCarga::Inicializa() {
    CambiaEstado(0);
    Refresca();
}

void TFPosCarga::Refresca() {
    setWindowTitle(QStringLiteral("ES ") + QString::number(FEstacion) +
                   QStringLiteral(" Posicion ") + QString::number(FPosicion));
    update();
    BitacoraDetalle(windowTitle() + QStringLiteral(", Modo ") + TextoModo(FModo) +
                    QStringLiteral(", Estado ") + TextoEstado(FEstado));
    PonTextoAjustado(LblModo, TextoModo(FModo));

    QColor color;
    if (!ColorDeModo(FModo, color))
        color = GBModo->palette().color(QPalette::Window); // the colour it has
    PonFondo(GBModo, color);
    PonFondo(GBEstado, color);

    PonTextoAjustado(LblEstado, TextoEstado(FEstado));

    const int indice = ImagenDeEstado(FEstado);
    if (indice >= 0) {
        QImage &superficie = Image1->Picture();
        // The picture covers the whole surface with an opaque ground: painting it over the
        // surface leaves exactly its pixels, so the surface takes the shared picture itself.
        superficie = ImageList1->SobreBlanco(indice, superficie.size());
        Image1->update();
    }
}

void TFPosCarga::CambiaEstado(TEstadoPosicion Estado) {
    // The identification still carries the old state: the line reads old --> new.
    BitacoraOperacion(QStringLiteral(" --> ") + TextoEstado(Estado));
    FEstado = Estado;
    Refresca();
    FTiempo = 0;
}

QString TFPosCarga::Identificacion() {
    return QStringLiteral("ES") + QString::number(FEstacion) + QStringLiteral(" P") +
           QString::number(FPosicion) + QStringLiteral(" ") + TextoModo(FModo).left(1) +
           QStringLiteral(" ") + TextoEstado(FEstado);
}

void TFPosCarga::PonEsperando() { CambiaEstado(1); }

void TFPosCarga::BitacoraOperacion(const QString &Mensaje) {
    if (FBitacoraOperacion)
        Envia(Identificacion() + QStringLiteral(" ") + Mensaje);
}

void TFPosCarga::BitacoraDetalle(const QString &Mensaje) {
    if (FBitacoraDetalle)
        Envia(Identificacion() + QStringLiteral(" ") + Mensaje);
}

void TFPosCarga::BitacoraError(const QString &Mensaje) {
    if (FBitacoraErrores)
        Envia(Identificacion() + QStringLiteral(" ") + Mensaje);
}

void TFPosCarga::Envia(const QString &Linea) {
    // Called through a copy: the sink may be replaced while it runs, even by itself.
    if (const TProcBitacora sumidero = OnBitacora)
        sumidero(Linea);
}

void TFPosCarga::GrabaBitacora(const QString &Linea) {
    RegistraBitacora(QString(MarcaTiempo()) + Linea);
}

void TFPosCarga::AgregaMenu(QMenu *Menu) {
    PUMPosCarga->addSeparator();
    for (QAction *fuente : Menu->actions()) {
        // Each copy is made whole before it joins the menu, which is told of every change
        // to an item it holds. Its tag is the count of items once it has joined.
        auto *copia = new QAction(PUMPosCarga);
        copia->setText(fuente->text());
        // A separator's caption is its line: the copy is a line too, not a blank item.
        copia->setSeparator(fuente->isSeparator());
        copia->setData(static_cast<int>(PUMPosCarga->actions().size()) + 1);
        if (!copia->isSeparator()) {
            if (TNotifyEvent manejador = LeeOnClick(fuente))
                PonOnClick(copia, std::move(manejador));
            else
                // An item wired the plain Qt way: the copy raises the source's signal, so its
                // handler runs whatever the source's enabled state, and no mark of it moves.
                connect(copia, &QAction::triggered, fuente, &QAction::triggered);
        }
        PUMPosCarga->addAction(copia);
    }
}

// ---------------------------------------------------------------------------------------

void TFPosCarga::VerDescripcion1Click(QObject *) {
    HabilitaBitacoraOperacion1->setChecked(true);
    FBitacoraOperacion = true;
    Refresca();
}

void TFPosCarga::InicializaEstado1Click(QObject *) { Inicializa(); }

// Qt has already flipped a checkable item when its handler runs; the handlers set the
// mark themselves from the flag, so a click moves it exactly once.
void TFPosCarga::HabilitaBitacoraOperacion1Click(QObject *) {
    const bool marca = !FBitacoraOperacion;
    HabilitaBitacoraOperacion1->setChecked(marca);
    FBitacoraOperacion = marca;
}

void TFPosCarga::HabilitaBitacoraDetalle1Click(QObject *) {
    const bool marca = !FBitacoraDetalle;
    HabilitaBitacoraDetalle1->setChecked(marca);
    FBitacoraDetalle = marca;
    if (marca) {
        HabilitaBitacoraOperacion1->setChecked(true);
        FBitacoraOperacion = true;
    }
}

void TFPosCarga::HabilitaBitacoraErrore1Click(QObject *) {
    const bool marca = !FBitacoraErrores;
    HabilitaBitacoraErrore1->setChecked(marca);
    FBitacoraErrores = marca;
}

void TFPosCarga::FormShow() {
    QWidget *padre = parentWidget();
    if (!padre)
        return;
    move(PosicionEnRejilla(FPosicion, padre->frameGeometry().width(), width(), height()));
}

// ---------------------------------------------------------------------------------------

bool TFPosCarga::ProcesaEvento(TEventoTelvo *Evento) {
    if (FProcesando || !Evento)
        return false;
    FProcesando = true;
    // Cleared on every way out, so that a failing sink cannot leave the window deaf.
    struct TLibera {
        bool &Bandera;
        ~TLibera() { Bandera = false; }
    } libera{FProcesando};

    bool resultado = false;
    try {
        switch (FModo) {
        case 1:
            resultado = ProcesaEventoLocal(Evento);
            break;
        case 2:
            resultado = ProcesaEventoTelvo(Evento);
            break;
        case 3:
            resultado = ProcesaEventoAutoServ(Evento);
            break;
        case 4:
            resultado = ProcesaEventoFuera(Evento);
            break;
        default:
            break;
        }
    } catch (const std::exception &e) {
        resultado = false;
        const QString mensaje = QString::fromUtf8(e.what());
        BitacoraError(QStringLiteral("Error procesando evento: ") +
                      QString::number(Evento->Codigo) + QStringLiteral(" ") + mensaje);
        if (MayusculasAZ(mensaje).contains(
                MayusculasAZ(QStringLiteral("Espacio de almacenamiento insuficiente")))) {
            BitacoraError(QStringLiteral("Finalizando programa "));
            FFinalizar = true;
        }
    }
    return resultado;
}

bool TFPosCarga::CambiaModo(std::int32_t Modo) {
    BitacoraOperacion(QStringLiteral("Cambia a Modo ") + TextoModo(Modo));
    if (Modo == FModo) {
        Refresca();
        return true;
    }
    if (FModo < 2 || FModo > 4 || Modo < 2 || Modo > 4) {
        BitacoraError(QStringLiteral("El Cambio de modo Local no esta permitido"));
        Refresca();
        return false;
    }
    if (FEstado == 7 || FEstado == 8) {
        Refresca();
        return false;
    }
    FModo = Modo;
    CambiaEstado(0);
    Refresca();
    return true;
}

bool TFPosCarga::ProcesaEventoTelvo(TEventoTelvo *) { return false; }
bool TFPosCarga::ProcesaEventoLocal(TEventoTelvo *) { return false; }
bool TFPosCarga::ProcesaEventoAutoServ(TEventoTelvo *) { return false; }
bool TFPosCarga::ProcesaEventoFuera(TEventoTelvo *) { return false; }

void TFPosCarga::CambiaaModoLocal1Click(QObject *) { CambiaModo(1); }
void TFPosCarga::CambiaaModoTelvo1Click(QObject *) { CambiaModo(2); }
void TFPosCarga::CambiaaModoAutoservicio1Click(QObject *) { CambiaModo(3); }
void TFPosCarga::CambiaaFueradeservicio1Click(QObject *) { CambiaModo(4); }

bool TFPosCarga::DevuelveVerdadero() { return true; }
void TFPosCarga::ActivaMarca() { FMarca = 1; }
std::int32_t TFPosCarga::DevuelveCero() { return 0; }
void TFPosCarga::ArmaTiempo(std::int32_t Ticks) { FTiempo = Ticks; }

bool TFPosCarga::DecrementaTiempo() {
    if (FTiempo > 0) {
        --FTiempo;
        if (FTiempo == 0)
            TiempoAgotado();
    }
    return true;
}

bool TFPosCarga::TiempoAgotado() { return true; }

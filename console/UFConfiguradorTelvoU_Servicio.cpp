// Service monitor and pump profile switches of the main window.
#include "console/UFConfiguradorTelvoU.h"

#include "console/Aplicacion.h"
#include "console/DMEnabler.h"
#include "console/NavegadorDatos.h"
#include "controller/ControladorSimulado.h"
#include "support/UServiceControlMgr.h"
#include "support/UtilWin.h"

#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include <array>
#include <exception>

namespace {

// Glyph strips: four frames of 30 x 32 (normal, disabled, pressed, down) on a grey that
// stands for transparency.
constexpr int AnchoCuadro = 30;
constexpr int AltoCuadro = 32;
const QColor ColorTransparente(160, 160, 164);
// Room between the picture and the caption, on top of the style's own few pixels.
constexpr int SeparacionGlifo = 6;

struct TGlifos {
    QIcon Normal;
    QIcon Presionado;
};

TGlifos CargaGlifos(const QString &recurso) {
    const QImage tira = QImage(recurso).convertToFormat(QImage::Format_ARGB32);
    std::array<QPixmap, 4> cuadros;
    for (int i = 0; i < 4; ++i) {
        QImage cuadro(AnchoCuadro + SeparacionGlifo, AltoCuadro, QImage::Format_ARGB32);
        cuadro.fill(Qt::transparent);
        for (int y = 0; y < AltoCuadro && y < tira.height(); ++y)
            for (int x = 0; x < AnchoCuadro; ++x) {
                const int xs = i * AnchoCuadro + x;
                if (xs >= tira.width())
                    continue;
                const QRgb p = tira.pixel(xs, y);
                if ((p & 0xFFFFFF) != (ColorTransparente.rgb() & 0xFFFFFF))
                    cuadro.setPixel(x, y, p);
            }
        cuadros[i] = QPixmap::fromImage(cuadro);
    }
    TGlifos g;
    for (QIcon *icono : {&g.Normal, &g.Presionado}) {
        icono->addPixmap(cuadros[1], QIcon::Disabled, QIcon::Off);
        icono->addPixmap(cuadros[1], QIcon::Disabled, QIcon::On);
        icono->addPixmap(cuadros[3], QIcon::Normal, QIcon::On);
        icono->addPixmap(cuadros[3], QIcon::Active, QIcon::On);
    }
    g.Normal.addPixmap(cuadros[0], QIcon::Normal, QIcon::Off);
    g.Normal.addPixmap(cuadros[0], QIcon::Active, QIcon::Off);
    g.Presionado.addPixmap(cuadros[2], QIcon::Normal, QIcon::Off);
    g.Presionado.addPixmap(cuadros[2], QIcon::Active, QIcon::Off);
    return g;
}

// A bitmap button: its strip's frame for the state it is in.
void PonGlifos(QPushButton *boton, const QString &recurso) {
    const TGlifos g = CargaGlifos(recurso);
    boton->setIconSize(QSize(AnchoCuadro + SeparacionGlifo, AltoCuadro));
    boton->setIcon(g.Normal);
    QObject::connect(boton, &QPushButton::pressed, boton,
                     [boton, g] { boton->setIcon(g.Presionado); });
    QObject::connect(boton, &QPushButton::released, boton,
                     [boton, g] { boton->setIcon(g.Normal); });
}

} // namespace

const QString TFEnabler::PreguntaPosicion =
    QStringLiteral("Indique el numero de posicion de carga : ");

// Wires this section's components; called by the constructor before FormCreate.
void TFEnabler::PreparaServicio() {
    PonGlifos(BBIniciar, QStringLiteral(":/console/iniciar.png"));
    PonGlifos(BBDetener, QStringLiteral(":/console/detener.png"));
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(BBIniciar, &QPushButton::clicked, this, [this] { BBIniciarClick(); });
    connect(BBDetener, &QPushButton::clicked, this, [this] { BBDetenerClick(); });
    connect(ButPrepDesbloqueo, &QPushButton::clicked, this, [this] { ButPrepDesbloqueoClick(); });
    connect(ButFinDesbloqueo, &QPushButton::clicked, this, [this] { ButFinDesbloqueoClick(); });
}

void TFEnabler::Timer1Timer() {
    FEstadoServicio = EstadoServicio(QString(), TControladorSimulado::NombreServicio);
    STEstado->setText(TextoEstadoServicio(FEstadoServicio));

    bool iniciar = false;
    bool detener = false;
    QColor color; // invalid: the colour stays as it was
    switch (FEstadoServicio) {
    case SERVICE_STOPPED:
        iniciar = true;
        color = QColor(255, 0, 0);
        break;
    case SERVICE_RUNNING:
        detener = true;
        color = QColor(0, 255, 0);
        break;
    case SERVICE_START_PENDING:
    case SERVICE_STOP_PENDING:
    case SERVICE_CONTINUE_PENDING:
    case SERVICE_PAUSE_PENDING:
    case SERVICE_PAUSED:
        color = QColor(255, 255, 0);
        break;
    default:
        break;
    }
    BBIniciar->setEnabled(iniciar);
    BBDetener->setEnabled(detener);
    if (color.isValid()) {
        QPalette paleta = STEstado->palette();
        paleta.setColor(QPalette::WindowText, color);
        STEstado->setPalette(paleta);
    }
}

void TFEnabler::BBIniciarClick() {
    IniciaServicio(QString(), TControladorSimulado::NombreServicio);
}

void TFEnabler::BBDetenerClick() {
    DetieneServicio(QString(), TControladorSimulado::NombreServicio);
}

bool TFEnabler::HabilitaPospago(std::int32_t Posicion) {
    return CambiaProfile(Posicion, 2, QStringLiteral("Pospago Habilitado"));
}

bool TFEnabler::DeshabilitaPospago(std::int32_t Posicion) {
    return CambiaProfile(Posicion, 1, QStringLiteral("PosPago deshabilitado"));
}

// The row found stays current, so the pump grid and its hoses follow it. A failure is
// shown with its text alone; the edit is left as it stands.
bool TFEnabler::CambiaProfile(std::int32_t Posicion, int Profile, const QString &Linea) {
    bool resultado = false;
    try {
        // Profile 2 must exist before a pump names it; the insert reports its own failure.
        if (Profile == 2)
            DME->InsertaProfilePospago();
        // Text still being typed into a pump control belongs to its own row; handed over
        // now, it cannot land after the move and take the current row back.
        DME->DSPumps->VuelcaPendiente(true);
        TTabla *pumps = DME->TPumps;
        if (!pumps->Locate(QStringLiteral("PUmp_id"), QVariant(Posicion), true))
            return false;
        pumps->Edit();
        pumps->PonValor(QStringLiteral("Pump_profile_id"), QVariant(Profile));
        pumps->Post();
        resultado = true;
        EscribeBitacora(Linea);
    } catch (const std::exception &e) {
        MuestraMensaje(TIconoMensaje::Informacion, TituloAplicacion(),
                       QString::fromStdString(e.what()));
    }
    return resultado;
}

void TFEnabler::ButPrepDesbloqueoClick() {
    const std::int32_t posicion = PideEntero(PreguntaPosicion, 0);
    if (posicion > 0)
        HabilitaPospago(posicion);
}

void TFEnabler::ButFinDesbloqueoClick() {
    const std::int32_t posicion = PideEntero(PreguntaPosicion, 0);
    if (posicion > 0)
        DeshabilitaPospago(posicion);
}

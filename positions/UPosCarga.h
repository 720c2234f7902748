#pragma once
// The loading-position window: one small child window per pump position that shows its
// mode and dispatch state, logs at three levels through a replaceable sink, takes pump
// events and hands them to the handler of its mode.
#include "positions/UImagenes.h"
#include "support/UtilAutorizaciones.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPainter;
class QPalette;
class TEventoTelvo;

// The log sink: an operation bound to its object; the window does not own the object.
using TProcBitacora = std::function<void(const QString &Linea)>;

// A menu item's click handler, kept on the item itself so that a copy of the item can run
// the very same handler (see TFPosCarga::AgregaMenu). The handler gets the clicked item.
using TNotifyEvent = std::function<void(QObject *Sender)>;
void PonOnClick(QAction *Item, TNotifyEvent Manejador);
TNotifyEvent LeeOnClick(const QAction *Item);

// Grid placement of a window by its position number (from 1) in a parent of the given
// width. A parent narrower than one window still gets one column.
QPoint PosicionEnRejilla(std::int32_t Posicion, int AnchoPadre, int Ancho, int Alto);

// Index of the picture that shows a dispatch state; -1 for a state outside 0..14.
int ImagenDeEstado(TEstadoPosicion Estado);

// Colour of the mode boxes for a mode; false when the mode keeps the colour it has.
bool ColorDeModo(TModoPosicion Modo, QColor &Color);

// The frame of a position window over `Marco`: a raised Windows panel in the colours of
// `Paleta` (qDrawWinPanel's) with a line in its button colour just inside it.
void DibujaMarcoVentana(QPainter &Lienzo, const QRect &Marco, const QPalette &Paleta);

class TFPosCarga : public QWidget {
    Q_OBJECT
public:
    TFPosCarga(QWidget *AOwner, std::int32_t AEstacion, std::int32_t ADato3, std::int32_t APosicion,
               std::int32_t ADato5, std::int32_t ADato6, TModoPosicion AModo,
               TEstadoPosicion AEstado, double AImporte, double AVolumen);

    virtual bool ProcesaEvento(TEventoTelvo *Evento);
    virtual void Inicializa();
    virtual void Refresca();
    virtual void CambiaEstado(TEstadoPosicion Estado);
    virtual QString Identificacion();
    virtual void PonEsperando();
    virtual bool CambiaModo(std::int32_t Modo);
    virtual bool ProcesaEventoTelvo(TEventoTelvo *Evento);
    virtual bool ProcesaEventoLocal(TEventoTelvo *Evento);
    virtual bool ProcesaEventoAutoServ(TEventoTelvo *Evento);
    virtual bool ProcesaEventoFuera(TEventoTelvo *Evento);
    virtual bool DevuelveVerdadero();
    virtual void ActivaMarca();
    virtual std::int32_t DevuelveCero();
    virtual void ArmaTiempo(std::int32_t Ticks);
    virtual bool DecrementaTiempo();
    virtual bool TiempoAgotado();

    void GrabaBitacora(const QString &Linea);
    void BitacoraOperacion(const QString &Mensaje);
    void BitacoraDetalle(const QString &Mensaje);
    void BitacoraError(const QString &Mensaje);
    void AgregaMenu(QMenu *Menu);

    void VerDescripcion1Click(QObject *Sender);
    void InicializaEstado1Click(QObject *Sender);
    void HabilitaBitacoraOperacion1Click(QObject *Sender);
    void HabilitaBitacoraDetalle1Click(QObject *Sender);
    void HabilitaBitacoraErrore1Click(QObject *Sender);
    void CambiaaModoLocal1Click(QObject *Sender);
    void CambiaaModoTelvo1Click(QObject *Sender);
    void CambiaaModoAutoservicio1Click(QObject *Sender);
    void CambiaaFueradeservicio1Click(QObject *Sender);
    void FormShow();

    // Components, in their declared order.
    QMenu *PUMPosCarga;
    QAction *InicializaEstado1;
    QAction *VerDescripcion1;
    QAction *HabilitaBitacoraOperacion1;
    QAction *HabilitaBitacoraDetalle1;
    QAction *HabilitaBitacoraErrore1;
    QGroupBox *GBModo;
    QLabel *LblModo;
    QGroupBox *GBEstado;
    QLabel *LblEstado;
    TListaImagenes *ImageList1;
    TImagen *Image1;

    TProcBitacora OnBitacora;

protected:
    enum class TBorde { Herramienta, Sencillo };
    // What a derived window's layout changes in this one: its frame (a tool-window caption
    // bar or an ordinary one) and the colour of its own text. Built in from the start, so
    // that nothing is laid out, coloured or measured twice. A derived window with
    // components of its own shows itself once they are made (`Mostrar` false here).
    struct TDiseno {
        TBorde Borde = TBorde::Herramienta;
        QColor Texto = Qt::white;
        bool Mostrar = true;
    };
    TFPosCarga(const TDiseno &Diseno, QWidget *AOwner, std::int32_t AEstacion, std::int32_t ADato3,
               std::int32_t APosicion, std::int32_t ADato5, std::int32_t ADato6,
               TModoPosicion AModo, TEstadoPosicion AEstado, double AImporte, double AVolumen);
    void PonBorde(TBorde Borde);

    void paintEvent(QPaintEvent *Evento) override;
    void showEvent(QShowEvent *Evento) override;
    void contextMenuEvent(QContextMenuEvent *Evento) override;

    std::int32_t FEstacion = 0;
    std::int32_t FDato3 = 0;
    std::int32_t FPosicion = 0;
    std::int32_t FDato5 = 0;
    std::int32_t FDato6 = 0;
    TModoPosicion FModo = 0;
    TEstadoPosicion FEstado = 0;
    double FImporte = 0.0;
    double FVolumen = 0.0;
    double FPrecio = 0.0;
    double FTotalManguera = 0.0;
    std::int32_t FMarca = 0;
    bool FBitacoraOperacion = false;
    bool FBitacoraDetalle = false;
    bool FBitacoraErrores = false;
    bool FProcesando = false;
    std::int32_t FTiempo = 0;
    bool FFinalizar = false;

private:
    void CreaMenu();
    void CreaCuadros();
    void Envia(const QString &Linea);
    int AltoTitulo() const;

    TBorde FBorde = TBorde::Herramienta;
    // The caption as last drawn: cutting the title to the bar measures it, so the cut is
    // made again only when the title, the font or the bar changed.
    struct TTitulo {
        QString Titulo;
        QFont Fuente;
        bool Negrita = false;
        int Ancho = -1;
        QFont FuenteBarra;
        QString Mostrado;
    } FTitulo;
};

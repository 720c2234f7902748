#pragma once
// The console's main window: controller session, on-screen log, sale-wide commands, the
// position windows, the service monitor, the unblock procedure and the configuration pages.
// One class, one .cpp per concern:
//   UFConfiguradorTelvoU.cpp                layout, FormCreate, session events, log, buttons
//   UFConfiguradorTelvoU_Posiciones.cpp     FormShow, BuscaPosicionDeCarga, state routing
//   UFConfiguradorTelvoU_Servicio.cpp       service monitor and pump profile switches
//   UFConfiguradorTelvoU_Desbloqueo.cpp     automatic unblock procedure
//   UFConfiguradorTelvoU_Configuracion.cpp  configuration pages (PageControl2 in TabSheet6)
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QString>
#include <cstdint>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class QTimer;
class QVBoxLayout;
class QWidget;
class TControlador;
class TEnbSessionX;
class TFPosCargaEnabler;

class TFEnabler : public QMainWindow {
    Q_OBJECT
public:
    // Controlador: the backend of the session control; nullptr is the controller in use
    // (the simulated one when the program runs on its own).
    explicit TFEnabler(QWidget *AOwner = nullptr, TControlador *Controlador = nullptr);
    ~TFEnabler() override;

    // ---------------------------------------------------------------------------------
    // Components. Each one's objectName is its member name.
    QStatusBar *StatusBar1 = nullptr;
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet3 = nullptr;            // "Pruebas"
    QTabWidget *PageControl4 = nullptr;
    QWidget *TabSheet7 = nullptr;            // "Posiciones de carga"
    QGroupBox *GBPosicionesDeCarga = nullptr;
    QWidget *TabSheet8 = nullptr;            // "Herramientas"
    QGroupBox *GroupBox2 = nullptr;          // "Opciones"
    QGroupBox *GroupBox3 = nullptr;          // "Controlador de Bombas"
    QLabel *STEstado = nullptr;
    QPushButton *BBIniciar = nullptr;
    QPushButton *BBDetener = nullptr;
    QGroupBox *GroupBox9 = nullptr;          // "Ventas de la gasolinera"
    QPushButton *ButDetenerVentas = nullptr;
    QPushButton *ButAutorizarVentas = nullptr;
    QPushButton *ButDesbloqueoAut = nullptr;
    QPushButton *ButPrepDesbloqueo = nullptr;
    QPushButton *ButFinDesbloqueo = nullptr;
    QPushButton *ButActualizar = nullptr;
    QPushButton *ButSincronizar = nullptr;
    QPushButton *ExitButton = nullptr;
    QGroupBox *GroupBox1 = nullptr;          // "Bitacora"
    QListWidget *LB1 = nullptr;
    QWidget *TabSheet6 = nullptr;            // "Configuracion"
    QVBoxLayout *LayoutConfiguracion = nullptr; // PageControl2 goes in here
    TEnbSessionX *Session = nullptr;
    QTimer *Timer1 = nullptr;
    QTimer *TimerPasosDesbloqueo = nullptr;

    // ---------------------------------------------------------------------------------
    // Session, log and sale-wide commands (UFConfiguradorTelvoU.cpp)
    void FormCreate();
    void EscribeBitacora(const QString &Linea);
    TEnbSessionX *ObtenSesion() const;

    void SessionPumpSelectedEvent(QObject *ASender, std::int16_t PumpNumber);
    void SessionServerError(QObject *ASender, std::int16_t ErrorCode);
    void SessionServerMessage(QObject *ASender, std::int16_t EventType, std::int16_t EventLevel,
                              std::int16_t DeviceType, std::int32_t DeviceID,
                              std::int32_t DeviceNumber, const QString &Text);
    void SessionClientNotification(QObject *ASender, std::int32_t NotificationID);

    void ButActualizarClick();
    void ButSincronizarClick();
    void ButDetenerVentasClick();
    void ButAutorizarVentasClick();
    void ExitButtonClick();

    // ---------------------------------------------------------------------------------
    // Position windows and state routing (UFConfiguradorTelvoU_Posiciones.cpp)
    void FormShow();
    // False, with Posicion untouched, when no window's pump control has that Number.
    bool BuscaPosicionDeCarga(std::int32_t Numero, TFPosCargaEnabler *&Posicion);
    virtual void EnbPumpX1StateChangeEvent(QObject *ASender, std::int16_t Number,
                                           std::int16_t NewState);
    // The list as FormShow left it: (Identificacion at creation, window), in creation order.
    const QList<QPair<QString, TFPosCargaEnabler *>> &PosicionesDeCarga() const
    {
        return FPosicionesDeCarga;
    }

    // ---------------------------------------------------------------------------------
    // Service monitor and pump profile switches (UFConfiguradorTelvoU_Servicio.cpp)

    // ---------------------------------------------------------------------------------
    // Automatic unblock procedure (UFConfiguradorTelvoU_Desbloqueo.cpp)

    // ---------------------------------------------------------------------------------
    // Configuration pages (UFConfiguradorTelvoU_Configuracion.cpp)

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CreaComponentes();
    void ConectaEventos();
    // Each section wires its own components and timers; the constructor calls these after
    // the layout is built and before FormCreate.
    void PreparaServicio();      // UFConfiguradorTelvoU_Servicio.cpp
    void PreparaDesbloqueo();    // UFConfiguradorTelvoU_Desbloqueo.cpp
    void PreparaConfiguracion(); // UFConfiguradorTelvoU_Configuracion.cpp

    QList<QPair<QString, TFPosCargaEnabler *>> FPosicionesDeCarga;
    std::uint32_t FEstadoServicio = 0;
    std::int32_t FPosicionDesbloqueo = 0;
    std::int32_t FPasoDesbloqueo = 0;
    bool FEnPaso = false;

    bool FMostrada = false; // FormShow runs on the first show only

    // ---- private members of the service monitor section

    // ---- private members of the unblock section

    // ---- private members of the configuration section
};

// The one main window of the running program.
extern TFEnabler *FEnabler;

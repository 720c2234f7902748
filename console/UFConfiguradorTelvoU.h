#pragma once
// The console's main window: controller session, on-screen log, sale-wide commands, the
// position windows, the service monitor, the unblock procedure and the configuration pages.
// One class, one .cpp per concern:
//   UFConfiguradorTelvoU.cpp                layout, FormCreate, session events, log, buttons
//   UFConfiguradorTelvoU_Posiciones.cpp     FormShow, BuscaPosicionDeCarga, state routing
//   UFConfiguradorTelvoU_Servicio.cpp       service monitor and pump profile switches
//   UFConfiguradorTelvoU_Desbloqueo.cpp     automatic unblock procedure
//   UFConfiguradorTelvoU_Configuracion.cpp  configuration pages (PageControl2 in TabSheet6)
#include "controller/EnbPumpX.h"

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
    QWidget *TabSheet3 = nullptr; // "Pruebas"
    QTabWidget *PageControl4 = nullptr;
    QWidget *TabSheet7 = nullptr; // "Posiciones de carga"
    QGroupBox *GBPosicionesDeCarga = nullptr;
    QWidget *TabSheet8 = nullptr;   // "Herramientas"
    QGroupBox *GroupBox2 = nullptr; // "Opciones"
    QGroupBox *GroupBox3 = nullptr; // "Controlador de Bombas"
    QLabel *STEstado = nullptr;
    QPushButton *BBIniciar = nullptr;
    QPushButton *BBDetener = nullptr;
    QGroupBox *GroupBox9 = nullptr; // "Ventas de la gasolinera"
    QPushButton *ButDetenerVentas = nullptr;
    QPushButton *ButAutorizarVentas = nullptr;
    QPushButton *ButDesbloqueoAut = nullptr;
    QPushButton *ButPrepDesbloqueo = nullptr;
    QPushButton *ButFinDesbloqueo = nullptr;
    QPushButton *ButActualizar = nullptr;
    QPushButton *ButSincronizar = nullptr;
    QPushButton *ExitButton = nullptr;
    QGroupBox *GroupBox1 = nullptr; // "Bitacora"
    QListWidget *LB1 = nullptr;
    QWidget *TabSheet6 = nullptr;               // "Configuracion"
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
    const QList<QPair<QString, TFPosCargaEnabler *>> &PosicionesDeCarga() const {
        return FPosicionesDeCarga;
    }

    // ---------------------------------------------------------------------------------
    // Service monitor and pump profile switches (UFConfiguradorTelvoU_Servicio.cpp)
    void Timer1Timer();
    void BBIniciarClick();
    void BBDetenerClick();
    // Set the pump's Pumps row (Pump_ID = Posicion) to profile 2 or back to 1; false when no
    // row has that number or the database refused (the error is shown).
    bool HabilitaPospago(std::int32_t Posicion);
    bool DeshabilitaPospago(std::int32_t Posicion);
    void ButPrepDesbloqueoClick();
    void ButFinDesbloqueoClick();

    // ---------------------------------------------------------------------------------
    // Automatic unblock procedure (UFConfiguradorTelvoU_Desbloqueo.cpp)
    void ButDesbloqueoAutClick();
    void TimerPasosDesbloqueoTimer();
    // The procedure's state, for tests: the step the next tick runs (0 idle), its position
    // number, and whether a step is running.
    std::int32_t PasoDesbloqueo() const { return FPasoDesbloqueo; }
    std::int32_t PosicionDesbloqueo() const { return FPosicionDesbloqueo; }
    bool EnPaso() const { return FEnPaso; }

    // ---------------------------------------------------------------------------------
    // Configuration pages (UFConfiguradorTelvoU_Configuracion.cpp)
    class QTabWidget *PageControl2 = nullptr;
    class QWidget *TabSheet2 = nullptr;   // "Puertos"
    class QGroupBox *GroupBox5 = nullptr; // "Puertos"
    class TDBNavigator *DBNavigator1 = nullptr;
    class TDBGrid *DBGrid1 = nullptr;
    class QGroupBox *GroupBox6 = nullptr; // "Productos"
    class TDBNavigator *DBNavigator5 = nullptr;
    class TDBGrid *DBGrid5 = nullptr;
    class QGroupBox *GroupBox4 = nullptr; // "Precios"
    class TDBNavigator *DBNavigator4 = nullptr;
    class TDBGrid *DBGrid4 = nullptr;
    class QWidget *TabSheet4 = nullptr; // "Posiciones de carga"
    class TDBNavigator *DBNavigator2 = nullptr;
    class TDBGrid *DBGrid2 = nullptr;
    class QGroupBox *Mangueras = nullptr; // "Mangueras"
    class TDBNavigator *DBNavigator3 = nullptr;
    class TDBGrid *DBGrid3 = nullptr;
    class QWidget *TabSheet5 = nullptr;   // "Tanques"
    class QGroupBox *GroupBox7 = nullptr; // "Tanques"
    class TDBNavigator *DBNavigator6 = nullptr;
    class TDBGrid *DBGrid6 = nullptr;
    class QGroupBox *GroupBox8 = nullptr; // "Medidor de tanques"
    class QLabel *Label1 = nullptr;       // "Tipo"
    class QComboBox *DBComboBox1 = nullptr;
    class QLabel *Label2 = nullptr; // "Parametros"
    class QLineEdit *DBEdit1 = nullptr;
    class TDBNavigator *DBNavigator7 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    // Makes one position window with FormShow's arguments; a test may make its own kind.
    virtual TFPosCargaEnabler *CreaPosicionDeCarga(QWidget *AOwner, std::int16_t ANumero,
                                                   std::int32_t AEstacion, std::int32_t ADato3,
                                                   std::int32_t APosicion, std::int32_t ADato5,
                                                   std::int32_t ADato6, std::int32_t AModo,
                                                   std::int32_t AEstado, double AImporte,
                                                   double AVolumen, TEnbSessionX *ASesion,
                                                   TEnbPumpXStateChangeEvent AOnCambioEstado);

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
    void MuestraUltimaLinea();
    bool FBitacoraPorMostrar = false;

    // ---- private members of the service monitor section
    bool CambiaProfile(std::int32_t Posicion, int Profile, const QString &Linea);
    // The position number's prompt, also asked by the unblock procedure.
    static const QString PreguntaPosicion;

    // ---- private members of the unblock section
    void EjecutaPasoDesbloqueo();

    // ---- private members of the configuration section
    void CreaPaginasConfiguracion();
    void EnlazaMedidorDeTanques();
    class QDataWidgetMapper *FMapeoGlobalSet = nullptr;
};

// The one main window of the running program.
extern TFEnabler *FEnabler;

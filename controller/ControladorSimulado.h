#pragma once
// The simulated pump controller: the backend of the controls when no real controller is
// there. It is the "psrvr" service of the in-process registry: it reads the station
// (pumps, hoses, grades, prices, pump profiles) from the database connection it was given
// each time the service starts, answers the controls while the service runs, and can be
// driven (lift a nozzle, dispense, hang up, fail, recover, make a stuck sale).
#include "controller/Controlador.h"

#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TControladorSimulado : public TControlador {
    Q_OBJECT

public:
    static constexpr const char *NombreServicio = "psrvr";

    // Gives the open connection to read the station from, connecting again when it is
    // closed; on failure a closed one, with the reason in *error.
    using TFuenteConexion = std::function<QSqlDatabase(QString *error)>;

    // Reads the station from the connection that the source gives, registers "psrvr" as
    // running and becomes the controller in use.
    explicit TControladorSimulado(TFuenteConexion conexion, QObject *parent = nullptr);
    // The same over a Qt SQL connection by name, opened again with its own settings.
    explicit TControladorSimulado(const QString &conexion, QObject *parent = nullptr);
    ~TControladorSimulado() override;

    // The simulated controller in use (the last one made and not yet destroyed), or none.
    static TControladorSimulado *Actual();

    // True while the service runs.
    bool EnServicio() const { return FEnServicio; }
    // Why the last reading of the station failed (empty when it did not).
    QString UltimoError() const { return FUltimoError; }
    // Advances the service registry so starts and stops complete; a timer calls it too.
    void Sondea();

    // Driving the forecourt. Each answers a result code (0 done) with its text in
    // TextoResultado.
    std::int16_t LevantaManguera(std::int16_t bomba, std::int16_t manguera);
    std::int16_t Despacha(std::int16_t bomba, double litros);
    std::int16_t CuelgaManguera(std::int16_t bomba);
    std::int16_t FallaBomba(std::int16_t bomba);
    std::int16_t RecuperaBomba(std::int16_t bomba);
    // A finished post-pay sale that only a pump profile allowing post-pay lets clear.
    std::int16_t HazVentaAtascada(std::int16_t bomba, std::int16_t manguera, double litros);

    // Reading the forecourt (for the window "Simulador" and tests).
    std::int16_t EstadoDe(std::int16_t bomba) const;
    int NumeroMangueras(std::int16_t bomba) const;
    std::vector<std::int16_t> Bombas() const;

    // TControlador.
    std::int16_t Logon(TEnbSessionX *sesion, std::int32_t argumento) override;
    QString ResultText(TEnbSessionX *sesion, std::int16_t codigo) override;
    std::int16_t Synchronise(TEnbSessionX *sesion) override;
    void Refresh(TEnbSessionX *sesion) override;
    std::int16_t StopAll(TEnbSessionX *sesion) override;
    std::int16_t AuthoriseAll(TEnbSessionX *sesion) override;
    std::int32_t TerminalID(TEnbSessionX *sesion) override;
    std::int16_t NumberOfPumps(TEnbSessionX *sesion) override;
    void SetSelectedPump(TEnbSessionX *sesion, std::int16_t bomba) override;
    std::int16_t NumberOfTanks(TEnbSessionX *sesion) override;
    void SetRunningTotalOn(TEnbSessionX *sesion, bool activo) override;
    std::int16_t NumberOfLoops(TEnbSessionX *sesion) override;
    void Desconecta(TEnbSessionX *sesion) override;

    void SetSessionDispatch(std::int16_t bomba) override;
    void SetNumber(std::int16_t bomba) override;
    std::int16_t Number(std::int16_t bomba) override;
    TVariante CurrentDelivery(std::int16_t bomba) override;
    std::int16_t ReservedState(std::int16_t bomba) override;
    void SetPopupEnabled(std::int16_t bomba, bool valor) override;
    void SetBeepEnabled(std::int16_t bomba, bool valor) override;
    void SetTouchScreen(std::int16_t bomba, bool valor) override;
    std::int16_t CurrentHose(std::int16_t bomba) override;
    std::int16_t CurrentLevel(std::int16_t bomba) override;
    void SetQuickSaleSelect(std::int16_t bomba, bool valor) override;
    void SetQuickAuthorise(std::int16_t bomba, bool valor) override;
    std::int16_t Authorise(std::int16_t bomba) override;
    std::int16_t Preauthorise(std::int16_t bomba, std::int16_t tipo, Currency limite,
                              std::int16_t nivel, std::int16_t mascara) override;
    std::int16_t CancelReserve(std::int16_t bomba) override;
    std::int16_t Reserve(std::int16_t bomba) override;
    TVistaBomba Vista(std::int16_t bomba) override;

    // The run-time records of a sale and of a pump (internal; public for the delivery
    // objects).
    struct TVenta {
        enum class TTipo { Autorizada, Preautorizada, Atascada };
        std::int64_t Id = 0;
        std::int16_t Bomba = 0;
        int Manguera = 0; // hose number on its pump
        int HoseId = 0;
        int Producto = 0;
        double Precio = 0.0;
        double Volumen = 0.0;
        double Importe = 0.0;
        double Limite = 0.0; // money, pre-authorized sales only
        TTipo Tipo = TTipo::Autorizada;
        bool Borrada = false;
        std::int32_t Bloqueo = 0; // terminal holding the lock, 0 none
    };

    struct TBomba {
        enum class TAutorizacion { Ninguna, Pospago, Reservada, Preautorizada };
        TAutorizacion Autorizacion = TAutorizacion::Ninguna;
        double Limite = 0.0;
        int Nivel = 1;
        int Mascara = 0;
        bool Falla = false;
        bool Suspendida = false;
        int Levantada = 0; // number of the lifted nozzle, 0 none
        std::shared_ptr<TVenta> EnCurso;
        std::shared_ptr<TVenta> Pendiente; // the finished sale: the current delivery
        std::int16_t Publicado = -1;       // the state last reported
    };
    std::int16_t BloqueaVenta(const std::shared_ptr<TVenta> &venta, std::int32_t terminal);
    std::int16_t BorraVenta(const std::shared_ptr<TVenta> &venta, std::int32_t terminal,
                            bool preaut);
    double TotalManguera(int hoseId) const;
    bool PrecioProducto(int gradeId, int nivel, double *precio, QString *nombre) const;
    bool ExisteProducto(int gradeId) const;

private:
    struct TMangueraCfg {
        int Id = 0;
        int Numero = 0;
        int Producto = 0;
        double TotalVolumen = 0.0;
    };
    struct TBombaCfg {
        int Perfil = 0;
        bool Pospago = false;
        int Nivel = 1;
        std::vector<TMangueraCfg> Mangueras;
    };
    struct TProductoCfg {
        QString Nombre;
        int PerfilPrecio = 0;
    };
    struct TSesion {
        std::int32_t Terminal = 0;
        bool Iniciada = false;
        bool TotalCorriente = false; // RunningTotalOn
    };

    void AlIniciar();
    void AlDetener();
    void CargaEstacion();
    enum class TLectura { Leida, Fallida, EnlaceCaido };
    TLectura LeeEstacion();
    std::int16_t Verifica(std::int16_t bomba) const;
    TBomba &Bomba(std::int16_t bomba);
    const TMangueraCfg *Manguera(std::int16_t bomba, int numero) const;
    TMangueraCfg *MangueraPorId(int hoseId);
    double PrecioVenta(std::int16_t bomba, int numeroManguera, int nivel) const;
    void IniciaVentaSiCabe(std::int16_t bomba);
    void TerminaVenta(std::int16_t bomba);
    void Publica(std::int16_t bomba);
    void PublicaTodas();
    TSesion &Sesion(TEnbSessionX *sesion);
    TVariante ObjetoEntrega(const std::shared_ptr<TVenta> &venta);
    std::int16_t VerificaSesion(TEnbSessionX *sesion);

    TFuenteConexion FFuente;
    QString FUltimoError;
    bool FEnServicio = false;
    std::map<int, TBombaCfg> FEstacion;             // by pump number (Pump_ID)
    std::map<int, TProductoCfg> FProductos;         // by Grade_ID
    std::map<std::pair<int, int>, double> FPrecios; // (price profile, level) -> price
    int FNivelMaximo = 0;
    std::int16_t FTanques = 0;
    std::int16_t FLazos = 0;
    std::map<int, std::unique_ptr<TBomba>> FBombas; // run-time state, kept across restarts
    std::map<int, double> FVendidoManguera; // litres sold per Hose_ID, added to the read total
    std::map<TEnbSessionX *, TSesion> FSesiones;
    std::int32_t FSiguienteTerminal = 1;
    std::int64_t FSiguienteVenta = 1;
    QTimer FSondeo;
};

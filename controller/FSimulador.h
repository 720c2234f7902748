#pragma once
// The small window "Simulador": one row of buttons per pump of the simulated controller
// (lift the chosen nozzle, dispense the litres given, hang up, fail, recover, make a stuck
// sale) and a line with the outcome of the last button.
#include <QPointer>
#include <QWidget>
#include <map>

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QSpinBox;
class TControladorSimulado;

class TFSimulador : public QWidget {
    Q_OBJECT

public:
    explicit TFSimulador(TControladorSimulado &controlador, QWidget *parent = nullptr);

    // Builds the rows anew for the pumps the controller knows now.
    void Reconstruye();

private:
    struct TFila {
        QSpinBox *Manguera = nullptr;
        QDoubleSpinBox *Litros = nullptr;
        QLabel *Estado = nullptr;
    };
    void Informa(std::int16_t bomba, const QString &accion, std::int16_t codigo);
    void MuestraEstado(std::int16_t bomba);

    QPointer<TControladorSimulado> FControlador;
    QWidget *FFilas = nullptr;
    QLabel *FResultado = nullptr;
    std::map<std::int16_t, TFila> FFila;
};

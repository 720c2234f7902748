#pragma once
// The small window "Simulador": one row of buttons per pump of the simulated controller
// (lift the chosen nozzle, dispense the litres given, hang up, fail, recover, make a stuck
// sale) and a line with the outcome of the last button. The rows scroll when the station
// has more pumps than the screen shows.
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <map>

class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class TControladorSimulado;

// Where a window of the given size (frame included) goes beside the main window `principal`
// within the screen's available area `disponible`: to its right or left when there is room,
// otherwise below it, otherwise over its lower right part. The answer lies wholly inside the
// area; a window larger than the area is cut down to it.
QRect LugarSimulador(const QRect &disponible, const QRect &principal, const QSize &tamano);

class TFSimulador : public QWidget {
    Q_OBJECT

public:
    explicit TFSimulador(TControladorSimulado &controlador, QWidget *parent = nullptr);

    // Builds the rows anew for the pumps the controller knows now.
    void Reconstruye();

    // The size that shows every row without scrolling.
    QSize sizeHint() const override;

    // Places and sizes the window beside the shown main window, within the available area
    // of the screen that shows it (or within `disponible`, when given).
    void ColocaJuntoA(const QWidget *principal, QRect disponible = {});

private:
    struct TFila {
        QSpinBox *Manguera = nullptr;
        QDoubleSpinBox *Litros = nullptr;
        QLabel *Estado = nullptr;
    };
    void Informa(std::int16_t bomba, const QString &accion, std::int16_t codigo);
    void MuestraEstado(std::int16_t bomba);

    QPointer<TControladorSimulado> FControlador;
    QScrollArea *FDesplazable = nullptr;
    QWidget *FFilas = nullptr;
    QLabel *FResultado = nullptr;
    std::map<std::int16_t, TFila> FFila;
};

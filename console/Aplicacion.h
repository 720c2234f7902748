#pragma once
// The application object with the program's default exception handler, and the start-up
// sequence after it: data module, main window, message loop.
#include <QApplication>
#include <QString>
#include <exception>
#include <functional>

class QWidget;
struct TAjustesBD;

class TAplicacion : public QApplication {
    Q_OBJECT
public:
    TAplicacion(int &argc, char **argv);
    // An exception that leaves an event handler is shown and the program keeps running.
    bool notify(QObject *receptor, QEvent *evento) override;
};

// The application's title: the caption of its error reports.
QString TituloAplicacion();
// The application's error report: the text in a message box with an error icon.
void MuestraExcepcion(const std::exception &e);
void MuestraError(const QString &texto);

// Creates the data module, then the main window with `creaVentana`, shows it and, when
// `ejecutaBucle`, runs the message loop until it closes; the data module and the window
// are freed at the end. An exception out of `creaVentana` shows the fatal report ("Application
// Error", stop icon) and answers 1; otherwise the loop's exit code (0 without a loop).
int EjecutaPrograma(const TAjustesBD &ajustes, const std::function<QWidget *()> &creaVentana,
                    bool ejecutaBucle = true);

/*
 * Brings the program up and down: EjecutaPrograma creates the data module, then the window, runs
 * the event loop and frees both in reverse. Standard exceptions leaving an event handler end in
 * TAplicacion::notify, which shows them and lets the loop go on. One thrown while the window is
 * being created is fatal instead and gives exit code 1.
 */
#include "console/Aplicacion.h"

#include "console/DMEnabler.h"
#include "support/UtilWin.h"

#include <QWidget>
#include <memory>

TAplicacion::TAplicacion(int &argc, char **argv) : QApplication(argc, argv) {}

bool TAplicacion::notify(QObject *receptor, QEvent *evento) {
    try {
        return QApplication::notify(receptor, evento);
    } catch (const std::exception &e) {
        MuestraExcepcion(e);
    }
    return false;
}

QString TituloAplicacion() { return QCoreApplication::applicationName(); }

void MuestraError(const QString &texto) {
    MuestraMensaje(TIconoMensaje::Error, TituloAplicacion(), texto);
}

void MuestraExcepcion(const std::exception &e) { MuestraError(QString::fromStdString(e.what())); }

int EjecutaPrograma(const TAjustesBD &ajustes, const std::function<QWidget *()> &creaVentana,
                    bool ejecutaBucle) {
    // The data module reports its own load failures and goes on; it must exist before the
    // main window, whose pages bind to its data sources.
    std::unique_ptr<TDME> modulo(new TDME(ajustes));
    // DME only borrows the module that `modulo` owns, so every way out clears it before the module
    // is freed.
    DME = modulo.get();
    std::unique_ptr<QWidget> ventana;
    try {
        ventana.reset(creaVentana());
    } catch (const std::exception &e) {
        MuestraMensaje(TIconoMensaje::Alto, QStringLiteral("Application Error"),
                       QString::fromStdString(e.what()));
        DME = nullptr;
        return 1;
    } catch (...) {
        MuestraMensaje(TIconoMensaje::Alto, QStringLiteral("Application Error"),
                       QStringLiteral("Unknown exception"));
        DME = nullptr;
        return 1;
    }
    int codigo = 0;
    if (ventana) {
        ventana->show();
        if (ejecutaBucle)
            codigo = QApplication::exec();
    }
    // The window goes first, while DME still points at a live module.
    ventana.reset();
    DME = nullptr;
    return codigo;
}

// The program: units, application object, the simulated controller over the same
// database, the data module, then the main window and the message loop.
#include "console/Aplicacion.h"
#include "console/TablaDatos.h"
#include "console/UAjustesBD.h"
#include "console/UFConfiguradorTelvoU.h"
#include "controller/BaseDatosDemo.h"
#include "controller/ControladorSimulado.h"
#include "controller/FSimulador.h"
#include "support/UtilStr.h"

#include <QTimer>

int main(int argc, char **argv) {
    InicializaFormatoLocal();
    TAplicacion Application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Telvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ConfiguradorTelvoU"));

    const TAjustesBD ajustes = LeeAjustesBD();
    // The demo station goes only into a file made now; an existing file is the station's
    // own, whatever it holds. A failure shows as the data module's report of the connection.
    if (ajustes.Driver == QLatin1String("QSQLITE"))
        PreparaBaseEmbebida(ajustes.Archivo);

    // The simulated controller reads the station through a connection of its own to the
    // same database, and is the "psrvr" service from here on.
    TConexion conexionControlador(QStringLiteral("ControladorSimulado"));
    ConfiguraConexion(conexionControlador, ajustes);
    conexionControlador.WillConnect = [&ajustes](TConexion *, QString &, QString &UserID,
                                                 QString &Password, TOpcionConexion &,
                                                 TEstadoEvento &) {
        UserID = ajustes.Usuario;
        Password = ClaveBD(ajustes);
    };
    // Connected at every service start when closed or dead; a failure shows in the
    // service's message, and the data module reports it too when it connects.
    TControladorSimulado controlador(
        [&conexionControlador](QString *error) { return conexionControlador.Abierta(error); });

    return EjecutaPrograma(ajustes, [&controlador] {
        FEnabler = new TFEnabler;
        // The simulator's window stands beside the main window, and goes with it.
        auto *simulador = new TFSimulador(controlador, FEnabler);
        simulador->setWindowFlag(Qt::Window);
        QTimer::singleShot(0, simulador, [simulador] {
            simulador->ColocaJuntoA(FEnabler);
            simulador->show();
        });
        return FEnabler;
    });
}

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

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTimer>

namespace {

// The embedded database is made, with the demo station, the first time the program runs.
void PreparaBaseEmbebida(const QString &archivo) {
    const QString nombre = QStringLiteral("CreaBaseEmbebida");
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(archivo);
        // A failure here shows as the data module's own report of the connection.
        if (db.open())
            CreaBaseDatosDemo(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
}

} // namespace

int main(int argc, char **argv) {
    InicializaFormatoLocal();
    TAplicacion Application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Telvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ConfiguradorTelvoU"));

    const TAjustesBD ajustes = LeeAjustesBD();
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
        Password = ClaveBD();
    };
    try {
        conexionControlador.Open();
    } catch (const EErrorDatos &) {
        // The data module reports the same failure when it connects.
    }
    TControladorSimulado controlador(QStringLiteral("ControladorSimulado"));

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

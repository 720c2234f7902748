// The program: units, application object, the embedded database when it is the one in
// use, the data module, then the main window and the message loop.
#include "console/Aplicacion.h"
#include "console/UAjustesBD.h"
#include "console/UFConfiguradorTelvoU.h"
#include "controller/ControladorSimulado.h"
#include "controller/FSimulador.h"
#include "support/UtilStr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Builds the embedded database from the schema and the demo station when the file is
// missing.
void CreaBaseSqliteSiFalta(const QString &archivo)
{
    if (QFileInfo::exists(archivo))
        return;
    QDir().mkpath(QFileInfo(archivo).absolutePath());
    const QString nombre = QStringLiteral("CreaBaseSqlite");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre);
        db.setDatabaseName(archivo);
        ok = db.open() && db.transaction();
        for (const char *guion : {":/db/schema.sql", ":/db/demo.sql"}) {
            QFile f(QString::fromLatin1(guion));
            if (!ok || !f.open(QIODevice::ReadOnly))
                break;
            QStringList lineas;
            for (const QString &l : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
                if (!l.trimmed().startsWith(QLatin1String("--")))
                    lineas << l;
            for (const QString &sentencia : lineas.join(QLatin1Char('\n')).split(QLatin1Char(';')))
                if (ok && !sentencia.trimmed().isEmpty())
                    ok = QSqlQuery(db).exec(sentencia);
        }
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(nombre);
    if (!ok)
        QFile::remove(archivo);   // the data module then reports the missing database
}

} // namespace

int main(int argc, char **argv)
{
    InicializaFormatoLocal();
    TAplicacion Application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Telvo"));
    QCoreApplication::setApplicationName(QStringLiteral("ConfiguradorTelvoU"));

    const TAjustesBD ajustes = LeeAjustesBD();
    if (ajustes.Driver == QLatin1String("QSQLITE"))
        CreaBaseSqliteSiFalta(ajustes.Archivo);

    return EjecutaPrograma(ajustes, [] {
        // The controller on this platform is the simulated one, over the data module's
        // database; its window "Simulador" stands beside the main window.
        auto *controlador = new TControladorSimulado(QStringLiteral("ADOEnabler"), qApp);
        FEnabler = new TFEnabler;
        auto *simulador = new TFSimulador(*controlador, FEnabler);
        simulador->setWindowFlag(Qt::Window);
        QTimer::singleShot(0, simulador, [simulador] {
            simulador->move(FEnabler->frameGeometry().topRight() + QPoint(8, 0));
            simulador->show();
        });
        return FEnabler;
    });
}

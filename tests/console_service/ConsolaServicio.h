#pragma once
// The console on the simulated controller over a fresh demo database (SQLite), with the
// manual clock (no test sleeps for real) and scripted dialogs. The main window is shown, so
// its position windows exist.
#include "console/DMEnabler.h"
#include "console/UFConfiguradorTelvoU.h"
#include "controller/ControladorSimulado.h"
#include "platform/RegistroServicios.h"
#include "positions/UFPosCargaEnabler.h"
#include "tests/common/DialogosGuion.h"
#include "tests/console_dm/BaseDePrueba.h"
#include "tests/dobles/RelojManual.h"
#include "tests/positions/ImprimeQt.h"

#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

// The simulated controller, with a pump-control read that a test can make fail.
class TControladorConFalla : public TControladorSimulado {
public:
    using TControladorSimulado::TControladorSimulado;
    bool FallaNumber = false;
    std::int16_t Number(std::int16_t bomba) override {
        if (FallaNumber)
            throw std::runtime_error("lectura de Number rechazada");
        return TControladorSimulado::Number(bomba);
    }
};

// Scripted dialogs that can act while a message box is up (its modal loop).
class TDialogosConAccion : public TDialogosGuion {
public:
    std::function<void()> AlMostrarMensaje;
    void Mensaje(TIconoMensaje icono, const QString &titulo, const QString &texto) override {
        TDialogosGuion::Mensaje(icono, titulo, texto);
        if (AlMostrarMensaje)
            AlMostrarMensaje();
    }
};

class TConsolaServicio : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        // A position window's default sink writes a daily file into the working directory.
        FAnterior = QDir::currentPath();
        QDir::setCurrent(FDir.path());
        Base = std::make_unique<TBaseDePrueba>(TMotor::Sqlite);
        ASSERT_TRUE(Base->Disponible()) << Base->Motivo().toStdString();
        DME = new TDME(Base->Ajustes());
        ASSERT_TRUE(DME->TPumps->Active());
        Controlador = std::make_unique<TControladorConFalla>(DME->ADOEnabler->NombreConexion());
        ASSERT_TRUE(Controlador->UltimoError().isEmpty())
            << Controlador->UltimoError().toStdString();
        Ventana = std::make_unique<TFEnabler>(nullptr, Controlador.get());
        FEnabler = Ventana.get();
        Ventana->show();
        ASSERT_FALSE(Ventana->PosicionesDeCarga().isEmpty());
        ASSERT_TRUE(Dialogos.Vistos.isEmpty());
        Marca();
    }

    void TearDown() override {
        Ventana.reset();
        Controlador.reset();
        delete DME;
        DME = nullptr;
        Base.reset();
        QDir::setCurrent(FAnterior);
    }

    // --- the log -------------------------------------------------------------------------
    QStringList Bitacora() const {
        QStringList l;
        for (int i = 0; i < Ventana->LB1->count(); ++i)
            l << Ventana->LB1->item(i)->text();
        return l;
    }
    void Marca() { FMarca = Ventana->LB1->count(); }
    // Lines since the last mark (which moves to the end), without the lines of session
    // events and state routing, which may come in between at any time.
    QStringList Nuevas() {
        QStringList l;
        for (int i = FMarca; i < Ventana->LB1->count(); ++i) {
            const QString t = Ventana->LB1->item(i)->text();
            if (!DeSesion(t))
                l << t;
        }
        Marca();
        return l;
    }
    static bool DeSesion(const QString &t) {
        for (const char *p :
             {"SErver error: ", "SErver Message: ", "Posicion seleccionada :", "Notificacion :"})
            if (t.startsWith(QLatin1String(p)))
                return true;
        return t.startsWith(QLatin1String("Posicion ")) &&
               t.contains(QLatin1String(" --> Estado "));
    }

    // --- the database, read back through a connection of its own ------------------------
    int ProfileDe(int pump) {
        return Base
            ->Valor(
                QStringLiteral("SELECT Pump_Profile_ID FROM Pumps WHERE Pump_ID = %1").arg(pump))
            .toInt();
    }
    bool HayProfile2() {
        return Base->Valor(QStringLiteral(
                               "SELECT COUNT(*) FROM pump_profile WHERE pump_profile_id = 2"))
                   .toInt() == 1;
    }
    void Ejecuta(const QString &sql) { ASSERT_TRUE(Base->Ejecuta(sql)); }
    // The database refuses every later change of a pump row.
    void RechazaCambiosPumps() {
        Ejecuta(QStringLiteral("CREATE TRIGGER NiegaPumps BEFORE UPDATE ON Pumps "
                               "BEGIN SELECT RAISE(ABORT, 'cambio de Pumps rechazado'); END"));
    }

    DWORD EstadoPsrvr() { return TRegistroServicios::Instancia().Estado("psrvr"); }

    TFPosCargaEnabler *Posicion(int numero) {
        TFPosCargaEnabler *p = nullptr;
        return Ventana->BuscaPosicionDeCarga(numero, p) ? p : nullptr;
    }

    std::unique_ptr<TBaseDePrueba> Base;
    TRelojManual Reloj;
    TRelojPuesto RelojPuesto{Reloj};
    TDialogosConAccion Dialogos;
    std::unique_ptr<TControladorConFalla> Controlador;
    std::unique_ptr<TFEnabler> Ventana;

private:
    QTemporaryDir FDir;
    QString FAnterior;
    int FMarca = 0;
};

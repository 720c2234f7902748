#include "BaseDemo.h"

#include "controller/ControladorSimulado.h"
#include "controller/EnbPumpX.h"
#include "controller/EnbSessionX.h"
#include "controller/FSimulador.h"
#include "controller/ResultadosControlador.h"
#include "support/UServiceControlMgr.h"
#include "tests/dobles/RelojManual.h"

#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

const QString kConexion = QStringLiteral("prueba_fsimulador");

class FSimuladorTest : public ::testing::Test {
protected:
    void Pulsa(const QString &boton) {
        auto *b = FVentana.findChild<QPushButton *>(boton);
        ASSERT_NE(b, nullptr) << boton.toStdString();
        b->click();
    }
    QString Texto(const QString &etiqueta) {
        auto *l = FVentana.findChild<QLabel *>(etiqueta);
        return l ? l->text() : QStringLiteral("(no existe)");
    }

    TRelojManual FReloj;
    TRelojPuesto FPuesto{FReloj};
    TBaseDemo FBase{kConexion};
    TControladorSimulado FSim{kConexion};
    TFSimulador FVentana{FSim};
};

TEST_F(FSimuladorTest, OneRowOfButtonsPerPumpDrivesIt) {
    EXPECT_EQ(FVentana.windowTitle(), "Simulador");
    FVentana.findChild<QSpinBox *>("Manguera2")->setValue(2);
    Pulsa("Levantar2");
    EXPECT_EQ(FSim.EstadoDe(2), EstadoBomba::Llamando);
    EXPECT_EQ(Texto("Estado2"), NombreEstado(EstadoBomba::Llamando));
    EXPECT_EQ(Texto("LblResultado"), "Bomba 2, Levantar: Operacion correcta");
    Pulsa("Despachar2");
    EXPECT_EQ(Texto("LblResultado"),
              "Bomba 2, Despachar: El estado de la bomba no permite la operacion");
    Pulsa("Colgar2");
    Pulsa("Fallar2");
    EXPECT_EQ(Texto("Estado2"), NombreEstado(EstadoBomba::NoResponde));
    Pulsa("Recuperar2");
    Pulsa("Atascar2");
    EXPECT_EQ(FSim.EstadoDe(2), EstadoBomba::Inactiva);
    EXPECT_TRUE(FSim.CurrentDelivery(2).EsObjeto());
    EXPECT_EQ(FVentana.findChild<QSpinBox *>("Manguera2")->maximum(), 2);
}

TEST_F(FSimuladorTest, RowsFollowTheStationAtTheNextStart) {
    FBase.Sql("INSERT INTO Pumps (Pump_ID, Pump_Profile_ID, Price_1_Level) VALUES (5, 1, 1)");
    ASSERT_TRUE(DetieneServicio(QString(), "psrvr"));
    EXPECT_EQ(Texto("Estado1"), NombreEstado(EstadoBomba::Desconocido));
    ASSERT_TRUE(IniciaServicio(QString(), "psrvr"));
    EXPECT_NE(FVentana.findChild<QPushButton *>("Levantar5"), nullptr);
    Pulsa("Levantar5");
    EXPECT_EQ(Texto("LblResultado"), "Bomba 5, Levantar: Manguera invalida");
}

// A window made after a pump control whose handler moves the pump on at once (here it
// authorizes a calling pump): the older change reaches the window last.
TEST_F(FSimuladorTest, StateLabelsFollowThePumpThroughASale) {
    TEnbSessionX sesion;
    TEnbPumpX bomba;
    bomba.SetSessionDispatch(sesion.SessionDispatch());
    bomba.SetNumber(1);
    bomba.SetOnStateChangeEvent([&bomba](QObject *, std::int16_t, std::int16_t estado) {
        if (estado == EstadoBomba::Llamando)
            bomba.Authorise();
    });
    TFSimulador tardia(FSim);
    const auto etiqueta = [&tardia] {
        return tardia.findChild<QLabel *>(QStringLiteral("Estado1"))->text().toStdString();
    };
    const std::pair<const char *, std::int16_t> pasos[] = {
        {"Levantar1", EstadoBomba::DespachoPospago}, {"Despachar1", EstadoBomba::DespachoPospago},
        {"Colgar1", EstadoBomba::Inactiva},          {"Fallar1", EstadoBomba::NoResponde},
        {"Recuperar1", EstadoBomba::Inactiva},
    };
    for (const auto &[boton, estado] : pasos) {
        tardia.findChild<QPushButton *>(QLatin1String(boton))->click();
        ASSERT_EQ(FSim.EstadoDe(1), estado) << boton;
        EXPECT_EQ(etiqueta(), NombreEstado(estado).toStdString()) << boton;
        EXPECT_EQ(Texto("Estado1").toStdString(), NombreEstado(estado).toStdString()) << boton;
    }
}

} // namespace

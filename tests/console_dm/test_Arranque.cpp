// The start-up sequence after the application object.
#include "FixtureBD.h"
#include "console/Aplicacion.h"

#include <QWidget>
#include <gmock/gmock.h>
#include <stdexcept>

// Runs EjecutaPrograma on a SQLite test database with a window factory of the test's own, and
// looks at the state inside the factory and after the return. DME must have its tables open when
// the factory is called and be null at the end. An exception out of the factory must give one
// fatal dialog and code 1.
class Arranque : public FixtureBD, public ::testing::Test {
protected:
    void SetUp() override { PreparaBase(TMotor::Sqlite); }
    void TearDown() override { Libera(); }
};

TEST_F(Arranque, BuildsTheDataModuleBeforeTheMainWindowAndShowsIt) {
    bool moduloAbierto = false;
    QWidget *creada = nullptr;
    const int codigo = EjecutaPrograma(
        base->Ajustes(),
        [&] {
            moduloAbierto = DME && DME->TPumps->Active() && DME->THoses->Active();
            creada = new QWidget;
            return creada;
        },
        false);
    EXPECT_EQ(codigo, 0);
    EXPECT_TRUE(moduloAbierto);
    // Only compared with null, never followed: the window may be gone by now.
    EXPECT_NE(creada, nullptr);
    EXPECT_TRUE(dialogos.Vistos.isEmpty());
    EXPECT_EQ(DME, nullptr) << "freed at the end";
}

TEST_F(Arranque, AnErrorBuildingTheMainWindowEndsWithTheFatalReportAndCodeOne) {
    const int codigo = EjecutaPrograma(
        base->Ajustes(), []() -> QWidget * { throw std::runtime_error("Class not registered"); },
        false);
    EXPECT_EQ(codigo, 1);
    ASSERT_EQ(dialogos.Vistos.size(), 1);
    EXPECT_EQ(dialogos.Vistos[0].icono, TIconoMensaje::Alto);
    EXPECT_EQ(dialogos.Vistos[0].titulo, "Application Error");
    EXPECT_THAT(dialogos.Vistos[0].texto.toStdString(),
                ::testing::HasSubstr("Class not registered"));
}

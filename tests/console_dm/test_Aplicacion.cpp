// The application's default exception handler. This program makes its own application
// object, the console's, instead of the shared test main's.
#include "console/Aplicacion.h"
#include "tests/common/DialogosGuion.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gmock/gmock.h>
#include <stdexcept>

// Throws from a click handler and from a timer callback, and checks that each exception becomes
// one error dialog with its text while the event loop goes on. The dialogs are read from
// TDialogosGuion's list, in the order they came. main builds TAplicacion before the tests run, so
// it is there for these events.
TEST(TAplicacion, AnExceptionOutOfAHandlerIsShownAndTheProgramGoesOn) {
    TDialogosGuion dialogos;
    QPushButton boton;
    QObject::connect(&boton, &QPushButton::clicked,
                     [] { throw std::runtime_error("Clic fallido"); });
    boton.show();
    QTest::mouseClick(&boton, Qt::LeftButton);

    bool siguio = false;
    QTimer::singleShot(0, [] { throw std::out_of_range("Tic fallido"); });
    // Stays false if the exception before it stops the delivery of events.
    QTimer::singleShot(0, [&] { siguio = true; });
    QTest::qWait(20);

    EXPECT_TRUE(siguio) << "the event after the failing one was delivered";
    ASSERT_EQ(dialogos.Vistos.size(), 2);
    EXPECT_EQ(dialogos.Vistos[0].texto, "Clic fallido");
    EXPECT_EQ(dialogos.Vistos[1].texto, "Tic fallido");
    for (const TDialogoVisto &v : dialogos.Vistos) {
        EXPECT_EQ(v.icono, TIconoMensaje::Error);
        EXPECT_EQ(v.titulo, "ConfiguradorTelvoU");
    }
}

int main(int argc, char **argv) {
    // Must precede the application object, which loads its platform plugin on construction.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleMock(&argc, argv);
    TAplicacion app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ConfiguradorTelvoU"));
    return RUN_ALL_TESTS();
}

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("Configuracion y pruebas Telvo-U 1.060207"));
    w.resize(794, 637);
    w.show();
    return app.exec();
}

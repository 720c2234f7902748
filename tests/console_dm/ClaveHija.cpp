// Helper of the keyring tests: in the environment its parent gives it, loads the data
// module over a database of the test's PostgreSQL server as the given user, with the
// password from wherever the program finds it, and prints whether it connected and what
// it reported, one line each.
#include "console/DMEnabler.h"
#include "tests/common/DialogosGuion.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <database> <user>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    TDialogosGuion dialogos;
    TAjustesBD a;
    a.Driver = QStringLiteral("QPSQL");
    a.Servidor = qEnvironmentVariable("TELVO_TEST_PGHOST");
    a.Puerto = qEnvironmentVariable("TELVO_TEST_PGPORT").toInt();
    a.Base = QString::fromLocal8Bit(argv[1]);
    a.Usuario = QString::fromLocal8Bit(argv[2]);
    bool conectado = false;
    {
        TDME d(a);
        conectado = d.ADOEnabler->Connected();
    }
    std::printf("%s\n", conectado ? "conectado" : "sin conexion");
    for (const TDialogoVisto &v : dialogos.Vistos)
        std::printf("%s\n", v.texto.simplified().toUtf8().constData());
    return 0;
}

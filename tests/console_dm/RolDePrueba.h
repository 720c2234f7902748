#pragma once
// A login role of the test's own on the private PostgreSQL server, with the rights on the
// test database's tables; dropped at the end.
#include "BaseDePrueba.h"

#include <QCoreApplication>
#include <QString>

class TRolDePrueba {
public:
    TRolDePrueba(const TBaseDePrueba &base, const QString &clave) : FBase(base) {
        static int siguiente = 0;
        FNombre =
            QStringLiteral("rol_%1_%2").arg(QCoreApplication::applicationPid()).arg(++siguiente);
        // Dollar quoting takes the password as it stands, whatever it holds.
        FCreado =
            FBase.Ejecuta(QStringLiteral("create role %1 login password $clave$%2$clave$")
                              .arg(FNombre, clave)) &&
            FBase.Ejecuta(QStringLiteral("grant select, insert, update, delete on all tables in "
                                         "schema public to %1")
                              .arg(FNombre));
    }
    ~TRolDePrueba() {
        if (FCreado) {
            FBase.Ejecuta(QStringLiteral("drop owned by %1").arg(FNombre));
            FBase.Ejecuta(QStringLiteral("drop role %1").arg(FNombre));
        }
    }
    TRolDePrueba(const TRolDePrueba &) = delete;
    TRolDePrueba &operator=(const TRolDePrueba &) = delete;

    bool Creado() const { return FCreado; }
    QString Nombre() const { return FNombre; }

private:
    const TBaseDePrueba &FBase;
    QString FNombre;
    bool FCreado = false;
};

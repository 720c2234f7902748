#pragma once
// Fixture of the database tests: a fresh database on the engine of the test's parameter,
// the scripted dialogs, and the data module opened over it on demand.
#include "BaseDePrueba.h"
#include "console/DMEnabler.h"
#include "tests/common/DialogosGuion.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

class FixtureBD {
protected:
    // Call from SetUp; false when the test must stop (failed or skipped).
    void PreparaBase(TMotor motor, bool conDemo = true) {
        base = std::make_unique<TBaseDePrueba>(motor, conDemo);
        if (base->Disponible()) {
            base->PonClave();
            return;
        }
        if (motor == TMotor::Postgres && !TBaseDePrueba::Requerido())
            GTEST_SKIP() << "PostgreSQL not available: " << base->Motivo().toStdString();
        FAIL() << NombreMotor(motor) << " not available: " << base->Motivo().toStdString();
    }
    void Libera() {
        dme.reset();
        TBaseDePrueba::QuitaClave();
        base.reset();
    }
    TDME &Abre() {
        dme.reset();
        dme = std::make_unique<TDME>(base->Ajustes());
        return *dme;
    }
    TDME &Abre(const TAjustesBD &ajustes) {
        dme.reset();
        dme = std::make_unique<TDME>(ajustes);
        return *dme;
    }
    QStringList Mensajes() const {
        QStringList m;
        for (const TDialogoVisto &v : dialogos.Vistos)
            m << v.texto;
        return m;
    }

    TDialogosGuion dialogos;
    std::unique_ptr<TBaseDePrueba> base;
    std::unique_ptr<TDME> dme;
};

inline std::string NombreParametro(const ::testing::TestParamInfo<TMotor> &info) {
    return NombreMotor(info.param);
}

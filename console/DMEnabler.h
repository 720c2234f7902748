#pragma once
// The data module: the one connection to the controller's database, its nine
// configuration tables with their data sources, and the command that adds the post-pay
// pump profile. Created before the main window and alive until the program ends.
#include "console/TablaDatos.h"
#include "console/UAjustesBD.h"

#include <QObject>

class TDME : public QObject {
    Q_OBJECT
public:
    // Builds the components and loads: connects, then opens the tables. A failure is
    // reported (one message per failing step) and loading goes on.
    explicit TDME(const TAjustesBD &ajustes, QObject *AOwner = nullptr);
    ~TDME() override;

    // Components, in layout order; each one's objectName is its member name.
    TConexion *ADOEnabler = nullptr;
    TTabla *TLoops = nullptr;
    TFuenteDatos *DSLoops = nullptr;
    TTabla *TPProtocol = nullptr;
    TTabla *TPumps = nullptr;
    TFuenteDatos *DSPumps = nullptr;
    TTabla *TPumpType = nullptr;
    TTabla *THoses = nullptr;
    TTabla *TGrades = nullptr;
    TTabla *TPriceLevels = nullptr;
    TFuenteDatos *DSHoses = nullptr;
    TFuenteDatos *DSPriceLevels = nullptr;
    TFuenteDatos *DSGrades = nullptr;
    TTabla *TTanks = nullptr;
    TFuenteDatos *DSTanks = nullptr;
    TTabla *TGlobalSet = nullptr;
    TFuenteDatos *DSGlobalSet = nullptr;
    TConsulta *ADOQInsertProfilePospago = nullptr;

    // Makes sure pump profile 2 "Pospago" exists. A failure is shown, never passed on.
    void InsertaProfilePospago();

    void ADOEnablerWillConnect(TConexion *Connection, QString &ConnectionString, QString &UserID,
                               QString &Password, TOpcionConexion &ConnectOptions,
                               TEstadoEvento &EventStatus);
    void ADOEnablerBeforeConnect(QObject *Sender);

private:
    void CreaComponentes();
    void Carga();

    TAjustesBD FAjustes;
};

// The data module of the running program.
extern TDME *DME;

/*
 * Builds the program's set of database objects, one connection with the tables, sources and
 * command that share it, and opens the tables. The constructor first creates everything and
 * declares the fields, then connects and opens the tables one by one. Each connect, also a later
 * one made by the connection itself, comes back here through the handlers for the user and
 * password. Exceptions from loading and from the Pospago insert are shown to the user and go no
 * further, so not all tables need be open afterwards.
 */
#include "console/DMEnabler.h"

#include "console/Aplicacion.h"
#include "support/UtilWin.h"

TDME *DME = nullptr;

namespace {

using T = TTipoCampo;

} // namespace

// The order matters: Carga opens the objects that CreaComponentes makes, and the login handler
// must be set before the first connect. Carga catches what opening throws, so a database that is
// down does not stop the construction.
TDME::TDME(const TAjustesBD &ajustes, QObject *AOwner) : QObject(AOwner), FAjustes(ajustes) {
    setObjectName(QStringLiteral("DME"));
    CreaComponentes();
    Carga();
}

TDME::~TDME() = default;

void TDME::CreaComponentes() {
    ADOEnabler = new TConexion(QStringLiteral("ADOEnabler"), this);
    ConfiguraConexion(*ADOEnabler, FAjustes);
    // Both handlers are called inside TConexion::Open, so they run again at each reconnect, not
    // only at the first load. They capture this, which holds because the connection is a child of
    // this object.
    ADOEnabler->BeforeConnect = [this](QObject *Sender) { ADOEnablerBeforeConnect(Sender); };
    ADOEnabler->WillConnect = [this](TConexion *Connection, QString &ConnectionString,
                                     QString &UserID, QString &Password,
                                     TOpcionConexion &ConnectOptions, TEstadoEvento &EventStatus) {
        ADOEnablerWillConnect(Connection, ConnectionString, UserID, Password, ConnectOptions,
                              EventStatus);
    };

    // All the tables are created before any field is declared, since the lookups below are handed
    // a pointer to another table: TLoops needs TPProtocol, which is created after it.
    TLoops = new TTabla(QStringLiteral("TLoops"), ADOEnabler, QStringLiteral("Loops"), this);
    DSLoops = new TFuenteDatos(QStringLiteral("DSLoops"), TLoops, this);
    TPProtocol =
        new TTabla(QStringLiteral("TPProtocol"), ADOEnabler, QStringLiteral("Pump_Protocol"), this);
    TPumps = new TTabla(QStringLiteral("TPumps"), ADOEnabler, QStringLiteral("Pumps"), this);
    DSPumps = new TFuenteDatos(QStringLiteral("DSPumps"), TPumps, this);
    TPumpType =
        new TTabla(QStringLiteral("TPumpType"), ADOEnabler, QStringLiteral("Pump_Type"), this);
    THoses = new TTabla(QStringLiteral("THoses"), ADOEnabler, QStringLiteral("Hoses"), this);
    TGrades = new TTabla(QStringLiteral("TGrades"), ADOEnabler, QStringLiteral("Grades"), this);
    TPriceLevels = new TTabla(QStringLiteral("TPriceLevels"), ADOEnabler,
                              QStringLiteral("Price_Levels"), this);
    DSHoses = new TFuenteDatos(QStringLiteral("DSHoses"), THoses, this);
    DSPriceLevels = new TFuenteDatos(QStringLiteral("DSPriceLevels"), TPriceLevels, this);
    DSGrades = new TFuenteDatos(QStringLiteral("DSGrades"), TGrades, this);
    TTanks = new TTabla(QStringLiteral("TTanks"), ADOEnabler, QStringLiteral("Tanks"), this);
    DSTanks = new TFuenteDatos(QStringLiteral("DSTanks"), TTanks, this);
    TGlobalSet = new TTabla(QStringLiteral("TGlobalSet"), ADOEnabler,
                            QStringLiteral("Global_Settings"), this);
    DSGlobalSet = new TFuenteDatos(QStringLiteral("DSGlobalSet"), TGlobalSet, this);
    ADOQInsertProfilePospago =
        new TConsulta(QStringLiteral("ADOQInsertProfilePospago"), ADOEnabler, this);

    TTabla *t = TLoops;
    t->AgregaCampo(QStringLiteral("Loop_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Protocol_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Port_Assign"), T::Word);
    t->AgregaCampo(QStringLiteral("Port_Name"), T::Char, 30);
    // Not stored in Loops: the row's Protocol_ID is looked up in TPProtocol's Protocol_ID and the
    // field shows the Protocol_Name found. 20 is the text size.
    t->AgregaLookup(QStringLiteral("protocol"), 20, QStringLiteral("Protocol_ID"), TPProtocol,
                    QStringLiteral("Protocol_ID"), QStringLiteral("Protocol_Name"));

    t = TPumps;
    t->AgregaCampo(QStringLiteral("Pump_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Pump_Type_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Pump_Display_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Attendant_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Pump_Profile_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Loop_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Pump_Name"), T::NChar, 30);
    t->AgregaCampo(QStringLiteral("Pump_Description"), T::NVarchar, 80);
    t->AgregaCampo(QStringLiteral("Logical_Number"), T::Smallint);
    t->AgregaCampo(QStringLiteral("Polling_Address"), T::Smallint);
    t->AgregaCampo(QStringLiteral("Serial_Number"), T::Char, 10);
    t->AgregaCampo(QStringLiteral("Pump_History"), T::NVarchar, 320);
    t->AgregaCampo(QStringLiteral("Price_1_Level"), T::Entero);
    t->AgregaCampo(QStringLiteral("Price_2_Level"), T::Entero);
    t->AgregaLookup(QStringLiteral("PumpType"), 20, QStringLiteral("Pump_Type_ID"), TPumpType,
                    QStringLiteral("Pump_Type_ID"), QStringLiteral("Pump_Type_Name"));
    t->AgregaLookup(QStringLiteral("Loop"), 10, QStringLiteral("Loop_ID"), TLoops,
                    QStringLiteral("Loop_ID"), QStringLiteral("Port_Name"));

    t = THoses;
    t->AgregaCampo(QStringLiteral("Hose_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Pump_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Grade_ID"), T::Entero);
    t->AgregaLookup(QStringLiteral("Grade"), 10, QStringLiteral("Grade_ID"), TGrades,
                    QStringLiteral("Grade_ID"), QStringLiteral("Grade_Name"));
    t->AgregaCampo(QStringLiteral("Tank_ID"), T::Entero);
    // The three numbers are size, not used for decimals, then precision and scale: 13 and 2 leave
    // 11 digits before the point, so the largest value is 99999999999.99. Compatible refuses a
    // column whose known scale is not 2.
    t->AgregaCampo(QStringLiteral("Volume_Total"), T::Decimal, 0, 13, 2);
    t->AgregaCampo(QStringLiteral("Tank2_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Hose_number"), T::Entero);
    t->AgregaCampo(QStringLiteral("Mechanical_Total"), T::Decimal, 0, 13, 2);
    t->AgregaCampo(QStringLiteral("Money_Total"), T::Decimal, 0, 13, 2);
    t->AgregaCampo(QStringLiteral("Theoretical_Total"), T::Decimal, 0, 13, 2);
    // Makes the hoses the detail of the pumps: the link goes through DSPumps, the source on
    // TPumps, with Pump_ID as the field on both sides.
    t->PonMaestro(DSPumps, QStringLiteral("Pump_ID"), QStringLiteral("Pump_ID"));

    t = TGrades;
    t->AgregaCampo(QStringLiteral("Grade_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Grade_Name"), T::NChar, 10);
    t->AgregaCampo(QStringLiteral("Price_Profile_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Grade_Description"), T::NVarchar, 80);
    t->AgregaCampo(QStringLiteral("Allocation_Limit"), T::Decimal, 0, 9, 2);
    t->AgregaCampo(QStringLiteral("Alloc_Limit_Type"), T::Smallint);
    t->AgregaCampo(QStringLiteral("Oil_Company_Code"), T::Char, 19);
    t->AgregaCampo(QStringLiteral("Tax_Link"), T::Entero);
    t->AgregaCampo(QStringLiteral("Group_Link"), T::Entero);
    t->AgregaCampo(QStringLiteral("Delivery_Timeout"), T::Smallint);
    t->AgregaCampo(QStringLiteral("Price_Pole_Segment"), T::Smallint);
    t->AgregaCampo(QStringLiteral("Grade_Type"), T::Smallint);
    t->AgregaCampo(QStringLiteral("Grade1_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Grade2_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Blend_Ratio"), T::Decimal, 0, 6, 2);

    t = TPriceLevels;
    t->AgregaCampo(QStringLiteral("Price_Level"), T::Entero);
    t->AgregaCampo(QStringLiteral("Price_Profile_ID"), T::Entero);
    // Scale 4, against 2 for the hose totals. SQL Server's money type has the same 19 digits and
    // scale 4, so a column of that type matches.
    t->AgregaCampo(QStringLiteral("Grade_Price"), T::Decimal, 0, 19, 4);
    // Matched on the price profile, not on a grade number: the name comes from a grade whose
    // Price_Profile_ID equals this row's.
    t->AgregaLookup(QStringLiteral("Nombre"), 20, QStringLiteral("Price_Profile_ID"), TGrades,
                    QStringLiteral("Price_Profile_ID"), QStringLiteral("Grade_Name"));

    t = TTanks;
    t->AgregaCampo(QStringLiteral("Tank_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Grade_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Tank_Name"), T::NChar, 30);
    t->AgregaCampo(QStringLiteral("Tank_Number"), T::Entero);
    t->AgregaCampo(QStringLiteral("Tank_Description"), T::NVarchar, 80);
    // Tank volumes have 11 digits and scale 3, up to 99999999.999; levels have 9 digits and the
    // same scale, up to 999999.999.
    t->AgregaCampo(QStringLiteral("Capacity"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Gauge_Level"), T::Decimal, 0, 9, 3);
    t->AgregaCampo(QStringLiteral("Temperature"), T::Decimal, 0, 5, 2);
    t->AgregaCampo(QStringLiteral("Gauge_TC_Volume"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Water_Level"), T::Decimal, 0, 9, 3);
    t->AgregaCampo(QStringLiteral("Dip_Level"), T::Decimal, 0, 9, 3);
    t->AgregaCampo(QStringLiteral("Gauge_Volume"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Theoretical_Volume"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Dip_Volume"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Average_Cost"), T::Decimal, 0, 11, 4);
    t->AgregaCampo(QStringLiteral("Strapped_Tank_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Ullage"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Water_Volume"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Gauge_alarms"), T::Char, 50);
    t->AgregaCampo(QStringLiteral("Tank_Type"), T::Smallint);
    t->AgregaCampo(QStringLiteral("Diameter"), T::Decimal, 0, 9, 3);
    t->AgregaCampo(QStringLiteral("Low_Volume_Warning"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Low_Volume_Alarm"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Hi_Volume_Warning"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Hi_Volume_Alarm"), T::Decimal, 0, 11, 3);
    t->AgregaCampo(QStringLiteral("Hi_Water_Alarm"), T::Decimal, 0, 6, 3);
    t->AgregaCampo(QStringLiteral("Probe_Number"), T::Smallint);
    t->AgregaLookup(QStringLiteral("Producto"), 10, QStringLiteral("Grade_ID"), TGrades,
                    QStringLiteral("Grade_ID"), QStringLiteral("Grade_Name"));

    t = TGlobalSet;
    t->AgregaCampo(QStringLiteral("Site_ID"), T::Entero);
    t->AgregaCampo(QStringLiteral("Site_Name"), T::NChar, 30);
    t->AgregaCampo(QStringLiteral("Site_Profile_ID"), T::Entero);
    // Runs of Smallint fields are declared in loops, cut where a Char or Decimal field comes
    // between, so the fields are still added in one fixed order.
    for (const char *nombre : {"Pump_Stack_Size", "Prepay_Reserved_TO", "Prepay_Refund_TO",
                               "Prepay_Taken_TO", "Preauth_Rsvd_TO", "Authorized_Timeout",
                               "Monitor_Del_TO", "PVT_on", "Delivery_Idle_TO", "Tank_gauge_type"})
        t->AgregaCampo(QString::fromLatin1(nombre), T::Smallint);
    t->AgregaCampo(QStringLiteral("Tank_gauge_pars"), T::Char, 40);
    for (const char *nombre : {"Event_keep_days", "Hose_del_keep_days", "Tank_del_keep_days"})
        t->AgregaCampo(QString::fromLatin1(nombre), T::Smallint);
    t->AgregaCampo(QStringLiteral("Minimum_Del_Volume"), T::Decimal, 0, 5, 3);
    for (const char *nombre :
         {"Max_Dels_In_Prog", "Attendant_support", "Att_keep_days", "Delivery_Age_TO", "Tank_Dips",
          "Tank_Drops", "Pump_Meters", "Delivering_NR_TO"})
        t->AgregaCampo(QString::fromLatin1(nombre), T::Smallint);

    // SQL Server takes the command as written; elsewhere the standard form of the same
    // insert-when-missing.
    if (FAjustes.Driver == QLatin1String("QODBC"))
        ADOQInsertProfilePospago->SQL = {
            // Texto() joins the entries with line breaks, so the last word of one does not run
            // into the next. The row has the fixed key 2; both forms insert nothing when it
            // exists, which matters because ExecSQL may run the command again after a lost link.
            QStringLiteral(
                "if not exists (select pump_profile_id from pump_profile where pump_profile_id=2)"),
            QStringLiteral(
                "insert pump_profile (pump_profile_id,Pump_Profile_name,allow_postpay) values"),
            QStringLiteral("\t(2,'Pospago',1)")};
    else
        ADOQInsertProfilePospago->SQL = {
            QStringLiteral(
                "insert into pump_profile (pump_profile_id,Pump_Profile_name,allow_postpay)"),
            QStringLiteral("select 2,'Pospago',1"),
            QStringLiteral("where not exists (select pump_profile_id from pump_profile where "
                           "pump_profile_id=2)")};
}

void TDME::Carga() {
    try {
        // Connected on its own first, so that a failed connect is reported before a table is
        // tried. The loop below runs all the same.
        ADOEnabler->Open();
    } catch (const std::exception &e) {
        MuestraExcepcion(e);
    }
    // Layout order; a table that looks up in another opens that one first.
    for (TTabla *t : {TLoops, TPProtocol, TPumps, TPumpType, THoses, TGrades, TPriceLevels, TTanks,
                      TGlobalSet}) {
        // One try per table: a table that fails is reported and the next ones are still opened,
        // which a single try around the loop would prevent.
        try {
            t->Open();
        } catch (const std::exception &e) {
            MuestraExcepcion(e);
        }
    }
}

// Not part of the load; it has to be called. A failure is shown as an information message and not
// passed on, so the caller cannot tell whether the row is there.
void TDME::InsertaProfilePospago() {
    try {
        // Does nothing for a TConsulta, which is never open; ExecSQL connects by itself when
        // needed.
        ADOQInsertProfilePospago->Close();
        ADOQInsertProfilePospago->ExecSQL();
    } catch (const std::exception &e) {
        MuestraMensaje(TIconoMensaje::Informacion, TituloAplicacion(),
                       QStringLiteral("Error insertando profile Pospago ") +
                           QString::fromStdString(e.what()));
    }
}

// Supplies the login. EventStatus is left as it came, Ok from TConexion::Open; setting it to
// Cancelar would make Open throw before reaching the driver.
void TDME::ADOEnablerWillConnect(TConexion *Connection, QString &ConnectionString, QString &UserID,
                                 QString &Password, TOpcionConexion &ConnectOptions,
                                 TEstadoEvento &EventStatus) {
    Q_UNUSED(Connection)
    Q_UNUSED(ConnectionString)
    Q_UNUSED(ConnectOptions)
    Q_UNUSED(EventStatus)
    UserID = FAjustes.Usuario;
    // Fetched anew at each connect, because Open clears its copy of the password, and the
    // driver's, once the attempt is over.
    Password = ClaveBD(FAjustes);
}

void TDME::ADOEnablerBeforeConnect(QObject *Sender) { Q_UNUSED(Sender) }

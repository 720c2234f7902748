-- Tables of the controller database. Plain types and unquoted names so that the same
-- file builds the embedded SQLite file and a PostgreSQL database alike.
-- One statement per semicolon; no semicolon inside a statement.

CREATE TABLE Pump_Protocol (
    Protocol_ID INTEGER NOT NULL PRIMARY KEY,
    Protocol_Name VARCHAR(40)
);

CREATE TABLE Pump_Type (
    Pump_Type_ID INTEGER NOT NULL PRIMARY KEY,
    Pump_Type_Name VARCHAR(40)
);

CREATE TABLE pump_profile (
    pump_profile_id INTEGER NOT NULL PRIMARY KEY,
    Pump_Profile_name VARCHAR(40),
    allow_postpay SMALLINT
);

CREATE TABLE Loops (
    Loop_ID INTEGER NOT NULL PRIMARY KEY,
    Protocol_ID INTEGER,
    Port_Assign INTEGER,
    Port_Name VARCHAR(30)
);

CREATE TABLE Pumps (
    Pump_ID INTEGER NOT NULL PRIMARY KEY,
    Pump_Type_ID INTEGER,
    Pump_Display_ID INTEGER,
    Attendant_ID INTEGER,
    Pump_Profile_ID INTEGER,
    Loop_ID INTEGER,
    Pump_Name VARCHAR(30),
    Pump_Description VARCHAR(80),
    Logical_Number SMALLINT,
    Polling_Address SMALLINT,
    Serial_Number VARCHAR(10),
    Pump_History VARCHAR(320),
    Price_1_Level INTEGER,
    Price_2_Level INTEGER
);

CREATE TABLE Grades (
    Grade_ID INTEGER NOT NULL PRIMARY KEY,
    Grade_Name VARCHAR(10),
    Price_Profile_ID INTEGER,
    Grade_Description VARCHAR(80),
    Allocation_Limit DOUBLE PRECISION,
    Alloc_Limit_Type SMALLINT,
    Oil_Company_Code VARCHAR(19),
    Tax_Link INTEGER,
    Group_Link INTEGER,
    Delivery_Timeout SMALLINT,
    Price_Pole_Segment SMALLINT,
    Grade_Type SMALLINT,
    Grade1_ID INTEGER,
    Grade2_ID INTEGER,
    Blend_Ratio DOUBLE PRECISION
);

CREATE TABLE Price_Levels (
    Price_Level INTEGER NOT NULL,
    Price_Profile_ID INTEGER NOT NULL,
    Grade_Price DOUBLE PRECISION,
    PRIMARY KEY (Price_Profile_ID, Price_Level)
);

CREATE TABLE Tanks (
    Tank_ID INTEGER NOT NULL PRIMARY KEY,
    Grade_ID INTEGER,
    Tank_Name VARCHAR(30),
    Tank_Number INTEGER,
    Tank_Description VARCHAR(80),
    Capacity DOUBLE PRECISION,
    Gauge_Level DOUBLE PRECISION,
    Temperature DOUBLE PRECISION,
    Gauge_TC_Volume DOUBLE PRECISION,
    Water_Level DOUBLE PRECISION,
    Dip_Level DOUBLE PRECISION,
    Gauge_Volume DOUBLE PRECISION,
    Theoretical_Volume DOUBLE PRECISION,
    Dip_Volume DOUBLE PRECISION,
    Average_Cost DOUBLE PRECISION,
    Strapped_Tank_ID INTEGER,
    Ullage DOUBLE PRECISION,
    Water_Volume DOUBLE PRECISION,
    Gauge_alarms VARCHAR(50),
    Tank_Type SMALLINT,
    Diameter DOUBLE PRECISION,
    Low_Volume_Warning DOUBLE PRECISION,
    Low_Volume_Alarm DOUBLE PRECISION,
    Hi_Volume_Warning DOUBLE PRECISION,
    Hi_Volume_Alarm DOUBLE PRECISION,
    Hi_Water_Alarm DOUBLE PRECISION,
    Probe_Number SMALLINT
);

CREATE TABLE Hoses (
    Hose_ID INTEGER NOT NULL PRIMARY KEY,
    Pump_ID INTEGER NOT NULL,
    Grade_ID INTEGER,
    Tank_ID INTEGER,
    Volume_Total DOUBLE PRECISION,
    Tank2_ID INTEGER,
    Hose_number INTEGER,
    Mechanical_Total DOUBLE PRECISION,
    Money_Total DOUBLE PRECISION,
    Theoretical_Total DOUBLE PRECISION
);

CREATE TABLE Global_Settings (
    Site_ID INTEGER NOT NULL PRIMARY KEY,
    Site_Name VARCHAR(30),
    Site_Profile_ID INTEGER,
    Pump_Stack_Size SMALLINT,
    Prepay_Reserved_TO SMALLINT,
    Prepay_Refund_TO SMALLINT,
    Prepay_Taken_TO SMALLINT,
    Preauth_Rsvd_TO SMALLINT,
    Authorized_Timeout SMALLINT,
    Monitor_Del_TO SMALLINT,
    PVT_on SMALLINT,
    Delivery_Idle_TO SMALLINT,
    Tank_gauge_type SMALLINT,
    Tank_gauge_pars VARCHAR(40),
    Event_keep_days SMALLINT,
    Hose_del_keep_days SMALLINT,
    Tank_del_keep_days SMALLINT,
    Minimum_Del_Volume DOUBLE PRECISION,
    Max_Dels_In_Prog SMALLINT,
    Attendant_support SMALLINT,
    Att_keep_days SMALLINT,
    Delivery_Age_TO SMALLINT,
    Tank_Dips SMALLINT,
    Tank_Drops SMALLINT,
    Pump_Meters SMALLINT,
    Delivering_NR_TO SMALLINT
);

-- A small demo station: 4 pumps on 2 loops, 10 hoses, 3 grades with two price levels
-- each, 3 tanks, the site settings and pump profile 1 (no post-pay profile yet, as on a
-- freshly installed controller).

INSERT INTO Pump_Protocol (Protocol_ID, Protocol_Name) VALUES (1, 'Gilbarco');
INSERT INTO Pump_Protocol (Protocol_ID, Protocol_Name) VALUES (2, 'Wayne');

INSERT INTO Pump_Type (Pump_Type_ID, Pump_Type_Name) VALUES (1, 'Gilbarco Advantage');
INSERT INTO Pump_Type (Pump_Type_ID, Pump_Type_Name) VALUES (2, 'Wayne Vista');

INSERT INTO pump_profile (pump_profile_id, Pump_Profile_name, allow_postpay) VALUES (1, 'Normal', 0);

INSERT INTO Loops (Loop_ID, Protocol_ID, Port_Assign, Port_Name) VALUES (1, 1, 1, 'COM1');
INSERT INTO Loops (Loop_ID, Protocol_ID, Port_Assign, Port_Name) VALUES (2, 2, 2, 'COM2');

INSERT INTO Pumps (Pump_ID, Pump_Type_ID, Pump_Display_ID, Attendant_ID, Pump_Profile_ID, Loop_ID, Pump_Name, Pump_Description, Logical_Number, Polling_Address, Serial_Number, Pump_History, Price_1_Level, Price_2_Level)
  VALUES (1, 1, 1, 0, 1, 1, 'Bomba 1', 'Isla 1 lado A', 1, 1, 'GB00001', '', 1, 2);
INSERT INTO Pumps (Pump_ID, Pump_Type_ID, Pump_Display_ID, Attendant_ID, Pump_Profile_ID, Loop_ID, Pump_Name, Pump_Description, Logical_Number, Polling_Address, Serial_Number, Pump_History, Price_1_Level, Price_2_Level)
  VALUES (2, 1, 2, 0, 1, 1, 'Bomba 2', 'Isla 1 lado B', 2, 2, 'GB00002', '', 1, 2);
INSERT INTO Pumps (Pump_ID, Pump_Type_ID, Pump_Display_ID, Attendant_ID, Pump_Profile_ID, Loop_ID, Pump_Name, Pump_Description, Logical_Number, Polling_Address, Serial_Number, Pump_History, Price_1_Level, Price_2_Level)
  VALUES (3, 2, 3, 0, 1, 2, 'Bomba 3', 'Isla 2 lado A', 3, 1, 'WV00003', '', 1, 2);
INSERT INTO Pumps (Pump_ID, Pump_Type_ID, Pump_Display_ID, Attendant_ID, Pump_Profile_ID, Loop_ID, Pump_Name, Pump_Description, Logical_Number, Polling_Address, Serial_Number, Pump_History, Price_1_Level, Price_2_Level)
  VALUES (4, 2, 4, 0, 1, 2, 'Bomba 4', 'Isla 2 lado B', 4, 2, 'WV00004', '', 1, 2);

INSERT INTO Grades (Grade_ID, Grade_Name, Price_Profile_ID, Grade_Description, Allocation_Limit, Alloc_Limit_Type, Oil_Company_Code, Tax_Link, Group_Link, Delivery_Timeout, Price_Pole_Segment, Grade_Type, Grade1_ID, Grade2_ID, Blend_Ratio)
  VALUES (1, 'Magna', 1, 'Gasolina regular', 0, 0, 'PMX-MAGNA', 0, 0, 0, 1, 0, 0, 0, 0);
INSERT INTO Grades (Grade_ID, Grade_Name, Price_Profile_ID, Grade_Description, Allocation_Limit, Alloc_Limit_Type, Oil_Company_Code, Tax_Link, Group_Link, Delivery_Timeout, Price_Pole_Segment, Grade_Type, Grade1_ID, Grade2_ID, Blend_Ratio)
  VALUES (2, 'Premium', 2, 'Gasolina premium', 0, 0, 'PMX-PREMIUM', 0, 0, 0, 2, 0, 0, 0, 0);
INSERT INTO Grades (Grade_ID, Grade_Name, Price_Profile_ID, Grade_Description, Allocation_Limit, Alloc_Limit_Type, Oil_Company_Code, Tax_Link, Group_Link, Delivery_Timeout, Price_Pole_Segment, Grade_Type, Grade1_ID, Grade2_ID, Blend_Ratio)
  VALUES (3, 'Diesel', 3, 'Diesel automotriz', 0, 0, 'PMX-DIESEL', 0, 0, 0, 3, 0, 0, 0, 0);

INSERT INTO Price_Levels (Price_Level, Price_Profile_ID, Grade_Price) VALUES (1, 1, 21.5);
INSERT INTO Price_Levels (Price_Level, Price_Profile_ID, Grade_Price) VALUES (2, 1, 21.75);
INSERT INTO Price_Levels (Price_Level, Price_Profile_ID, Grade_Price) VALUES (1, 2, 23.25);
INSERT INTO Price_Levels (Price_Level, Price_Profile_ID, Grade_Price) VALUES (2, 2, 23.5);
INSERT INTO Price_Levels (Price_Level, Price_Profile_ID, Grade_Price) VALUES (1, 3, 22.8);
INSERT INTO Price_Levels (Price_Level, Price_Profile_ID, Grade_Price) VALUES (2, 3, 23.05);

INSERT INTO Tanks (Tank_ID, Grade_ID, Tank_Name, Tank_Number, Tank_Description, Capacity, Gauge_Level, Temperature, Gauge_TC_Volume, Water_Level, Dip_Level, Gauge_Volume, Theoretical_Volume, Dip_Volume, Average_Cost, Strapped_Tank_ID, Ullage, Water_Volume, Gauge_alarms, Tank_Type, Diameter, Low_Volume_Warning, Low_Volume_Alarm, Hi_Volume_Warning, Hi_Volume_Alarm, Hi_Water_Alarm, Probe_Number)
  VALUES (1, 1, 'Tanque Magna', 1, 'Tanque de gasolina regular', 40000, 1520.5, 21.3, 25010.2, 12.5, 1518, 25100.75, 25120, 25080.5, 18.2415, 0, 14899.25, 95.4, '', 0, 2438.4, 6000, 4000, 38000, 39000, 50, 1);
INSERT INTO Tanks (Tank_ID, Grade_ID, Tank_Name, Tank_Number, Tank_Description, Capacity, Gauge_Level, Temperature, Gauge_TC_Volume, Water_Level, Dip_Level, Gauge_Volume, Theoretical_Volume, Dip_Volume, Average_Cost, Strapped_Tank_ID, Ullage, Water_Volume, Gauge_alarms, Tank_Type, Diameter, Low_Volume_Warning, Low_Volume_Alarm, Hi_Volume_Warning, Hi_Volume_Alarm, Hi_Water_Alarm, Probe_Number)
  VALUES (2, 2, 'Tanque Premium', 2, 'Tanque de gasolina premium', 30000, 1210.25, 21.1, 15400.8, 8.25, 1209, 15450.5, 15460, 15430.25, 19.874, 0, 14549.5, 40.2, '', 0, 2438.4, 4500, 3000, 28500, 29250, 50, 2);
INSERT INTO Tanks (Tank_ID, Grade_ID, Tank_Name, Tank_Number, Tank_Description, Capacity, Gauge_Level, Temperature, Gauge_TC_Volume, Water_Level, Dip_Level, Gauge_Volume, Theoretical_Volume, Dip_Volume, Average_Cost, Strapped_Tank_ID, Ullage, Water_Volume, Gauge_alarms, Tank_Type, Diameter, Low_Volume_Warning, Low_Volume_Alarm, Hi_Volume_Warning, Hi_Volume_Alarm, Hi_Water_Alarm, Probe_Number)
  VALUES (3, 3, 'Tanque Diesel', 3, 'Tanque de diesel', 40000, 1890.75, 20.8, 31200.4, 5.5, 1889, 31250.25, 31275, 31240.5, 19.102, 0, 8749.75, 28.7, '', 0, 2438.4, 6000, 4000, 38000, 39000, 50, 3);

INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (1, 1, 1, 1, 125430.5, 0, 1, 125431, 2696755.75, 125430.5);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (2, 1, 2, 2, 64210.25, 0, 2, 64210, 1492887.31, 64210.25);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (3, 1, 3, 3, 80120, 0, 3, 80120, 1826736, 80120);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (4, 2, 1, 1, 110004.75, 0, 1, 110005, 2365102.13, 110004.75);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (5, 2, 2, 2, 52300.5, 0, 2, 52300, 1215986.63, 52300.5);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (6, 3, 1, 1, 98765.25, 0, 1, 98765, 2123452.88, 98765.25);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (7, 3, 2, 2, 45012, 0, 2, 45012, 1046529, 45012);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (8, 3, 3, 3, 70550.5, 0, 3, 70550, 1608551.4, 70550.5);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (9, 4, 1, 1, 87001, 0, 1, 87001, 1870521.5, 87001);
INSERT INTO Hoses (Hose_ID, Pump_ID, Grade_ID, Tank_ID, Volume_Total, Tank2_ID, Hose_number, Mechanical_Total, Money_Total, Theoretical_Total)
  VALUES (10, 4, 3, 3, 66300.25, 0, 2, 66300, 1511645.7, 66300.25);

INSERT INTO Global_Settings (Site_ID, Site_Name, Site_Profile_ID, Pump_Stack_Size, Prepay_Reserved_TO, Prepay_Refund_TO, Prepay_Taken_TO, Preauth_Rsvd_TO, Authorized_Timeout, Monitor_Del_TO, PVT_on, Delivery_Idle_TO, Tank_gauge_type, Tank_gauge_pars, Event_keep_days, Hose_del_keep_days, Tank_del_keep_days, Minimum_Del_Volume, Max_Dels_In_Prog, Attendant_support, Att_keep_days, Delivery_Age_TO, Tank_Dips, Tank_Drops, Pump_Meters, Delivering_NR_TO)
  VALUES (1, 'Estacion de servicio demo', 1, 2, 120, 300, 60, 120, 180, 30, 0, 60, 0, '', 30, 30, 30, 0.05, 8, 0, 30, 600, 0, 0, 0, 30);

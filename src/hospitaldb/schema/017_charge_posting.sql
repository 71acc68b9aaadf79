-- What charge posting reads and writes beyond the earlier steps: the stat
-- surcharge percentage, the HMO mark of the companies, the dosages with their
-- frequencies, the print buffer of the charge slips, and the requests that a
-- posting sends to the laboratory, radiology and pulmonary departments.

-- The percentage added to a stat line's amount.
--@column HemoStatRate {0..100}: the surcharge on a stat line, in per cent
alter table Hemodialysis..tbHemo_settings add column HemoStatRate NUMERIC(7,2) DEFAULT 0;

-- A company that is a health-maintenance organisation (its patients are priced
-- at the HMO rates).
--@column IsHMO: 1 for an HMO
alter table Build_File..tbCoCompany add column IsHMO SMALLINT DEFAULT 0;

-- Dosages of medicines; Frequency is the quantity a dosage charges.
create table Build_File..tbCoDosage (
    --@table optional: dosages of medicines
    DosageID VARCHAR(10) NOT NULL PRIMARY KEY,
    Dosage VARCHAR(60),
    --@column Frequency: doses a day
    Frequency NUMERIC(9,2)
);

-- The lines of each charge slip, kept for printing it. Rows are keyed by the
-- slip, so two workstations posting at once never print each other's lines.
create table Hemodialysis..tbKidneyChargePrint (
    PrintLineID AUTOID,
    ChargeSlip VARCHAR(20) NOT NULL,
    ItemID VARCHAR(20),
    Amount NUMERIC(14,2),
    Quantity NUMERIC(14,2),
    RevenueID VARCHAR(5),
    Description VARCHAR(200),
    LocationID VARCHAR(5),
    PackageID VARCHAR(20),
    PackagePrice NUMERIC(14,2)
);
create index ix_tbKidneyChargePrint_slip on Hemodialysis..tbKidneyChargePrint (ChargeSlip);
create index ix_tbKidneyCharges_ref on Hemodialysis..tbKidneyCharges (RefNum);

-- A laboratory request carries the line's amount, quantity, department, the
-- requesting user and doctor, the room and the stock location.
alter table Laboratory..tbLabMaster add column Amount NUMERIC(14,2);
alter table Laboratory..tbLabMaster add column Quantity NUMERIC(14,2);
alter table Laboratory..tbLabMaster add column RevenueID VARCHAR(5);
alter table Laboratory..tbLabMaster add column UserID VARCHAR(20);
alter table Laboratory..tbLabMaster add column RoomID VARCHAR(10);
alter table Laboratory..tbLabMaster add column DoctorID VARCHAR(10);
alter table Laboratory..tbLabMaster add column DoctorName VARCHAR(100);
alter table Laboratory..tbLabMaster add column LocationID VARCHAR(5);

-- Requests to the radiology sections (WC, MI, MM, US, CT, XR).
create table Radiology..tbRadioRequest (
    RadioRequestID AUTOID,
    RevenueID VARCHAR(5) NOT NULL,
    HospNum VARCHAR(8),
    IdNum VARCHAR(10) NOT NULL,
    ItemID VARCHAR(20) NOT NULL,
    DoctorID VARCHAR(10),
    Quantity NUMERIC(14,2),
    Amount NUMERIC(14,2),
    RoomID VARCHAR(10),
    RefNum VARCHAR(20),
    SectionID VARCHAR(5),
    UserID VARCHAR(20),
    RequestDate TIMESTAMP
);
create index ix_tbRadioRequest_ref on Radiology..tbRadioRequest (RefNum);

-- The pulmonary department's request counter (one row: the next number) and
-- its requests; RequestNum is unique.
create table Clinical_Area..tbPulmoRequestNum (
    CounterID VARCHAR(10) NOT NULL PRIMARY KEY,
    RequestNum BIGINT NOT NULL DEFAULT 1
);
insert into Clinical_Area..tbPulmoRequestNum (CounterID, RequestNum) values ('PULMO', 1);

create table Clinical_Area..tbPulmoRequest (
    PulmoRequestID AUTOID,
    HospNum VARCHAR(8),
    IdNum VARCHAR(10) NOT NULL,
    RequestNum VARCHAR(20) NOT NULL,
    ItemID VARCHAR(20) NOT NULL,
    Amount NUMERIC(14,2),
    DoctorID VARCHAR(10),
    PatientType VARCHAR(1),
    RefNum VARCHAR(20),
    UserID VARCHAR(20),
    Quantity NUMERIC(14,2),
    RevenueID VARCHAR(5),
    RequestDate TIMESTAMP
);
create unique index ux_tbPulmoRequest_num on Clinical_Area..tbPulmoRequest (RequestNum);

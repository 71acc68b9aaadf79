-- Code tables, switches and records that the shared look-ups and account checks
-- read: rooms and room classes, laboratory exams, the inventory switches, the
-- national formulary and classification lists, the laboratory's slips, the
-- nurses' request file, closed bills, the tax-registered charge-slip series and
-- the credit-memo print lines.

-- Rooms and their price classes ("A" to "K"); StationID is the nursing station.
create table Build_File..tbCoRoomClass (
    --@table optional: classes of the hospital's rooms
    --@column RoomClassID: the class's code
    RoomClassID VARCHAR(2) NOT NULL PRIMARY KEY,
    --@column Description: its name
    Description VARCHAR(60)
);

create table Build_File..tbCoRoom (
    --@table optional: the hospital's rooms
    --@column RoomID: the room's code
    RoomID VARCHAR(10) NOT NULL PRIMARY KEY,
    --@column RoomClassID -> Build_File..tbCoRoomClass.RoomClassID: its class
    RoomClassID VARCHAR(2),
    --@column StationID -> Build_File..tbCoStation.StationID: its nursing station
    StationID VARCHAR(10)
);

-- Laboratory exams and the laboratory section that performs each.
create table Build_File..tbcoLabExam (
    --@table optional: the laboratory's examinations and their rates
    --@column LabExamID: the examination's code
    LabExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    --@column LabExam: its name
    LabExam VARCHAR(100),
    --@column LabSectionID: the laboratory section
    LabSectionID VARCHAR(5)
);

-- Inventory switches by key; KeyValue 0 is off.
create table Inventory..tbInvSwitch (
    --@table optional: the pharmacy's switches by key
    --@column IDKey: the switch's key
    IDKey VARCHAR(10) NOT NULL PRIMARY KEY,
    --@column KeyValue: its value
    KeyValue SMALLINT DEFAULT 0,
    --@column Description: what it does
    Description VARCHAR(100)
);

-- Items on the national formulary (PNF) list.
alter table Inventory..tbInvMaster add column isPNF SMALLINT DEFAULT 0;

-- Item classifications whose medicines are checked against the formulary for
-- PhilHealth members.
create table Hemodialysis..tbHemoClassificationType (
    --@table optional: the unit's classification types of patients
    --@column ClassificationCode: the type's code
    ClassificationCode VARCHAR(5) NOT NULL PRIMARY KEY,
    --@column Classification: its name
    Classification VARCHAR(60)
);

-- A stay's special price rule: '0' none, '1' or '9' the special class "F".
alter table Patient_Data..tbPatient add column isSpecial VARCHAR(1);
alter table Patient_Data..tbOutPatient add column isSpecial VARCHAR(1);

-- Charge slips that reached the laboratory with their requests.
create table Laboratory..tbLabMaster (
    LabMasterID AUTOID,
    RefNum VARCHAR(20) NOT NULL,
    HospNum VARCHAR(8),
    IdNum VARCHAR(10),
    ItemID VARCHAR(20),
    TransDate TIMESTAMP
);
create index ix_tbLabMaster_refnum on Laboratory..tbLabMaster (RefNum);

-- The nurses' requests to the departments, one row per examination. RecordStatus
-- empty while pending, 'P' once the department processed it (ProcessDate), 'R'
-- when cancelled.
create table Station..tbNurseCommunicationFile (
    CommunicationID AUTOID,
    RequestNum VARCHAR(20),
    IDNum VARCHAR(10) NOT NULL,
    HospNum VARCHAR(8),
    RevenueID VARCHAR(5) NOT NULL,
    ItemID VARCHAR(20) NOT NULL,
    Description VARCHAR(200),
    Quantity NUMERIC(14,2),
    Amount NUMERIC(14,2),
    RequestDate TIMESTAMP,
    UserID VARCHAR(20),
    RecordStatus VARCHAR(1),
    ProcessDate TIMESTAMP,
    PrintGroup VARCHAR(100),
    Remarks VARCHAR(200)
);
create index ix_tbNurseCommunicationFile_item on Station..tbNurseCommunicationFile (IDNum, ItemID, RevenueID);

-- One bill per stay. A bill with a BillingDate is closed; what it still owes is
-- TotalCharges - TotalDiscount - TotalPayment.
create table Billing..tbBills (
    IdNum VARCHAR(10) NOT NULL PRIMARY KEY,
    HospNum VARCHAR(8) NOT NULL,
    BillingDate TIMESTAMP,
    TotalCharges NUMERIC(14,2) DEFAULT 0,
    TotalDiscount NUMERIC(14,2) DEFAULT 0,
    TotalPayment NUMERIC(14,2) DEFAULT 0
);
create index ix_tbBills_hospnum on Billing..tbBills (HospNum);

-- The tax-registered charge-slip series, one per station and patient type:
-- Prefix followed by LastNumber padded with zeros to NumberWidth digits.
create table Clinical_Area..tbChargeSlipSeries (
    StationID VARCHAR(5) NOT NULL,
    PatientType VARCHAR(1) NOT NULL,
    Prefix VARCHAR(10) NOT NULL,
    LastNumber BIGINT NOT NULL DEFAULT 0,
    NumberWidth SMALLINT NOT NULL DEFAULT 8
);
create unique index ux_tbChargeSlipSeries on Clinical_Area..tbChargeSlipSeries (StationID, PatientType);

-- Credit-memo print lines of one user, admission and credit memo, in the order appended.
create table Inventory..tbInvCreditMemoPrint (
    PrintLineID AUTOID,
    UserID VARCHAR(20) NOT NULL,
    RefNum VARCHAR(20) NOT NULL,
    Description VARCHAR(90),
    Quantity NUMERIC(14,2),
    Amount NUMERIC(14,2),
    ChargeSlip VARCHAR(20),
    QtyIssued INTEGER,
    IdNum VARCHAR(10)
);
create index ix_tbInvCreditMemoPrint on Inventory..tbInvCreditMemoPrint (UserID, IdNum, RefNum);

-- The rest of the registration records: the second part of the patient master,
-- the clinical notes of stays, the number series, the history of edited
-- registrations, the code tables behind the registration's lookups, and the
-- unit's posted charges.

-- The second part of the patient master, one row per person.
create table Patient_Data..tbMaster2 (
    HospNum VARCHAR(8) NOT NULL PRIMARY KEY,
    BirthPlace VARCHAR(100),
    NationalityID VARCHAR(10),
    ReligionID VARCHAR(10)
);

-- Clinical notes of an inpatient admission and of an outpatient visit.
create table Patient_Data..tbpatientHistory (
    IdNum VARCHAR(10) NOT NULL PRIMARY KEY,
    ChiefComplaint TEXT
);

create table Patient_Data..tbOutPatientHistory (
    IdNum VARCHAR(10) NOT NULL PRIMARY KEY,
    ChiefComplaints TEXT,
    Findings TEXT
);

-- One row: the last outpatient visit number drawn (the visit is that number and "B").
-- Without the row no visit number can be drawn. The hospital's admitting program
-- keeps the series; a ward gives where it stands.
create table Patient_Data..tbAdmLastNumber (
    --@table switches: the hospital's outpatient visit counter
    --@column opdID (needed) {0..999999999}: the last outpatient visit number the hospital drew (the next visit is one more, followed by B)
    opdID BIGINT NOT NULL
);

-- One row each: the last hospital number and the last dialysis number drawn. A draw
-- takes one more than the larger of the counter and the largest number in use.
create table Patient_Data..tbLastHospNum (
    LastNumber BIGINT NOT NULL
);
insert into Patient_Data..tbLastHospNum (LastNumber) values (0);

create table Hemodialysis..tbHemoLastNumber (
    LastNumber BIGINT NOT NULL
);
insert into Hemodialysis..tbHemoLastNumber (LastNumber) values (0);

-- The patient list runs in registration order.
create index ix_tbHemoMaster_admdate on Hemodialysis..tbHemoMaster (AdmDate);

-- A registration's state before each edit.
create table Hemodialysis..tbHemoMasterHistory (
    HistoryID AUTOID,
    HospNum VARCHAR(8),
    IdNum VARCHAR(10),
    AdmDate TIMESTAMP,
    AccountNum VARCHAR(20),
    UserID VARCHAR(20),
    TransDate TIMESTAMP
);
create index ix_tbHemoMasterHistory_idnum on Hemodialysis..tbHemoMasterHistory (IdNum);

-- Code tables of the registration's lookups. The civil-status code is the position
-- in the registration's list, as the patient master stores it.
create table Build_File..tbCoCivilStatus (
    --@table optional: civil statuses offered at registration
    CivilStatusID VARCHAR(2) NOT NULL PRIMARY KEY,
    CivilStatus VARCHAR(20)
);
insert into Build_File..tbCoCivilStatus (CivilStatusID, CivilStatus) values ('0', 'Child');
insert into Build_File..tbCoCivilStatus (CivilStatusID, CivilStatus) values ('1', 'Single');
insert into Build_File..tbCoCivilStatus (CivilStatusID, CivilStatus) values ('2', 'Married');
insert into Build_File..tbCoCivilStatus (CivilStatusID, CivilStatus) values ('3', 'WIDOW/ER');
insert into Build_File..tbCoCivilStatus (CivilStatusID, CivilStatus) values ('4', 'Separated');
insert into Build_File..tbCoCivilStatus (CivilStatusID, CivilStatus) values ('5', 'Divorced');

-- Addresses by zip code, with their town and province.
create table Build_File..tbCoAddress (
    --@table optional: towns and provinces by zip code, offered at registration
    ZipCode VARCHAR(10) NOT NULL PRIMARY KEY,
    Town VARCHAR(60),
    Province VARCHAR(60)
);
create index ix_tbCoAddress_town on Build_File..tbCoAddress (Town);

create table Build_File..tbCoReligion (
    --@table optional: religions offered at registration
    ReligionID VARCHAR(10) NOT NULL PRIMARY KEY,
    Religion VARCHAR(60)
);

create table Build_File..tbCoNationality (
    --@table optional: nationalities offered at registration
    NationalityID VARCHAR(10) NOT NULL PRIMARY KEY,
    Nationality VARCHAR(60)
);

-- The unit's charges: a row per posted line (Status 'X') and per cancellation
-- (Status 'C', negative amount and quantity). ChargeType is 'D', 'P' for a
-- doctor's line, or 'C' on a cancellation.
create table Hemodialysis..tbKidneyCharges (
    ChargeID AUTOID,
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10) NOT NULL,
    ItemID VARCHAR(20),
    Amount NUMERIC(14,2),
    Quantity NUMERIC(12,2),
    TransDate TIMESTAMP,
    RevenueID VARCHAR(5),
    Status VARCHAR(1) NOT NULL,
    UserID VARCHAR(20),
    Description VARCHAR(200),
    PatientType VARCHAR(1),
    ChargeType VARCHAR(1),
    RoomID VARCHAR(10),
    DeptLabel VARCHAR(20),
    RequestDoctorID VARCHAR(10),
    RefNum VARCHAR(20),
    Extra VARCHAR(20),
    SessionText VARCHAR(30),
    RequestDoctorName VARCHAR(100),
    PackageID VARCHAR(20),
    DoctorID2 VARCHAR(10),
    CancelReason VARCHAR(200)
);
create index ix_tbKidneyCharges_stay on Hemodialysis..tbKidneyCharges (IdNum, HospNum);

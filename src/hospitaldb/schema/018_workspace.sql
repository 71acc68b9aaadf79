-- The nurse's workspace: the stay's particulars that the chart header shows, the
-- vital signs, the nursing profile, the diets and the summarised hospital bill.

-- Admission particulars kept by the admissions program.
alter table Patient_Data..tbPatient add column AttendingDr2 VARCHAR(10);
alter table Patient_Data..tbPatient add column Age VARCHAR(10);
alter table Patient_Data..tbPatient add column HowAdmitted VARCHAR(60);
alter table Patient_Data..tbPatient add column AdmittingDiagnosis TEXT;
alter table Patient_Data..tbPatient add column ChiefComplaint TEXT;
alter table Patient_Data..tbPatient add column AdmittingImpression TEXT;
alter table Patient_Data..tbMaster add column BloodType VARCHAR(5);

-- Outpatient visit particulars: the other two doctors and what was taken at the door.
alter table Patient_Data..tbOutPatient add column DoctorID2 VARCHAR(10);
alter table Patient_Data..tbOutPatient add column DoctorID3 VARCHAR(10);
alter table Patient_Data..tbOutPatientHistory add column HowAdmitted VARCHAR(60);
alter table Patient_Data..tbOutPatientHistory add column BloodPressure VARCHAR(10);
alter table Patient_Data..tbOutPatientHistory add column Temperature VARCHAR(10);
alter table Patient_Data..tbOutPatientHistory add column Weight VARCHAR(10);

-- The unit's charge allowance and the diet of a stay.
alter table Patient_Data..tbPatient2 add column OkeyDI SMALLINT;
alter table Patient_Data..tbPatient2 add column DietID VARCHAR(10);

create table Build_File..tbCoDiet (
    --@table optional: diets
    DietID VARCHAR(10) NOT NULL PRIMARY KEY,
    Diet VARCHAR(100),
    Remarks VARCHAR(200)
);

-- One row per set of vital signs taken; the ward's nurse-activity lists read them.
create table Station..tbNurseVitalSigns (
    VitalID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    TransDate TIMESTAMP NOT NULL,
    BloodPressure VARCHAR(10),
    Temperature VARCHAR(10),
    PulseRate VARCHAR(10),
    RespiratoryRate VARCHAR(10),
    UserID VARCHAR(20)
);
create index ix_tbNurseVitalSigns_idnum on Station..tbNurseVitalSigns (IdNum, TransDate);

-- Diet orders of a stay, newest last.
create table Station..tbNurseDiet (
    DietOrderID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    HospNum VARCHAR(8),
    DietID VARCHAR(10),
    Remarks VARCHAR(200),
    TransDate TIMESTAMP NOT NULL,
    UserID VARCHAR(60),
    ExtraMeal VARCHAR(1)
);
create index ix_tbNurseDiet_idnum on Station..tbNurseDiet (IdNum);

-- The five allergies the admissions program keeps with the person.
alter table Patient_Data..tbMaster add column Allergy1 VARCHAR(5);
alter table Patient_Data..tbMaster add column Allergy2 VARCHAR(5);
alter table Patient_Data..tbMaster add column Allergy3 VARCHAR(5);
alter table Patient_Data..tbMaster add column Allergy4 VARCHAR(5);
alter table Patient_Data..tbMaster add column Allergy5 VARCHAR(5);

-- The nursing profile of a stay: history codes, brief history and examination notes.
create table Station..tbNurseProfile (
    HospNum VARCHAR(8) NOT NULL,
    IDNum VARCHAR(10) NOT NULL,
    briefhistory TEXT, PEskin TEXT, PEheadneck TEXT, PEthorax TEXT, PEabdomen TEXT, PEextremeties TEXT,
    PElympnodes TEXT, PEgenitalia TEXT, PErectal TEXT, PEneurological TEXT,
    PH1 VARCHAR(2), PH2 VARCHAR(2), PH3 VARCHAR(2), PH4 VARCHAR(2),
    PSH1 VARCHAR(2), PSH2 VARCHAR(2), PSH3 VARCHAR(2),
    FH1 VARCHAR(2), FH2 VARCHAR(2), FH3 VARCHAR(2), FH4 VARCHAR(2),
    TransDate TIMESTAMP,
    UserID VARCHAR(20),
    FMOthers TEXT,
    OtherPE TEXT,
    PRIMARY KEY (HospNum, IDNum)
);

-- A person's allergies beyond the five of the master file.
create table Patient_Data..tbMasterAllergies (
    HospNum VARCHAR(8) NOT NULL PRIMARY KEY,
    AllergyID1 VARCHAR(5), AllergyID2 VARCHAR(5), AllergyID3 VARCHAR(5), AllergyID4 VARCHAR(5),
    AllergyID5 VARCHAR(5), AllergyID6 VARCHAR(5), AllergyID7 VARCHAR(5), AllergyID8 VARCHAR(5),
    AllergyID9 VARCHAR(5), AllergyID10 VARCHAR(5), AllergyID11 VARCHAR(5), AllergyID12 VARCHAR(5),
    Others TEXT
);

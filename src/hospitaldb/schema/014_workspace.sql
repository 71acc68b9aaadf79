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
    UserID VARCHAR(20)
);
create index ix_tbNurseDiet_idnum on Station..tbNurseDiet (IdNum);

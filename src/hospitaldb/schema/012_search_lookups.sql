-- What the pick lists read beyond the registration records: the unit's dialysis
-- machines and the hospital's outpatient consultations.

-- The unit's dialysis machines; Status 'A' is a machine in use, 'I' one set aside.
create table HemoDialysis..tbHemoMachine (
    --@table optional: the unit's dialysis machines
    --@column Code: the machine's code
    Code VARCHAR(10) NOT NULL PRIMARY KEY,
    --@column Description: its description
    Description VARCHAR(100) NOT NULL,
    Status VARCHAR(1)
);
create index ix_tbHemoMachine_description on HemoDialysis..tbHemoMachine (Description);

-- A person's consultations at the hospital's clinics, one row each.
create table Patient_Data..tbConsultation (
    ConsultID AUTOID,
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10),
    ConsultDate TIMESTAMP NOT NULL,
    DoctorID VARCHAR(10),
    Complaints VARCHAR(200),
    Diagnosis VARCHAR(200),
    Remarks VARCHAR(200)
);
create index ix_tbConsultation_hospnum on Patient_Data..tbConsultation (HospNum, ConsultDate);

-- What the report range window's reports read beyond the earlier steps: the
-- log book's full line as the charge posting and the request windows write it,
-- the cashier's assessments and the patients' certificate notes.

-- The log book takes the values of both of its writers: a posted stock line
-- (item, amount, quantity, department, status 'X', user, description, patient
-- type, charge type 'D' or 'P', department label, session text, doctor's name,
-- package, second doctor) and a supply or medicine request (dosage, section,
-- remarks, reasons, station, the two flags and the request number). ExamStatus
-- 'W' marks a line whose dialysis sheet was written.
alter table Hemodialysis..tbhemodialysisLogbook add column ItemID VARCHAR(20);
alter table Hemodialysis..tbhemodialysisLogbook add column RevenueID VARCHAR(5);
alter table Hemodialysis..tbhemodialysisLogbook add column SectionID VARCHAR(10);
alter table Hemodialysis..tbhemodialysisLogbook add column Description VARCHAR(200);
alter table Hemodialysis..tbhemodialysisLogbook add column Quantity NUMERIC(14,2);
alter table Hemodialysis..tbhemodialysisLogbook add column Amount NUMERIC(14,2);
alter table Hemodialysis..tbhemodialysisLogbook add column Dosage VARCHAR(100);
alter table Hemodialysis..tbhemodialysisLogbook add column Status VARCHAR(1);
alter table Hemodialysis..tbhemodialysisLogbook add column ChargeType VARCHAR(1);
alter table Hemodialysis..tbhemodialysisLogbook add column PatientType VARCHAR(1);
alter table Hemodialysis..tbhemodialysisLogbook add column UserID VARCHAR(20);
alter table Hemodialysis..tbhemodialysisLogbook add column DeptLabel VARCHAR(60);
alter table Hemodialysis..tbhemodialysisLogbook add column SessionText VARCHAR(60);
alter table Hemodialysis..tbhemodialysisLogbook add column RequestDoctorName VARCHAR(100);
alter table Hemodialysis..tbhemodialysisLogbook add column PackageID VARCHAR(20);
alter table Hemodialysis..tbhemodialysisLogbook add column DoctorID2 VARCHAR(10);
alter table Hemodialysis..tbhemodialysisLogbook add column Extra VARCHAR(60);
alter table Hemodialysis..tbhemodialysisLogbook add column Remarks VARCHAR(200);
alter table Hemodialysis..tbhemodialysisLogbook add column Reasons VARCHAR(200);
alter table Hemodialysis..tbhemodialysisLogbook add column StationID VARCHAR(10);
alter table Hemodialysis..tbhemodialysisLogbook add column StatFlag VARCHAR(20);
alter table Hemodialysis..tbhemodialysisLogbook add column FlagValue VARCHAR(60);
alter table Hemodialysis..tbhemodialysisLogbook add column RequestNum VARCHAR(20);
alter table Hemodialysis..tbhemodialysisLogbook add column ExamStatus VARCHAR(1);
create index ix_hemo_logbook_date on Hemodialysis..tbhemodialysisLogbook (TransDate);

-- The cashier's assessment lines, one per line of an assessment (RefNum, the
-- assessment number), with the remark of the assessment and its time. An
-- assessment is unpaid while Billing..tbCashCommunication holds no live row
-- (Status other than 'C') for its RefNum.
create table Billing..tbCashAssessment (
    AssessmentID AUTOID,
    RefNum VARCHAR(20) NOT NULL,
    PatientName VARCHAR(150),
    ItemID VARCHAR(20),
    RevenueID VARCHAR(5),
    Quantity NUMERIC(14,2),
    Amount NUMERIC(14,2),
    SlipType VARCHAR(5),
    UserID VARCHAR(20),
    IdNum VARCHAR(10),
    HospNum VARCHAR(8),
    DoctorID VARCHAR(10),
    DoctorName VARCHAR(100),
    SpecimenID VARCHAR(20),
    PackageCode VARCHAR(20),
    Remarks VARCHAR(200),
    TransDate TIMESTAMP
);
create index ix_cashassessment_refnum on Billing..tbCashAssessment (RefNum);
create index ix_cashassessment_date on Billing..tbCashAssessment (TransDate);

-- The certificate notes of a patient, by hospital number.
create table HemoDialysis..tbHemoCertificate (
    CertificateID AUTOID,
    Hospnum VARCHAR(8) NOT NULL,
    Remarks VARCHAR(500)
);
create index ix_hemocertificate_hospnum on HemoDialysis..tbHemoCertificate (Hospnum);

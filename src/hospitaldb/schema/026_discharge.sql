-- The nurse's discharge order and the notice that Billing and the unit follow:
-- one row per stay in tbKidneyDischargeNotice. RecordStatus 'S' is a saved
-- order the nurse may still change, 'F' the final one, 'Y' one that Billing has
-- taken up; DischargeNurse is the user who sent it. ClearDate, UserId and
-- ClearRemarks record who cleared the patient for discharge.
alter table Hemodialysis..tbKidneyDischargeNotice add column HospNum VARCHAR(8);
alter table Hemodialysis..tbKidneyDischargeNotice add column PatientName VARCHAR(120);
alter table Hemodialysis..tbKidneyDischargeNotice add column DischargeNurse VARCHAR(20);
alter table Hemodialysis..tbKidneyDischargeNotice add column OrderedDate TIMESTAMP;
alter table Hemodialysis..tbKidneyDischargeNotice add column BillUpTo TIMESTAMP;
alter table Hemodialysis..tbKidneyDischargeNotice add column OperationDate TIMESTAMP;
alter table Hemodialysis..tbKidneyDischargeNotice add column FinalDiagnosis TEXT;
alter table Hemodialysis..tbKidneyDischargeNotice add column Procedures TEXT;
alter table Hemodialysis..tbKidneyDischargeNotice add column MedicalFees TEXT;
alter table Hemodialysis..tbKidneyDischargeNotice add column Remarks TEXT;
alter table Hemodialysis..tbKidneyDischargeNotice add column RecordStatus VARCHAR(1);
alter table Hemodialysis..tbKidneyDischargeNotice add column UserId VARCHAR(20);
alter table Hemodialysis..tbKidneyDischargeNotice add column ClearRemarks TEXT;

-- How the unit discharged a stay, on its registration: who, the result, the
-- disposition, the manner ('1' wheel chair ... '6' against advice), remarks,
-- where to when transferred, and the time of death when the patient died.
alter table Hemodialysis..tbHemoMaster add column DischargeUserID VARCHAR(20);
alter table Hemodialysis..tbHemoMaster add column ResultID VARCHAR(5);
alter table Hemodialysis..tbHemoMaster add column DispositionID VARCHAR(5);
alter table Hemodialysis..tbHemoMaster add column MannerOfDischarge VARCHAR(1);
alter table Hemodialysis..tbHemoMaster add column DischargeRemarks TEXT;
alter table Hemodialysis..tbHemoMaster add column TransferTo VARCHAR(60);
alter table Hemodialysis..tbHemoMaster add column DeathDate TIMESTAMP;

-- The results and dispositions of a stay that the discharge offers (Status 1).
create table Patient_Data..tbAdmResult (
    ResultID VARCHAR(5) NOT NULL PRIMARY KEY,
    Result VARCHAR(40),
    Status SMALLINT
);
insert into Patient_Data..tbAdmResult (ResultID, Result, Status) values ('1', 'Recovered', 1);
insert into Patient_Data..tbAdmResult (ResultID, Result, Status) values ('2', 'Improved', 1);
insert into Patient_Data..tbAdmResult (ResultID, Result, Status) values ('3', 'Unimproved', 1);
insert into Patient_Data..tbAdmResult (ResultID, Result, Status) values ('4', 'Died', 1);
insert into Patient_Data..tbAdmResult (ResultID, Result, Status) values ('5', 'Diagnosis Only', 1);
insert into Patient_Data..tbAdmResult (ResultID, Result, Status) values ('10', 'Non-Treatment', 0);

create table Patient_Data..tbAdmDisposition (
    DispositionID VARCHAR(5) NOT NULL PRIMARY KEY,
    Disposition VARCHAR(40),
    Status SMALLINT
);
insert into Patient_Data..tbAdmDisposition (DispositionID, Disposition, Status) values ('1', 'Discharged', 1);
insert into Patient_Data..tbAdmDisposition (DispositionID, Disposition, Status) values ('2', 'Transferred', 1);
insert into Patient_Data..tbAdmDisposition (DispositionID, Disposition, Status) values ('3', 'Absconded', 1);
insert into Patient_Data..tbAdmDisposition (DispositionID, Disposition, Status) values ('4', 'Expired', 1);
insert into Patient_Data..tbAdmDisposition (DispositionID, Disposition, Status) values ('5', 'DAMA/HAMA', 1);
insert into Patient_Data..tbAdmDisposition (DispositionID, Disposition, Status) values ('6', 'HPR', 1);

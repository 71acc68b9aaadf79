-- The clinical summary of a stay and the diagnosis codes: what the admissions
-- program notes at discharge, the family names kept with the person, and the
-- code table that the diagnosis-code search reads.

-- Admission particulars written at discharge, and the doctor who admitted.
alter table Patient_Data..tbPatient add column AdmittingDr VARCHAR(10);
alter table Patient_Data..tbPatient add column FinalDiagnosis TEXT;
alter table Patient_Data..tbPatient add column Procedures TEXT;

-- The person's family, as the admissions program records them.
alter table Patient_Data..tbMaster2 add column SpouseName VARCHAR(100);
alter table Patient_Data..tbMaster2 add column FatherName VARCHAR(100);
alter table Patient_Data..tbMaster2 add column MotherName VARCHAR(100);

-- Diagnosis codes (ICD-10), searched by code or by words of the description.
create table Build_File..tbCoICDCode (
    --@table optional: diagnosis codes (ICD)
    ICDCode VARCHAR(10) NOT NULL PRIMARY KEY,
    Description VARCHAR(250) NOT NULL
);
create index ix_tbCoICDCode_description on Build_File..tbCoICDCode (Description);

-- Examination requests from the nurse's workspace: the departments' charge
-- allowances of a stay, what a request carries besides its item, the laboratory's
-- stat working rows and request form, and the departments offered for ordering.

-- Per stay, whether each department may charge the account (1) or the account is
-- on cash basis for it (0 or Null).
alter table Patient_Data..tbPatient2 add column Okeylab SMALLINT;
alter table Patient_Data..tbPatient2 add column Okeyxray SMALLINT;
alter table Patient_Data..tbPatient2 add column Okeyultra SMALLINT;
alter table Patient_Data..tbPatient2 add column OkeyPT SMALLINT;
alter table Patient_Data..tbPatient2 add column OkeyCT SMALLINT;
alter table Patient_Data..tbPatient2 add column OkeyRTS SMALLINT;
alter table Patient_Data..tbPatient2 add column OkeyAU SMALLINT;
alter table Patient_Data..tbPatient2 add column OkeyNU SMALLINT;
alter table Patient_Data..tbPatient2 add column OkeyHS SMALLINT;
alter table Patient_Data..tbPatient2 add column okeymri SMALLINT;
alter table Patient_Data..tbPatient2 add column okeymammo SMALLINT;

-- What an examination request carries besides its item: laboratory section and
-- specimen, the reason of the procedure, the stat flag ('Y'), who processed it,
-- its result, and its cancel. A request is pending while RecordStatus is empty,
-- processed at 'P' (resulted once ResultDate is set), cancelled at 'R'.
alter table Station..tbNurseCommunicationFile add column SectionID VARCHAR(5);
alter table Station..tbNurseCommunicationFile add column SpecimenID VARCHAR(10);
alter table Station..tbNurseCommunicationFile add column Reason VARCHAR(200);
alter table Station..tbNurseCommunicationFile add column Stat VARCHAR(1);
alter table Station..tbNurseCommunicationFile add column ProcessedBy VARCHAR(20);
alter table Station..tbNurseCommunicationFile add column ResultDate TIMESTAMP;
alter table Station..tbNurseCommunicationFile add column ResultBy VARCHAR(20);
alter table Station..tbNurseCommunicationFile add column CancelDate TIMESTAMP;
alter table Station..tbNurseCommunicationFile add column CancelledBy VARCHAR(20);

-- The laboratory lines of one save, kept for its request form by the user who
-- validated the save.
create table Station..tbNurse_StatRequest (
    StatRequestID AUTOID,
    UserID VARCHAR(20) NOT NULL,
    IdNum VARCHAR(10),
    RequestNum VARCHAR(20),
    ExamID VARCHAR(20) NOT NULL,
    Quantity NUMERIC(14,2),
    SectionID VARCHAR(5),
    SpecimenID VARCHAR(10),
    Stat VARCHAR(1),
    StationID VARCHAR(5),
    RequestDate TIMESTAMP
);
create index ix_tbNurse_StatRequest_user on Station..tbNurse_StatRequest (UserID, IdNum);

-- The laboratory's request form: the rows of the last save of each user.
create table Laboratory..tbLabRequestForm (
    FormLineID AUTOID,
    Origin VARCHAR(5),
    ExamID VARCHAR(20),
    SpecimenID VARCHAR(10),
    UserID VARCHAR(20) NOT NULL,
    SectionID VARCHAR(5),
    RequestedBy VARCHAR(20),
    Priority VARCHAR(10),
    AccountNum VARCHAR(20),
    RequestNum VARCHAR(20),
    DoctorID VARCHAR(10),
    RequestDate TIMESTAMP,
    EncodedBy VARCHAR(20)
);
create index ix_tbLabRequestForm_user on Laboratory..tbLabRequestForm (UserID);

-- The departments the workspace offers under "Other Departments" ('Y').
--@column ExamRequest: Y when the unit requests its examinations
alter table Build_File..tbCoRevenueCode add column ExamRequest VARCHAR(1);

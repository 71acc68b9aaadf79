-- The dialysis session's tables: the unit's log book, the stored dialysis
-- sheets and their monitoring lines, the patients' dialysis master file, the
-- unit's counters, the summary of medicines, the unit's packages and the
-- cashier's cash transactions.

-- One row per logged charge or request of the unit. RecordStatus 'R' marks an
-- entry whose result (dialysis sheet) was entered; RefNum is the charge slip
-- or request number of the entry.
create table Hemodialysis..tbhemodialysisLogbook (
    LogbookID AUTOID,
    HospNum VARCHAR(8),
    IdNum VARCHAR(10) NOT NULL,
    RefNum VARCHAR(20),
    TransDate TIMESTAMP,
    RoomID VARCHAR(10),
    DoctorID VARCHAR(10),
    RecordStatus VARCHAR(1)
);
create index ix_hemo_logbook_ref on Hemodialysis..tbhemodialysisLogbook (IdNum, RefNum);
create index ix_hemo_logbook_status on Hemodialysis..tbhemodialysisLogbook (RecordStatus);

-- The stored dialysis sheets: one row per dialysis session, keyed by the
-- admission or visit number and the session's request number.
create table Hemodialysis..tbHemodialysisResultEntry (
    ResultEntryID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    RequestNum VARCHAR(20) NOT NULL,
    HospNum VARCHAR(8),
    PatientType VARCHAR(1),
    DialysisNumber VARCHAR(20),
    MachineNumber VARCHAR(20),
    PreviousDryWt VARCHAR(20),
    PreHDWt VARCHAR(20),
    WeightGain VARCHAR(20),
    PostHDWt VARCHAR(20),
    PreHDBP VARCHAR(20),
    PostHDBP VARCHAR(20),
    VascularAccess VARCHAR(100),
    PhysicalFindings TEXT,
    OrderTargetUF VARCHAR(60),
    OrderOthers TEXT,
    Dialyzer VARCHAR(60),
    New VARCHAR(20),
    Reuse VARCHAR(20),
    Heparin VARCHAR(60),
    DialysisBath VARCHAR(60),
    Additives VARCHAR(100),
    Dialysate VARCHAR(60),
    FlowRate VARCHAR(20),
    UserID VARCHAR(20),
    TransDate TIMESTAMP
);
create unique index ux_hemo_resultentry_session on Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum);

-- The monitoring lines of a dialysis session, in the order they were taken.
create table Hemodialysis..tbHemodialysisMonitor (
    MonitorID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    RequestNum VARCHAR(20),
    HospNum VARCHAR(8),
    DialysisTime VARCHAR(20),
    DialysisBP VARCHAR(20),
    DialysisCR VARCHAR(20),
    PressureArterial VARCHAR(20),
    PressureVenous VARCHAR(20),
    BloodFlowRate VARCHAR(20),
    DialysisNP VARCHAR(20),
    DialysisTMP VARCHAR(20),
    AssessmentInterventions TEXT,
    LineNumber VARCHAR(10),
    UserID VARCHAR(20),
    TransDate TIMESTAMP
);
create index ix_hemo_monitor_session on Hemodialysis..tbHemodialysisMonitor (IdNum, RequestNum);

-- A patient's dialysis master file: the dialysis number and file number kept
-- for the hospital number, with the stay that last wrote them.
create table Hemodialysis..tbhemodialysismasterfile (
    HospNum VARCHAR(8) NOT NULL PRIMARY KEY,
    IdNum VARCHAR(10),
    DialysisNumber VARCHAR(20),
    FileNumber VARCHAR(20),
    UpdatedAt TIMESTAMP
);

-- The unit's counters. The row 'UNIT' holds the unit's charge-slip counter
-- (ChargeSlip) and the request counter behind the "KS" numbers (Labnum); each
-- holds the next number to give out and is drawn with one atomic update.
create table Hemodialysis..tbKidneyChargeSlip (
    CounterID VARCHAR(20) NOT NULL PRIMARY KEY,
    EmployeeID VARCHAR(20),
    ChargeSlip BIGINT NOT NULL DEFAULT 1,
    Labnum BIGINT NOT NULL DEFAULT 1
);
insert into Hemodialysis..tbKidneyChargeSlip (CounterID, EmployeeID, ChargeSlip, Labnum) values ('UNIT', NULL, 1, 1);

-- The summary of medicines saved for an admission, one row per line of the
-- nurse's list, numbered from 1.
create table Hemodialysis..tbhemosummarymeds (
    SummaryID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    Medicine VARCHAR(200),
    Quantity VARCHAR(20),
    Dosage VARCHAR(100),
    Frequency VARCHAR(100),
    Remarks VARCHAR(200),
    RowNumber INTEGER NOT NULL,
    SavedAt TIMESTAMP
);
create unique index ux_hemo_summarymeds_row on Hemodialysis..tbhemosummarymeds (IdNum, RowNumber);

-- The unit's packages: one row per item of a package, the package's name,
-- code and amount repeated on every row.
create table Hemodialysis..tbHemoPackage (
    PackageItemID AUTOID,
    PackageCode VARCHAR(20) NOT NULL,
    PackageName VARCHAR(100),
    PackageAmount NUMERIC(14,2),
    RevenueID VARCHAR(5),
    ItemID VARCHAR(20),
    ItemDescription VARCHAR(200),
    Quantity NUMERIC(14,2),
    Amount NUMERIC(14,2)
);
create index ix_hemo_package_code on Hemodialysis..tbHemoPackage (PackageCode);

-- The cashier's cash transactions by reference number. Status 'C' is a
-- cancelled transaction; PatientKind is the kind sent with the cancellation
-- ('B' outpatient or walk-in, 'I' inpatient).
create table Billing..tbCashCommunication (
    RefNum VARCHAR(20) NOT NULL PRIMARY KEY,
    IdNum VARCHAR(10),
    HospNum VARCHAR(8),
    Amount NUMERIC(14,2),
    TransDate TIMESTAMP,
    Status VARCHAR(1),
    PatientKind VARCHAR(1),
    CancelDate TIMESTAMP
);
create index ix_cashcommunication_idnum on Billing..tbCashCommunication (IdNum);

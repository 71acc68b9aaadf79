-- Results of the laboratory, the heart station, rehabilitation medicine, nuclear
-- medicine and the pulmonary laboratory, as those departments' programs keep them,
-- and the work rows that the heart-station prints read.

-- A laboratory request once resulted: the charge slip it came with (Reference)
-- and the moment its results were released.
create table Laboratory..tbLabResultRequest (
    RequestNum VARCHAR(20) NOT NULL PRIMARY KEY,
    Reference VARCHAR(20),
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10) NOT NULL,
    RequestDate TIMESTAMP,
    ResultDate TIMESTAMP,
    PathologistID VARCHAR(10),
    UserID VARCHAR(20)
);
create index ix_tbLabResultRequest_idnum on Laboratory..tbLabResultRequest (IdNum, ResultDate);

-- The examinations of a resulted request, each under its laboratory section.
create table Laboratory..tbLabResultExam (
    RequestNum VARCHAR(20) NOT NULL,
    LabExamID VARCHAR(10) NOT NULL,
    LabExam VARCHAR(100),
    SectionName VARCHAR(60),
    PRIMARY KEY (RequestNum, LabExamID)
);

-- The tests of an examination: the result as released, its unit and normal values,
-- the number behind it (for charts) and the high/low mark.
create table Laboratory..tbLabResultTest (
    LabResultTestID AUTOID,
    RequestNum VARCHAR(20) NOT NULL,
    LabExamID VARCHAR(10) NOT NULL,
    TestID VARCHAR(10) NOT NULL,
    TestName VARCHAR(100),
    LineNo INTEGER,
    Result VARCHAR(60),
    ResultValue NUMERIC(14,4),
    Unit VARCHAR(20),
    NormalValue VARCHAR(60),
    NormalLow NUMERIC(14,4),
    NormalHigh NUMERIC(14,4),
    ResultFlag VARCHAR(1)
);
create index ix_tbLabResultTest_request on Laboratory..tbLabResultTest (RequestNum, LabExamID);
create index ix_tbLabResultTest_test on Laboratory..tbLabResultTest (TestID);

-- Heart-station results; Form tells the report form: A 2D echo, B venous duplex of
-- the lower extremities, C cerebro study, D ECG.
create table HeartStation..tbHSResult (
    RequestNum VARCHAR(20) NOT NULL PRIMARY KEY,
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10) NOT NULL,
    ItemID VARCHAR(20),
    ExamName VARCHAR(100),
    TransDate TIMESTAMP,
    ResultDate TIMESTAMP,
    Form VARCHAR(1),
    AttendingDoctorID VARCHAR(10),
    CardiologistID VARCHAR(10),
    Impression TEXT
);
create index ix_tbHSResult_idnum on HeartStation..tbHSResult (IdNum);

-- The findings of a heart-station result, in the order the form prints them.
create table HeartStation..tbHSResultFinding (
    RequestNum VARCHAR(20) NOT NULL,
    LineNo INTEGER NOT NULL,
    Label VARCHAR(60),
    Finding TEXT,
    PRIMARY KEY (RequestNum, LineNo)
);

-- What a heart-station print shows of the result and the patient, prepared just
-- before it; one row per request number, replaced by each preparation.
create table Station..tbNurseHeartReport (
    RequestNum VARCHAR(20) NOT NULL PRIMARY KEY,
    Form VARCHAR(1),
    ExamName VARCHAR(100),
    TransDate TIMESTAMP,
    ResultDate TIMESTAMP,
    CardiologistID VARCHAR(10),
    CardiologistName VARCHAR(160),
    PatientName VARCHAR(160),
    Age VARCHAR(10),
    Sex VARCHAR(10),
    CivilStatus VARCHAR(30),
    Room VARCHAR(20),
    Address VARCHAR(300),
    Impression TEXT,
    PreparedAt TIMESTAMP
);

-- Rehabilitation medicine: the result, the initial evaluation and the endorsement.
create table Clinical_Area..tbPTResult (
    RefNum VARCHAR(20) NOT NULL PRIMARY KEY,
    RequestNum VARCHAR(20),
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10) NOT NULL,
    ExamName VARCHAR(100),
    ResultDate TIMESTAMP,
    Result TEXT,
    InitialEvaluation TEXT,
    Endorsement TEXT
);
create index ix_tbPTResult_idnum on Clinical_Area..tbPTResult (IdNum);

-- Nuclear medicine (NU) and pulmonary (PU) results with the reading doctor's interpretation.
create table Clinical_Area..tbClinicalResult (
    Department VARCHAR(5) NOT NULL,
    TransNum VARCHAR(20) NOT NULL,
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10) NOT NULL,
    ExamName VARCHAR(100),
    TransDate TIMESTAMP,
    ResultDate TIMESTAMP,
    DoctorID VARCHAR(10),
    Interpretation TEXT,
    PRIMARY KEY (Department, TransNum)
);
create index ix_tbClinicalResult_idnum on Clinical_Area..tbClinicalResult (IdNum, Department);

-- The examination catalogues of the diagnostic departments: one table per
-- department, each exam with its code, name, a rate per price class (A to J),
-- Status ('A' active) and Common ('Y' offered among the common exams of the
-- request lists). The laboratory's table already holds code, name and section.

--@column RateA: the rate of patient class A (RateB to RateJ: classes B to J)
alter table Build_File..tbcoLabExam add column RateA NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateB NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateC NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateD NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateE NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateF NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateG NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateH NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateI NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column RateJ NUMERIC(14,2);
alter table Build_File..tbcoLabExam add column Status VARCHAR(1) DEFAULT 'A';
alter table Build_File..tbcoLabExam add column Common VARCHAR(1) DEFAULT 'N';

create table Build_File..tbcoXrayExam (
    XrayExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    XrayExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

create table Build_File..tbcoUltraExam (
    UltraExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    UltraExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

create table Build_File..tbcoCTExam (
    CTExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    CTExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

create table Build_File..tbcoPTExam (
    PTExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    PTExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

create table Build_File..tbcoRTSExam (
    RTSExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    RTSExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

create table Build_File..tbcoAudioExam (
    AudioExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    AudioExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

create table Build_File..tbcoHSExam (
    HSExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    HSExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

create table Build_File..tbcoNuclearExam (
    NuclearExamID VARCHAR(10) NOT NULL PRIMARY KEY,
    NuclearExam VARCHAR(100),
    RateA NUMERIC(14,2),
    RateB NUMERIC(14,2),
    RateC NUMERIC(14,2),
    RateD NUMERIC(14,2),
    RateE NUMERIC(14,2),
    RateF NUMERIC(14,2),
    RateG NUMERIC(14,2),
    RateH NUMERIC(14,2),
    RateI NUMERIC(14,2),
    RateJ NUMERIC(14,2),
    Status VARCHAR(1) DEFAULT 'A',
    Common VARCHAR(1) DEFAULT 'N'
);

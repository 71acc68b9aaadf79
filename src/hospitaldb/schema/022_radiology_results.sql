-- Results of the radiology sections as the radiology program keeps them: one row per
-- examination read, by section (XR x-ray, UL ultrasound, CT computed tomography).
-- The interpretation is kept as the radiologist typed it, in rich text (RTF).
create table Radiology..tbRadioResult (
    RadioResultID AUTOID,
    RevenueID VARCHAR(5) NOT NULL,
    TransNum VARCHAR(20) NOT NULL,
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10) NOT NULL,
    ItemID VARCHAR(20),
    ExamName VARCHAR(100),
    TransDate TIMESTAMP,
    ResultDate TIMESTAMP,
    RadiologistID VARCHAR(10),
    FilmCount INTEGER,
    Interpretation TEXT,
    UserID VARCHAR(20)
);
create unique index ux_tbRadioResult_trans on Radiology..tbRadioResult (RevenueID, TransNum);
create index ix_tbRadioResult_hospnum on Radiology..tbRadioResult (HospNum, RevenueID);
create index ix_tbRadioResult_idnum on Radiology..tbRadioResult (IdNum, RevenueID);

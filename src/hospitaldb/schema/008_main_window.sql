-- What the main window reads beyond the earlier steps: the departments' charge
-- permissions of a stay (set by Billing) and the discharge notices that the unit
-- follows up.

-- Per stay: whether Billing lets the central supply (Okeycs) and the pharmacy
-- (Okeyph) charge a patient whose account is on a cash basis. No row or Null
-- means not allowed.
create table Patient_Data..tbPatient2 (
    IdNum VARCHAR(10) NOT NULL PRIMARY KEY,
    Okeycs SMALLINT,
    Okeyph SMALLINT
);

-- Discharge notices of the unit's patients, one per stay; open while ClearDate
-- is Null.
create table Hemodialysis..tbKidneyDischargeNotice (
    IdNum VARCHAR(10) NOT NULL PRIMARY KEY,
    NoticeDate TIMESTAMP,
    ClearDate TIMESTAMP
);

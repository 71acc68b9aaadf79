-- What the patient searches read and write beyond the earlier steps: the log
-- of registrations allowed despite an unpaid bill, the charge lines of a stay
-- (the statement of account lists them by department) and the rooms' daily
-- rates. The indexes serve the master patient search and the search by number.

-- One row each time an authorised user lets a patient with an unpaid bill be
-- registered; UserID is the user who was validated for it.
create table Patient_Data..tbAdmitWithBalanceLogs (
    LogID AUTOID,
    HospNum VARCHAR(8) NOT NULL,
    UserID VARCHAR(20) NOT NULL,
    LogDate TIMESTAMP NOT NULL
);
create index ix_tbAdmitWithBalanceLogs_hospnum on Patient_Data..tbAdmitWithBalanceLogs (HospNum);

-- The charges of a stay as billing keeps them, one row per item: the department
-- (RevenueID), the charge slip (RefNum), the quantity and the amount charged.
create table Billing..tbBillDailyBill (
    DailyBillID AUTOID,
    IdNum VARCHAR(10) NOT NULL,
    HospNum VARCHAR(8),
    RevenueID VARCHAR(5) NOT NULL,
    RefNum VARCHAR(20),
    ItemID VARCHAR(20),
    Description VARCHAR(200),
    Quantity NUMERIC(14,2),
    Amount NUMERIC(14,2),
    TransDate TIMESTAMP
);
create index ix_tbBillDailyBill_idnum on Billing..tbBillDailyBill (IdNum, RevenueID);

--@column RoomRate: the room's daily rate
alter table Build_File..tbCoRoom add column RoomRate NUMERIC(14,2);

-- The master search narrows by last name, then by birth date and sex.
create index ix_tbMaster_birthdate on Patient_Data..tbMaster (BirthDate);
create index ix_tbMaster_card on Patient_Data..tbMaster (CardNumber);

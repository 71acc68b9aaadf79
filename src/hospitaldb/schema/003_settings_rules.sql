-- Surcharge and pricing rules: the hospital's holidays, the billing exam
-- listing (which exam prices are fixed) and the outpatient first-visit rates.

-- Holidays. A fixed holiday (isFixed 1) falls on the same month and day every
-- year; any other one only on its HolidayDate.
create table Build_File..tbcoHolidays (
    HolidayID AUTOID,
    HolidayDate DATE NOT NULL,
    HolidayName VARCHAR(100) NOT NULL,
    HolidayGreeting VARCHAR(200) NOT NULL,
    isFixed SMALLINT NOT NULL DEFAULT 0
);
create index ix_tbcoHolidays_date on Build_File..tbcoHolidays (HolidayDate);

-- Exams as billing lists them per department; FixRate 'N' lets the cashier
-- change the price, 'Y' keeps the listed price.
create table Billing..tbBillExamListing (
    RevenueID VARCHAR(10) NOT NULL,
    ItemID VARCHAR(20) NOT NULL,
    ItemName VARCHAR(100),
    FixRate VARCHAR(1),
    PRIMARY KEY (RevenueID, ItemID)
);

-- First-visit rate of an outpatient line by department, item and rate class
-- ('1' regular, '2' the assessment rate class).
create table Patient_Data..tbOPDFirstRate (
    RevenueID VARCHAR(10) NOT NULL,
    ItemID VARCHAR(20) NOT NULL,
    RateClass VARCHAR(1) NOT NULL,
    NewRate NUMERIC(14,2) NOT NULL,
    PRIMARY KEY (RevenueID, ItemID, RateClass)
);

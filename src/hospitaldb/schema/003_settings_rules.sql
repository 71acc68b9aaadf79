-- Surcharge and pricing rules: the hospital's holidays, the billing exam
-- listing (which exam prices are fixed) and the outpatient first-visit rates.

-- Holidays. A fixed holiday (isFixed 1) falls on the same month and day every
-- year; any other one only on its HolidayDate.
create table Build_File..tbcoHolidays (
    --@table optional: the holidays the holiday rate applies on
    --@key HolidayDate
    HolidayID AUTOID,
    --@column HolidayDate: the day (yyyy-mm-dd)
    HolidayDate DATE NOT NULL,
    --@column HolidayName: its name
    HolidayName VARCHAR(100) NOT NULL,
    --@column HolidayGreeting: the greeting the program shows
    HolidayGreeting VARCHAR(200) NOT NULL,
    --@column isFixed: 1 when it comes back on the same day each year
    isFixed SMALLINT NOT NULL DEFAULT 0
);
create index ix_tbcoHolidays_date on Build_File..tbcoHolidays (HolidayDate);

-- Exams as billing lists them per department; FixRate 'N' lets the cashier
-- change the price, 'Y' keeps the listed price.
create table Billing..tbBillExamListing (
    --@table optional: the examinations each department lists for billing
    --@column RevenueID -> Build_File..tbCoRevenueCode.RevenueID: the department
    RevenueID VARCHAR(10) NOT NULL,
    --@column ItemID: the examination's code
    ItemID VARCHAR(20) NOT NULL,
    --@column ItemName: its name
    ItemName VARCHAR(100),
    --@column FixRate: Y when its rate is fixed
    FixRate VARCHAR(1),
    PRIMARY KEY (RevenueID, ItemID)
);

-- First-visit rate of an outpatient line by department, item and rate class
-- ('1' regular, '2' the assessment rate class).
create table Patient_Data..tbOPDFirstRate (
    --@table optional: first-visit rates of outpatients' examinations
    --@column RevenueID -> Build_File..tbCoRevenueCode.RevenueID: the department
    RevenueID VARCHAR(10) NOT NULL,
    --@column ItemID: the examination's code
    ItemID VARCHAR(20) NOT NULL,
    --@column RateClass: 1 the regular first-visit rate, 2 the assessment rate
    RateClass VARCHAR(1) NOT NULL,
    --@column NewRate: the rate
    NewRate NUMERIC(14,2) NOT NULL,
    PRIMARY KEY (RevenueID, ItemID, RateClass)
);

-- The hospital's patient master file, admissions, outpatient visits and the
-- unit's registration, its price lists and its stock: the tables that the unit's
-- reports (data sheet, price list, stock on hand) read and that registration,
-- charging and the requests write.

-- One row per person. BirthDate is a date; Age is the text the registration keeps.
create table Patient_Data..tbMaster (
    HospNum VARCHAR(8) NOT NULL PRIMARY KEY,
    LastName VARCHAR(50),
    FirstName VARCHAR(50),
    MiddleName VARCHAR(50),
    Sex VARCHAR(1),
    CivilStatus VARCHAR(20),
    BirthDate DATE,
    Age VARCHAR(10),
    HouseStreet VARCHAR(100),
    Barangay VARCHAR(100),
    Town VARCHAR(60),
    Province VARCHAR(60),
    ZipCode VARCHAR(10),
    Cellnum VARCHAR(30),
    Telnum VARCHAR(30),
    Email VARCHAR(100),
    Occupation VARCHAR(60),
    AccountNum VARCHAR(20),
    PWDID VARCHAR(30),
    CardNumber VARCHAR(30),
    SeniorCitizen SMALLINT DEFAULT 0
);

create index ix_tbMaster_name on Patient_Data..tbMaster (LastName, FirstName);

-- Inpatient admissions; the admission number is made of digits.
-- RecordStatus 'R' is a revoked admission, ResultID '4' a deceased patient.
create table Patient_Data..tbPatient (
    IdNum VARCHAR(10) NOT NULL PRIMARY KEY,
    HospNum VARCHAR(8) NOT NULL,
    AccountNum VARCHAR(20),
    AdmDate TIMESTAMP,
    DcrDate TIMESTAMP,
    BillingDate TIMESTAMP,
    RoomID VARCHAR(10),
    AttendingDr1 VARCHAR(10),
    RecordStatus VARCHAR(1),
    ResultID VARCHAR(2),
    UserID VARCHAR(20),
    isHemoDialysis SMALLINT DEFAULT 0,
    Latecharges SMALLINT DEFAULT 0,
    PharmaSeniorDiscounted SMALLINT DEFAULT 0
);

create index ix_tbPatient_hospnum on Patient_Data..tbPatient (HospNum);

-- Outpatient visits; the visit number ends in "B". OPDStatus 'H' is a visit the
-- unit made, 'R' a revoked one.
create table Patient_Data..tbOutPatient (
    IdNum VARCHAR(10) NOT NULL PRIMARY KEY,
    HospNum VARCHAR(8) NOT NULL,
    AccountNum VARCHAR(20),
    AdmDate TIMESTAMP,
    DcrDate TIMESTAMP,
    BillingDate TIMESTAMP,
    UserID VARCHAR(20),
    isHemodialysis SMALLINT DEFAULT 0,
    DoctorID1 VARCHAR(10),
    OPDStatus VARCHAR(1),
    PatientType VARCHAR(1),
    HemoNum VARCHAR(10),
    Age VARCHAR(10),
    ERNUM VARCHAR(10),
    Latecharges SMALLINT DEFAULT 0
);

create index ix_tbOutPatient_hospnum on Patient_Data..tbOutPatient (HospNum);

-- The unit's registration of a stay: one row per dialysis number (HemoNum, digits).
-- PatientType 'I', 'O' or 'C' (cash); OpdStatus 'R' is a revoked registration.
create table Hemodialysis..tbHemoMaster (
    HemoNum VARCHAR(10) NOT NULL PRIMARY KEY,
    HospNum VARCHAR(8) NOT NULL,
    IdNum VARCHAR(10) NOT NULL,
    AdmDate TIMESTAMP,
    DcrDate TIMESTAMP,
    BillingDate TIMESTAMP,
    AccountNum VARCHAR(20),
    AccountType VARCHAR(1),
    PatientType VARCHAR(1),
    UserID VARCHAR(20),
    DoctorID VARCHAR(10),
    ChiefComplaints TEXT,
    History TEXT,
    PE TEXT,
    Diagnosis TEXT,
    Medication TEXT,
    isHemoRegister VARCHAR(1),
    OpdStatus VARCHAR(1),
    RevokeUserName VARCHAR(60),
    RevokeDate TIMESTAMP,
    PWDID VARCHAR(30),
    PWDExpiry DATE,
    Claimant VARCHAR(1),
    PHICID VARCHAR(30),
    MedTypeID VARCHAR(10),
    MedType VARCHAR(60)
);

create index ix_tbHemoMaster_idnum on Hemodialysis..tbHemoMaster (IdNum);
create index ix_tbHemoMaster_hospnum on Hemodialysis..tbHemoMaster (HospNum);

-- Doctors and the companies (HMOs, employers) that carry patients' accounts.
create table Build_File..tbCoDoctor (
    --@table master: the hospital's doctors
    --@column DoctorID: the doctor's code
    DoctorID VARCHAR(10) NOT NULL PRIMARY KEY,
    --@column LastName: last name
    LastName VARCHAR(50),
    --@column FirstName: first name
    FirstName VARCHAR(50),
    --@column MiddleName: middle name
    MiddleName VARCHAR(50),
    --@column Specialty: specialty
    Specialty VARCHAR(60)
);

create table Build_File..tbCoCompany (
    --@table optional: companies and HMOs that pay for patients
    --@column AccountNum: the company's account number
    AccountNum VARCHAR(20) NOT NULL PRIMARY KEY,
    --@column Company: its name
    Company VARCHAR(100),
    --@column MarkupIn: markup on inpatients' charges, in per cent
    MarkupIn NUMERIC(9,2),
    --@column MarkupOut: markup on outpatients' charges, in per cent
    MarkupOut NUMERIC(9,2)
);

-- Revenue (department) codes. KidneyActive 'Y' marks the unit's departments; a
-- department with a LocationID charges stock from that location.
create table Build_File..tbCoRevenueCode (
    --@table master: the hospital's revenue codes: the departments a charge goes to
    --@column RevenueID: the department's revenue code
    RevenueID VARCHAR(5) NOT NULL PRIMARY KEY,
    --@column ItemName: the department's name
    ItemName VARCHAR(60),
    --@column KidneyActive: Y when the unit charges to it
    KidneyActive VARCHAR(1),
    --@column LocationID: the stock location it issues from (for stock departments)
    LocationID VARCHAR(5),
    --@column StockCardRevenueID: the revenue code its stock card lines carry
    StockCardRevenueID VARCHAR(5)
);

-- Services ("other revenues") by department (OtherSectionID) and code, with a
-- rate per price class (A to K), HMO rates and the intensive-care rate.
-- Fixrate 'Y' is a fixed rate; Unrestricted 0 is a restricted service.
create table Build_File..tbCoOtherRevenue (
    --@table master: the examinations and services of each department, with their rates
    --@key OtherSectionID, OtherRevenueID
    --@column OtherSectionID -> Build_File..tbCoRevenueCode.RevenueID: the department
    OtherSectionID VARCHAR(5) NOT NULL,
    --@column OtherRevenueID: the examination's code
    OtherRevenueID VARCHAR(10) NOT NULL,
    --@column OtherRevenue: its name
    OtherRevenue VARCHAR(100),
    --@column Fixrate: Y when its rate cannot be changed at charging
    Fixrate VARCHAR(1),
    --@column Unrestricted: 1 when every patient may have it
    Unrestricted SMALLINT DEFAULT 1,
    --@column RateA: the rate of patient class A (RateB to RateK: classes B to K)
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
    RateK NUMERIC(14,2),
    --@column HMORateA: the HMO's rate of class A (HMORateB to HMORATEK alike)
    HMORateA NUMERIC(14,2),
    HMORateB NUMERIC(14,2),
    HMORateC NUMERIC(14,2),
    HMORateD NUMERIC(14,2),
    HMORateE NUMERIC(14,2),
    HMORATEF NUMERIC(14,2),
    HMORateG NUMERIC(14,2),
    HMORateH NUMERIC(14,2),
    HMORateI NUMERIC(14,2),
    HMORateJ NUMERIC(14,2),
    HMORATEK NUMERIC(14,2),
    --@column HMOICURATE: the HMO's rate in intensive care
    HMOICURATE NUMERIC(14,2),
    --@column icurate: the rate in intensive care
    icurate NUMERIC(14,2)
);

create unique index ux_tbCoOtherRevenue on Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID);

-- Stock locations ("20" pharmacy, "21" central supply); InventoryType 'C' or 'P'.
create table Inventory..tbInvLocation (
    --@table master: the hospital's stock locations (pharmacy, central supply room)
    --@column LocationID: the location's code
    LocationID VARCHAR(5) NOT NULL PRIMARY KEY,
    --@column LocationName: its name
    LocationName VARCHAR(60),
    InventoryType VARCHAR(1)
);

-- Medicines and supplies. Status other than 0 is an inactive item.
create table Inventory..tbInvMaster (
    --@table master: the hospital's stock items: medicines and supplies
    --@column ItemID: the item's code
    ItemID VARCHAR(20) NOT NULL PRIMARY KEY,
    --@column DrugName: the name on requests and slips
    DrugName VARCHAR(100),
    --@column Description: its longer description
    Description VARCHAR(200),
    --@column GenericName: its generic name
    GenericName VARCHAR(100),
    --@column ClassificationCode: its drug class's code
    ClassificationCode VARCHAR(5),
    --@column Classification: its drug class
    Classification VARCHAR(60),
    --@column Unit: the unit it is issued in
    Unit VARCHAR(20),
    InventoryType VARCHAR(2),
    --@column isVATExempt: 1 when sold without VAT
    isVATExempt SMALLINT DEFAULT 0,
    Status SMALLINT DEFAULT 0
);

create index ix_tbInvMaster_name on Inventory..tbInvMaster (DrugName);

-- Stock on hand and prices of an item at a location.
create table Inventory..tbinvent (
    --@table master: each stock item's quantity on hand and prices at each location
    --@key ItemID, LocationID
    --@column ItemID -> Inventory..tbInvMaster.ItemID: the item
    ItemID VARCHAR(20) NOT NULL,
    --@column LocationID -> Inventory..tbInvLocation.LocationID: the location
    LocationID VARCHAR(5) NOT NULL,
    --@column OnHand: the quantity on hand there
    OnHand NUMERIC(14,2) DEFAULT 0,
    --@column UnitCost: the cost of one unit
    UnitCost NUMERIC(14,2),
    --@column SellingPriceIn: the price of one unit to an inpatient
    SellingPriceIn NUMERIC(14,2),
    --@column SellingPriceOut: the price of one unit to an outpatient
    SellingPriceOut NUMERIC(14,2)
);

create unique index ux_tbinvent on Inventory..tbinvent (ItemID, LocationID);

-- Stock movements: one row per issue, return, adjustment or reversal. Quantity
-- and Amount are negative for a return or reversal. RefNum is the charge slip;
-- PackageID marks a movement made for a package.
create table Inventory..tbInvStockCard (
    StockCardID AUTOID,
    HospNum VARCHAR(8),
    IdNum VARCHAR(10),
    ItemID VARCHAR(20) NOT NULL,
    TransDate TIMESTAMP,
    RefNum VARCHAR(20),
    Quantity NUMERIC(14,2),
    QtyIssued NUMERIC(14,2),
    Amount NUMERIC(14,2),
    UserID VARCHAR(20),
    Dosage VARCHAR(60),
    DoctorID VARCHAR(10),
    LocationID VARCHAR(5),
    RoomID VARCHAR(10),
    InventoryType VARCHAR(2),
    StockCardRevenueID VARCHAR(5),
    TransType VARCHAR(1),
    PatientType VARCHAR(1),
    CreditMemoNum VARCHAR(20),
    PackageID VARCHAR(20),
    Remarks VARCHAR(200)
);

create index ix_tbInvStockCard_item on Inventory..tbInvStockCard (ItemID, RefNum);
create index ix_tbInvStockCard_memo on Inventory..tbInvStockCard (CreditMemoNum);
create index ix_tbInvStockCard_idnum on Inventory..tbInvStockCard (IdNum);

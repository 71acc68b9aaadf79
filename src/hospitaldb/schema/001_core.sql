-- Core tables: the hospital row, the unit's settings, employees and their
-- access codes, the unit's rights and login records, and the schema version.

create table Hemodialysis..tbSchemaVersion (
    Version INTEGER NOT NULL PRIMARY KEY,
    StepName VARCHAR(100) NOT NULL,
    AppliedAt TIMESTAMP NOT NULL
);

-- One row: the hospital's name, site code and switches. OPDPassword is the
-- Argon2id hash of the supervisor password, never the password itself.
create table Patient_Data..tbHospitalInfo (
    Company VARCHAR(100),
    Address1 VARCHAR(200),
    Address2 VARCHAR(200),
    TinNo VARCHAR(30),
    PhoneNum VARCHAR(50),
    ClientName VARCHAR(20),
    IsAllowWalkinEntry SMALLINT DEFAULT 0,
    scdgetipdprice VARCHAR(10),
    ByGeneric SMALLINT DEFAULT 0,
    isAllowClinicalHmoRate SMALLINT,
    ExDiscCashSupply SMALLINT DEFAULT 0,
    AllowZeroOnHand SMALLINT DEFAULT 0,
    AllowPriceChange SMALLINT DEFAULT 0,
    CompanyMarkup SMALLINT DEFAULT 0,
    isPharmaOptDiscountType SMALLINT DEFAULT 0,
    isValidateCardNumber SMALLINT DEFAULT 0,
    isMarkUpGroup SMALLINT DEFAULT 0,
    isEmpOutPrice SMALLINT DEFAULT 0,
    OPDPassword TEXT,
    dtWeekendStartMarkup VARCHAR(8),
    dtWeekendEndMarkup VARCHAR(8)
);

-- One row: the unit's switches, markup switches and surcharge percentages.
create table Hemodialysis..tbHemo_settings (
    IsAllowAssessmentRateG SMALLINT DEFAULT 0,
    IsAllowHMORate SMALLINT DEFAULT 0,
    IsAllowERRate SMALLINT DEFAULT 0,
    allowhmosocializedpricing SMALLINT DEFAULT 0,
    AllowPackageChecking SMALLINT DEFAULT 0,
    IsAllowHmoPriceToAllpatients SMALLINT DEFAULT 0,
    AllowToDischargePatients SMALLINT DEFAULT 0,
    AllowToRegisterOPD SMALLINT DEFAULT 0,
    AllowToRegisterIPD SMALLINT DEFAULT 0,
    ActivatePNF SMALLINT DEFAULT 0,
    isForBIR SMALLINT DEFAULT 0,
    isAllowCancelBatchPackage SMALLINT DEFAULT 0,
    TreatmentSheetVersion INTEGER DEFAULT 0,
    AllowInOutDischarge SMALLINT DEFAULT 0,
    AllowRegisterExistingPatient SMALLINT DEFAULT 0,
    AllowZeroOnHand SMALLINT DEFAULT 0,
    isAllowPostChargePersonalAccount SMALLINT DEFAULT 0,
    isAllowAfterFivePMRate SMALLINT DEFAULT 0,
    isAllowHolidayRate SMALLINT DEFAULT 0,
    isAllowNewHemoStatRate SMALLINT DEFAULT 0,
    isAllowWeekendRate SMALLINT DEFAULT 0,
    isAllowAfterFiveLabChemOnly SMALLINT DEFAULT 0,
    isAllowAfterFiveAllRevenues SMALLINT DEFAULT 0,
    isAssesmentMarkUp SMALLINT DEFAULT 0,
    isPostChargeMarkUp SMALLINT DEFAULT 0,
    isAllowafter11amMarkup SMALLINT DEFAULT 0,
    isAllowOFWRate SMALLINT DEFAULT 0,
    IsAllowOPDShowLabSpecimen SMALLINT DEFAULT 0,
    isAllowSocializedPricingForstocks SMALLINT DEFAULT 0,
    HolidayRate NUMERIC(7,2) DEFAULT 0,
    AfterFivePmRate NUMERIC(7,2) DEFAULT 0,
    WeekendRate NUMERIC(7,2) DEFAULT 0,
    HolidayAndWeekend NUMERIC(7,2) DEFAULT 0,
    HolidayAndAfterFivePmRate NUMERIC(7,2) DEFAULT 0,
    WeekendAfterFive NUMERIC(7,2) DEFAULT 0,
    MaxMarkupRate NUMERIC(7,2) DEFAULT 0,
    dtWeekendStartMarkup VARCHAR(8),
    dtWeekendEndMarkup VARCHAR(8)
);

-- One row: the kidney service's own switches and codes.
create table Hemodialysis..tbKidneySettings (
    HemoPackageId VARCHAR(20),
    ShowPackagedetail VARCHAR(10),
    EnableAssessment SMALLINT DEFAULT 0,
    AllowEditAmount SMALLINT DEFAULT 0,
    AllowRegisterPatient SMALLINT DEFAULT 0,
    AllowPrintRequestForm SMALLINT DEFAULT 0,
    RevenueID VARCHAR(10),
    isAllowPostChargePersonalAccount SMALLINT DEFAULT 0,
    ChargeslipSuffix VARCHAR(5),
    TreatmentSheetVersion INTEGER
);

-- An employee's rights in the unit, one row per employee.
create table Hemodialysis..tbHemoUserSetting (
    EmpID VARCHAR(20) NOT NULL PRIMARY KEY,
    isRegister SMALLINT DEFAULT 0,
    isCashAssessment SMALLINT DEFAULT 0,
    isNurseActivity SMALLINT DEFAULT 0,
    isPostCharge SMALLINT DEFAULT 0,
    isCSRReqeust SMALLINT DEFAULT 0,
    isPHRequest SMALLINT DEFAULT 0,
    isMaintenance SMALLINT DEFAULT 0,
    isReports SMALLINT DEFAULT 0,
    isReceivableEntry SMALLINT DEFAULT 0,
    isRevokeRegister SMALLINT DEFAULT 0,
    isPatientLedger SMALLINT DEFAULT 0,
    isCancelCharges SMALLINT DEFAULT 0,
    isEditRegister SMALLINT DEFAULT 0,
    isAllowReturnPostMedicineSupplies SMALLINT DEFAULT 0
);

-- One row per sign-in; open while LogOutDate is null. The sequence is the
-- auto key, so two workstations signing in together never share one.
create table Hemodialysis..tbHemo_UserLogin (
    logsequence AUTOID,
    EmployeeID VARCHAR(20) NOT NULL,
    LoginDate TIMESTAMP NOT NULL,
    LogOutDate TIMESTAMP,
    Remarks TEXT,
    LoginExtra VARCHAR(100)
);
create index ix_hemo_userlogin_open on Hemodialysis..tbHemo_UserLogin (EmployeeID, LogOutDate);

-- Employees and their access codes. AccessCode is the Argon2id hash of the
-- enciphered code, never the code itself.
create table Password..tbPasswordMaster (
    EmployeeID VARCHAR(20) NOT NULL PRIMARY KEY,
    LastName VARCHAR(50),
    FirstName VARCHAR(50),
    MiddleName VARCHAR(50),
    AccessCode TEXT
);
create index ix_password_master_lastname on Password..tbPasswordMaster (LastName);

create table Password..tbPasswordMain (
    EmployeeID VARCHAR(20) NOT NULL PRIMARY KEY,
    LastName VARCHAR(50),
    FirstName VARCHAR(50),
    MiddleName VARCHAR(50),
    OriginalDepartment VARCHAR(10)
);
create index ix_password_main_department on Password..tbPasswordMain (OriginalDepartment, LastName);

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
    --@table switches: the unit's switches, markups and surcharge percentages
    --@column IsAllowAssessmentRateG {0|1}
    IsAllowAssessmentRateG SMALLINT DEFAULT 0,
    --@column IsAllowHMORate {0|1}: 1 to charge HMO patients the HMO rates
    IsAllowHMORate SMALLINT DEFAULT 0,
    --@column IsAllowERRate {0|1}
    IsAllowERRate SMALLINT DEFAULT 0,
    --@column allowhmosocializedpricing {0|1}
    allowhmosocializedpricing SMALLINT DEFAULT 0,
    --@column AllowPackageChecking {0|1}: 1 to check a package's lines at charging
    AllowPackageChecking SMALLINT DEFAULT 0,
    --@column IsAllowHmoPriceToAllpatients {0|1}
    IsAllowHmoPriceToAllpatients SMALLINT DEFAULT 0,
    --@column AllowToDischargePatients {0|1}: 1 to let the unit discharge its patients
    AllowToDischargePatients SMALLINT DEFAULT 0,
    --@column AllowToRegisterOPD (needed) {0|1}: 1 to let the unit register outpatients
    AllowToRegisterOPD SMALLINT DEFAULT 0,
    --@column AllowToRegisterIPD {0|1}: 1 to let the unit register inpatients
    AllowToRegisterIPD SMALLINT DEFAULT 0,
    --@column ActivatePNF {0|1}
    ActivatePNF SMALLINT DEFAULT 0,
    --@column isForBIR {0|1}
    isForBIR SMALLINT DEFAULT 0,
    --@column isAllowCancelBatchPackage {0|1}
    isAllowCancelBatchPackage SMALLINT DEFAULT 0,
    --@column TreatmentSheetVersion {0|1}: the treatment sheet's version (0 the first form, 1 the second)
    TreatmentSheetVersion INTEGER DEFAULT 0,
    --@column AllowInOutDischarge {0|1}
    AllowInOutDischarge SMALLINT DEFAULT 0,
    --@column AllowRegisterExistingPatient {0|1}: 1 to let a patient already registered elsewhere be registered here
    AllowRegisterExistingPatient SMALLINT DEFAULT 0,
    --@column AllowZeroOnHand {0|1}: 1 to let an item be charged with none on hand
    AllowZeroOnHand SMALLINT DEFAULT 0,
    --@column isAllowPostChargePersonalAccount {0|1}
    isAllowPostChargePersonalAccount SMALLINT DEFAULT 0,
    --@column isAllowAfterFivePMRate {0|1}: 1 to add the after-five surcharge (AfterFivePmRate)
    isAllowAfterFivePMRate SMALLINT DEFAULT 0,
    --@column isAllowHolidayRate {0|1}: 1 to add the holiday surcharge (HolidayRate)
    isAllowHolidayRate SMALLINT DEFAULT 0,
    --@column isAllowNewHemoStatRate {0|1}
    isAllowNewHemoStatRate SMALLINT DEFAULT 0,
    --@column isAllowWeekendRate {0|1}: 1 to add the weekend surcharge (WeekendRate)
    isAllowWeekendRate SMALLINT DEFAULT 0,
    --@column isAllowAfterFiveLabChemOnly {0|1}
    isAllowAfterFiveLabChemOnly SMALLINT DEFAULT 0,
    --@column isAllowAfterFiveAllRevenues {0|1}
    isAllowAfterFiveAllRevenues SMALLINT DEFAULT 0,
    --@column isAssesmentMarkUp {0|1}
    isAssesmentMarkUp SMALLINT DEFAULT 0,
    --@column isPostChargeMarkUp {0|1}
    isPostChargeMarkUp SMALLINT DEFAULT 0,
    --@column isAllowafter11amMarkup {0|1}
    isAllowafter11amMarkup SMALLINT DEFAULT 0,
    --@column isAllowOFWRate {0|1}
    isAllowOFWRate SMALLINT DEFAULT 0,
    --@column IsAllowOPDShowLabSpecimen {0|1}
    IsAllowOPDShowLabSpecimen SMALLINT DEFAULT 0,
    --@column isAllowSocializedPricingForstocks {0|1}
    isAllowSocializedPricingForstocks SMALLINT DEFAULT 0,
    --@column HolidayRate {0..100}: the holiday surcharge, in per cent
    HolidayRate NUMERIC(7,2) DEFAULT 0,
    --@column AfterFivePmRate {0..100}: the after-five surcharge, in per cent
    AfterFivePmRate NUMERIC(7,2) DEFAULT 0,
    --@column WeekendRate {0..100}: the weekend surcharge, in per cent
    WeekendRate NUMERIC(7,2) DEFAULT 0,
    --@column HolidayAndWeekend {0..100}: the surcharge on a holiday in the weekend window, in per cent
    HolidayAndWeekend NUMERIC(7,2) DEFAULT 0,
    --@column HolidayAndAfterFivePmRate {0..100}: the surcharge on a holiday after five, in per cent
    HolidayAndAfterFivePmRate NUMERIC(7,2) DEFAULT 0,
    --@column WeekendAfterFive {0..100}: the surcharge in the weekend window after five, in per cent
    WeekendAfterFive NUMERIC(7,2) DEFAULT 0,
    --@column MaxMarkupRate {0..100}: the highest markup, in per cent
    MaxMarkupRate NUMERIC(7,2) DEFAULT 0,
    --@column dtWeekendStartMarkup {hh:mm}: when the weekend surcharge starts
    dtWeekendStartMarkup VARCHAR(8),
    --@column dtWeekendEndMarkup {hh:mm}: when it ends
    dtWeekendEndMarkup VARCHAR(8)
);

-- One row: the kidney service's own switches and codes.
create table Hemodialysis..tbKidneySettings (
    --@table switches: the kidney service's own switches and codes
    --@column HemoPackageId (needed) -> Build_File..tbCoPackage.PackageCode: the package charged for a dialysis session
    HemoPackageId VARCHAR(20),
    --@column ShowPackagedetail {0|1}: 1 to show a package's lines when it is charged
    ShowPackagedetail VARCHAR(10),
    --@column EnableAssessment {0|1}: 1 to let the unit make cash assessments
    EnableAssessment SMALLINT DEFAULT 0,
    --@column AllowEditAmount {0|1}: 1 to let the amount of a charge line be changed
    AllowEditAmount SMALLINT DEFAULT 0,
    --@column AllowRegisterPatient (needed) {0|1}: 1 to let the unit register patients (New Registration in the patient search)
    AllowRegisterPatient SMALLINT DEFAULT 0,
    --@column AllowPrintRequestForm {0|1}: 1 to print a request form with each supply request
    AllowPrintRequestForm SMALLINT DEFAULT 0,
    --@column RevenueID (needed) -> Build_File..tbCoRevenueCode.RevenueID: the unit's own revenue code
    RevenueID VARCHAR(10),
    --@column isAllowPostChargePersonalAccount {0|1}: 1 to let charges go to a patient's personal account
    isAllowPostChargePersonalAccount SMALLINT DEFAULT 0,
    --@column ChargeslipSuffix (needed): the letters after the number of the unit's charge slips
    ChargeslipSuffix VARCHAR(5),
    --@column TreatmentSheetVersion {0|1}: the treatment sheet's version (0 the first form, 1 the second)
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

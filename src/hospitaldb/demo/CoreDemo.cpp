/*
 * Writes the base rows of a new demo database: the hospital's own row, the unit's two settings
 * rows and three staff accounts. seedCoreDemo() calls three local helpers in turn and hands the
 * access-code key to the employee helper alone. The helpers do not read each other's rows, but
 * other seeders build on them: ChargeDemo's update of tbHemo_settings changes nothing unless the
 * row is already there.
 */
#include "Demo.h"

#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

void seedHospital(db::Connection& c) {
    // Client code "DEMO" matches none of the site codes, so no site rule applies.
    c.exec("insert into Patient_Data..tbHospitalInfo (Company, Address1, Address2, TinNo, PhoneNum, ClientName, "
           "IsAllowWalkinEntry, scdgetipdprice, ByGeneric, isAllowClinicalHmoRate, ExDiscCashSupply, "
           "AllowZeroOnHand, AllowPriceChange, CompanyMarkup, isPharmaOptDiscountType, isValidateCardNumber, "
           "isMarkUpGroup, isEmpOutPrice, OPDPassword, dtWeekendStartMarkup, dtWeekendEndMarkup) "
           "values (?, ?, ?, ?, ?, ?, 1, '', 0, NULL, 0, 0, 0, 0, 0, 0, 0, 0, ?, ?, ?)",
           {"Meridian General Hospital", "1200 Acacia Avenue, Riverside City", "Riverside City 1400",
            "000-123-456-000", "(02) 8555-0100", "DEMO", hashSecret(QStringLiteral("admin")), "12:01:00",
            "11:59:59"});
}

void seedUnitSettings(db::Connection& c) {
    // The combined rates are stored values, not sums: holiday 30 and weekend 20 give 40 together,
    // not 50, and weekend with after-five gives 30, not 40. The two bound times repeat those of
    // the hospital row.
    c.exec("insert into Hemodialysis..tbHemo_settings (IsAllowAssessmentRateG, IsAllowHMORate, IsAllowERRate, "
           "allowhmosocializedpricing, AllowPackageChecking, IsAllowHmoPriceToAllpatients, "
           "AllowToDischargePatients, AllowToRegisterOPD, AllowToRegisterIPD, ActivatePNF, isForBIR, "
           "isAllowCancelBatchPackage, TreatmentSheetVersion, AllowInOutDischarge, AllowRegisterExistingPatient, "
           "AllowZeroOnHand, isAllowPostChargePersonalAccount, isAllowAfterFivePMRate, isAllowHolidayRate, "
           "isAllowNewHemoStatRate, isAllowWeekendRate, isAllowAfterFiveLabChemOnly, isAllowAfterFiveAllRevenues, "
           "isAssesmentMarkUp, isPostChargeMarkUp, isAllowafter11amMarkup, isAllowOFWRate, "
           "IsAllowOPDShowLabSpecimen, isAllowSocializedPricingForstocks, HolidayRate, AfterFivePmRate, "
           "WeekendRate, HolidayAndWeekend, HolidayAndAfterFivePmRate, WeekendAfterFive, MaxMarkupRate, "
           "dtWeekendStartMarkup, dtWeekendEndMarkup) "
           "values (0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 0, 1, 0, "
           "30, 20, 20, 40, 40, 30, 50, ?, ?)",
           {"12:01:00", "11:59:59"});
    // HDPKG01 is also the code under which DialysisSessionDemo files the package items, so both
    // must change together.
    c.exec("insert into Hemodialysis..tbKidneySettings (HemoPackageId, ShowPackagedetail, EnableAssessment, "
           "AllowEditAmount, AllowRegisterPatient, AllowPrintRequestForm, RevenueID, "
           "isAllowPostChargePersonalAccount, ChargeslipSuffix, TreatmentSheetVersion) "
           "values (?, ?, 1, 0, 1, 1, ?, 1, ?, 0)",
           {"HDPKG01", "1", "HD", "K"});
}

// The employee numbers reappear as plain UserID text in other seeders, so renumbering here means
// changing them there too.
void seedEmployees(db::Connection& c, const QString& key) {
    const QStringList all = rightsColumns();
    // The head nurse takes the whole list from rightsColumns(), so a right added there reaches her
    // without a change here; the other two have fixed lists.
    addEmployee(c, "1001", "DELA CRUZ", "ANA", "BAUTISTA", hashAccessCode("nurse1", key), all);
    addEmployee(c, "1002", "REYES", "JOSEPH", "", hashAccessCode("nurse2", key),
                {"isRegister", "isNurseActivity", "isPostCharge", "isCSRReqeust", "isPHRequest", "isReports",
                 "isPatientLedger", "isEditRegister"});
    addEmployee(c, "1003", "GARCIA", "LIZA", "", hashAccessCode("clerk3", key),
                {"isCashAssessment", "isReceivableEntry", "isReports", "isPatientLedger"});
}

} // namespace

// The demo unit's hospital row, unit settings and three employees:
// 1001 head nurse (all rights), 1002 staff nurse, 1003 clerk.
void seedCoreDemo(db::Connection& c, const QString& accessCodeKey) {
    seedHospital(c);
    seedUnitSettings(c);
    seedEmployees(c, accessCodeKey);
}

} // namespace hospitaldb

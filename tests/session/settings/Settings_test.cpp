/*
 * Each loader here copies one database row into the shared session state, and the tests pin down
 * what every kind of column value becomes there: a value, a zero, a Null, or no row at all. A test
 * puts in its row, often gives the state stale values first, calls the loader and then reads the
 * state through the fixture's reference. The stale values matter, because they tell a field the
 * loader wrote from one it left alone. The loaders also depend on each other: the unit settings
 * are read differently according to the two client codes, which the hospital reads set, so the
 * start-up order at the end is part of what is tested.
 */
#include "session/Settings.h"

#include <gtest/gtest.h>

#include "support/SessionDb.h"
#include "session/Session.h"

namespace {

using session::State;

// The reference s is bound to the one session state the loaders write to, so a test sees their
// results through it without fetching the state again, even after a reset. The database member
// comes first and is therefore constructed before that reference is taken.
struct SettingsTest : ::testing::Test {
    testsupport::SessionDb db;
    State& s = session::state();

    // Only Company is filled in. The tests that use this need the row to exist, either because the
    // server clock is read through it or because they update its other columns themselves.
    void addHospitalRow() { db.exec("insert into Patient_Data..tbHospitalInfo (Company) values ('Meridian')"); }
};

// Department "8" fills all the defaults. Another code leaves the department's own values empty and
// the flag False, but SecondDepartmentCode is "9" in both cases.
TEST_F(SettingsTest, DepartmentDefaultsAreSetOnlyForTheKidneyService) {
    session::InitDepartmentDefaults("8");
    EXPECT_EQ(s.DepartmentID, "8");
    EXPECT_EQ(s.DepartmentName, "Kidney Service");
    EXPECT_EQ(s.PasswordDeptCode, "9");
    EXPECT_EQ(s.SecondDepartmentCode, "9");
    EXPECT_TRUE(s.DepartmentDefaultsSet);

    // Without this reset the values set for "8" would still be in the state and the checks for "7"
    // would say nothing. The state is then pointed at the test database again.
    session::reset();
    session::state().HemoConnection = &db.conn();
    session::InitDepartmentDefaults("7");
    EXPECT_EQ(s.DepartmentID, "");
    EXPECT_EQ(s.DepartmentName, "");
    EXPECT_EQ(s.PasswordDeptCode, "");
    EXPECT_FALSE(s.DepartmentDefaultsSet);
    EXPECT_EQ(s.SecondDepartmentCode, "9");
}

// ---- unit settings (tbHemo_settings) ----

struct HemoSettingsTest : SettingsTest {
    // IsAllowHMORate and AllowToRegisterOPD are left out of the insert on purpose: the first test
    // expects them False beside switches that are True. The 7 in the last column is there to show
    // that a switch need not hold 1.
    void SetUp() override {
        db.exec("insert into Hemodialysis..tbHemo_settings (IsAllowAssessmentRateG, IsAllowERRate, isForBIR, "
                "TreatmentSheetVersion, AllowToRegisterIPD, AllowInOutDischarge, AllowRegisterExistingPatient, "
                "AllowZeroOnHand, isAllowPostChargePersonalAccount, isAllowCancelBatchPackage) "
                "values (1, 1, 1, 2, 1, 1, 1, 1, 1, 7)");
    }
};

// Both client codes are set to a site without special rules, so every switch checked here comes
// from the row and none from a site override.
TEST_F(HemoSettingsTest, LoadsEverySwitchOfTheRow) {
    s.ClientCode = s.ClientCodeAtStart = "DEMO";
    session::LoadHemoSettings();
    EXPECT_TRUE(s.IsAllowAssessmentRateG);
    EXPECT_TRUE(s.IsAllowERRate);
    EXPECT_TRUE(s.isForBIR);
    EXPECT_TRUE(s.isAllowCancelBatchPackage);   // any value but 0 is True
    EXPECT_FALSE(s.IsAllowHMORate);
    EXPECT_FALSE(s.AllowToRegisterOPD);
    EXPECT_EQ(s.TreatmentSheetVersion, 2);
}

// Two sites depart from the row. QVTRNB, looked up in ClientCode, gets five switches turned off
// whatever the row says. ZRX, looked up in ClientCodeAtStart, only keeps the in-out discharge
// value already in the session. The cases cross the two codes to show which field each rule reads,
// and that QVTRNB wins when both apply.
TEST_F(HemoSettingsTest, SiteCodesOverrideRegistrationAndStockSwitches) {
    const struct {
        const char* why;
        const char* clientCode;
        const char* clientAtStart;
        bool inOutBefore;
        int inOutColumn;
        bool ipd, inOut, existing;
        const char* zeroOnHand;
        bool postPersonal;
    } kCases[] = {
        {"ordinary site takes the row", "DEMO", "DEMO", false, 1, true, true, true, "True", true},
        {"QVTRNB turns them off", "QVTRNB", "QVTRNB", true, 1, false, false, false, "False", false},
        {"QVTRNB is tested on ClientCode", "QVTRNB", "DEMO", true, 1, false, false, false, "False", false},
        {"QVTRNB compares case included", "qvtrnb", "qvtrnb", false, 1, true, true, true, "True", true},
        {"ZRX keeps a False in-out discharge", "DEMO", "ZRX", false, 1, true, false, true, "True", true},
        {"ZRX keeps a True in-out discharge", "DEMO", "ZRX", true, 0, true, true, true, "True", true},
        {"ZRX is tested on ClientCodeAtStart", "ZRX", "DEMO", false, 1, true, true, true, "True", true},
        {"QVTRNB wins over ZRX", "QVTRNB", "ZRX", true, 1, false, false, false, "False", false},
    };
    // The state carries over from one case to the next, so each pass sets every input again: the
    // column, both codes and the earlier in-out value.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // In the two cases where ZRX applies alone, the column is the opposite of the value
        // already in the session. With False before and 1 in the row the result is False, and with
        // True before and 0 in the row it is True, so the row cannot have been used.
        db.exec("update Hemodialysis..tbHemo_settings set AllowInOutDischarge = ?", {c.inOutColumn});
        s.ClientCode = c.clientCode;
        s.ClientCodeAtStart = c.clientAtStart;
        s.AllowInOutDischarge = c.inOutBefore;
        // Cleared so that a "True" or "False" left by the case before cannot satisfy the check
        // below.
        s.AllowZeroOnHand.clear();
        session::LoadHemoSettings();
        EXPECT_EQ(s.AllowToRegisterIPD, c.ipd);
        EXPECT_EQ(s.AllowInOutDischarge, c.inOut);
        EXPECT_EQ(s.AllowRegisterExistingPatient, c.existing);
        EXPECT_EQ(s.AllowZeroOnHand, c.zeroOnHand);
        EXPECT_EQ(s.isAllowPostChargePersonalAccount, c.postPersonal);
    }
}

// AllowZeroOnHand is kept as text, not as a Boolean. A zero column gives the word "False", which
// is not an empty string, so code that uses the field must compare the text.
TEST_F(HemoSettingsTest, AllowZeroOnHandIsTheTextFalseWhenTheColumnIsZero) {
    db.exec("update Hemodialysis..tbHemo_settings set AllowZeroOnHand = 0");
    session::LoadHemoSettings();
    EXPECT_EQ(s.AllowZeroOnHand, "False");
}

// The three values set beforehand differ from the row that SetUp inserted or from an untouched
// state, so a loader that fell back to defaults when it finds no row would be caught here.
TEST_F(HemoSettingsTest, AMissingRowChangesNothing) {
    db.exec("delete from Hemodialysis..tbHemo_settings");
    s.isForBIR = true;
    s.TreatmentSheetVersion = 5;
    s.AllowZeroOnHand = "True";
    session::LoadHemoSettings();
    EXPECT_TRUE(s.isForBIR);
    EXPECT_EQ(s.TreatmentSheetVersion, 5);
    EXPECT_EQ(s.AllowZeroOnHand, "True");
    EXPECT_FALSE(s.IsAllowAssessmentRateG);
}

// Loading is all or nothing: the columns are read and checked before any field is assigned. The
// row holds 1 for IsAllowAssessmentRateG and AllowToRegisterIPD, so a True in either after the
// error would mean a half-loaded state.
TEST_F(HemoSettingsTest, ANullInAColumnItReadsIsAnErrorAndChangesNothing) {
    db.exec("update Hemodialysis..tbHemo_settings set isForBIR = NULL");
    try {
        session::LoadHemoSettings();
        // FAIL ends the test here. Without it, a load that accepted the Null would skip the catch
        // block and go on to the later checks with no word about the missing error.
        FAIL() << "a Null switch was accepted";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("isForBIR")) << e.message().toStdString();
    }
    EXPECT_FALSE(s.IsAllowAssessmentRateG);   // read before isForBIR, still not assigned
    EXPECT_FALSE(s.AllowToRegisterIPD);
}

// For QVTRNB these two columns are replaced by fixed values and not read, so a Null in them does
// no harm. isForBIR is checked as well, to show that the rest of the row was still loaded.
TEST_F(HemoSettingsTest, ANullInAColumnTheSiteDoesNotReadIsNoError) {
    db.exec("update Hemodialysis..tbHemo_settings set AllowToRegisterIPD = NULL, AllowZeroOnHand = NULL");
    s.ClientCode = "QVTRNB";
    EXPECT_NO_THROW(session::LoadHemoSettings());
    EXPECT_TRUE(s.isForBIR);
    EXPECT_EQ(s.AllowZeroOnHand, "False");
}

// ---- markup switches ----

TEST_F(SettingsTest, MarkupSwitchesAreOnForAnyValueButZero) {
    // The row mixes 2, Null, 0, 1 and -1 to cover the whole rule: a Null or a zero is off and
    // anything else is on. A Null is accepted here, while LoadHemoSettings takes a Null in a
    // switch it reads as an error.
    db.exec("insert into Hemodialysis..tbHemo_settings (isAllowAfterFivePMRate, isAllowHolidayRate, "
            "isAllowWeekendRate, isAssesmentMarkUp, IsAllowOPDShowLabSpecimen, isAllowOFWRate, "
            "dtWeekendStartMarkup, dtWeekendEndMarkup) values (2, NULL, 0, 1, -1, 0, '08:00:00', '09:00:00')");
    // These two start as True, so the False expected later must have been written by the load, for
    // the Null as well as for the zero.
    s.isAllowHolidayRate = true;
    s.isAllowOFWRate = true;
    session::LoadMarkupSettings();
    EXPECT_TRUE(s.isAllowAfterFivePMRate);     // 2
    EXPECT_FALSE(s.isAllowHolidayRate);        // Null: off
    EXPECT_FALSE(s.isAllowWeekendRate);        // 0
    EXPECT_TRUE(s.isAssesmentMarkUp);
    EXPECT_TRUE(s.IsAllowOPDShowLabSpecimen);  // -1
    EXPECT_FALSE(s.isAllowOFWRate);
    // Fixed texts, whatever the row holds.
    EXPECT_EQ(s.dtWeekendStartMarkup, "12:01:00");
    EXPECT_EQ(s.dtWeekendEndMarkup, "11:59:59");
}

// The window texts are fixed, yet they are set only when a row is found: without one the start
// text stays empty and the switch keeps the value it had.
TEST_F(SettingsTest, MarkupSwitchesStayWithoutARow) {
    s.isAllowWeekendRate = true;
    session::LoadMarkupSettings();
    EXPECT_TRUE(s.isAllowWeekendRate);
    EXPECT_EQ(s.dtWeekendStartMarkup, "");
}

// ---- server clock and age ----

TEST_F(SettingsTest, ServerDateTimeIsTheClockAtTheLastLoad) {
    // The server's clock is read through the hospital table, so without a row there would be no
    // time to load.
    addHospitalRow();
    const QDateTime first({2025, 3, 1}, {14, 30, 15});
    db->pinClock(first);
    session::LoadServerDate();
    EXPECT_EQ(s.ServerDateTime, first);

    const QDateTime later({2025, 3, 2}, {8, 0, 0});
    db->pinClock(later);
    EXPECT_EQ(s.ServerDateTime, first);        // does not advance by itself
    // GetServerDate asks the server at the moment of the call. It gives 2 March while
    // ServerDateTime still holds the first load's time of 1 March.
    EXPECT_EQ(session::GetServerDate(), QDate(2025, 3, 2));
    session::LoadServerDate();
    EXPECT_EQ(s.ServerDateTime, later);
}

// The two functions treat a missing row differently. LoadServerDate leaves the earlier time
// standing, while GetServerDate has no date to return and throws.
TEST_F(SettingsTest, WithoutAHospitalRowTheClockIsNotRead) {
    const QDateTime before({2024, 1, 1}, {0, 0, 0});
    s.ServerDateTime = before;
    session::LoadServerDate();
    EXPECT_EQ(s.ServerDateTime, before);
    EXPECT_THROW(session::GetServerDate(), db::Error);
}

// The age is the difference in years, less one while this year's birthday is still to come. For
// 02/29/2000 on 28 February 2025 that is 25 - 1 = 24, and the next day it is 25. The same sum
// gives 0 - 1 = -1 for a birth date later in the current year. Text that is no date gives 0 and
// not an error.
TEST_F(SettingsTest, AgeIsInCompletedCalendarYearsOnTheServerDate) {
    addHospitalRow();
    const struct { const char* why; const char* born; QDate today; int age; } kCases[] = {
        {"on the 25th birthday", "03/01/2000", {2025, 3, 1}, 25},
        {"the day before it", "03/01/2000", {2025, 2, 28}, 24},
        {"the day after it", "03/01/2000", {2025, 3, 2}, 25},
        {"leap-day birth, 28 Feb of a common year", "02/29/2000", {2025, 2, 28}, 24},
        {"leap-day birth, 1 Mar of a common year", "02/29/2000", {2025, 3, 1}, 25},
        {"leap-day birth on a leap day", "02/29/2000", {2024, 2, 29}, 24},
        {"new year's eve birth", "12/31/1999", {2025, 1, 1}, 25},
        {"born today", "03/01/2025", {2025, 3, 1}, 0},
        {"short form of the date", "3/1/2000", {2025, 3, 1}, 25},
        {"birth date in the future", "06/01/2025", {2025, 3, 1}, -1},
        {"not a date", "13/45/2000", {2025, 3, 1}, 0},
        {"empty", "", {2025, 3, 1}, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // The time of day is the same in all cases and must not count: only the server's date
        // decides the age.
        db->pinClock(QDateTime(c.today, QTime(16, 45, 0)));
        EXPECT_EQ(session::ComputeAge(c.born, "unused"), c.age);
    }
}

TEST_F(SettingsTest, TheBlankDateMaskGivesZeroWithoutAskingTheServer) {
    // No hospital row: asking the server for its date would be an error.
    EXPECT_EQ(session::ComputeAge("  /  /    "), 0);
}

// ---- start-up reads: hospital row ----

TEST_F(SettingsTest, HospitalRowNullsGiveTheirDefaults) {
    db.exec("insert into Patient_Data..tbHospitalInfo (Company, ClientName, IsAllowWalkinEntry, Address1, TinNo, "
            "scdgetipdprice, ByGeneric, isAllowClinicalHmoRate) values (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    // Every field checked here, except the address, is first given a value a Null must replace. A
    // loader that skipped Null columns would leave "old" or True behind.
    s.HospitalName = "old";
    s.ClientCodeAtStart = "old";
    s.IsAllowWalkinEntry = s.ListDrugsByGeneric = s.PharmacyByGeneric = s.UseIPDPriceForSeniors = true;
    s.isAllowClinicalHmoRate = true;
    session::ReadHospitalRow();
    EXPECT_EQ(s.HospitalName, "");
    EXPECT_EQ(s.ClientCodeAtStart, "");
    EXPECT_EQ(s.HospitalAddress, "");
    EXPECT_FALSE(s.IsAllowWalkinEntry);
    EXPECT_FALSE(s.ListDrugsByGeneric);
    EXPECT_FALSE(s.PharmacyByGeneric);
    EXPECT_FALSE(s.UseIPDPriceForSeniors);
    EXPECT_FALSE(s.isAllowClinicalHmoRate);
}

TEST_F(SettingsTest, HospitalRowValuesReachTheSession) {
    db.exec("insert into Patient_Data..tbHospitalInfo (Company, ClientName, IsAllowWalkinEntry, Address1, TinNo, "
            "scdgetipdprice, ByGeneric, isAllowClinicalHmoRate, PhoneNum) "
            "values ('Meridian', 'ZRX', 1, '1200 Acacia Avenue', '000-123', '1', 1, 0, '555')");
    session::ReadHospitalRow();
    EXPECT_EQ(s.HospitalName, "Meridian");
    EXPECT_EQ(s.ClientCodeAtStart, "ZRX");
    EXPECT_EQ(s.ClientCode, "");               // the second read sets this copy
    EXPECT_EQ(s.HospitalAddress, "1200 Acacia Avenue");
    EXPECT_EQ(s.HospitalTIN, "000-123");
    EXPECT_TRUE(s.IsAllowWalkinEntry);
    EXPECT_TRUE(s.UseIPDPriceForSeniors);
    // One column, ByGeneric, feeds both this switch and the pharmacy one, so they cannot differ
    // after this read.
    EXPECT_TRUE(s.ListDrugsByGeneric);
    EXPECT_TRUE(s.PharmacyByGeneric);
    EXPECT_TRUE(s.isAllowClinicalHmoRate);     // 0, but not Null
    // The row does hold a phone number, but this read does not take it. GetHospitalInfo sets the
    // phone number, as it does ClientCode.
    EXPECT_EQ(s.HospitalPhoneNum, "");
}

// The column is text, not a number. Empty, blank and Null all mean off, and other text is read as
// a Boolean, either as a digit or as a word.
TEST_F(SettingsTest, SeniorsIPDPriceIsOffForEmptyTextAndFollowsABooleanText) {
    addHospitalRow();
    const struct { const char* why; QVariant value; bool on; } kCases[] = {
        {"empty text", QString(""), false},
        {"blank text", QString("  "), false},
        {"Null", QVariant(), false},
        {"1", QString("1"), true},
        {"0", QString("0"), false},
        {"True", QString("True"), true},
        {"false", QString("false"), false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        db.exec("update Patient_Data..tbHospitalInfo set scdgetipdprice = ?", {c.value});
        // Starting from the opposite of the expected value makes a read that assigns nothing fail
        // in every case.
        s.UseIPDPriceForSeniors = !c.on;
        EXPECT_NO_THROW(session::ReadHospitalRow());
        EXPECT_EQ(s.UseIPDPriceForSeniors, c.on);
    }
}

// Company is in the row too, and HospitalName still stays empty: the bad text stops the read
// before anything is assigned. The message has to name the column, so that the wrong setting can
// be found.
TEST_F(SettingsTest, SeniorsIPDPriceThatIsNotABooleanIsAClearErrorAndChangesNothing) {
    db.exec("insert into Patient_Data..tbHospitalInfo (Company, scdgetipdprice) values ('Meridian', 'Y')");
    try {
        session::ReadHospitalRow();
        FAIL() << "\"Y\" was taken for a Boolean";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("scdgetipdprice")) << e.message().toStdString();
    }
    EXPECT_EQ(s.HospitalName, "");
}

TEST_F(SettingsTest, WithoutAHospitalRowTheFirstReadChangesNothing) {
    s.HospitalName = "kept";
    session::ReadHospitalRow();
    EXPECT_EQ(s.HospitalName, "kept");
}

// ---- start-up reads: kidney settings ----

TEST_F(SettingsTest, KidneySettingsNullsGiveTheirDefaults) {
    db.exec("insert into Hemodialysis..tbKidneySettings (HemoPackageId, ShowPackagedetail, EnableAssessment, "
            "AllowEditAmount, AllowRegisterPatient, AllowPrintRequestForm, RevenueID, "
            "isAllowPostChargePersonalAccount, ChargeslipSuffix, TreatmentSheetVersion) "
            "values (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    // The switches start as True and the version text as "old", so the defaults below must come
    // from the Nulls in the row.
    s.EnableAssessment = s.AllowEditAmount = s.AllowRegisterPatient = s.AllowPrintRequestForm = true;
    s.isAllowPostChargePersonalAccount = true;
    s.TreatmentSheetVersionText = "old";
    session::LoadKidneySettings();
    EXPECT_EQ(s.HemoPackageId, "0");           // the text "0", not ""
    EXPECT_EQ(s.ShowPackagedetail, "0");
    EXPECT_EQ(s.RequestRevenueID, "HD");
    EXPECT_EQ(s.ChargeslipSuffix, "K");
    EXPECT_EQ(s.TreatmentSheetVersionText, "");
    EXPECT_FALSE(s.EnableAssessment);
    EXPECT_FALSE(s.AllowEditAmount);
    EXPECT_FALSE(s.AllowRegisterPatient);
    EXPECT_FALSE(s.AllowPrintRequestForm);
    EXPECT_FALSE(s.isAllowPostChargePersonalAccount);
}

// The version is kept as text here, "2", in a field of its own. LoadHemoSettings reads a column of
// the same name from another table into a number.
TEST_F(SettingsTest, KidneySettingsValuesReachTheSession) {
    db.exec("insert into Hemodialysis..tbKidneySettings (HemoPackageId, ShowPackagedetail, EnableAssessment, "
            "AllowEditAmount, AllowRegisterPatient, AllowPrintRequestForm, RevenueID, "
            "isAllowPostChargePersonalAccount, ChargeslipSuffix, TreatmentSheetVersion) "
            "values ('HDPKG01', '1', 1, 1, 1, 1, 'LB', 1, 'Z', 2)");
    session::LoadKidneySettings();
    EXPECT_EQ(s.HemoPackageId, "HDPKG01");
    EXPECT_EQ(s.ShowPackagedetail, "1");
    EXPECT_EQ(s.RequestRevenueID, "LB");
    EXPECT_EQ(s.ChargeslipSuffix, "Z");
    EXPECT_EQ(s.TreatmentSheetVersionText, "2");
    EXPECT_TRUE(s.EnableAssessment);
    EXPECT_TRUE(s.AllowEditAmount);
    EXPECT_TRUE(s.AllowRegisterPatient);
    EXPECT_TRUE(s.AllowPrintRequestForm);
    EXPECT_TRUE(s.isAllowPostChargePersonalAccount);
}

// The defaults "0", "HD" and "K" stand in for Nulls in a row that exists. With no row they are not
// applied and the texts stay empty, so code that runs after this load must be ready for both.
TEST_F(SettingsTest, WithoutAKidneySettingsRowEveryUnitValueKeepsItsDefault) {
    session::LoadKidneySettings();
    EXPECT_EQ(s.HemoPackageId, "");
    EXPECT_EQ(s.RequestRevenueID, "");
    EXPECT_EQ(s.ChargeslipSuffix, "");
    EXPECT_FALSE(s.EnableAssessment);
}

// ---- start-up reads: the second hospital read ----

TEST_F(SettingsTest, GetHospitalInfoSetsZeroOnHandPhoneAndClientCode) {
    // The cases run in order on one row. The last one finds "DEMO" still in ClientCode from the
    // case before, and so shows that a Null empties the field and does not leave it alone.
    const struct {
        const char* why; QVariant zero, phone, client; const char* zeroText; const char* phoneText; const char* clientText;
    } kCases[] = {
        {"values", 1, QString("(02) 8555-0100"), QString("QVTRNB"), "True", "(02) 8555-0100", "QVTRNB"},
        {"zero", 0, QString(""), QString("DEMO"), "False", "", "DEMO"},
        {"Nulls", QVariant(), QVariant(), QVariant(), "False", "", ""},
    };
    addHospitalRow();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        db.exec("update Patient_Data..tbHospitalInfo set AllowZeroOnHand = ?, PhoneNum = ?, ClientName = ?",
                {c.zero, c.phone, c.client});
        EXPECT_TRUE(session::GetHospitalInfo());
        EXPECT_EQ(s.AllowZeroOnHand, c.zeroText);
        EXPECT_EQ(s.HospitalPhoneNum, c.phoneText);
        EXPECT_EQ(s.ClientCode, c.clientText);
    }
}

// The return value tells whether a row was found. On False the caller still has its old values,
// not blank ones.
TEST_F(SettingsTest, GetHospitalInfoWithoutARowIsFalseAndSetsNothing) {
    s.ClientCode = "kept";
    EXPECT_FALSE(session::GetHospitalInfo());
    EXPECT_EQ(s.ClientCode, "kept");
}

// The order matters. LoadHemoSettings comes last because it looks at ClientCodeAtStart, set by
// ReadHospitalRow, and at ClientCode, set by GetHospitalInfo. It also writes AllowZeroOnHand after
// GetHospitalInfo and isAllowPostChargePersonalAccount after LoadKidneySettings, so for those two
// its values are the ones that remain.
TEST_F(SettingsTest, StartUpReadsOfTheDemoUnit) {
    db.seedDemo();
    session::ReadHospitalRow();
    session::LoadMarkupSettings();
    session::LoadKidneySettings();
    EXPECT_TRUE(session::GetHospitalInfo());
    session::LoadHemoSettings();
    EXPECT_EQ(s.HospitalName, "Meridian General Hospital");
    EXPECT_EQ(s.ClientCode, s.ClientCodeAtStart);
    EXPECT_EQ(s.RequestRevenueID, "HD");
    EXPECT_TRUE(s.EnableAssessment);
    EXPECT_TRUE(s.isAllowWeekendRate);
    EXPECT_TRUE(s.AllowToRegisterIPD);
}

} // namespace

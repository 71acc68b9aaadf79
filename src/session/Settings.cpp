/*
 * Copies the hospital row and the unit's two settings rows into the shared session State, and
 * reads the server's clock for dates and ages. Each loader has two forms: the one without
 * arguments runs its query on session::db() and passes the result to the one that takes a
 * recordset, which a caller can also feed from a batch of reads. The row loaders read values into
 * locals through SettingsRow, which throws on bad data, and only then assign them to State. Order
 * matters: LoadHemoSettings branches on site codes that ReadHospitalRow and GetHospitalInfo store,
 * so both must have run before it.
 */
#include "Settings.h"

#include "SettingsRow.h"
#include "Session.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace session {

namespace {

// These names only go into error texts, through SettingsRow and GetServerDate. The queries below
// spell their tables out themselves, so a renamed table has to be changed in both places.
constexpr auto kHemoSettingsTable = "Hemodialysis..tbHemo_settings";
constexpr auto kKidneySettingsTable = "Hemodialysis..tbKidneySettings";
constexpr auto kHospitalTable = "Patient_Data..tbHospitalInfo";

// The loader picks columns by name, so their order here is free, but a column it reads has to be
// in this list. There is no "order by", so the query relies on the table holding a single row.
constexpr auto kHemoSettings =
    "select IsAllowAssessmentRateG, IsAllowHMORate, IsAllowERRate, allowhmosocializedpricing, "
    "AllowPackageChecking, IsAllowHmoPriceToAllpatients, AllowToDischargePatients, AllowToRegisterOPD, "
    "ActivatePNF, isForBIR, isAllowCancelBatchPackage, TreatmentSheetVersion, AllowToRegisterIPD, "
    "AllowInOutDischarge, AllowRegisterExistingPatient, AllowZeroOnHand, isAllowPostChargePersonalAccount "
    "from Hemodialysis..tbHemo_settings limit 1";

constexpr auto kMarkupSettings =
    "select isAllowAfterFivePMRate, isAllowHolidayRate, isAllowNewHemoStatRate, isAllowWeekendRate, "
    "isAllowAfterFiveLabChemOnly, isAllowAfterFiveAllRevenues, isAssesmentMarkUp, isPostChargeMarkUp, "
    "isAllowafter11amMarkup, isAllowOFWRate, IsAllowOPDShowLabSpecimen "
    "from HemoDialysis..tbHemo_settings limit 1";

// Only the presence of a row counts; the constant 1 is never read. The server clock functions use
// it as their precondition.
constexpr auto kHospitalRowExists = "select 1 as Found from Patient_Data..tbHospitalInfo limit 1";

constexpr auto kHospitalRow =
    "select Company, ClientName, IsAllowWalkinEntry, Address1, TinNo, scdgetipdprice, ByGeneric, "
    "isAllowClinicalHmoRate from Patient_Data..tbHospitalInfo limit 1";

constexpr auto kKidneySettings =
    "select HemoPackageId, ShowPackagedetail, EnableAssessment, AllowEditAmount, AllowRegisterPatient, "
    "AllowPrintRequestForm, RevenueID, isAllowPostChargePersonalAccount, ChargeslipSuffix, TreatmentSheetVersion "
    "from Hemodialysis..tbKidneySettings limit 1";

// The coalesce calls matter to GetHospitalInfo: it reads AllowZeroOnHand with the strict
// boolean(), which throws on Null. Here a Null arrives as 0 and ends up as "False".
constexpr auto kHospitalInfo =
    "select coalesce(PhoneNum, '') as PhoneNum, coalesce(ClientName, '') as ClientName, "
    "coalesce(AllowZeroOnHand, 0) as AllowZeroOnHand from Patient_Data..tbHospitalInfo limit 1";

// The site codes compare exactly, case included.
const QString kClientQVTRNB = QStringLiteral("QVTRNB");
const QString kClientZRX = QStringLiteral("ZRX");

QString trueFalse(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

} // namespace

// The code is compared as exact text, so "08" does not match. For another department, such as "5",
// only SecondDepartmentCode is written; the ID, the name, the password code and
// DepartmentDefaultsSet keep whatever they held before.
void InitDepartmentDefaults(const QString& departmentCode) {
    State& s = state();
    if (departmentCode == QLatin1String("8")) {
        s.DepartmentID = departmentCode;
        s.DepartmentName = QStringLiteral("Kidney Service");
        s.PasswordDeptCode = QStringLiteral("9");
        s.DepartmentDefaultsSet = true;
    }
    s.SecondDepartmentCode = QStringLiteral("9");
}

void LoadHemoSettings() { LoadHemoSettings(session::db().query(kHemoSettings)); }

db::Statement HemoSettingsQuery() { return {QString::fromLatin1(kHemoSettings), {}}; }

// Callers match results to loaders by position, so a change of order here must be made at the
// caller too. The query of LoadHemoSettings is not in the list; it is handed out by
// HemoSettingsQuery().
QList<db::Statement> StartUpSettingsQueries() {
    return {{QString::fromLatin1(kHospitalRow), {}},
            {QString::fromLatin1(kMarkupSettings), {}},
            {QString::fromLatin1(kKidneySettings), {}},
            {QString::fromLatin1(kHospitalInfo), {}},
            {QString::fromLatin1(kHospitalRowExists), {}}};
}

// The columns read depend on the site. The first group is needed everywhere, while the second is
// skipped for one site code, so a Null there is an error at some sites and goes unnoticed at
// others.
void LoadHemoSettings(const db::Recordset& rs) {
    if (rs.Eof())
        return;
    // SettingsRow keeps a reference to the recordset, not a copy, so the recordset has to outlive
    // it.
    const SettingsRow row(rs, kHemoSettingsTable);
    State& s = state();

    // Every value is read before any is assigned: a bad column leaves the
    // session's settings as they were instead of half loaded.
    const bool assessmentRateG = row.boolean("IsAllowAssessmentRateG");
    const bool hmoRate = row.boolean("IsAllowHMORate");
    const bool erRate = row.boolean("IsAllowERRate");
    const bool hmoSocialized = row.boolean("allowhmosocializedpricing");
    const bool packageChecking = row.boolean("AllowPackageChecking");
    const bool hmoPriceToAll = row.boolean("IsAllowHmoPriceToAllpatients");
    const bool discharge = row.boolean("AllowToDischargePatients");
    const bool registerOPD = row.boolean("AllowToRegisterOPD");
    const bool pnf = row.boolean("ActivatePNF");
    const bool forBIR = row.boolean("isForBIR");
    const bool cancelBatch = row.boolean("isAllowCancelBatchPackage");
    // integer() rejects values outside -32768 to 32767 and rounds fractions, so 2.4 becomes 2. The
    // kidney settings row has a column of the same name, which is kept separately as text in
    // TreatmentSheetVersionText.
    const int sheetVersion = row.integer("TreatmentSheetVersion");

    bool registerIPD = false;
    // Starts from the session's present value because one branch below leaves it unread: with
    // ClientCodeAtStart "ZRX" and a ClientCode other than "QVTRNB", the setting stays as it was
    // and a Null in its column does no harm.
    bool inOutDischarge = s.AllowInOutDischarge;
    bool registerExisting = false;
    bool postChargePersonal = false;
    QString zeroOnHand = trueFalse(false);
    // For "QVTRNB" none of these five columns is read: the switches become false and
    // AllowZeroOnHand becomes "False", whatever the row holds. While ClientCode is still empty,
    // the test takes this first branch.
    if (s.ClientCode != kClientQVTRNB) {
        registerIPD = row.boolean("AllowToRegisterIPD");
        if (s.ClientCodeAtStart != kClientZRX)
            inOutDischarge = row.boolean("AllowInOutDischarge");
        registerExisting = row.boolean("AllowRegisterExistingPatient");
        zeroOnHand = trueFalse(row.boolean("AllowZeroOnHand"));
        postChargePersonal = row.boolean("isAllowPostChargePersonalAccount");
    } else {
        inOutDischarge = false;
    }

    s.IsAllowAssessmentRateG = assessmentRateG;
    s.IsAllowHMORate = hmoRate;
    s.IsAllowERRate = erRate;
    s.allowhmosocializedpricing = hmoSocialized;
    s.AllowPackageChecking = packageChecking;
    s.IsAllowHmoPriceToAllpatients = hmoPriceToAll;
    s.AllowToDischargePatients = discharge;
    s.AllowToRegisterOPD = registerOPD;
    s.ActivatePNF = pnf;
    s.isForBIR = forBIR;
    s.isAllowCancelBatchPackage = cancelBatch;
    s.TreatmentSheetVersion = sheetVersion;
    s.AllowToRegisterIPD = registerIPD;
    s.AllowInOutDischarge = inOutDischarge;
    s.AllowRegisterExistingPatient = registerExisting;
    // GetHospitalInfo writes this value too, from the hospital row, so the loader that runs last
    // decides it.
    s.AllowZeroOnHand = zeroOnHand;
    // Also written by LoadKidneySettings from its own table; again the later call wins.
    s.isAllowPostChargePersonalAccount = postChargePersonal;
}

void LoadMarkupSettings() { LoadMarkupSettings(session::db().query(kMarkupSettings)); }

// Null counts as off, but text that is neither True, False nor a number still throws. As that
// happens before the first assignment, the session then keeps its earlier switches. The weekend
// texts are likewise set only when a row was found.
void LoadMarkupSettings(const db::Recordset& rs) {
    if (rs.Eof())
        return;
    const SettingsRow row(rs, kHemoSettingsTable);

    // A switch without a value is off: an unset setting must not raise prices.
    const bool afterFive = row.flag("isAllowAfterFivePMRate");
    const bool holiday = row.flag("isAllowHolidayRate");
    const bool newHemoStat = row.flag("isAllowNewHemoStatRate");
    const bool weekend = row.flag("isAllowWeekendRate");
    const bool afterFiveLabChem = row.flag("isAllowAfterFiveLabChemOnly");
    const bool afterFiveAll = row.flag("isAllowAfterFiveAllRevenues");
    const bool assessmentMarkUp = row.flag("isAssesmentMarkUp");
    const bool postChargeMarkUp = row.flag("isPostChargeMarkUp");
    const bool after11am = row.flag("isAllowafter11amMarkup");
    const bool ofw = row.flag("isAllowOFWRate");
    const bool opdLabSpecimen = row.flag("IsAllowOPDShowLabSpecimen");

    State& s = state();
    s.isAllowAfterFivePMRate = afterFive;
    s.isAllowHolidayRate = holiday;
    s.isAllowNewHemoStatRate = newHemoStat;
    s.isAllowWeekendRate = weekend;
    s.isAllowAfterFiveLabChemOnly = afterFiveLabChem;
    s.isAllowAfterFiveAllRevenues = afterFiveAll;
    s.isAssesmentMarkUp = assessmentMarkUp;
    s.isPostChargeMarkUp = postChargeMarkUp;
    s.isAllowafter11amMarkup = after11am;
    s.isAllowOFWRate = ofw;
    s.IsAllowOPDShowLabSpecimen = opdLabSpecimen;
    // Fixed texts whatever the row holds; the weekend test reads its window
    // from the hospital row.
    s.dtWeekendStartMarkup = QStringLiteral("12:01:00");
    s.dtWeekendEndMarkup = QStringLiteral("11:59:59");
}

void LoadServerDate() { LoadServerDate(session::db().query(kHospitalRowExists)); }

// The row is just a gate; the time itself comes from a separate call on the session's connection.
// So this form, too, throws when nobody is signed in and a row was passed.
void LoadServerDate(const db::Recordset& hospitalRow) {
    if (hospitalRow.Eof())
        return;
    state().ServerDateTime = session::db().now();
}

QDate GetServerDate() { return GetServerDate(session::db().query(kHospitalRowExists)); }

db::Statement ServerDateQuery() { return {QString::fromLatin1(kHospitalRowExists), {}}; }

// Unlike LoadServerDate, which quietly keeps the old value, this has no earlier date to fall back
// on and throws when the row is missing.
QDate GetServerDate(const db::Recordset& hospitalRow) {
    if (hospitalRow.Eof())
        throw db::Error(QStringLiteral("The server's date cannot be read: the hospital row (%1) is missing.")
                            .arg(QLatin1String(kHospitalTable)));
    return session::db().today();
}

// With a valid birth date, each call asks the server again, so a database error can come out of
// here. Born 05/10/2000, a patient is 23 on 05/09/2024 and 24 the day after.
int ComputeAge(const QString& birthDate, const QString& /*unused*/) {
    if (birthDate == QLatin1String("  /  /    "))
        return 0;
    const QDate born = text::parseDate(birthDate);
    // The result 0 therefore means either an unreadable date or a child under one year; callers
    // that need to tell them apart must check the date themselves.
    if (!born.isValid())
        return 0;
    // Completed calendar years: the birthday itself counts (a day count over
    // 365.25 falls a day short on many birthdays).
    return text::completedYears(born, GetServerDate());
}

void ReadHospitalRow() { ReadHospitalRow(session::db().query(kHospitalRow)); }

void ReadHospitalRow(const db::Recordset& rs) {
    if (rs.Eof())
        return;
    const SettingsRow row(rs, kHospitalTable);

    const QString name = row.text("Company");
    const QString clientCode = row.text("ClientName");
    const bool walkIn = row.flag("IsAllowWalkinEntry");
    const QString address = row.text("Address1");
    const QString tin = row.text("TinNo");
    // flag() would not do here: it lets Null pass but throws on blank text. text() gives "" for
    // Null, so this test treats Null, "" and spaces alike as off, and only other content reaches
    // the strict boolean().
    const bool seniorsIPDPrice =
        row.text("scdgetipdprice").trimmed().isEmpty() ? false : row.boolean("scdgetipdprice");
    const bool byGeneric = row.flag("ByGeneric");
    // Any value, 0 included, switches it on; only Null leaves it off.
    const bool clinicalHmoRate = !row.isNull("isAllowClinicalHmoRate");

    State& s = state();
    s.HospitalName = name;
    // GetHospitalInfo stores the same column as ClientCode. The two are kept apart, and
    // LoadHemoSettings tests one of each.
    s.ClientCodeAtStart = clientCode;
    s.IsAllowWalkinEntry = walkIn;
    s.HospitalAddress = address;
    s.HospitalTIN = tin;
    s.UseIPDPriceForSeniors = seniorsIPDPrice;
    s.ListDrugsByGeneric = byGeneric;
    s.PharmacyByGeneric = byGeneric;
    s.isAllowClinicalHmoRate = clinicalHmoRate;
}

bool LoadKidneySettings() { return LoadKidneySettings(session::db().query(kKidneySettings)); }

bool LoadKidneySettings(const db::Recordset& rs) {
    if (rs.Eof())
        return false;
    const SettingsRow row(rs, kKidneySettingsTable);

    // text() turns Null into "", so Null has to be tested first to tell it from a stored empty
    // text. A Null ChargeslipSuffix gives "K", while a stored "" stays "".
    const auto textOr = [&row](const char* column, const QString& whenNull) {
        return row.isNull(column) ? whenNull : row.text(column);
    };

    const QString packageId = textOr("HemoPackageId", QStringLiteral("0"));
    const QString packageDetail = textOr("ShowPackagedetail", QStringLiteral("0"));
    const bool enableAssessment = row.flag("EnableAssessment");
    const bool editAmount = row.flag("AllowEditAmount");
    const bool registerPatient = row.flag("AllowRegisterPatient");
    const bool printRequestForm = row.flag("AllowPrintRequestForm");
    const QString revenueID = textOr("RevenueID", QStringLiteral("HD"));
    const bool postChargePersonal = row.flag("isAllowPostChargePersonalAccount");
    const QString suffix = textOr("ChargeslipSuffix", QStringLiteral("K"));
    const QString sheetVersion = textOr("TreatmentSheetVersion", QString());

    State& s = state();
    s.HemoPackageId = packageId;
    s.ShowPackagedetail = packageDetail;
    s.EnableAssessment = enableAssessment;
    s.AllowEditAmount = editAmount;
    s.AllowRegisterPatient = registerPatient;
    s.AllowPrintRequestForm = printRequestForm;
    s.RequestRevenueID = revenueID;
    s.isAllowPostChargePersonalAccount = postChargePersonal;
    s.ChargeslipSuffix = suffix;
    s.TreatmentSheetVersionText = sheetVersion;
    return true;
}

bool GetHospitalInfo() { return GetHospitalInfo(session::db().query(kHospitalInfo)); }

bool GetHospitalInfo(const db::Recordset& rs) {
    if (rs.Eof())
        return false;
    const SettingsRow row(rs, kHospitalTable);

    const QString zeroOnHand = trueFalse(row.boolean("AllowZeroOnHand"));
    const QString phone = row.text("PhoneNum");
    const QString clientCode = row.text("ClientName");

    State& s = state();
    s.AllowZeroOnHand = zeroOnHand;
    s.HospitalPhoneNum = phone;
    s.ClientCode = clientCode;
    return true;
}

} // namespace session

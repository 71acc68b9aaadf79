/*
 * Answers short questions from the hospital database: whether a row exists, what its first row
 * says, whether an account is closed. Most functions send one constant statement or stored
 * procedure through the session's connection and turn an empty result into a fixed answer such as
 * false or an empty text. GenerateChargeSlipNumber and LoadOldAccountsBalance instead leave their
 * results in the shared session state. The closed-account checks depend on an installed reader
 * function and a flag saying whose reader it is; the two must change together, which the two
 * installing functions at the end see to.
 */
#include "Lookups.h"

#include "Session.h"
#include "hospitaldb/StayMoney.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"
#include "platform/ui/MsgBox.h"

namespace session {

namespace {

constexpr auto kDoctor = "select DoctorID from Build_File..tbCoDoctor where DoctorID = ?";
// Both numbers must match on the same row, and a discharge date ends the match.
constexpr auto kActiveHemoAdmission =
    "select HospNum from Hemodialysis..tbHemoMaster where HospNum = ? and IdNum = ? and DcrDate is null";
// A Null KeyValue reads as 0, so the switch counts as off.
constexpr auto kInventorySwitch =
    "select coalesce(KeyValue, 0) as KeyValue from Inventory..tbInvSwitch where IDKey = ?";
constexpr auto kOtherRevenue =
    "select Unrestricted from Build_File..tbCoOtherRevenue where OtherRevenueID = ? and OtherSectionID = ?";
constexpr auto kVATExempt =
    "select coalesce(isVATExempt, 0) as isVATExempt from Inventory..tbInvMaster where ItemID = ?";
constexpr auto kAdmissionAccount = "select AccountNum, HospNum from Patient_Data..tbPatient where IdNum = ?";
constexpr auto kVisitAccount = "select AccountNum, HospNum from Patient_Data..tbOutPatient where IdNum = ?";
constexpr auto kLabSection =
    "select coalesce(LabSectionID, '') as LabSectionID from Build_File..tbcoLabExam where LabExamID = ?";
// Undated registrations sort last, as on the hospital's server.
constexpr auto kLatestAccount =
    "select AccountNum from Hemodialysis..tbHemoMaster where HospNum = ? and IdNum = ? "
    "order by case when AdmDate is null then 1 else 0 end, AdmDate desc limit 1";
// The left join keeps a registration whose account number matches no company, as with a personal
// account. An inner join would drop that row, and GetAccountRemarks would give an empty text
// instead of "Personal".
constexpr auto kLatestAccountRemarks =
    "select A.AccountNum, A.HospNum, B.Company from Hemodialysis..tbHemoMaster A "
    "left outer join Build_File..tbCoCompany B on A.AccountNum = B.AccountNum "
    "where A.HospNum = ? and A.IdNum = ? "
    "order by case when A.AdmDate is null then 1 else 0 end, A.AdmDate desc limit 1";
// When a location has several revenue codes, the lowest RevenueID decides.
constexpr auto kStockCardRevenue =
    "select coalesce(StockCardRevenueID, '') as StockCardRevenueID from Build_File..tbCoRevenueCode "
    "where LocationID = ? order by RevenueID limit 1";
constexpr auto kInventoryType =
    "select coalesce(InventoryType, '') as InventoryType from Inventory..tbInvLocation where LocationID = ? limit 1";
constexpr auto kNextLogSequence =
    "select coalesce(max(logsequence), 0) + 1 as LogSequence from Hemodialysis..tbHemo_UserLogin";

// One reader for the whole program, handed out by reference so that the setter can replace it. It
// starts empty, so it must be tested before it is called.
AdmissionBillingDateReader& billingDateReader() {
    static AdmissionBillingDateReader reader;
    return reader;
}

// Whether the reader is the signed-in user's patient search's (it reads the admission again).
bool& readerIsCurrentUsers() {
    static bool is = false;
    return is;
}

bool hasRows(const db::Recordset& rs) { return rs.RecordCount() > 0; }

// A date the way the hospital's programs show a server date in a message:
// "mm/dd/yyyy hh:mm:ss AM/PM", the date alone at midnight. A text that is not a
// date is shown as it is; Null is an error, as the message has nothing to show.
QString dateText(const db::Recordset& rs, const QString& field) {
    const QVariant& v = rs.Fields(field);
    // Tested before the conversion: a Null would otherwise leave a gap in the middle of the
    // message.
    if (v.isNull())
        throw db::Error(QStringLiteral("The field %1 has no value.").arg(field));
    const QDateTime at = db::toDateTime(v);
    if (!at.isValid())
        return v.toString().trimmed();
    return at.time() == QTime(0, 0) ? text::serverDate(at.date()) : text::serverDateTime(at);
}

// The billing date the patient search reports: empty, Null and the zero date mean none.
bool isBillingDateSet(const QVariant& v) {
    if (v.isNull()) return false;
    if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()) return false;
    const QDate d = db::toDate(v);
    // Text that is not a date but not blank either still counts as set, so the account is then
    // treated as closed.
    if (!d.isValid()) return !v.toString().trimmed().isEmpty();
    // Day zero of OLE dates and of SQL Server's datetime: a stored zero comes back as one of
    // these.
    return d != QDate(1899, 12, 30) && d != QDate(1900, 1, 1);
}

} // namespace

// Both sides are trimmed, so padding makes no difference: with hospital number "1001", the account
// "1001  " is personal and "C05" is not.
bool isPersonalAccountNumber(const QVariant& accountNum, const QString& hospNum) {
    if (accountNum.isNull()) return true;
    const QString account = accountNum.toString().trimmed();
    return account.isEmpty() || account == hospNum.trimmed();
}

bool IsValidDoctorID(const QString& doctorID) {
    return hasRows(db().query(kDoctor, {doctorID}));
}

bool IsActiveHemoAdmission(const QString& hospNum, const QString& idNum) {
    return hasRows(db().query(kActiveHemoAdmission, {hospNum, idNum}));
}

// Uses the same text and parameter order as the direct check, so the result can go straight to the
// overload that takes a recordset.
db::Statement ActiveHemoAdmissionQuery(const QString& hospNum, const QString& idNum) {
    return {QString::fromLatin1(kActiveHemoAdmission), {hospNum, idNum}};
}

bool IsActiveHemoAdmission(const db::Recordset& read) { return hasRows(read); }

// The procedure answers by giving rows or none; their content is not read. The next three checks
// work the same way.
bool IsPNFItem(const QString& itemCode) {
    return hasRows(db().call("Station..CheckIfPNF", {itemCode}));
}

bool IsValidPHICPatient(const QString& idNum) {
    return hasRows(db().call("Station..CheckIfValidPHICPatient", {idNum}));
}

bool IsClassificationType(const QString& code) {
    return hasRows(db().call("Hemodialysis..CheckClassificationType", {code.trimmed()}));
}

bool IsChargeSlipVerified(const QString& chargeSlip) {
    return hasRows(db().call("laboratory..Verifiy_Chargeslip", {chargeSlip.trimmed()}));
}

bool IsInventorySwitch89On() {
    const auto rs = db().query(kInventorySwitch, {QStringLiteral("89")});
    // The row test comes first, so a missing switch row means off and no field is read from an
    // empty result.
    return hasRows(rs) && rs.flag("KeyValue");
}

bool IsRestrictedOtherRevenue(const QString& otherRevenueID, const QString& sectionID) {
    const auto rs = db().query(kOtherRevenue, {otherRevenueID, sectionID});
    // Only a row that holds exactly "0" restricts; a missing row or another value does not.
    return hasRows(rs) && rs.text("Unrestricted") == QLatin1String("0");
}

bool IsVATExemptItem(const QString& itemID) {
    const auto rs = db().query(kVATExempt, {itemID});
    return hasRows(rs) && rs.flag("isVATExempt");
}

bool IsPersonalAccount(const QString& idNum) {
    // The patient type comes from the session, not from the caller, so it must already be that of
    // the stay asked about; otherwise the number is looked up in the wrong table.
    const bool inpatient = state().CurrentPatientType == QLatin1String("I");
    const auto rs = db().query(inpatient ? kAdmissionAccount : kVisitAccount, {idNum});
    return hasRows(rs) && isPersonalAccountNumber(rs.Fields("AccountNum"), rs.text("HospNum"));
}

bool HasBillingDate(const QString& idNum) { return hospitaldb::billClosed(db(), idNum); }

QString GetRoomClassID(const QString& idNum) {
    // The left joins keep the admission row even when its room or class is not found, so the "A"
    // below is given only when the admission itself is missing.
    static constexpr auto kRoomClass =
        "select B.RoomClassID from Patient_Data..tbPatient A "
        "left outer join Build_File..tbCoRoom B on A.RoomID = B.RoomID "
        "left outer join Build_File..tbCoRoomClass C on B.RoomClassID = C.RoomClassID "
        "where A.IdNum = ?";
    const auto rs = db().query(kRoomClass, {idNum});
    return rs.Eof() ? QStringLiteral("A") : rs.text("RoomClassID");
}

QString GetLabSectionID(const QString& labExamID) {
    const auto rs = db().query(kLabSection, {labExamID});
    return hasRows(rs) ? rs.text("LabSectionID").trimmed() : QString();
}

QString GetLatestAccountNum(const QString& hospNum, const QString& idNum) {
    const auto rs = db().query(kLatestAccount, {hospNum.trimmed(), idNum.trimmed()});
    return hasRows(rs) ? rs.text("AccountNum") : QString();
}

QString GetAccountRemarks(const QString& hospNum, const QString& idNum) {
    const auto rs = db().query(kLatestAccountRemarks, {hospNum.trimmed(), idNum.trimmed()});
    if (!hasRows(rs)) return {};
    // Decided before the company is looked at, since a personal account has no company name to
    // show.
    if (isPersonalAccountNumber(rs.Fields("AccountNum"), rs.text("HospNum"))) return QStringLiteral("Personal");
    return rs.text("Company");
}

QString GetRoomClassification(const QString& roomID) {
    const auto rs = db().call("STATION..sp_Nurse_Get_RoomClassification", {roomID.trimmed()});
    if (!hasRows(rs)) return {};
    // A room that is not found gives an empty text, but a room found without a class is an error,
    // which also stops GetPriceClass when it falls back on the room.
    if (rs.isNull("RoomClassID"))
        throw db::Error(QStringLiteral("The room %1 has no room class.").arg(roomID.trimmed()));
    return rs.text("RoomClassID");
}

QString GetStockCardRevenueID(const QString& locationID) {
    const auto rs = db().query(kStockCardRevenue, {locationID.trimmed()});
    return hasRows(rs) ? rs.text("StockCardRevenueID") : QString();
}

QString GetInventoryType(const QString& locationID) {
    return GetInventoryType(locationID, db().query(kInventoryType, {locationID.trimmed()}));
}

db::Statement InventoryTypeQuery(const QString& locationID) {
    return {QString::fromLatin1(kInventoryType), {locationID.trimmed()}};
}

// The stock-card query runs only when the type is blank, so the usual case costs no second read. A
// stock-card code other than "CS" or "PH" gives the blank type back.
QString GetInventoryType(const QString& locationID, const db::Recordset& rs) {
    const QString type = hasRows(rs) ? rs.text("InventoryType") : QString();
    if (!type.trimmed().isEmpty()) return type;
    const QString stockCard = GetStockCardRevenueID(locationID);
    if (stockCard == QLatin1String("CS")) return QStringLiteral("C");
    if (stockCard == QLatin1String("PH")) return QStringLiteral("P");
    return type;
}

// The procedure's isSpecial field decides first and the room's class fills in. With "0", type "O"
// gives "A", while type "I" in a room of class "B" gives "B". With "1" or "9" the answer is "F"
// whatever the type or room. Without a row, or with another value, the room's class is used, even
// for type "O".
QString GetPriceClass(const QString& idNum, const QString& patientType, const QString& roomID) {
    const QString type = patientType.trimmed();
    const auto rs = db().call("STATION..sp_Nurse_Get_PatientType", {idNum.trimmed(), type});
    if (!hasRows(rs)) return GetRoomClassification(roomID);
    const QString special = rs.text("isSpecial").trimmed();
    if (special == QLatin1String("0"))
        return type == QLatin1String("O") ? QStringLiteral("A") : GetRoomClassification(roomID);
    if (special == QLatin1String("1") || special == QLatin1String("9")) return QStringLiteral("F");
    return GetRoomClassification(roomID);
}

// Kept for the start-up's login record, which passes it on. The login procedure
// (Hemodialysis..SP_Hemo_UserLogin) ignores it and takes its own sequence
// atomically, so two workstations signing in together never share one; an empty
// table gives 1, never Null.
qint64 GetNextLogSequence() {
    return db().scalar(kNextLogSequence).toLongLong();
}

void GenerateChargeSlipNumber(const QString& stationCode, const QString& patientType) {
    // Clear first: a call that yields no number must never leave the last slip's
    // number behind for the caller to post under again.
    State& s = state();
    s.GeneratedChargeSlip.clear();
    const auto rs = db().call("Clinical_Area..spGenerateChargeSlipFormat", {stationCode, patientType});
    const QString slip = hasRows(rs) ? rs.text("ChargeSlip") : QString();
    // A blank number is refused like a missing row, and the session's number stays empty because
    // it is set only after this test.
    if (slip.trimmed().isEmpty())
        throw db::Error(QStringLiteral("No charge-slip number was given for station %1 and patient type %2.")
                            .arg(stationCode, patientType));
    s.GeneratedChargeSlip = slip;
}

void LoadOldAccountsBalance(const QString& hospNum) {
    State& s = state();
    // Reset before the call, so a patient without old accounts, or a call that fails, does not
    // leave the previous patient's balance showing.
    s.HasOldBalance = false;
    s.OldBalanceAmount = 0;
    const auto rs = db().call("PATIENT_DATA..sp_Adm_ComputePatientsOldAccounts", {hospNum});
    if (!hasRows(rs)) return;
    // Set because a row came back, whatever its amount; an Amount of 0 still counts.
    s.HasOldBalance = true;
    s.OldBalanceAmount = rs.number("Amount");
}

QString accountClosedMessage() {
    return QStringLiteral("The patient's account has already been closed. ") + QStringLiteral("\r\n\r\n") +
           QStringLiteral("If you have transaction to make, please notify the Billing staff") +
           QStringLiteral(" immediately for further instructions.");
}

namespace {
// Decides and warns in one step for both account checks, so true means that the user has already
// been told.
bool toldClosed(const QVariant& billingDate) {
    if (!isBillingDateSet(billingDate)) return false;
    ui::MsgBox(accountClosedMessage(), ui::OkOnly + ui::IconWarning, QStringLiteral("Notification"));
    return true;
}
} // namespace

bool IsAccountClosed() {
    const AdmissionBillingDateReader& reader = billingDateReader();
    // Without an installed reader the answer is false; calling an empty std::function would throw.
    return reader && toldClosed(reader());
}

bool IsAccountClosedFor(const QString& idNum) {
    State& s = state();
    if (!s.CurrentUser) return IsAccountClosed();
    LUMORA_User::clsPatientSearch& search = s.CurrentUser->lumoraclasses().clsPatientSearch;
    // Must come before the billing date is read, as it puts this stay into the patient search in
    // place of the last one.
    search.ValidateAdmission(idNum.trimmed());
    // Its reader would read the admission just read again: its billing date as read is the answer.
    if (readerIsCurrentUsers()) return toldClosed(search.Admission.BillingDate);
    // A reader installed from elsewhere has the last word, even after the admission was validated.
    return IsAccountClosed();
}

bool HasPendingExamRequest(const QString& idNum, const QString& examCode, const QString& deptCode) {
    const auto rs = db().call("STATION..Nurse_CheckExamStatus", {idNum.trimmed(), examCode.trimmed(), deptCode.trimmed()});
    if (!hasRows(rs)) return false;
    // A Null Requestdate throws here, before the box is shown.
    ui::MsgBox(QStringLiteral("The same exam had been requested at ") + dateText(rs, QStringLiteral("Requestdate")) +
                   QStringLiteral(" and it is pending."),
               ui::OkOnly + ui::IconQuestion, QStringLiteral("Confirmation"));
    return true;
}

bool ConfirmRepeatPostedExam(const QString& idNum, const QString& examCode, const QString& deptCode) {
    const auto rs = db().call("STATION..Nurse_CheckExam_Posted", {idNum.trimmed(), examCode.trimmed(), deptCode.trimmed()});
    if (!hasRows(rs)) return false;
    const int answer = ui::MsgBox(QStringLiteral("A request for this item was processed today at ") +
                                      dateText(rs, QStringLiteral("ProcessDate")) +
                                      QStringLiteral(". Do you wish to repeat it?"),
                                  ui::YesNo + ui::IconCritical, QStringLiteral("Message "));
    // True means stop: No gives true, while Yes gives false, the same as when nothing was
    // processed today.
    return answer == ui::AnswerNo;
}

bool IsDateInRange(const QString& date, const QString& from, const QString& to, const QVariant& /*unused*/) {
    const QDate day = text::parseDate(date);
    if (!day.isValid()) return false;
    // Year first with padded zeros makes text order the same as date order: "2024/02/10" sorts
    // before "2024/11/02".
    const QString format = QStringLiteral("yyyy/MM/dd");
    const QString d = day.toString(format);
    const auto bound = [&](const QString& t) {
        // An unfilled date mask still holds its slashes, so trimming alone would not show it as
        // blank.
        if (t.trimmed().isEmpty() || t == QLatin1String("  /  /    ")) return d;
        const QDate b = text::parseDate(t);
        return b.isValid() ? b.toString(format) : d;
    };
    // A bound replaced by the date itself passes on its side: 03/15/2024 from 03/01/2024 to a
    // blank compares "2024/03/01" <= "2024/03/15" <= "2024/03/15", which is true.
    return bound(from) <= d && d <= bound(to);
}

void setAdmissionBillingDateReader(AdmissionBillingDateReader reader) {
    billingDateReader() = std::move(reader);
    readerIsCurrentUsers() = false;
}

void useCurrentUserBillingDateReader() {
    setAdmissionBillingDateReader([]() -> QVariant {
        State& s = state();
        // Without a signed-in user the Null returned here counts as no billing date, so the
        // account is not reported closed.
        if (!s.CurrentUser)
            return {};
        LUMORA_User::clsPatientSearch::clsAdmission& admission = s.CurrentUser->lumoraclasses().clsPatientSearch.Admission;
        // Read again first, so a bill closed since the admission was validated is noticed.
        admission.Refresh();
        return admission.BillingDate;
    });
    // Has to follow the call above, which sets the flag to false for whatever reader it is given.
    readerIsCurrentUsers() = true;
}

} // namespace session

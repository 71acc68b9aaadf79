/*
 * Decides whether charges may go on a patient's account and tells the user why when they may not.
 * The closed-account checks come first; the department code then picks a flag column in the stay's
 * row or, for a code outside the table, a stored procedure. A refusal shows its message before the
 * answer returns, so callers need not show one, while NoRow comes back silently. Flags are queried
 * afresh, but the admission reread is the record shared through the session's current user.
 */
#include "workspace/orders/AccountGates.h"

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "workspace/frmFinal.h"

namespace workspace {

namespace {

constexpr auto kClosedAccount =
    "The patient's account has already been closed . If you have charges to make, notify the Billing staff"
    " immediateley for further instructions.....";
constexpr auto kCashBasis =
    "The patient's account has been placed under cash basis by the Billing Officer. "
    "Please refer to Billing Department for further instructions.";
constexpr auto kUltraCashBasis =
    "The patient's account has been placed under cash basis for ( Ultrasound Charges ) by the Billing Officer. "
    "Please refer to Billing Department for further instructions.";
constexpr auto kAudioCashBasis =
    "The patient's account has been placed under cash basis for ( Audiometry Charges ) by the Credit & Collection "
    "Officer. Please refer to Credit & Collection Department for further instructions.";
constexpr auto kMriCashBasis =
    "The patient's account has been placed under cash basis \rfor ( MRI Charges ) by the Credit & Collection Officer. "
    "\rPlease refer to Credit & Collection Department for further instructions.";
constexpr auto kMammoCashBasis =
    "The patient's account has been placed under cash basis \rfor ( Center For Women Charges ) by the Credit & "
    "Collection Officer. \rPlease refer to Credit & Collection Department for further instructions.";
constexpr auto kOtherCashBasis =
    "The patient's account has been placed under cash basis \rfor ( %1 ) by the Credit & Collection Officer. "
    "\rPlease refer to Credit & Collection Department for further instructions.";

constexpr auto kStayFlags = "select * from patient_data..tbpatient2 where idnum = ?";
constexpr auto kCashBasisProcedure = "STATION..sp_Nurse_Check_OtherDept_If_CashBasis";

// The departments and their own check: E a flag of the stay, F the MRI or Centre
// for Women flag, G the cash-basis procedure (any department not listed).
struct DepartmentGate {
    const char* dept;
    // Decides what a missing stay row means: under 'F' the answer is NoRow, under 'E' the absent
    // flag counts as false and refuses.
    char check;
    const char* flag;
    const char* message;
    const char* title;
};
constexpr DepartmentGate kDepartmentGates[] = {
    {"LB", 'E', "Okeylab", kCashBasis, "Message"},
    {"XR", 'E', "Okeyxray", kCashBasis, "Message"},
    {"US", 'E', "Okeyultra", kUltraCashBasis, "Message"},
    {"PT", 'E', "OkeyPT", kCashBasis, "Message"},
    {"CT", 'E', "OkeyCT", kCashBasis, "Message"},
    {"PA", 'E', "OkeyRTS", kCashBasis, "Message"},
    {"AU", 'E', "OkeyAU", kAudioCashBasis, "Message"},
    {"NU", 'E', "OkeyNU", kCashBasis, "Message"},
    {"HS", 'E', "OkeyHS", kCashBasis, "Message"},
    {"MR", 'F', "okeymri", kMriCashBasis, "Notification"},
    {"MI", 'F', "okeymri", kMriCashBasis, "Notification"},
    {"WC", 'F', "okeymammo", kMammoCashBasis, "Notification"},
};

// The match is exact, case and spaces included. Null is a normal result: it sends the department
// to the procedure.
const DepartmentGate* gateOf(const QString& dept) {
    for (const DepartmentGate& g : kDepartmentGates)
        if (dept == QLatin1String(g.dept))
            return &g;
    return nullptr;
}

bool isAdmission(const QString& idNum) { return text::IsNumeric(idNum.trimmed()); }

GateAnswer refuse(const char* message, const char* title) {
    ui::MsgBox(QLatin1String(message), ui::OkOnly + ui::IconWarning, QLatin1String(title));
    return GateAnswer::Refused;
}

// A flag of the stay's allowance row; Null when the row or the value is missing.
QVariant stayFlag(const QString& idNum, const char* flag, bool* rowFound = nullptr) {
    const db::Recordset rs = session::db().query(kStayFlags, {idNum.trimmed()});
    // Lets a caller tell a missing row from a row whose flag is null, since both return a null
    // value.
    if (rowFound)
        *rowFound = !rs.Eof();
    return rs.Eof() ? QVariant() : rs.Fields(QLatin1String(flag));
}

// Null counts as false, so a stay flag that was never set refuses just as 0 does.
bool isTrue(const QVariant& v) { return !v.isNull() && text::Val(v.toString()) != 0; }

// B: the admission is read again; D: its bill is closed. A visit has no admission
// to read: its own billing date decides, as in check A.
bool admissionBillClosed(const QString& idNum) {
    session::State& s = session::state();
    if (s.CurrentUser && isAdmission(idNum)) {
        // Taken by reference, so the billing date tested below is read after the reload. The
        // session may still hold another patient's admission, hence the comparison before choosing
        // between loading and refreshing.
        auto& admission = s.CurrentUser->lumoraclasses().clsPatientSearch.Admission;
        if (admission.IdNum.trimmed() != idNum.trimmed())
            s.CurrentUser->lumoraclasses().clsPatientSearch.ValidateAdmission(idNum.trimmed());
        else
            admission.Refresh();
        return !admission.BillingDate.isNull() && admission.BillingDate.toDateTime().isValid();
    }
    return IsPatientBillingClosed(idNum);
}

GateAnswer checkA(const QString& idNum) {
    return IsPatientBillingClosed(idNum) ? refuse(kClosedAccount, "Message") : GateAnswer::Allowed;
}

GateAnswer checkBD(const QString& idNum) {
    return admissionBillClosed(idNum) ? refuse(kClosedAccount, "Message") : GateAnswer::Allowed;
}

} // namespace

void showClosedAccountMessage() { refuse(kClosedAccount, "Message"); }
void showCashBasisMessage() { refuse(kCashBasis, "Message"); }

GateAnswer runCommonGates(const QString& idNum) {
    if (checkA(idNum) != GateAnswer::Allowed)
        return GateAnswer::Refused;
    return checkBD(idNum);
}

GateAnswer runDepartmentGate(const QString& idNum, const QString& dept) {
    const DepartmentGate* gate = gateOf(dept);
    if (!gate) {
        const db::Recordset rs = session::db().call(kCashBasisProcedure, {idNum.trimmed(), dept.trimmed()});
        if (rs.Eof())
            return GateAnswer::NoRow;
        // The sense is opposite to the stay flags: a true CashBasis refuses, whereas a true
        // Okeylab allows.
        if (!isTrue(rs.Fields("CashBasis")))
            return GateAnswer::Allowed;
        // The row's department name fills the placeholder: "Dialysis " is trimmed and reads "for (
        // Dialysis )".
        ui::MsgBox(QString::fromLatin1(kOtherCashBasis).arg(rs.text("Department").trimmed()),
                   ui::OkOnly + ui::IconWarning, QStringLiteral("Notification"));
        return GateAnswer::Refused;
    }
    bool found = false;
    const QVariant flag = stayFlag(idNum, gate->flag, &found);
    if (gate->check == 'F' && !found)
        return GateAnswer::NoRow;
    return isTrue(flag) ? GateAnswer::Allowed : refuse(gate->message, gate->title);
}

// Callers must handle NoRow as well as the other two answers. listFlag is written only for a list
// order on an admission whose row exists; otherwise it keeps the caller's value, so set it
// beforehand.
GateAnswer runAccountGates(const QString& idNum, const QString& dept, OrderWay way, bool* listFlag) {
    if (checkA(idNum) != GateAnswer::Allowed)
        return GateAnswer::Refused;
    if (way == OrderWay::List && isAdmission(idNum)) {
        const DepartmentGate* gate = gateOf(dept);
        bool found = false;
        // A department outside the table borrows the Okeylab flag here, and still faces its
        // procedure at the end.
        const QVariant flag = stayFlag(idNum, gate ? gate->flag : "Okeylab", &found);
        // C: a stay without its allowance row is left to check E, never to another department's answer.
        if (found) {
            // Set before the refusal below, so the caller receives false along with Refused.
            if (listFlag)
                *listFlag = isTrue(flag);
            // This refusal uses the general wording. With Okeyultra at 0, a US list order on an
            // admission stops here with the general message; ordered another way, it reaches the
            // department gate and gets the ultrasound one.
            if (!isTrue(flag))
                return refuse(kCashBasis, "Message");
        }
    }
    if (checkBD(idNum) != GateAnswer::Allowed)
        return GateAnswer::Refused;
    return runDepartmentGate(idNum, dept);
}

} // namespace workspace

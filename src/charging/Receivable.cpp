#include "Receivable.h"

#include "charging/ChargePosting.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

namespace charging {

namespace {

constexpr auto kAdmissionLateCharges = "select Latecharges from Patient_data..tbPatient where IdNum = ?";
constexpr auto kVisitLateCharges = "select Latecharges from Patient_data..tboutPatient where IdNum = ?";
constexpr auto kMarkLateCharges = "Billing..sp_Pars_UpdateReceivableOtherInfo";
constexpr auto kPaidFee = "Hemodialysis..sp_Check_PF_Payment";

} // namespace

bool lateChargesClosed(db::Connection& c, const QString& idNum) {
    const char* sql = nullptr;
    if (text::IsNumeric(idNum)) sql = kAdmissionLateCharges;
    else if (idNum.endsWith(QLatin1Char('B'))) sql = kVisitLateCharges;
    else return false;
    const auto rs = c.query(sql, {idNum});
    if (rs.Eof()) throw db::Error(QStringLiteral("No admission or visit %1 was found.").arg(idNum));
    return !rs.isNull("Latecharges") && !rs.flag("Latecharges");
}

QString lateChargesClosedMessage() {
    return QStringLiteral("Patient`s account has already been closed.") + QLatin1Char('\n') +
           QStringLiteral("If you have charges to make, pls. notify the Credit/Collections for further instructions.");
}

void setReceivableMode(ChargeContext& ctx) {
    ctx.patientType = patientTypeOf(ctx.idNum);
    ctx.auditText = QStringLiteral("Save Receivable Charges for Patient: ");
    const QString idNum = ctx.idNum;
    ctx.recheck = [idNum](db::Connection& c) {
        if (lateChargesClosed(c, idNum.trimmed()))
            throw Refused({lateChargesClosedMessage(), ui::vbInformation, QStringLiteral("Message")});
    };
    ctx.afterLines = [idNum](db::Connection& c, const QString&) {
        c.call(kMarkLateCharges, {idNum.trimmed(), QStringLiteral("0")});
    };
    ctx.cancelCheck = [idNum](const ListedCharge& line) {
        if (line.dept != QLatin1String("MD")) return;
        const auto rs = session::db().call(kPaidFee, {idNum, line.item});
        if (!rs.Eof() && rs.number("Amount") > 0)
            throw Refused({QStringLiteral("Cannot Cancel Paid Professional Fee!"), ui::vbCritical, QStringLiteral("Message")});
    };
}

} // namespace charging

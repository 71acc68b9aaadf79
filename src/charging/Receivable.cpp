/*
 * Puts late-charge rules into a posting's context and answers whether a stay still accepts such
 * charges. One query builder picks the table from the form of the stay number, and one reader
 * interprets the row, so the check made when a stay is chosen and the one made inside the posting
 * agree. Setting the mode stores hooks that run later on the connection handed to them, except the
 * cancellation check, which uses the session's. The class-rate mode is layered on the receivable
 * mode and adds its own line checks and a cash update.
 */
#include "Receivable.h"

#include "charging/ChargePosting.h"
#include "hospitaldb/LateChargesMark.h"
#include "hospitaldb/StayMoney.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/MsgBox.h"
#include "session/CommandStrings.h"
#include "session/Lookups.h"
#include "session/Session.h"

#include <memory>
#include <optional>
#include <utility>

namespace charging {

namespace {

constexpr auto kAdmissionLateCharges = "select Latecharges from Patient_data..tbPatient where IdNum = ?";
constexpr auto kVisitLateCharges = "select Latecharges from Patient_data..tboutPatient where IdNum = ?";
constexpr auto kMarkLateCharges = "Billing..sp_Pars_UpdateReceivableOtherInfo";
constexpr auto kPaidFee = "Hemodialysis..sp_Check_PF_Payment";
// The stay lists by the kind of patient chosen: visits, admissions.
const char* const kStayList[] = {"RADIOLOGY..spGlobal_RegisteredOPD", "RADIOLOGY..spGlobal_ConfinedPatients"};

// The stay's Latecharges; nothing to read for a number that is neither an
// admission (all digits) nor a visit (ending in "B").
std::optional<db::Statement> lateChargesQuery(const QString& idNum) {
    if (text::IsNumeric(idNum)) return db::Statement{QString::fromLatin1(kAdmissionLateCharges), {idNum}};
    if (idNum.endsWith(QLatin1Char('B'))) return db::Statement{QString::fromLatin1(kVisitLateCharges), {idNum}};
    return std::nullopt;
}

// Only a stored false closes the stay: null and true both leave it open. A missing row throws
// instead of returning a value, so a stay that was not found can't pass as open.
bool lateChargesClosed(const db::Recordset& rs, const QString& idNum) {
    if (rs.Eof()) throw db::Error(QStringLiteral("No admission or visit %1 was found.").arg(idNum));
    return !rs.isNull("Latecharges") && !rs.flag("Latecharges");
}

} // namespace

// When the number has neither form there is no statement, so the result is false without a query.
bool lateChargesClosed(db::Connection& c, const QString& idNum) {
    const auto read = lateChargesQuery(idNum);
    return read && lateChargesClosed(c.query(read->sql, read->params), idNum);
}

QString lateChargesClosedMessage() {
    return QStringLiteral("Patient`s account has already been closed.") + QLatin1Char('\n') +
           QStringLiteral("If you have charges to make, pls. notify the Credit/Collections for further instructions.");
}

// Both reads sit inside the try, so a db::Error from either one is shown and falls through to the
// final false.
bool takesLateCharges(const QString& idNum) {
    try {
        if (!lateChargesClosed(session::db(), idNum)) {
            // The posting refuses a stay billed but not yet discharged: say so now, not after the lines are typed.
            if (!session::HasBillingDate(idNum.trimmed())) return true;
            ui::MsgBox(hospitaldb::billClosedMessage(), ui::IconInformation, QStringLiteral("MESSAGE"));
            return false;
        }
        ui::MsgBox(lateChargesClosedMessage(), ui::IconInformation, QStringLiteral("Message"));
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::OkOnly);
    }
    return false;
}

db::Recordset readChosenStay(bool outpatient, const QString& idNum) {
    return session::db().call(kStayList[outpatient ? 0 : 1], {QStringLiteral("0"), QStringLiteral("1"), idNum});
}

void setReceivableMode(ChargeContext& ctx) {
    ctx.patientType = patientTypeOf(ctx.idNum);
    ctx.auditText = QStringLiteral("Save Receivable Charges for Patient: ");
    const QString idNum = ctx.idNum;
    // The stay's late charges and the row billing's mark changes are read with
    // the posting's first reads; that row is held from then on, so the mark,
    // sent after the lines, changes the row counted and waits for no answer.
    // (Called without that read, the mark reads its row itself.)
    auto markRow = std::make_shared<std::optional<db::Recordset>>();
    // The hooks capture the number by value, so they don't depend on the context staying alive or
    // keeping its number. The row is held before the statements are handed back, which means the
    // count is read with the hold already in place.
    ctx.recheckWithStart = [idNum, markRow](db::Connection& c) {
        const QString id = idNum.trimmed();
        hospitaldb::holdLateChargesRow(c, id);
        ChargeContext::StartReads start;
        start.statements << hospitaldb::lateChargesRowCount(id);
        const auto lateCharges = lateChargesQuery(id);
        if (lateCharges) start.statements << *lateCharges;
        // Answers are matched to statements by position: rs[0] is the row count and rs[1] the
        // late-charges row. The second exists only if a query was added, so read must be tested
        // before rs[1] is touched. A new statement has to go after these two or the indexes must
        // change.
        start.weigh = [id, markRow, read = lateCharges.has_value()](db::Connection&, const QList<db::Recordset>& rs) {
            *markRow = rs[0];
            if (read && lateChargesClosed(rs[1], id))
                throw Refused({lateChargesClosedMessage(), ui::IconInformation, QStringLiteral("Message")});
        };
        return start;
    };
    ctx.afterLines = [idNum, markRow](db::Connection& c, const QString&) {
        // The exchange empties the shared slot as it takes the count, so one read serves one mark.
        // A further run without a new weigh finds nothing and uses the procedure call.
        if (const auto counted = std::exchange(*markRow, std::nullopt))
            hospitaldb::sendLateChargesMark(c, idNum, QStringLiteral("0"), *counted);
        else
            c.call(kMarkLateCharges, {idNum.trimmed(), QStringLiteral("0")});
    };
    ctx.cancelCheck = [idNum](const ListedCharge& line) {
        // Other departments return before the payment read. For "MD", no row or an amount of zero
        // lets the cancellation proceed.
        if (line.dept != QLatin1String("MD")) return;
        const auto rs = session::db().call(kPaidFee, {idNum, line.item});
        if (!rs.Eof() && rs.number("Amount") > 0)
            throw Refused({QStringLiteral("Cannot Cancel Paid Professional Fee!"), ui::IconCritical, QStringLiteral("Message")});
    };
}

std::optional<LineFault> checkClassRateLines(const QList<Charge>& lines) {
    auto fault = [](int i, const char* text) {
        return LineFault{i, {QString::fromLatin1(text), ui::IconInformation, QString()}};
    };
    // A line with no description and no codes passes every test here, so blank lines are allowed.
    for (int i = 0; i < lines.size(); ++i) {
        const QString dept = lines[i].dept.trimmed(), item = lines[i].item.trimmed();
        if (!lines[i].description.trimmed().isEmpty() && item.isEmpty() && dept.isEmpty())
            return fault(i, "Please check your entry for Department Code and Item Code.");
        if (!item.isEmpty() && dept.isEmpty()) return fault(i, "Department Code is Missing. Please check your entry.");
        if (!dept.isEmpty() && item.isEmpty()) return fault(i, "Item Code is Missing. Please check your entry.");
        if (!dept.isEmpty() && lines[i].quantity.blank)
            return fault(i, "Quantity is Missing. Please check your entry.");
    }
    for (int i = 0; i < lines.size(); ++i)
        if (!lines[i].dept.trimmed().isEmpty() && lines[i].amount.value.isZero())
            return LineFault{i, {QStringLiteral("Cannot save zero amount for the exam ") + lines[i].item + QLatin1Char('.'),
                                 ui::OkOnly, QString()},
                             true};
    return std::nullopt;
}

void setClassRateMode(ChargeContext& ctx) {
    // This must run first: it fills the hooks and settings that the lines below add to.
    setReceivableMode(ctx);
    ctx.doctorRequired = false;
    ctx.amountWithoutPrice = true;
    ctx.sendsRequests = false;
    // Throwing passes on just the message; the line index and the zero-amount mark reach only
    // direct callers of checkClassRateLines.
    ctx.checkLines = [](const QList<Charge>& lines) {
        if (const auto fault = checkClassRateLines(lines)) throw Refused(fault->refusal);
    };
    ctx.afterServiceLine = [](db::Connection& c, const Charge& l, const QString& slip) {
        const session::ProcedureCall update = session::SqlCashUpdate(slip, l.dept, l.item, QStringLiteral("Y"));
        c.call(update.procedure, update.values);
    };
}

} // namespace charging

#include "ReturnSend.h"

#include <QHash>
#include <QVariant>

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "session/CommandStrings.h"
#include "session/Lookups.h"
#include "session/SaveChecks.h"
#include "session/SharedComponents.h"
#include "session/clsParameters.h"

namespace requests {

namespace {
constexpr auto kStockCardRemarks = "update Inventory..tbInvStockCard set Remarks = ? where CreditMemoNum = ?";

// A line as it will be written: its quantity, its credit, its package, and
// whether it credits the unit's own charges.
struct CheckedLine {
    const ReturnLine* line;
    text::Quantity quantity;
    text::Money amount;
    bool packageItem;
    bool charged;
};

db::Error refused(const QString& why) { return db::Error(QStringLiteral("The return was not saved: ") + why); }

// Every line against what the stay still holds, lines of one item and slip
// together; the caller holds the stay's money lock.
QList<CheckedLine> checkedLines(db::Connection& c, const ReturnSend& send) {
    QList<CheckedLine> out;
    QHash<QString, text::Quantity> taken;   // slip and item -> what earlier lines of this send return
    for (const ReturnLine& l : send.lines) {
        const QString slip = l.chargeSlip.trimmed(), code = l.code.trimmed();
        if (slip.isEmpty() || code.isEmpty()) throw refused(QStringLiteral("a line has no charge slip or no item."));
        const text::Quantity quantity = l.qtyReturned.number ? l.qtyReturned.value : text::Quantity();
        const Returnable held = returnable(c, send.idNum, slip, code, send.supplies);
        text::Quantity& already = taken[slip + QChar(0x1f) + code.toUpper()];
        // The item's name is read only for the message.
        if (!hospitaldb::returnRefusal(held, already, quantity, code, slip).isEmpty())
            throw refused(hospitaldb::returnRefusal(held, already, quantity, hospitaldb::itemName(c, code), slip));
        already += quantity;
        out.append({&l, quantity, held.unit * quantity, held.isPackageItem(), held.charged});
    }
    return out;
}
} // namespace

Returnable returnable(db::Connection& c, const QString& idNum, const QString& chargeSlip, const QString& code,
                      bool supplies) {
    return hospitaldb::itemHolding(c, idNum, chargeSlip, code, supplies ? QStringLiteral("CS") : QStringLiteral("PH"));
}

QString SendReturns(db::Connection& c, const ReturnSend& send) {
    session::refuseUnknownStay(c, send.hospNum, send.idNum, QStringLiteral("The return"));
    session::refuseBlankLines(send.lines, {{"item code", &ReturnLine::code}}, QStringLiteral("The return"));
    session::refuseWithoutStay(send.hospNum, send.idNum, QStringLiteral("The return"));
    session::refuseWithoutLines(send.lines.size(), QStringLiteral("The return"));
    const QString kind = send.supplies ? QStringLiteral("CC") : QStringLiteral("PC");
    // The reason goes along when the request procedure takes it.
    const bool withReason =
        session::GetProcParamCount(QStringLiteral("STATION"),
                                   QStringLiteral("sp_Nurse_Save_CreditMemo_CommunicationFile")) > 12;
    db::Transaction tx(c);
    // What the stay still holds is read and taken in one step, after any other
    // change of its money.
    hospitaldb::lockStayMoney(c, send.idNum);
    if (hospitaldb::billClosed(c, send.idNum)) throw db::Error(session::accountClosedMessage());
    const QList<CheckedLine> lines = checkedLines(c, send);
    text::Money credit;
    for (const CheckedLine& checked : lines)
        if (checked.charged) credit += checked.amount;
    const QString below = hospitaldb::belowZeroRefusal(c, send.idNum, credit,
                                                       QStringLiteral("Crediting %1 for the items").arg(credit.format()));
    if (!below.isEmpty()) throw refused(below);
    const QString memo = hospitaldb::drawNumber(c, hospitaldb::series::creditMemo());
    c.call(QStringLiteral("Inventory.dbo.Pharma_EraseCM"), {send.user, send.idNum, memo});
    for (const CheckedLine& checked : lines) {
        const ReturnLine& l = *checked.line;
        QVariantList values{send.hospNum,   send.idNum,        kind,
                            l.code,         l.qtyIssued.blank ? 0.0 : l.qtyIssued.value.toDouble(),
                            checked.quantity.toDouble(),       checked.amount.toDouble(),
                            l.chargeSlip,   memo,              QString(),
                            send.user,      send.station};
        if (withReason) values << send.reason;
        c.call(QStringLiteral("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile"), values);
        if (!session::SharedParameters().NoDirectReturnSupplies()) {
            // An item of a package was billed in the package: nothing of the bill is adjusted.
            if (!checked.packageItem)
                c.call(QStringLiteral("STATION..sp_Nurse_Append_tbBillAdjustInfo"),
                       {send.idNum, kind, l.code, checked.amount.toDouble(), send.user.trimmed(),
                        checked.quantity.toDouble(), memo, send.reason});
            if (!send.reason.isEmpty()) c.exec(kStockCardRemarks, {send.reason, memo});
        }
    }
    tx.commit();
    return memo;
}

} // namespace requests

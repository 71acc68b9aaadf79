#include "ReturnSend.h"

#include <QHash>
#include <QVariant>

#include <algorithm>

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "session/CommandStrings.h"
#include "session/SaveChecks.h"
#include "session/SharedComponents.h"
#include "session/clsParameters.h"

namespace requests {

namespace {
constexpr auto kStockCardRemarks = "update Inventory..tbInvStockCard set Remarks = ? where CreditMemoNum = ?";
constexpr auto kItemName =
    "select coalesce(nullif(trim(DrugName), ''), Description) from Inventory..tbInvMaster where ItemID = ?";

// A quantity as the request takes it: 0 for a blank cell.
QVariant bare(const QString& t) { return t.trimmed().isEmpty() ? QVariant(0) : QVariant(text::Val(t)); }

// A line as it will be written: its quantity, its credit and its package.
struct CheckedLine {
    const ReturnLine* line;
    double quantity;
    text::Money amount;
    bool packageItem;
};

// The item as the nurse knows it: its name and code.
QString itemName(db::Connection& c, const QString& code) {
    const QString name = c.scalar(kItemName, {code.trimmed()}).toString().trimmed();
    return name.isEmpty() ? code.trimmed() : QStringLiteral("%1 (%2)").arg(name, code.trimmed());
}

db::Error refused(const QString& why) { return db::Error(QStringLiteral("The return was not saved: ") + why); }

// Every line against what the stay still holds, lines of one item and slip
// together; the caller holds the lock on the stay's returns.
QList<CheckedLine> checkedLines(db::Connection& c, const ReturnSend& send) {
    QList<CheckedLine> out;
    QHash<QString, double> taken;   // slip and item -> what earlier lines of this send return
    for (const ReturnLine& l : send.lines) {
        const QString slip = l.chargeSlip.trimmed(), code = l.code.trimmed();
        if (slip.isEmpty() || code.isEmpty()) throw refused(QStringLiteral("a line has no charge slip or no item."));
        const double quantity = text::IsNumeric(l.qtyReturned) ? text::Val(l.qtyReturned) : 0;
        if (quantity < 1)
            throw refused(QStringLiteral("the quantity returned of %1 must be at least 1.").arg(itemName(c, code)));
        const Returnable held = returnable(c, send.idNum, slip, code, send.supplies);
        if (!(held.issued > 0))
            throw refused(QStringLiteral("%1 was not issued to this stay on charge slip %2.").arg(itemName(c, code), slip));
        double& already = taken[slip + QChar(0x1f) + code.toUpper()];
        const double left = std::max(0.0, held.returnable - already);
        if (quantity > left)
            throw refused(QStringLiteral("%1 can still be returned of %2 on charge slip %3 (%4 issued, less what is "
                                         "cancelled, returned or pending); %5 is more.")
                              .arg(text::Format(left), itemName(c, code), slip, text::Format(held.issued),
                                   text::Format(quantity)));
        already += quantity;
        out.append({&l, quantity, held.unit * quantity, held.isPackageItem()});
    }
    return out;
}
} // namespace

Returnable returnable(db::Connection& c, const QString& idNum, const QString& chargeSlip, const QString& code,
                      bool supplies) {
    const auto rs = c.call(QStringLiteral("INVENTORY..Pharma_GetReturnable"),
                           {chargeSlip.trimmed(), code.trimmed(), idNum.trimmed(),
                            supplies ? QStringLiteral("CS") : QStringLiteral("PH")});
    Returnable r;
    r.issued = rs.number("Issued");
    r.returnable = rs.number("Held") - rs.number("Pending");
    r.unit = text::Money::fromDouble(rs.number("UnitAmount"));
    r.packageId = rs.text("PackageID").trimmed();
    return r;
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
    // The stay's returns queue: what it still holds is read and taken in one step.
    c.lock(QStringLiteral("returns"), send.idNum.trimmed());
    const QList<CheckedLine> lines = checkedLines(c, send);
    const QString memo = hospitaldb::drawNumber(c, hospitaldb::series::creditMemo());
    c.call(QStringLiteral("Inventory.dbo.Pharma_EraseCM"), {send.user, send.idNum, memo});
    for (const CheckedLine& checked : lines) {
        const ReturnLine& l = *checked.line;
        QVariantList values{send.hospNum, send.idNum, kind, l.code, bare(l.qtyIssued), checked.quantity,
                            checked.amount.toDouble(), l.chargeSlip, memo, QString(), send.user, send.station};
        if (withReason) values << send.reason;
        c.call(QStringLiteral("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile"), values);
        if (!session::SharedParameters().NoDirectReturnSupplies()) {
            // An item of a package was billed in the package: nothing of the bill is adjusted.
            if (!checked.packageItem)
                c.call(QStringLiteral("STATION..sp_Nurse_Append_tbBillAdjustInfo"),
                       {send.idNum, kind, l.code, checked.amount.toDouble(), send.user.trimmed(), checked.quantity, memo,
                        send.reason});
            if (!send.reason.isEmpty()) c.exec(kStockCardRemarks, {send.reason, memo});
        }
    }
    tx.commit();
    return memo;
}

} // namespace requests

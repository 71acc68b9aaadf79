#include "ReturnSend.h"

#include <QVariant>

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "session/CommandStrings.h"
#include "session/SaveChecks.h"
#include "session/SharedComponents.h"
#include "session/clsParameters.h"

namespace requests {

namespace {
constexpr auto kStockCardRemarks = "update Inventory..tbInvStockCard set Remarks = ? where CreditMemoNum = ?";

// A quantity or amount as the request takes it: 0 for a blank cell.
QVariant bare(const QString& t) { return t.trimmed().isEmpty() ? QVariant(0) : QVariant(text::Val(t)); }
} // namespace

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
    const QString memo = hospitaldb::drawNumber(c, hospitaldb::series::creditMemo());
    c.call(QStringLiteral("Inventory.dbo.Pharma_EraseCM"), {send.user, send.idNum, memo});
    for (const ReturnLine& l : send.lines) {
        QVariantList values{send.hospNum, send.idNum, kind, l.code, bare(l.qtyIssued), bare(l.qtyReturned),
                            bare(l.amount), l.chargeSlip, memo, QString(), send.user, send.station};
        if (withReason) values << send.reason;
        c.call(QStringLiteral("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile"), values);
        if (!session::SharedParameters().NoDirectReturnSupplies()) {
            c.call(QStringLiteral("STATION..sp_Nurse_Append_tbBillAdjustInfo"),
                   {send.idNum, kind, l.code, text::Val(l.amount), send.user.trimmed(), text::Val(l.qtyReturned), memo,
                    send.reason});
            if (!send.reason.isEmpty()) c.exec(kStockCardRemarks, {send.reason, memo});
        }
    }
    tx.commit();
    return memo;
}

} // namespace requests

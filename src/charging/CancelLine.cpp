#include "CancelLine.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

namespace charging {

namespace {

// A row that takes units back is a return's (a part of it that carried a
// line's shortfall lists above nothing): the credit memo it came back on.
QString returnMemoOf(const ListedCharge& line) {
    if (!(line.quantity.value < text::Quantity()) || line.lineSource.trimmed() != QLatin1String("S")) return {};
    try {
        return session::db()
            .scalar("select CreditMemoNum from Inventory..tbInvStockCard where StockCardID = ? and RefNum = ? "
                    "and ItemID = ? and Quantity < 0",
                    {line.lineId.trimmed().toLongLong(), line.slip.trimmed(), line.item.trimmed()})
            .toString()
            .trimmed();
    } catch (const db::Error&) {
        return {};   // the refusal is shown as it stands
    }
}

} // namespace

bool cancelAsAsked(const ChargeContext& context, const ListedCharge& line, const QString& confirmation,
                   const std::function<std::optional<CancelValidation>()>& validate, const QString& failure,
                   const CancelSteps& steps) {
    const auto refuse = [&steps, &line](const Refusal& r) {
        // The row of a return is none of the charges: the message says whose it is.
        const QString memo = returnMemoOf(line);
        ui::MsgBox(memo.isEmpty() ? r.text : r.text + QStringLiteral(" This row is part of the return on credit memo %1.").arg(memo),
                   r.style, r.title);
        if (steps.refused) steps.refused();
        return false;
    };
    Cancelled done;
    try {
        if (const auto refusal = checkCancel(context, line)) return refuse(*refusal);
        if (ui::MsgBox(confirmation, ui::YesNo | ui::IconQuestion) != ui::AnswerYes) return false;
        const auto validated = validate();
        if (!validated) return false;
        done = cancel(context, line, validated->user, validated->reason);
    } catch (const Refused& r) {
        return refuse(r.refusal);
    } catch (const db::Error& e) {
        ui::MsgBox(failure + e.message(), ui::IconCritical, QStringLiteral("Message"));
        return false;
    }
    if (steps.cancelled) steps.cancelled();
    // Less than the line was the stay's to take back: the user is told why.
    if (!done.note.isEmpty()) ui::MsgBox(done.note, ui::IconInformation, QStringLiteral("Message"));
    return true;
}

} // namespace charging

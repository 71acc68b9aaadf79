#include "CancelLine.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

namespace charging {

bool cancelAsAsked(const ChargeContext& context, const ListedCharge& line, const QString& confirmation,
                   const std::function<std::optional<CancelValidation>()>& validate, const QString& failure,
                   const CancelSteps& steps) {
    const auto refuse = [&steps](const Refusal& r) {
        ui::MsgBox(r.text, r.style, r.title);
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
        // The server's words alone where they tell what became of the cancellation.
        ui::MsgBox(ui::saveRefusal(failure, e), ui::IconCritical, QStringLiteral("Message"));
        return false;
    }
    if (steps.cancelled) steps.cancelled();
    // Less than the line was the stay's to take back: the user is told why.
    if (!done.note.isEmpty()) ui::MsgBox(done.note, ui::IconInformation, QStringLiteral("Message"));
    return true;
}

} // namespace charging

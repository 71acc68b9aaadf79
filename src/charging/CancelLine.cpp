#include "CancelLine.h"

#include "platform/db/Error.h"
#include "platform/ui/MsgBox.h"

namespace charging {

bool cancelAsAsked(const ChargeContext& context, const ListedCharge& line, const QString& confirmation,
                   const std::function<std::optional<CancelValidation>()>& validate, const QString& failure) {
    try {
        if (const auto refusal = checkCancel(context, line)) {
            ui::MsgBox(refusal->text, refusal->style, refusal->title);
            return false;
        }
        if (ui::MsgBox(confirmation, ui::YesNo | ui::IconQuestion) != ui::AnswerYes) return false;
        const auto validated = validate();
        if (!validated) return false;
        cancel(context, line, validated->user, validated->reason);
    } catch (const Refused& r) {
        ui::MsgBox(r.refusal.text, r.refusal.style, r.refusal.title);
        return false;
    } catch (const db::Error& e) {
        ui::MsgBox(failure + e.message(), ui::IconCritical, QStringLiteral("Message"));
        return false;
    }
    return true;
}

} // namespace charging

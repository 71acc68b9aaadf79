#include "SheetClose.h"

#include "platform/ui/MsgBox.h"

namespace treatment {

bool closeWithoutSaving(const QString& title) {
    return ui::MsgBox(QStringLiteral("This sheet has entries that were not saved. Close it and lose them?"),
                      ui::YesNo + ui::IconQuestion + ui::SecondButtonDefault, title) == ui::AnswerYes;
}

} // namespace treatment

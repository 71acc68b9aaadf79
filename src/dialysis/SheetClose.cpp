#include "SheetClose.h"

#include "platform/ui/MsgBox.h"

namespace treatment {

bool closeWithoutSaving(const QString& title) {
    return ui::MsgBox(QStringLiteral("This sheet has entries that were not saved. Close it and lose them?"),
                      ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2, title) == ui::vbYes;
}

} // namespace treatment

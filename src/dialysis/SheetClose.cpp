#include "SheetClose.h"

#include "platform/ui/MsgBox.h"

namespace treatment {

bool closeWithoutSaving(const QString& title) {
    return ui::closeOverUnsaved(QStringLiteral("The sheet's entries typed are not saved"), title);
}

} // namespace treatment

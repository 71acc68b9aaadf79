/*
 * Shows one fixed information box and changes no session state.
 */
#include "NotAvailable.h"

#include "platform/ui/MsgBox.h"

namespace session {

void notAvailableYet() {
    ui::MsgBox(QStringLiteral("This function is not available yet."), ui::vbInformation, QStringLiteral("Information"));
}

} // namespace session

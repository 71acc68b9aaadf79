/*
 * Answers a request for the CF4 entry with one message box, chosen by whether IdNum holds anything
 * but blanks; no window opens.
 */
#include "lumoraclasses_clsCF4.h"

#include "platform/ui/MsgBox.h"

namespace lumoraclasses {

void clsCF4::showEntry(QWidget*) {
    if (IdNum.trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Select a patient."), ui::IconInformation, Title);
        return;
    }
    ui::MsgBox(QStringLiteral("The PhilHealth CF4 entry of the hospital system is not installed on this workstation."),
               ui::IconInformation, Title);
}

} // namespace lumoraclasses

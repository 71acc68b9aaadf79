#pragma once
#include <QLineEdit>

#include "charging/ChargeLine.h"
#include "support/WidgetDriver.h"

// The outpatient visit the posting tests charge, with its requesting doctors.
namespace chargetest {

inline charging::ChargeContext visit() {
    charging::ChargeContext c;
    c.hospNum = "00000001";
    c.idNum = "2401B";
    c.patientName = "DELOS REYES, MARIO";
    c.roomId = "OPD";
    c.doctorId = "D0101";
    c.doctorName = "Dr. MIGUEL SANTOS";
    c.doctorId2 = "D0102";
    c.deptLabel = "HEMODIALYSIS";
    c.patientType = "O";
    return c;
}

// Signs the user in at the validation dialog when it comes up.
inline void validateWhenAsked(const char* user, const char* code) {
    using namespace testsupport;
    whenModal([user, code](QWidget* validation) {
        typeText(find<QLineEdit>(validation, "txtUserID"), QString::fromLatin1(user));
        pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
        typeText(find<QLineEdit>(validation, "txtAccessCode"), QString::fromLatin1(code));
        pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
    });
}

} // namespace chargetest

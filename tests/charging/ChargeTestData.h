#pragma once
#include <QLineEdit>

#include "charging/ChargeLine.h"
#include "session/Session.h"
#include "support/SessionDb.h"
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

// A line as typed: its description made of its item code.
inline charging::ChargeLine line(const char* dept, const char* item, const char* qty, const char* price,
                                 const char* amount, const char* stat = "", const char* package = "") {
    charging::ChargeLine l;
    l.dept = dept, l.item = item, l.description = QStringLiteral("ITEM %1").arg(item), l.quantity = qty;
    l.unitPrice = price, l.amount = amount, l.stat = stat, l.packageCode = package;
    return l;
}

// The demo unit as the receivable windows find it: stock on hand, the first
// nurse signed in at the unit's station.
inline void seedReceivableUnit(testsupport::SessionDb& db) {
    db.seedDemo();
    db.exec("update Inventory..tbinvent set OnHand = 100");
    session::State& s = session::state();
    s.SignedInEmployeeCode = "1001";
    s.HemoPackageId = "HDPKG01";
    s.ChargeSlipSuffixCopy = "K";
    s.UnitStationID = "HD";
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

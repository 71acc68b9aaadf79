#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "charging/frmCharge.h"
#include "platform/ui/FlexGrid.h"

#include "charging/ChargeLine.h"
#include "charging/ChargePosting.h"
#include "platform/db/Connection.h"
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

// A row of the list of entered charges as the post-charge window reads it,
// with the posted line it names.
inline charging::ListedCharge listedRow(const db::Recordset& listed, int r) {
    charging::ListedCharge l;
    const auto at = [&](int col) { return listed.value(r, col).toString(); };
    l.dept = at(0), l.item = at(1), l.description = at(2), l.quantity = at(3), l.amount = at(4), l.slip = at(5);
    l.location = at(7), l.packageId = at(9), l.stockDosage = at(10), l.lineSource = at(11), l.lineId = at(12);
    return l;
}

// The posted line of an item on a slip of the stay, as its list shows it: the
// first row of the item on the slip that is no reversal (a discount stands
// below zero, its reversal above); an empty row when there is none.
inline charging::ListedCharge listedLine(const charging::ChargeContext& stay, const QString& slip, const QString& item) {
    const auto listed = session::db().call("Hemodialysis..List_All_KidneyCharges", {stay.hospNum, stay.idNum, "KS"});
    for (int r = 0; r < listed.RecordCount(); ++r) {
        const double sign = listed.value(r, 0).toString() == QLatin1String("SM") ? -1 : 1;
        if (listed.value(r, 5).toString().trimmed() == slip.trimmed() && listed.value(r, 1).toString() == item &&
            sign * listed.value(r, 4).toDouble() > 0)
            return listedRow(listed, r);
    }
    return {};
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

// The context the credit tests charge a personal visit of the demo unit's
// first patient under.
inline charging::ChargeContext demoStay(const QString& idNum) {
    charging::ChargeContext c;
    c.hospNum = "00012345", c.idNum = idNum, c.patientName = "DELOS REYES, MARIO CRUZ", c.roomId = "OPD";
    c.doctorId = "D0101", c.patientType = "O";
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

// F3 pressed where the focus is, on the window's line 1 (which holds an item):
// it deletes the line only while the window itself holds the focus, never from
// the entry grid, a doctor's box or "&Exit". The
// editor then waits in the entry row for the next keys.
inline void expectF3DeletesOnlyFromTheWindow(frmCharge& w) {
    ASSERT_FALSE(w.mshflexEntry->TextMatrix(1, 2).isEmpty());
    const struct { const char* where; QWidget* focus; bool deletes; } kCases[] = {
        {"the entry grid", w.mshflexEntry, false},   // it lets F3 pass on to the window, as its cell editor does not
        {"the doctor's code box", w.txtDoctorID, false},
        {"the second doctor's name box", w.txtDoctor2, false},
        {"Exit", w.vkCommand1[2], false},
        {"the window itself", &w, true},
    };
    const QString doctor = w.txtDoctorID->text();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.where);
        if (!c.focus->isVisible()) continue;   // a box the window's mode hides
        c.focus->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), c.focus);
        QTest::keyClick(c.focus, Qt::Key_F3);
        EXPECT_EQ(w.mshflexEntry->TextMatrix(1, 2).isEmpty(), c.deletes);
        EXPECT_EQ(w.txtDoctorID->text(), doctor);
    }
    EXPECT_TRUE(QTest::qWaitFor([&w] { return QApplication::focusWidget() == w.txtEntry; }, 5000))
        << "the next keys start a line";
    EXPECT_EQ(w.mshflexEntry->Col(), 1);
}

} // namespace chargetest

#pragma once
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

namespace requesttest {

/// The demo unit (its requests in every state) at the time given, the visit
/// 240101B open, nurse 1001 signed in.
struct RequestTest : ::testing::Test {
    testsupport::SessionDb db;
    explicit RequestTest(const QDateTime& now) {
        db.seedDemo();
        db->pinClock(now);
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
        session::state().SignedInEmployeeCode = "1001";
    }

    /// Answers the next access validation with the codes (and the reason, when
    /// one is asked); empty codes give up.
    static void validateAs(const QString& user, const QString& code, const QString& reason = {}) {
        using namespace testsupport;
        whenModal([=](QWidget* dialog) {
            if (user.isEmpty()) {
                click(find<QPushButton>(dialog, "cmdClose"));
                return;
            }
            typeInto(find<QLineEdit>(dialog, "txtUserID"), user);
            pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
            typeInto(find<QLineEdit>(dialog, "txtAccessCode"), code);
            if (reason.isEmpty()) {
                pressKey(find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
                return;
            }
            typeInto(find<QLineEdit>(dialog, "txtReason"), reason);
            pressKey(find<QLineEdit>(dialog, "txtReason"), Qt::Key_Return);
        });
    }
};

} // namespace requesttest

/*
 * Prepares a seeded database and a signed-in session before each test body, then offers helpers to
 * answer an access dialog and to count log rows. The constructor publishes the user and its
 * connection through the global session state, so code under test finds them there.
 */
#pragma once
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

// The demo unit with the head nurse signed in through the current-user
// component, the server's clock pinned on 05/10/2024 09:00.
struct DischargeTest : ::testing::Test {
    // Declared ahead of component, which is built from it and so must be destroyed first.
    testsupport::SessionDb db;
    testsupport::ComponentOnTestDb component{db};

    DischargeTest() {
        db.seedDemo();
        SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
        session::State& s = session::state();
        s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
        s.CurrentUser->setPasswordDeptCode(QStringLiteral("9"));
        // The sign-in answer is set up before ShowMain; the employee code and connection are read
        // only after it.
        testsupport::whenSignIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
        s.CurrentUser->ShowMain();
        s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
        s.HemoConnection = s.CurrentUser->SQLConnection();
        s.HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    }

    /// Answers the next access validation as the user given; a wrong code is refused and the dialog closed.
    static void validateAs(const QString& user, const QString& code, bool refused = false) {
        // Captures by value, because the handler can run after validateAs has returned and its
        // arguments are gone.
        testsupport::whenModal([user, code, refused](QWidget* dialog) {
            testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtUserID"), user);
            testsupport::pressKey(testsupport::find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
            testsupport::typeInto(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), code);
            testsupport::pressKey(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
            if (refused)
                testsupport::click(testsupport::find<QPushButton>(dialog, "cmdClose"));
        });
    }

    // The pattern is bound as given, so callers supply their own wildcards: "%sheet%" matches
    // anywhere, "sheet" only a remark that is exactly that.
    int auditLines(const QString& like) {
        return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like ?", {like}).toInt();
    }
};

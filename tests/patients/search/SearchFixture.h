#pragma once
#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "hospitaldb/demo/Demo.h"
#include "platform/components/clsCurrentUser.h"
#include "patients/RegistrationRequest.h"
#include "patients/SearchSupport.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/TextHelpers.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"

namespace searchtest {

/// The demo unit's people and stays (no employees), the session on them, every
/// message box answered by the script, and the registration window replaced by
/// a recorder of the requests it is handed.
struct SearchTest : ::testing::Test {
    testsupport::SessionDb db;
    ui::MsgBoxScript boxes;
    std::vector<patients::RegistrationRequest> requests;
    patients::RegistrationOpener previousOpener;

    SearchTest() {
        db->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        db.exec("insert into Patient_Data..tbHospitalInfo (Company, Address1) values ('MERIDIAN GENERAL HOSPITAL', "
                "'1200 Acacia Avenue, Riverside City')");
        hospitaldb::seedReportsDemo(db.conn());
        hospitaldb::seedLookupsDemo(db.conn());
        hospitaldb::seedRegistrationDemo(db.conn());
        hospitaldb::seedSearchLookupsDemo(db.conn());
        hospitaldb::seedPatientSearchDemo(db.conn());
        previousOpener = patients::setRegistrationOpener([this](const patients::RegistrationRequest& r, QWidget*) {
            requests.push_back(r);
            return false;
        });
    }
    ~SearchTest() override { patients::setRegistrationOpener(previousOpener); }

    QStringList prompts() const { return testsupport::prompts(boxes); }

    /// An employee who may validate for the unit's department, with the rights given.
    void employee(const char* code, const char* accessCode, const QStringList& rights) {
        hospitaldb::addEmployee(db.conn(), QLatin1String(code), "TESTER", QLatin1String(code), "",
                                hospitaldb::hashAccessCode(QLatin1String(accessCode), session::AccessCodeKey()), rights);
        db.exec("insert into Password..tbPasswordDepartment (EmployeeID, DepartmentCode) values (?, '9')", {code});
    }
};

/// Signs the employee in through the current-user component (its settings made by
/// a testsupport::ComponentOnTestDb) and makes it the session's user and connection,
/// its clock pinned where the search tests pin theirs.
inline void signInThroughComponent(const QString& employee, const QString& accessCode) {
    session::State& s = session::state();
    s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
    s.CurrentUser->setPasswordDeptCode(QStringLiteral("9"));
    testsupport::whenSignIn(employee, accessCode);
    s.CurrentUser->ShowMain();
    s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
    s.HemoConnection = s.CurrentUser->SQLConnection();
    if (s.HemoConnection)
        s.HemoConnection->pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
}

/// A stand-in for the main window: the controls the searches read and write, by name.
struct MainWindowStandIn : QWidget {
    MainWindowStandIn() {
        setObjectName(QStringLiteral("frmMain"));
        for (const char* name : {"txtHospNum", "txtIDnum", "txtPatName", "txtBillingDate", "txtPatInOut"})
            (new QLineEdit(this))->setObjectName(QLatin1String(name));
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("fraPat"));
        frame->setVisible(false);
        for (const char* name : {"cmdRegister", "cmdCash", "cmdPostCharge", "cmdResultEntry", "cmdCSRRequest", "cmdPharmacy"})
            (new QPushButton(this))->setObjectName(QLatin1String(name));
        for (const char* name : {"mnuMLedger", "mnuViewResults", "mnuLedger"}) {
            auto* action = new QAction(this);
            action->setObjectName(QLatin1String(name));
        }
        show();
    }
    QString box(const char* name) const { return findChild<QLineEdit*>(QLatin1String(name))->text(); }
    bool enabled(const char* name) const {
        if (auto* action = findChild<QAction*>(QLatin1String(name)))
            return action->isEnabled();
        return findChild<QWidget*>(QLatin1String(name))->isEnabled();
    }
};

} // namespace searchtest

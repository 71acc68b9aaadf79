#pragma once
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"
#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "hospitaldb/Schema.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

namespace userwindows {

inline QString accessKey() { return QString::fromLatin1(hospitaldb::kDefaultAccessCodeKey); }

/// A fresh database with the unit's employees: 1001 (every right), 1002 (a
/// few), 1003 (none but reports); 1004 has no row of rights.
struct UserWindowsTest : ::testing::Test {
    testsupport::SessionDb db;

    UserWindowsTest() {
        hospitaldb::addEmployee(db.conn(), "1001", "DELA CRUZ", "ANA", "", hash("nurse1"), hospitaldb::rightsColumns());
        hospitaldb::addEmployee(db.conn(), "1002", "REYES", "JOSEPH", "", hash("nurse2"),
                                {"isRegister", "isPostCharge", "isReports", "isPatientLedger"});
        hospitaldb::addEmployee(db.conn(), "1003", "GARCIA", "LIZA", "", hash("clerk3"), {"isReports"});
        addPasswordRows("1004", "SANTOS", "MARIA", "9");
        db.exec("delete from Hemodialysis..tbHemoUserSetting where EmpID = ?", {"1004"});
    }

    static QString hash(const char* accessCode) {
        return hospitaldb::hashAccessCode(QString::fromLatin1(accessCode), accessKey());
    }

    /// An employee of any department, without rights or access code.
    void addPasswordRows(const QString& code, const QString& last, const QString& first, const QString& dept) {
        db.exec("insert into Password..tbPasswordMaster (EmployeeID, LastName, FirstName) values (?, ?, ?)",
                {code, last, first});
        db.exec("insert into Password..tbPasswordMain (EmployeeID, LastName, FirstName, OriginalDepartment) "
                "values (?, ?, ?, ?)",
                {code, last, first, dept});
    }

    /// The stored rights of an employee as 14 flags in the editor's order; empty without a row.
    std::vector<int> storedRights(const QString& code) {
        const auto rs = db.query("select * from Hemodialysis..tbHemoUserSetting where EmpID = ?", {code});
        std::vector<int> out;
        if (rs.Eof())
            return out;
        for (const QString& column : hospitaldb::rightsColumns())
            out.push_back(int(rs.integer(column)));
        return out;
    }

    int loginRows(const QString& code) {
        return db.scalar("select count(*) from Hemodialysis..tbHemo_UserLogin where EmployeeID = ?", {code}).toInt();
    }
};

/// The main window's rights-bound buttons, as a top-level window named frmMain.
struct MainWindowStandIn {
    QWidget window;
    QPushButton* cmdRegister;
    QPushButton* cmdCash;
    QPushButton* cmdPostCharge;

    MainWindowStandIn() {
        window.setObjectName(QStringLiteral("frmMain"));
        cmdRegister = button("cmdRegister");
        cmdCash = button("cmdCash");
        cmdPostCharge = button("cmdPostCharge");
    }
    QPushButton* button(const char* name) {
        auto* b = new QPushButton(&window);
        b->setObjectName(QLatin1String(name));
        return b;
    }
};

using testsupport::ComponentOnTestDb;
using testsupport::whenSignIn;

/// Signs the session in as start-up does: a component, its connection as the
/// session's, the employee's code.
inline void signInAtStart(const QString& employee, const QString& accessCode) {
    auto& s = session::state();
    s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
    s.CurrentUser->setPasswordDeptCode(QStringLiteral("9"));
    whenSignIn(employee, accessCode);
    s.CurrentUser->ShowMain();
    if (!s.CurrentUser->Connected())
        throw std::runtime_error("the start-up sign-in failed");
    s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
    s.LoginAction = QStringLiteral("LogIn:");
    s.HemoConnection = s.CurrentUser->SQLConnection();
}

} // namespace userwindows

#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/TextHelpers.h"

namespace validationtest {

// The stored hash of an access code; made once per run, as hashing is slow on purpose.
inline const QString& hashOf(const char* code) {
    static QHash<QString, QString> hashes;
    const QString key = QString::fromLatin1(code);
    if (!hashes.contains(key))
        hashes.insert(key, hospitaldb::hashAccessCode(key, session::AccessCodeKey()));
    return hashes[key];
}

// 1001: the unit's department and the station "HD". 3003: the unit's
// department only. 2002: another department, no access list rows.
struct ValidationTest : ::testing::Test {
    testsupport::SessionDb db;
    ui::MsgBoxScript boxes;   // records every message box and answers it with its default

    ValidationTest() {
        hospitaldb::addEmployee(db.conn(), "1001", "DELA CRUZ", "ANA", "", hashOf("nurse1"), {});
        db.exec("insert into Password..tbPasswordDepartment (EmployeeID, DepartmentCode) values (?, ?)",
                {"1001", "HD"});
        hospitaldb::addEmployee(db.conn(), "3003", "GARCIA", "LIZA", "", hashOf("clerk3"), {});
        db.exec("insert into Password..tbPasswordMaster (EmployeeID, LastName, FirstName, AccessCode) "
                "values (?, ?, ?, ?)",
                {"2002", "SANTOS", "MARIO", hashOf("ward22")});
        db.exec("insert into Password..tbPasswordMain (EmployeeID, LastName, FirstName, OriginalDepartment) "
                "values (?, ?, ?, ?)",
                {"2002", "SANTOS", "MARIO", "00"});
        session::State& s = session::state();
        s.UnitStationID = QStringLiteral("HD");
        s.ProgramTitle = QStringLiteral(" Visual Lumora - Hemodialysis");
    }

    QStringList prompts() const { return testsupport::prompts(boxes); }

    // The audit trail as "user|remarks" lines, oldest first.
    QStringList auditLines() {
        QStringList out;
        auto rs = db.query("select UserID, Remarks from Clinical_Area..tbUserLogs order by LogID");
        for (; !rs.Eof(); rs.MoveNext())
            out << rs.text("UserID") + u'|' + rs.text("Remarks");
        return out;
    }
};

} // namespace validationtest

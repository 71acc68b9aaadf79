/*
 * Checks a typed revenue or department code and, when it does not settle on one entry, lets the
 * user pick from a list. Revenue codes are looked up through a stored procedure, departments in
 * the fixed table below. In both classes the members are assigned only after the last point of
 * failure.
 */
#include "clsRevenueCode.h"

#include "patients/frmSearch.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

namespace {

constexpr auto kSearchRevenue = "Hemodialysis..spKidney_SearchRevenue";

struct Department {
    const char* code;
    const char* name;
};
// The loops below count to 8 and the pick list is given 9 rows, so a department added here needs
// those numbers raised as well.
constexpr Department kDepartments[] = {
    {"HS", "HEART STATION"}, {"CS", "CENTRAL SUPPLIES"}, {"CT", "CT-SCAN"}, {"LB", "LABORATORY"},
    {"PH", "PHARMACY"},      {"PT", "REHAB"},            {"US", "ULTRASOUND"}, {"XR", "X-RAY"},
};

} // namespace

bool clsRevenueCode::ValidateRevenue(const QString& revenueID) {
    db::Connection& c = session::db();
    auto rs = c.call(kSearchRevenue, {QStringLiteral("1"), revenueID});
    // Exactly one row settles the code. Otherwise the second call decides between the message,
    // when it finds nothing, and the pick list.
    if (rs.RecordCount() != 1) {
        if (c.call(kSearchRevenue, {QStringLiteral("2"), revenueID}).RecordCount() == 0) {
            ui::MsgBox(QStringLiteral("Item does not exists."), ui::IconWarning);
            return false;
        }
        frmSearch search;
        search.setSearchCaption(QStringLiteral("Revenue Codes"));
        search.setCriteria(revenueID);
        search.setQuery({QString::fromLatin1(kSearchRevenue), {QStringLiteral("0"), QStringLiteral("##")}});
        search.exec();
        if (!search.Valid()) return false;
        // The picked code is read through the same form of the call as a typed one, so the members
        // are filled from the same columns either way.
        rs = c.call(kSearchRevenue, {QStringLiteral("1"), search.ResultCode()});
        if (rs.Eof()) return false;   // the picked code is gone
    }
    m_revenueID = rs.text("RevenueID");
    m_revenue = rs.text("Revenue");
    m_withItems = rs.text("WithItems");
    m_searchInventory = rs.flag("SearchInventory");
    m_locationID = rs.text("LocationID");
    return true;
}

// Gives the place counted from 1, leaving 0 for not found: "CS" gives 2. The comparison is exact,
// so "cs" gives 0 and brings up the pick list.
int clsDepartmentCode::FindDepartmentIndex(const QString& code) {
    for (int i = 0; i < 8; ++i)
        if (code == QLatin1String(kDepartments[i].code)) return i + 1;
    return 0;
}

bool clsDepartmentCode::ValidateDepartment(const QString& departmentID) {
    int index = FindDepartmentIndex(departmentID);
    if (index == 0) {
        frmSearch search;
        search.setSearchCaption(QStringLiteral("Departments"));
        search.setDisableSearch(true);
        search.setCriteria(departmentID);   // the list opens on the department the typed code begins
        // Eight departments and the heading row, which is why department i is written to row i +
        // 1.
        search.grdDispWindow->setRows(9);
        search.grdDispWindow->setTextMatrix(0, 1, QStringLiteral("Description"));
        search.grdDispWindow->setTextMatrix(0, 2, QStringLiteral("Code"));
        for (int i = 0; i < 8; ++i) {
            search.grdDispWindow->setTextMatrix(i + 1, 1, QString::fromLatin1(kDepartments[i].name));
            search.grdDispWindow->setTextMatrix(i + 1, 2, QString::fromLatin1(kDepartments[i].code));
        }
        search.exec();
        if (!search.Valid()) return false;
        // The picked code goes through the same look-up, so a result outside the table fails
        // before it can be used as an index.
        index = FindDepartmentIndex(search.ResultCode());
        if (index == 0) return false;
    }
    m_revenueID = QString::fromLatin1(kDepartments[index - 1].code);
    m_revenue = QString::fromLatin1(kDepartments[index - 1].name);
    return true;
}

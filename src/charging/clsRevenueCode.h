#pragma once
#include <QString>

// A department (revenue) code typed in an entry grid: validated against the
// hospital's revenue codes, with a pick list when the text is no exact code.
// A failed validation keeps the values of the last successful one.
class clsRevenueCode {
public:
    bool ValidateRevenue(const QString& revenueID);

    QString RevenueID() const { return m_revenueID; }
    QString Revenue() const { return m_revenue; }
    QString WithItems() const { return m_withItems; }
    bool SearchInventory() const { return m_searchInventory; }
    QString LocationID() const { return m_locationID; }

private:
    QString m_revenueID, m_revenue, m_withItems, m_locationID;
    bool m_searchInventory = false;
};

// A department code from the fixed list of eight departments, with a pick list
// when the code is none of them.
class clsDepartmentCode {
public:
    bool ValidateDepartment(const QString& departmentID);

    QString RevenueID() const { return m_revenueID; }
    QString Revenue() const { return m_revenue; }
    QString WithItems() const { return m_withItems; }   ///< never set

private:
    static int FindDepartmentIndex(const QString& code);
    QString m_revenueID, m_revenue, m_withItems;
};

#pragma once
#include <QString>

namespace ui {
class FlexGrid;
}

// The unit's own packages (Hemodialysis..tbHemoPackage): a package code typed
// into an entry grid's Dept.Code expands into one charge line per item.
namespace charging {

class clsBuildPack {
public:
    /// Appends the package's items after the grid's lines, filling its empty
    /// entry row first, and sets strDescription to the package's name. Every row
    /// is read before anything is written: an item without its department, code,
    /// description, quantity or amount appends nothing and is a db::Error. A code
    /// without rows appends nothing.
    void LoadPackage(const QString& code, ui::FlexGrid& grid);

    /// The package has at least one item row.
    bool ValidateCode(const QString& code);
    /// True when the revenue code exists; LocationID then holds its stock location.
    bool GetLocationID(const QString& revenueCode);

    /// The command text of a package build, with the signed-in employee in the
    /// sixth place; the text is only given back, never run.
    QString spBuildPackage(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                           const QString& a5, const QString& a6, const QString& a7, const QString& a8,
                           const QString& a9, const QString& a10) const;

    QString PackCode;
    bool blnFound = false;
    double dblRate = 0;
    QString strDescription;
    QString StrItemid;
    bool blnCheckCode = false;
    QString LocationID;
};

/// The session's one instance, made on first use.
clsBuildPack& SharedBuildPack();

} // namespace charging

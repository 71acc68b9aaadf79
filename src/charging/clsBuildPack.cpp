/*
 * Expands a package code into charge lines and answers look-ups on packages and stock locations.
 * LoadPackage gathers every row in a list before the grid is touched, asking GetLocationID for
 * most departments' locations. Results are left in members of the one instance that
 * SharedBuildPack gives out, so they last until a later call replaces them.
 */
#include "clsBuildPack.h"

#include "charging/ChargeEntryGrid.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"

namespace charging {

namespace {

constexpr auto kPackageRows =
    "select RevenueID, ItemID, ItemDescription, Quantity, Amount, PackageName, PackageCode, PackageAmount "
    "from Hemodialysis..tbHemoPackage where PackageCode = ? order by PackageItemID";
constexpr auto kPackItemLocation = "select LocationID from Build_File..tbCoRevenueCode where RevenueID = ?";

} // namespace

void clsBuildPack::LoadPackage(const QString& code, ui::FlexGrid& grid) {
    QList<ChargeLine> lines;
    QString name;
    for (auto rs = session::db().query(kPackageRows, {code}); !rs.Eof(); rs.MoveNext()) {
        for (const char* field : {"RevenueID", "ItemID", "ItemDescription", "Quantity", "Amount"})
            if (rs.isNull(QLatin1String(field)))
                throw db::Error(QStringLiteral("Package %1 has an item without its %2; nothing was added.")
                                    .arg(code.trimmed(), QLatin1String(field)));
        ChargeLine l;
        l.dept = rs.text("RevenueID");
        l.item = rs.text("ItemID");
        l.description = rs.text("ItemDescription");
        l.quantity = rs.text("Quantity");
        l.unitPrice = rs.text("Amount");
        l.amount = l.unitPrice;
        // These two departments have fixed locations and need no query. For others the look-up
        // runs once per row, and a code it does not find leaves the location empty.
        if (l.dept == QLatin1String("KM")) l.location = QStringLiteral("199");
        else if (l.dept == QLatin1String("KU")) l.location = QStringLiteral("200");
        else if (GetLocationID(l.dept)) l.location = LocationID;
        l.packageCode = rs.text("PackageCode");
        // The first row with a name gives the package its name; later rows do not replace it.
        if (name.isEmpty()) name = rs.text("PackageName");
        lines << l;
    }
    appendLines(grid, lines);
    // Reached only when nothing threw, so a failed load keeps the earlier name unless the caller
    // cleared it first. A code without rows sets it empty.
    strDescription = name;
}

bool clsBuildPack::ValidateCode(const QString& code) {
    return !session::db().query("select PackageCode from Hemodialysis..tbHemoPackage where PackageCode = ?", {code}).Eof();
}

// On false LocationID still holds the previous answer, so read it only after true.
bool clsBuildPack::GetLocationID(const QString& revenueCode) {
    const auto rs = session::db().query(kPackItemLocation, {revenueCode});
    if (rs.Eof()) return false;
    LocationID = rs.text("LocationID");
    return true;
}

QString clsBuildPack::spBuildPackage(const QString& a1, const QString& a2, const QString& a3, const QString& a4,
                                     const QString& a5, const QString&, const QString& a7, const QString& a8,
                                     const QString& a9, const QString& a10) const {
    const QStringList values{a1, a2, a3, a4, a5, session::CurrentEmployeeCode(), a7, a8, a9, a10};
    return QStringLiteral("Hemodialysis..spKidney_BuildPackage '") + values.join(QStringLiteral("','")) +
           QStringLiteral("'");
}

clsBuildPack& SharedBuildPack() {
    static clsBuildPack pack;
    return pack;
}

} // namespace charging

#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/text/Money.h"

namespace hospitaldb {

namespace {

// The build file's packages offered at a station: Code, Description, GrossTotal.
db::Recordset sp_Get_AdmPackages(db::Connection& c, const db::Args& a) {
    return c.query("select PackageCode as Code, Description, GrossTotal from Build_File..tbCoPackage "
                   "where StationID = ? order by PackageCode",
                   {a.integer(0)});
}

// The items of a build-file package, ten columns read by position: a blank
// column for the state icon, ItemID, RevenueID, Description, Quantity, Amount,
// the stock location (blank for an item without stock), the first state ('1'
// selected, '2' un-used), the location the line is charged from, and the dosage.
// The station's value is not used: a package's items are the same everywhere.
db::Recordset sp_Get_ADMPackage_Items(db::Connection& c, const db::Args& a) {
    return c.query("select '' as Mark, i.ItemID, i.RevenueID, i.Description, i.Quantity, i.Amount, "
                   "coalesce(i.LocationID, '') as LocationID, i.ItemState, coalesce(i.LocationID, '') as Location, "
                   "coalesce(i.Dosage, '') as Dosage "
                   "from Build_File..tbCoPackageItem i where i.PackageCode = ? order by i.LineNumber, i.PackageItemID",
                   {a.text(0).trimmed()});
}

// Every item of a package line's package (RevenueID, ItemID, ItemDescription,
// Quantity, Amount, InvCode, LocationID); InvCode is "CS" for a supply location,
// "PH" for a pharmacy location and blank for an item that is no stock item.
db::Recordset spKidney_GetPackageItems(db::Connection& c, const db::Args& a) {
    return c.query("select i.RevenueID, i.ItemID, i.Description as ItemDescription, i.Quantity, i.Amount, "
                   "case when l.InventoryType = 'C' then 'CS' when l.InventoryType = 'P' then 'PH' else '' end "
                   "as InvCode, coalesce(i.LocationID, '') as LocationID "
                   "from Build_File..tbCoPackageItem i "
                   "left join Inventory..tbInvLocation l on l.LocationID = i.LocationID "
                   "where i.PackageCode = ? order by i.LineNumber, i.PackageItemID",
                   {a.text(0).trimmed()});
}

// One breakdown row of a package item that is no stock item: hospital number,
// stay, item, amount, quantity, date-time, department, 'X', user, description,
// patient type, 'D', room, department label, requesting doctor, slip, extra,
// doctor's name, package code.
db::Recordset spKidney_AppendChargingNew(db::Connection& c, const db::Args& a) {
    c.send("insert into Hemodialysis..tbKidneyPackageItemCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, "
           "RevenueID, Status, UserID, Description, PatientType, ChargeType, RoomID, DeptLabel, RequestDoctorID, RefNum, "
           "Extra, RequestDoctorName, PackageID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), text::Money::fromDouble(a.number(3)).toDouble(), a.number(4),
            a.dateTime(5), a.text(6), a.text(7), a.text(8), a.text(9), a.text(10), a.text(11), a.text(12), a.text(13),
            a.text(14), a.text(15).trimmed(), a.text(16), a.text(17), a.text(18).trimmed()});
    return {};
}

} // namespace

void registerPackageProcedures(db::ProcedureRegistry& r) {
    r.add("STATION..sp_Get_AdmPackages", sp_Get_AdmPackages, 1);
    r.add("STATION..sp_Get_ADMPackage_Items", sp_Get_ADMPackage_Items, 2);
    r.add("HEMODIALYSIS..spKidney_GetPackageItems", spKidney_GetPackageItems, 1);
    r.add("Hemodialysis..spKidney_AppendChargingNew", spKidney_AppendChargingNew, 19);
}

} // namespace hospitaldb

#include "Procedures.h"

#include "Reads.h"
#include "hospitaldb/NumberSeries.h"

#include "platform/db/Connection.h"
#include "platform/text/Money.h"

namespace hospitaldb {

namespace {

// The unit's entered charges, one row per posted line, per cancellation and per
// returned stock line, as the one reading of a stay's money gives them (the view
// Hemodialysis..vwKidneyChargeLines). Columns by position: 1 RevenueID, 2 ItemID,
// 3 Description, 4 Quantity, 5 Amount, 6 RefNum, 7 UserID, 8 LocationID,
// 9 Dosage, 10 PackageID, 11 Dosage again (what a stock reversal carries back),
// and, for the order and the cancellation of a line, TransDate, LineOrder and
// LineSource (where the line is kept).
constexpr auto kChargeLineColumns =
    "RevenueID, ItemID, Description, Quantity, Amount, RefNum, UserID, LocationID, Dosage, PackageID, "
    "Dosage as StockDosage, TransDate, LineOrder, LineSource";
// What the lists show of them: columns 1 to 11, then the line's source and row
// (hidden; a cancellation names its line by them).
constexpr auto kListedColumns =
    "RevenueID, ItemID, Description, Quantity, Amount, RefNum, UserID, LocationID, Dosage, PackageID, StockDosage, "
    "LineSource, LineOrder";

// The lines of a stay by its hospital and admission numbers (two values).
QString chargeLinesOf() {
    return QStringLiteral("select %1 from Hemodialysis..vwKidneyChargeLines where HospNum = ? and IdNum = ?")
        .arg(QLatin1String(kChargeLineColumns));
}

// The lines of a stay by its admission or visit number alone (one value).
QString chargeLinesOfStay() {
    return QStringLiteral("select %1 from Hemodialysis..vwKidneyChargeLines where IdNum = ?")
        .arg(QLatin1String(kChargeLineColumns));
}


text::Money sumOf(const QVariant& total) {
    return total.isNull() ? text::Money() : text::Money::fromDouble(total.toDouble());
}

// The twenty values that a charging row and a log-book row share, as stored.
db::Params chargingValues(const db::Args& a) {
    return {a.text(0), a.text(1), a.text(2), text::Money::fromDouble(a.number(3)).toDouble(), a.number(4),
            a.dateTime(5), a.text(6), a.text(7), a.text(8), a.text(9), a.text(10), a.text(11), a.text(12), a.text(13),
            a.text(14), a.text(15).trimmed(), a.text(16), a.text(17), a.text(18), a.text(19)};
}

// The departments the unit charges to (Code, Description), by code.
db::Statement spKidney_ChargingCodes(const db::Args&) {
    return {QStringLiteral("select RevenueID as Code, ItemName as Description from Build_File..tbCoRevenueCode "
                           "where KidneyActive = 'Y' order by RevenueID"),
            {}};
}

// The stay's doctor (DoctorID1 and AttendingDr1 both hold the code, Doctor the
// first and last name, Null for an unknown doctor): the visit's doctor for an
// outpatient, the attending doctor of an admission. No row for an unknown stay.
db::Statement spHemo_GetDoctor(const db::Args& a) {
    const QString idNum = a.text(0).trimmed();
    return {QStringLiteral("select x.DoctorID as DoctorID1, x.DoctorID as AttendingDr1, "
                           "case when d.DoctorID is null then null "
                           "else trim(coalesce(d.FirstName, '') || ' ' || coalesce(d.LastName, '')) end as Doctor "
                           "from (select DoctorID1 as DoctorID from Patient_Data..tbOutPatient where IdNum = ? "
                           "union all select AttendingDr1 from Patient_Data..tbPatient where IdNum = ?) x "
                           "left join Build_File..tbCoDoctor d on d.DoctorID = x.DoctorID"),
            {idNum, idNum}};
}

// One charging row of a posted service line: hospital number, stay, item,
// amount, quantity, date-time, department, status ('X'), user, description,
// patient type, charge type ('D', or 'P' for a doctor's fee), room, department
// label, requesting doctor, slip, extra, session text, doctor's name, package
// code and, for the unit's other services, the second doctor.
db::Recordset spKidney_Append_Charging(db::Connection& c, const db::Args& a) {
    c.send("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
           "Status, UserID, Description, PatientType, ChargeType, RoomID, DeptLabel, RequestDoctorID, RefNum, Extra, "
           "SessionText, RequestDoctorName, PackageID, DoctorID2) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           chargingValues(a) << (a.has(20) ? QVariant(a.text(20)) : QVariant()));
    return {};
}

// The log-book row of a posted stock line, with the charging row's twenty values.
db::Recordset spkidney_Append_LogBook(db::Connection& c, const db::Args& a) {
    c.send("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, "
           "RevenueID, Status, UserID, Description, PatientType, ChargeType, RoomID, DeptLabel, DoctorID, RefNum, Extra, "
           "SessionText, RequestDoctorName, PackageID, RecordStatus) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '')",
           chargingValues(a));
    return {};
}

// One print-buffer line of a slip: item, amount, quantity, department,
// description, location, package code, package price, and the slip it belongs to.
db::Recordset spKidney_SaveChargePrint(db::Connection& c, const db::Args& a) {
    c.send("insert into Hemodialysis..tbKidneyChargePrint (ChargeSlip, ItemID, Amount, Quantity, RevenueID, Description, "
           "LocationID, PackageID, PackagePrice) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(8).trimmed(), a.text(0), text::Money::fromDouble(a.number(1)).toDouble(), a.number(2), a.text(3),
            a.text(4), a.text(5), a.text(6), a.text(7).trimmed().isEmpty() ? QVariant() : QVariant(a.number(7))});
    return {};
}

// The time a request is dated with: the posting's, when its caller read the
// server's clock already (the value after the procedure's own), else the clock now.
QDateTime requestedAt(db::Connection& c, const db::Args& a, int at) { return a.has(at) ? a.dateTime(at) : c.now(); }

// A laboratory request: hospital number, stay, exam, amount, quantity,
// department, user, room, doctor's code and name, slip, location (and the time).
db::Recordset Nurse_SaveLabMaster(db::Connection& c, const db::Args& a) {
    c.send("insert into Laboratory..tbLabMaster (HospNum, IdNum, ItemID, Amount, Quantity, RevenueID, UserID, RoomID, "
           "DoctorID, DoctorName, RefNum, LocationID, TransDate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), text::Money::fromDouble(a.number(3)).toDouble(), a.number(4), a.text(5),
            a.text(6), a.text(7), a.text(8), a.text(9), a.text(10).trimmed(), a.text(11), requestedAt(c, a, 12)});
    return {};
}

// A radiology request: section, hospital number, stay, exam, doctor, quantity,
// amount, room, slip, section again, user (and the time).
db::Recordset spRadio_SaveRequestOnly(db::Connection& c, const db::Args& a) {
    c.send("insert into Radiology..tbRadioRequest (RevenueID, HospNum, IdNum, ItemID, DoctorID, Quantity, Amount, RoomID, "
           "RefNum, SectionID, UserID, RequestDate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.text(3), a.text(4), a.number(5),
            text::Money::fromDouble(a.number(6)).toDouble(), a.text(7), a.text(8).trimmed(), a.text(9), a.text(10),
            requestedAt(c, a, 11)});
    return {};
}

// One row (RequestNum): the pulmonary department's next request number, drawn
// and advanced in one atomic statement inside the caller's transaction.
db::Recordset sp_pulmogetrequestnum(db::Connection& c, const db::Args&) {
    return db::Recordset({QStringLiteral("RequestNum")}, {drawNumber(c, series::pulmonaryRequest())});
}

// A pulmonary request: hospital number, stay, request number, exam, amount,
// doctor, patient type, slip, user, request number again, '', quantity, '0',
// department, then four blanks (and the time).
db::Recordset sp_PulmoAddRequest(db::Connection& c, const db::Args& a) {
    c.send("insert into Clinical_Area..tbPulmoRequest (HospNum, IdNum, RequestNum, ItemID, Amount, DoctorID, PatientType, "
           "RefNum, UserID, Quantity, RevenueID, RequestDate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2).trimmed(), a.text(3), text::Money::fromDouble(a.number(4)).toDouble(),
            a.text(5), a.text(6), a.text(7).trimmed(), a.text(8), a.number(11), a.text(13), requestedAt(c, a, 18)});
    return {};
}

// The stay's entered charges (hospital number, stay, source 'KS'); see kChargeLineColumns.
db::Statement List_All_KidneyCharges(const db::Args& a) {
    return {QStringLiteral("select %1 from (%2) x order by TransDate, LineOrder")
                .arg(QLatin1String(kListedColumns), chargeLinesOf()),
            {a.text(0), a.text(1)}};
}

// One row (Amount): the net total of the stay's entered charges, posted lines
// less their cancellations; 0 when the stay has none. The third value is not used.
db::Recordset List_All_KidneyCharges_TotalAmount(db::Connection& c, const db::Args& a) {
    const QVariant total =
        c.scalar(QStringLiteral("select sum(Amount) from (%1) x").arg(chargeLinesOf()), {a.text(0), a.text(1)});
    return db::Recordset({QStringLiteral("Amount")}, {sumOf(total).toDouble()});
}

// One row (Amount): the net total of one slip of the stay; no row when the
// slip has no line there.
db::Recordset List_All_KidneyCharges_TotalAmountPerChargeSlip(db::Connection& c, const db::Args& a) {
    const auto rs = c.query(QStringLiteral("select count(*) as Lines, sum(Amount) as Amount from (%1) x where RefNum = ?")
                                .arg(chargeLinesOf()),
                            {a.text(0), a.text(1), a.text(3).trimmed()});
    if (rs.integer("Lines") == 0) return db::Recordset({QStringLiteral("Amount")}, {});
    return db::Recordset({QStringLiteral("Amount")}, {sumOf(rs["Amount"]).toDouble()});
}

// One row (Amount): what still stands of one line of a stay (stay, item, slip,
// department), its posting less its cancellations; no row for a line that was
// never posted.
db::Recordset spKidney_VerifyCharges(db::Connection& c, const db::Args& a) {
    const auto rs = c.query("select count(*) as Lines, sum(Amount) as Amount from Hemodialysis..vwKidneyChargeLines "
                            "where IdNum = ? and ItemID = ? and RefNum = ? and RevenueID = ?",
                            {a.text(0), a.text(1).trimmed(), a.text(2).trimmed(), a.text(3)});
    if (rs.integer("Lines") == 0) return db::Recordset({QStringLiteral("Amount")}, {});
    return db::Recordset({QStringLiteral("Amount")}, {sumOf(rs["Amount"]).toDouble()});
}

// The cancellation row of a service line: hospital number, stay, item, amount
// and quantity as listed (stored negated), date-time, department, user, patient
// type, 'C', room, slip, '', reason and, for a line that is no package line, its
// package code.
db::Recordset spKidney_UpdateCharging(db::Connection& c, const db::Args& a) {
    const text::Money amount = text::Money::fromDouble(a.number(3));
    const QString slip = a.text(11).trimmed();
    const QVariant description =
        c.scalar("select max(Description) from Hemodialysis..tbKidneyCharges where IdNum = ? and ItemID = ? and RefNum = ?",
                 {a.text(1), a.text(2), slip});
    c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
           "Status, UserID, PatientType, ChargeType, RoomID, RefNum, Extra, CancelReason, PackageID, Description) "
           "values (?, ?, ?, ?, ?, ?, ?, 'C', ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), (-amount).toDouble(), -a.number(4), a.dateTime(5), a.text(6), a.text(7),
            a.text(8), a.text(9), a.text(10), slip, a.text(12), a.text(13), a.has(14) ? a.text(14) : QString(),
            description});
    return {};
}

// Stores the last slip number used (employee, number): the unit's next slip is
// the one after it. The unit has one counter, the one the posting draws from.
db::Recordset Update_Chargeslip(db::Connection& c, const db::Args& a) {
    const int rows = c.exec("update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = ?, EmployeeID = ? "
                            "where CounterID = 'UNIT'",
                            {a.integer(1) + 1, a.text(0).trimmed()});
    if (rows != 1) throw db::Error(QStringLiteral("The unit's charge-slip counter row is missing."));
    return {};
}

// Every posted line of a stay with its slip (RefNum), TransDate, ItemID,
// Description, Quantity, Amount, UserId and RevenueID, in the order posted.
db::Recordset spKidney_ChargesbyPatient(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0).trimmed();
    return c.query(QStringLiteral("select RefNum, TransDate, ItemID, Description, Quantity, Amount, UserID as UserId, "
                                  "RevenueID from (%1) x order by TransDate, LineOrder")
                       .arg(chargeLinesOfStay()),
                   {idNum});
}

// The stay's late charges, the lines posted after the stay ended (its discharge,
// or its bill when that came first): one row per line (department, slip, item)
// with what stands of it after its cancellations, a cancelled line at zero.
// Columns by position: 1 department, 2 slip, 3 date posted, 4 item, 5
// description, 6 quantity, 7 amount, 8 package code, and hidden, the posted
// line a cancellation of the row takes (9 where it is kept, 10 its row): the
// first that still stands, else the first posted. A stay neither discharged
// nor billed has none.
db::Recordset spHemo_ShowReceivable(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0).trimmed();
    return c.query(QStringLiteral("select x.RevenueID as \"Dept\", x.RefNum as \"Charge Slip\", min(x.TransDate) as \"Date\", "
                                  "x.ItemID as \"Item Code\", max(x.Description) as \"Description\", "
                                  "sum(x.Quantity) as \"Qty\", sum(x.Amount) as \"Amount\", max(x.PackageID) as \"Package\", "
                                  "max(case when x.Status = 'X' then x.LineSource end) as \"LineSource\", "
                                  "coalesce(min(case when x.Status = 'X' and k.LineID is null then x.LineOrder end), "
                                  "min(case when x.Status = 'X' then x.LineOrder end)) as \"LineID\" "
                                  "from (select RevenueID, RefNum, TransDate, ItemID, Description, Quantity, Amount, "
                                  "PackageID, Status, LineSource, LineOrder from Hemodialysis..vwKidneyChargeLines "
                                  "where IdNum = ?) x left join Hemodialysis..tbKidneyCancelledLines k "
                                  "on k.LineSource = x.LineSource and k.LineID = x.LineOrder "
                                  "group by x.RevenueID, x.RefNum, x.ItemID "
                                  "having min(x.TransDate) > (select min(e.EndedAt) from ("
                                  "select DcrDate as EndedAt from Patient_Data..tbPatient where IdNum = ? union all "
                                  "select BillingDate from Patient_Data..tbPatient where IdNum = ? union all "
                                  "select DcrDate from Patient_Data..tbOutPatient where IdNum = ? union all "
                                  "select BillingDate from Patient_Data..tbOutPatient where IdNum = ?) e) "
                                  "order by min(x.TransDate), x.RefNum, x.ItemID"),
                   {idNum, idNum, idNum, idNum, idNum});
}

// The recorded items of posted package lines, never counted as charges: the
// breakdown rows of items that are no stock items, and the stock movements
// tagged with a package that no log-book row names (a stock line that was
// charged has one). Same columns as kChargeLineColumns.
constexpr auto kPackageItemLines =
    "select p.RevenueID, p.ItemID, p.Description, p.Quantity, p.Amount, p.RefNum, p.UserID, '' as LocationID, "
    "'' as Dosage, coalesce(p.PackageID, '') as PackageID, '' as StockDosage, p.TransDate, p.PackageChargeID as LineOrder, "
    "'P' as LineSource "
    "from Hemodialysis..tbKidneyPackageItemCharges p where p.HospNum = ? and p.IdNum = ? "
    "union all "
    "select s.StockCardRevenueID, s.ItemID, coalesce(m.DrugName, ''), s.Quantity, s.Amount, s.RefNum, s.UserID, "
    "coalesce(s.LocationID, ''), coalesce(s.Dosage, ''), s.PackageID, coalesce(s.Dosage, ''), s.TransDate, s.StockCardID, "
    "'I' "
    "from Inventory..tbInvStockCard s left join Inventory..tbInvMaster m on m.ItemID = s.ItemID "
    "where s.HospNum = ? and s.IdNum = ? and coalesce(s.PackageID, '') <> '' and not exists ("
    "select 1 from Hemodialysis..tbhemodialysisLogbook l where l.IdNum = s.IdNum and l.RefNum = s.RefNum "
    "and l.ItemID = s.ItemID and l.Status = 'X')";

// The unit's package department, inside the statements that need it.
constexpr auto kPackageDepartment = "coalesce(trim((select max(HemoPackageId) from Hemodialysis..tbKidneySettings)), '')";

// The packages charged to the stay (hospital number, stay, source 'KS'), one row
// per package and slip: PackageID, PackageName, Amount (what stands of it after
// its cancellations) and ChargeSlip, in the order posted. A package is either a
// package line of the unit's package department, billed at its own amount, or
// the items picked or expanded from a package and billed one by one under its
// code; either way its amount is what its billed lines add up to.
db::Statement Get_Package_Charges(const db::Args& a) {
    return {QStringLiteral(
                       "select PackageID, max(PackageName) as PackageName, sum(Amount) as Amount, ChargeSlip from ("
                       "select ItemID as PackageID, Description as PackageName, Amount, RefNum as ChargeSlip, TransDate, "
                       "LineOrder from Hemodialysis..vwKidneyChargeLines where HospNum = ? and IdNum = ? and RevenueID = %1 "
                       "union all "
                       "select v.PackageID, coalesce(b.Description, u.PackageName, v.PackageID), v.Amount, v.RefNum, "
                       "v.TransDate, v.LineOrder from Hemodialysis..vwKidneyChargeLines v "
                       "left join (select PackageCode, max(Description) as Description from Build_File..tbCoPackage "
                       "group by PackageCode) b on b.PackageCode = v.PackageID "
                       "left join (select PackageCode, max(PackageName) as PackageName from Hemodialysis..tbHemoPackage "
                       "group by PackageCode) u on u.PackageCode = v.PackageID "
                       "where v.HospNum = ? and v.IdNum = ? and v.PackageID <> '' and v.RevenueID <> %1) x "
                       "group by PackageID, ChargeSlip order by min(TransDate), min(LineOrder)")
                .arg(QLatin1String(kPackageDepartment)),
            {a.text(0), a.text(1), a.text(0), a.text(1)}};
}

// The lines of one package of the stay (hospital number, stay, source 'KS',
// package): the package line and its cancellation, the picked items charged
// under the package, and the recorded items of the package line. Columns as
// the list of entered charges, then Breakdown: 'Y' on a recorded item, which is
// part of its package line's amount and no charge of its own. A package line
// comes before its items.
db::Recordset List_All_KidneyCharges_Package(db::Connection& c, const db::Args& a) {
    const QString hospNum = a.text(0), idNum = a.text(1), package = a.text(3).trimmed();
    return c.query(QStringLiteral("select %1, Breakdown from ("
                                  "select x.*, '' as Breakdown from (%2) x union all "
                                  "select y.*, 'Y' from (%3) y) z "
                                  "where PackageID = ? or (ItemID = ? and RevenueID = %4) "
                                  "order by TransDate, RefNum, Breakdown, LineOrder")
                       .arg(QLatin1String(kListedColumns), chargeLinesOf(), QLatin1String(kPackageItemLines),
                            QLatin1String(kPackageDepartment)),
                   {hospNum, idNum, hospNum, idNum, hospNum, idNum, package, package});
}

// The breakdown of one package line (stay, slip, package): each recorded item
// with what stands of its quantity and amount (ItemID, Description, Quantity,
// Amount), in the order recorded.
db::Recordset spKidney_GetPackageCharges(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0);
    const QString items = QString::fromLatin1(kPackageItemLines)
                              .remove(QLatin1String("p.HospNum = ? and "))
                              .remove(QLatin1String("s.HospNum = ? and "));
    return c.query(QStringLiteral("select ItemID, max(Description) as Description, sum(Quantity) as Quantity, "
                                  "sum(Amount) as Amount from (%1) x where RefNum = ? and PackageID = ? "
                                  "group by ItemID order by min(LineOrder)")
                       .arg(items),
                   {idNum, idNum, a.text(1).trimmed(), a.text(2).trimmed()});
}

} // namespace

void registerChargeProcedures(db::ProcedureRegistry& r) {
    addRead<spKidney_ChargingCodes>(r, "Hemodialysis..spKidney_ChargingCodes", 0);
    addRead<spHemo_GetDoctor>(r, "HemoDialysis..spHemo_GetDoctor", 1);
    r.add("Hemodialysis..spKidney_Append_Charging", spKidney_Append_Charging, -1);
    r.add("Hemodialysis..spkidney_Append_LogBook", spkidney_Append_LogBook, 20);
    r.add("Hemodialysis..spKidney_SaveChargePrint", spKidney_SaveChargePrint, 9);
    r.add("Station..Nurse_SaveLabMaster", Nurse_SaveLabMaster, 12);
    r.add("RADIOLOGY..spRadio_SaveRequestOnly", spRadio_SaveRequestOnly, 11);
    r.add("CLINICAL_AREA..sp_pulmogetrequestnum", sp_pulmogetrequestnum, 0);
    r.add("CLINICAL_AREA..sp_PulmoAddRequest", sp_PulmoAddRequest, 18);
    addRead<List_All_KidneyCharges>(r, "Hemodialysis..List_All_KidneyCharges", 3);
    r.add("HemoDialysis..List_All_KidneyCharges_TotalAmount", List_All_KidneyCharges_TotalAmount, 3);
    r.add("Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip", List_All_KidneyCharges_TotalAmountPerChargeSlip, 4);
    r.add("Hemodialysis..spKidney_VerifyCharges", spKidney_VerifyCharges, 4);
    r.add("Hemodialysis..spKidney_UpdateCharging", spKidney_UpdateCharging, -1);
    // The receivable list's cancellation writes the same row.
    r.add("Hemodialysis..spHemo_UpdateCharging", spKidney_UpdateCharging, -1);
    r.add("Hemodialysis..spHemo_ShowReceivable", spHemo_ShowReceivable, 1);
    r.add("Hemodialysis..Update_Chargeslip", Update_Chargeslip, 2);
    r.add("Hemodialysis..spKidney_ChargesbyPatient", spKidney_ChargesbyPatient, 1);
    addRead<Get_Package_Charges>(r, "Hemodialysis..Get_Package_Charges", 3);
    r.add("Hemodialysis..List_All_KidneyCharges_Package", List_All_KidneyCharges_Package, 4);
    r.add("HEMODIALYSIS..spKidney_GetPackageCharges", spKidney_GetPackageCharges, 3);
}

} // namespace hospitaldb

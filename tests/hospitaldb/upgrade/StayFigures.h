#pragma once
// The figures a stay's papers and windows print, as text lines that two
// versions of the program can compare: the statement's lines (slip and item,
// net of their cancellations and returns), what was charged and taken back,
// the Post Charge window's list, what the stay still owes, the bill
// adjustments and the bill. The fixtures' maker writes them with the version
// that made the database; the upgrade test reads them again after the upgrade.
// Only calls that every version since the fixtures keeps are used here.
#include <QStringList>

#include <algorithm>

#include "hospitaldb/StayMoney.h"
#include "platform/db/Connection.h"
#include "platform/text/Money.h"

namespace upgradefixture {

inline QString cents(const QVariant& v) { return QString::number(text::Money::fromDouble(v.toDouble()).cents()); }
inline QString units(const QVariant& v) { return QString::number(v.toDouble(), 'f', 2); }

inline QStringList stayFigures(db::Connection& c, const QString& hospNum, const QString& idNum) {
    QStringList out;
    const auto statement = c.query("select x.RevenueID, x.Department, x.RefNum, x.ItemID, sum(x.Quantity), sum(x.Amount) "
                                   "from Hemodialysis..vwKidneyChargeLines x where x.IdNum = ? "
                                   "group by x.RevenueID, x.Department, x.RefNum, x.ItemID "
                                   "having sum(x.Quantity) <> 0 or sum(x.Amount) <> 0",
                                   {idNum});
    for (int r = 0; r < statement.RecordCount(); ++r)
        out << QStringLiteral("statement %1 %2 %3 %4 %5 %6")
                   .arg(idNum, statement.value(r, 0).toString(), statement.value(r, 2).toString().trimmed(),
                        statement.value(r, 3).toString(), units(statement.value(r, 4)), cents(statement.value(r, 5)));
    const auto posted = c.query("select count(case when x.Status = 'X' then 1 end), "
                                "coalesce(sum(case when x.Status = 'X' then x.Amount end), 0), "
                                "coalesce(-sum(case when x.Status = 'C' then x.Amount end), 0), "
                                "coalesce(-sum(case when x.Status = 'R' then x.Amount end), 0), "
                                "coalesce(sum(x.Amount), 0) from Hemodialysis..vwKidneyChargeLines x where x.IdNum = ?",
                                {idNum});
    out << QStringLiteral("posted %1 lines %2 charged %3 cancelled %4 returned %5 net %6")
               .arg(idNum, posted.value(0, 0).toString(), cents(posted.value(0, 1)), cents(posted.value(0, 2)),
                    cents(posted.value(0, 3)), cents(posted.value(0, 4)));
    const auto listed = c.call("Hemodialysis..List_All_KidneyCharges", {hospNum, idNum, "KS"});
    QStringList rows;
    for (int r = 0; r < listed.RecordCount(); ++r)
        rows << QStringLiteral("listed %1 %2 %3 %4 %5 %6")
                    .arg(idNum, listed.value(r, 0).toString(), listed.value(r, 1).toString(),
                         listed.value(r, 5).toString().trimmed(), units(listed.value(r, 3)), cents(listed.value(r, 4)));
    std::sort(rows.begin(), rows.end());
    out << rows;
    out << QStringLiteral("owes %1 %2").arg(idNum).arg(hospitaldb::stayNet(c, idNum).cents());
    const auto adjusted =
        c.query("select count(*), coalesce(sum(Amount), 0) from Billing..tbBillAdjustInfo where IdNum = ?", {idNum});
    out << QStringLiteral("adjusted %1 %2 %3").arg(idNum, adjusted.value(0, 0).toString(), cents(adjusted.value(0, 1)));
    const auto bill = c.query("select TotalCharges, TotalDiscount, TotalPayment from Billing..tbBills where IdNum = ?",
                              {idNum});
    if (bill.RecordCount() > 0)
        out << QStringLiteral("bill %1 %2 %3 %4")
                   .arg(idNum, cents(bill.value(0, 0)), cents(bill.value(0, 1)), cents(bill.value(0, 2)));
    return out;
}

/// Every stay with a charge line, in the order of its number.
inline QStringList everyStayFigures(db::Connection& c) {
    QStringList out;
    const auto stays = c.query("select distinct IdNum, HospNum from Hemodialysis..vwKidneyChargeLines order by IdNum");
    for (int r = 0; r < stays.RecordCount(); ++r)
        out << stayFigures(c, stays.value(r, 1).toString(), stays.value(r, 0).toString());
    return out;
}

} // namespace upgradefixture

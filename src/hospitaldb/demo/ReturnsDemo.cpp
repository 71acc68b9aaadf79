/*
 * Issues stock to one admitted patient on two slips, has those slips charged, and then returns
 * part of the first slip through two credit memos. The posted memo leaves a request row, a
 * negative stock card row and a billing adjustment; the pending one has the request and the
 * adjustment but no stock movement. The slip counter is set last, to the highest memo used.
 */
#include "Demo.h"

#include <QDateTime>

#include "platform/db/Connection.h"

namespace hospitaldb {

// The nursing stations, and the admitted patient's medicines and supplies with
// one credit memo posted by the pharmacy and one still pending.
void seedReturnsDemo(db::Connection& c) {
    const struct { const char* id; const char* name; } kStations[] = {
        {"2NS", "2ND FLOOR NURSE STATION"}, {"3NS", "3RD FLOOR NURSE STATION"}, {"ICU", "INTENSIVE CARE UNIT"},
        {"HD", "HEMODIALYSIS UNIT"},
    };
    for (const auto& s : kStations)
        c.exec("insert into Build_File..tbCoStation (StationID, Station) values (?, ?)", {s.id, s.name});

    const QDateTime issued(QDate(2024, 5, 4), QTime(9, 30));
    // The amount is for the whole line, not per piece: 3 of item 20001 cost 1050, which is 350
    // each, the figure the return below uses.
    const struct { const char* item; const char* location; const char* slip; double qty; double amount; } kIssues[] = {
        {"20001", "20", "K000201", 3, 1050}, {"20003", "20", "K000201", 2, 1440}, {"20005", "20", "K000201", 30, 150},
        {"21003", "21", "K000202", 4, 320},  {"21007", "21", "K000202", 5, 80},
    };
    for (const auto& i : kIssues) {
        // Location 20 gives PH and any other gives CS; the result fills both the inventory type
        // and the revenue column.
        const char* kind = QString::fromLatin1(i.location) == QLatin1String("20") ? "PH" : "CS";
        c.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, "
               "Amount, UserID, Dosage, LocationID, RoomID, InventoryType, StockCardRevenueID, PatientType) "
               "values ('00012349', '245001', ?, ?, ?, ?, ?, ?, '1001', '', ?, '301-A', ?, ?, 'I')",
               {i.item, issued, i.slip, i.qty, i.qty, i.amount, i.location, kind, kind});
    }

    // Passes slip numbers only, so the stock card rows that carry them are inserted first. The
    // return row, which has slip K000201 too, is added afterwards.
    chargeStockIssues(c, {"K000201", "K000202"});

    // Credit memo 100001: one heparin vial back, posted; 100002: one iron sucrose ampule, pending.
    const QDateTime requested(QDate(2024, 5, 5), QTime(10, 0));
    const QDateTime posted(QDate(2024, 5, 5), QTime(13, 15));
    c.exec("insert into Inventory..tbPharmaCommunication (IDNum, HospNum, ChargeSlip, ItemID, CreditMemo, ReturnType, "
           "QtyIssued, Quantity, Amount, RequestDate, UserID, StationID, Reason, RecordStatus, isPosted, PostedDate, "
           "PostedBy) values ('245001', '00012349', 'K000201', '20001', '100001', 'PC', 3, 1, 350, ?, '1001', 'HD', "
           "'VIAL NOT USED, DOSE CHANGED', 'P', 1, ?, '1001')",
           {requested, posted});
    // The return is a new row with negative figures and the issue row stays as it was: 3 - 1
    // leaves 2 vials and 1050 - 350 leaves 700. The memo number links it to the request.
    c.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, "
           "Amount, UserID, LocationID, RoomID, InventoryType, StockCardRevenueID, PatientType, CreditMemoNum, Remarks) "
           "values ('00012349', '245001', '20001', ?, 'K000201', -1, 3, -350, '1001', '20', '301-A', 'PH', 'PH', 'I', "
           "'100001', 'VIAL NOT USED, DOSE CHANGED')",
           {posted});
    // Here the amount is positive, and the date is that of the request, not of the posting.
    c.exec("insert into Billing..tbBillAdjustInfo (IdNum, ReturnType, ItemID, Amount, UserID, Quantity, Refnum, Remarks, "
           "TransDate) values ('245001', 'PC', '20001', 350, '1001', 1, '100001', 'VIAL NOT USED, DOSE CHANGED', ?)",
           {requested});
    // Pending means an empty status, isPosted 0 and no posting date or user. The amount is one of
    // two pieces, 1440 / 2 = 720.
    c.exec("insert into Inventory..tbPharmaCommunication (IDNum, HospNum, ChargeSlip, ItemID, CreditMemo, ReturnType, "
           "QtyIssued, Quantity, Amount, RequestDate, UserID, StationID, Reason, RecordStatus, isPosted) "
           "values ('245001', '00012349', 'K000201', '20003', '100002', 'PC', 2, 1, 720, ?, '1001', 'HD', "
           "'AMPULE RETURNED UNOPENED', '', 0)",
           {QDateTime(QDate(2024, 5, 6), QTime(8, 20))});
    c.exec("insert into Billing..tbBillAdjustInfo (IdNum, ReturnType, ItemID, Amount, UserID, Quantity, Refnum, Remarks, "
           "TransDate) values ('245001', 'PC', '20003', 720, '1001', 1, '100002', 'AMPULE RETURNED UNOPENED', ?)",
           {QDateTime(QDate(2024, 5, 6), QTime(8, 20))});
    // Must not fall below the highest memo number inserted above.
    c.exec("update Inventory..tbInvSlipCounter set CreditMemo = 100002");
}

} // namespace hospitaldb

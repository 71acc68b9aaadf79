#include "Procedures.h"

#include "hospitaldb/StayMoney.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/text/Money.h"

namespace hospitaldb {

namespace {

// What a return request shows as its status: open requests read "PENDING".
constexpr auto kStatusText =
    "case coalesce(p.RecordStatus, '') when '' then 'PENDING' when 'P' then 'POSTED' "
    "when 'R' then 'REVOKED' else p.RecordStatus end";

// A return request of the ward, pending until the pharmacy or central supply
// posts it: hospital number, stay, kind ("CC" supplies, "PC" medicines), item,
// quantity issued, quantity returned, amount, charge slip, credit memo, an unused
// value, user, station and the reason. The request time is the server's.
db::Recordset sp_Nurse_Save_CreditMemo_CommunicationFile(db::Connection& c, const db::Args& a) {
    // Below one unit a request could never be posted (negated, it would read as an issue).
    if (a.number(5) < 1)
        throw db::Error(QStringLiteral("The return request of item %1 on charge slip %2 was not saved: the quantity "
                                       "returned (%3) must be at least 1.")
                            .arg(a.text(3).trimmed(), a.text(7).trimmed(), a.text(5).trimmed()));
    c.send("insert into Inventory..tbPharmaCommunication (HospNum, IDNum, ReturnType, ItemID, QtyIssued, Quantity, "
           "Amount, ChargeSlip, CreditMemo, UserID, StationID, Reason, RequestDate, RecordStatus, isPosted) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', 0)",
           {a.text(0).trimmed(), a.text(1).trimmed(), a.text(2), a.text(3).trimmed(), a.number(4), a.number(5),
            a.number(6), a.text(7).trimmed(), a.text(8).trimmed(), a.text(10), a.text(11), a.text(12), c.now()});
    return {};
}

// The bill adjustment of one returned line: stay, kind, item, amount, user,
// quantity, credit memo and reason.
db::Recordset sp_Nurse_Append_tbBillAdjustInfo(db::Connection& c, const db::Args& a) {
    c.send("insert into Billing..tbBillAdjustInfo (IdNum, ReturnType, ItemID, Amount, UserID, Quantity, Refnum, "
           "Remarks, TransDate) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0).trimmed(), a.text(1), a.text(2).trimmed(), a.number(3), a.text(4), a.number(5),
            a.text(6).trimmed(), a.text(7), c.now()});
    return {};
}

// What a stay holds of an item issued on a charge slip, as returns read it
// (slip, item, and optionally the stay and the inventory kind "PH"/"CS", ''
// for any): Issued (what the issues came to), Held (net of every movement since:
// cancellations and posted returns), Pending (return requests not yet posted),
// UnitAmount (what one unit was charged) and PackageID. An item issued as part of
// a package was billed in the package's amount, so its unit amount is 0 and its
// return credits nothing.
db::Recordset Pharma_GetReturnable(db::Connection& c, const db::Args& a) {
    const auto arg = [&a](int i) { return a.has(i) ? a.text(i) : QString(); };
    const ItemHolding h = itemHolding(c, arg(2), arg(0), arg(1), arg(3));
    return db::Recordset({QStringLiteral("Issued"), QStringLiteral("Held"), QStringLiteral("Pending"),
                          QStringLiteral("UnitAmount"), QStringLiteral("PackageID")},
                         {h.issued.toDouble(), h.held().toDouble(), h.pending.toDouble(), h.unit.toDouble(), h.packageId});
}

// The unit amount charged for an item on a charge slip: what its issues came to
// per unit, 0 for an item of a package; no row when nothing was issued.
db::Recordset Pharma_GetActualAmount(db::Connection& c, const db::Args& a) {
    const auto held = c.call("INVENTORY..Pharma_GetReturnable", {a.text(0), a.text(1)});
    if (!(held.number("Issued") > 0)) return db::Recordset({QStringLiteral("Amount")}, {});
    return db::Recordset({QStringLiteral("Amount")}, {held.number("UnitAmount")});
}

// The lines of one credit memo of a stay, for its slip: who posted it, who
// requested it, and each line's item, quantity, amount, charge slip and the
// reason the return was sent with (an item of a package's too, which has no
// bill adjustment to carry it).
db::Recordset Pharma_GetCMPrint(db::Connection& c, const db::Args& a) {
    return c.query("select coalesce(p.PostedBy, '') as DispenserName, coalesce(p.UserID, '') as Encoder, p.ItemID, "
                   "p.Quantity, p.Amount, p.ChargeSlip as RefNum, coalesce(p.Reason, '') as Reason "
                   "from Inventory..tbPharmaCommunication p "
                   "where p.IDNum = ? and p.CreditMemo = ? and coalesce(p.RecordStatus, '') <> 'R' "
                   "order by p.PharmaCommID",
                   {a.text(0).trimmed(), a.text(1).trimmed()});
}

// The return requests of a stay, newest first, in the eight columns of the
// pending-requests list.
db::Recordset LoadPendingReturnedItems(db::Connection& c, const db::Args& a) {
    return c.query(QStringLiteral("select p.RequestDate, p.ChargeSlip, p.ItemID, "
                                  "trim(coalesce(m.DrugName, '') || ' ' || coalesce(m.Description, '')) as Description, "
                                  "p.Quantity, p.Amount, ")
                       + QLatin1String(kStatusText)
                       + QStringLiteral(" as Status, p.CreditMemo from Inventory..tbPharmaCommunication p "
                                        "left outer join Inventory..tbInvMaster m on m.ItemID = p.ItemID "
                                        "where p.IDNum = ? order by p.RequestDate desc, p.PharmaCommID desc"),
                   {a.text(0).remove(QLatin1Char(' '))});
}

// Revokes one return request while it is still pending, keeping who revoked it,
// when and why: stay, charge slip, item, credit memo, user, reason. The bill
// adjustment its send wrote is reversed with it (a row of the opposite amount
// under the same memo), so the bill no longer credits units the stay kept.
// Returns Revoked = 1, or 0 when the request was posted or revoked meanwhile.
// A stay whose bill Billing closed is refused, naming the item and memo: the
// closed bill took the credit, and nothing is written on it.
db::Recordset sp_Nurse_RevokeReturnRequest(db::Connection& c, const db::Args& a) {
    // What the line holds pending changes: it waits for, and is weighed after,
    // any other change of the stay's money.
    db::Transaction tx(c);
    lockStayMoney(c, a.text(0));
    if (billClosed(c, a.text(0)))
        throw db::Error(QStringLiteral("The return of %1 on charge slip %2 (credit memo %3) was not revoked. ")
                            .arg(itemName(c, a.text(2)), a.text(1).trimmed(), a.text(3).trimmed()) +
                        billClosedMessage());
    const auto request = c.query("select Quantity, Amount, ReturnType from Inventory..tbPharmaCommunication "
                                 "where IDNum = ? and ChargeSlip = ? and ItemID = ? and CreditMemo = ? "
                                 "and coalesce(RecordStatus, '') = ''",
                                 {a.text(0).trimmed(), a.text(1).trimmed(), a.text(2).trimmed(), a.text(3).trimmed()});
    const int n = c.exec("update Inventory..tbPharmaCommunication set RecordStatus = 'R', isPosted = 0, "
                         "RevokedBy = ?, RevokeDate = ?, RevokeReason = ? "
                         "where IDNum = ? and ChargeSlip = ? and ItemID = ? and CreditMemo = ? "
                         "and coalesce(RecordStatus, '') = ''",
                         {a.text(4), c.now(), a.text(5), a.text(0).trimmed(), a.text(1).trimmed(),
                          a.text(2).trimmed(), a.text(3).trimmed()});
    const bool adjusted =
        c.scalar("select count(*) from Billing..tbBillAdjustInfo where IdNum = ? and Refnum = ? and ItemID = ?",
                 {a.text(0).trimmed(), a.text(3).trimmed(), a.text(2).trimmed()})
            .toInt() > 0;
    if (n == 1 && adjusted && request.number("Amount") != 0)
        c.exec("insert into Billing..tbBillAdjustInfo (IdNum, ReturnType, ItemID, Amount, UserID, Quantity, Refnum, "
               "Remarks, TransDate) values (?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {a.text(0).trimmed(), request.text("ReturnType"), a.text(2).trimmed(), -request.number("Amount"),
                a.text(4), -request.number("Quantity"), a.text(3).trimmed(),
                QStringLiteral("REVOKED: ") + a.text(5), c.now()});
    tx.commit();
    return db::Recordset({QStringLiteral("Revoked")}, {n});
}

// What a pending request takes back of each issue. One sent with its parts
// takes them at what it fixed, where the stay still holds them and no line's
// credits would pass its amount; one written without them takes its units in
// the order sent, and its amount must be what they come to.
QList<IssueCredit> creditParts(db::Connection& c, const QString& memo, qint64 request, const QString& idNum,
                               const QString& slip, const QString& item, text::Quantity quantity, text::Money sent) {
    const auto refuseUnits = [&](text::Quantity free) {
        return db::Error(QStringLiteral("Credit memo %1 returns %2 of item %3 on charge slip %4, but the stay holds "
                                        "only %5 of it; nothing was posted.")
                             .arg(memo, quantity.toString(), item, slip, free.toString()));
    };
    const ItemHolding all = itemHolding(c, idNum, slip, item);
    for (const PendingReturn& p : all.pendingReturns) {
        if (p.id != request || !p.fixed) continue;
        text::Money fits;
        for (const IssueCredit& part : p.parts) {
            const int n = all.lineOfIssue(part.issue);
            if (n < 0 || all.lines[n].free() < text::Quantity()) throw refuseUnits(std::max(text::Quantity(), all.free()));
            const IssueLine& l = all.lines[n];
            if (!l.packageItem && l.cancelledAmount + l.credited + l.pendingCredit > l.amount) continue;
            fits += part.amount;
        }
        if (fits != sent)
            throw db::Error(QStringLiteral("Credit memo %1 credits %2 for %3 of item %4 on charge slip %5, but only %6 of "
                                           "it is left of what was charged; nothing was posted.")
                                .arg(memo, sent.format(), quantity.toString(), item, slip, fits.format()));
        return p.parts;
    }
    // What the stay held when the request was sent: the returns requested
    // before it, so that it takes its units from the lines it took them from.
    const ItemHolding held = itemHolding(c, idNum, slip, item, {}, request);
    if (quantity > held.free()) throw refuseUnits(held.free());
    // The credit is what these units come to of what their lines were
    // charged, after every other credit of them; an item of a package
    // credits nothing.
    QList<IssueCredit> parts;
    text::Money due;
    for (const ItemHolding::Part& p : held.take(quantity)) {
        parts.append({held.lines[p.line].id, p.units, p.credit});
        due += p.credit;
    }
    if (!held.isPackageItem() && due != sent)
        throw db::Error(QStringLiteral("Credit memo %1 credits %2 for %3 of item %4 on charge slip %5, but those "
                                       "units come to %6 of what was charged; nothing was posted.")
                            .arg(memo, sent.format(), quantity.toString(), item, slip, due.format()));
    return parts;
}

// The pharmacy's posting of a credit memo (a standalone unit has no pharmacy
// program to do it): for every pending line, the stock comes back to the
// location it was issued from, a negative stock-card row records the return
// under the credit memo with its reason for each line the units come back to
// (its amount 0 for an item of a package), and the request is marked posted. A
// request below one unit, above what the stay still holds, or crediting other
// than what its units come to posts nothing. A memo of a stay whose bill Billing
// closed posts nothing either: the closed bill's statement never changes, and
// the memo stays pending. All or nothing. Values: credit memo, the posting user.
// Returns Posted = lines.
db::Recordset Pharma_PostCreditMemo(db::Connection& c, const db::Args& a) {
    const QString memo = a.text(0).trimmed();
    const QString user = a.text(1).trimmed();
    db::Transaction tx(c);
    // The memo's stays first, in one order, so that what each holds is read
    // after every other change of its money.
    for (auto stays = c.query("select distinct IDNum from Inventory..tbPharmaCommunication where CreditMemo = ? "
                              "and coalesce(RecordStatus, '') = '' order by IDNum",
                              {memo});
         !stays.Eof(); stays.MoveNext()) {
        const QString stay = stays.text("IDNum").trimmed();
        lockStayMoney(c, stay);
        if (billClosed(c, stay))
            throw db::Error(QStringLiteral("Credit memo %1 was not posted: Billing closed the bill of stay %2 on %3, "
                                           "and a closed bill's statement does not change; the memo stays pending. ")
                                .arg(memo, stay, text::serverDate(billClosedOn(c, stay))) +
                            billClosedMessage());
    }
    const auto rs = c.query("select PharmaCommID, HospNum, IDNum, ChargeSlip, ItemID, ReturnType, QtyIssued, Quantity, "
                            "Amount, Reason from Inventory..tbPharmaCommunication "
                            "where CreditMemo = ? and coalesce(RecordStatus, '') = '' order by PharmaCommID",
                            {memo});
    if (rs.RecordCount() == 0)
        throw db::Error(QStringLiteral("Credit memo %1 has no pending returns.").arg(memo));
    const QDateTime at = c.now();
    for (int i = 0; i < rs.RecordCount(); ++i) {
        const QString idNum = rs.value(i, 2).toString(), slip = rs.value(i, 3).toString();
        const QString item = rs.value(i, 4).toString();
        const bool supplies = rs.value(i, 5).toString() == QLatin1String("CC");
        const auto issue = c.query("select LocationID, RoomID, PatientType from Inventory..tbInvStockCard "
                                   "where IdNum = ? and RefNum = ? and ItemID = ? and Quantity > 0 "
                                   "order by StockCardID",
                                   {idNum, slip, item});
        const QString location = !issue.Eof() && !issue.text("LocationID").isEmpty()
                                     ? issue.text("LocationID")
                                     : (supplies ? QStringLiteral("21") : QStringLiteral("20"));
        const QString kind = supplies ? QStringLiteral("CS") : QStringLiteral("PH");
        const text::Quantity quantity = text::Quantity::fromDouble(rs.value(i, 7).toDouble());
        const text::Money sent = text::Money::fromDouble(rs.value(i, 8).toDouble());
        // A request below one unit would read as an issue once negated.
        if (quantity < text::Quantity::of(1))
            throw db::Error(QStringLiteral("Credit memo %1 returns %2 of item %3 on charge slip %4; a return is at least "
                                           "one unit; nothing was posted.")
                                .arg(memo, quantity.toString(), item, slip));
        const QList<IssueCredit> parts = creditParts(c, memo, rs.value(i, 0).toLongLong(), idNum, slip, item, quantity, sent);
        text::Quantity back;
        for (const IssueCredit& p : parts) back += p.units;
        if (c.exec("update Inventory..tbinvent set OnHand = coalesce(OnHand, 0) + ? where ItemID = ? and LocationID = ?",
                   {back.toDouble(), item, location}) != 1)
            throw db::Error(QStringLiteral("Item %1 is not stocked at location %2.").arg(item, location));
        // One row per issue the units (or a credit carried on) come back to, each naming its issue.
        for (const IssueCredit& p : parts) {
            if (!(p.units > text::Quantity()) && p.amount.isZero()) continue;
            c.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, "
                   "Amount, UserID, LocationID, RoomID, InventoryType, StockCardRevenueID, PatientType, CreditMemoNum, "
                   "Remarks, IssueID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {rs.value(i, 1), idNum, item, at, slip, (-p.units).toDouble(), rs.value(i, 6), (-p.amount).toDouble(),
                    user, location, issue.Eof() ? QVariant() : QVariant(issue.text("RoomID")), kind, kind,
                    issue.Eof() ? QVariant() : QVariant(issue.text("PatientType")), memo, rs.value(i, 9), p.issue});
        }
        c.exec("update Inventory..tbPharmaCommunication set RecordStatus = 'P', isPosted = 1, PostedDate = ?, "
               "PostedBy = ? where PharmaCommID = ?",
               {at, user, rs.value(i, 0)});
    }
    tx.commit();
    return db::Recordset({QStringLiteral("Posted")}, {rs.RecordCount()});
}

} // namespace

void registerReturnProcedures(db::ProcedureRegistry& r) {
    r.add("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile", sp_Nurse_Save_CreditMemo_CommunicationFile, 13);
    r.add("STATION..sp_Nurse_Append_tbBillAdjustInfo", sp_Nurse_Append_tbBillAdjustInfo, 8);
    r.add("INVENTORY..Pharma_GetReturnable", Pharma_GetReturnable, -1);
    r.add("INVENTORY..Pharma_GetActualAmount", Pharma_GetActualAmount, 2);
    r.add("Inventory..Pharma_GetCMPrint", Pharma_GetCMPrint, 2);
    r.add("STATION..LoadPendingReturnedItems", LoadPendingReturnedItems, 1);
    r.add("STATION..sp_Nurse_RevokeReturnRequest", sp_Nurse_RevokeReturnRequest, 6);
    r.add("INVENTORY..Pharma_PostCreditMemo", Pharma_PostCreditMemo, 2);
}

} // namespace hospitaldb

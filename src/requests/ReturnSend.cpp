#include "ReturnSend.h"

#include <QHash>
#include <QVariant>

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "session/CommandStrings.h"
#include "session/Lookups.h"
#include "session/SaveChecks.h"
#include "session/SharedComponents.h"
#include "session/clsParameters.h"

namespace requests {

namespace {
constexpr auto kStockCardRemarks = "update Inventory..tbInvStockCard set Remarks = ? where CreditMemoNum = ?";
// What the request just written takes of one issue.
constexpr auto kRequestPart =
    "insert into Inventory..tbInvIssueCredit (CreditSource, CreditID, IssueID, Quantity, Amount) "
    "select 'R', max(PharmaCommID), ?, ?, ? from Inventory..tbPharmaCommunication "
    "where CreditMemo = ? and ChargeSlip = ? and ItemID = ?";

// A line as it will be written: its quantity, its credit, its package, and
// whether it credits the unit's own charges. Lines of one slip and item are
// one line: one request, one adjustment.
struct CheckedLine {
    const ReturnLine* line;
    text::Quantity quantity;
    Returnable held;
    text::Money amount() const { return held.credit(quantity); }
};

db::Error refused(const QString& why) { return db::Error(QStringLiteral("The return was not saved: ") + why); }

QString lineKey(const QString& slip, const QString& code) { return slip.trimmed() + QChar(0x1f) + code.trimmed().toUpper(); }

QString inventoryKind(bool supplies) { return supplies ? QStringLiteral("CS") : QStringLiteral("PH"); }

// What a send reads after taking the stay's lock, in one round trip: whether
// the stay is known and its bill closed, its net, and what it holds of each
// item and slip its lines return.
struct SendReads {
    db::Recordset knownStay, closedBill;
    text::Money net;
    QHash<QString, Returnable> held;   // by lineKey
};

SendReads readSend(db::Connection& c, const ReturnSend& send) {
    QList<db::Statement> reads{session::KnownStayQuery(send.hospNum, send.idNum), hospitaldb::closedBillQuery(send.idNum)};
    reads << hospitaldb::stayNetQueries(send.idNum);
    QStringList keys;
    for (const ReturnLine& l : send.lines) {
        const QString key = lineKey(l.chargeSlip, l.code);
        if (l.chargeSlip.trimmed().isEmpty() || l.code.trimmed().isEmpty() || keys.contains(key)) continue;
        keys << key;
        reads << hospitaldb::itemHoldingQueries(send.idNum, l.chargeSlip, l.code, inventoryKind(send.supplies));
    }
    const QList<db::Recordset> read = c.queryAll(reads);
    SendReads out{read[0], read[1], hospitaldb::stayNet(read[2], read[3]), {}};
    for (qsizetype k = 0; k < keys.size(); ++k) out.held.insert(keys[k], hospitaldb::itemHolding(read, 4 + 3 * k));
    return out;
}

// Every line against what the stay still holds, lines of one item and slip
// together; the caller holds the stay's money lock.
QList<CheckedLine> checkedLines(db::Connection& c, const ReturnSend& send, const SendReads& read) {
    QList<CheckedLine> out;
    QHash<QString, qsizetype> at;   // slip and item -> its line in out
    for (int i = 0; i < send.lines.size(); ++i) {
        const ReturnLine& l = send.lines[i];
        const auto refusedLine = [i](const QString& why) { return LineRefused(refused(why).message(), i); };
        const QString slip = l.chargeSlip.trimmed(), code = l.code.trimmed();
        if (code.isEmpty()) throw refusedLine(QStringLiteral("a line on charge slip %1 has no item.").arg(slip));
        if (slip.isEmpty())
            throw refusedLine(QStringLiteral("the line of %1 has no charge slip.").arg(hospitaldb::itemName(c, code)));
        // A quantity is read whole or not at all: "1,0" is no 1.
        if (!l.qtyReturned.blank && !l.qtyReturned.number)
            throw refusedLine(QStringLiteral("the quantity returned \"%1\" of %2 on charge slip %3 is not a number.")
                                  .arg(l.qtyReturned.text.trimmed(), hospitaldb::itemName(c, code), slip));
        if (!l.qtyReturned.fits)
            throw refusedLine(QStringLiteral("the quantity returned \"%1\" of %2 on charge slip %3 has more decimal "
                                             "places than the 2 a quantity keeps.")
                                  .arg(l.qtyReturned.text.trimmed(), hospitaldb::itemName(c, code), slip));
        const text::Quantity quantity = l.qtyReturned.number ? l.qtyReturned.value : text::Quantity();
        const Returnable held = read.held.value(lineKey(slip, code));
        const auto earlier = at.constFind(lineKey(slip, code));
        const text::Quantity already = earlier == at.cend() ? text::Quantity() : out[*earlier].quantity;
        // The item's name is read only for the message.
        if (!hospitaldb::returnRefusal(held, already, quantity, code, slip).isEmpty())
            throw refusedLine(hospitaldb::returnRefusal(held, already, quantity, hospitaldb::itemName(c, code), slip));
        if (earlier != at.cend()) {
            out[*earlier].quantity += quantity;
            continue;
        }
        at.insert(lineKey(slip, code), out.size());
        out.append({&l, quantity, held});
    }
    return out;
}

// What lines return, as the nurse knows them: "3 of AV FISTULA NEEDLE 16G
// (21003) on charge slip C12K, ...".
struct Returned {
    QString quantity, code, slip;
};
QString returnedItems(db::Connection& c, const QList<Returned>& lines) {
    QStringList items;
    for (const Returned& l : lines)
        items << QStringLiteral("%1 of %2 on charge slip %3")
                     .arg(l.quantity, hospitaldb::itemName(c, l.code), l.slip.trimmed());
    return items.join(QStringLiteral(", "));
}

} // namespace

Returnable returnable(db::Connection& c, const QString& idNum, const QString& chargeSlip, const QString& code,
                      bool supplies) {
    return hospitaldb::itemHolding(c, idNum, chargeSlip, code, inventoryKind(supplies));
}

QString SendReturns(db::Connection& c, const ReturnSend& send) {
    db::Transaction tx(c);
    // What the stay still holds is read and taken in one step, after any other
    // change of its money.
    hospitaldb::lockStayMoney(c, send.idNum);
    const SendReads read = readSend(c, send);
    session::refuseUnknownStay(read.knownStay, send.hospNum, send.idNum, QStringLiteral("The return"));
    session::refuseBlankLines(send.lines, {{"item code", &ReturnLine::code}}, QStringLiteral("The return"));
    session::refuseWithoutStay(send.hospNum, send.idNum, QStringLiteral("The return"));
    session::refuseWithoutLines(send.lines.size(), QStringLiteral("The return"));
    // The reason is refused by name, before anything is drawn, where no engine could keep it whole.
    if (const QString what = db::unstorableText(send.reason); !what.isEmpty())
        throw refused(QStringLiteral("the reason holds %1, which cannot be saved. Remove it (type the reason again) and "
                                     "try again.")
                          .arg(what));
    const QString kind = send.supplies ? QStringLiteral("CC") : QStringLiteral("PC");
    // The reason goes along when the request procedure takes it.
    const bool withReason =
        session::GetProcParamCount(QStringLiteral("STATION"),
                                   QStringLiteral("sp_Nurse_Save_CreditMemo_CommunicationFile")) > 12;
    if (!read.closedBill.Eof()) {
        QList<Returned> sent;
        for (const ReturnLine& l : send.lines) sent.append({l.qtyReturned.text.trimmed(), l.code, l.chargeSlip});
        throw db::Error(QStringLiteral("The return of %1 was not saved. ").arg(returnedItems(c, sent)) +
                        session::accountClosedMessage());
    }
    const QList<CheckedLine> lines = checkedLines(c, send, read);
    text::Money credit;
    QList<Returned> credited;
    for (const CheckedLine& checked : lines) {
        if (!checked.held.charged) continue;
        credit += checked.amount();
        credited.append({checked.quantity.toString(), checked.line->code, checked.line->chargeSlip});
    }
    // A return that credits nothing takes nothing off the stay; the items' names
    // are read only for the refusal.
    if (!credit.isZero() && !hospitaldb::belowZeroRefusal(c, send.idNum, read.net, credit, {}).isEmpty())
        throw refused(hospitaldb::belowZeroRefusal(
            c, send.idNum, read.net, credit,
            QStringLiteral("Crediting %1 for %2").arg(credit.format(), returnedItems(c, credited))));
    const QString memo = hospitaldb::drawNumber(c, hospitaldb::series::creditMemo());
    c.call(QStringLiteral("Inventory.dbo.Pharma_EraseCM"), {send.user, send.idNum, memo});
    for (const CheckedLine& checked : lines) {
        const ReturnLine& l = *checked.line;
        const text::Money amount = checked.amount();
        QVariantList values{send.hospNum,   send.idNum,        kind,
                            l.code,         l.qtyIssued.blank ? 0.0 : l.qtyIssued.value.toDouble(),
                            checked.quantity.toDouble(),       amount.toDouble(),
                            l.chargeSlip,   memo,              QString(),
                            send.user,      send.station};
        if (withReason) values << send.reason;
        c.call(QStringLiteral("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile"), values);
        // What it takes of each issue is fixed with it, as its amount is: a
        // later revoke of another return changes neither.
        for (const auto& p : checked.held.take(checked.quantity))
            c.send(kRequestPart, {checked.held.lines[p.line].id, p.units.toDouble(), p.credit.toDouble(), memo,
                                  l.chargeSlip.trimmed(), l.code.trimmed()});
        if (!session::SharedParameters().NoDirectReturnSupplies()) {
            // An item of a package was billed in the package: nothing of the bill is adjusted.
            if (!checked.held.isPackageItem())
                c.call(QStringLiteral("STATION..sp_Nurse_Append_tbBillAdjustInfo"),
                       {send.idNum, kind, l.code, amount.toDouble(), send.user.trimmed(),
                        checked.quantity.toDouble(), memo, send.reason});
            if (!send.reason.isEmpty()) c.send(kStockCardRemarks, {send.reason, memo});
        }
    }
    // What a later try of this send finds stored, when this one's answer is lost.
    c.noteSaveReference(memo);
    tx.commit();
    return memo;
}

} // namespace requests

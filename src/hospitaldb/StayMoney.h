#pragma once
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

#include "platform/db/Recordset.h"
#include "platform/text/Money.h"
#include "platform/text/Quantity.h"

namespace db { class Connection; struct Statement; }

// A stay's money as every change of it reads it: the posting of charges, a
// discount and a late charge, a cancellation, a return sent by the ward and its
// posting by the pharmacy. Each change takes the stay's lock first, inside its
// transaction, and reads what it weighs after it; the rules below are the only
// ones, so two changes of one stay, of whatever kinds, queue and see each other.
namespace hospitaldb {

/// Takes the stay's money lock until the open transaction ends: its admission
/// or visit row. A second change of the same stay waits for the first to end.
void lockStayMoney(db::Connection& c, const QString& idNum);

/// Billing closed the stay's bill: its billing date is set while the stay is
/// not yet discharged. A discharged stay takes late charges where billing
/// opened it to them.
bool billClosed(db::Connection& c, const QString& idNum);
/// The read behind billClosed, for a save that reads it with its other reads:
/// the bill is closed when it returns a row.
db::Statement closedBillQuery(const QString& idNum);
/// The billing date of a stay whose bill Billing closed (billClosed); a null
/// date while it is open.
QDate billClosedOn(db::Connection& c, const QString& idNum);
/// "Patient's bill has been closed.  Please verify with Billing section."
QString billClosedMessage();

/// What the stay owes for its charges: its net as every statement reads it,
/// less what the returns still pending will credit of the lines it holds
/// (billing has taken them off already, the statements do once the pharmacy
/// posts them). A return of an item the unit never charged (issued by the
/// pharmacy on its own slip) is no credit of these charges.
text::Money stayNet(db::Connection& c, const QString& idNum);
/// The reads behind stayNet, for a change that reads them with its other reads,
/// and the net from their answers, in the same order.
QList<db::Statement> stayNetQueries(const QString& idNum);
text::Money stayNet(const db::Recordset& charges, const db::Recordset& pendingCredits);

/// The slips of the stay's discounts that still stand, in the order posted.
QStringList discountSlips(db::Connection& c, const QString& idNum);

/// An item as the nurse knows it: its name and code ("HEPARIN 5000 IU (20001)");
/// the code alone for an item without a name.
QString itemName(db::Connection& c, const QString& code);

/// What `k` units of a charged line credit back, given what the line was
/// charged (`charged` for `units`) and what earlier credits of it took
/// (`credited` for `taken` units). The whole quantity still left takes exactly
/// what is left of the amount; a part its share of the amount rounded to the
/// cent, never more than is left. So a line's credits sum to its amount, none
/// above it, and no cent stays that nothing can take. Every cancellation and
/// return is credited by it.
text::Money creditOf(text::Money charged, text::Quantity units, text::Money credited, text::Quantity taken,
                     text::Quantity k);

/// One issue of an item on a slip: the line a return or a cancellation takes
/// its units back from, and whose own amount its credits follow.
struct IssueLine {
    qint64 id = 0;              ///< its stock-card row
    qint64 logbookId = 0;       ///< the charge line it was posted with; 0 for none
    text::Quantity units;       ///< what was issued on it
    text::Money stockAmount;    ///< what its stock-card row says it came to
    text::Money amount;         ///< what it was charged: nothing for an item billed inside a package's amount
    bool packageItem = false;   ///< billed inside a package's amount (its line carries no amount of its own)
    QString packageId;
    text::Quantity cancelled, returned, pending;
    text::Money cancelledAmount, credited, pendingCredit;
    QStringList returnMemos;    ///< the credit memos that took units of it back

    /// What earlier credits took of it, in units.
    text::Quantity taken() const { return cancelled + returned + pending; }
    /// Still with the stay: issued, less what was cancelled or posted back.
    text::Quantity held() const { return units - cancelled - returned; }
    /// What a cancellation or a new return may still take of it.
    text::Quantity free() const { return held() - pending; }
    /// What `k` more of its units credit: their share of its own amount after
    /// every earlier credit of it (creditOf); nothing for an item of a package.
    text::Money credit(text::Quantity k) const;
    /// What its stock card takes back with `k` units (a package item's too).
    text::Money stockCredit(text::Quantity k) const;
};

/// What one reversal took back of one issue: its units and its credit. A credit
/// carried on from a line it did not fit takes no units.
struct IssueCredit {
    qint64 issue = 0;           ///< the issue's stock-card row
    text::Quantity units;
    text::Money amount;
};

/// A return request sent and not yet posted, and what it takes of each issue:
/// fixed when it was sent (`fixed`), or, for a request written without them,
/// what its units come to in the order sent.
struct PendingReturn {
    qint64 id = 0;              ///< its request row
    QString memo;
    text::Quantity units;
    text::Money amount;         ///< what it credits, as sent
    bool fixed = false;
    QList<IssueCredit> parts;
};

/// What a stay holds of an item issued to it on a charge slip, read from the
/// stock card and the return requests: one reading for every change. Each issue
/// is a line of its own; a return takes its units from the lines in the order
/// they were issued, a cancellation from the line it names.
struct ItemHolding {
    text::Quantity issued;      ///< what the issues came to
    text::Quantity cancelled;   ///< what cancellations took back
    text::Quantity returned;    ///< what returns posted by the pharmacy took back
    text::Quantity pending;     ///< what returns sent and not yet posted will take back
    text::Money credited;       ///< what the posted returns credited
    text::Money cancelledAmount;   ///< what the cancellations took back
    text::Money pendingCredit;  ///< what the returns sent and not yet posted will credit
    text::Money amount;         ///< what the item's charged lines came to on the slip
    text::Quantity chargedUnits;   ///< how many units that amount was charged for
    text::Money unit;           ///< what one unit was charged; nothing for an item of a package
    QString packageId;          ///< the package of the item's issues billed inside one; empty when none was
    bool charged = false;       ///< the unit charged the item on the slip (a log-book line): its returns credit the unit's charges
    QStringList pendingMemos;   ///< the credit memos of the pending returns
    QStringList returnMemos;    ///< the credit memos of the posted returns
    QList<IssueLine> lines;     ///< the issues, in the order issued
    QList<PendingReturn> pendingReturns;   ///< in the order sent

    /// Still with the stay: issued, less what was cancelled or posted back.
    text::Quantity held() const { return issued - cancelled - returned; }
    /// What a cancellation or a new return may still take: held, less what is pending.
    text::Quantity free() const { return held() - pending; }
    /// Every issue of the item on the slip was billed inside a package's amount.
    bool isPackageItem() const;

    /// `units` taken back from one line, and what they credit.
    struct Part {
        int line = 0;
        text::Quantity units;
        text::Money credit;
    };
    /// Where a return of `k` units takes them from: the lines' free units in
    /// the order issued, each part credited over its own line.
    QList<Part> take(text::Quantity k) const;
    /// What returning `k` more units credits: the sum of take(k).
    text::Money credit(text::Quantity k) const;
    /// What `k` units credit after `already` units of the same return: so the
    /// lines of one send show, each, what the send credits for them.
    text::Money creditAfter(text::Quantity already, text::Quantity k) const;
    /// The line posted with a charge line of the log book; -1 when none is.
    int lineOf(qint64 logbookId) const;
    /// The line of an issue (its stock-card row); -1 when none is.
    int lineOfIssue(qint64 issue) const;
};

/// Rows written before reversals named their issues, as the schema step reads
/// them once: the log-book line each old cancellation's record names (by the
/// cancellation's stock-card row), and, filled by the reading, where each old
/// reversal (source 'S', its stock-card row) and each request sent before
/// requests fixed their parts ('R') took its units and credit, with what of its
/// credit no line had room for. No part is below nothing or above what is left
/// of its line.
struct OldCredits {
    QHash<qint64, qint64> cancelledLine;
    struct Placed {
        char source = 'S';
        qint64 id = 0;
        QList<IssueCredit> parts;
        text::Money unplaced;
    };
    QList<Placed> placed;
    /// A cancellation that no record ties to a line of the item, and the issue
    /// that held just what it took back (0 when none did: taken in issue order).
    struct Unnamed {
        qint64 row = 0;
        text::Quantity units;
        text::Money amount;
        qint64 issue = 0;
    };
    QList<Unnamed> unnamed;
};

/// The holding of an item on a slip; a blank stay reads every stay's, a blank
/// kind ("PH" medicines, "CS" supplies) every kind. With `beforeRequest`, only
/// the pending returns requested before that one count (what the request found
/// when it was sent).
/// A reversal that names no issue (written by an older version) takes its units
/// from the line its cancellation names, else the package's lines for a
/// package's item, else the lines in issue order, where a line that its credit
/// cannot pay back in full gives its units last; its credit counts at what it
/// stored, paying each line it takes back whole what is left of it, then spread
/// over the charged lines from its first, each up to what is left of its amount,
/// the rest carried on to the next lines. With `old` (the schema
/// step), requests without parts are placed the same way at what they stored,
/// and every placement is handed back in it.
ItemHolding itemHolding(db::Connection& c, const QString& idNum, const QString& slip, const QString& item,
                        const QString& inventoryKind = {}, qint64 beforeRequest = 0, OldCredits* old = nullptr);

/// The rows a holding is read from, as itemHolding reads them for one item:
/// `rows` the item's charge lines (Kind 0, ID its LogbookID) then its stock-card
/// rows (Kind 1: ID, Quantity, Amount, PackageID, InPackage, IssueID,
/// CreditMemoNum), each in the order written; `oldParts` (read only where a
/// reversal names no issue) what old reversals took of each issue (CreditID,
/// Quantity, Amount, IssueID); `pending` its pending return requests in the
/// order sent (PharmaCommID, CreditMemo, Quantity, Amount, then IssueID,
/// Quantity, Amount of each part, a row per part). The schema step reads every
/// item's at once.
struct ItemRows {
    db::Recordset rows;
    std::function<db::Recordset()> oldParts;
    db::Recordset pending;
};
ItemHolding itemHolding(const ItemRows& read, OldCredits* old = nullptr);
/// The reads behind itemHolding(c, idNum, slip, item, inventoryKind,
/// beforeRequest), for a change that reads them with its other reads: the rows,
/// what old reversals took (read whether needed or not) and the pending
/// requests, in that order; the holding from their answers, from `at` on.
QList<db::Statement> itemHoldingQueries(const QString& idNum, const QString& slip, const QString& item,
                                        const QString& inventoryKind = {}, qint64 beforeRequest = 0);
ItemHolding itemHolding(const QList<db::Recordset>& read, qsizetype at);

// The rules. Each gives the refusal, in words that name the item, memo or slip
// in the way, or an empty text when the change may go on. The caller holds the
// stay's money lock.

/// Taking `amount` off the stay (`change` says what does, as "Cancelling
/// 3,500.00 of HD001") must leave its net at zero or above.
QString belowZeroRefusal(db::Connection& c, const QString& idNum, text::Money amount, const QString& change);
/// The same on the stay's net already read (stayNet).
QString belowZeroRefusal(db::Connection& c, const QString& idNum, text::Money net, text::Money amount,
                         const QString& change);

/// What a cancellation of one issue of a stock item takes back: what the stay
/// still holds of that line, at what remains of the line's amount; or the
/// refusal when returns of the item are pending or nothing of the line is
/// left. When it takes less than the line, the note says so, naming the item
/// and what came back on which memo.
struct StockReversal {
    text::Quantity quantity;
    text::Money amount;
    QString refusal;
    QString note;
};
StockReversal stockReversal(const ItemHolding& held, int line, const QString& name);

/// A return of `quantity` (beyond `already`, what earlier lines of the same send
/// take) must be at least one unit of an item issued on the slip, and no more
/// than what is free of it.
QString returnRefusal(const ItemHolding& held, text::Quantity already, text::Quantity quantity, const QString& name,
                      const QString& slip);

} // namespace hospitaldb

#include "ChargePosting.h"

#include "charging/PackageItems.h"
#include "charging/Pricing.h"
#include "charging/Receivable.h"
#include "hospitaldb/NumberSeries.h"
#include "hospitaldb/StayMoney.h"

#include <QDateTime>
#include <QHash>

#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
#include "platform/db/DeclaredLengths.h"
#include "platform/text/Format.h"
#include "platform/text/Money.h"
#include "platform/text/Val.h"
#include "platform/ui/MsgBox.h"
#include "session/AuditTrail.h"
#include "session/Lookups.h"
#include "session/SaveChecks.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/SharedComponents.h"
#include "session/Tirranel_clshemomain.h"

namespace charging {

namespace {

constexpr auto kRevenueLocation =
    "select LocationID, StockcardRevenueid from Build_file..tbCoRevenuecode where revenueid = ?";
// The slip's own row: its unique key refuses a slip that another posting holds.
constexpr auto kIssueSlip = "insert into Hemodialysis..tbKidneyChargeSlipNumber (ChargeSlip, IdNum, PostedAt) values (?, ?, ?)";
constexpr auto kCancelRight = "select isCancelCharges from HEMODIALYSIS..tbHemoUserSetting where EmpID = ?";
// The posted lines of an item on a slip that are not cancelled yet, in the order posted.
constexpr auto kStandingLines =
    "select v.LineSource, v.LineOrder, v.Quantity, v.Amount from Hemodialysis..vwKidneyChargeLines v "
    "where v.IdNum = ? and v.RefNum = ? and v.ItemID = ? and v.RevenueID = ? and v.Status = 'X' and not exists ("
    "select 1 from Hemodialysis..tbKidneyCancelledLines x where x.LineSource = v.LineSource and x.LineID = v.LineOrder) "
    "order by v.TransDate, v.LineOrder";
constexpr auto kIsCancelled = "select count(*) from Hemodialysis..tbKidneyCancelledLines where LineSource = ? and LineID = ?";
constexpr auto kRecordCancelled =
    "insert into Hemodialysis..tbKidneyCancelledLines (LineSource, LineID, RefNum, ItemID, UserID, CancelledAt) "
    "values (?, ?, ?, ?, ?, ?)";

const QString kDeptHD = QStringLiteral("HD");

// The stock location and stock-card revenue of a stock department; nothing for
// any other department.
struct RevenueLocation {
    QString location;
    QString stockCardRevenue;
};
std::optional<RevenueLocation> revenueLocation(const db::Recordset& rs) {
    if (rs.Eof() || rs.text("LocationID").trimmed().isEmpty()) return std::nullopt;
    return RevenueLocation{rs.text("LocationID").trimmed(), rs.text("StockcardRevenueid").trimmed()};
}
std::optional<RevenueLocation> revenueLocation(db::Connection& c, const QString& dept) {
    return revenueLocation(c.query(kRevenueLocation, {dept.trimmed()}));
}

// The stock card's code of a location's inventory type.
QString inventoryCodeOf(const QString& inventoryType) {
    return inventoryType == QLatin1String("C") ? QStringLiteral("CS") : QStringLiteral("PH");
}

QString inventoryCode(const QString& location) { return inventoryCodeOf(session::GetInventoryType(location)); }

bool isDiscount(const Charge& l) { return l.dept.trimmed() == QLatin1String("SM"); }

// A discount line carries only its amount: it posts as one unit at that amount
// taken off the bill, stored negative so that every sum nets it (typed with or
// without its minus sign).
Charge prepared(const Charge& line) {
    Charge l = line;
    if (isDiscount(l) && !l.amount.value.isZero()) {
        if (l.item.trimmed().isEmpty()) l.item = QStringLiteral("SM");
        if (l.description.trimmed().isEmpty()) l.description = QStringLiteral("PATIENT DISCOUNT ");
        text::Money off = l.amount.value;
        if (off > text::Money()) off = -off;
        l.quantity = text::Figure<text::Quantity>::of(text::Quantity::of(1), QStringLiteral("1"));
        l.amount = l.unitPrice = text::Figure<text::Money>::of(off, text::Format(off, QStringLiteral("0.00")));
    }
    return l;
}

QString slipSuffix() {
    const QString suffix = session::state().ChargeSlipSuffixCopy.trimmed();
    return suffix.isEmpty() ? QStringLiteral("K") : suffix;
}

// The twenty values of a charging or log-book row.
db::Params chargingRow(const ChargeContext& ctx, const Charge& l, const QDateTime& at, const QString& user,
                       const QString& chargeType, const QString& slip) {
    return {ctx.hospNum, ctx.idNum, l.item, l.amount.value.toDouble(), l.quantity.value.toDouble(), at,
            l.dept, QStringLiteral("X"), user, l.description, ctx.patientType, chargeType, ctx.roomId, ctx.deptLabel,
            ctx.doctorId, slip.trimmed(), QString(), ctx.sessionText, ctx.doctorName, l.packageCode};
}

db::Params printRow(const Charge& l, const QString& slip) {
    return {l.item, l.amount.value.toDouble(), l.quantity.value.toDouble(), l.dept, l.description, l.location,
            l.packageCode, l.packagePrice.blank ? QVariant(QString()) : QVariant(l.packagePrice.value.toDouble()), slip};
}

// What a posting reads before it writes, with the transaction's start (and the
// caller's own statements), and a second round trip only for stock found
// otherwise: the facts its checks weigh, the unit's settings, and what each
// line's department and stock item are. Nothing read here changes during the posting.
struct PostingReads {
    db::Recordset closedBill, knownStay, hemoSettings;
    QList<db::Recordset> more;                                 ///< the caller's statements' answers, in order
    QHash<QString, std::optional<RevenueLocation>> stockOf;   ///< by department
    QHash<QString, QString> inventoryType;                     ///< by stock location
    QHash<QString, db::Recordset> stockRows;                   ///< by item and location

    static QString stockKey(const QString& item, const QString& location) {
        return item.trimmed() + QChar(0x1f) + location.trimmed();
    }
};

// The reads of a stock line's location: its inventory type, and the item's rows there.
struct StockReads {
    QList<db::Statement> statements;
    QList<std::pair<bool, QString>> of;   ///< (an inventory type, else stock rows; location or stock key)
    QHash<QString, db::Recordset> types, rows;

    void ask(const QString& item, const QString& location) {
        if (!types.contains(location) && !of.contains(std::pair{true, location})) {
            of.append({true, location});
            statements << session::InventoryTypeQuery(location);
        }
        const QString key = PostingReads::stockKey(item, location);
        if (!rows.contains(key) && !of.contains(std::pair{false, key})) {
            of.append({false, key});
            statements << Talvex::clsDrug::StockRowsQuery(item, location);
        }
    }
    void take(const QList<db::Recordset>& answers, qsizetype from) {
        for (qsizetype i = 0; i < of.size(); ++i) (of[i].first ? types : rows).insert(of[i].second, answers[from + i]);
        statements.clear();
        of.clear();
    }
};

// `more`: the caller's own statements, sent last in the first round trip.
PostingReads readPosting(db::Connection& c, const ChargeContext& ctx, const QList<Charge>& lines,
                         const QList<db::Statement>& more) {
    PostingReads r;
    QList<db::Statement> reads{hospitaldb::closedBillQuery(ctx.idNum), session::KnownStayQuery(ctx.hospNum, ctx.idNum),
                               session::HemoSettingsQuery()};
    QStringList depts;
    // The stock reads of the locations the lines carry (found as they were typed)
    // go with the facts; a location the posting finds otherwise is read after them.
    StockReads stock;
    const QList<int> posted = linesToPost(ctx, lines).complete;
    for (int i : posted) {
        const Charge l = prepared(lines[i]);
        if (!l.location.trimmed().isEmpty()) stock.ask(l.item.trimmed(), l.location.trimmed());
        if (depts.contains(l.dept.trimmed())) continue;
        depts << l.dept.trimmed();
        reads.append({QString::fromLatin1(kRevenueLocation), {l.dept.trimmed()}});
    }
    const QList<db::Recordset> facts = c.queryAll(reads + stock.statements + more);
    r.closedBill = facts[0];
    r.knownStay = facts[1];
    r.hemoSettings = facts[2];
    for (qsizetype i = 0; i < depts.size(); ++i) r.stockOf.insert(depts[i], revenueLocation(facts[3 + i]));
    r.more = facts.mid(reads.size() + stock.statements.size());
    stock.take(facts, reads.size());

    // The stock locations' inventory types and the stock lines' items there.
    QStringList locations, keys;
    for (int i : posted) {
        const Charge l = prepared(lines[i]);
        const auto at = r.stockOf.value(l.dept.trimmed());
        if (!at) continue;
        if (!locations.contains(at->location)) locations << at->location;
        const QString key = PostingReads::stockKey(l.item, at->location);
        if (!keys.contains(key)) keys << key;
        stock.ask(l.item.trimmed(), at->location);
    }
    if (!stock.statements.isEmpty()) stock.take(c.queryAll(stock.statements), 0);
    for (const QString& location : std::as_const(locations))
        r.inventoryType.insert(location, session::GetInventoryType(location, stock.types.value(location)));
    for (const QString& key : std::as_const(keys)) r.stockRows.insert(key, stock.rows.value(key));
    return r;
}

// What a line posts as, by its department.
LineKind postedKind(const ChargeContext& ctx, const PostingReads& reads, const Charge& l) {
    const LineKind kind = lineKind(l.dept, reads.stockOf.value(l.dept.trimmed()).has_value(),
                                   session::state().HemoPackageId.trimmed());
    if (!ctx.sendsRequests && (kind == LineKind::Laboratory || kind == LineKind::Radiology || kind == LineKind::Pulmonary))
        return LineKind::Other;
    return kind;
}

// A line posted under the slip; a pulmonary line's request number was drawn with the slip's.
void postLine(db::Connection& c, const ChargeContext& ctx, const PostingReads& reads, const Charge& l,
              const QString& slip, const QString& requestNum, const QDateTime& at, const QString& user) {
    const auto stock = reads.stockOf.value(l.dept.trimmed());
    switch (postedKind(ctx, reads, l)) {
    case LineKind::Stock: {
        Talvex::StockMovement m;
        m.HospNum = ctx.hospNum;
        m.IdNum = ctx.idNum;
        m.ItemID = l.item.trimmed();
        m.TransDate = at;
        m.RefNum = slip;
        m.Quantity = l.quantity.value.toDouble();
        m.Amount = l.amount.value;
        m.UserID = user;
        m.Dosage = l.dosage;
        m.LocationID = stock->location;
        m.RoomID = ctx.roomId;
        m.InventoryType = inventoryCodeOf(reads.inventoryType.value(stock->location));
        m.StockCardRevenueID = m.InventoryType;
        m.PatientType = ctx.patientType;
        m.PackageID = l.packageCode.trimmed();   // the package tag, on the item as stored
        session::DrugComponent().AppendStockCard(m, reads.stockRows.value(PostingReads::stockKey(m.ItemID, m.LocationID)));
        c.call("Hemodialysis..spKidney_SaveChargePrint", printRow(l, slip));
        c.call("Hemodialysis..spkidney_Append_LogBook", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        return;
    }
    case LineKind::Laboratory:
        c.call("Station..Nurse_SaveLabMaster", {ctx.hospNum, ctx.idNum, l.item, l.amount.value.toDouble(),
                                                l.quantity.value.toDouble(), l.dept, user, ctx.roomId, ctx.doctorId,
                                                ctx.doctorName, slip, l.location, at});
        c.call("Hemodialysis..spKidney_Append_Charging", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        break;
    case LineKind::Radiology:
        c.call("RADIOLOGY..spRadio_SaveRequestOnly", {l.dept, ctx.hospNum, ctx.idNum, l.item, ctx.doctorId,
                                                      l.quantity.value.toDouble(), l.amount.value.toDouble(),
                                                      ctx.roomId, slip, l.dept, user, at});
        c.call("Hemodialysis..spKidney_Append_Charging", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        break;
    case LineKind::Pulmonary: {
        if (requestNum.isEmpty()) throw db::Error(QStringLiteral("No pulmonary request number came back."));
        c.call("CLINICAL_AREA..sp_PulmoAddRequest",
               {ctx.hospNum, ctx.idNum, requestNum, l.item, l.amount.value.toDouble(), ctx.doctorId,
                ctx.patientType, slip, user, requestNum, QString(), l.quantity.value.toDouble(), QStringLiteral("0"), l.dept,
                QString(), QString(), QString(), QString(), at});
        c.call("Hemodialysis..spKidney_Append_Charging", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        break;
    }
    case LineKind::Doctor:
        c.call("Hemodialysis..spKidney_Append_Charging", chargingRow(ctx, l, at, user, QStringLiteral("P"), slip));
        break;
    case LineKind::Package:
        if (packageHooks().postItems) packageHooks().postItems(ctx, slip, l.item.trimmed(), user);
        c.call("Hemodialysis..spKidney_Append_Charging", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        break;
    case LineKind::Discount:
    case LineKind::Other: {
        db::Params row = chargingRow(ctx, l, at, user, QStringLiteral("D"), slip);
        row << ctx.doctorId2;
        c.call("Hemodialysis..spKidney_Append_Charging", row);
        break;
    }
    }
    c.call("Hemodialysis..spKidney_SaveChargePrint", printRow(l, slip));
    if (ctx.afterServiceLine) ctx.afterServiceLine(c, l, slip);
}

// A posted line as stored: what its cancellation reverses.
struct PostedLine {
    QString source;
    qint64 id = 0;
    text::Quantity quantity;
    text::Money amount;
};

Refusal message(const QString& text, int style = ui::IconInformation) { return {text, style, QStringLiteral("Message")}; }

// A listed line as the user knows it: "AV FISTULA NEEDLE 16G (21003) on charge slip C12K".
QString chargeNamed(db::Connection& c, const ListedCharge& line) {
    return QStringLiteral("%1 on charge slip %2").arg(hospitaldb::itemName(c, line.item), line.slip.trimmed());
}

// The posted line a listed row names; Refused when it is cancelled already or
// is no line of this stay's item and slip.
PostedLine postedLine(db::Connection& c, const ChargeContext& ctx, const ListedCharge& line) {
    const auto rs = c.query(kStandingLines,
                            {ctx.idNum.trimmed(), line.slip.trimmed(), line.item.trimmed(), line.dept.trimmed()});
    for (int r = 0; r < rs.RecordCount(); ++r) {
        if (rs.value(r, 0).toString() != line.lineSource.trimmed() ||
            rs.value(r, 1).toLongLong() != line.lineId.trimmed().toLongLong())
            continue;
        return {rs.value(r, 0).toString(), rs.value(r, 1).toLongLong(), text::Quantity::fromDouble(rs.value(r, 2).toDouble()),
                text::Money::fromDouble(rs.value(r, 3).toDouble())};
    }
    if (c.scalar(kIsCancelled, {line.lineSource.trimmed(), line.lineId.trimmed().toLongLong()}).toInt() > 0)
        throw Refused(message(QStringLiteral("%1 was already cancelled.").arg(chargeNamed(c, line))));
    throw Refused(message(QStringLiteral("%1 is not on record; it cannot be cancelled.").arg(chargeNamed(c, line))));
}

// What a cancellation writes: the posted line, what it takes back of it, and
// the stock it goes back to for a stock line.
struct Reversal {
    PostedLine line;
    std::optional<RevenueLocation> stock;
    text::Quantity quantity;
    text::Money amount;
    QString note;        ///< why less than the line is taken back
    qint64 issueId = 0;  ///< a stock line's issue on the stock card
};

// A row that takes units back is a return's (a part of it that carried a
// line's shortfall lists above nothing): the credit memo it came back on.
QString returnMemoOf(db::Connection& c, const ListedCharge& line) {
    if (!(line.quantity.value < text::Quantity()) || line.lineSource.trimmed() != QLatin1String("S")) return {};
    return c.scalar("select CreditMemoNum from Inventory..tbInvStockCard where StockCardID = ? and RefNum = ? "
                    "and ItemID = ? and Quantity < 0",
                    {line.lineId.trimmed().toLongLong(), line.slip.trimmed(), line.item.trimmed()})
        .toString()
        .trimmed();
}

// Every rule of a cancellation, in the order the user meets them, on what the
// stay holds now; Refused at the first that fails.
Reversal reversalOf(db::Connection& c, const ChargeContext& ctx, const ListedCharge& line) {
    if (line.slip.trimmed().isEmpty() || line.item.trimmed().isEmpty())
        throw Refused(message(QStringLiteral("Select a posted charge to cancel.")));
    // A reversal, or a line already at nothing, is never cancelled (again). A
    // discount stands below zero, so its reversal is the one above. A row that
    // takes units back is a reversal whatever its amount: a return's part that
    // carried a line's shortfall credits less than nothing.
    const double sign = line.dept.trimmed() == QLatin1String("SM") ? -1 : 1;
    // The row of a return is none of the charges: the refusal says whose it is.
    const QString memo = returnMemoOf(c, line);
    const Refusal zero = message(
        QStringLiteral("Can't Cancel this Charges. The Total Amount is already Zero!") +
            (memo.isEmpty() ? QString() : QStringLiteral(" This row is part of the return on credit memo %1.").arg(memo)),
        ui::IconCritical);
    if (!(line.amount.value * sign > text::Money()) || line.quantity.value < text::Quantity()) throw Refused(zero);
    // A row that stands for several lines (or for none) would leave the choice
    // of the line to the save.
    if (line.lineId.trimmed().isEmpty())
        throw Refused(message(QStringLiteral("The row of %1 names no posted charge; list the charges again and pick "
                                             "the line to cancel.")
                                  .arg(chargeNamed(c, line))));
    const QString idNum = ctx.idNum.trimmed();
    if (hospitaldb::billClosed(c, idNum))
        throw Refused({hospitaldb::billClosedMessage(), ui::IconInformation, QStringLiteral("MESSAGE")});
    session::HemoSessionObject().CheckRecordstatus(ctx.idNum, line.slip);
    if (session::HemoSessionObject().Recordstatus() == QLatin1String("R"))
        throw Refused(message(QStringLiteral("Can't Cancel this Charges. You have already entered a result for this charge!"),
                              ui::IconCritical));
    const auto standing = c.call("Hemodialysis..spKidney_VerifyCharges", {ctx.idNum, line.item, line.slip, line.dept});
    if (standing.Eof())
        throw Refused(message(QStringLiteral("%1 is not on record; it cannot be cancelled.").arg(chargeNamed(c, line))));
    if (!(sign * standing.number("Amount") > 0)) throw Refused(zero);
    if (ctx.cancelCheck) ctx.cancelCheck(line);

    Reversal r;
    r.line = postedLine(c, ctx, line);
    r.stock = revenueLocation(c, line.dept);
    r.quantity = r.line.quantity;
    r.amount = r.line.amount;
    const QString name = hospitaldb::itemName(c, line.item);
    if (r.stock) {
        // What came back by returns is no longer the stay's to cancel: the
        // line's own issue, less what returns took of it.
        const auto held = hospitaldb::itemHolding(c, idNum, line.slip, line.item);
        const int issue = held.lineOf(r.line.id);
        const auto taken = hospitaldb::stockReversal(held, issue, name);
        if (!taken.refusal.isEmpty()) throw Refused(message(taken.refusal));
        r.issueId = held.lines[issue].id;
        r.quantity = taken.quantity;
        r.amount = taken.amount;
        r.note = taken.note;
    } else if (const QString dept = session::state().HemoPackageId.trimmed(); !dept.isEmpty() && line.dept == dept) {
        if (const auto refusal = checkCancelPackageItems(ctx, line.slip, line.item.trimmed())) throw Refused(*refusal);
    }
    const QString below = hospitaldb::belowZeroRefusal(
        c, idNum, r.amount, QStringLiteral("Cancelling %1 of %2").arg(r.amount.format(), name));
    if (!below.isEmpty()) throw Refused(message(below));
    return r;
}

// A line the package picker filled: the build-file package it names holds its item.
bool pickedPackageItem(const Charge& l) {
    return !l.packageCode.trimmed().isEmpty() &&
           session::db()
                   .scalar("select count(*) from Build_File..tbCoPackageItem where PackageCode = ? and ItemID = ?",
                           {l.packageCode.trimmed(), l.item.trimmed()})
                   .toInt() > 0;
}

// A line of the unit's own package, as the package code typed in the grid
// loads it: that package holds its item at its quantity and whole amount.
bool unitPackageItem(const Charge& l) {
    return session::db()
               .scalar("select count(*) from Hemodialysis..tbHemoPackage where PackageCode = ? and ItemID = ? "
                       "and RevenueID = ? and Quantity = ? and Amount = ?",
                       {l.packageCode.trimmed(), l.item.trimmed(), l.dept.trimmed(), l.quantity.value.toDouble(),
                        l.amount.value.toDouble()})
               .toInt() > 0;
}

// A priced line's amount is its quantity times its price, to the cent (with the
// unit's stat surcharge on a stat line). Where the price was worked out from the
// amount (a picked package item, a nurse's request charged at its amount), the
// amount is what stands and the price must be that amount per unit to the cent.
// A doctor's fee, a discount, a package, an item of the unit's own package
// (priced at its whole amount, as that package holds it) and a line without a
// rate keep the amount they carry. Any other line, whatever package code it
// carries, is held to its quantity times its price.
std::optional<Refusal> checkAmount(const ChargeContext& ctx, const Charge& l, int index, std::optional<double>& statRate) {
    const QString dept = l.dept.trimmed(), packageDept = session::state().HemoPackageId.trimmed();
    if (dept == QLatin1String("MD") || dept == QLatin1String("SM") || (!packageDept.isEmpty() && dept == packageDept))
        return std::nullopt;
    const auto refusal = [index](const QString& text) {
        return Refusal{QStringLiteral("Line %1: ").arg(index + 1) + text, ui::IconInformation, QStringLiteral("Message"),
                       index};
    };
    // A package price marks a line the package picker priced: it stands only
    // where the package it names holds the item.
    const bool fromAmount = l.priceFromAmount && (l.packagePrice.blank || pickedPackageItem(l));
    if (fromAmount) {
        const auto worked = text::perUnit(l.amount.value, l.quantity.value);
        if (worked == l.unitPrice.value) return std::nullopt;
        return refusal(QStringLiteral("the unit price %1 of %2 is not its amount %3 per unit of its quantity %4 (%5).")
                           .arg(l.unitPrice.value.format(), l.item.trimmed(), l.amount.value.format(),
                                l.quantity.value.toString(), worked.value_or(text::Money()).format()));
    }
    if (!l.packageCode.trimmed().isEmpty() && l.packagePrice.blank && unitPackageItem(l)) return std::nullopt;
    if (ctx.amountWithoutPrice && !(l.unitPrice.value > text::Money())) return std::nullopt;
    text::Money expected = l.unitPrice.value * l.quantity.value;
    const bool stat = l.stat == QLatin1String("Y") || l.stat == QLatin1String("y");
    if (stat) {
        if (!statRate) statRate = loadStatRate();
        expected = statAmount(expected, *statRate);
    }
    if (l.amount.value == expected) return std::nullopt;
    return refusal(QStringLiteral("the amount %1 of %2 is not its quantity %3 times its unit price %4%5 (%6).")
                       .arg(l.amount.value.format(), l.item.trimmed(), l.quantity.value.toString(),
                            l.unitPrice.value.format(), stat ? QStringLiteral(" with the stat surcharge") : QString(),
                            expected.format()));
}

// A discount lowers the bill, never below nothing: the stay's net with this
// posting's lines must stay at zero or above. Inside the posting's transaction
// the stay's money lock is held, so two changes of it are weighed one after
// the other.
std::optional<Refusal> checkDiscounts(db::Connection& c, const ChargeContext& ctx, const QList<Charge>& lines) {
    text::Money charges, discounts;
    int first = -1;   // the first discount line
    for (int i : linesToPost(ctx, lines).complete) {
        const Charge l = prepared(lines[i]);
        (isDiscount(l) ? discounts : charges) += l.amount.value;
        if (isDiscount(l) && first < 0) first = i;
    }
    if (discounts.isZero()) return std::nullopt;
    const text::Money bill = hospitaldb::stayNet(c, ctx.idNum) + charges;
    if (bill + discounts >= text::Money()) return std::nullopt;
    const text::Money room = bill > text::Money() ? bill : text::Money();
    return Refusal{QStringLiteral("Line %1 (%2): a discount of %3 is more than the bill of %4: at most %5 can still "
                                  "be discounted.")
                       .arg(first + 1)
                       .arg(prepared(lines[first]).item.trimmed(), (-discounts).format(), bill.format(), room.format()),
                   ui::IconInformation, QStringLiteral("Message"), first};
}

Refusal notANumber(int index, const Charge& l, const QString& what, const QString& value) {
    const QString of = l.item.trimmed().isEmpty() ? QString() : QStringLiteral(" of ") + l.item.trimmed();
    return {QStringLiteral("Line %1: the %2 \"%3\"%4 is not a number.").arg(index + 1).arg(what, value, of),
            ui::IconInformation, QStringLiteral("Message"), index};
}

// A figure the save would store rounded: refused as typed, naming its field. A
// price worked out from the amount is that amount per unit, however many
// decimals its division gave; the amount is what is stored.
std::optional<Refusal> tooManyPlaces(int index, const Charge& l) {
    const struct {
        const char* what;
        bool fits;
        const QString& text;
    } kFigures[] = {{"quantity", l.quantity.fits, l.quantity.text},
                    {"unit price", l.unitPrice.fits || l.priceFromAmount, l.unitPrice.text},
                    {"amount", l.amount.fits, l.amount.text}};
    for (const auto& f : kFigures)
        if (!f.fits)
            return Refusal{QStringLiteral("Line %1: the %2 \"%3\" of %4 has more decimal places than the 2 it keeps.")
                               .arg(index + 1)
                               .arg(QLatin1String(f.what), f.text.trimmed(), l.item.trimmed()),
                           ui::IconInformation, QStringLiteral("Message"), index};
    return std::nullopt;
}

void writeCancel(db::Connection& c, const ChargeContext& ctx, const ListedCharge& line, const Reversal& r,
                 const QString& validatedUser, const QString& reason);

} // namespace

QString drawChargeSlip(db::Connection& c, bool forBIR, const QString& patientType, const QString& suffix) {
    if (forBIR) {
        const auto rs = c.call("Clinical_Area..spGenerateChargeSlipFormat", {kDeptHD, patientType});
        if (rs.Eof() || rs.text("ChargeSlip").trimmed().isEmpty())
            throw db::Error(QStringLiteral("No charge-slip number came back for this posting."));
        return rs.text("ChargeSlip").trimmed();
    }
    return hospitaldb::drawNumber(c, hospitaldb::series::chargeSlip(suffix));
}

PackageHooks& packageHooks() {
    static PackageHooks hooks = packageSteps();
    return hooks;
}

bool isCompleteForSaving(const Charge& l) {
    if (l.dept.isEmpty() || l.item.isEmpty() || l.quantity.text.isEmpty()) return false;
    if (isDiscount(l)) return l.amount.value < text::Money();
    return l.unitPrice.value > text::Money() && l.amount.value > text::Money();
}

bool isCompleteForSaving(const ChargeContext& ctx, const Charge& l) {
    if (isCompleteForSaving(l)) return true;
    return ctx.amountWithoutPrice && !l.dept.isEmpty() && !l.item.isEmpty() && !l.quantity.text.isEmpty() &&
           l.amount.value > text::Money();
}

LinesToPost linesToPost(const ChargeContext& ctx, const QList<Charge>& lines) {
    LinesToPost sorted;
    for (int i = 0; i < lines.size(); ++i) {
        if (isCompleteForSaving(ctx, prepared(lines[i]))) sorted.complete << i;
        else if (lines[i].hasEntries) sorted.incomplete << i;
    }
    return sorted;
}

std::optional<Refusal> checkPosting(const ChargeContext& ctx, const QList<ChargeLine>& lines) {
    return checkPosting(ctx, read(lines));
}

std::optional<Refusal> checkPosting(const ChargeContext& ctx, const QList<Charge>& lines) {
    return checkPosting(ctx, lines, std::nullopt);
}

std::optional<Refusal> checkPosting(const ChargeContext& ctx, const QList<Charge>& lines, std::optional<bool> billIsClosed) {
    db::Connection& c = session::db();
    // Nothing is posted to no patient, in any mode and whoever calls.
    if (ctx.hospNum.trimmed().isEmpty() || ctx.idNum.trimmed().isEmpty())
        return Refusal{QStringLiteral("Patient Name is Empty. Search for a patient to proceed."), ui::IconInformation, {}};
    if (ctx.checkLines) {
        try {
            ctx.checkLines(lines);
        } catch (const Refused& r) {
            return r.refusal;
        }
    }
    if (billIsClosed ? *billIsClosed : hospitaldb::billClosed(c, ctx.idNum))
        return Refusal{hospitaldb::billClosedMessage(), ui::IconInformation, QStringLiteral("MESSAGE")};
    // Code "0" is a doctor typed by name: without the name there is no doctor.
    const bool noDoctorCode = ctx.doctorId.isEmpty() || ctx.doctorId.trimmed() == QLatin1String("0");
    if (ctx.doctorRequired && ctx.doctorName.trimmed().isEmpty() && noDoctorCode)
        return Refusal{QStringLiteral("Cannot save charges with no requesting doctor."), ui::IconInformation,
                       QStringLiteral("MEssage")};
    int last = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].hasEntries) last = i;
    if (last < 0)
        return Refusal{QStringLiteral("Can't Save a Blank Charge!! Enter a Charge first....."), ui::IconWarning, {}};
    if (prepared(lines[last]).amount.text.isEmpty())
        return Refusal{QStringLiteral("Can't Save Zero/Blank Amount..."), ui::OkOnly, {}, last};
    std::optional<double> statRate;
    for (int i : linesToPost(ctx, lines).complete) {
        const Charge l = prepared(lines[i]);
        if (!l.quantity.number) return notANumber(i, l, QStringLiteral("quantity"), l.quantity.text);
        const bool noPrice = ctx.amountWithoutPrice && l.unitPrice.blank;
        if (!noPrice && !l.unitPrice.number) return notANumber(i, l, QStringLiteral("unit price"), l.unitPrice.text);
        if (!l.amount.number) return notANumber(i, l, QStringLiteral("amount"), l.amount.text);
        if (const auto refusal = tooManyPlaces(i, l)) return refusal;
        if (const auto refusal = checkAmount(ctx, l, i, statRate)) return refusal;
    }
    return checkDiscounts(c, ctx, lines);
}

PostResult post(const ChargeContext& ctx, const QList<ChargeLine>& lines, const QString& validatedUser) {
    return post(ctx, read(lines), validatedUser);
}

PostResult post(const ChargeContext& ctx, const QList<Charge>& lines, const QString& validatedUser) {
    db::Connection& c = session::db();
    PostResult result;
    // The checks read the stay inside the transaction, after any other change
    // of its money: a bill closed or a discount posted meanwhile is weighed.
    db::Transaction tx(c);
    if (!ctx.idNum.trimmed().isEmpty()) hospitaldb::lockStayMoney(c, ctx.idNum);
    const LinesToPost sorted = linesToPost(ctx, lines);
    const ChargeContext::StartReads start = ctx.recheckWithStart ? ctx.recheckWithStart(c) : ChargeContext::StartReads{};
    // The unit's slip number, and each pulmonary line's request number, are drawn
    // with the first reads, as the unit's settings stood when the posting began;
    // under a savepoint, so that settings read since that take the slip from the
    // tax-registered series, or a department found to keep stock, give them back.
    const bool slipEarly = !sorted.complete.isEmpty() && !session::state().isForBIR;
    QList<hospitaldb::NumberSeries> early;
    if (slipEarly) early << hospitaldb::series::chargeSlip(slipSuffix());
    QList<int> pulmonaryAhead;
    for (int i : sorted.complete)
        if (ctx.sendsRequests &&
            lineKind(prepared(lines[i]).dept, false, session::state().HemoPackageId.trimmed()) == LineKind::Pulmonary) {
            pulmonaryAhead << i;
            early << hospitaldb::series::pulmonaryRequest();
        }
    const QList<db::Statement> earlyDraws = hospitaldb::drawStatements(early);
    std::optional<db::Transaction> drawnEarly;
    if (!earlyDraws.isEmpty()) drawnEarly.emplace(c);
    const PostingReads reads = readPosting(c, ctx, lines, start.statements + earlyDraws);
    if (const auto refusal = checkPosting(ctx, lines, !reads.closedBill.Eof())) throw Refused(*refusal);
    session::refuseUnknownStay(reads.knownStay, ctx.hospNum, ctx.idNum, QStringLiteral("The charge"));
    if (ctx.recheck) ctx.recheck(c);
    if (start.weigh) start.weigh(c, reads.more.mid(0, start.statements.size()));
    session::LoadHemoSettings(reads.hemoSettings);
    const QDateTime at = c.now();
    result.at = at;
    result.skipped = sorted.incomplete;
    QList<int> pulmonary;
    for (int i : sorted.complete)
        if (postedKind(ctx, reads, prepared(lines[i])) == LineKind::Pulmonary) pulmonary << i;
    const bool forBIR = session::state().isForBIR;
    QHash<int, QString> requestNumOf;
    if (drawnEarly && ((slipEarly && forBIR) || pulmonary != pulmonaryAhead)) drawnEarly.reset();
    if (drawnEarly) {
        drawnEarly->commit();
        QStringList drawn = hospitaldb::drawnNumbers(c, early, reads.more.mid(start.statements.size()));
        if (slipEarly) result.slip = drawn.takeFirst();
        for (qsizetype k = 0; k < pulmonary.size(); ++k) requestNumOf.insert(pulmonary[k], drawn[k]);
    }
    // The slip's number, where not drawn already, and each pulmonary line's
    // request number, drawn together (the tax-registered slips have a series of their own).
    if (!sorted.complete.isEmpty()) {
        QList<hospitaldb::NumberSeries> series;
        if (!forBIR && result.slip.isEmpty()) series << hospitaldb::series::chargeSlip(slipSuffix());
        const bool requestsDrawn = !pulmonary.isEmpty() && requestNumOf.size() == pulmonary.size();
        if (!requestsDrawn)
            for (qsizetype k = 0; k < pulmonary.size(); ++k) series << hospitaldb::series::pulmonaryRequest();
        QStringList drawn = series.isEmpty() ? QStringList() : hospitaldb::drawNumbers(c, series);
        if (forBIR) result.slip = drawChargeSlip(c, true, patientTypeOf(ctx.idNum), slipSuffix());
        else if (result.slip.isEmpty()) result.slip = drawn.takeFirst();
        if (!requestsDrawn)
            for (qsizetype k = 0; k < pulmonary.size(); ++k) requestNumOf.insert(pulmonary[k], drawn[k]);
        c.send(kIssueSlip, {result.slip, ctx.idNum.trimmed(), at});
        // A later try of this save that finds it stored prints this slip.
        c.noteSaveReference(result.slip);
    }
    for (int i : sorted.complete) {
        const Charge l = prepared(lines[i]);
        try {
            postLine(c, ctx, reads, l, result.slip, requestNumOf.value(i), at, validatedUser);
        } catch (const db::Error& e) {
            if (e.kind() != db::Error::Kind::Refused) throw;   // a server lost is told in its own words
            // The database's own refusal (a value too long or too large) names no line.
            // Named from the line itself: after a failed statement the engine may take no other.
            const QString name = l.description.trimmed().isEmpty()
                                     ? l.item.trimmed()
                                     : QStringLiteral("%1 (%2)").arg(l.description.trimmed(), l.item.trimmed());
            throw db::Error(QStringLiteral("Line %1, %2: ").arg(i + 1).arg(name) + e.message());
        }
        session::SaveAuditTrail_UserLogFile(kDeptHD, validatedUser,
                                            ctx.auditText + QStringLiteral("%1 ( %2 - %3 ) ")
                                                                .arg(ctx.patientName, result.slip, l.item.trimmed()),
                                            at);
        result.posted << i;
    }
    if (!result.posted.isEmpty() && ctx.afterLines) ctx.afterLines(c, result.slip);
    tx.commit();
    return result;
}

std::optional<Refusal> checkCancel(const ChargeContext& ctx, const ListedCharge& line) {
    try {
        reversalOf(session::db(), ctx, line);
    } catch (const Refused& r) {
        return r.refusal;
    }
    return std::nullopt;
}

Cancelled cancel(const ChargeContext& ctx, const ListedCharge& line, const QString& validatedUser, const QString& reason) {
    db::Connection& c = session::db();
    db::Transaction tx(c);
    hospitaldb::lockStayMoney(c, ctx.idNum);
    const auto right = c.query(kCancelRight, {validatedUser.trimmed()});
    if (right.Eof() || !right.flag("isCancelCharges"))
        throw Refused({QStringLiteral("You don't have enough rights to perform this operation."), ui::IconInformation,
                       QStringLiteral("Information")});
    const Reversal r = reversalOf(c, ctx, line);
    if (const int most = cancelReasonLength(); reason.size() > most)
        throw Refused(message(QStringLiteral("The reason for cancelling %1 holds at most %2 characters; the reason given "
                                             "has %3. Shorten it and try again.")
                                  .arg(chargeNamed(c, line))
                                  .arg(most)
                                  .arg(reason.size())));
    // Refused by its field before anything is written, where no engine could keep it whole.
    if (const QString what = db::unstorableText(reason); !what.isEmpty())
        throw Refused(message(QStringLiteral("The reason for cancelling %1 holds %2, which cannot be saved. Remove it "
                                             "(type the reason again) and try again.")
                                  .arg(chargeNamed(c, line), what)));
    try {
        writeCancel(c, ctx, line, r, validatedUser, reason);
    } catch (const db::Error& e) {
        if (e.kind() != db::Error::Kind::Refused) throw;   // a server lost is told in its own words
        // The database's own refusal names no line; after it the engine may take no other statement.
        throw db::Error(QStringLiteral("Cancelling %1 on charge slip %2: ").arg(line.item.trimmed(), line.slip.trimmed()) +
                        e.message());
    }
    tx.commit();
    return {r.quantity, r.amount, r.note};
}

int cancelReasonLength() {
    return db::declaredLengths(session::db(), QStringLiteral("Hemodialysis..tbKidneyCharges"))
        .value(QStringLiteral("cancelreason"), 200);
}

namespace {

void writeCancel(db::Connection& c, const ChargeContext& ctx, const ListedCharge& line, const Reversal& r,
                 const QString& validatedUser, const QString& reason) {
    const QDateTime at = c.now();
    const QString patientType = patientTypeOf(ctx.idNum);
    const QString packageDept = session::state().HemoPackageId.trimmed();
    if (r.stock) {
        Talvex::StockMovement m;
        m.HospNum = ctx.hospNum;
        m.IdNum = ctx.idNum;
        m.ItemID = line.item.trimmed();
        m.TransDate = at;
        m.RefNum = line.slip;
        m.Quantity = -r.quantity.toDouble();
        m.Amount = -r.amount;
        m.UserID = validatedUser;
        m.Dosage = line.fromPackageList ? line.packageId : line.stockDosage;
        // Back into the location the line was issued from.
        m.LocationID = line.location.trimmed().isEmpty() ? r.stock->location : line.location.trimmed();
        m.RoomID = ctx.roomId;
        m.InventoryType = inventoryCode(r.stock->location);
        m.StockCardRevenueID = r.stock->stockCardRevenue == QLatin1String("PH") ? QStringLiteral("PH") : QStringLiteral("CS");
        m.TransType = QStringLiteral("D");
        m.PatientType = patientType;
        m.PackageID = line.packageId.trimmed();
        m.Remarks = reason;   // the reversal carries why, as a cancellation row does
        m.IssueID = r.issueId;
        session::DrugComponent().AppendStockCard(m);
    } else {
        const bool package = !packageDept.isEmpty() && line.dept == packageDept;
        if (package && packageHooks().cancelItems) packageHooks().cancelItems(ctx, line.slip, line.item.trimmed());
        db::Params row{ctx.hospNum, ctx.idNum, line.item, r.amount.toDouble(), r.quantity.toDouble(), at, line.dept,
                       validatedUser, patientType, QStringLiteral("C"), ctx.roomId, line.slip, QString(), reason};
        if (!package) row << line.packageId;
        c.call(ctx.cancelProcedure, row);
    }
    c.exec(kRecordCancelled, {r.line.source, r.line.id, line.slip.trimmed(), line.item.trimmed(), validatedUser, at});
    session::SaveAuditTrail_UserLogFile(kDeptHD, session::CurrentEmployeeCode(),
                                        QStringLiteral("Cancel Request : %1 - %2").arg(line.slip.trimmed(), line.item));
}

} // namespace

} // namespace charging

#include "ChargePosting.h"

#include "charging/PackageItems.h"
#include "charging/Receivable.h"
#include "hospitaldb/NumberSeries.h"

#include <QDateTime>

#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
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
// Taking the unit's counter row for the transaction makes cancellations (and
// postings) of all workstations queue, so a line is never cancelled twice.
constexpr auto kLockUnitCounter =
    "update Hemodialysis..tbKidneyChargeSlip set EmployeeID = EmployeeID where CounterID = 'UNIT'";

// The stay's net, as every statement reads it.
constexpr auto kStayNet = "select coalesce(sum(Amount), 0) from Hemodialysis..vwKidneyChargeLines where IdNum = ?";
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
std::optional<RevenueLocation> revenueLocation(db::Connection& c, const QString& dept) {
    const auto rs = c.query(kRevenueLocation, {dept.trimmed()});
    if (rs.Eof() || rs.text("LocationID").trimmed().isEmpty()) return std::nullopt;
    return RevenueLocation{rs.text("LocationID").trimmed(), rs.text("StockcardRevenueid").trimmed()};
}

QString inventoryCode(const QString& location) {
    return session::GetInventoryType(location) == QLatin1String("C") ? QStringLiteral("CS") : QStringLiteral("PH");
}

bool isDiscount(const ChargeLine& l) { return l.dept.trimmed() == QLatin1String("SM"); }

// A discount line carries only its amount: it posts as one unit at that amount
// taken off the bill, stored negative so that every sum nets it (typed with or
// without its minus sign).
ChargeLine prepared(const ChargeLine& line) {
    ChargeLine l = line;
    if (isDiscount(l) && text::Val(l.amount) != 0) {
        if (l.item.trimmed().isEmpty()) l.item = QStringLiteral("SM");
        if (l.description.trimmed().isEmpty()) l.description = QStringLiteral("PATIENT DISCOUNT ");
        text::Money off = text::Money::fromText(l.amount);
        if (off > text::Money()) off = -off;
        l.quantity = QStringLiteral("1");
        l.amount = l.unitPrice = text::Format(off, QStringLiteral("0.00"));
    }
    return l;
}

QString slipSuffix() {
    const QString suffix = session::state().ChargeSlipSuffixCopy.trimmed();
    return suffix.isEmpty() ? QStringLiteral("K") : suffix;
}

// The twenty values of a charging or log-book row.
db::Params chargingRow(const ChargeContext& ctx, const ChargeLine& l, const QDateTime& at, const QString& user,
                       const QString& chargeType, const QString& slip) {
    return {ctx.hospNum, ctx.idNum, l.item, text::Money::fromText(l.amount).toDouble(), text::Val(l.quantity), at,
            l.dept, QStringLiteral("X"), user, l.description, ctx.patientType, chargeType, ctx.roomId, ctx.deptLabel,
            ctx.doctorId, slip.trimmed(), QString(), ctx.sessionText, ctx.doctorName, l.packageCode};
}

db::Params printRow(const ChargeLine& l, const QString& slip) {
    return {l.item, text::Money::fromText(l.amount).toDouble(), text::Val(l.quantity), l.dept, l.description,
            l.location, l.packageCode, l.packagePrice, slip};
}

void postLine(db::Connection& c, const ChargeContext& ctx, const ChargeLine& l, const QString& slip,
              const QDateTime& at, const QString& user) {
    const QString dept = l.dept;
    const auto stock = revenueLocation(c, dept);
    const QString packageDept = session::state().HemoPackageId.trimmed();
    LineKind kind = lineKind(dept, stock.has_value(), packageDept);
    if (!ctx.sendsRequests && (kind == LineKind::Laboratory || kind == LineKind::Radiology || kind == LineKind::Pulmonary))
        kind = LineKind::Other;
    switch (kind) {
    case LineKind::Stock: {
        Talvex::StockMovement m;
        m.HospNum = ctx.hospNum;
        m.IdNum = ctx.idNum;
        m.ItemID = l.item.trimmed();
        m.TransDate = at;
        m.RefNum = slip;
        m.Quantity = text::Val(l.quantity);
        m.Amount = text::Money::fromText(l.amount);
        m.UserID = user;
        m.Dosage = l.dosage;
        m.LocationID = stock->location;
        m.RoomID = ctx.roomId;
        m.InventoryType = inventoryCode(stock->location);
        m.StockCardRevenueID = m.InventoryType;
        m.PatientType = ctx.patientType;
        m.PackageID = l.packageCode.trimmed();   // the package tag, on the item as stored
        session::DrugComponent().AppendStockCard(m);
        c.call("Hemodialysis..spKidney_SaveChargePrint", printRow(l, slip));
        c.call("Hemodialysis..spkidney_Append_LogBook", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        return;
    }
    case LineKind::Laboratory:
        c.call("Station..Nurse_SaveLabMaster", {ctx.hospNum, ctx.idNum, l.item, text::Money::fromText(l.amount).toDouble(),
                                                text::Val(l.quantity), l.dept, user, ctx.roomId, ctx.doctorId,
                                                ctx.doctorName, slip, l.location});
        c.call("Hemodialysis..spKidney_Append_Charging", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        break;
    case LineKind::Radiology:
        c.call("RADIOLOGY..spRadio_SaveRequestOnly", {l.dept, ctx.hospNum, ctx.idNum, l.item, ctx.doctorId,
                                                      text::Val(l.quantity), text::Money::fromText(l.amount).toDouble(),
                                                      ctx.roomId, slip, l.dept, user});
        c.call("Hemodialysis..spKidney_Append_Charging", chargingRow(ctx, l, at, user, QStringLiteral("D"), slip));
        break;
    case LineKind::Pulmonary: {
        const auto rs = c.call("CLINICAL_AREA..sp_pulmogetrequestnum");
        const QString requestNum = rs.text("RequestNum").trimmed();
        if (requestNum.isEmpty()) throw db::Error(QStringLiteral("No pulmonary request number came back."));
        c.call("CLINICAL_AREA..sp_PulmoAddRequest",
               {ctx.hospNum, ctx.idNum, requestNum, l.item, text::Money::fromText(l.amount).toDouble(), ctx.doctorId,
                ctx.patientType, slip, user, requestNum, QString(), text::Val(l.quantity), QStringLiteral("0"), l.dept,
                QString(), QString(), QString(), QString()});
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
    double quantity = 0;
    text::Money amount;
};

// The posted line a listed row names (a row that names none: the first of its
// item on its slip still standing); Refused when it is cancelled already or is
// no line of this stay's item and slip.
PostedLine postedLine(db::Connection& c, const ChargeContext& ctx, const ListedCharge& line) {
    const auto rs = c.query(kStandingLines,
                            {ctx.idNum.trimmed(), line.slip.trimmed(), line.item.trimmed(), line.dept.trimmed()});
    const bool named = !line.lineId.trimmed().isEmpty();
    for (int r = 0; r < rs.RecordCount(); ++r) {
        if (named && (rs.value(r, 0).toString() != line.lineSource.trimmed() ||
                      rs.value(r, 1).toLongLong() != line.lineId.trimmed().toLongLong()))
            continue;
        return {rs.value(r, 0).toString(), rs.value(r, 1).toLongLong(), rs.value(r, 2).toDouble(),
                text::Money::fromDouble(rs.value(r, 3).toDouble())};
    }
    if (!named || c.scalar(kIsCancelled, {line.lineSource.trimmed(), line.lineId.trimmed().toLongLong()}).toInt() > 0)
        throw Refused({QStringLiteral("This charge was already cancelled."), ui::vbInformation, QStringLiteral("Message")});
    throw Refused({QStringLiteral("This charge is not on record; it cannot be cancelled."), ui::vbInformation,
                   QStringLiteral("Message")});
}

// A discount lowers the bill, never below nothing: the stay's net with this
// posting's lines must stay at zero or above. Inside the posting's transaction
// it holds the stay's money lock, so two discounts posted at once are weighed
// one after the other.
std::optional<Refusal> checkDiscounts(db::Connection& c, const ChargeContext& ctx, const QList<ChargeLine>& lines) {
    text::Money charges, discounts;
    for (const ChargeLine& line : lines) {
        const ChargeLine l = prepared(line);
        if (!isCompleteForSaving(ctx, l)) continue;
        (isDiscount(l) ? discounts : charges) += text::Money::fromText(l.amount);
    }
    if (discounts.isZero()) return std::nullopt;
    if (c.transactionDepth() > 0) c.lock(QStringLiteral("stay money"), ctx.idNum.trimmed());
    const text::Money bill = text::Money::fromDouble(c.scalar(kStayNet, {ctx.idNum.trimmed()}).toDouble()) + charges;
    if (bill + discounts >= text::Money()) return std::nullopt;
    const text::Money room = bill > text::Money() ? bill : text::Money();
    return Refusal{QStringLiteral("A discount of %1 is more than the bill of %2: at most %3 can still be discounted.")
                       .arg((-discounts).format(), bill.format(), room.format()),
                   ui::vbInformation, QStringLiteral("Message")};
}

Refusal notANumber(int lineNo, const QString& what, const QString& value) {
    return {QStringLiteral("Line %1: the %2 \"%3\" is not a number.").arg(lineNo).arg(what, value),
            ui::vbInformation, QStringLiteral("Message")};
}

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

bool isCompleteForSaving(const ChargeLine& l) {
    if (l.dept.isEmpty() || l.item.isEmpty() || l.quantity.isEmpty()) return false;
    if (isDiscount(l)) return text::Val(l.amount) < 0;
    return text::Val(l.unitPrice) > 0 && text::Val(l.amount) > 0;
}

bool isCompleteForSaving(const ChargeContext& ctx, const ChargeLine& l) {
    if (isCompleteForSaving(l)) return true;
    return ctx.amountWithoutPrice && !l.dept.isEmpty() && !l.item.isEmpty() && !l.quantity.isEmpty() &&
           text::Val(l.amount) > 0;
}

std::optional<Refusal> checkPosting(const ChargeContext& ctx, const QList<ChargeLine>& lines) {
    // Nothing is posted to no patient, in any mode and whoever calls.
    if (ctx.hospNum.trimmed().isEmpty() || ctx.idNum.trimmed().isEmpty())
        return Refusal{QStringLiteral("Patient Name is Empty. Search for a patient to proceed."), ui::vbInformation, {}};
    if (ctx.checkLines) {
        try {
            ctx.checkLines(lines);
        } catch (const Refused& r) {
            return r.refusal;
        }
    }
    if (session::HasBillingDate(ctx.idNum.trimmed()))
        return Refusal{billClosedMessage(), ui::vbInformation, QStringLiteral("MESSAGE")};
    // Code "0" is a doctor typed by name: without the name there is no doctor.
    const bool noDoctorCode = ctx.doctorId.isEmpty() || ctx.doctorId.trimmed() == QLatin1String("0");
    if (ctx.doctorRequired && ctx.doctorName.trimmed().isEmpty() && noDoctorCode)
        return Refusal{QStringLiteral("Cannot save charges with no requesting doctor."), ui::vbInformation,
                       QStringLiteral("MEssage")};
    int last = -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].hasEntries()) last = i;
    if (last < 0)
        return Refusal{QStringLiteral("Can't Save a Blank Charge!! Enter a Charge first....."), ui::vbExclamation, {}};
    if (prepared(lines[last]).amount.isEmpty())
        return Refusal{QStringLiteral("Can't Save Zero/Blank Amount..."), ui::vbOKOnly, {}};
    for (int i = 0; i <= last; ++i) {
        const ChargeLine l = prepared(lines[i]);
        if (!isCompleteForSaving(ctx, l)) continue;
        if (!text::IsNumeric(l.quantity)) return notANumber(i + 1, QStringLiteral("quantity"), l.quantity);
        const bool noPrice = ctx.amountWithoutPrice && l.unitPrice.trimmed().isEmpty();
        if (!noPrice && !text::IsNumeric(l.unitPrice)) return notANumber(i + 1, QStringLiteral("unit price"), l.unitPrice);
        if (!text::IsNumeric(l.amount)) return notANumber(i + 1, QStringLiteral("amount"), l.amount);
    }
    return checkDiscounts(session::db(), ctx, lines);
}

PostResult post(const ChargeContext& ctx, const QList<ChargeLine>& lines, const QString& validatedUser) {
    db::Connection& c = session::db();
    PostResult result;
    // The checks read the stay inside the transaction: a bill closed meanwhile is refused.
    db::Transaction tx(c);
    if (const auto refusal = checkPosting(ctx, lines)) throw Refused(*refusal);
    session::refuseUnknownStay(c, ctx.hospNum, ctx.idNum, QStringLiteral("The charge"));
    if (ctx.recheck) ctx.recheck(c);
    session::LoadHemoSettings();
    const QDateTime at = c.now();
    for (int i = 0; i < lines.size(); ++i) {
        const ChargeLine l = prepared(lines[i]);
        if (!isCompleteForSaving(ctx, l)) {
            if (l.hasEntries()) result.skipped << i;
            continue;
        }
        if (result.slip.isEmpty()) {
            result.slip = drawChargeSlip(c, session::state().isForBIR, patientTypeOf(ctx.idNum), slipSuffix());
            c.exec(kIssueSlip, {result.slip, ctx.idNum.trimmed(), at});
        }
        postLine(c, ctx, l, result.slip, at, validatedUser);
        session::SaveAuditTrail_UserLogFile(kDeptHD, validatedUser,
                                            ctx.auditText + QStringLiteral("%1 ( %2 - %3 ) ")
                                                                .arg(ctx.patientName, result.slip, l.item.trimmed()));
        result.posted << i;
    }
    if (!result.posted.isEmpty() && ctx.afterLines) ctx.afterLines(c, result.slip);
    tx.commit();
    return result;
}

std::optional<Refusal> checkCancel(const ChargeContext& ctx, const ListedCharge& line) {
    if (line.slip.trimmed().isEmpty() || line.item.trimmed().isEmpty())
        return Refusal{QStringLiteral("Select a posted charge to cancel."), ui::vbInformation, QStringLiteral("Message")};
    // A reversal, or a line already at nothing, is never cancelled (again). A
    // discount stands below zero, so its reversal is the one above.
    const double sign = line.dept.trimmed() == QLatin1String("SM") ? -1 : 1;
    if (!(sign * text::Val(line.amount) > 0))
        return Refusal{QStringLiteral("Can't Cancel this Charges. The Total Amount is already Zero!"), ui::vbCritical,
                       QStringLiteral("Message")};
    session::HemoSessionObject().CheckRecordstatus(ctx.idNum, line.slip);
    if (session::HemoSessionObject().Recordstatus() == QLatin1String("R"))
        return Refusal{QStringLiteral("Can't Cancel this Charges. You have already entered a result for this charge!"),
                       ui::vbCritical, QStringLiteral("Message")};
    const auto standing = session::db().call("Hemodialysis..spKidney_VerifyCharges",
                                             {ctx.idNum, line.item, line.slip, line.dept});
    if (standing.Eof())
        return Refusal{QStringLiteral("This charge is not on record; it cannot be cancelled."), ui::vbInformation,
                       QStringLiteral("Message")};
    if (!(sign * standing.number("Amount") > 0))
        return Refusal{QStringLiteral("Can't Cancel this Charges. The Total Amount is already Zero!"), ui::vbCritical,
                       QStringLiteral("Message")};
    try {
        if (ctx.cancelCheck) ctx.cancelCheck(line);
        postedLine(session::db(), ctx, line);
    } catch (const Refused& r) {
        return r.refusal;
    }
    return std::nullopt;
}

void cancel(const ChargeContext& ctx, const ListedCharge& line, const QString& validatedUser, const QString& reason) {
    db::Connection& c = session::db();
    db::Transaction tx(c);
    c.exec(kLockUnitCounter);
    const auto right = c.query(kCancelRight, {validatedUser.trimmed()});
    if (right.Eof() || !right.flag("isCancelCharges"))
        throw Refused({QStringLiteral("You don't have enough rights to perform this operation."), ui::vbInformation,
                       QStringLiteral("Information")});
    if (const auto refusal = checkCancel(ctx, line)) throw Refused(*refusal);
    const PostedLine posted = postedLine(c, ctx, line);

    const QDateTime at = c.now();
    const QString patientType = patientTypeOf(ctx.idNum);
    const QString packageDept = session::state().HemoPackageId.trimmed();
    if (const auto stock = revenueLocation(c, line.dept)) {
        Talvex::StockMovement m;
        m.HospNum = ctx.hospNum;
        m.IdNum = ctx.idNum;
        m.ItemID = line.item.trimmed();
        m.TransDate = at;
        m.RefNum = line.slip;
        m.Quantity = -posted.quantity;
        m.Amount = -posted.amount;
        m.UserID = validatedUser;
        m.Dosage = line.fromPackageList ? line.packageId : line.stockDosage;
        // Back into the location the line was issued from.
        m.LocationID = line.location.trimmed().isEmpty() ? stock->location : line.location.trimmed();
        m.RoomID = ctx.roomId;
        m.InventoryType = inventoryCode(stock->location);
        m.StockCardRevenueID = stock->stockCardRevenue == QLatin1String("PH") ? QStringLiteral("PH") : QStringLiteral("CS");
        m.TransType = QStringLiteral("D");
        m.PatientType = patientType;
        m.PackageID = line.packageId.trimmed();
        session::DrugComponent().AppendStockCard(m);
    } else {
        const bool package = !packageDept.isEmpty() && line.dept == packageDept;
        if (package && packageHooks().cancelItems) packageHooks().cancelItems(ctx, line.slip, line.item.trimmed());
        db::Params row{ctx.hospNum, ctx.idNum, line.item, posted.amount.toDouble(), posted.quantity, at, line.dept,
                       validatedUser, patientType, QStringLiteral("C"), ctx.roomId, line.slip, QString(), reason};
        if (!package) row << line.packageId;
        c.call(ctx.cancelProcedure, row);
    }
    c.exec(kRecordCancelled, {posted.source, posted.id, line.slip.trimmed(), line.item.trimmed(), validatedUser, at});
    session::SaveAuditTrail_UserLogFile(kDeptHD, session::CurrentEmployeeCode(),
                                        QStringLiteral("Cancel Request : %1 - %2").arg(line.slip.trimmed(), line.item));
    tx.commit();
}

} // namespace charging

/*
 * Draws numbers from counter rows in the database, such that a number already stored in one of a
 * series' places is passed over. A NumberSeries value tells where its counter lives, how the
 * number is written and which columns keep it; the functions build SQL from that description and
 * turn the answer into text with format. Drawing steps the counter, forms the number, looks for it
 * in the places and steps again when it is found. The statements can also be handed to a caller to
 * send in a batch, and the answers read afterwards with the same series in the same order. The
 * counter update and the number's use belong in one transaction, since a rollback is what returns
 * the step. The series namespace at the end holds the ready-made descriptions.
 */
#include "NumberSeries.h"

#include <QStringList>

#include <algorithm>
#include <optional>

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Digits only: blanks, signs, exponents and decimal points never count as a number here.
constexpr auto kLargestDigits = "select coalesce(max(cast(%2 as bigint)), 0) from %1 "
                                "where %2 <> '' and trim(%2, '0123456789') = ''";
// Compares the leading characters with substr, so a prefix holding a LIKE wildcard would still
// match literally. The rest of the form is left to parse.
constexpr auto kFormed = "select %2 as Number from %1 where substr(%2, 1, %3) = ?";
constexpr auto kAnyForm = "select %2 as Number from %1 where %2 is not null";
constexpr auto kHeld = "select 1 from %1 where %2 = ?";

// Whether any place of the series holds the number: one statement over them all.
bool held(db::Connection& c, const NumberSeries& s, const QString& number) {
    // Without places the joined statement would be a bare "limit 1", which is no query.
    if (s.usedIn.isEmpty()) return false;
    QStringList places;
    db::Params params;
    for (const NumberSeries::Place& p : s.usedIn) {
        places << QString::fromLatin1(kHeld).arg(p.table, p.column);
        params << number;
    }
    // One row from whichever place answers first is enough, so an empty result means that no place
    // holds the number.
    return !c.query(places.join(QStringLiteral(" union all ")) + QStringLiteral(" limit 1"), params).Eof();
}

// The counter's step: one atomic statement, its new value. Inside the caller's
// transaction it takes no savepoint of its own: a failure ends the caller's save.
db::Statement stepStatement(const NumberSeries& s) {
    // A null counter counts as 0, so its first step gives 1. The new value comes back through
    // "returning", with no second read that another session could get between.
    QString sql = QStringLiteral("update %1 set %2 = coalesce(%2, 0) + 1").arg(s.counterTable, s.counterColumn);
    if (!s.where.isEmpty()) sql += QStringLiteral(" where ") + s.where;
    sql += QStringLiteral(" returning ") + s.counterColumn;
    return {sql, s.whereParams};
}

// Reads the counter value from a step's answer and insists on exactly one row. With several rows
// the update has already changed them all, so the error has to end the transaction for the step to
// be undone.
qint64 stepped(const NumberSeries& s, const db::Recordset& rs) {
    if (rs.RecordCount() != 1)
        throw db::Error(QStringLiteral("The number series %1.%2 has %3 counter row.")
                            .arg(s.counterTable, s.counterColumn,
                                 rs.RecordCount() == 0 ? QStringLiteral("no") : QStringLiteral("more than one")));
    return rs.value(0, 0).toLongLong();
}

// The number the counter gives as it stands (Number), and whether a place of
// the series holds it (Held, 1 or 0): sent with the step, it reads the step's
// number in the same round trip. For a series without zero padding only, which
// both engines form alike.
db::Statement heldAfterStep(const NumberSeries& s) {
    // At least one place is required: with none, the "case when" below would have no condition.
    // Callers test usedIn before they use this statement.
    QStringList places;
    for (const NumberSeries::Place& p : s.usedIn)
        places << QStringLiteral("exists (select 1 from %1 where %2 = x.Number)").arg(p.table, p.column);
    // The coalesce around prefix and suffix matters because an empty text may arrive as null, and
    // null joined with "||" makes the whole number null. With prefix "C", suffix "K", offset -1
    // and a counter just stepped to 1235, this gives "C1234K".
    QString sql = QStringLiteral("select x.Number, case when %1 then 1 else 0 end as Held from (select coalesce(?, '') "
                                 "|| cast(%2 + ? as text) || coalesce(?, '') as Number from %3")
                      .arg(places.join(QStringLiteral(" or ")), s.counterColumn, s.counterTable);
    if (!s.where.isEmpty()) sql += QStringLiteral(" where ") + s.where;
    sql += QStringLiteral(") x");
    // Parameters follow the order of the question marks: prefix, offset and suffix in the select
    // list, then those of the where clause.
    return {sql, db::Params{s.prefix, s.offset, s.suffix} + s.whereParams};
}

// The largest number of the series' form that its places hold; 0 for none.
qint64 largestHeld(db::Connection& c, const NumberSeries& s) {
    qint64 largest = 0;
    for (const NumberSeries::Place& p : s.usedIn) {
        // A series of bare digits lets the server find the maximum; with a prefix or suffix the
        // candidates are fetched and parsed here, one row at a time.
        if (s.prefix.isEmpty() && s.suffix.isEmpty()) {
            largest = std::max(largest, c.scalar(QString::fromLatin1(kLargestDigits).arg(p.table, p.column)).toLongLong());
            continue;
        }
        // No prefix: every value is a candidate (an empty text may reach the server as Null).
        db::Recordset rs = s.prefix.isEmpty()
                               ? c.query(QString::fromLatin1(kAnyForm).arg(p.table, p.column))
                               : c.query(QString::fromLatin1(kFormed).arg(p.table, p.column).arg(s.prefix.size()), {s.prefix});
        for (; !rs.Eof(); rs.MoveNext())
            if (const auto n = s.parse(rs.text("Number"))) largest = std::max(largest, *n);
    }
    return largest;
}

} // namespace

// Width pads but never cuts: with prefix "C" and width 6, 1234 becomes "C001234", while 1234567
// keeps its seven digits.
QString NumberSeries::format(qint64 n) const {
    return prefix + QString::number(n).rightJustified(width, QLatin1Char('0')) + suffix;
}

// The reverse of format, except that width is not checked: with prefix "C" and width 6, both
// "C001234" and "C1234" give 1234.
std::optional<qint64> NumberSeries::parse(const QString& text) const {
    const QString t = text.trimmed();
    // The length test demands at least one character between prefix and suffix, and keeps the two
    // from overlapping in a short text.
    if (!t.startsWith(prefix) || !t.endsWith(suffix) || t.size() <= prefix.size() + suffix.size()) return std::nullopt;
    const QString digits = t.mid(prefix.size(), t.size() - prefix.size() - suffix.size());
    // Eighteen digits always fit a qint64, so the conversion below cannot overflow; longer texts
    // count as not of this form.
    if (digits.size() > 18) return std::nullopt;
    // Checked by hand because toLongLong would also take a sign.
    for (const QChar ch : digits)
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return std::nullopt;
    return digits.toLongLong();
}

// Example: with 1234 the largest held and offset -1 the target is 1235; the next step makes the
// counter 1236 and the number 1235.
void raiseAboveUsed(db::Connection& c, const NumberSeries& s) {
    // The counter after its next step gives largest + 1.
    const qint64 target = largestHeld(c, s) - s.offset;
    // The "< ?" test means a counter already at or beyond the target is left alone, so it never
    // moves backwards.
    QString sql = QStringLiteral("update %1 set %2 = ? where coalesce(%2, 0) < ?").arg(s.counterTable, s.counterColumn);
    // The parentheses keep a where clause containing "or" from escaping the comparison before it.
    if (!s.where.isEmpty()) sql += QStringLiteral(" and (%1)").arg(s.where);
    c.exec(sql, db::Params{target, target} + s.whereParams);
}

namespace {

// See drawNumber; nothing, and nothing drawn, when the series has no counter row
// and `noCounterIsNone`.
std::optional<QString> draw(db::Connection& c, const NumberSeries& s, bool noCounterIsNone) {
    // A transaction of its own only when the caller has none: a step with more
    // than one counter row must not stay.
    std::optional<db::Transaction> own;
    if (c.transactionDepth() == 0) own.emplace(c);
    if (s.aboveLargest) raiseAboveUsed(c, s);
    // Each step is atomic; a number some row already holds (numbers loaded from
    // elsewhere, a counter set back) is passed over, never given out twice.
    for (;;) {
        QString number;
        bool taken = false;
        // Only unpadded series with places qualify, as heldAfterStep needs both conditions.
        if (s.width == 0 && !s.usedIn.isEmpty()) {
            // The step and the look at its number go together.
            const QList<db::Recordset> rs = c.queryAll({stepStatement(s), heldAfterStep(s)});
            // Tested before stepped, which would throw for the missing row.
            if (noCounterIsNone && rs[0].RecordCount() == 0) return std::nullopt;
            number = s.format(stepped(s, rs[0]) + s.offset);
            // The server's look counts only if it formed exactly the text format gives; otherwise
            // held asks again with that text.
            const bool told = !rs[1].Eof() && rs[1].text("Number") == number;
            taken = told ? rs[1].value(0, 1).toInt() != 0 : held(c, s, number);
        } else {
            const db::Statement st = stepStatement(s);
            const db::Recordset rs = c.query(st.sql, st.params);
            if (noCounterIsNone && rs.RecordCount() == 0) return std::nullopt;
            number = s.format(stepped(s, rs) + s.offset);
            taken = held(c, s, number);
        }
        // A taken number leaves the counter stepped, so the next round tries the following one:
        // with 6 and 7 held and the counter at 5, the third step gives 8.
        if (!taken) {
            if (own) own->commit();
            return number;
        }
    }
}

} // namespace

// With noCounterIsNone false, draw either returns a number or throws, so the optional is always
// filled here.
QString drawNumber(db::Connection& c, const NumberSeries& s) { return *draw(c, s, false); }

QStringList drawNumbers(db::Connection& c, const QList<NumberSeries>& series) {
    std::optional<db::Transaction> own;
    if (c.transactionDepth() == 0) own.emplace(c);
    // Each step with the look at its number, every series' in turn, in one round
    // trip; a series of another form, or a number already held, is drawn alone.
    const QList<db::Statement> steps = drawStatements(series);
    // If no series can be batched, nothing is sent and drawnNumbers draws every one alone.
    const QStringList out = drawnNumbers(c, series, steps.isEmpty() ? QList<db::Recordset>() : c.queryAll(steps));
    if (own) own->commit();
    return out;
}

std::optional<QString> drawNumberIfCounted(db::Connection& c, const NumberSeries& s) { return draw(c, s, true); }

QList<db::Statement> drawStatements(const NumberSeries& s) {
    // Padding cannot be formed by heldAfterStep, a series without places has nothing to look up,
    // and aboveLargest needs its counter raised before the step; these go through draw instead.
    if (s.width != 0 || s.usedIn.isEmpty() || s.aboveLargest) return {};
    return {stepStatement(s), heldAfterStep(s)};
}

std::optional<QString> drawnNumber(db::Connection& c, const NumberSeries& s, const QList<db::Recordset>& answers,
                                   bool noCounterIsNone) {
    // Fewer than two answers means that drawStatements gave nothing for this series, so no step
    // has been made yet.
    if (answers.size() < 2) return draw(c, s, noCounterIsNone);
    if (noCounterIsNone && answers[0].RecordCount() == 0) return std::nullopt;
    const QString number = s.format(stepped(s, answers[0]) + s.offset);
    const db::Recordset& look = answers[1];
    const bool told = !look.Eof() && look.text("Number") == number;
    const bool taken = told ? look.value(0, 1).toInt() != 0 : held(c, s, number);
    // The redraw starts from the counter as the whole batch left it. If a series is named twice
    // from counter 10 and 11 is held, the second gets 12 and the first is redrawn as 13, so the
    // results need not ascend.
    return taken ? drawNumber(c, s) : number;
}

QList<db::Statement> drawStatements(const QList<NumberSeries>& series) {
    QList<db::Statement> steps;
    for (const NumberSeries& s : series) steps << drawStatements(s);
    return steps;
}

QStringList drawnNumbers(db::Connection& c, const QList<NumberSeries>& series, const QList<db::Recordset>& answers) {
    QStringList out;
    qsizetype next = 0;
    for (const NumberSeries& s : series) {
        // Asks drawStatements again how many answers belong to this series, two or none. The
        // series must therefore be unchanged since the statements were built. With a padded series
        // between two plain ones, the slices start at 0, 2 and 2.
        const qsizetype sent = drawStatements(s).size();
        out << *drawnNumber(c, s, answers.mid(next, sent));
        next += sent;
    }
    return out;
}

qint64 drawNumberAbove(db::Connection& c, const QString& counterTable, const QString& table, const QString& column) {
    const db::Statement st = numberAboveStatement(counterTable, table, column);
    return numberAboveDrawn(counterTable, c.query(st.sql, st.params));
}

db::Statement numberAboveStatement(const QString& counterTable, const QString& table, const QString& column) {
    // The counter raised above the column's largest number and stepped in one
    // statement: its number is above every all-digit value held, so none holds it.
    const QString largest = QStringLiteral("(") + QString::fromLatin1(kLargestDigits).arg(table, column) + u')';
    // Takes the larger of the two and adds one: counter 40 with largest 57 gives 58, counter 60
    // with largest 57 gives 61, and a null counter over an empty column gives 1.
    return {QStringLiteral("update %1 set LastNumber = case when coalesce(LastNumber, 0) > %2 "
                           "then coalesce(LastNumber, 0) else %2 end + 1 returning LastNumber")
                .arg(counterTable, largest),
            {}};
}

qint64 numberAboveDrawn(const QString& counterTable, const db::Recordset& answer) {
    // Only the counter's names are filled in, for the text of the error stepped throws when the
    // row count is not one.
    NumberSeries s;
    s.counterTable = counterTable;
    s.counterColumn = QStringLiteral("LastNumber");
    return stepped(s, answer);
}

namespace {
const QString kHospNumCounter = QStringLiteral("Patient_Data..tbLastHospNum");
} // namespace

db::Statement hospitalNumberStatement() {
    return numberAboveStatement(kHospNumCounter, QStringLiteral("Patient_Data..tbMaster"), QStringLiteral("HospNum"));
}

QString hospitalNumberDrawn(const db::Recordset& answer) {
    const qint64 n = numberAboveDrawn(kHospNumCounter, answer);
    // Padding never shortens a number, so without this test a ninth digit would go through.
    if (n > 99999999)
        throw db::Error(QStringLiteral("The hospital numbers of eight digits are used up."));
    return QString::number(n).rightJustified(8, QLatin1Char('0'));
}

namespace series {

namespace {

// Shared by chargeSlip and registeredSlip, so a slip number written by one is seen by the other.
const QList<NumberSeries::Place> kSlipPlaces = {
    {QStringLiteral("Hemodialysis..tbKidneyChargeSlipNumber"), QStringLiteral("ChargeSlip")},
    {QStringLiteral("Hemodialysis..tbKidneyCharges"), QStringLiteral("RefNum")},
    {QStringLiteral("Hemodialysis..tbhemodialysisLogbook"), QStringLiteral("RefNum")},
    {QStringLiteral("Hemodialysis..tbhemodialysisLogbook"), QStringLiteral("ChargeSlip")},
    {QStringLiteral("Inventory..tbInvStockCard"), QStringLiteral("RefNum")},
};

const NumberSeries::Place kAssessments{QStringLiteral("Billing..tbCashAssessment"), QStringLiteral("RefNum")};

// Leaves prefix, suffix, width, offset and places at their defaults; each series below sets just
// what differs.
NumberSeries counter(const char* table, const char* column, const QString& where = {}, const db::Params& params = {}) {
    NumberSeries s;
    s.counterTable = QString::fromLatin1(table);
    s.counterColumn = QString::fromLatin1(column);
    s.where = where;
    s.whereParams = params;
    return s;
}

} // namespace

NumberSeries chargeSlip(const QString& suffix) {
    NumberSeries s = counter("Hemodialysis..tbKidneyChargeSlip", "ChargeSlip", QStringLiteral("CounterID = ?"),
                             {QStringLiteral("UNIT")});
    s.prefix = QStringLiteral("C");
    s.suffix = suffix;
    // The counter holds the next number, so the step's result is one too high: a counter at 1234
    // steps to 1235 and the slip is "C1234" plus the suffix.
    s.offset = -1;
    s.usedIn = kSlipPlaces;
    return s;
}

NumberSeries registeredSlip(db::Connection& c, const QString& station, const QString& patientType) {
    const auto rs = c.query("select Prefix, NumberWidth from Clinical_Area..tbChargeSlipSeries "
                            "where StationID = ? and PatientType = ?",
                            {station, patientType});
    if (rs.Eof())
        throw db::Error(QStringLiteral("No charge-slip number series is set up for station \"%1\" and patient type \"%2\".")
                            .arg(station, patientType));
    NumberSeries s = counter("Clinical_Area..tbChargeSlipSeries", "LastNumber",
                             QStringLiteral("StationID = ? and PatientType = ?"), {station, patientType});
    s.prefix = rs.text("Prefix").trimmed();
    // A width other than 0 keeps this series out of batches: it is stepped first and looked up in
    // a second query. Offset stays 0, so LastNumber is the number last given.
    s.width = int(rs.integer("NumberWidth"));
    // The series also numbers cash assessments.
    s.usedIn = kSlipPlaces;
    s.usedIn << kAssessments;
    return s;
}

NumberSeries assessment() {
    NumberSeries s = counter("Billing..tbAssessmentNum", "AssessmentNum");
    s.prefix = QStringLiteral("KS");
    s.offset = -1;
    s.usedIn = {kAssessments};
    return s;
}

NumberSeries request(const QString& prefix) {
    // One counter serves whatever prefix is passed, so requests with different prefixes share a
    // single count: "HD41" may be followed by 42 under another prefix.
    NumberSeries s = counter("HemoDialysis..tbNurseHemoSlip", "RequestNum");
    s.prefix = prefix;
    s.usedIn = {{QStringLiteral("Hemodialysis..tbhemodialysisLogbook"), QStringLiteral("RequestNum")},
                {QStringLiteral("Station..tbNurseCommunicationFile"), QStringLiteral("RequestNum")}};
    return s;
}

NumberSeries session() {
    // The same counter row as chargeSlip but another column, so the two count independently while
    // their updates lock the same row.
    NumberSeries s = counter("Hemodialysis..tbKidneyChargeSlip", "Labnum", QStringLiteral("CounterID = ?"),
                             {QStringLiteral("UNIT")});
    s.prefix = QStringLiteral("KS");
    s.offset = -1;
    s.usedIn = {{QStringLiteral("Hemodialysis..tbHemodialysisResultEntry"), QStringLiteral("RequestNum")}};
    return s;
}

NumberSeries creditMemo() {
    NumberSeries s = counter("Inventory..tbInvSlipCounter", "CreditMemo");
    s.usedIn = {{QStringLiteral("Inventory..tbInvStockCard"), QStringLiteral("CreditMemoNum")},
                {QStringLiteral("Inventory..tbPharmaCommunication"), QStringLiteral("CreditMemo")}};
    return s;
}

NumberSeries pulmonaryRequest() {
    NumberSeries s = counter("Clinical_Area..tbPulmoRequestNum", "RequestNum", QStringLiteral("CounterID = ?"),
                             {QStringLiteral("PULMO")});
    s.offset = -1;
    s.usedIn = {{QStringLiteral("Clinical_Area..tbPulmoRequest"), QStringLiteral("RequestNum")}};
    return s;
}

NumberSeries visit() {
    NumberSeries s = counter("Patient_data..tbAdmLastNumber", "opdID");
    // With a suffix and no prefix, largestHeld reads every non-null IdNum and parse keeps those of
    // digits plus "B": "512B" counts as 512, "512" not at all.
    s.suffix = QStringLiteral("B");
    s.usedIn = {{QStringLiteral("Patient_Data..tbOutPatient"), QStringLiteral("IdNum")},
                {QStringLiteral("Hemodialysis..tbHemoMaster"), QStringLiteral("IdNum")}};
    return s;
}

QList<NumberSeries> all(db::Connection& c) {
    const auto settings = c.query("select coalesce(ChargeslipSuffix, '') as Suffix, coalesce(RevenueID, '') as RevenueID "
                                  "from Hemodialysis..tbKidneySettings");
    // A missing settings row and a blank setting are treated alike: both fall back to "K" for the
    // slip suffix and "HD" for the request prefix below.
    const QString suffix = settings.Eof() ? QString() : settings.text("Suffix").trimmed();
    const QString revenue = settings.Eof() ? QString() : settings.text("RevenueID").trimmed();
    QList<NumberSeries> out{chargeSlip(suffix.isEmpty() ? QStringLiteral("K") : suffix),
                            assessment(),
                            request(revenue.isEmpty() ? QStringLiteral("HD") : revenue),
                            session(),
                            creditMemo(),
                            pulmonaryRequest(),
                            visit()};
    // Each registered row costs one more query, since registeredSlip reads its prefix and width
    // itself.
    db::Recordset registered = c.query("select StationID, PatientType from Clinical_Area..tbChargeSlipSeries");
    for (; !registered.Eof(); registered.MoveNext())
        out << registeredSlip(c, registered.text("StationID").trimmed(), registered.text("PatientType").trimmed());
    return out;
}

} // namespace series

} // namespace hospitaldb

/*
 * Works out which surcharge applies at one moment and turns it into a category, a price or a
 * yes/no answer. The public functions read the server's clock once and pass that reading to the
 * helpers, which test it against flags in the session state and rows of the hospital's tables.
 * categoryAt joins the three tests into a one-character code, and ComputeMarkedUpPrice uses the
 * code to pick a percentage. The caller must have put the base price in MarkupBasePrice
 * beforehand, and the holiday test writes its answer back into the same state.
 */
#include "Surcharge.h"

#include <QDateTime>

#include <optional>

#include "Session.h"
#include "SettingsRow.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace session {

namespace {

constexpr auto kHolidayProcedure = "Build_File..Build_GetHolidayToday";
constexpr auto kFirstRateProcedure = "Patient_Data..OPD_GetFirstRate";
// Serves only the error text of windowEnd; the queries below spell the table out themselves, so a
// renamed table must be changed in each of them.
constexpr auto kHospitalInfoTable = "Patient_Data..tbHospitalInfo";

constexpr auto kWeekendWindow =
    "select dtWeekendStartMarkup, dtWeekendEndMarkup from Patient_Data..tbHospitalInfo limit 1";
constexpr auto kHospitalInfoExists = "select 1 as Found from Patient_Data..tbHospitalInfo limit 1";
constexpr auto kMarkupRates =
    "select HolidayRate, AfterFivePmRate, WeekendRate, HolidayAndWeekend, HolidayAndAfterFivePmRate, "
    "WeekendAfterFive, MaxMarkupRate, IsAllowHmoPriceToAllpatients, isAllowSocializedPricingForstocks "
    "from HEMODIALYSIS..tbHemo_settings limit 1";
constexpr auto kFixRate = "select FixRate from Billing..tbBillExamListing where RevenueID = ? and ItemID = ?";

// Compared with >=, so a reading of 17:00:00 brings no surcharge and 17:00:01 is the first that
// does.
const QTime kAfterFive(17, 0, 1);

// Keeps its answer in the session state, so working out a category refreshes the three holiday
// fields too.
bool holidayOn(const QDate& day) {
    const db::Recordset rs = session::db().call(kHolidayProcedure, {day});
    State& s = state();
    if (rs.Eof()) {
        s.IsHoliday = false;
        s.HolidayName.clear();
        s.HolidayGreeting.clear();
        return false;
    }
    const SettingsRow row(rs, kHolidayProcedure);
    // Checked before the state is touched: when this throws, the state still holds the previous
    // answer.
    if (row.isNull("HolidayName") || row.isNull("HolidayGreeting"))
        throw db::Error(QStringLiteral("The holiday of %1 has no name or no greeting.")
                            .arg(text::serverDate(day)));
    s.IsHoliday = true;
    s.HolidayName = row.text("HolidayName");
    s.HolidayGreeting = row.text("HolidayGreeting");
    return true;
}

// One end of the weekend window as "HH:mm:ss"; nothing when it is Null, which
// makes its half of the window fail.
std::optional<QString> windowEnd(const db::Recordset& rs, const char* column) {
    const QVariant& v = rs.Fields(QLatin1String(column));
    if (v.isNull())
        return std::nullopt;
    const QString typed = v.toString().trimmed();
    // The column may hold a bare time or a date with a time; the second parse keeps only the time
    // part.
    QTime t = text::parseTime(typed);
    if (!t.isValid())
        t = text::parseDateTime(typed).time();
    if (!t.isValid())
        throw db::Error(QStringLiteral("The weekend markup time %1 of %2 holds \"%3\", which is not a time.")
                            .arg(QLatin1String(column), QLatin1String(kHospitalInfoTable), typed));
    // Two digits for each part make text order equal to time order, which the comparisons in
    // weekendAt rely on: "09:30:00" sorts before "17:00:00".
    return t.toString(QStringLiteral("HH:mm:ss"));
}

bool weekendAt(const QDateTime& at) {
    if (!state().isAllowWeekendRate)
        return false;
    const db::Recordset rs = session::db().query(kWeekendWindow);
    if (rs.Eof())
        return false;
    const int day = at.date().dayOfWeek();
    const bool weekend = day == Qt::Saturday || day == Qt::Sunday;
    // The two halves are joined by OR: with a start of 12:01:00 and an end of
    // 11:59:59 the window is the whole day except 12:00:00 to 12:00:59.
    const QString time = at.time().toString(QStringLiteral("HH:mm:ss"));
    // Both ends are read whatever the day is, so a value that is not a time throws on weekdays as
    // well.
    const auto start = windowEnd(rs, "dtWeekendStartMarkup");
    const auto end = windowEnd(rs, "dtWeekendEndMarkup");
    // A Null end leaves the other half to decide alone: with a start of 17:00:00 and a Null end,
    // 18:00:00 is inside and 10:00:00 is not. With both Null, no time is inside.
    const bool inWindow = (start && time >= *start) || (end && time <= *end);
    return weekend && inWindow;
}

bool afterFiveAt(const QDateTime& at) {
    if (!state().isAllowAfterFivePMRate)
        return false;
    // Without a hospital row there is no after-five surcharge, whatever the clock says.
    if (session::db().query(kHospitalInfoExists).Eof())
        return false;
    return at.time() >= kAfterFive;
}

QString categoryAt(const QDateTime& at) {
    const bool holiday = holidayOn(at.date());
    const bool weekend = weekendAt(at);
    const bool afterFive = afterFiveAt(at);
    // The first match wins, so combinations must come before their parts: when all three tests are
    // true the answer is "7", but with the next line first it would be "6".
    if (afterFive && holiday && weekend) return QStringLiteral("7");
    if (holiday && afterFive) return QStringLiteral("6");
    if (holiday && weekend) return QStringLiteral("5");
    if (weekend && afterFive) return QStringLiteral("4");
    if (weekend) return QStringLiteral("3");
    if (afterFive) return QStringLiteral("2");
    if (holiday) return QStringLiteral("1");
    return QStringLiteral("X");
}

// A double as its 15 significant digits, the way the price and the rate pass
// through their decimal text before they are multiplied.
double fifteenDigits(double v) {
    // For example, 0.1 + 0.2 is held as 0.30000000000000004 and comes back as 0.3.
    return QString::number(v, 'g', 15).toDouble();
}

} // namespace

bool IsHolidayToday() {
    return holidayOn(session::db().today());
}

bool IsWeekendMarkupTime() {
    // Tested here as well as in weekendAt, so that the clock is not read when the flag is off.
    if (!state().isAllowWeekendRate)
        return false;
    return weekendAt(session::db().now());
}

bool IsAfterFivePM() {
    if (!state().isAllowAfterFivePMRate)
        return false;
    return afterFiveAt(session::db().now());
}

// One clock reading for the whole answer: tests that each read the clock
// again could straddle 17:00:01 or midnight and mix two moments.
QString GetMarkupCategory() {
    return categoryAt(session::db().now());
}

double ComputeMarkedUpPrice() {
    // The zeros stand when the settings table has no row; the price then comes out without a
    // markup.
    struct {
        double holiday = 0, afterFive = 0, weekend = 0, holidayAndWeekend = 0, holidayAndAfterFive = 0,
               weekendAfterFive = 0, max = 0;
    } rate;
    {
        const db::Recordset rs = session::db().query(kMarkupRates);
        if (!rs.Eof()) {
            const SettingsRow row(rs, "HEMODIALYSIS..tbHemo_settings");
            rate.holiday = row.number("HolidayRate");
            rate.afterFive = row.number("AfterFivePmRate");
            rate.weekend = row.number("WeekendRate");
            rate.holidayAndWeekend = row.number("HolidayAndWeekend");
            rate.holidayAndAfterFive = row.number("HolidayAndAfterFivePmRate");
            rate.weekendAfterFive = row.number("WeekendAfterFive");
            rate.max = row.number("MaxMarkupRate");
            const bool hmoPriceToAll = row.boolean("IsAllowHmoPriceToAllpatients");
            const bool socializedStocks = row.boolean("isAllowSocializedPricingForstocks");
            // Written only after every column has been read, so a read that throws leaves both
            // flags as they were.
            State& s = state();
            s.IsAllowHmoPriceToAllpatients = hmoPriceToAll;
            s.isAllowSocializedPricingForstocks = socializedStocks;
        }
    }

    const QString category = GetMarkupCategory();
    const double base = state().MarkupBasePrice;
    double percent = 0;
    // at(0) needs a non-empty string, hence the fallback to X. Codes 4 to 6 do not follow the
    // column order of the query, so match them to the rates by name.
    switch (category.isEmpty() ? 'X' : category.at(0).toLatin1()) {
    case '1': percent = rate.holiday; break;
    case '2': percent = rate.afterFive; break;
    case '3': percent = rate.weekend; break;
    case '4': percent = rate.weekendAfterFive; break;
    case '5': percent = rate.holidayAndWeekend; break;
    case '6': percent = rate.holidayAndAfterFive; break;
    case '7': percent = rate.max; break;
    // No category applies: the base goes back as it is, without the rounding to 15 digits.
    default: return base;
    }
    const double price = fifteenDigits(base);
    // The rates are percentages: a base of 1000 at a rate of 20 gives 1000 + 0.2 * 1000 = 1200.
    return price + fifteenDigits(percent / 100) * price;
}

double GetOPDFirstRate(const QString& departmentCode, const QString& itemCode) {
    const QString rateClass = state().IsAllowAssessmentRateG ? QStringLiteral("2") : QStringLiteral("1");
    const db::Recordset rs = session::db().call(kFirstRateProcedure, {departmentCode, itemCode, rateClass});
    if (rs.Eof())
        return 0;
    return SettingsRow(rs, kFirstRateProcedure).number("NewRate");
}

bool IsNotFixedRate(const QString& revenueCode, const QString& itemCode) {
    // Stock items are priced from stock, never from the exam listing.
    if (revenueCode == QLatin1String("CS") || revenueCode == QLatin1String("PH"))
        return false;
    const db::Recordset rs = session::db().query(kFixRate, {revenueCode, itemCode});
    // An exam that is not listed counts as fixed, and so does one whose value is anything but a
    // capital N.
    if (rs.Eof())
        return false;
    return rs.text(QStringLiteral("Fixrate")) == QLatin1String("N");
}

} // namespace session

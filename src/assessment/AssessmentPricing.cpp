/*
 * Works out what the lines of a cash assessment cost. One part reprices a filled grid from stat
 * rates handed to it and sums the amounts; another tells whether today is a stat day and turns a
 * surcharge category into a caption that grows letter by letter. The rest prices an other-revenue
 * item: otherRevenuePrice asks about the patient's HMO, emergency and intensive-care standing and
 * picks a rate by class letter. The room class is kept in the session state, which that path both
 * reads and overwrites.
 */
#include "AssessmentPricing.h"

#include <QDateTime>

#include "charging/Pricing.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/components/clsPatientSearch.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Val.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"

namespace assessment {

namespace {

constexpr auto kStatRates =
    "select HemoStatRate, StatAndAfterFivePmRate, StatAndWeekendRate, MaxMarkupRate from HEMODIALYSIS..tbHemo_settings";
constexpr auto kFixedHolidays = "select HolidayDate from Build_File..tbcoHolidays where isFixed = 1";
// Two decimals and no digit grouping: a thousand is written "1000.00".
constexpr auto kAmountFormat = "######0.00";

// A grid number with its digit grouping ("1,000.00" is 1000); anything else by
// its numeric start.
double gridNumber(const QString& text) { return text::toNumber(text).value_or(text::Val(text)); }
text::Money gridMoney(const QString& text) { return text::Money::fromDouble(gridNumber(text)); }

QString amountText(text::Money m) { return text::Format(m, QString::fromLatin1(kAmountFormat)); }

bool isStat(const QString& cell) { return cell == QLatin1String("Y") || cell == QLatin1String("y"); }

} // namespace

StatRates readStatRates() {
    StatRates r;
    const auto rs = session::db().query(kStatRates);
    if (rs.Eof()) return r;
    r.hemoStat = rs.number("HemoStatRate");
    r.afterFive = rs.number("StatAndAfterFivePmRate");
    r.weekend = rs.number("StatAndWeekendRate");
    r.maxMarkup = rs.number("MaxMarkupRate");
    return r;
}

void applyStatRate(ui::FlexGrid& grid, bool statTicked, const StatRates& rates, const QString& category,
                   const std::function<double(const QString&, const QString&)>& firstRate) {
    for (int r = 1; r < grid.Rows(); ++r) {
        if (grid.TextMatrix(r, kCode).isEmpty()) continue;
        // A doctor's fee is never repriced and its Stat cell stays as it is; the amount is only
        // rewritten in the common format, "1,500.00" becoming "1500.00".
        if (grid.TextMatrix(r, kDept) == QLatin1String("MD")) {
            grid.setTextMatrix(r, kAmount, amountText(gridMoney(grid.TextMatrix(r, kAmount))));
            continue;
        }
        // Amounts are worked out afresh from Price and Quantity, not from the old Amount, so
        // repricing a row twice does not surcharge it twice.
        const double quantity = gridNumber(grid.TextMatrix(r, kQuantity));
        const text::Money price = gridMoney(grid.TextMatrix(r, kPrice));
        if (statTicked) {
            text::Money base = price;
            // The mark-up rate holds for whatever category is not named below; only that last
            // branch calls firstRate.
            double rate = rates.maxMarkup;
            if (category == QLatin1String("X")) {
                rate = rates.hemoStat;
            } else if (category == QLatin1String("2")) {
                rate = rates.afterFive;
            } else if (category == QLatin1String("3")) {
                rate = rates.weekend;
            } else {
                // An item without a first-visit rate keeps its own price.
                const double first = firstRate(grid.TextMatrix(r, kDept), grid.TextMatrix(r, kCode));
                if (first != 0) base = text::Money::fromDouble(first);
            }
            // The rate works on the whole line, not on one piece: a base of 1,000.00 and a
            // quantity of 2 hand 2,000.00 to statAmount.
            grid.setTextMatrix(r, kAmount, amountText(charging::statAmount(base * quantity, rate)));
            grid.setTextMatrix(r, kStat, QStringLiteral("Y"));
        } else {
            const text::Money amount = price * quantity;
            // Unticked, the row's own mark decides, and the category plays no part: the surcharge
            // is the hemoStat rate. Writing the mark back turns "y" into "Y" and a blank into "N".
            const bool stat = isStat(grid.TextMatrix(r, kStat));
            grid.setTextMatrix(r, kAmount, amountText(stat ? charging::statAmount(amount, rates.hemoStat) : amount));
            grid.setTextMatrix(r, kStat, stat ? QStringLiteral("Y") : QStringLiteral("N"));
        }
    }
}

QString grossTotal(const ui::FlexGrid& grid) {
    text::Money total;
    // Row 0 is left out, as in applyStatRate, but rows without a code do count here.
    for (int r = 1; r < grid.Rows(); ++r) total += gridMoney(grid.TextMatrix(r, kAmount));
    return text::Format(total, QStringLiteral("0.00"));
}

bool isFixedHolidayToday() {
    const QDate today = session::db().today();
    const auto rs = session::db().query(kFixedHolidays);
    for (int r = 0; r < rs.RecordCount(); ++r) {
        // The stored year is ignored: a row dated 25 December 2001 matches every 25 December, and
        // one dated 29 February matches only in leap years. Rows without a valid date are passed
        // over.
        const QDate d = db::toDate(rs.value(r, 0));
        if (d.isValid() && d.month() == today.month() && d.day() == today.day()) return true;
    }
    return false;
}

bool isStatWeekendDay(const QString& clientCode) {
    // QDate counts Monday as 1 to Sunday as 7, the same values as Qt::Saturday (6) and Qt::Sunday
    // (7), so the day compares directly.
    const int day = session::db().today().dayOfWeek();
    if (clientCode == QLatin1String("GJQ")) return day == Qt::Sunday;
    if (clientCode == QLatin1String("WTK")) return day == Qt::Saturday;
    return day == Qt::Saturday || day == Qt::Sunday;
}

QString rateMessage(const QString& category) {
    static const struct { const char* category; const char* message; } kMessages[] = {
        {"7", "Holiday Rate, Weekend Rate, and After 5PM Rate are activated."},
        {"6", "Holiday Rate and After 5PM Rate are activated."},
        {"5", "Holiday Rate And Weekend Rate are activated."},
        {"4", "Weekend Rate and After 5PM Rate are activated."},
        {"3", "Weekend Rate is activated."},
        {"2", "After 5PM Rate is activated."},
        {"1", "Holiday Rate is activated."},
    };
    for (const auto& m : kMessages)
        if (category == QLatin1String(m.category)) return QString::fromLatin1(m.message);
    return {};
}

// Each call shows one letter more, "Ho" becoming "Hol"; once the message is complete the answer is
// empty and the next call starts over. Only the caption's length is used, so when the message
// changes midway the new one goes on from that length.
QString nextRateCaption(const QString& caption, const QString& message) {
    if (caption == message) return {};
    return message.left(caption.size() + 1);
}

QString Validate_RoomClassID(const QString& idNum, const QString& currentHospNum) {
    if (idNum.isEmpty() || idNum.trimmed().endsWith(QLatin1Char('B'))) return QStringLiteral("A");
    if (!text::IsNumeric(currentHospNum)) return QStringLiteral("A");
    session::State& s = session::state();
    if (s.CurrentUser) {
        // Taken by reference: the search runs on the current user's own object, which holds the
        // admission it found afterwards.
        auto& search = s.CurrentUser->lumoraclasses().clsPatientSearch;
        return search.ValidateAdmission(idNum) ? search.Admission.Room.RoomClassID : QString();
    }
    // Without a current user a temporary search does the same work, on the connection held in the
    // session state.
    LUMORA_User::clsPatientSearch search([] { return session::state().HemoConnection; });
    return search.ValidateAdmission(idNum) ? search.Admission.Room.RoomClassID : QString();
}

bool Check_IfERRate(const QString& idNum) { return charging::loadPatientFacts(idNum, false, {}).er; }
bool Check_IfICURate(const QString& idNum) { return charging::loadPatientFacts(idNum, true, {}).icu; }
bool IsHMOPatient(const QString& idNum) { return charging::loadPatientFacts(idNum, false, {}).hmo; }

double GetHMOClassRate(const QString& section, const QString& item, const QString& letter, const QString& idNumBox) {
    const charging::ServiceRates rates = charging::loadServiceRates(section, item);
    QString l = letter;
    if (idNumBox.endsWith(QLatin1Char('B')) && l.isEmpty()) l = QStringLiteral("A");
    // The size is tested first because at(0) needs a non-empty string. The range then keeps the
    // index below between 0 for "A" and 10 for "K".
    if (l.size() != 1 || l.at(0) < QLatin1Char('A') || l.at(0) > QLatin1Char('K')) return 0;
    return rates.hmoRate[size_t(l.at(0).unicode() - 'A')].toDouble();
}

// The order of the questions decides the price: socialized first, then HMO, then intensive care,
// and last the room class. A path that finds no rate returns the price at 0.
OtherRevenuePrice otherRevenuePrice(const OtherRevenueInput& in, const Brenmark::CodeRecord& record) {
    session::State& s = session::state();
    const QString trimmed = in.idNum.trimmed();
    const bool visit = in.idNum.endsWith(QLatin1Char('B'));
    OtherRevenuePrice out;
    auto rate = [&record](const QString& column) { return text::Money::fromText(record[column]); };
    // Gives the rate as text only; out.price stays 0 for a patient priced this way.
    auto hmoRate = [&](const QString& letter) {
        out.hmo = true;
        out.hmoText = text::Format(GetHMOClassRate(in.dept, in.code, letter, in.idNum), QStringLiteral("####.00"));
    };
    if (in.socialized) {
        if (visit) {
            if (IsHMOPatient(trimmed)) {
                if (Check_IfERRate(trimmed) && in.erRateAllowed) {
                    // The class is read as the session last left it, with no new lookup. Anything
                    // but "I" or "G" leaves both the price at 0 and hmo false.
                    const QString c = s.CurrentRoomClass.trimmed();
                    if (c == QLatin1String("I") || c == QLatin1String("G")) hmoRate(c);
                }
            } else {
                out.price = rate(QStringLiteral("RateA"));
            }
        } else if (Check_IfERRate(trimmed)) {
            if (in.erRateAllowed) out.price = rate(QStringLiteral("RateI"));
        } else {
            out.price = rate(QStringLiteral("RateA"));
        }
        return out;
    }
    if (IsHMOPatient(trimmed)) {
        if (Check_IfICURate(trimmed)) {
            // Intensive care takes class "F" whatever the room, and leaves the session's room
            // class untouched.
            hmoRate(QStringLiteral("F"));
        } else {
            s.CurrentRoomClass = Validate_RoomClassID(in.idNum, s.CurrentHospNum);
            const QString c = s.CurrentRoomClass.trimmed();
            if (c.size() == 1 && c.at(0) >= QLatin1Char('A') && c.at(0) <= QLatin1Char('K')) hmoRate(c);
        }
        return out;
    }
    // The class must be refreshed before it is read below, or the price would follow the admission
    // looked up before this one.
    s.CurrentRoomClass = Validate_RoomClassID(in.idNum, s.CurrentHospNum);
    const QString c = s.CurrentRoomClass.trimmed();
    if (Check_IfICURate(trimmed)) {
        // Here intensive care has a price only in classes "F" and "K"; any other class gives 0.
        if (c == QLatin1String("F")) out.price = rate(QStringLiteral("RateF"));
        else if (c == QLatin1String("K")) out.price = rate(QStringLiteral("rateK"));
        return out;
    }
    // Every class takes its own rate column, "H" and "J" included.
    if (c.size() == 1 && c.at(0) >= QLatin1Char('A') && c.at(0) <= QLatin1Char('K'))
        out.price = rate(c == QLatin1String("K") ? QStringLiteral("rateK") : QStringLiteral("Rate") + c);
    return out;
}

} // namespace assessment

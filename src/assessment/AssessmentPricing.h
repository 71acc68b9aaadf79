#pragma once
#include <QString>

#include <functional>

#include "platform/text/Money.h"

namespace Brenmark { class CodeRecord; }
namespace ui { class FlexGrid; }

// The cash assessment's price rules: the stat and mark-up repricing of the
// grid, the start-up stat checks, the rate message, and the rate queries of the
// item lookup (room class, emergency room, intensive care, HMO, HMO class rate).
namespace assessment {

// Assessment grid columns.
enum AssessmentColumn {
    kLineNo = 0, kDept = 1, kCode = 2, kParticular = 3, kPrice = 4, kQuantity = 5, kAmount = 6, kWithItems = 7,
    kPriceOpen = 8, kSearchInventory = 9, kLocation = 10, kStat = 11, kSpecimen = 12, kSection = 13, kColumns = 14
};

/// The stat percentages of the unit's settings row; all 0 without a row.
struct StatRates {
    double hemoStat = 0;
    double afterFive = 0;
    double weekend = 0;
    double maxMarkup = 0;
};
StatRates readStatRates();

/// Reprices every filled row (a Code). Ticked: every row but a doctor's fee is
/// stat at the rate of the category, on the item's first-visit rate in the
/// categories "1" and "4" to "7" (its Price when it has none). Clear: quantity
/// times price, surcharged where the row's Stat is "Y" or "y". Amounts
/// "######0.00"; prices and quantities read with their digit grouping.
void applyStatRate(ui::FlexGrid& grid, bool statTicked, const StatRates& rates, const QString& category,
                   const std::function<double(const QString& dept, const QString& code)>& firstRate);

/// The sum of the Amount column, "0.00".
QString grossTotal(const ui::FlexGrid& grid);

/// True when a fixed holiday falls on today's month and day (any year).
bool isFixedHolidayToday();
/// True on the site's stat weekend days: Sunday only at "GJQ", Saturday only at
/// "WTK", both elsewhere.
bool isStatWeekendDay(const QString& clientCode);
/// The rate message of a surcharge category; "" for "X".
QString rateMessage(const QString& category);
/// The next caption of the typed-out rate message.
QString nextRateCaption(const QString& caption, const QString& message);

/// The price class of an admission: "A" for a visit, an empty number or a
/// hospital number that is not numeric; the room's class of a found admission;
/// "" when the admission is not found.
QString Validate_RoomClassID(const QString& idNum, const QString& currentHospNum);
bool Check_IfERRate(const QString& idNum);
bool Check_IfICURate(const QString& idNum);
bool IsHMOPatient(const QString& idNum);
/// The HMO rate of a service for a class letter ("A" to "K"); HMORateA for a
/// visit without a letter; 0 for any other letter or no row.
double GetHMOClassRate(const QString& section, const QString& item, const QString& letter, const QString& idNumBox);

/// The price of an other-revenue item for the patient at hand.
struct OtherRevenuePrice {
    text::Money price;          ///< the base price; 0 without a rate (the Price opens for typing)
    bool hmo = false;           ///< priced by an HMO class rate: hmoText is the Price cell
    QString hmoText;
};
struct OtherRevenueInput {
    QString idNum;              ///< the window's admission number, untrimmed
    QString code;               ///< the Code cell as typed
    QString dept;
    bool socialized = false;
    bool erRateAllowed = false;
};
/// Applies the rule; may refresh the session's CurrentRoomClass as the rule says.
OtherRevenuePrice otherRevenuePrice(const OtherRevenueInput& in, const Brenmark::CodeRecord& record);

} // namespace assessment

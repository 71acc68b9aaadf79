#pragma once
#include <QString>

// The surcharge and markup rules of the cash assessment: which surcharge
// category applies now (holiday, weekend window, after five in the afternoon),
// the marked-up price, the outpatient first-visit rate and whether an exam's
// price is fixed. Time comes from the server's clock (session::db().now()),
// read once per evaluation, so the tests inside one answer see one instant.

namespace session {

/// True when today is one of the hospital's holidays; IsHoliday, HolidayName and
/// HolidayGreeting keep the answer (name and greeting are cleared on other days).
bool IsHolidayToday();

/// True on Saturdays and Sundays inside the hospital row's weekend window, while
/// isAllowWeekendRate is on (no query when it is off).
bool IsWeekendMarkupTime();

/// True from 17:00:01 to 23:59:59 while isAllowAfterFivePMRate is on (no query
/// when it is off).
bool IsAfterFivePM();

/// The surcharge category now: "7" holiday, weekend and after five; "6" holiday
/// and after five; "5" holiday and weekend; "4" weekend and after five;
/// "3" weekend; "2" after five; "1" holiday; "X" none.
QString GetMarkupCategory();

/// MarkupBasePrice raised by the percentage of the current category (from the
/// unit's settings row; 0 without a row). Also refreshes IsAllowHmoPriceToAllpatients
/// and isAllowSocializedPricingForstocks from that row.
double ComputeMarkedUpPrice();

/// The first-visit rate of an assessment line, in rate class "2" when
/// IsAllowAssessmentRateG is on, else "1"; 0 when the item has none.
double GetOPDFirstRate(const QString& departmentCode, const QString& itemCode);

/// True when billing lists the exam with a price that is not fixed (FixRate "N").
/// Always False for the stock departments "CS" and "PH".
bool IsNotFixedRate(const QString& revenueCode, const QString& itemCode);

} // namespace session

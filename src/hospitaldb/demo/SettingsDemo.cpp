/*
 * Fills three sets of reference rows: holidays, the list of exams with their fixed-rate mark, and
 * the first-visit rates. Exams and rates are linked by revenue and item code, so a change to one
 * list usually calls for a change to the other. The three steps only insert and do not read each
 * other's rows.
 */
#include "Demo.h"

#include <QDate>

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// The fixed holidays all carry the year 2000, since only their month and day matter. Holy Week
// moves, so it needs its own rows for each year: 17 and 18 April in 2025, 2 and 3 April in 2026.
void seedHolidays(db::Connection& c) {
    // Fixed holidays come back every year; the others only on their date.
    const struct { QDate date; const char* name; const char* greeting; int fixed; } kHolidays[] = {
        {{2000, 1, 1}, "New Year's Day", "Happy New Year!", 1},
        {{2000, 5, 1}, "Labor Day", "Happy Labor Day to all our workers!", 1},
        {{2000, 11, 1}, "All Saints' Day", "Remember and pray for our departed.", 1},
        {{2000, 12, 25}, "Christmas Day", "Merry Christmas!", 1},
        {{2025, 4, 17}, "Maundy Thursday", "A blessed Holy Week.", 0},
        {{2025, 4, 18}, "Good Friday", "A blessed Holy Week.", 0},
        {{2026, 4, 2}, "Maundy Thursday", "A blessed Holy Week.", 0},
        {{2026, 4, 3}, "Good Friday", "A blessed Holy Week.", 0},
    };
    for (const auto& h : kHolidays)
        c.exec("insert into Build_File..tbcoHolidays (HolidayDate, HolidayName, HolidayGreeting, isFixed) "
               "values (?, ?, ?, ?)",
               {h.date, h.name, h.greeting, h.fixed});
}

// The five exams marked Y are exactly those that have rates in seedFirstRates; HD004, HD005 and
// LB30 are marked N and have none. Keep the two lists in step.
void seedExamListing(db::Connection& c) {
    const struct { const char* revenue; const char* item; const char* name; const char* fixed; } kExams[] = {
        {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", "Y"},
        {"HD", "HD002", "HEMODIALYSIS SESSION, STAT", "Y"},
        {"HD", "HD004", "INSERTION OF TEMPORARY DIALYSIS CATHETER", "N"},
        {"HD", "HD005", "ISOLATED ULTRAFILTRATION", "N"},
        {"LB", "LB10", "COMPLETE BLOOD COUNT", "Y"},
        {"LB", "LB20", "CREATININE", "Y"},
        {"LB", "LB21", "BLOOD UREA NITROGEN", "Y"},
        {"LB", "LB30", "SERUM POTASSIUM", "N"},
    };
    for (const auto& e : kExams)
        c.exec("insert into Billing..tbBillExamListing (RevenueID, ItemID, ItemName, FixRate) values (?, ?, ?, ?)",
               {e.revenue, e.item, e.name, e.fixed});
}

void seedFirstRates(db::Connection& c) {
    // Rate class 1 is the regular first-visit rate, 2 the assessment rate class.
    const struct { const char* revenue; const char* item; double rate1; double rate2; } kRates[] = {
        {"HD", "HD001", 3200, 3000},
        {"HD", "HD002", 4200, 4000},
        {"LB", "LB10", 320, 300},
        {"LB", "LB20", 230, 210},
        {"LB", "LB21", 230, 210},
    };
    // One entry becomes two rows, one per rate class: HD001 is stored with 3200 under class 1 and
    // 3000 under class 2.
    for (const auto& r : kRates) {
        c.exec("insert into Patient_Data..tbOPDFirstRate (RevenueID, ItemID, RateClass, NewRate) values (?, ?, '1', ?)",
               {r.revenue, r.item, r.rate1});
        c.exec("insert into Patient_Data..tbOPDFirstRate (RevenueID, ItemID, RateClass, NewRate) values (?, ?, '2', ?)",
               {r.revenue, r.item, r.rate2});
    }
}

} // namespace

// The demo hospital's holidays, exam listing and first-visit rates. The surcharge
// percentages themselves are in the unit's settings row (core demo).
void seedSettingsDemo(db::Connection& c) {
    seedHolidays(c);
    seedExamListing(c);
    seedFirstRates(c);
}

} // namespace hospitaldb

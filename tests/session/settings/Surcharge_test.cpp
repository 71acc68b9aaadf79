/*
 * The surcharge on a price depends on three questions about the server's clock: is it a holiday,
 * is it weekend time, and is it after five. The answers combine into a one-character category, and
 * the category picks the percentage column that raises the base price held in the session. These
 * tests pin the clock at chosen instants and check each stage, then the first-visit rate and the
 * fixed-rate listing, which are plain lookups. The weekend window comes from the hospital row, the
 * percentages from the unit settings row, and the weekend and after-five switches from the session
 * state.
 */
#include "session/Surcharge.h"

#include <gtest/gtest.h>

#include "support/SessionDb.h"
#include "session/Session.h"

namespace {

// 1 March 2025 is a Saturday.
const QDate kSaturday(2025, 3, 1);
const QDate kHolidaySunday(2025, 3, 2);
const QDate kHolidayMonday(2025, 3, 3);
const QDate kTuesday(2025, 3, 4);
// A Sunday with no holiday entered, so that the weekend window can be tested by itself.
const QDate kSunday(2025, 3, 9);
const QDate kChristmas(2025, 12, 25);   // a Thursday; fixed holiday entered for another year

struct SurchargeTest : ::testing::Test {
    testsupport::SessionDb db;
    session::State& s = session::state();

    // Sets up a unit where every surcharge can apply. Tests then take away a row, a value or a
    // switch to see what depends on it.
    SurchargeTest() {
        db.exec("insert into Patient_Data..tbHospitalInfo (Company, dtWeekendStartMarkup, dtWeekendEndMarkup) "
                "values ('Meridian', '12:01:00', '11:59:59')");
        // All seven percentages differ, so a marked-up price shows which column was used.
        db.exec("insert into Hemodialysis..tbHemo_settings (HolidayRate, AfterFivePmRate, WeekendRate, "
                "HolidayAndWeekend, HolidayAndAfterFivePmRate, WeekendAfterFive, MaxMarkupRate, "
                "IsAllowHmoPriceToAllpatients, isAllowSocializedPricingForstocks) "
                "values (20, 10, 15, 25, 30, 35, 50, 1, 1)");
        addHoliday(kHolidaySunday, "Founders' Day", "Happy Founders' Day!", 0);
        addHoliday(kHolidayMonday, "Bank Holiday", "Enjoy the long weekend.", 0);
        // Entered for 1999 but marked as fixed, so it counts on 25 December of other years too.
        // The two holidays above it are entered for the very dates the tests use.
        addHoliday({1999, 12, 25}, "Christmas Day", "Merry Christmas!", 1);
        // The switches are set directly because the category is worked out from the session state,
        // and these tests do not run the loader that fills them.
        s.isAllowWeekendRate = true;
        s.isAllowAfterFivePMRate = true;
    }

    void addHoliday(const QDate& d, const char* name, const char* greeting, int fixed) {
        db.exec("insert into Build_File..tbcoHolidays (HolidayDate, HolidayName, HolidayGreeting, isFixed) "
                "values (?, ?, ?, ?)", {d, name, greeting, fixed});
    }
    void at(const QDate& d, int h, int m, int sec = 0) { db->pinClock(QDateTime(d, QTime(h, m, sec))); }
};

// X is no surcharge, 1 holiday, 2 after five and 3 weekend. 4 is weekend after five, 5 holiday and
// weekend, 6 holiday after five, and 7 all three. After five starts one second past 17:00:00 and
// ends at midnight. The weekend window passes a time from 12:01:00 on or up to 11:59:59, so
// 12:00:30 meets neither half and a plain Sunday gives X. The holiday test has no switch here:
// with both switches off, a holiday still gives 1.
TEST_F(SurchargeTest, CategoryAtChosenInstants) {
    const struct {
        const char* why; QDate day; int h, m, sec; bool weekendOn, afterFiveOn; const char* category;
    } kCases[] = {
        {"weekday morning", kTuesday, 9, 0, 0, true, true, "X"},
        {"weekday at 17:00:00", kTuesday, 17, 0, 0, true, true, "X"},
        {"weekday at 17:00:01", kTuesday, 17, 0, 1, true, true, "2"},
        {"weekday at 23:59:59", kTuesday, 23, 59, 59, true, true, "2"},
        {"weekday after midnight", kTuesday, 0, 30, 0, true, true, "X"},
        {"Saturday morning", kSaturday, 10, 0, 0, true, true, "3"},
        {"Saturday 17:30", kSaturday, 17, 30, 0, true, true, "4"},
        {"Sunday 12:00:30, the gap in the window", kSunday, 12, 0, 30, true, true, "X"},
        {"Sunday 12:00:00", kSunday, 12, 0, 0, true, true, "X"},
        {"Sunday 12:01:00, start of the window", kSunday, 12, 1, 0, true, true, "3"},
        {"Sunday 11:59:59, end of the window", kSunday, 11, 59, 59, true, true, "3"},
        {"holiday weekday morning", kHolidayMonday, 9, 0, 0, true, true, "1"},
        {"holiday weekday at 17:00:00", kHolidayMonday, 17, 0, 0, true, true, "1"},
        {"holiday weekday at 17:00:01", kHolidayMonday, 17, 0, 1, true, true, "6"},
        {"holiday Sunday morning", kHolidaySunday, 10, 0, 0, true, true, "5"},
        {"holiday Sunday after five", kHolidaySunday, 17, 0, 1, true, true, "7"},
        {"holiday Sunday in the window's gap", kHolidaySunday, 12, 0, 30, true, true, "1"},
        {"fixed holiday of another year", kChristmas, 9, 0, 0, true, true, "1"},
        {"both switches off, Saturday 17:30", kSaturday, 17, 30, 0, false, false, "X"},
        {"both switches off, holiday Sunday 17:30", kHolidaySunday, 17, 30, 0, false, false, "1"},
        {"weekend switch only, Saturday 17:30", kSaturday, 17, 30, 0, true, false, "3"},
        {"after-five switch only, Saturday 17:30", kSaturday, 17, 30, 0, false, true, "2"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        s.isAllowWeekendRate = c.weekendOn;
        s.isAllowAfterFivePMRate = c.afterFiveOn;
        at(c.day, c.h, c.m, c.sec);
        EXPECT_EQ(session::GetMarkupCategory(), c.category);
    }
}

// The price is the base plus the category's percentage of it: 250 with 20 gives 250 + 50 = 300.
// Combined categories have their own column and are not sums: a holiday Sunday morning takes 25,
// not 20 + 15, which gives 312.5.
TEST_F(SurchargeTest, MarkedUpPriceUsesTheCategorysPercentage) {
    const struct { const char* why; QDate day; int h, m; double base, price; } kCases[] = {
        {"no surcharge", kTuesday, 9, 0, 250, 250},
        {"holiday weekday morning, HolidayRate 20", kHolidayMonday, 9, 0, 250, 300},
        {"after five, AfterFivePmRate 10", kTuesday, 18, 0, 250, 275},
        {"weekend, WeekendRate 15", kSaturday, 9, 0, 250, 287.5},
        {"Saturday 17:30, WeekendAfterFive 35", kSaturday, 17, 30, 250, 337.5},
        {"holiday Sunday morning, HolidayAndWeekend 25", kHolidaySunday, 9, 0, 250, 312.5},
        {"holiday after five, HolidayAndAfterFivePmRate 30", kHolidayMonday, 18, 0, 250, 325},
        {"holiday Sunday after five, MaxMarkupRate 50", kHolidaySunday, 18, 0, 250, 375},
        {"a price with cents", kHolidayMonday, 9, 0, 123.45, 148.14},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        at(c.day, c.h, c.m);
        s.MarkupBasePrice = c.base;
        // Compared with a small tolerance, since an amount such as 148.14 has no exact binary
        // form.
        EXPECT_NEAR(session::ComputeMarkedUpPrice(), c.price, 1e-9);
    }
}

// The category needs only the clock, the hospital row and the holidays, so it is still "4". The
// percentage has nowhere to come from, and the base price is returned unchanged.
TEST_F(SurchargeTest, WithoutASettingsRowThePriceIsTheBasePrice) {
    db.exec("delete from Hemodialysis..tbHemo_settings");
    at(kSaturday, 17, 30);
    s.MarkupBasePrice = 250;
    EXPECT_DOUBLE_EQ(session::ComputeMarkedUpPrice(), 250);
    EXPECT_EQ(session::GetMarkupCategory(), "4");   // still computed
    EXPECT_FALSE(s.IsAllowHmoPriceToAllpatients);   // nothing copied without a row
}

// Working out a price also copies these two switches from the settings row into the session. It
// happens on a plain Tuesday morning too, when no surcharge applies.
TEST_F(SurchargeTest, MarkedUpPriceRefreshesTwoSwitchesFromTheRow) {
    at(kTuesday, 9, 0);
    session::ComputeMarkedUpPrice();
    EXPECT_TRUE(s.IsAllowHmoPriceToAllpatients);
    EXPECT_TRUE(s.isAllowSocializedPricingForstocks);
}

// Tuesday at nine has no surcharge and does not need WeekendAfterFive, yet the Null is still an
// error. The percentages are checked before one is chosen, so a gap in the row shows at once and
// not only on a Saturday evening.
TEST_F(SurchargeTest, ANullPercentageIsAnError) {
    db.exec("update Hemodialysis..tbHemo_settings set WeekendAfterFive = NULL");
    at(kTuesday, 9, 0);
    try {
        session::ComputeMarkedUpPrice();
        FAIL() << "a Null percentage was accepted";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("WeekendAfterFive")) << e.message().toStdString();
    }
}

// The test answers for today and also leaves the holiday's name and greeting in the session. A day
// without a holiday must clear them, or the earlier greeting would stay.
TEST_F(SurchargeTest, HolidayTestKeepsTheLastAnswerInTheSession) {
    at(kHolidayMonday, 8, 0);
    EXPECT_TRUE(session::IsHolidayToday());
    EXPECT_TRUE(s.IsHoliday);
    EXPECT_EQ(s.HolidayName, "Bank Holiday");
    EXPECT_EQ(s.HolidayGreeting, "Enjoy the long weekend.");

    at(kTuesday, 8, 0);
    EXPECT_FALSE(session::IsHolidayToday());
    EXPECT_FALSE(s.IsHoliday);
    EXPECT_EQ(s.HolidayName, "");              // not the day before's holiday
    EXPECT_EQ(s.HolidayGreeting, "");

    at(kChristmas, 8, 0);
    EXPECT_TRUE(session::IsHolidayToday());
    EXPECT_EQ(s.HolidayName, "Christmas Day");
}

TEST_F(SurchargeTest, SwitchedOffTestsDoNotReadTheHospitalRow) {
    // A window that is not a time makes the weekend test fail loudly, but only
    // when it is asked.
    db.exec("update Patient_Data..tbHospitalInfo set dtWeekendStartMarkup = 'noon'");
    at(kSaturday, 17, 30);
    EXPECT_THROW(session::IsWeekendMarkupTime(), db::Error);
    // With the switch off the answer is False before the window is read, so the bad start text no
    // longer matters. The category falls back to after five alone.
    s.isAllowWeekendRate = false;
    EXPECT_FALSE(session::IsWeekendMarkupTime());
    EXPECT_EQ(session::GetMarkupCategory(), "2");
}

// The two halves of the window are tested separately. 10:00 passes because it is before the
// 11:59:59 end. 13:00 could pass only by the start, which is Null, so it fails without an error.
TEST_F(SurchargeTest, ANullWindowEndFailsOnlyItsHalf) {
    db.exec("update Patient_Data..tbHospitalInfo set dtWeekendStartMarkup = NULL");
    at(kSaturday, 10, 0);
    EXPECT_TRUE(session::IsWeekendMarkupTime());
    at(kSaturday, 13, 0);
    EXPECT_FALSE(session::IsWeekendMarkupTime());
}

// Saturday 17:30 would give "4" with the row in place. The after-five test fails as well, although
// it uses no window column, because the clock is read through the hospital row.
TEST_F(SurchargeTest, WithoutAHospitalRowNeitherClockTestPasses) {
    db.exec("delete from Patient_Data..tbHospitalInfo");
    at(kSaturday, 17, 30);
    EXPECT_FALSE(session::IsWeekendMarkupTime());
    EXPECT_FALSE(session::IsAfterFivePM());
    EXPECT_EQ(session::GetMarkupCategory(), "X");
}

// The switch IsAllowAssessmentRateG selects rate class 2 in place of 1. An item with no rate gives
// 0, not an error, so a caller cannot tell a missing rate from a rate of zero.
TEST_F(SurchargeTest, FirstVisitRateByRateClass) {
    db.exec("insert into Patient_Data..tbOPDFirstRate (RevenueID, ItemID, RateClass, NewRate) values "
            "('LB', 'LB10', '1', 320), ('LB', 'LB10', '2', 300)");
    const struct { const char* why; bool rateG; const char* dept; const char* item; double rate; } kCases[] = {
        {"regular class", false, "LB", "LB10", 320},
        {"assessment class", true, "LB", "LB10", 300},
        {"trailing blanks as the server ignores them", false, "LB", "LB10  ", 320},
        {"no rate for the item", false, "LB", "LB999", 0},
        {"other department", false, "HD", "LB10", 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        s.IsAllowAssessmentRateG = c.rateG;
        EXPECT_DOUBLE_EQ(session::GetOPDFirstRate(c.dept, c.item), c.rate);
    }
}

// The PH and CS exams are listed with N like LB30, so their False shows that the department is
// ruled out first, whatever the listing says. For other departments a missing row or a Null counts
// as fixed.
TEST_F(SurchargeTest, NotFixedRateOnlyForListedExamsMarkedN) {
    db.exec("insert into Billing..tbBillExamListing (RevenueID, ItemID, FixRate) values "
            "('LB', 'LB30', 'N'), ('LB', 'LB10', 'Y'), ('LB', 'LB050', NULL), ('PH', 'P001', 'N'), "
            "('CS', 'C001', 'N')");
    const struct { const char* why; const char* revenue; const char* item; bool notFixed; } kCases[] = {
        {"listed N", "LB", "LB30", true},
        {"listed Y", "LB", "LB10", false},
        {"listed without a value", "LB", "LB050", false},
        {"not listed", "LB", "LB999", false},
        {"pharmacy, never asked", "PH", "P001", false},
        {"central supply, never asked", "CS", "C001", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(session::IsNotFixedRate(c.revenue, c.item), c.notFixed);
    }
}

// Uses its own database with only the demo data, outside the fixture, so none of the rows or
// switches set up above can make it pass.
TEST(SurchargeDemo, DemoUnitHasHolidaysRatesAndListing) {
    testsupport::SessionDb demo;
    demo.seedDemo();
    EXPECT_GT(session::GetOPDFirstRate("HD", "HD001"), 0);
    EXPECT_TRUE(session::IsNotFixedRate("LB", "LB30"));
    demo->pinClock(QDateTime({2026, 12, 25}, {9, 0}));
    EXPECT_TRUE(session::IsHolidayToday());
    EXPECT_EQ(session::state().HolidayName, "Christmas Day");
}

} // namespace

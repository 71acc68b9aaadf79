/*
 * Checks what the assessment window charges for exams, services and a doctor's fee as the date,
 * the hour, the stat tick, the rate class and the patient's room change. Each test pins the
 * database clock, sets the session's rate switches and types lines through the helpers of
 * AssessmentWindowTest, then reads the grid back as text: price in column 4, amount in 6, stat
 * mark in 11. Where opening the window itself looks at the date, the clock must be pinned before
 * open().
 */
#include "AssessmentTestWindow.h"

#include <QCheckBox>
#include <QLabel>

#include "assessment/AssessmentPricing.h"
#include "session/Surcharge.h"

namespace {

using assessmenttest::AssessmentWindowTest;

struct AssessmentPricingTest : AssessmentWindowTest {
    void at(QDate day, QTime time) { db->pinClock(QDateTime(day, time)); }
    void surcharges() {
        session::State& s = session::state();
        s.isAllowWeekendRate = s.isAllowAfterFivePMRate = true;
    }
};

// Stat ticked: the rate and the base by the category of the moment. The
// laboratory line has a first-visit rate of 300; the x-ray line has none and
// keeps its own price; the doctor's fee is only reformatted.
TEST_F(AssessmentPricingTest, StatByTheCategoryOfThePinnedMoment) {
    db.exec("delete from Patient_Data..tbOPDFirstRate where ItemID in ('LB20', '2001')");
    db.exec("insert into Patient_Data..tbOPDFirstRate (RevenueID, ItemID, RateClass, NewRate) values ('LB', 'LB20', '1', 300)");
    surcharges();
    // The lab line works from 2 x 250 = 500 in categories X, 2 and 3, adding 30, 40 and 35 per
    // cent: 650, 700 and 675. In the other five it works from the first-visit rate, 2 x 300 = 600,
    // and adds 50 per cent: 900. The x-ray line works from 450 throughout, so 50 per cent more
    // gives 675.
    const struct { const char* why; QDate day; QTime time; const char* category; const char* lab; const char* xray; } kCases[] = {
        {"weekday morning", {2026, 3, 4}, {10, 0}, "X", "650.00", "585.00"},
        {"weekday after five", {2026, 3, 4}, {18, 0}, "2", "700.00", "630.00"},
        {"saturday", {2026, 3, 7}, {10, 0}, "3", "675.00", "607.50"},
        {"saturday after five", {2026, 3, 7}, {18, 0}, "4", "900.00", "675.00"},
        {"christmas, fixed in 2000", {2026, 12, 25}, {10, 0}, "1", "900.00", "675.00"},
        {"christmas after five", {2026, 12, 25}, {18, 0}, "6", "900.00", "675.00"},
        {"christmas on a saturday", {2027, 12, 25}, {10, 0}, "5", "900.00", "675.00"},
        {"all three", {2027, 12, 25}, {18, 0}, "7", "900.00", "675.00"},
    };
    at({2026, 3, 4}, {10, 0});
    open();
    line("LB", "LB20", "2");
    key("N");
    line("XR", "2001", "1");
    key("N");
    // The fee is written straight into row 3, past the entry box. It has no decimals, so the
    // 1500.00 expected below shows the reformatting.
    w->grdTable->setTextMatrix(3, 1, "MD");
    w->grdTable->setTextMatrix(3, 2, "D0101");
    w->grdTable->setTextMatrix(3, 6, "1500");
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        at(c.day, c.time);
        EXPECT_EQ(session::GetMarkupCategory(), c.category);
        w->chkStat->setChecked(true);
        // From the second case on the box is already ticked and setChecked() changes nothing, so
        // this direct call is what reprices the lines. Going from 700.00 down to 675.00 also shows
        // that a pass starts from the price and not from the last amount.
        w->chkStat_Click();
        EXPECT_EQ(cell(1, 6), c.lab);
        EXPECT_EQ(cell(2, 6), c.xray);
        EXPECT_EQ(cell(1, 4), "250.00");   // the price shown stays
        EXPECT_EQ(cell(1, 11), "Y");
        EXPECT_EQ(cell(3, 6), "1500.00");
        EXPECT_EQ(cell(3, 11), "");
    }
    // Cleared: quantity times price; a line marked "y" keeps the unit's stat rate.
    w->chkStat->setChecked(false);
    // The clock still stands at the last case, category 7, yet the line marked y comes to 1000 x
    // 1.3 = 1300: 30 per cent, not the 50 of the moment.
    w->grdTable->setTextMatrix(2, 11, "y");
    w->grdTable->setTextMatrix(1, 11, "");
    w->grdTable->setTextMatrix(2, 4, "1,000.00");
    w->chkStat_Click();
    EXPECT_EQ(cell(1, 6), "500.00");
    EXPECT_EQ(cell(1, 11), "N");
    EXPECT_EQ(cell(2, 6), "1300.00");   // grouped price read whole
    EXPECT_EQ(cell(2, 11), "Y");
    // 500 + 1300 + 1500: the gross takes in the doctor's fee.
    EXPECT_EQ(w->txtGross->text(), "3300.00");
}

TEST_F(AssessmentPricingTest, OpeningOnAFixedHolidayOrTheSitesWeekendTicksStat) {
    session::state().isAllowNewHemoStatRate = true;
    db.exec("update Hemodialysis..tbHemo_settings set isAllowNewHemoStatRate = 1");
    // Christmas 2031 is a Thursday, so only the holiday can tick the box there. With no client
    // code both weekend days count; GJQ counts Sunday alone and WTK Saturday alone.
    const struct { const char* why; QDate day; const char* client; bool ticked; } kCases[] = {
        {"christmas of another year", {2031, 12, 25}, "", true},
        {"plain thursday", {2026, 3, 5}, "", false},
        {"saturday", {2026, 3, 7}, "", true},
        {"sunday", {2026, 3, 8}, "", true},
        {"saturday at GJQ", {2026, 3, 7}, "GJQ", false},
        {"sunday at GJQ", {2026, 3, 8}, "GJQ", true},
        {"saturday at WTK", {2026, 3, 7}, "WTK", true},
        {"sunday at WTK", {2026, 3, 8}, "WTK", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        at(c.day, {9, 0});
        session::state().ClientCodeAtStart = QString::fromLatin1(c.client);
        // The tick is decided while the new window opens, so the day and the client code have to
        // be set before this.
        open();
        EXPECT_EQ(w->chkStat->isChecked(), c.ticked);
    }
}

TEST_F(AssessmentPricingTest, TheRateMessageIsTypedOutThenBlankForATick) {
    const struct { const char* category; const char* message; } kMessages[] = {
        {"7", "Holiday Rate, Weekend Rate, and After 5PM Rate are activated."},
        {"6", "Holiday Rate and After 5PM Rate are activated."},
        {"5", "Holiday Rate And Weekend Rate are activated."},
        {"4", "Weekend Rate and After 5PM Rate are activated."},
        {"3", "Weekend Rate is activated."},
        {"2", "After 5PM Rate is activated."},
        {"1", "Holiday Rate is activated."},
        {"X", ""},
    };
    for (const auto& m : kMessages) EXPECT_EQ(assessment::rateMessage(m.category), QString::fromLatin1(m.message));

    surcharges();
    session::State& s = session::state();
    at({2026, 3, 4}, {18, 0});
    open();
    s.isAllowNewHemoStatRate = s.isAssesmentMarkUp = true;
    const QString message = "After 5PM Rate is activated.";
    // open() stopped the timer, so the text grows only by these calls: one character a tick, 28
    // ticks for the whole message.
    for (int i = 1; i <= message.size(); ++i) {
        w->Timer1_Timer();
        ASSERT_EQ(w->lblMessageRates->text(), message.left(i));
    }
    w->Timer1_Timer();
    EXPECT_EQ(w->lblMessageRates->text(), "");
    EXPECT_TRUE(w->lblMessageRates->isHidden());
    s.isAssesmentMarkUp = false;
    w->Timer1_Timer();
    EXPECT_TRUE(w->lblMessageRates->isHidden());
}

TEST_F(AssessmentPricingTest, ItemsArePricedByTheirRules) {
    at({2026, 3, 4}, {10, 0});
    session::State& s = session::state();
    open();
    // Exam rate: RateA, or RateG for the assessment rate class.
    line("LB", "LB20", "1");
    EXPECT_EQ(cell(1, 4), "250.00");
    key("N");
    s.IsAllowAssessmentRateG = true;
    line("XR", "2001", "1");
    EXPECT_EQ(cell(2, 4), "405.00");
    key("N");
    s.IsAllowAssessmentRateG = false;
    // A zero rate opens the Price for typing.
    key("LB");
    // line() would leave out the quantity here: it types one only when the cursor stands in column
    // 5, and a zero rate puts it in column 4.
    key("LB90");
    EXPECT_EQ(cell(3, 4), "0.00");
    EXPECT_EQ(cell(3, 8), "Y");
    EXPECT_EQ(w->grdTable->Col(), 4);
    key("120");
    // The amount is already there before the quantity is typed.
    EXPECT_EQ(cell(3, 6), "120.00");
    key("1");
    key("N");
    // Mark-up after five on an exam, with the stat switch of the exams on.
    surcharges();
    at({2026, 3, 4}, {18, 0});
    s.isAllowNewHemoStatRate = true;
    line("US", "3001", "1");
    EXPECT_EQ(cell(4, 4), "1440.00");   // 1200 and the after-five rate of 20
    key("N");
    s.isAllowNewHemoStatRate = false;
    // A service: RateA for a visit, marked up after five by the services' switch.
    s.isAssesmentMarkUp = true;
    line("HD", "HD001", "1");
    EXPECT_EQ(cell(5, 4), "4200.00");
    key("N");
    // The same service again is refused as an exam is.
    EXPECT_EQ(line("HD", "HD001"), QStringList{"Exam already selected."});
}

TEST_F(AssessmentPricingTest, ServicesOfAnAdmissionTakeTheirRoomsClassHAndJIncluded) {
    // Three different prices, so the one shown tells which rate column was read; room 301-A has to
    // lead to RateC.
    db.exec("update Build_File..tbCoOtherRevenue set RateC = 3800, RateH = 4100, RateJ = 4300 "
            "where OtherSectionID = 'HD' and OtherRevenueID = 'HD001'");
    db.exec("insert into Build_File..tbCoRoom (RoomID, RoomClassID, StationID) values ('H-1', 'H', '3NS'), ('J-1', 'J', '3NS')");
    session::state().CurrentHospNum = QStringLiteral("00012349");
    at({2026, 3, 4}, {10, 0});
    const struct { const char* room; const char* price; } kRooms[] = {{"301-A", "3800.00"}, {"H-1", "4100.00"}, {"J-1", "4300.00"}};
    for (const auto& r : kRooms) {
        SCOPED_TRACE(r.room);
        db.exec("update Patient_Data..tbPatient set RoomID = ? where IdNum = '245001'", {r.room});
        open("245001", "00012349");
        line("HD", "HD001", "1");
        EXPECT_EQ(cell(1, 4), r.price);
    }
}

} // namespace

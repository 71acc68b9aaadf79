/*
 * Checks how a typed charge slip number is turned into the unit's next one: numbers already held
 * in tbLabMaster are passed over, and the free one found is written to the counter in
 * tbKidneyChargeSlip. Refused input and a search that finds nothing must leave that counter at 58.
 * The small window that only displays a number is checked last.
 */
#include "charging/frmChargeSlipNo.h"
#include "charging/frmChargeSlipVerification.h"

#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

namespace {

struct SlipVerificationTest : ::testing::Test {
    testsupport::SessionDb db;
    SlipVerificationTest() {
        // The suffix completes the stored form: number 58 is held as C58K, so the seeded RefNum
        // values match only while it is K.
        session::state().ChargeslipSuffix = "K";
        session::state().SignedInEmployeeCode = "1001";
        db.exec("update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = 58 where CounterID = 'UNIT'");
        // 58 and 59 are held, 60 is free and 61 is held again, so the answer 60 shows that the
        // search stops at the first gap, not after the highest number.
        db.exec("insert into Laboratory..tbLabMaster (RefNum) values ('C58K'), ('C59K'), ('C61K')");
    }
    int nextSlip() { return db.scalar("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip").toInt(); }
};

TEST_F(SlipVerificationTest, TheNextFreeNumberBecomesTheUnitsNextSlip) {
    frmChargeSlipVerification w;
    w.txtChargeSlip->setText("58");
    ui::MsgBoxScript boxes;
    EXPECT_TRUE(w.VerifyChargeSlipNumber());
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Available Charge Slip Number : 60"});
    EXPECT_EQ(boxes.shown()[0].title, "Message");
    EXPECT_EQ(nextSlip(), 60);   // what the next posting takes
}

TEST_F(SlipVerificationTest, EmptyOrOddNumbersAreRefusedAndNothingIsStored) {
    for (const char* typed : {"", "5.8", "1/2", "58A"}) {
        SCOPED_TRACE(typed);
        frmChargeSlipVerification w;
        w.txtChargeSlip->setText(QString::fromLatin1(typed));
        ui::MsgBoxScript boxes;
        EXPECT_FALSE(w.VerifyChargeSlipNumber());
        EXPECT_EQ(testsupport::prompts(boxes), QStringList{"Invalid Chargeslip Number!"});
    }
    EXPECT_EQ(nextSlip(), 58);
}

TEST_F(SlipVerificationTest, ALongRunOfHeldNumbersEndsWithAMessage) {
    // Holds 100 to 1199, more than the 1000 numbers from 100 to 1099 that the message names, so
    // the search ends by its limit and not by reaching a free number.
    for (int n = 100; n < 1200; ++n) db.exec("insert into Laboratory..tbLabMaster (RefNum) values (?)", {QStringLiteral("C%1K").arg(n)});
    frmChargeSlipVerification w;
    w.txtChargeSlip->setText("100");
    ui::MsgBoxScript boxes;
    EXPECT_FALSE(w.VerifyChargeSlipNumber());
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{"No free charge slip number was found from 100 to 1099."});
    EXPECT_EQ(nextSlip(), 58);
}

TEST(ChargeSlipNo, ShowsTheNumberGiven) {
    frmChargeSlipNo w(QStringLiteral("1234"));
    EXPECT_EQ(w.windowTitle(), "Charge Slip");
    EXPECT_EQ(w.lblChargeSlip->text(), "1234");
}

} // namespace

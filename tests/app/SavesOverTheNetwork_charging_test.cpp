// The receivable entry's save on a shared server a network away (see SaveRoads.h):
// late charges to a stay chosen in the window, posted under one slip with the access
// validation and printed; a line left out is named whenever the window goes on as
// after the save, an earlier try found stored too.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "MainWindowFixture.h"
#include "SaveRoads.h"
#include "SlipsReadBack.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmPostReceivable.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/ModalAnswers.h"

// (Named: the test files of a folder are compiled together.)
namespace chargingovernetwork {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;

// ---------------------------------------------------------------------------
// Receivable entry: a one-line slip of late charges to the visit 246004B, Print/Save
// with the access validation

struct ReceivableOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmPostReceivable> w;
    QString lastPrinted;
    SaveRoad road;
    saveroads::StaySlips slips{db, QStringLiteral("246004B"), {}};
    QString storedSlip;   // the slip of the try found stored after a change

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.open = [this] {
            slips.mark();
            w = std::make_unique<frmPostReceivable>();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            // The stay searched by its number among the visits, and picked.
            {
                testsupport::RealMessageBoxes real;
                ModalAnswers picked;
                picked.drive(QStringLiteral("frmARPatients"), [](QWidget* picker) {
                    testsupport::click(testsupport::find<QPushButton>(picker, "cmdSelect"));
                });
                testsupport::click(w->optType[0]);
                testsupport::typeText(w->txtPxName, QStringLiteral("246004B"));
                testsupport::pressKey(w->txtPxName, Qt::Key_Return);
                ASSERT_TRUE(QTest::qWaitFor([&picked] { return picked.done(); }, 20000));
            }
            ASSERT_EQ(w->txtIDnum->text(), "246004B");
            w->txtDoctorID->setText(QStringLiteral("D0101"));
            // A line and one without a price: the posting leaves it out, and says so.
            charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N"),
                                                     chargetest::line("XR", "XR001", "1", "0", "0", "N")});
        };
        road.press = [this] { QTest::mouseClick(w->vkCommand1[5], Qt::LeftButton); };
        road.ask = validating("1002", "nurse2");
        road.tellSaved = [this](ModalAnswers& a) {
            a.click(QStringLiteral("These incomplete lines were not saved: XR XR001."), QStringLiteral("OK"));
            a.drive(QStringLiteral("Print ChargeSlip"), [this](QWidget* viewer) {
                // The slip printed is the one just stored (found stored too), never the one before.
                const QString slip = session::state().PostingReferenceNum;
                EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber where ChargeSlip = ? "
                                    "and IdNum = '246004B'", {slip}).toInt(), 1) << slip.toStdString();
                EXPECT_NE(slip, lastPrinted);
                lastPrinted = slip;
                viewer->close();
            });
        };
        road.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber where IdNum = '246004B'").toInt();
        };
        road.expectTyped = [this] {
            ASSERT_EQ(w->mshflexEntry->Rows(), 4) << "the lines and the empty row";
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "HD001");
            EXPECT_EQ(w->mshflexEntry->TextMatrix(2, 2), "XR001");
            EXPECT_TRUE(w->vkCommand1[5]->isEnabled()) << "the window stays usable";
        };
        road.expectSaved = [this] {
            EXPECT_EQ(w->mshflexEntry->Rows(), 2) << "the entries start over";
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "");
            EXPECT_EQ(w->txtIDnum->text(), "246004B") << "on the same stay";
        };
        road.close = [this] { QTest::mouseClick(w->vkCommand1[2], Qt::LeftButton); };
        road.ownQuestion = QStringLiteral("Are you sure to close this program?");
        road.ownButton = QStringLiteral("OK");
        road.drop = [this] { w.reset(); };
        road.entry = QStringLiteral("the charge slip");
        // HD001 x 1 (3,500.00) stored, XR001 left out as incomplete, then the lines changed: the
        // line left out stays on screen, and what the slip holds is never posted again.
        const auto hd003 = [this] {
            charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD003", "1", "1000", "1000", "N")});
        };
        road.changes = {
            {"a line added", hd003, "HD HD001 x 1 (3,500.00)", "XR XR001 x 1 (0.00); HD HD003 x 1 (1,000.00)",
             [this] { EXPECT_EQ(saveroads::onScreen(*w), (QStringList{"XR001 x 1 = 0", "HD003 x 1 = 1000"})); },
             [this] { slips.expect(storedSlip, {"HD001 x 1 = 3500.00"}, {"HD003 x 1 = 1000.00"}, "HD001", 0); }},
            {"a quantity raised",
             [this] {
                 w->mshflexEntry->setTextMatrix(1, 5, QStringLiteral("2"));
                 w->mshflexEntry->setTextMatrix(1, 7, QStringLiteral("7000"));
             },
             "HD HD001 x 1 (3,500.00)", "HD HD001 x 1 (3,500.00), the units you added to the 1 stored; XR XR001 x 1 (0.00)",
             [this] { EXPECT_EQ(saveroads::onScreen(*w), (QStringList{"HD001 x 1 = 3500", "XR001 x 1 = 0"})); },
             [this] { slips.expect(storedSlip, {"HD001 x 1 = 3500.00"}, {"HD001 x 1 = 3500.00"}, "HD001", 0); }},
            {"the line removed and another typed",
             [this, hd003] {
                 w->entry().DeleteRow(1);
                 hd003();
             },
             "HD HD001 x 1 (3,500.00), which you removed since: cancel it from the List of Charges Entered to take it back",
             "XR XR001 x 1 (0.00); HD HD003 x 1 (1,000.00)",
             [this] { EXPECT_EQ(saveroads::onScreen(*w), (QStringList{"XR001 x 1 = 0", "HD003 x 1 = 1000"})); },
             [this] { slips.expect(storedSlip, {"HD001 x 1 = 3500.00"}, {"HD003 x 1 = 1000.00"}, "HD001", 0); }},
        };
        saveroads::nameTheStoredSlip(road, slips, storedSlip, lastPrinted);
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(ReceivableOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// Print/Save: the bill's check, the validation, the posting's start (the stay's
// reads, its late charges and the row of its mark, with the slip's number), the
// writes and the stay's mark with the commit, the lists read again, and the slip's
// report (its tables together).
// A posting stored, then the read of its slip refused: told as stored on that slip,
// as Post Charge tells it, and printed again from the list by Re-print ChargeSlip.
TEST_F(ReceivableOverTheNetwork, ASlipUnreadAfterItsSaveIsToldAsStoredAndPrintsAgainFromTheList) {
    saveroads::slipUnreadAfterItsSave(*this, road, [this] { return w.get(); }, [](ModalAnswers& a) {
        a.click(QStringLiteral("These incomplete lines were not saved: XR XR001."), QStringLiteral("OK"));
    });
}

TEST_F(ReceivableOverTheNetwork, ASaveTakesAFewRoundTrips) {
    EXPECT_LE(roundTripsOfASave(road), saveroads::kSaveRoundTrips);
}

} // namespace chargingovernetwork

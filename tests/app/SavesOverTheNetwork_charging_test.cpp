// The receivable entry's save on a shared server a network away (see SaveRoads.h):
// late charges to a stay chosen in the window, posted under one slip with the access
// validation and printed; a line left out is named whenever the window goes on as
// after the save, an earlier try found stored too.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "MainWindowFixture.h"
#include "SaveRoads.h"
#include "SlipsReadBack.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmPostReceivable.h"
#include "ledger/frmReceivable.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/ModalAnswers.h"

// (Named: the test files of a folder are compiled together.)
namespace chargingovernetwork {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::Relay;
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

// A line removed from the middle of the grid after a save whose answer was lost,
// the line below it raised: nothing is charged twice (see saveroads::middleLineRemoved).
TEST_F(ReceivableOverTheNetwork, ALineRemovedFromTheMiddleAfterALostAnswerIsNeverChargedTwice) {
    saveroads::middleLineRemoved(
        *this, road, [this] { return w.get(); }, slips,
        {{chargetest::line("HD", "HD001", "1", "3500", "3500", "N"), chargetest::line("HD", "HD002", "1", "4000", "4000", "N"),
          chargetest::line("HD", "HD003", "1", "1000", "1000", "N")},
         "HD HD001 x 1 (3,500.00); HD HD002 x 1 (4,000.00), which you removed since: cancel it from the List of Charges "
         "Entered to take it back; HD HD003 x 1 (1,000.00)",
         "HD HD003 x 1 (1,000.00), the units you added to the 1 stored",
         {"HD001 x 1 = 3500.00", "HD002 x 1 = 4000.00", "HD003 x 1 = 1000.00"},
         {"HD003 x 1 = 1000.00"},
         [](ModalAnswers& a) { a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); }); }});
}

TEST_F(ReceivableOverTheNetwork, ASaveTakesAFewRoundTrips) {
    EXPECT_LE(roundTripsOfASave(road), saveroads::kSaveRoundTrips);
}

// ---------------------------------------------------------------------------
// The class-rate receivable entry (File > Receivable Entry) on a real display, driven
// by keys from the window system as a nurse drives it: a one-line slip of late charges
// to the visit 246004B, its commit's answer lost, Save again, then every question the
// window asks answered with its default key, Save again and the window closed. The
// stay's charges read back hold the line once.

namespace {

// Keys typed from outside the program, as the window system hands them over (fixed
// words only, nothing of the test's input). Returns once the window system has them.
void xdotool(const char* args) {
    [[maybe_unused]] const int rc = std::system((std::string("xdotool ") + args).c_str());
}

// The stay's charge rows and what they hold: "1 x 3500.00".
QString chargesOf(testsupport::TestDb& db, const char* idNum) {
    const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Amount), 0) as Total from "
                                      "Hemodialysis..tbKidneyCharges where IdNum = ?", {QLatin1String(idNum)});
    return QStringLiteral("%1 x %2").arg(rs.integer("N")).arg(rs.number("Total"), 0, 'f', 2);
}

} // namespace

struct ClassRateReceivableOnARealDisplay : SavesOverTheNetwork {
    QPointer<frmReceivable> w;
    QStringList said;   // every window shown, in order: its text or title

    void TearDown() override {
        saveroads::dropWindow(w);
        SavesOverTheNetwork::TearDown();
    }

    // Until nothing is asked any more: the access validation typed by keys (`arm` once
    // the user is typed, before the access code's Enter), and every other window
    // answered with its default key. (Answered from a timer: each window runs a loop
    // of its own.)
    void answerAsTheNurse(const std::function<void()>& arm = [] {}) {
        QPointer<QWidget> last;
        QElapsedTimer quiet;
        quiet.start();
        bool busy = false;
        QTimer nurse;
        QObject::connect(&nurse, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (busy || !modal || modal == w || modal == last || QApplication::activeWindow() != modal) return;
            busy = true;
            quiet.restart();
            last = modal;
            said << testsupport::modalText(modal);
            if (modal->objectName() == QLatin1String("frmTransaction_UserValidation")) {
                xdotool("type --delay 20 1002");
                xdotool("key Return");
                EXPECT_TRUE(QTest::qWaitFor(
                    [] {
                        return QApplication::focusWidget() &&
                               QApplication::focusWidget()->objectName() == QLatin1String("txtAccessCode");
                    },
                    5000))
                    << "the access code's box takes the keys";
                arm();
                xdotool("type --delay 20 nurse2");
            }
            xdotool("key Return");
            quiet.restart();
            busy = false;
        });
        nurse.start(50);
        while (quiet.elapsed() < 1500) QTest::qWait(50);
    }
    void press(const char* keys, const std::function<void()>& arm = [] {}) {
        ASSERT_TRUE(activate(w));
        xdotool(keys);
        answerAsTheNurse(arm);
    }
};

TEST_F(ClassRateReceivableOnARealDisplay, AStoredSaveIsStoredOnceToTheRoadsEndOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xdotool";
        GTEST_SKIP() << "a real display and xdotool";
    }
    w = new frmReceivable(MainWindowTest::w.get());
    w->show();   // (as the menu runs it, modal)
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers picked;
        picked.drive(QStringLiteral("frmARPatients"),
                     [](QWidget* picker) { testsupport::click(testsupport::find<QPushButton>(picker, "cmdSelect")); });
        testsupport::click(w->optType[0]);
        w->txtSname->setText(QStringLiteral("246004B"));
        testsupport::pressKey(w->txtSname, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&picked] { return picked.done(); }, 20000));
    }
    ASSERT_EQ(w->txtIDnum->text(), "246004B");
    charging::appendLines(*w->grdTable, {chargetest::line("HD", "HD001", "1", "3500", "3500")}, w->entry().columns());
    const QString before = chargesOf(db, "246004B");
    testsupport::RealMessageBoxes real;

    // Save (Alt+S), its commit's answer lost while the server cannot be asked.
    press("key alt+s", [this] {
        relay().cutAtNextCommit(Relay::Cut::AfterCommit);
        relay().holdOff();
    });
    relay().letIn();
    ASSERT_TRUE(said.contains(db::outcomeUnknownMessage())) << said.join(" | ").toStdString();
    said.clear();
    // Save again, the server a slow network away (its wait shows its window, and the keys
    // typed meanwhile are held for the window): found stored, and every question after it
    // answered with its default key.
    relay().setDelay(std::chrono::milliseconds(400));
    if (w && w->isVisible()) press("key alt+s");
    relay().setDelay(std::chrono::milliseconds(0));
    const QString second = chargesOf(db, "246004B");
    EXPECT_TRUE(said.contains(db::earlierSaveStoredMessage())) << said.join(" | ").toStdString();
    for (const QString& text : std::as_const(said))
        EXPECT_FALSE(text.contains(QLatin1String("will be lost"))) << "told it is stored, asked to lose it: " << text.toStdString();
    // Save again, and the window closed as its close button does, as the nurse goes on.
    if (w && w->isVisible()) press("key alt+s");
    if (w && w->isVisible()) {
        ASSERT_TRUE(activate(w));
        QTest::mouseClick(w->cmdClose, Qt::LeftButton);
        answerAsTheNurse();
    }
    const QString end = chargesOf(db, "246004B");
    std::cout << "Receivable Entry | rows before, after the second press, after the road's end: " << before.toStdString()
              << " | " << second.toStdString() << " | " << end.toStdString() << "\nShown: " << said.join(" | ").toStdString()
              << std::endl;
    const int rowsBefore = before.section(QLatin1Char(' '), 0, 0).toInt();
    const double moneyBefore = before.section(QLatin1Char(' '), 2, 2).toDouble();
    EXPECT_EQ(second, QStringLiteral("%1 x %2").arg(rowsBefore + 1).arg(moneyBefore + 3500, 0, 'f', 2)) << "stored once";
    EXPECT_EQ(end, second) << "nothing charged twice to the road's end";
    EXPECT_FALSE(w && w->isVisible()) << "the window closed";
}

} // namespace chargingovernetwork

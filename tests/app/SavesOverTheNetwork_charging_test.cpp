// The receivable entry's save on a shared server a network away (see SaveRoads.h):
// late charges to a stay chosen in the window, posted under one slip with the access
// validation and printed; a line left out is named whenever the window goes on as
// after the save, an earlier try found stored too.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "MainWindowFixture.h"
#include "SaveRoads.h"
#include "SlipsReadBack.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "charging/frmPostReceivable.h"
#include "ledger/frmReceivable.h"
#include "requests/frmRequestEntry.h"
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

    // Another stay typed and picked, `told` answered at the choice.
    void chooseStay(const QString& idNum, const QString& told) {
        testsupport::RealMessageBoxes real;
        ModalAnswers chosen;
        chosen.drive(QStringLiteral("frmARPatients"),
                     [](QWidget* picker) { testsupport::click(testsupport::find<QPushButton>(picker, "cmdSelect")); });
        chosen.click(told, QStringLiteral("OK"));
        w->txtPxName->setText(idNum);
        testsupport::pressKey(w->txtPxName, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([&chosen] { return chosen.done(); }, 20000)) << chosen.answered().join(" | ").toStdString();
    }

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
// Each window that posts charges or requests, on a real display, driven by keys from
// the window system as a nurse drives it: one line typed, Save, its commit's answer
// lost; Save again, then every question the window
// asks answered with its default key, Save again and the window closed by its close
// button. The rows read back hold the line once, and the window has closed.

namespace {

// Keys typed from outside the program, as the window system hands them over (fixed
// words only, nothing of the test's input). Returns once the window system has them.
void xdotool(const char* args) {
    [[maybe_unused]] const int rc = std::system((std::string("xdotool ") + args).c_str());
}

// What a stay was charged, its charge lines of every kind: "1 x 3500.00".
QString chargesOf(testsupport::TestDb& db, const char* idNum) {
    const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Amount), 0) as Total from "
                                      "Hemodialysis..vwKidneyChargeLines where IdNum = ?", {QLatin1String(idNum)});
    return QStringLiteral("%1 x %2").arg(rs.integer("N")).arg(rs.number("Total"), 0, 'f', 2);
}

} // namespace

struct RoadsEndOnARealDisplay : SavesOverTheNetwork {
    QPointer<QWidget> w;
    QStringList said;   // every window shown, in order: its text or title

    void TearDown() override {
        saveroads::dropWindow(w);
        SavesOverTheNetwork::TearDown();
    }

    // Until nothing is asked any more: an access validation typed by keys (`arm` once
    // the user is typed, before the access code's Enter), a slip's viewer closed by its
    // close box, and every other window answered with its default key. (Answered from
    // a timer: each window runs a loop of its own.)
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
            last = modal;
            said << testsupport::modalText(modal);
            const QString name = modal->objectName();
            if (name == QLatin1String("frmReportviewer")) {
                modal->close();
            } else {
                if (name == QLatin1String("frmTransaction_UserValidation") || name == QLatin1String("frmUserValidation")) {
                    // The codes by keys; the last Enter given here, so that the cut is armed
                    // once the validation has written its own log and only the save is left.
                    xdotool("type --delay 20 1002");
                    xdotool("key Return");
                    auto* code = testsupport::find<QLineEdit>(modal, "txtAccessCode");
                    EXPECT_TRUE(QTest::qWaitFor([code] { return QApplication::focusWidget() == code; }, 5000))
                        << "the access code's box takes the keys";
                    xdotool("type --delay 20 nurse2");
                    EXPECT_TRUE(QTest::qWaitFor([code] { return code->text().size() == 6; }, 5000));
                    testsupport::pressKey(code, Qt::Key_Return);
                    arm();
                } else {
                    xdotool("key Return");
                }
            }
            quiet.restart();
            busy = false;
        });
        nurse.start(50);
        while (quiet.elapsed() < 800) QTest::qWait(50);
    }
    void press(const char* keys, const std::function<void()>& arm = [] {}) {
        if (!w || !w->isVisible()) return;
        ASSERT_TRUE(activate(w));
        xdotool(keys);
        answerAsTheNurse(arm);
    }
};

TEST_F(RoadsEndOnARealDisplay, AStoredSaveIsStoredOnceToTheRoadsEndOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xdotool";
        GTEST_SKIP() << "a real display and xdotool";
    }
    const struct {
        const char* window;
        std::function<QWidget*()> open;   // shown, its line typed
        const char* save;                 // the keys of its Save
        const char* close;                // its close button
        std::function<QString()> rows;    // "rows x money"
        double added;                     // what the line adds
    } kWindows[] = {
        {"Receivable Entry (File > Receivable Entry)",
         [this] {
             auto* r = new frmReceivable(MainWindowTest::w.get());
             r->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(r));
             saveroads::pickStay(r->txtSname, r->optType[0], QStringLiteral("246004B"));
             charging::appendLines(*r->grdTable, {chargetest::line("HD", "HD001", "1", "3500", "3500")},
                                   r->entry().columns());
             return r;
         },
         "key alt+s", "cmdClose", [this] { return chargesOf(db, "246004B"); }, 3500},
        {"Receivable Entry (the older window)",
         [this] {
             auto* r = new frmPostReceivable(MainWindowTest::w.get());
             r->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(r));
             saveroads::pickStay(r->txtPxName, r->optType[0], QStringLiteral("246004B"));
             r->txtDoctorID->setText(QStringLiteral("D0101"));
             charging::appendLines(*r->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N")});
             return r;
         },
         "key alt+s", "vkCommand1(2)", [this] { return chargesOf(db, "246004B"); }, 3500},
        {"Post Charge",
         [this] {
             chargeTheVisit();
             auto* c = new frmCharge(QStringLiteral("O"), QStringLiteral("240101B"), MainWindowTest::w.get());
             c->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(c));
             charging::appendLines(*c->mshflexEntry, {chargetest::line("CS", "21004", "3", "640", "1920", "N")});
             return c;
         },
         "key alt+s", "vkCommand1(2)", [this] { return chargesOf(db, "240101B"); }, 1920},
        {"Central Supply Request Entry",
         [this] {
             session::State& s = session::state();
             s.UnitStationID = QStringLiteral("HD");
             s.RequestRevenueID = QStringLiteral("HD");
             s.AllowZeroOnHand = QStringLiteral("True");
             s.AllowPrintRequestForm = false;
             auto* r = new requests::frmCSREntry({QStringLiteral("00012345"), QStringLiteral("240101B")},
                                                 MainWindowTest::w.get());
             r->show();
             EXPECT_TRUE(QTest::qWaitForWindowExposed(r));
             const QStringList line{"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", "ON A REAL DISPLAY"};
             for (int c = 0; c < line.size(); ++c) r->mshflexEntry->setTextMatrix(1, c + 1, line[c]);
             return r;
         },
         "key alt+s", "vkcmdClose",
         [this] {
             const db::Recordset rs = db.query("select count(*) as N, coalesce(sum(Amount), 0) as Total from "
                                               "Hemodialysis..tbhemodialysisLogbook where IdNum = '240101B' and "
                                               "Remarks = 'ON A REAL DISPLAY'");
             return QStringLiteral("%1 x %2").arg(rs.integer("N")).arg(rs.number("Total"), 0, 'f', 2);
         },
         160},
    };
    QStringList table;
    for (const auto& k : kWindows) {
        SCOPED_TRACE(k.window);
        said.clear();
        w = k.open();
        ASSERT_FALSE(HasFatalFailure());
        const QString before = k.rows();
        testsupport::RealMessageBoxes real;
        // Save, its commit's answer lost while the server cannot be asked.
        press(k.save, [this] {
            relay().cutAtNextCommit(Relay::Cut::AfterCommit);
            relay().holdOff();
        });
        relay().letIn();
        ASSERT_TRUE(said.contains(db::outcomeUnknownMessage())) << said.join(" | ").toStdString();
        said.clear();
        // Save again: found stored.
        press(k.save);
        const QString second = k.rows();
        const QStringList shownAgain = said;
        EXPECT_TRUE(said.contains(db::earlierSaveStoredMessage())) << said.join(" | ").toStdString();
        // Save again, and the window closed by its close button, as the nurse goes on.
        press(k.save);
        if (w && w->isVisible()) {
            ASSERT_TRUE(activate(w));
            QAbstractButton* close = w->findChild<QAbstractButton*>(QLatin1String(k.close));
            QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton); });
            answerAsTheNurse();
        }
        const QString end = k.rows();
        for (const QString& text : std::as_const(said))
            EXPECT_FALSE(text.contains(QLatin1String("will be lost")))
                << "told it is stored, asked to lose it: " << text.toStdString();
        table << QStringLiteral("%1 | %2 | %3 | %4").arg(QLatin1String(k.window), before, second, end);
        const int rowsBefore = before.section(QLatin1Char(' '), 0, 0).toInt();
        const double moneyBefore = before.section(QLatin1Char(' '), 2, 2).toDouble();
        EXPECT_EQ(second, QStringLiteral("%1 x %2").arg(rowsBefore + 1).arg(moneyBefore + k.added, 0, 'f', 2))
            << "stored once; shown at the second press: " << shownAgain.join(" | ").toStdString();
        EXPECT_EQ(end, second) << "nothing charged twice to the road's end";
        EXPECT_FALSE(w && w->isVisible()) << "the window closed";
        saveroads::dropWindow(w);
    }
    std::cout << "Window | rows x money before | after the second press | after the road's end\n  "
              << table.join(QStringLiteral("\n  ")).toStdString() << std::endl;
}

// Another stay chosen after a save whose answer was lost, the lines kept on screen
// for it: the road of the first stay ends there. Its save is asked after and told;
// what its slip holds leaves the screen and is never posted to the other stay; the
// other stay's save, its answer lost too and found stored after a line was added,
// names only its own slip. Each slip read back once, as typed.
TEST_F(ReceivableOverTheNetwork, AnotherStayChosenEndsTheRoadAndItsLostAnswerNamesOnlyItsOwnSlip) {
    saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QStringList first = slips.since();
    ASSERT_EQ(first.size(), 1);
    const QString a = first.front();
    const auto printed = [](ModalAnswers& answers) {
        answers.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
    };
    saveroads::StaySlips otherStay{db, QStringLiteral("246006B"), {}};
    otherStay.mark();
    chooseStay(QStringLiteral("246006B"),
               db::earlierSaveStoredSplitMessage(QStringLiteral("charge slip %1: HD HD001 x 1 (3,500.00)").arg(a),
                                                 QStringLiteral("XR XR001 x 1 (0.00)")));
    ASSERT_EQ(w->txtIDnum->text(), "246006B");
    EXPECT_EQ(saveroads::onScreen(*w), QStringList{"XR001 x 1 = 0"}) << "what the slip holds left the screen";
    // A line for the other stay, its save's answer lost too; a line added, and Save again.
    charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD003", "1", "1000", "1000", "N")});
    QStringList shown = save(road, told(db::outcomeUnknownMessage(), road), [this] {
        relay().cutAtNextCommit(Relay::Cut::AfterCommit);
        relay().holdOff();
    });
    EXPECT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
    relay().letIn();
    const QStringList other = otherStay.since();
    ASSERT_EQ(other.size(), 1) << other.join(" | ").toStdString();
    const QString b = other.front();
    charging::appendLines(*w->mshflexEntry, {chargetest::line("HD", "HD001", "1", "3500", "3500", "N")});
    const QString words = db::earlierSaveStoredSplitMessage(QStringLiteral("charge slip %1: HD HD003 x 1 (1,000.00)").arg(b),
                                                            QStringLiteral("XR XR001 x 1 (0.00); HD HD001 x 1 (3,500.00)"));
    shown = save(road, [&](ModalAnswers& answers) {
        answers.click(words, QStringLiteral("OK"));
        printed(answers);
    });
    EXPECT_TRUE(shown.contains(words)) << "only this stay's slip: " << shown.join(" | ").toStdString();
    save(road, [&](ModalAnswers& answers) {
        answers.click(QStringLiteral("These incomplete lines were not saved: XR XR001."), QStringLiteral("OK"));
        printed(answers);
    });
    EXPECT_EQ(slips.since(), QStringList{a}) << "nothing more on the first stay";
    EXPECT_EQ(slips.lines(a), QStringList{"HD001 x 1 = 3500.00"});
    const QStringList all = otherStay.since();
    ASSERT_EQ(all.size(), 2) << all.join(" | ").toStdString();
    EXPECT_EQ(otherStay.lines(b), QStringList{"HD003 x 1 = 1000.00"});
    EXPECT_EQ(otherStay.lines(all[all.front() == b ? 1 : 0]), QStringList{"HD001 x 1 = 3500.00"});
    road.drop();
}

// Another stay chosen after a save cut before its commit reached the server: told
// at the choice that it is not stored, the lines stay, and Save posts them once, to
// the stay chosen; nothing on the first.
TEST_F(ReceivableOverTheNetwork, AnotherStayChosenOverASaveNotStoredKeepsTheLinesForIt) {
    saveInDoubt(road, Relay::Cut::BeforeCommit);
    if (HasFatalFailure()) return;
    saveroads::StaySlips otherStay{db, QStringLiteral("246006B"), {}};
    otherStay.mark();
    chooseStay(QStringLiteral("246006B"), QStringLiteral("The charge slip, whose save's answer was lost, did not reach "
                                                         "the database: it is not stored. What is on screen is not saved "
                                                         "yet."));
    ASSERT_EQ(w->txtIDnum->text(), "246006B");
    EXPECT_EQ(saveroads::onScreen(*w), (QStringList{"HD001 x 1 = 3500", "XR001 x 1 = 0"}));
    save(road, [](ModalAnswers& answers) {
        answers.click(QStringLiteral("These incomplete lines were not saved: XR XR001."), QStringLiteral("OK"));
        answers.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
    });
    EXPECT_TRUE(slips.since().isEmpty()) << "nothing on the first stay";
    const QStringList posted = otherStay.since();
    ASSERT_EQ(posted.size(), 1) << posted.join(" | ").toStdString();
    EXPECT_EQ(otherStay.lines(posted.front()), QStringList{"HD001 x 1 = 3500.00"});
    road.drop();
}

} // namespace chargingovernetwork

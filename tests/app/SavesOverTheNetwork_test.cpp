// Windows' saves on a shared server a network away (see SaveRoads.h): the connection
// cut at the save's commit, after the server committed (its answer lost on the way
// back) and before the commit reached it, and what comes between such a save and its
// next try. Each save is read back (stored once, or not at all), and the window is
// looked at and listened to: as after its save when the save went through, with the
// typed work still there when it did not. And a save and a search that wait on the
// server (a network gone silent, another workstation's lock): the wait is shown, the
// program answers, and the nurse may stop it.
#include <QCheckBox>
#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <atomic>
#include <thread>

#include "MainWindowFixture.h"
#include "app/Startup.h"
#include "NewPerson.h"
#include "assessment/AssessmentPricing.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "patients/RegistrationRequest.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmRegistration.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Error.h"
#include "platform/text/Format.h"
#include "platform/text/Money.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitGate.h"
#include "requests/frmReturn.h"
#include "session/Session.h"
#include "SaveRoads.h"
#include "SlipsReadBack.h"
#include "support/ModalAnswers.h"
#include "support/SessionOverRelay.h"
#include "workspace/frmFinal.h"

// (Named: the test files of a folder are compiled together.)
namespace overthenetwork {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;
using testsupport::Relay;

// The title of the window of a wait for the server that lasts.
const QString kWaitTitle = QStringLiteral("Waiting for an answer from the database server");

// ---------------------------------------------------------------------------
// Vital signs in the nurse's workspace, on the visit 240102B

struct VitalSignsOverTheNetwork : SavesOverTheNetwork {
    QPointer<frmFinal> ws;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        vitalSignsOnTheVisit(road, ws);
        road.entry = QStringLiteral("the vital signs");
        road.expectTyped = [this] {
            EXPECT_EQ(ws->mskBloodP->displayText(), "130/080");
            EXPECT_EQ(ws->mskTemp->displayText(), "37.10");
        };
        road.expectSaved = [this] {
            EXPECT_EQ(ws->mskBloodP->displayText(), "   /   ") << "the boxes are emptied after the save";
            EXPECT_EQ(ws->mshflexProcessed3->TextMatrix(1, 2), "130/080") << "the saved signs head the list";
        };
        // The workspace has no close box, and Escape does nothing: its Exit closes it.
        road.close = [this] { QTest::mouseClick(ws->cmdVitalExit[0], Qt::LeftButton); };
        road.ownQuestion = QStringLiteral("Do you want to cancel?");
        // Changed after the save in doubt: the set the stored try wrote is changed by the next save, never a second set.
        const QString stored = QStringLiteral("the vital signs blood pressure 130/080, temperature 37.10");
        road.changes = {
            {"the temperature changed", [this] { changeVitalSigns({{ws->mskTemp, "3720"}}); }, stored,
             QStringLiteral("temperature 37.20, to change that set of vital signs"),
             [this] { expectVitalSignsLeft("130/080", "37.20", ""); },
             [this] { expectOneSetChangedTo("130/080", "37.20", ""); }},
            {"the blood pressure changed and a pulse rate typed",
             [this] { changeVitalSigns({{ws->mskBloodP, "140090"}, {ws->txtPulserate, "88"}}); }, stored,
             QStringLiteral("blood pressure 140/090, pulse rate 88, to change that set of vital signs"),
             [this] { expectVitalSignsLeft("140/090", "37.10", "88"); },
             [this] { expectOneSetChangedTo("140/090", "37.10", "88"); }},
        };
        road.drop = [this] {
            if (!ws) return;   // closed by another employee's sign-in
            // What a refusal left typed goes, as a nurse empties the boxes.
            ws->mskBloodP->clear();
            ws->mskTemp->clear();
            // And on to another tab: the next Alt+L comes back to the blood pressure.
            ws->tabSSTab1->setCurrentIndex(0);
        };
    }
    void TearDown() override {
        if (ws) {
            ui::forgetTypedWork(ws);
            ws->Unload();
        }
        SavesOverTheNetwork::TearDown();
    }

    // The sets of the visit with these values, by the nurse.
    int sets(const QString& bloodPressure, const QString& temperature, const QString& pulseRate) {
        return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B' and BloodPressure = ? "
                         "and Temperature = ? and coalesce(PulseRate, '') = ? and UserID = '1001'",
                         {bloodPressure, temperature, pulseRate})
            .toInt();
    }
    int allSets() { return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B'").toInt(); }

    // What was stored before the change, and the change typed as the nurse types over each box.
    int setsBefore = 0, storedBefore = 0;
    void changeVitalSigns(const std::vector<std::pair<QLineEdit*, const char*>>& typed) {
        setsBefore = allSets();
        storedBefore = sets("130/080", "37.10", "");
        for (const auto& [box, keys] : typed) {
            QTest::mouseClick(box, Qt::LeftButton);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QLatin1String(keys));
            QTest::keyClick(box, Qt::Key_Return);
        }
    }
    void expectVitalSignsLeft(const char* bloodPressure, const char* temperature, const char* pulseRate) {
        EXPECT_EQ(ws->mskBloodP->displayText(), bloodPressure);
        EXPECT_EQ(ws->mskTemp->displayText(), temperature);
        EXPECT_EQ(ws->txtPulserate->text(), pulseRate);
        EXPECT_TRUE(listed("130/080", "37.10")) << "the stored set is listed";
        EXPECT_EQ(sets("130/080", "37.10", ""), storedBefore) << "the stored set, not changed yet";
    }
    // The set the stored try wrote holds what was typed: no second set.
    void expectOneSetChangedTo(const char* bloodPressure, const char* temperature, const char* pulseRate) {
        EXPECT_EQ(allSets(), setsBefore) << "never a second set";
        EXPECT_EQ(sets("130/080", "37.10", ""), storedBefore - 1) << "the stored set was changed";
        EXPECT_EQ(sets(bloodPressure, temperature, pulseRate), 1);
        EXPECT_EQ(ws->mskBloodP->displayText(), "   /   ") << "the boxes are emptied after the save";
        EXPECT_TRUE(listed(bloodPressure, temperature)) << "the changed set is listed";
    }
    // A set the list shows (sets saved within one second, as on the tests' clock, come in any order).
    bool listed(const QString& bloodPressure, const QString& temperature) {
        const ui::FlexGrid& g = *ws->mshflexProcessed3;
        for (int row = 1; row < g.Rows(); ++row)
            if (g.TextMatrix(row, 2) == bloodPressure && g.TextMatrix(row, 3).trimmed() == temperature) return true;
        return false;
    }
};

// The set a stored try wrote, changed or removed on another workstation after the
// nurse's change was left to change it: her Save is refused in words and adds no
// second set; Save again stores what she typed as a set of its own.
TEST_F(VitalSignsOverTheNetwork, ASetChangedOrRemovedElsewhereSinceItWasStoredIsToldNeverASecondSet) {
    const struct {
        const char* why;
        const char* meanwhile;
    } kCases[] = {
        {"changed on another workstation",
         "update Station..tbNurseVitalSigns set Temperature = '38.00' where IdNum = '240102B' and "
         "BloodPressure = '130/080' and Temperature = '37.10'"},
        {"removed on another workstation",
         "delete from Station..tbNurseVitalSigns where IdNum = '240102B' and BloodPressure = '130/080' and "
         "Temperature = '37.10'"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFailure()) return;
        const SaveRoad::Change& c = road.changes[0];   // the temperature changed to 37.20
        c.make();
        const QString words = db::earlierSaveStoredSplitMessage(c.stored, c.left);
        QStringList shown = save(road, [&words](ModalAnswers& a) { a.click(words, QStringLiteral("OK")); });
        ASSERT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
        db.exec(QString::fromLatin1(k.meanwhile));
        const int meanwhile = allSets();
        const int typedBefore = sets("130/080", "37.20", "");
        const QString refusal = QStringLiteral(", which your earlier save stored, was changed or removed on another "
                                               "workstation since: nothing was saved, and no second one was added.");
        shown = save(road, [&refusal](ModalAnswers& a) { a.click(refusal, QStringLiteral("OK")); });
        EXPECT_TRUE(shown.join(' ').contains(refusal)) << shown.join(" | ").toStdString();
        EXPECT_EQ(allSets(), meanwhile) << "nothing written, no second set";
        EXPECT_EQ(ws->mskTemp->displayText(), "37.20") << "what was typed stays";
        save(road, road.tellSaved);
        EXPECT_EQ(allSets(), meanwhile + 1) << "Save again: a set of its own";
        EXPECT_EQ(sets("130/080", "37.20", ""), typedBefore + 1);
        road.drop();
    }
}

TEST_F(VitalSignsOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// The workspace closed over a save of vital signs in doubt while the server is away
// (its question says that nobody can tell yet), and the program ended later, by its
// close box: before it goes, the server is asked again and the nurse is told what
// became of the vital signs, naming them. Nothing is left to ask after.
TEST_F(VitalSignsOverTheNetwork, TheProgramsEndTellsWhatBecameOfASaveClosedInDoubt) {
    {
        ui::MsgBoxScript earlier;   // what earlier tests of this run left to ask
        session::tellSavesInDoubt();
    }
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    relay().holdOff();
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        answers.drive(QStringLiteral("may or may not have reached the database"), &SavesOverTheNetwork::answerClosing);
        road.close();
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000));
        ModalAnswers none(1000);   // and nothing more once it has closed
        QTest::qWait(100);
    }
    relay().letIn();
    EXPECT_FALSE(ws->isVisible());
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        answers.drive(QStringLiteral("did reach the database: it is stored."), [](QWidget* box) {
            EXPECT_EQ(testsupport::modalText(box),
                      "The vital signs, whose save's answer was lost, did reach the database: it is stored.");
            SavesOverTheNetwork::answerClosing(box);
        });
        QTimer::singleShot(0, w.get(), [this] { w->windowHandle()->close(); });
        app::runToTheEnd();
        EXPECT_TRUE(answers.done()) << answers.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(road.rows(), before + 1);
    ui::MsgBoxScript none;
    session::tellSavesInDoubt();
    EXPECT_TRUE(none.shown().empty()) << "nothing is left to ask";
}

// The program's end (the desktop session's, which asks as the close box does) with
// the workspace still open over a save of vital signs in doubt: the question that
// closes the windows asks the database first and says what became of the save,
// naming it, with "will be lost" only where nothing was stored; stored as it is on
// screen, the nurse is told so and asked nothing. The server away, nobody can say
// yet: the end asks again as the program goes. Nothing is told twice.
TEST_F(VitalSignsOverTheNetwork, TheProgramsEndOverAnOpenSaveInDoubtSaysWhatBecameOfIt) {
    {
        ui::MsgBoxScript earlier;   // what earlier tests of this run left to ask
        session::tellSavesInDoubt();
    }
    const QString kClosing = QStringLiteral("The program is closing");
    const QString kStored = QStringLiteral("did reach the database: it is stored.");
    const struct {
        const char* why;
        Relay::Cut cut;
        bool serverBack;
        const char* said;   // in the question, or in a box of its own where nothing is asked
        bool asked;
        bool lost;
    } kCases[] = {
        {"committed", Relay::Cut::AfterCommit, true, "did reach the database: it is stored.", false, false},
        {"not committed", Relay::Cut::BeforeCommit, true, "did not reach the database: it is not stored.", true, true},
        {"committed, the server away", Relay::Cut::AfterCommit, false, "may or may not have reached the database",
         true, false},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        const int before = saveInDoubt(road, k.cut);
        ASSERT_FALSE(HasFailure());
        if (!k.serverBack) relay().holdOff();
        {
            testsupport::RealMessageBoxes real;
            ModalAnswers answers;
            answers.drive(k.asked ? kClosing : QString::fromLatin1(k.said), [&k](QWidget* box) {
                const QString text = testsupport::modalText(box);
                EXPECT_TRUE(text.contains(QLatin1String(k.said))) << text.toStdString();
                EXPECT_TRUE(text.contains(QLatin1String("The vital signs, whose save's answer was lost")))
                    << text.toStdString();
                EXPECT_EQ(text.contains(QLatin1String("will be lost")), k.lost) << text.toStdString();
                SavesOverTheNetwork::answerClosing(box);
            });
            EXPECT_TRUE(w->sessionMayEnd([] { return true; }));
            EXPECT_TRUE(answers.done()) << answers.answered().join(" | ").toStdString();
        }
        relay().letIn();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !ws; }, 5000)) << "the workspace closed and went";
        {
            // As the program goes: what nobody could say at its question is asked again.
            testsupport::RealMessageBoxes real;
            ModalAnswers answers;
            if (!k.serverBack) answers.drive(kStored, &SavesOverTheNetwork::answerClosing);
            session::tellSavesInDoubt();
            EXPECT_TRUE(answers.done()) << answers.answered().join(" | ").toStdString();
        }
        ui::MsgBoxScript none;
        session::tellSavesInDoubt();
        EXPECT_TRUE(none.shown().empty()) << "nothing is left to ask";
        EXPECT_EQ(road.rows(), before + (k.cut == Relay::Cut::AfterCommit ? 1 : 0));
    }
}

// A save that waits on the server: behind another workstation's lock on the table,
// or on a network gone silent. After about a second a window says that the program
// waits and for how long, and the program answers meanwhile: Escape pressed in it is
// handled at once (it says that the connection stops). The wait then ends in words:
// behind the lock at once, the server having stopped the save; on the silent link
// once the server has had its moment to answer, as a lost server. Nothing is saved,
// the typed work stays, and the next Save stores it once. A lock released during
// the wait lets the save go through in sight, and so does the lock of a workstation
// whose save was cut by its network going silent: the server ends that session
// after the settings' time inside a transaction (shortened here), never leaving
// the table held until the statement's time-out.
TEST_F(VitalSignsOverTheNetwork, ASaveThatWaitsIsShownAndEndsInWordsWhenTheNurseStopsIt) {
    const struct {
        const char* why;
        bool silent;
        bool stop;         // else the other workstation's lock goes during the wait
        bool otherCut;     // the other workstation's network goes silent inside its transaction
        QString told;      // empty: the save went through
        qint64 withinMs;   // from the key (or the lock's end) to the end of the wait
    } kCases[] = {
        {"behind another workstation's lock, stopped", false, true, false, db::waitStoppedMessage(), 1000},
        {"behind another workstation's lock, which goes", false, false, false, {}, 1000},
        {"on a network gone silent, stopped", true, true, false, db::serverUnreachableMessage(), 2700},
        {"behind a workstation cut off inside its transaction", false, false, true, {}, 3500},
    };
    constexpr int kCutSessionEndsAfterSeconds = 2;
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        road.open();
        if (HasFatalFailure()) return;
        const int before = road.rows();
        std::optional<testsupport::Relay> otherNetwork;
        std::unique_ptr<db::Connection> other;   // another workstation's, holding the table
        QElapsedTimer clock;
        QElapsedTimer locked;   // since before the server held the other's session idle inside its lock
        qint64 shownAtMs = -1, actedAtMs = -1, endedAtMs = -1, endedSinceLockedMs = -1;
        QString waiting, stopping;
        const auto arm = [&] {
            if (k.silent) {
                relay().goSilent();
            } else {
                db::Settings at = db.settings();
                if (k.otherCut) {
                    otherNetwork.emplace();
                    at = otherNetwork->settings(db);
                    at.idleInTransactionSeconds = kCutSessionEndsAfterSeconds;
                }
                other = db::Connection::open(at);
                other->begin();
                locked.start();
                other->exec("lock table Station..tbNurseVitalSigns in exclusive mode");
                if (otherNetwork) otherNetwork->goSilent();
            }
            clock.start();
        };
        const auto answer = [&](ModalAnswers& a) {
            a.drive(kWaitTitle, [&](QWidget* wait) {
                shownAtMs = clock.elapsed();
                auto* label = testsupport::find<QLabel>(wait, "lblWaiting");
                waiting = label->text();
                actedAtMs = clock.elapsed();
                if (k.stop) {
                    QTest::keyClick(wait, Qt::Key_Escape);
                    stopping = label->text();
                } else if (k.otherCut) {
                    // Nothing to do but wait; stopped if the lock outlasts its bound.
                    QTimer::singleShot(10000, wait, [wait] { QTest::keyClick(wait, Qt::Key_Escape); });
                } else {
                    // The other workstation's transaction ends (off this thread: its
                    // own connection's work, not this program's).
                    std::thread([&other] { other->rollback(); }).join();
                }
            });
            if (!k.told.isEmpty())
                a.drive(k.told, [&](QWidget* box) {
                    endedAtMs = clock.elapsed();
                    QTest::keyClick(box, Qt::Key_Return);   // its OK
                });
        };
        save(road, answer, arm);
        if (k.told.isEmpty()) {
            endedAtMs = clock.elapsed();
            endedSinceLockedMs = locked.elapsed();
        }
        if (otherNetwork) {
            otherNetwork.reset();   // its link closed: nothing is left to roll back
            other.reset();
        }
        if (other) other->rollback();

        EXPECT_GE(shownAtMs, 1000) << "a wait is shown after about a second";
        EXPECT_LT(shownAtMs, 1500);
        EXPECT_TRUE(waiting.startsWith("The database server has not answered for 1 s.")) << waiting.toStdString();
        if (k.stop) {
            EXPECT_TRUE(stopping.startsWith("Stopping (Escape, pressed in this window):"))
                << "the key was handled at once, and the window says which: " << stopping.toStdString();
        }
        EXPECT_LT(endedAtMs - actedAtMs, k.withinMs);
        if (k.silent) {
            EXPECT_GE(endedAtMs - actedAtMs, 2000) << "the server had its moment to answer";
        }
        if (k.otherCut) {
            EXPECT_GE(endedSinceLockedMs, kCutSessionEndsAfterSeconds * 1000) << "the lock held until its session ended";
        }
        if (!k.told.isEmpty()) {
            EXPECT_EQ(road.rows(), before) << "nothing was saved";
            road.expectTyped();
            if (k.silent) {
                network.reset();   // the network is back (a new one)
                network.emplace(db);
            }
            save(road, road.tellSaved);
        }
        EXPECT_EQ(road.rows(), before + 1) << "stored once";
        road.expectSaved();
        road.drop();
    }
}

// ---------------------------------------------------------------------------
// Post Charge: a one-line slip, Print/Save with the access validation, on 240101B

// Twenty items of a slip, a supply or a medicine charged once on it: supplies,
// medicines of the formulary once a day, services and examinations of every
// department that takes a request.
const struct {
    const char* dept;
    const char* item;
    const char* dosage;
} kTwentyLines[] = {{"CS", "21001", ""}, {"CS", "21002", ""},   {"CS", "21003", ""},   {"CS", "21004", ""},
                    {"CS", "21005", ""}, {"PH", "20001", "OD"}, {"PH", "20002", "OD"}, {"LB", "LB40", ""},
                    {"PH", "20004", "OD"}, {"PH", "20005", "OD"}, {"HD", "HD001", ""}, {"HD", "HD003", ""},
                    {"LB", "LB10", ""},  {"LB", "LB20", ""},   {"LB", "LB21", ""},   {"LB", "LB30", ""},
                    {"XR", "XR001", ""}, {"XR", "XR002", ""},  {"PA", "PA001", ""},  {"PA", "PA002", ""}};

struct PostChargeOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmCharge> w;
    bool modal = true;   // as the main window opens it; the workspace opens it beside itself
    bool twentyLines = false;
    QList<charging::ChargeLine> typed{chargetest::line("CS", "21004", "3", "640", "1920", "N")};   // the lines at open
    QString secondDoctor;   // typed in its box at open (none: left empty)
    SaveRoad road;
    saveroads::StaySlips slips{db, QStringLiteral("240101B"), {}};
    QString storedSlip;   // the slip of the try found stored after a change

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        chargeTheVisit();
        road.open = [this] {
            slips.mark();
            w = std::make_unique<frmCharge>("O", "240101B");
            w->setModal(modal);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            if (!secondDoctor.isEmpty()) w->txtDoctorID2->setText(secondDoctor);
            if (!twentyLines) {
                charging::appendLines(*w->mshflexEntry, typed);
                return;
            }
            // Typed as a nurse types them, each item looked up by its code.
            for (const auto& l : kTwentyLines) {
                for (const char* typed : {l.dept, l.item, l.dosage, "1"}) {
                    if (*typed) {
                        w->txtEntry->clear();
                        QTest::keyClicks(w->txtEntry, QLatin1String(typed));
                    }
                    QTest::keyClick(w->txtEntry, Qt::Key_Return);
                }
            }
            ASSERT_EQ(w->mshflexEntry->Rows(), 22) << "twenty lines and the empty row";
        };
        road.press = [this] { QTest::mouseClick(w->vkCommand1[5], Qt::LeftButton); };
        road.ask = validating("1002", "nurse2");
        road.tellSaved = [this](ModalAnswers& a) {
            a.drive(QStringLiteral("Print ChargeSlip"), [this](QWidget* viewer) {
                expectANewSlipPrinted();
                viewer->close();
            });
        };
        road.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber where IdNum = '240101B'").toInt();
        };
        road.expectTyped = [this] {
            ASSERT_EQ(w->mshflexEntry->Rows(), 3) << "the line and the empty row";
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "21004");
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 5), "3");
        };
        road.expectSaved = [this] {
            EXPECT_EQ(w->mshflexEntry->Rows(), 2) << "the entries start over";
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "");
        };
        road.close = [this] { QTest::mouseClick(w->vkCommand1[2], Qt::LeftButton); };
        road.ownQuestion = QStringLiteral("Are you sure to close this program?");
        road.ownButton = QStringLiteral("OK");
        // (Escape keeps it open: it closes by its own buttons and its close box.)
        road.closeAlso = {{"by its close box", [this] { QTimer::singleShot(0, w.get(), [this] { w->close(); }); }}};
        road.drop = [this] { w.reset(); };
        road.entry = QStringLiteral("the charge slip");
        // The line 21004 x 3 (1,920.00) stored, then changed: what its slip holds is never posted again.
        const auto typeQuantity = [this](const char* quantity, const char* amount) {
            w->mshflexEntry->setTextMatrix(1, 5, QLatin1String(quantity));
            w->mshflexEntry->setTextMatrix(1, 7, QLatin1String(amount));
        };
        const QString removed = QStringLiteral("CS 21004 x 3 (1,920.00), which you removed since: cancel it from the "
                                               "List of Charges Entered to take it back");
        road.changes = {
            {"a line added",
             [this] { charging::appendLines(*w->mshflexEntry, {chargetest::line("CS", "21001", "1", "500", "500", "N")}); },
             "CS 21004 x 3 (1,920.00)", "CS 21001 x 1 (500.00)",
             [this] { EXPECT_EQ(saveroads::onScreen(*w), QStringList{"21001 x 1 = 500"}); },
             [this] { slips.expect(storedSlip, {"21004 x 3 = 1920.00"}, {"21001 x 1 = 500.00"}, "21004", 3); }},
            {"a quantity raised", [typeQuantity] { typeQuantity("4", "2560"); }, "CS 21004 x 3 (1,920.00)",
             "CS 21004 x 1 (640.00), the units you added to the 3 stored",
             [this] { EXPECT_EQ(saveroads::onScreen(*w), QStringList{"21004 x 1 = 640"}); },
             [this] { slips.expect(storedSlip, {"21004 x 3 = 1920.00"}, {"21004 x 1 = 640.00"}, "21004", 4); }},
            // A posted line is not changed in place (its slip is printed, its stock issued): the words say how.
            {"a quantity lowered", [typeQuantity] { typeQuantity("2", "1280"); },
             "CS 21004 x 3 (1,920.00), which you changed to x 2 (1,280.00) since: cancel it from the List of Charges "
             "Entered and charge it again to change it",
             "", [this] { EXPECT_EQ(saveroads::onScreen(*w), QStringList()); },
             [this] { slips.expect(storedSlip, {"21004 x 3 = 1920.00"}, {}, "21004", 3); }},
            {"the line removed and another typed",
             [this] {
                 w->entry().DeleteRow(1);
                 charging::appendLines(*w->mshflexEntry, {chargetest::line("CS", "21001", "1", "500", "500", "N")});
             },
             removed, "CS 21001 x 1 (500.00)",
             [this] { EXPECT_EQ(saveroads::onScreen(*w), QStringList{"21001 x 1 = 500"}); },
             [this] { slips.expect(storedSlip, {"21004 x 3 = 1920.00"}, {"21001 x 1 = 500.00"}, "21004", 3); }},
            // Nothing left on screen: the stored slip is told, and how to take it back, as above.
            {"the only line removed", [this] { w->entry().DeleteRow(1); }, removed, "",
             [this] { EXPECT_EQ(saveroads::onScreen(*w), QStringList()); },
             [this] { slips.expect(storedSlip, {"21004 x 3 = 1920.00"}, {}, "21004", 3); }},
        };
        saveroads::nameTheStoredSlip(road, slips, storedSlip, lastPrinted);
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
        // An unlock gave the session the connection of its own sign-in.
        if (session::state().CurrentUser) session::state().HemoConnection = session::state().CurrentUser->SQLConnection();
    }

    // The slip printed is the one just stored (found stored too), never the one before.
    QString lastPrinted;
    void expectANewSlipPrinted() {
        const QString slip = session::state().PostingReferenceNum;
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber where ChargeSlip = ? and "
                            "IdNum = '240101B'", {slip}).toInt(), 1) << slip.toStdString();
        EXPECT_NE(slip, lastPrinted);
        lastPrinted = slip;
    }
};

TEST_F(PostChargeOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// Only the requesting doctor changed since the stored try: named in the words,
// which say the slip keeps the doctor it was posted with; nothing posted twice.
TEST_F(PostChargeOverTheNetwork, OnlyTheDoctorChangedSinceIsNamedAndTheSlipKeepsItsDoctor) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QStringList stored = slips.since();
    ASSERT_EQ(stored.size(), 1);
    storedSlip = stored.front();
    const QString doctorWas = (w->txtDoctorID->text().trimmed() + ' ' + w->txtDoctor->text().trimmed()).trimmed();
    w->txtDoctorID->setText(QStringLiteral("0"));
    w->txtDoctor->setText(QStringLiteral("DR. OUTSIDE"));
    const QString words = db::earlierSaveStoredSplitMessage(
        QStringLiteral("charge slip %1: CS 21004 x 3 (1,920.00); the requesting doctor %2, which you changed to 0 DR. "
                       "OUTSIDE since: the slip keeps the doctor it was posted with (cancel its lines from the List of "
                       "Charges Entered and charge them again to change it)")
            .arg(stored.front(), doctorWas),
        QString());
    const QStringList shown = save(road, [&words, this](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        road.storedShown(a);
    });
    EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
    EXPECT_EQ(road.rows(), before + 1) << "one slip";
    slips.expect(stored.front(), {"21004 x 3 = 1920.00"}, {}, "21004", 3);
    road.drop();
}

// Changed twice with a second answer lost between: the units added first go on a
// slip of their own, then the line added and the units added again on a third;
// each slip read back once, the money as typed (1,920.00 + 640.00 + 1,140.00).
TEST_F(PostChargeOverTheNetwork, ChangedTwiceWithASecondLostAnswerBetweenEachSlipHoldsWhatWasTyped) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QStringList first = slips.since();
    ASSERT_EQ(first.size(), 1);
    const QString s1 = storedSlip = first.front();
    w->mshflexEntry->setTextMatrix(1, 5, QStringLiteral("4"));
    w->mshflexEntry->setTextMatrix(1, 7, QStringLiteral("2560"));
    QString words = db::earlierSaveStoredSplitMessage(QStringLiteral("charge slip %1: CS 21004 x 3 (1,920.00)").arg(s1),
                                                      QStringLiteral("CS 21004 x 1 (640.00), the units you added to the 3 stored"));
    QStringList shown = save(road, [&words, this](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        road.storedShown(a);
    });
    EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
    ASSERT_EQ(saveroads::onScreen(*w), QStringList{"21004 x 1 = 640"});
    // Saved as told: its answer lost too.
    shown = save(road, told(db::outcomeUnknownMessage(), road), [this] {
        relay().cutAtNextCommit(Relay::Cut::AfterCommit);
        relay().holdOff();
    });
    EXPECT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
    relay().letIn();
    const QStringList second = slips.since();
    ASSERT_EQ(second.size(), 2);
    const QString s2 = second[second.front() == s1 ? 1 : 0];
    // Changed again: the units line raised to 2, and a line added.
    w->mshflexEntry->setTextMatrix(1, 5, QStringLiteral("2"));
    w->mshflexEntry->setTextMatrix(1, 7, QStringLiteral("1280"));
    charging::appendLines(*w->mshflexEntry, {chargetest::line("CS", "21001", "1", "500", "500", "N")});
    words = db::earlierSaveStoredSplitMessage(
        QStringLiteral("charge slip %1: CS 21004 x 3 (1,920.00); charge slip %2: CS 21004 x 1 (640.00)").arg(s1, s2),
        QStringLiteral("CS 21004 x 1 (640.00), the units you added to the 1 stored; CS 21001 x 1 (500.00)"));
    shown = save(road, [&words](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
    });
    EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
    EXPECT_EQ(saveroads::onScreen(*w), (QStringList{"21004 x 1 = 640", "21001 x 1 = 500"}));
    save(road, [](ModalAnswers& a) { a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); }); });
    EXPECT_EQ(road.rows(), before + 3) << "three slips";
    const QStringList all = slips.since();
    ASSERT_EQ(all.size(), 3);
    QString s3;
    for (const QString& s : all)
        if (s != s1 && s != s2) s3 = s;
    EXPECT_EQ(slips.lines(s1), QStringList{"21004 x 3 = 1920.00"});
    EXPECT_EQ(slips.lines(s2), QStringList{"21004 x 1 = 640.00"});
    EXPECT_EQ(slips.lines(s3), (QStringList{"21001 x 1 = 500.00", "21004 x 1 = 640.00"}));
    EXPECT_EQ(db.scalar("select sum(Amount) from Hemodialysis..vwKidneyChargeLines where IdNum = '240101B' and "
                        "Status = 'X' and RefNum in (?, ?, ?)", {s1, s2, s3}).toDouble(),
              3700.0);
    road.drop();
}

// A road that ended with nothing left to save (a line lowered since, told to be
// cancelled from the list) takes its slip with it: the next save's lost answer, in
// the same window, names only its own slip; each slip read back once, as typed.
TEST_F(PostChargeOverTheNetwork, ARoadThatEndedIsForgottenAndTheNextLostAnswerNamesOnlyItsOwnSlip) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QStringList first = slips.since();
    ASSERT_EQ(first.size(), 1);
    const QString s1 = first.front();
    w->mshflexEntry->setTextMatrix(1, 5, QStringLiteral("2"));
    w->mshflexEntry->setTextMatrix(1, 7, QStringLiteral("1280"));
    QString words = db::earlierSaveStoredSplitMessage(
        QStringLiteral("charge slip %1: CS 21004 x 3 (1,920.00), which you changed to x 2 (1,280.00) since: cancel it "
                       "from the List of Charges Entered and charge it again to change it")
            .arg(s1),
        QString());
    QStringList shown = save(road, [&words](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
    });
    EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
    ASSERT_EQ(saveroads::onScreen(*w), QStringList()) << "nothing left to save: the road ends";
    // A new line in the same window, its save's answer lost too, then a line added.
    charging::appendLines(*w->mshflexEntry, {chargetest::line("CS", "21001", "1", "500", "500", "N")});
    shown = save(road, told(db::outcomeUnknownMessage(), road), [this] {
        relay().cutAtNextCommit(Relay::Cut::AfterCommit);
        relay().holdOff();
    });
    EXPECT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
    relay().letIn();
    QStringList second = slips.since();
    second.removeAll(s1);
    ASSERT_EQ(second.size(), 1);
    const QString s2 = second.front();
    charging::appendLines(*w->mshflexEntry, {chargetest::line("CS", "21003", "1", "80", "80", "N")});
    words = db::earlierSaveStoredSplitMessage(QStringLiteral("charge slip %1: CS 21001 x 1 (500.00)").arg(s2),
                                              QStringLiteral("CS 21003 x 1 (80.00)"));
    shown = save(road, [&words](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
    });
    EXPECT_TRUE(shown.contains(words)) << "only this road's slip: " << shown.join(" | ").toStdString();
    EXPECT_EQ(saveroads::onScreen(*w), QStringList{"21003 x 1 = 80"});
    save(road, [](ModalAnswers& a) { a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); }); });
    EXPECT_EQ(road.rows(), before + 3) << "three slips";
    QStringList third = slips.since();
    third.removeAll(s1);
    third.removeAll(s2);
    ASSERT_EQ(third.size(), 1);
    EXPECT_EQ(slips.lines(s1), QStringList{"21004 x 3 = 1920.00"});
    EXPECT_EQ(slips.lines(s2), QStringList{"21001 x 1 = 500.00"});
    EXPECT_EQ(slips.lines(third.front()), QStringList{"21003 x 1 = 80.00"});
    road.drop();
}

// A line removed from the middle of the grid after a save whose answer was lost,
// the line below it raised: nothing is charged twice (see saveroads::middleLineRemoved).
TEST_F(PostChargeOverTheNetwork, ALineRemovedFromTheMiddleAfterALostAnswerIsNeverChargedTwice) {
    saveroads::middleLineRemoved(
        *this, road, [this] { return w.get(); }, slips,
        {{chargetest::line("CS", "21004", "3", "640", "1920", "N"), chargetest::line("CS", "21001", "1", "500", "500", "N"),
          chargetest::line("CS", "21003", "1", "80", "80", "N")},
         "CS 21004 x 3 (1,920.00); CS 21001 x 1 (500.00), which you removed since: cancel it from the List of Charges "
         "Entered to take it back; CS 21003 x 1 (80.00)",
         "CS 21003 x 1 (80.00), the units you added to the 1 stored",
         {"21001 x 1 = 500.00", "21003 x 1 = 80.00", "21004 x 3 = 1920.00"},
         {"21003 x 1 = 80.00"},
         [](ModalAnswers& a) { a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); }); }});
}

// Every value a line carries and every doctor the try sends, each changed alone
// after a save whose answer was lost: named in the words, and the slip keeps it as
// posted (a posted line is never changed in place). Read back from the database
// each time: one slip, every value of its lines as first typed, nothing twice.
TEST_F(PostChargeOverTheNetwork, EveryValueOfALineAndEveryDoctorChangedAloneIsNamedAndTheSlipKeepsItAsTyped) {
    // A stock line with every value typed, and a service line, which keeps the second doctor.
    charging::ChargeLine cs = chargetest::line("CS", "21004", "3", "640", "1920", "N", "PK01");
    cs.dosage = QStringLiteral("1 TAB");
    cs.location = QStringLiteral("PH1");
    cs.packagePrice = QStringLiteral("640");
    typed = {cs, chargetest::line("HD", "HD001", "1", "3500", "3500", "N")};
    secondDoctor = QStringLiteral("D0102");
    road.expectTyped = [this] {
        ASSERT_EQ(w->mshflexEntry->Rows(), 4) << "the lines and the empty row";
        EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "21004");
        EXPECT_EQ(w->mshflexEntry->TextMatrix(2, 2), "HD001");
    };
    // What a slip holds of each line, every value the posting stored with it:
    // "21004 x 3 = 1920.00 | ITEM 21004 | dosage 1 TAB | location PH1 | package PK01 at 640.00 | D0101 ... | second ".
    const auto posted = [this](const QString& slip) {
        QStringList out;
        const db::Recordset rs = db.query(
            "select v.ItemID, v.Quantity, v.Amount, v.Description, v.Dosage, v.PackageID, v.DoctorID, v.DoctorName, "
            "p.LocationID as Typed, p.PackagePrice, coalesce(c.DoctorID2, '') as Second "
            "from Hemodialysis..vwKidneyChargeLines v "
            "left join Hemodialysis..tbKidneyChargePrint p on p.ChargeSlip = v.RefNum and p.ItemID = v.ItemID "
            "left join Hemodialysis..tbKidneyCharges c on c.RefNum = v.RefNum and c.ItemID = v.ItemID and c.IdNum = v.IdNum "
            "where v.IdNum = '240101B' and v.RefNum = ? and v.Status = 'X' order by v.ItemID",
            {slip});
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const auto at = [&rs, r](int c) { return rs.value(r, c).toString().trimmed(); };
            out << QStringLiteral("%1 x %2 = %3 | %4 | dosage %5 | location %6 | package %7 at %8 | %9 %10 | second %11")
                       .arg(at(0))
                       .arg(rs.value(r, 1).toDouble())
                       .arg(rs.value(r, 2).toDouble(), 0, 'f', 2)
                       .arg(at(3), at(4), at(8), at(5),
                            rs.value(r, 9).isNull() ? QStringLiteral("-") : QString::number(rs.value(r, 9).toDouble(), 'f', 2),
                            at(6), at(7), at(10));
        }
        return out;
    };
    const auto cell = [this](int col, const char* value) {
        return [this, col, value] { w->mshflexEntry->setTextMatrix(1, col, QLatin1String(value)); };
    };
    const charging::ChargeColumns col;
    const QString hd001 = QStringLiteral("HD HD001 x 1 (3,500.00)");
    const struct {
        const char* name;
        std::function<void()> make;
        const char* was;
        const char* now;
        bool header;   // a doctor's box: named after the lines
    } kCases[] = {
        {"the description", cell(col.description, "ITEM 21004 (VIAL)"), "ITEM 21004", "ITEM 21004 (VIAL)", false},
        {"the dosage", cell(col.dosage, "2 TABS"), "1 TAB", "2 TABS", false},
        {"the unit price", cell(col.unitPrice, "650"), "640", "650", false},
        {"the stat", cell(col.stat, "Y"), "N", "Y", false},
        {"the location", cell(col.location, "PH2"), "PH1", "PH2", false},
        {"the package", cell(col.packageCode, "PK02"), "PK01", "PK02", false},
        {"the package price", cell(col.packagePrice, "600"), "640", "600", false},
        {"the requesting doctor",
         [this] {
             w->txtDoctorID->setText(QStringLiteral("0"));
             w->txtDoctor->setText(QStringLiteral("DR. OUTSIDE"));
         },
         "D0101 Dr. MIGUEL SANTOS", "0 DR. OUTSIDE", true},
        {"the second doctor", [this] { w->txtDoctorID2->setText(QStringLiteral("D0103")); }, "D0102", "D0103", true},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFatalFailure()) return;
        const QStringList stored = slips.since();
        ASSERT_EQ(stored.size(), 1) << "the try in doubt, stored";
        const QString slip = storedSlip = stored.front();
        const QString doctor = (w->txtDoctorID->text().trimmed() + ' ' + w->txtDoctor->text().trimmed()).trimmed();
        const QStringList atFirst = posted(slip);
        k.make();
        const QString change = QStringLiteral("%1 %2, which you changed to %3").arg(QLatin1String(k.name), QLatin1String(k.was),
                                                                                 QLatin1String(k.now));
        const QString words = db::earlierSaveStoredSplitMessage(
            k.header ? QStringLiteral("charge slip %1: CS 21004 x 3 (1,920.00); %2; %3 since: the slip keeps the doctor it "
                                      "was posted with (cancel its lines from the List of Charges Entered and charge them "
                                      "again to change it)")
                           .arg(slip, hd001, change)
                     : QStringLiteral("charge slip %1: CS 21004 x 3 (1,920.00), which you changed to x 3 (1,920.00) (%2) "
                                      "since: cancel it from the List of Charges Entered and charge it again to change it; %3")
                           .arg(slip, change, hd001),
            QString());
        const QStringList shown = save(road, [&words, this](ModalAnswers& a) {
            a.click(words, QStringLiteral("OK"));
            road.storedShown(a);
        });
        EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
        EXPECT_EQ(saveroads::onScreen(*w), QStringList()) << "nothing left to save";
        EXPECT_EQ(road.rows(), before + 1) << "one slip";
        EXPECT_EQ(slips.since(), QStringList{slip});
        EXPECT_EQ(posted(slip), atFirst) << "the slip as posted";
        EXPECT_EQ(slips.issued({slip}, QStringLiteral("21004")), 3) << "the stock issued once";
        EXPECT_EQ(atFirst, (QStringList{
                               QStringLiteral("21004 x 3 = 1920.00 | ITEM 21004 | dosage 1 TAB | location PH1 | package "
                                              "PK01 at 640.00 | %1 | second ").arg(doctor),
                               QStringLiteral("HD001 x 1 = 3500.00 | ITEM HD001 | dosage  | location  | package  at - | %1 "
                                              "| second D0102").arg(doctor)}))
            << "every value as first typed";
        road.drop();
        if (HasFailure()) return;
    }
}

// From Print/Save: the validation, the posting's start (the stay's reads with the
// slip's number and each pulmonary request's), the writes of the twenty lines with
// the commit, and the slip's report.
TEST_F(PostChargeOverTheNetwork, ATwentyLineSaveTakesAFewRoundTrips) {
    twentyLines = true;
    EXPECT_LE(roundTripsOfASave(road), saveroads::kSaveRoundTrips);
}

// A posting stored, then the read of its slip refused: told as stored on that slip,
// and printed again from the list (see slipUnreadAfterItsSave).
TEST_F(PostChargeOverTheNetwork, ASlipUnreadAfterItsSaveIsToldAsStoredAndPrintsAgainFromTheList) {
    saveroads::slipUnreadAfterItsSave(*this, road, [this] { return w.get(); });
}

// A save in doubt while the server is still away: the window taken up again reads
// what it can (its activation's read of the cancel right fails unsaid) and keeps
// the lines; closed by its title bar, it closes (its exit's remark is lost with the
// server, never the close) and says its save may or may not have reached the database.
TEST_F(PostChargeOverTheNetwork, WhileTheServerIsStillAwayTheWindowIsTakenUpAndClosed) {
    modal = false;   // opened beside the workspace: the nurse goes to the main window and back
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    relay().holdOff();
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers none;   // any message box fails it
        frmMain* main = MainWindowTest::w.get();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        road.expectTyped();
    }
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        // One question, which says that nobody can tell yet, never that the lines will be lost.
        answers.drive(QStringLiteral("may or may not have reached the database"), [](QWidget* box) {
            EXPECT_TRUE(testsupport::modalText(box).startsWith("The charge slip, whose save's answer was lost"))
                << testsupport::modalText(box).toStdString();
            EXPECT_FALSE(testsupport::modalText(box).contains("will be lost")) << testsupport::modalText(box).toStdString();
            SavesOverTheNetwork::answerClosing(box);
        });
        QTimer::singleShot(0, w.get(), [this] { w->close(); });   // as the title bar's close comes
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000))
            << answers.answered().join(" | ").toStdString();
    }
    EXPECT_FALSE(w->isVisible());
    relay().letIn();
    EXPECT_EQ(road.rows(), before + 1);
}

// A line of a posted slip cancelled, the cancellation's commit answered by the
// server but the answer lost, and the server away: the nurse is told in the
// server's words alone that it may or may not have reached the database, never
// first that the charge was not cancelled.
TEST_F(PostChargeOverTheNetwork, ACancellationWhoseAnswerWasLostIsToldInTheServersWordsAlone) {
    road.open();
    ASSERT_FALSE(HasFatalFailure());
    save(road, road.tellSaved);
    const QString slip = session::state().PostingReferenceNum;
    int row = 0;
    for (int r = 1; r < w->mshflexList->Rows() && !row; ++r)
        if (w->mshflexList->TextMatrix(r, 6) == slip && w->mshflexList->TextMatrix(r, 2) == "21004") row = r;
    ASSERT_GT(row, 0);
    w->mshflexList->setRow(row);
    QString told;
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        answers.click(QStringLiteral("Are you sure you want to Cancel this Charge?"), QStringLiteral("Yes"));
        answers.drive(QStringLiteral("frmUserValidation"), [this](QWidget* dialog) {
            using testsupport::find;
            testsupport::typeInto(find<QLineEdit>(dialog, "txtUserID"), QStringLiteral("1001"));
            testsupport::typeInto(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
            testsupport::typeInto(find<QLineEdit>(dialog, "txtReason"), QStringLiteral("WRONG PATIENT"));
            relay().cutAtNextCommit(Relay::Cut::AfterCommit);
            relay().holdOff();
            testsupport::click(find<QPushButton>(dialog, "cmdOK"));
        });
        answers.drive(QStringLiteral("may or may not have reached the database"), [&told](QWidget* box) {
            told = testsupport::modalText(box);
            SavesOverTheNetwork::answerClosing(box);
        });
        QTest::mouseClick(w->vkcmdOption[1], Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000))
            << answers.answered().join(" | ").toStdString();
    }
    relay().letIn();
    EXPECT_EQ(relay().cuts(), 1);
    EXPECT_FALSE(told.contains("was not cancelled")) << told.toStdString();
    EXPECT_TRUE(told.startsWith("The database server stopped answering")) << told.toStdString();
}

// The workstation locked over Post Charge (opened beside the workspace) whose save
// is in doubt, and unlocked: the same nurse finds the window as she left it, and its
// next save is told the earlier one is stored, or stores it; another employee's
// sign-in closes the window, telling first what became of its save. Stored once.
TEST_F(PostChargeOverTheNetwork, AnUnlockLeavesASaveInDoubtToItsWindow) {
    modal = false;
    const struct {
        const char* why;
        Relay::Cut cut;
        const char* employee;
        const char* code;
        bool sameNurse;
    } kCases[] = {
        {"committed; the same nurse unlocks", Relay::Cut::AfterCommit, "1001", "nurse1", true},
        {"not committed; the same nurse unlocks", Relay::Cut::BeforeCommit, "1001", "nurse1", true},
        {"committed; the clerk unlocks and closes the window", Relay::Cut::AfterCommit, "1003", "clerk3", false},
        {"not committed; the head nurse unlocks after the clerk and closes the window", Relay::Cut::BeforeCommit,
         "1001", "nurse1", false},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        const int before = saveInDoubt(road, k.cut);
        ASSERT_FALSE(HasFailure());
        const bool stored = k.cut == Relay::Cut::AfterCommit;
        const QPointer<frmCharge> window = w.get();
        // Another employee's sign-in asks the database first and says what became of the
        // save: stored as it is on screen, in a box of its own, nothing asked; not stored,
        // in the question over the window's typed work (answered Yes), which will be lost.
        const auto closing = [&](ModalAnswers& a) {
            const QString said = QLatin1String(stored ? "did reach the database: it is stored." : "did not reach the database");
            a.drive(stored ? said : QStringLiteral("Another employee is signing in"), [said, stored](QWidget* box) {
                const QString text = testsupport::modalText(box);
                EXPECT_TRUE(text.contains(QLatin1String("The charge slip, whose save's answer was lost, ") + said))
                    << text.toStdString();
                EXPECT_EQ(text.contains(QLatin1String("will be lost")), !stored) << text.toStdString();
                answerClosing(box);
            });
        };
        const bool unlocked = k.sameNurse ? lockAndUnlock(QLatin1String(k.employee), QLatin1String(k.code))
                                          : lockAndUnlock(QLatin1String(k.employee), QLatin1String(k.code), {}, closing);
        ASSERT_TRUE(unlocked) << "still locked";
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(session::state().SignedInEmployeeCode, k.employee);
        EXPECT_EQ(road.rows(), before + (stored ? 1 : 0)) << "the unlock saved nothing";
        if (k.sameNurse) {
            ASSERT_TRUE(window && window->isVisible()) << "the window as she left it";
            road.expectTyped();
            network->reconnect(db);   // the session a network away again
            save(road, stored ? foundStored(road) : road.tellSaved);
            EXPECT_EQ(road.rows(), before + 1) << "stored once";
            road.expectSaved();
            road.drop();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&window] { return !window; }, 5000)) << "the window closed";
            (void)w.release();   // deleted by the unlock
            network->reconnect(db);
        }
    }
}

// ---------------------------------------------------------------------------
// A registration, one for each save: from a visit (a person of the hospital with a
// visit not yet registered, the window open beside the others), and of a new person
// typed in full (new hospital and visit numbers drawn, the window held modal as its
// opener runs it). A second try of a save in doubt is neither stopped as a patient
// already registered nor asked about as a similar one: its receipt answers.

const QString kTimeQuestion = QStringLiteral("Verify the Admission Time of the Patient. Is the TIME, correct?");
const QString kRegistered = QStringLiteral("Successfully registered as Hemodialysis patient.");
const QString kNotRegistered = QStringLiteral("Patient is not successfully registered.");

const struct RegistrationKind {
    const char* why;
    bool newPerson;
} kRegistrationKinds[] = {
    {"from a visit", false},
    {"a new person typed", true},
};

struct RegistrationOverTheNetwork : SavesOverTheNetwork {
    QPointer<frmRegistration> w;   // another employee's sign-in closes and deletes it
    int opened = 0;

    void TearDown() override {
        if (w) ui::dropTypedWork(w);
        delete w.data();
        SavesOverTheNetwork::TearDown();
    }

    // The visit 7700nnB of a person 000770nn already in the master file.
    patients::RegistrationRequest visit() {
        const QString hosp = QStringLiteral("000770%1").arg(opened, 2, 10, QLatin1Char('0'));
        const QString id = QStringLiteral("7700%1B").arg(opened, 2, 10, QLatin1Char('0'));
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, "
                "BirthDate, Age, ZipCode, AccountNum) values (?, 'SANTOS', 'MARIA', 'CRUZ', 'F', '1', ?, '45', '1400', ?)",
                {hosp, QDate(1980, 2, 3), hosp});
        db.exec("insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID) "
                "values (?, 'HILLSIDE', '01', '01')", {hosp});
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, OPDStatus, DoctorID1) "
                "values (?, ?, ?, ?, 'H', 'D0101')", {id, hosp, hosp, QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
        patients::RegistrationRequest r;
        r.mode = patients::RegistrationMode::FromAdmission;
        r.hospNum = hosp;
        r.idNum = id;
        r.hemoNum = patients::kAutoNumber;
        r.patientType = QStringLiteral("O");
        return r;
    }

    SaveRoad road(const RegistrationKind& k) {
        SaveRoad road;
        road.entry = QStringLiteral("the registration");
        road.open = [this, &k] {
            ++opened;
            if (!k.newPerson) {
                w = new frmRegistration(visit());
                w->show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
                return;
            }
            // Each a person of her own: no earlier one is a similar patient.
            patients::RegistrationRequest r = apptest::newPersonFromMaster();
            r.firstName = QStringLiteral("ROSARIO") + QChar(u'A' + opened);
            w = new frmRegistration(r);
            w->setModal(true);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
            w->txtBirthDate->setFocus();
            w->txtBirthDate->setCursorPosition(0);
            QTest::keyClicks(w->txtBirthDate, QStringLiteral("07211968"));
            apptest::typeCode(w, "txtZipCode", QStringLiteral("1400"));
            w->cboCivilStatus->setCurrentIndex(1);
            apptest::typeCode(w, "txtNationalityID", QStringLiteral("01"));
            apptest::typeCode(w, "txtReligionID", QStringLiteral("01"));
        };
        road.press = [this] { QTest::mouseClick(w->vkCmdSave, Qt::LeftButton); };
        road.ask = [](ModalAnswers& a, std::function<void()> arm) {
            a.click(kTimeQuestion, QStringLiteral("Yes"));
            validating("1001", "nurse1")(a, std::move(arm));
        };
        road.tellSaved = [](ModalAnswers& a) { a.click(kRegistered, QStringLiteral("OK")); };
        road.tellNotSaved = [](ModalAnswers& a, const QString& told) {
            // What may have been stored is not said to be missing.
            if (told != db::outcomeUnknownMessage()) a.click(kNotRegistered, QStringLiteral("OK"));
        };
        // A new person's save writes a person of the master file: one patient typed, one hospital number.
        road.rows = [this, &k] {
            return db.scalar(k.newPerson ? "select count(*) from Patient_Data..tbMaster where LastName = 'MAGBANUA'"
                                         : "select count(*) from Hemodialysis..tbHemoMaster")
                .toInt();
        };
        road.expectTyped = [this, &k] {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->saved());
            if (k.newPerson) {
                EXPECT_EQ(w->txtFirstName->text(), QStringLiteral("ROSARIO") + QChar(u'A' + opened));
            } else {
                EXPECT_EQ(w->txtIDnum->text(), QStringLiteral("7700%1B").arg(opened, 2, 10, QLatin1Char('0')));
                EXPECT_EQ(w->txtLastName->text(), "SANTOS");
            }
        };
        road.expectSaved = [this] {
            ASSERT_TRUE(w);
            EXPECT_TRUE(w->saved());
            EXPECT_FALSE(w->isVisible()) << "the window closes after its save";
        };
        // A visit's window holds nothing typed (the visit filled it) and closes unasked;
        // a new person's asks first.
        road.close = [this] { QTest::mouseClick(w->vkcmdClose, Qt::LeftButton); };
        road.typedAtClose = k.newPerson;
        road.drop = [this] {
            if (w) ui::dropTypedWork(w);
            delete w.data();
        };
        road.changes = changes(k);
        return road;
    }

    // The road whose scenarios run: its table's words name the numbers its stored try drew.
    SaveRoad current;
    // The person, visit and registration the stored try wrote: "hospital number ..., visit ..., dialysis number ...".
    struct Stored {
        QString hospNum, idNum, hemoNum;
    };
    Stored storedTry(const RegistrationKind& k) {
        Stored t;
        t.hospNum = k.newPerson ? db.scalar("select HospNum from Patient_Data..tbMaster where LastName = 'MAGBANUA' "
                                            "and FirstName = ?",
                                            {QStringLiteral("ROSARIO") + QChar(u'A' + opened)})
                                      .toString()
                                : QStringLiteral("000770%1").arg(opened, 2, 10, QLatin1Char('0'));
        t.idNum = db.scalar("select IdNum from Hemodialysis..tbHemoMaster where HospNum = ?", {t.hospNum}).toString();
        t.hemoNum = db.scalar("select HemoNum from Hemodialysis..tbHemoMaster where HospNum = ?", {t.hospNum}).toString();
        return t;
    }
    // After the save as told: one person, one visit, one registration, as typed last.
    void expectOneOfEach(const Stored& t, const char* column, const QString& value) {
        EXPECT_EQ(db.scalar("select count(*) from Patient_Data..tbMaster where HospNum = ?", {t.hospNum}).toInt(), 1);
        EXPECT_EQ(db.scalar(QStringLiteral("select %1 from Patient_Data..tbMaster where HospNum = ?").arg(QLatin1String(column)),
                            {t.hospNum})
                      .toString(),
                  value);
        EXPECT_EQ(db.scalar("select count(*) from Patient_Data..tbOutPatient where HospNum = ?", {t.hospNum}).toInt(), 1)
            << "one visit";
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMaster where HospNum = ?", {t.hospNum}).toInt(), 1)
            << "one registration";
        EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMaster where IdNum = ?", {t.idNum}).toInt(), 1);
    }

    // A value changed after the stored try changes the stored person and registration.
    std::vector<SaveRoad::Change> changes(const RegistrationKind& k) {
        const auto storedTold = [this, &k](size_t i) {
            const Stored t = storedTry(k);
            current.changes[i].stored =
                QStringLiteral("hospital number %1, visit %2, dialysis number %3").arg(t.hospNum, t.idNum, t.hemoNum);
        };
        const auto numbersShown = [this] {
            ASSERT_TRUE(w);
            EXPECT_FALSE(w->saved());
            EXPECT_TRUE(w->isVisible());
        };
        std::vector<SaveRoad::Change> changes{
            {"an address changed: that person's address is changed, no second person or visit",
             [this, storedTold] {
                 storedTold(0);
                 w->txtHouseStreet->setText(QStringLiteral("12 RIVERSIDE"));
             },
             {}, QStringLiteral("the changes to that registration: the house and street (blank), which you changed to 12 RIVERSIDE"),
             numbersShown,
             [this, &k] { expectOneOfEach(storedTry(k), "HouseStreet", QStringLiteral("12 RIVERSIDE")); }}};
        // A visit's person is the hospital's: her name is not typed here.
        if (k.newPerson)
            changes.push_back({"a name changed: that person's name is changed, no second person or visit",
                               [this, storedTold] {
                                   storedTold(1);
                                   w->txtMiddleName->setText(QStringLiteral("LUNA"));
                               },
                               {}, QStringLiteral("the changes to that registration: the middle name (blank), which you changed to LUNA"),
                               numbersShown,
                               [this, &k] { expectOneOfEach(storedTry(k), "MiddleName", QStringLiteral("LUNA")); }});
        return changes;
    }
};

TEST_F(RegistrationOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    for (const RegistrationKind& k : kRegistrationKinds) {
        SCOPED_TRACE(k.why);
        current = road(k);
        everyScenario(current);
        if (HasFatalFailure()) return;
    }
}

// In order: the checks' reads at the press (the hospital row behind the server's
// date, with the stay's active registration, or a new person's look-alikes), the
// validation, the save's start with every number drawn, the check that the
// registration is stored, with the writes, the commit, and the list read again
// with the person's PWD number.
TEST_F(RegistrationOverTheNetwork, ASaveTakesAFewRoundTrips) {
    for (const RegistrationKind& k : kRegistrationKinds) {
        SCOPED_TRACE(k.why);
        EXPECT_LE(roundTripsOfASave(road(k)), saveroads::kSaveRoundTrips);
        if (HasFatalFailure()) return;
    }
}

// Each value the registration's save writes, changed one at a time after a stored
// try: the next Save finds that try stored and names the one value changed, in the
// clerk's words; the Save after it writes the value to the stored patient, its answer
// lost in turn, and the next value's Save finds that one stored. Read back as typed,
// one person, one visit, one registration.
TEST_F(RegistrationOverTheNetwork, EachValueChangedAfterAStoredTryIsNamedAndWrittenToThatPatient) {
    const RegistrationKind& k = kRegistrationKinds[1];
    current = road(k);
    saveInDoubt(current, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    const auto text = [this](QLineEdit* frmRegistration::*box, const char* typed) {
        return [this, box, typed] { (w->*box)->setText(QLatin1String(typed)); };
    };
    const auto plain = [this](QPlainTextEdit* frmRegistration::*box, const char* typed) {
        return [this, box, typed] { (w->*box)->setPlainText(QLatin1String(typed)); };
    };
    const auto code = [this](const char* box, const char* typed) {
        return [this, box, typed] { apptest::typeCode(w, box, QLatin1String(typed)); };
    };
    const struct Case {
        const char* name;   // as the words name it
        std::function<void()> change;
        const char* typed;  // as the words show it
        const char* read;   // the stored value, by hospital number (the person) or dialysis number
        const char* stored; // as read back
    } kCases[] = {
        {"the last name", text(&frmRegistration::txtLastName, "MAGBANUA-CRUZ"), "MAGBANUA-CRUZ",
         "select LastName from Patient_Data..tbMaster where HospNum = ?", "MAGBANUA-CRUZ"},
        {"the first name", text(&frmRegistration::txtFirstName, "ROSALIA"), "ROSALIA",
         "select FirstName from Patient_Data..tbMaster where HospNum = ?", "ROSALIA"},
        {"the middle name", text(&frmRegistration::txtMiddleName, "LUNA"), "LUNA",
         "select MiddleName from Patient_Data..tbMaster where HospNum = ?", "LUNA"},
        {"the sex", [this] { w->optMale->setChecked(true); }, "M",
         "select Sex from Patient_Data..tbMaster where HospNum = ?", "M"},
        {"the civil status", [this] { w->cboCivilStatus->setCurrentIndex(2); }, "", 
         "select CivilStatus from Patient_Data..tbMaster where HospNum = ?", "2"},
        {"the house and street", text(&frmRegistration::txtHouseStreet, "12 RIVERSIDE"), "12 RIVERSIDE",
         "select HouseStreet from Patient_Data..tbMaster where HospNum = ?", "12 RIVERSIDE"},
        {"the barangay", text(&frmRegistration::txtBarangay, "SAN ROQUE"), "SAN ROQUE",
         "select Barangay from Patient_Data..tbMaster where HospNum = ?", "SAN ROQUE"},
        {"the zip code", code("txtZipCode", "1410"), "1410",
         "select ZipCode from Patient_Data..tbMaster where HospNum = ?", "1410"},
        {"the birth place", text(&frmRegistration::txtBirthPlace, "HILLSIDE"), "HILLSIDE",
         "select BirthPlace from Patient_Data..tbMaster2 where HospNum = ?", "HILLSIDE"},
        {"the nationality", code("txtNationalityID", "02"), "02",
         "select NationalityID from Patient_Data..tbMaster2 where HospNum = ?", "02"},
        {"the religion", code("txtReligionID", "03"), "03",
         "select ReligionID from Patient_Data..tbMaster2 where HospNum = ?", "03"},
        {"the occupation", text(&frmRegistration::txtOccupation, "TEACHER"), "TEACHER",
         "select Occupation from Patient_Data..tbMaster where HospNum = ?", "TEACHER"},
        {"the telephone number", text(&frmRegistration::txtTelNum, "5550123"), "5550123",
         "select Telnum from Patient_Data..tbMaster where HospNum = ?", "5550123"},
        {"the e-mail", text(&frmRegistration::txtEmail, "rosario@example.org"), "rosario@example.org",
         "select Email from Patient_Data..tbMaster where HospNum = ?", "rosario@example.org"},
        {"the PWD ID", text(&frmRegistration::txtPWDID, "PWD-0091"), "PWD-0091",
         "select PWDID from Patient_Data..tbMaster where HospNum = ?", "PWD-0091"},
        {"the chief complaint", text(&frmRegistration::txtChiefComplain, "EASY FATIGUE"), "EASY FATIGUE",
         "select ChiefComplaints from Hemodialysis..tbHemoMaster where HemoNum = ?", "EASY FATIGUE"},
        {"the history", plain(&frmRegistration::txtHistory, "HYPERTENSIVE 10 YEARS"), "HYPERTENSIVE 10 YEARS",
         "select History from Hemodialysis..tbHemoMaster where HemoNum = ?", "HYPERTENSIVE 10 YEARS"},
        {"the physical examination", plain(&frmRegistration::txtPE, "PALE CONJUNCTIVAE"), "PALE CONJUNCTIVAE",
         "select PE from Hemodialysis..tbHemoMaster where HemoNum = ?", "PALE CONJUNCTIVAE"},
        {"the diagnosis", plain(&frmRegistration::txtDiagnosis, "CKD STAGE 5"), "CKD STAGE 5",
         "select Diagnosis from Hemodialysis..tbHemoMaster where HemoNum = ?", "CKD STAGE 5"},
        {"the medication", plain(&frmRegistration::txtMedication, "EPOETIN ALFA"), "EPOETIN ALFA",
         "select Medication from Hemodialysis..tbHemoMaster where HemoNum = ?", "EPOETIN ALFA"},
        {"the PHIC ID", text(&frmRegistration::txtPHICID, "190512345678"), "190512345678",
         "select PHICID from Hemodialysis..tbHemoMaster where HemoNum = ?", "190512345678"},
        {"the claimant", [this] { w->chkClaimant->setChecked(!w->chkClaimant->isChecked()); }, "",
         "select Claimant from Hemodialysis..tbHemoMaster where HemoNum = ?", nullptr},
        {"the admission time", text(&frmRegistration::txtTimeManual, "10:30"), "10:30",
         "select AdmDate from Hemodialysis..tbHemoMaster where HemoNum = ?", nullptr},
        {"the admission date", [this] { w->dtAdmDate->setDate(w->dtAdmDate->date().addDays(-1)); }, "",
         "select AdmDate from Hemodialysis..tbHemoMaster where HemoNum = ?", nullptr},
        {"the mobile number", text(&frmRegistration::txtMobile, "09171234567"), "09171234567",
         "select Cellnum from Patient_Data..tbMaster where HospNum = ?", "09171234567"},
        {"the doctor", text(&frmRegistration::txtDoctorID, "D0102"), "D0102",
         "select DoctorID from Hemodialysis..tbHemoMaster where HemoNum = ?", "D0102"},
        {"the birth date",
         [this] {
             w->txtBirthDate->setFocus();
             w->txtBirthDate->setCursorPosition(0);
             QTest::keyClicks(w->txtBirthDate, QStringLiteral("07211970"));
         },
         "07/21/1970", "select BirthDate from Patient_Data..tbMaster where HospNum = ?", nullptr},
        {"the PWD ID expiration",
         [this] {
             w->txtPWDIDExpiration->setFocus();
             w->txtPWDIDExpiration->setCursorPosition(0);
             QTest::keyClicks(w->txtPWDIDExpiration, QStringLiteral("12312030"));
         },
         "12/31/2030", "select PWDExpiry from Hemodialysis..tbHemoMaster where HemoNum = ?", nullptr},
        {"the Medicare type", text(&frmRegistration::txtMedTypeID, "SC"), "SC",
         "select MedTypeID from Hemodialysis..tbHemoMaster where HemoNum = ?", "SC"},
        // The plan and its account are one choice: a company's plan takes its account.
        {"the hospital plan",
         [this] {
             testsupport::click(w->optHospPlan[1]);
             w->txtAccountID->setText(QStringLiteral("HMO-001"));
         },
         "Company / HMO", "select AccountType || '/' || AccountNum from Hemodialysis..tbHemoMaster where HemoNum = ?",
         "H/HMO-001"},
    };
    const Stored t = storedTry(k);
    const QString stored = QStringLiteral("hospital number %1, visit %2, dialysis number %3").arg(t.hospNum, t.idNum, t.hemoNum);
    QString claimantBefore = db.scalar("select Claimant from Hemodialysis..tbHemoMaster where HemoNum = ?", {t.hemoNum}).toString();
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        c.change();
        // Found stored: this value alone is named, as a change of that registration.
        const QString said = QStringLiteral("Still on screen and not saved yet: the changes to that registration: %1 ")
                                 .arg(QLatin1String(c.name));
        const QStringList shown = save(current, [&said](ModalAnswers& a) { a.click(said, QStringLiteral("OK")); });
        const QString words = shown.filter(said).value(0);
        EXPECT_TRUE(words.contains(stored)) << words.toStdString();
        EXPECT_EQ(words.count(QStringLiteral("which you changed to")),
                  QLatin1String(c.name) == QLatin1String("the hospital plan") ? 2 : 1)
            << words.toStdString();
        EXPECT_TRUE(words.contains(QStringLiteral("which you changed to %1").arg(QLatin1String(c.typed)))) << words.toStdString();
        // Saved as told, its answer lost: stored on that patient all the same.
        save(current, told(db::outcomeUnknownMessage(), current), [this] {
            relay().cutAtNextCommit(Relay::Cut::AfterCommit);
            relay().holdOff();
        });
        relay().letIn();
        const QString key = QString::fromLatin1(c.read).contains(QLatin1String("HemoNum = ?")) ? t.hemoNum : t.hospNum;
        const QString value = db.scalar(QString::fromLatin1(c.read), {key}).toString();
        if (c.stored) EXPECT_EQ(value, QLatin1String(c.stored));
        else if (QLatin1String(c.name) == QLatin1String("the claimant")) EXPECT_NE(value, claimantBefore);
        else if (QLatin1String(c.name) == QLatin1String("the admission time")) EXPECT_TRUE(value.contains(QLatin1String("10:30"))) << value.toStdString();
        else if (QLatin1String(c.name) == QLatin1String("the admission date")) EXPECT_TRUE(value.contains(w->dtAdmDate->date().toString(Qt::ISODate))) << value.toStdString();
        else if (QLatin1String(c.name) == QLatin1String("the birth date")) EXPECT_TRUE(value.startsWith(QLatin1String("1970-07-21"))) << value.toStdString();
        else EXPECT_TRUE(value.startsWith(QLatin1String("2030-12-31"))) << value.toStdString();
        expectOneOfEach(t, "HospNum", t.hospNum);
        if (HasFailure()) return;
    }
    // The last one found stored as it was: nothing more to save.
    save(current, foundStored(current));
    expectOneOfEach(t, "LastName", QStringLiteral("MAGBANUA-CRUZ"));
}

// The registration a stored try wrote, revoked on another workstation before the
// change made since is saved: refused in words, nothing written into it.
TEST_F(RegistrationOverTheNetwork, AStoredRegistrationRevokedElsewhereIsNotWrittenInto) {
    const RegistrationKind& k = kRegistrationKinds[1];
    current = road(k);
    saveInDoubt(current, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    const Stored t = storedTry(k);
    w->txtHouseStreet->setText(QStringLiteral("12 RIVERSIDE"));
    save(current, [](ModalAnswers& a) { a.click(QStringLiteral("which you changed to 12 RIVERSIDE"), QStringLiteral("OK")); });
    db.exec("update Hemodialysis..tbHemoMaster set OpdStatus = 'R' where HemoNum = ?", {t.hemoNum});
    const QString refused = QStringLiteral("The registration of dialysis number %1, which your earlier save stored, was "
                                           "revoked on another workstation since: nothing was saved.")
                                .arg(t.hemoNum);
    save(current, [&refused](ModalAnswers& a) {
        a.click(refused, QStringLiteral("OK"));
        a.click(kNotRegistered, QStringLiteral("OK"));
    });
    EXPECT_FALSE(w->saved());
    EXPECT_EQ(db.scalar("select OpdStatus from Hemodialysis..tbHemoMaster where HemoNum = ?", {t.hemoNum}).toString(), "R");
    expectOneOfEach(t, "HouseStreet", QString());
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbHemoMasterHistory where IdNum = ?",
                        {t.idNum}).toInt(), 0);
}

// A new person on the personal plan (its account box shows the hospital number's mark),
// found stored after a save in doubt, then changed and saved: the edit stores the numbers
// the stored try drew, never a box's mark, in any row of the person, the visit and the
// registration.
TEST_F(RegistrationOverTheNetwork, AnEditAfterAStoredTryStoresNoNumberBoxsMark) {
    const RegistrationKind& k = kRegistrationKinds[1];
    current = road(k);
    saveInDoubt(current, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(patients::isAutoNumber(w->txtAccountID->text())) << "the plan's account box shows the mark";
    const Stored t = storedTry(k);
    w->txtHouseStreet->setText(QStringLiteral("12 RIVERSIDE"));
    save(current, [](ModalAnswers& a) { a.click(QStringLiteral("which you changed to 12 RIVERSIDE"), QStringLiteral("OK")); });
    save(current, current.tellSaved);
    ASSERT_TRUE(w->saved());
    expectOneOfEach(t, "HouseStreet", QStringLiteral("12 RIVERSIDE"));
    const struct { const char* table; const char* key; QString value; } kRows[] = {
        {"Patient_Data..tbMaster", "HospNum", t.hospNum},
        {"Patient_Data..tbMaster2", "HospNum", t.hospNum},
        {"Patient_Data..tbOutPatient", "HospNum", t.hospNum},
        {"Patient_Data..tbOutPatientHistory", "IdNum", t.idNum},
        {"Hemodialysis..tbHemoMaster", "HospNum", t.hospNum},
        {"Hemodialysis..tbHemoMasterHistory", "HospNum", t.hospNum},
    };
    for (const auto& r : kRows) {
        SCOPED_TRACE(r.table);
        const db::Recordset rows =
            db.query(QStringLiteral("select * from %1 where %2 = ?").arg(QLatin1String(r.table), QLatin1String(r.key)), {r.value});
        ASSERT_GT(rows.RecordCount(), 0);
        for (int row = 0; row < rows.RecordCount(); ++row)
            for (int col = 0; col < rows.FieldCount(); ++col)
                EXPECT_FALSE(rows.value(row, col).toString().contains(QLatin1String("A U T O")))
                    << rows.FieldName(col).toStdString() << " holds the mark";
    }
    EXPECT_EQ(db.scalar("select AccountNum from Patient_Data..tbOutPatient where IdNum = ?", {t.idNum}).toString(), t.hospNum);
}

// ---------------------------------------------------------------------------
// A return of one unit of calcium carbonate from the admitted patient 245001's slip
// K000201, sent with the transaction's validation

struct ReturnOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmReturn> w;
    SaveRoad road;
    QString reason = QStringLiteral("DOSE CHANGED");   // typed at each validation

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session::state().UnitStationID = QStringLiteral("HD");
        road.open = [this] {
            // The last case's returns are no longer pending: the units are free to go back again.
            db.exec("delete from Inventory..tbPharmaCommunication where IdNum = '245001' and ItemID in ('20005', '20001') "
                    "and Reason in ('DOSE CHANGED', 'WRONG DOSE')");
            reason = QStringLiteral("DOSE CHANGED");
            w = std::make_unique<frmReturn>();
            w->setIsCSRMode(false);
            w->setPatientID(QStringLiteral("245001"));
            w->setReturnOrAdjustment(1);
            w->Form_Load();
            w->setModal(true);   // as the pharmacy menu runs it
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            typeLine(1, "20005", "1");
        };
        road.press = [this] { QTest::mouseClick(w->cmdPrintSave, Qt::LeftButton); };
        road.ask = [this](ModalAnswers& a, std::function<void()> arm) {
            a.drive(QStringLiteral("frmTransaction_UserValidation"), [this, arm](QWidget* dialog) {
                using testsupport::find;
                testsupport::typeInto(find<QLineEdit>(dialog, "txtUserID"), QStringLiteral("1001"));
                testsupport::typeInto(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
                find<QPlainTextEdit>(dialog, "txtRemarks")->setPlainText(reason);
                testsupport::click(find<QPushButton>(dialog, "cmdOK"));
                arm();
            });
        };
        road.tellSaved = [](ModalAnswers& a) {
            a.click(QStringLiteral("The returned items were sent under credit memo"), QStringLiteral("OK"));
        };
        road.rows = [this] {
            return db.scalar("select count(*) from Inventory..tbPharmaCommunication where IdNum = '245001' and "
                             "ItemID = '20005' and Reason = 'DOSE CHANGED'").toInt();
        };
        road.expectTyped = [this] {
            EXPECT_EQ(w->flexMSEntry->TextMatrix(1, 1), "20005");
            EXPECT_EQ(w->flexMSEntry->TextMatrix(1, 4), "1");
            EXPECT_TRUE(w->cmdPrintSave->isEnabled()) << "the window stays usable";
        };
        road.expectSaved = [this] { EXPECT_EQ(w->flexMSEntry->TextMatrix(1, 1), "") << "the window is empty again"; };
        road.entry = QStringLiteral("the return");
        road.close = [this] { QTest::mouseClick(w->cmdClose, Qt::LeftButton); };
        road.asksFirst = QStringLiteral("Are you sure to leave this window?");
        road.drop = [this] {
            // Closed without the unsaved-entry question.
            for (int r = 1; r < w->flexMSEntry->Rows(); ++r) w->flexMSEntry->setTextMatrix(r, 4, QString());
            w.reset();
        };
        road.changes = changes();
    }
    void TearDown() override {
        if (w) road.drop();
        SavesOverTheNetwork::TearDown();
    }

    // A line of the slip K000201 typed as the nurse types it: the item picked, the quantity entered.
    void typeLine(int row, const char* code, const char* quantity) {
        ui::FlexGrid* g = w->flexMSEntry;
        g->setTextMatrix(row, 0, QStringLiteral("K000201"));
        g->setRow(row);
        g->setCol(1);
        g->editor()->setText(QLatin1String(code));
        w->Pick();
        g->setCol(4);
        g->editor()->setText(QLatin1String(quantity));
        w->Commit();
    }
    // The lines on screen to send, as "item x quantity".
    QStringList onScreen() {
        QStringList lines;
        for (int r = 1; r < w->flexMSEntry->Rows(); ++r)
            if (!w->flexMSEntry->TextMatrix(r, 4).isEmpty())
                lines << w->flexMSEntry->TextMatrix(r, 1) + QStringLiteral(" x ") + w->flexMSEntry->TextMatrix(r, 4);
        return lines;
    }
    // The memo the stored try sent.
    QString lastMemo() {
        return db.scalar("select CreditMemo from Inventory..tbPharmaCommunication where IdNum = '245001' and "
                         "Reason = 'DOSE CHANGED' order by PharmaCommID desc limit 1")
            .toString();
    }
    // Every return request of the case, by memo in the order sent ("memo 1: 20005 x 1 = 5.00"), and
    // whether each memo's bill adjustments credit what its requests do.
    QStringList sent() {
        const db::Recordset rs = db.query(
            "select CreditMemo, ItemID, Quantity, Amount, (select sum(a.Amount) from Billing..tbBillAdjustInfo a "
            "where a.Refnum = r.CreditMemo and a.ItemID = r.ItemID) from Inventory..tbPharmaCommunication r "
            "where IdNum = '245001' and Reason in ('DOSE CHANGED', 'WRONG DOSE') order by PharmaCommID");
        QStringList lines, memos;
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const QString memo = rs.value(r, 0).toString();
            if (!memos.contains(memo)) memos << memo;
            EXPECT_DOUBLE_EQ(rs.value(r, 4).toDouble(), rs.value(r, 3).toDouble()) << "the bill credits what the memo does";
            lines << QStringLiteral("memo %1: %2 x %3 = %4")
                         .arg(memos.indexOf(memo) + 1)
                         .arg(rs.value(r, 1).toString(), QString::number(rs.value(r, 2).toDouble()),
                              QString::number(rs.value(r, 3).toDouble(), 'f', 2));
        }
        return lines;
    }

    // A memo is fixed once sent: a line raised since keeps its units more, for a memo of
    // their own; a line removed since stays sent, and the words say where to take it back.
    std::vector<SaveRoad::Change> changes() {
        // The stored memo's number is known once the stored try is: the words are told then.
        const auto storedWith = [this](size_t i, const QString& after) {
            road.changes[i].stored = QStringLiteral("credit memo %1: 20005 x 1").arg(lastMemo()) + after;
        };
        return {
            {"a line added: it alone is left, and sent once under a memo of its own",
             [this, storedWith] {
                 storedWith(0, {});
                 typeLine(2, "20001", "1");
             },
             {}, QStringLiteral("20001 x 1"), [this] { EXPECT_EQ(onScreen(), QStringList{"20001 x 1"}); },
             [this] { EXPECT_EQ(sent(), (QStringList{"memo 1: 20005 x 1 = 5.00", "memo 2: 20001 x 1 = 350.00"})); }},
            {"a quantity raised: the units more are left, sent under a memo of their own",
             [this, storedWith] {
                 storedWith(1, {});
                 ui::FlexGrid* g = w->flexMSEntry;
                 g->setRow(1);
                 g->setCol(4);
                 g->editor()->setText(QStringLiteral("3"));
                 w->Commit();
             },
             {}, QStringLiteral("20005 x 2 more (3 in all)"), [this] { EXPECT_EQ(onScreen(), QStringList{"20005 x 2"}); },
             [this] { EXPECT_EQ(sent(), (QStringList{"memo 1: 20005 x 1 = 5.00", "memo 2: 20005 x 2 = 10.00"})); }},
            {"a line removed, another typed: the removed one stays sent and is said so",
             [this, storedWith] {
                 storedWith(2, QStringLiteral(" (20005 x 1, which you removed since, is sent: revoke it from the "
                                              "Pending Requests to take it back)"));
                 for (int c = 0; c < w->flexMSEntry->Cols(); ++c) w->flexMSEntry->setTextMatrix(1, c, QString());
                 typeLine(2, "20001", "1");
             },
             {}, QStringLiteral("20001 x 1"), [this] { EXPECT_EQ(onScreen(), QStringList{"20001 x 1"}); },
             [this] { EXPECT_EQ(sent(), (QStringList{"memo 1: 20005 x 1 = 5.00", "memo 2: 20001 x 1 = 350.00"})); }},
            {"the item typed over on its line: a line of its own, the one sent stays sent and is said so",
             [this, storedWith] {
                 storedWith(3, QStringLiteral(" (20005 x 1, which you removed since, is sent: revoke it from the "
                                              "Pending Requests to take it back)"));
                 typeLine(1, "20001", "1");
             },
             {}, QStringLiteral("20001 x 1"), [this] { EXPECT_EQ(onScreen(), QStringList{"20001 x 1"}); },
             [this] { EXPECT_EQ(sent(), (QStringList{"memo 1: 20005 x 1 = 5.00", "memo 2: 20001 x 1 = 350.00"})); }},
            // The reason is typed at the validation: changed there, it is named, and stays on the memo as sent.
            {"the reason changed: named, it stays on the memo as sent",
             [this, storedWith] {
                 storedWith(4, QStringLiteral(" (the reason DOSE CHANGED, which you changed to WRONG DOSE: it stays on "
                                              "the memo as sent)"));
                 reason = QStringLiteral("WRONG DOSE");
             },
             {}, QString(), [this] { EXPECT_EQ(onScreen(), QStringList{}); },
             [this] {
                 EXPECT_EQ(sent(), QStringList{"memo 1: 20005 x 1 = 5.00"});
                 EXPECT_EQ(db.scalar("select count(*) from Inventory..tbPharmaCommunication where IdNum = '245001' and "
                                     "Reason = 'WRONG DOSE'").toInt(), 0);
             }},
            {"a quantity raised and the reason changed: the units more go with the new reason, the memo keeps its own",
             [this, storedWith] {
                 storedWith(5, QStringLiteral(" (the reason DOSE CHANGED, which you changed to WRONG DOSE: it stays on "
                                              "the memo as sent; what is left goes with the new one)"));
                 reason = QStringLiteral("WRONG DOSE");
                 ui::FlexGrid* g = w->flexMSEntry;
                 g->setRow(1);
                 g->setCol(4);
                 g->editor()->setText(QStringLiteral("2"));
                 w->Commit();
             },
             {}, QStringLiteral("20005 x 1 more (2 in all)"), [this] { EXPECT_EQ(onScreen(), QStringList{"20005 x 1"}); },
             [this] {
                 EXPECT_EQ(sent(), (QStringList{"memo 1: 20005 x 1 = 5.00", "memo 2: 20005 x 1 = 5.00"}));
                 EXPECT_EQ(db.scalar("select count(*) from Inventory..tbPharmaCommunication where IdNum = '245001' and "
                                     "Reason = 'WRONG DOSE'").toInt(), 1);
             }},
        };
    }
};

TEST_F(ReturnOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// A quantity raised after a lost answer, and raised again after the send of its units
// more lost its answer too: each memo holds what each send sent, 4 units in all as typed.
TEST_F(ReturnOverTheNetwork, AQuantityRaisedTwiceWithASecondLostAnswerBetweenIsSentOnceInAll) {
    saveInDoubt(road, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    const auto raiseTo = [this](const char* quantity) {
        ui::FlexGrid* g = w->flexMSEntry;
        g->setRow(1);
        g->setCol(4);
        g->editor()->setText(QLatin1String(quantity));
        w->Commit();
    };
    raiseTo("3");
    const QString memo1 = lastMemo();
    const QString first = db::earlierSaveStoredSplitMessage(QStringLiteral("credit memo %1: 20005 x 1").arg(memo1),
                                                            QStringLiteral("20005 x 2 more (3 in all)"));
    EXPECT_TRUE(save(road, [&first](ModalAnswers& a) { a.click(first, QStringLiteral("OK")); }).contains(first));
    EXPECT_EQ(onScreen(), QStringList{"20005 x 2"});
    // The units more sent, the answer lost again; then 3 typed over the 2 left.
    save(road, told(db::outcomeUnknownMessage(), road), [this] {
        relay().cutAtNextCommit(Relay::Cut::AfterCommit);
        relay().holdOff();
    });
    relay().letIn();
    raiseTo("3");
    const QString memo2 = lastMemo();
    EXPECT_NE(memo2, memo1);
    const QString second = db::earlierSaveStoredSplitMessage(QStringLiteral("credit memo %1: 20005 x 2").arg(memo2),
                                                             QStringLiteral("20005 x 1 more (3 in all)"));
    EXPECT_TRUE(save(road, [&second](ModalAnswers& a) { a.click(second, QStringLiteral("OK")); }).contains(second));
    EXPECT_EQ(onScreen(), QStringList{"20005 x 1"});
    save(road, road.tellSaved);
    road.expectSaved();
    EXPECT_EQ(sent(), (QStringList{"memo 1: 20005 x 1 = 5.00", "memo 2: 20005 x 2 = 10.00", "memo 3: 20005 x 1 = 5.00"}));
}

// In order: the validation, with the validated user's rights; the stay's reads with
// the send's start; the memo's number; the writes with the commit; the patient and
// the memo counter read again, together. (The account's check before the
// validation, one read of the stay's admission, goes over the sign-in's own
// connection, which here does not go through the relay.)
TEST_F(ReturnOverTheNetwork, ASaveTakesAFewRoundTrips) {
    EXPECT_LE(roundTripsOfASave(road), saveroads::kSaveRoundTrips);
}

// ---------------------------------------------------------------------------
// A cash assessment of one laboratory exam for the visit 240101B

struct CashAssessmentOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmAssessmentEntry> w;
    std::optional<Brenmark::clsCodeSearch::Picker> previousPicker;
    SaveRoad road;
    QStringList numbersAtOpen;   // the stay's assessments when the window opened
    QString storedNumber;        // the one found stored after a change
    QString specimen;            // the line's specimen as typed at open (none: left empty)

    QStringList numbers() {
        QStringList out;
        const db::Recordset rs =
            db.query("select distinct RefNum from Billing..tbCashAssessment where IdNum = '240101B'");
        for (int r = 0; r < rs.RecordCount(); ++r) out << rs.value(r, 0).toString();
        return out;
    }
    QStringList numbersSince() {
        QStringList out = numbers();
        out.removeIf([this](const QString& n) { return numbersAtOpen.contains(n); });
        return out;
    }
    // "LB20 x 1 = 250.00" for each line of an assessment.
    QStringList linesOf(const QString& number) {
        QStringList out;
        const db::Recordset rs = db.query(
            "select ItemID, Quantity, Amount from Billing..tbCashAssessment where RefNum = ? order by ItemID", {number});
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << QStringLiteral("%1 x %2 = %3")
                       .arg(rs.value(r, 0).toString())
                       .arg(rs.value(r, 1).toDouble())
                       .arg(rs.value(r, 2).toDouble(), 0, 'f', 2);
        return out;
    }
    // The lines of the grid: "LB20 x 1".
    QStringList onScreen() {
        QStringList out;
        for (int r = 1; r < w->grdTable->Rows(); ++r)
            if (!w->grdTable->TextMatrix(r, 2).isEmpty())
                out << QStringLiteral("%1 x %2").arg(w->grdTable->TextMatrix(r, 2), w->grdTable->TextMatrix(r, 5));
        return out;
    }
    // Another line after the first, whose Stat the caret stands in.
    void typeLine(const char* code) {
        ui::MsgBoxScript boxes;
        for (const char* typed : {"N", "LB", code, "1"}) {
            w->txtEntry->setText(QLatin1String(typed));
            int enter = 13;
            w->entry().keyDown(enter);
        }
        EXPECT_TRUE(testsupport::prompts(boxes).isEmpty()) << testsupport::prompts(boxes).join('\n').toStdString();
    }
    // A line's amount on the grid, by its code, as the words show it ("1,250.00").
    QString amountOf(const char* code) {
        for (int r = 1; r < w->grdTable->Rows(); ++r)
            if (w->grdTable->TextMatrix(r, 2) == QLatin1String(code))
                return text::Format(text::Money::fromText(w->grdTable->TextMatrix(r, 6)), QStringLiteral("#,##0.00"));
        ADD_FAILURE() << code << " is not on the grid";
        return {};
    }

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        previousPicker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
        session::State& s = session::state();
        s.CurrentHospNum = s.ChargeHospNum = QStringLiteral("00012345");
        s.ChargeIdNum = QStringLiteral("240101B");
        s.AllowZeroOnHand = QStringLiteral("False");
        road.open = [this] {
            numbersAtOpen = numbers();
            w = std::make_unique<frmAssessmentEntry>();
            w->Timer1->stop();
            w->txtDoctorID->setText(QStringLiteral("D0101"));
            w->cmdDoctor_Click();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            ui::MsgBoxScript boxes;
            for (const char* typed : {"LB", "LB20", "1"}) {
                w->txtEntry->setText(QLatin1String(typed));
                int enter = 13;
                w->entry().keyDown(enter);
            }
            ASSERT_TRUE(testsupport::prompts(boxes).isEmpty()) << testsupport::prompts(boxes).join('\n').toStdString();
            if (!specimen.isEmpty()) w->grdTable->setTextMatrix(1, assessment::kSpecimen, specimen);
        };
        road.press = [this] { QTest::mouseClick(w->cmdSave, Qt::LeftButton); };
        road.ask = validating("1002", "nurse2");
        road.tellSaved = [this](ModalAnswers& a) {
            a.drive(QStringLiteral("frmChargeSlipNo"), [this](QWidget* slip) {
                // The number shown is the one stored, found stored too.
                EXPECT_EQ(testsupport::find<QLabel>(slip, "lblChargeSlip")->text(),
                          db.scalar("select RefNum from Billing..tbCashAssessment where IdNum = '240101B' "
                                    "order by AssessmentID desc").toString());
                slip->close();
            });
        };
        road.rows = [this] {
            return db.scalar("select count(distinct RefNum) from Billing..tbCashAssessment where IdNum = '240101B'").toInt();
        };
        road.expectTyped = [this] {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->grdTable->TextMatrix(1, 2), "LB20");
        };
        road.expectSaved = [this] {
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_FALSE(w->isVisible()) << "the window closes after its save";
        };
        road.close = [this] { QTest::mouseClick(w->cmdExit, Qt::LeftButton); };
        road.drop = [this] { w.reset(); };
        road.entry = QStringLiteral("the assessment");
        // LB20 x 1 stored, then the lines changed: the words name the assessment and
        // the amounts, known once the stored try drew its number.
        struct Said {
            QString lb20, lb30;   // the lines' amounts as typed
        };
        const auto said = std::make_shared<Said>();
        const auto storedFirst = [this, said] {
            const QStringList stored = numbersSince();
            ASSERT_EQ(stored.size(), 1) << "the try in doubt, stored";
            storedNumber = stored.front();
            said->lb20 = amountOf("LB20");
        };
        const auto lb30 = [this, said] {
            typeLine("LB30");
            said->lb30 = amountOf("LB30");
        };
        const auto twice = [said] {
            return text::Format(text::Money::fromText(said->lb20) * 2, QStringLiteral("#,##0.00"));
        };
        const auto plain = [](const QString& amount) { return QString(amount).remove(QLatin1Char(',')); };
        // The stored assessment as first typed, and LB30 alone on an assessment of its own.
        const auto storedAndLb30Added = [this, said, plain] {
            const QStringList since = numbersSince();
            ASSERT_EQ(since.size(), 2) << since.join(' ').toStdString();
            const QString added = since[since.front() == storedNumber ? 1 : 0];
            EXPECT_EQ(linesOf(storedNumber), QStringList{"LB20 x 1 = " + plain(said->lb20)});
            EXPECT_EQ(linesOf(added), QStringList{"LB30 x 1 = " + plain(said->lb30)});
        };
        road.changes = {
            {"a line added",
             [this, storedFirst, lb30, said] {
                 storedFirst();
                 lb30();
                 road.changes[0].stored = QStringLiteral("assessment %1: LB LB20 x 1 (%2)").arg(storedNumber, said->lb20);
                 road.changes[0].left = QStringLiteral("LB LB30 x 1 (%1)").arg(said->lb30);
             },
             {}, {}, [this] { EXPECT_EQ(onScreen(), QStringList{"LB30 x 1"}); },
             storedAndLb30Added},
            {"a quantity changed",
             [this, storedFirst, said, twice] {
                 storedFirst();
                 w->grdTable->hideEditor();   // (the line's cells typed over, as its Quantity takes them)
                 w->grdTable->setTextMatrix(1, 5, QStringLiteral("2"));
                 w->grdTable->setTextMatrix(1, 6, QString(twice()).remove(QLatin1Char(',')));
                 road.changes[1].stored =
                     QStringLiteral("assessment %1: LB LB20 x 1 (%2), which you changed since").arg(storedNumber, said->lb20);
                 road.changes[1].left = QStringLiteral("LB LB20 x 2 (%1), the change of its line on assessment %2")
                                            .arg(twice(), storedNumber);
             },
             {}, {}, [this] { EXPECT_EQ(onScreen(), QStringList{"LB20 x 2"}); },
             [this, twice, plain] {
                 EXPECT_EQ(numbersSince(), QStringList{storedNumber}) << "the stored assessment changed, no second";
                 EXPECT_EQ(linesOf(storedNumber), QStringList{"LB20 x 2 = " + plain(twice())});
             }},
            {"the line removed and another typed",
             [this, storedFirst, lb30, said] {
                 storedFirst();
                 lb30();
                 w->grdTable->RemoveItem(1);
                 road.changes[2].stored =
                     QStringLiteral("assessment %1: LB LB20 x 1 (%2), which you removed since: to take it back, revoke "
                                    "assessment %1 in the Assessment Status window and assess again what you keep")
                         .arg(storedNumber, said->lb20);
                 road.changes[2].left = QStringLiteral("LB LB30 x 1 (%1)").arg(said->lb30);
             },
             {}, {}, [this] { EXPECT_EQ(onScreen(), QStringList{"LB30 x 1"}); },
             storedAndLb30Added},
        };
        road.storedShown = [this](ModalAnswers& a) {
            a.drive(QStringLiteral("frmChargeSlipNo"), [this](QWidget* slip) {
                // The stored assessment's number, shown as after its save.
                EXPECT_EQ(testsupport::find<QLabel>(slip, "lblChargeSlip")->text(), storedNumber);
                slip->close();
            });
        };
    }
    void TearDown() override {
        w.reset();
        if (previousPicker) Brenmark::clsCodeSearch::setPicker(*previousPicker);
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(CashAssessmentOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

TEST_F(CashAssessmentOverTheNetwork, ASaveTakesAFewRoundTrips) {
    EXPECT_LE(roundTripsOfASave(road), saveroads::kSaveRoundTrips);
}

// A line changed and one added after a save whose answer was lost; that save's
// answer lost too; the line changed again. Each line is known by its identity:
// the changed line is changed on the assessment that holds it (the first), the
// added one stays on its own (the second), and the words name each where it is.
TEST_F(CashAssessmentOverTheNetwork, ALineChangedAfterTwoLostAnswersIsChangedOnTheAssessmentThatHoldsIt) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QString lb20 = amountOf("LB20");
    const auto times = [&lb20](int n) { return text::Format(text::Money::fromText(lb20) * n, QStringLiteral("#,##0.00")); };
    const auto plain = [](const QString& amount) { return QString(amount).remove(QLatin1Char(',')); };
    const auto quantity = [this, &times](int n) {
        w->grdTable->hideEditor();
        w->grdTable->setTextMatrix(1, 5, QString::number(n));
        w->grdTable->setTextMatrix(1, 6, QString(times(n)).remove(QLatin1Char(',')));
    };
    const auto closeSlip = [](ModalAnswers& a) { a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); }); };
    quantity(2);
    typeLine("LB30");
    const QString lb30 = amountOf("LB30");
    // The first try found stored: LB20 as first typed.
    const QStringList first = numbersSince();
    ASSERT_EQ(first.size(), 1);
    const QString ks1 = first.front();
    const QString words1 = db::earlierSaveStoredSplitMessage(
        QStringLiteral("assessment %1: LB LB20 x 1 (%2), which you changed since").arg(ks1, lb20),
        QStringLiteral("LB LB20 x 2 (%1), the change of its line on assessment %2; LB LB30 x 1 (%3)").arg(times(2), ks1, lb30));
    QStringList shown = save(road, [&](ModalAnswers& a) {
        a.click(words1, QStringLiteral("OK"));
        closeSlip(a);
    });
    EXPECT_TRUE(shown.contains(words1)) << shown.join(" | ").toStdString();
    EXPECT_EQ(onScreen(), (QStringList{"LB20 x 2", "LB30 x 1"}));
    // Save as told: its answer lost too.
    shown = save(road, told(db::outcomeUnknownMessage(), road), [this] {
        relay().cutAtNextCommit(Relay::Cut::AfterCommit);
        relay().holdOff();
    });
    EXPECT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
    relay().letIn();
    const QStringList second = numbersSince();
    ASSERT_EQ(second.size(), 2) << second.join(' ').toStdString();
    const QString ks2 = second[second.front() == ks1 ? 1 : 0];
    // The line changed again: found stored, it is named on the assessment that holds it.
    quantity(3);
    const QString words2 = db::earlierSaveStoredSplitMessage(
        QStringLiteral("assessment %1: LB LB20 x 2 (%2), which you changed since; assessment %3: LB LB30 x 1 (%4)")
            .arg(ks1, times(2), ks2, lb30),
        QStringLiteral("LB LB20 x 3 (%1), the change of its line on assessment %2").arg(times(3), ks1));
    shown = save(road, [&](ModalAnswers& a) {
        a.click(words2, QStringLiteral("OK"));
        closeSlip(a);
    });
    EXPECT_TRUE(shown.contains(words2)) << shown.join(" | ").toStdString();
    EXPECT_EQ(onScreen(), QStringList{"LB20 x 3"});
    // Save as told: the change is made on the first assessment, nothing more is added.
    shown = save(road, [this, &ks1](ModalAnswers& a) {
        a.drive(QStringLiteral("frmChargeSlipNo"), [&ks1](QWidget* slip) {
            EXPECT_EQ(testsupport::find<QLabel>(slip, "lblChargeSlip")->text(), ks1);
            slip->close();
        });
    });
    EXPECT_FALSE(shown.join(' ').contains(QLatin1String("holds no single line"))) << shown.join(" | ").toStdString();
    EXPECT_EQ(road.rows(), before + 2) << "two assessments, never a third";
    EXPECT_EQ(linesOf(ks1), QStringList{"LB20 x 3 = " + plain(times(3))});
    EXPECT_EQ(linesOf(ks2), QStringList{"LB30 x 1 = " + plain(lb30)});
    road.drop();
}

// The assessment's road ends with its window: found stored, it goes on as after its
// save and closes (so does a split that leaves nothing on screen; the window has no
// other patient, new assessment or clearing of its own). The next assessment of the
// patient, in the window opened again, is a road of its own: its lost answer, found
// stored after a line was added, names only its own assessment.
TEST_F(CashAssessmentOverTheNetwork, TheNextAssessmentsLostAnswerNamesOnlyItsOwnAssessment) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QStringList first = numbersSince();
    ASSERT_EQ(first.size(), 1);
    save(road, foundStored(road));
    road.expectSaved();
    saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QStringList second = numbersSince();
    ASSERT_EQ(second.size(), 1) << second.join(' ').toStdString();
    storedNumber = second.front();
    const QString lb20 = amountOf("LB20");
    typeLine("LB30");
    const QString words = db::earlierSaveStoredSplitMessage(
        QStringLiteral("assessment %1: LB LB20 x 1 (%2)").arg(second.front(), lb20),
        QStringLiteral("LB LB30 x 1 (%1)").arg(amountOf("LB30")));
    const QStringList shown = save(road, [&](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        road.storedShown(a);
    });
    EXPECT_TRUE(shown.contains(words)) << "only this road's assessment: " << shown.join(" | ").toStdString();
    EXPECT_EQ(road.rows(), before + 2);
    EXPECT_EQ(linesOf(first.front()), QStringList{"LB20 x 1 = " + QString(lb20).remove(',')});
    road.drop();
}

// Only the remarks and the doctor changed since a stored try: named, and changed
// on the stored assessment by the next Save; no second assessment.
TEST_F(CashAssessmentOverTheNetwork, AChangedHeaderIsChangedOnTheStoredAssessment) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    if (HasFatalFailure()) return;
    const QString lb20 = amountOf("LB20");
    const QStringList first = numbersSince();
    ASSERT_EQ(first.size(), 1);
    const QString ks1 = first.front();
    const QString doctorWas = (w->txtDoctorID->text().trimmed() + ' ' + w->txtDoctor->text().trimmed()).trimmed();
    w->txtDoctorID->setText(QStringLiteral("0"));
    w->txtDoctor->setText(QStringLiteral("DR. OUTSIDE"));
    w->txtRemarks->setText(QStringLiteral("fasting"));
    const QString words = db::earlierSaveStoredSplitMessage(
        QStringLiteral("assessment %1: LB LB20 x 1 (%2)").arg(ks1, lb20),
        QStringLiteral("the requesting doctor %1, which you changed to 0 DR. OUTSIDE; the remarks (blank), which you "
                       "changed to fasting, which Save changes on assessment %2")
            .arg(doctorWas, ks1));
    QStringList shown = save(road, [&](ModalAnswers& a) {
        a.click(words, QStringLiteral("OK"));
        a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); });
    });
    EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
    save(road, [](ModalAnswers& a) { a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); }); });
    EXPECT_EQ(road.rows(), before + 1);
    EXPECT_EQ(linesOf(ks1), QStringList{"LB20 x 1 = " + QString(lb20).remove(',')});
    const db::Recordset rs = db.query(
        "select distinct DoctorID, DoctorName, Remarks from Billing..tbCashAssessment where RefNum = ?", {ks1});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("DoctorID"), "0");
    EXPECT_EQ(rs.text("DoctorName"), "DR. OUTSIDE");
    EXPECT_EQ(rs.text("Remarks"), "fasting");
    road.drop();
}

// Every value of a line and every header box the try sends, each changed alone after
// a save whose answer was lost: named in the words, and changed by the next Save on
// the assessment that holds it. Read back from the database each time: one
// assessment, its line and header as last typed, never a second.
TEST_F(CashAssessmentOverTheNetwork, EachValueChangedAloneIsChangedOnTheStoredAssessmentAndReadBackAsTyped) {
    specimen = QStringLiteral("BLOOD");
    // "LB20 x 1 = 250.00 | specimen BLOOD | D0101 DR. ... | remarks " for each row of an assessment.
    const auto rowsOf = [this](const QString& number) {
        QStringList out;
        const db::Recordset rs = db.query("select ItemID, Quantity, Amount, SpecimenID, DoctorID, DoctorName, Remarks "
                                          "from Billing..tbCashAssessment where RefNum = ? order by ItemID",
                                          {number});
        for (int r = 0; r < rs.RecordCount(); ++r) {
            const auto at = [&rs, r](int c) { return rs.value(r, c).toString().trimmed(); };
            out << QStringLiteral("%1 x %2 = %3 | specimen %4 | %5 %6 | remarks %7")
                       .arg(at(0))
                       .arg(rs.value(r, 1).toDouble())
                       .arg(rs.value(r, 2).toDouble(), 0, 'f', 2)
                       .arg(at(3), at(4), at(5), at(6));
        }
        return out;
    };
    const auto closeSlip = [](ModalAnswers& a) { a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); }); };
    struct Typed {
        int quantity = 1;
        QString specimen = QStringLiteral("BLOOD"), doctorId, doctorName, remarks;
    };
    const struct {
        const char* name;
        std::function<void(Typed&)> change;   // made on the window and on what is expected back
        bool header;
    } kCases[] = {
        {"the quantity",
         [this](Typed& t) {
             t.quantity = 2;
             w->grdTable->hideEditor();   // (the line's cells typed over, as its Quantity takes them)
             w->grdTable->setTextMatrix(1, assessment::kQuantity, QStringLiteral("2"));
             w->grdTable->setTextMatrix(
                 1, assessment::kAmount,
                 (text::Money::fromText(w->grdTable->TextMatrix(1, assessment::kAmount)) * 2).toString());
         },
         false},
        {"the specimen",
         [this](Typed& t) {
             t.specimen = QStringLiteral("SERUM");
             w->grdTable->setTextMatrix(1, assessment::kSpecimen, t.specimen);
         },
         false},
        {"the requesting doctor",
         [this](Typed& t) {
             t.doctorId = QStringLiteral("0");
             t.doctorName = QStringLiteral("DR. OUTSIDE");
             w->txtDoctorID->setText(t.doctorId);
             w->txtDoctor->setText(t.doctorName);
         },
         true},
        {"the remarks",
         [this](Typed& t) {
             t.remarks = QStringLiteral("fasting");
             w->txtRemarks->setText(t.remarks);
         },
         true},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.name);
        const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFatalFailure()) return;
        const QStringList first = numbersSince();
        ASSERT_EQ(first.size(), 1) << "the try in doubt, stored";
        const QString ks = storedNumber = first.front();
        const QString lb20 = amountOf("LB20");
        Typed typed;
        typed.doctorId = w->txtDoctorID->text().trimmed();
        typed.doctorName = w->txtDoctor->text().trimmed();
        const Typed was = typed;
        const QString doctorWas = (was.doctorId + ' ' + was.doctorName).trimmed();
        const auto rowAs = [&lb20](const Typed& t) {
            return QStringLiteral("LB20 x %1 = %2 | specimen %3 | %4 %5 | remarks %6")
                .arg(t.quantity)
                .arg((text::Money::fromText(lb20) * t.quantity).toDouble(), 0, 'f', 2)
                .arg(t.specimen, t.doctorId, t.doctorName, t.remarks);
        };
        EXPECT_EQ(rowsOf(ks), QStringList{rowAs(was)}) << "the try stored as typed";
        k.change(typed);
        const QString doctorNow = (typed.doctorId + ' ' + typed.doctorName).trimmed();
        const QString lineNow =
            QStringLiteral("LB LB20 x %1 (%2)")
                .arg(typed.quantity)
                .arg(text::Format(text::Money::fromText(lb20) * typed.quantity, QStringLiteral("#,##0.00")));
        QString stored, left;
        if (k.header) {
            stored = QStringLiteral("assessment %1: LB LB20 x 1 (%2)").arg(ks, lb20);
            left = QStringLiteral("%1, which Save changes on assessment %2")
                       .arg(typed.remarks != was.remarks
                                ? QStringLiteral("the remarks (blank), which you changed to %1").arg(typed.remarks)
                                : QStringLiteral("the requesting doctor %1, which you changed to %2").arg(doctorWas, doctorNow),
                            ks);
        } else {
            stored = QStringLiteral("assessment %1: LB LB20 x 1 (%2), which you changed since").arg(ks, lb20);
            left = QStringLiteral("%1%2, the change of its line on assessment %3")
                       .arg(lineNow,
                            typed.specimen != was.specimen
                                ? QStringLiteral(" (the specimen %1, which you changed to %2)").arg(was.specimen, typed.specimen)
                                : QString(),
                            ks);
        }
        const QString words = db::earlierSaveStoredSplitMessage(stored, left);
        QStringList shown = save(road, [&](ModalAnswers& a) {
            a.click(words, QStringLiteral("OK"));
            closeSlip(a);
        });
        EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
        shown = save(road, road.tellSaved);
        EXPECT_EQ(road.rows(), before + 1) << "one assessment, never a second";
        EXPECT_EQ(numbersSince(), QStringList{ks});
        EXPECT_EQ(rowsOf(ks), QStringList{rowAs(typed)}) << "changed where it is stored, as typed";
        road.drop();
        if (HasFailure()) return;
    }
}

// The server gone before Save sent anything: the doctor's check cannot be read, which
// is told in words (nothing is thrown out of the click) and the lines stay. Gone again
// once the save went through, while its number shows: the login's remarks are lost
// with it, and the window closes all the same, so the lines are never saved twice.
TEST_F(CashAssessmentOverTheNetwork, AServerGoneAroundTheSaveLeavesNoWindowHalfWay) {
    road.open();
    ASSERT_FALSE(HasFatalFailure());
    const int before = road.rows();
    relay().endConnections();
    relay().holdOff();
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        answers.click(db::serverUnreachableMessage(db::Lost::Read), QStringLiteral("OK"));
        road.press();
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000))
            << answers.answered().join(" | ").toStdString();
    }
    relay().letIn();
    EXPECT_EQ(road.rows(), before);
    road.expectTyped();
    save(road, [this](ModalAnswers& a) {
        a.drive(QStringLiteral("frmChargeSlipNo"), [this](QWidget* slip) {
            relay().endConnections();
            relay().holdOff();
            slip->close();
        });
    });
    relay().letIn();
    EXPECT_EQ(road.rows(), before + 1);
    road.expectSaved();
}

// ---------------------------------------------------------------------------
// The patient list's search by admission number, on a network gone silent

// Enter in the admission-number box: the list shows that it loads, after about a
// second a window says that the program waits for the server, and Alt+S in it
// (Stop Waiting) is handled; once the server has had its moment to answer, the
// search ends in the words of a read from a lost server. The list keeps its rows
// and the box what was typed.
TEST_F(SavesOverTheNetwork, ASearchOnANetworkGoneSilentIsShownAndEndsInWords) {
    frmHemoPatients* list = w->patientList();
    ASSERT_TRUE(list);
    const int rows = list->ListView1->itemCount();
    ASSERT_GT(rows, 0);
    testsupport::typeText(list->txtSearch[2], QStringLiteral("240101B"));
    relay().goSilent();
    QElapsedTimer clock;
    qint64 shownAtMs = -1, actedAtMs = -1, endedAtMs = -1;
    bool loading = false;
    testsupport::RealMessageBoxes real;
    ModalAnswers answers;
    answers
        .drive(kWaitTitle, [&](QWidget* wait) {
            shownAtMs = clock.elapsed();
            loading = list->fraLoad->isVisible();
            actedAtMs = clock.elapsed();
            QTest::keyClick(wait, Qt::Key_S, Qt::AltModifier);
        })
        .drive(db::serverUnreachableMessage(db::Lost::Read), [&](QWidget* box) {
            endedAtMs = clock.elapsed();
            QTest::keyClick(box, Qt::Key_Return);   // its OK
        });
    clock.start();
    testsupport::pressKey(list->txtSearch[2], Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 10000)) << answers.answered().join(" | ").toStdString();

    EXPECT_TRUE(loading) << "the list says that it loads";
    EXPECT_GE(shownAtMs, 1000);
    EXPECT_LT(shownAtMs, 1500);
    EXPECT_GE(endedAtMs - actedAtMs, 2000) << "the server had its moment to answer";
    EXPECT_LT(endedAtMs - actedAtMs, 2800);
    EXPECT_EQ(list->ListView1->itemCount(), rows) << "the list keeps its rows";
    EXPECT_EQ(list->txtSearch[2]->text(), "240101B");
    EXPECT_FALSE(list->fraLoad->isVisible());
}

// ---------------------------------------------------------------------------
// What else happens while a step waits: nothing of the windows runs inside the wait

namespace {

// Keys as the display sends them: to the window, whose focused box takes each when
// it comes round ("\x1b" is Escape, "\r" Enter). Queued now, read when the program reads events.
void typeAtTheDisplay(QWidget* window, const QString& keys) {
    for (const QChar c : keys) {
        const bool escape = c == QChar(0x1b);
        const int key = escape ? int(Qt::Key_Escape) : c == QLatin1Char('\r') ? int(Qt::Key_Return) : int(c.toUpper().unicode());
        const QString text = escape ? QString() : QString(c);
        QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
        QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
    }
}

bool aMessageBoxShows() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(top) && top->isVisible()) return true;
    return false;
}

// Runs `then` once, `ms` into the wait whose window is `wait`: a timer of the wait's own.
void inTheWait(QWidget* wait, int ms, std::function<void()> then) {
    auto* later = new QTimer(wait);
    later->setSingleShot(true);
    QObject::connect(later, &QTimer::timeout, later, std::move(then));
    later->start(ms);
}

} // namespace

// The patient list's refresh timer falls due while a save waits behind another
// workstation's lock: it does not run inside the wait (no refused read, no box over
// the wait window); the save goes on when the lock goes, and the list reloads after.
TEST_F(VitalSignsOverTheNetwork, AWindowsTimerDueInsideASavesWaitRunsAfterIt) {
    frmHemoPatients* list = w->patientList();
    ASSERT_TRUE(list);
    road.open();
    if (HasFatalFailure()) return;
    const int before = road.rows();
    std::unique_ptr<db::Connection> other = db::Connection::open(db.settings());
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-6 * 60);
    bool reloadedInside = true, boxInside = true;
    const auto arm = [&] {
        other->begin();
        other->exec("lock table Station..tbNurseVitalSigns in exclusive mode");
        // Five minutes old, and its timer due a moment into the save's wait.
        list->LastLoadAt = stale;
        list->Timer1->start(1100);
    };
    const auto answer = [&](ModalAnswers& a) {
        a.drive(kWaitTitle, [&](QWidget* wait) {
            inTheWait(wait, 800, [&] {
                reloadedInside = list->LastLoadAt != stale;
                boxInside = aMessageBoxShows();
                std::thread([&other] { other->rollback(); }).join();
            });
        });
    };
    save(road, answer, arm);
    EXPECT_FALSE(reloadedInside) << "the list's timer ran inside the wait";
    EXPECT_FALSE(boxInside) << "a box showed over the wait";
    EXPECT_EQ(road.rows(), before + 1) << "the save went on";
    road.expectSaved();
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->LastLoadAt != stale; }, 5000)) << "the list reloads after the wait";
    EXPECT_FALSE(aMessageBoxShows());
    list->Timer1->start(60000);
    road.drop();
}

// A window closed over a save in doubt asks after it from the event loop; when
// another step's wait comes first (a search behind another workstation's lock), the
// question waits for that wait's end and is asked then: the server answers it, and
// the nurse reads that her save is stored, never that the server cannot be asked.
TEST_F(VitalSignsOverTheNetwork, AClosedWindowsQuestionWaitsForAnotherWaitsEnd) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    frmHemoPatients* list = w->patientList();
    ASSERT_TRUE(list);
    std::unique_ptr<db::Connection> other = db::Connection::open(db.settings());
    other->begin();
    other->exec("lock table Hemodialysis..tbHemoMaster in access exclusive mode");
    bool askedInside = true;
    testsupport::RealMessageBoxes real;
    ModalAnswers answers;
    answers
        .drive(kWaitTitle, [&](QWidget* wait) {
            inTheWait(wait, 300, [&] {
                askedInside = aMessageBoxShows();
                std::thread([&other] { other->rollback(); }).join();
            });
        })
        .click(QStringLiteral("The vital signs, whose save's answer was lost, did reach the database: it is stored."),
               QStringLiteral("OK"));
    ui::forgetTypedWork(ws);
    ws->hide();   // closed: its question is queued, and the search below comes first
    testsupport::pressKey(list->txtSearch[2], Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 10000)) << answers.answered().join(" | ").toStdString();
    EXPECT_FALSE(askedInside) << "the question was asked inside the wait";
    EXPECT_EQ(road.rows(), before + 1) << "stored once";
}

// A search by name waits behind another workstation's lock on the patients. Keys
// typed on into the box (an Escape among them) before the wait window shows and
// after: none is taken by the wait window, the Escape stops nothing, and once the
// answer comes every character reaches the box, in the order typed.
TEST_F(SavesOverTheNetwork, KeysTypedDuringASearchsWaitReachTheirBoxInOrder) {
    frmHemoPatients* list = w->patientList();
    ASSERT_TRUE(list);
    list->parentWidget()->show();
    QLineEdit* box = list->txtSearch[0];
    ASSERT_TRUE(activate(w.get()));
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->focusWidget() == box; }, 1000));
    testsupport::typeText(box, QStringLiteral("BAU"));
    std::unique_ptr<db::Connection> other = db::Connection::open(db.settings());
    other->begin();
    other->exec("lock table Hemodialysis..tbHemoMaster in access exclusive mode");
    QString inside = QStringLiteral("(not seen)");
    bool boxInside = true;
    testsupport::RealMessageBoxes real;
    ModalAnswers answers;
    answers.drive(kWaitTitle, [&](QWidget* wait) {
        typeAtTheDisplay(w.get(), QStringLiteral("STA"));   // typed after the wait window showed
        inTheWait(wait, 500, [&] {
            inside = box->text();
            boxInside = aMessageBoxShows();
            std::thread([&other] { other->rollback(); }).join();
        });
    });
    typeAtTheDisplay(w.get(), QStringLiteral("\x1bTI"));   // typed ahead, before the wait window
    testsupport::pressKey(box, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 10000)) << answers.answered().join(" | ").toStdString();

    EXPECT_EQ(inside, "BAU") << "nothing typed reached the box inside the wait";
    EXPECT_FALSE(boxInside);
    EXPECT_TRUE(QTest::qWaitFor([&] { return box->text() == QLatin1String("BAUTISTA"); }, 3000))
        << "the box shows " << box->text().toStdString();
    EXPECT_FALSE(aMessageBoxShows()) << "the Escape typed ahead stopped nothing";
    EXPECT_EQ(ui::heldInput(), 0);
}

// Post Charge's Print/Save waits behind another workstation's lock on the charges.
// A new line typed on during the wait ("CS" Enter, "21004" Enter, and an Escape),
// the lock let go just before the keys, with them or a moment later: the slip is
// stored once and its viewer shown, whatever the keys did, and the keys reach the
// entry grid after it, in order.
TEST_F(PostChargeOverTheNetwork, KeysTypedDuringASavesWaitLeaveTheSlipsViewerShown) {
    const struct {
        const char* why;
        int releaseMs;   // into the wait, after the keys (-1: just before them)
    } kCases[] = {{"the lock let go just before the keys", -1},
                  {"the lock let go with the keys", 0},
                  {"the lock let go a moment after", 300}};
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        road.open();
        ASSERT_FALSE(HasFatalFailure());
        const int before = road.rows();
        // Print/Save by its key, the caret in the entry row: the keys typed next go there.
        SaveRoad byKeys = road;
        byKeys.press = [this] {
            ASSERT_TRUE(activate(w.get()));
            w->entry().openEntryRow();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
        };
        std::unique_ptr<db::Connection> other = db::Connection::open(db.settings());
        bool viewerShown = false;
        const auto arm = [&] {
            other->begin();
            other->exec("lock table Hemodialysis..tbKidneyChargeSlipNumber in exclusive mode");
        };
        save(byKeys,
             [&](ModalAnswers& a) {
                 a.drive(kWaitTitle, [&](QWidget* wait) {
                     const auto release = [&other] { std::thread([&other] { other->rollback(); }).join(); };
                     if (k.releaseMs < 0) release();   // the answer on its way while the keys are still unread
                     typeAtTheDisplay(w.get(), QStringLiteral("CS\r21004\r\x1b"));
                     if (k.releaseMs >= 0) inTheWait(wait, k.releaseMs, release);
                 });
                 a.drive(QStringLiteral("Print ChargeSlip"), [&](QWidget* viewer) {
                     viewerShown = true;
                     viewer->close();
                 });
             },
             arm);
        EXPECT_TRUE(viewerShown) << "the slip's viewer";
        EXPECT_EQ(road.rows(), before + 1) << "stored once";
        EXPECT_TRUE(QTest::qWaitFor([this] { return w->mshflexEntry->TextMatrix(1, 2) == QLatin1String("21004"); }, 5000))
            << "the keys typed in the wait: " << w->mshflexEntry->TextMatrix(1, 1).toStdString() << " "
            << w->mshflexEntry->TextMatrix(1, 2).toStdString();
        EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 1), "CS");
        EXPECT_EQ(ui::heldInput(), 0);
        road.drop();
    }
}

// The same keys typed on a real display (an X server, by xdotool; its own run of the
// suite, scripts/on-xvfb): Print/Save by Alt+P and the new line typed at once, while
// the save waits behind another workstation's lock let go before its wait window shows
// or after. The slip is stored once and its viewer shown, whatever the keys did, and
// the keys reach the entry grid after it, in order. (Keys typed while a wait blocks
// before its window shows stay in the window system's queue until the save's end,
// which would hand them to the window that has the keyboard then: the slip's viewer,
// which the typed Escape would close.)
TEST_F(PostChargeOverTheNetwork, KeysTypedOnARealDisplayDuringASavesWaitLeaveTheSlipsViewerShown) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QStandardPaths::findExecutable("xdotool").isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xdotool";
        GTEST_SKIP() << "a real display and xdotool";
    }
    // The lock let go before the wait window shows (the keys typed meanwhile, unread by
    // the program until the save's end), and after it showed; never before the last key
    // is typed.
    for (const int releaseMs : {300, 1500, 2500}) {
        SCOPED_TRACE(QStringLiteral("the lock let go %1 ms into the wait").arg(releaseMs).toStdString());
        road.open();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(activate(w.get()));
        w->entry().openEntryRow();
        std::unique_ptr<db::Connection> other = db::Connection::open(db.settings());
        const int before = road.rows();
        std::thread typist, releaser;
        std::atomic<bool> typed = false;
        // Print/Save by its key, the caret in the entry row; once the access validation is
        // typed, the keys come from the X server while the save waits.
        SaveRoad byKeys = road;
        byKeys.press = [this] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier); };
        const auto arm = [&] {
            other->begin();
            other->exec("lock table Hemodialysis..tbKidneyChargeSlipNumber in exclusive mode");
            typist = std::thread([&typed] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                // (Fixed words, nothing of the test's input; one start of the tool, and its
                // keys all at the display once it has ended.)
                [[maybe_unused]] const int rc =
                    std::system("xdotool key --delay 40 shift+c shift+s Return 2 1 0 0 4 Return Escape");
                typed = true;
            });
            // Let go once every key is typed: on a loaded machine the typing may outlast the
            // time given, and a key typed after the save's end belongs to the slip's viewer.
            releaser = std::thread([&other, &typed, releaseMs] {
                const auto at = std::chrono::steady_clock::now() + std::chrono::milliseconds(150 + releaseMs);
                for (int i = 0; i < 2000 && !typed; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                std::this_thread::sleep_until(at);
                other->rollback();
            });
        };
        bool viewerShown = false;
        const QStringList shown = save(byKeys,
             [&](ModalAnswers& a) {
                 a.drive(QStringLiteral("Print ChargeSlip"), [&](QWidget* viewer) {
                     viewerShown = true;
                     viewer->close();
                 });
             },
             arm);
        typist.join();
        releaser.join();
        EXPECT_TRUE(viewerShown) << "the slip's viewer; shown: " << shown.join(" | ").toStdString();
        EXPECT_EQ(road.rows(), before + 1) << "stored once";
        EXPECT_TRUE(QTest::qWaitFor([this] { return w->mshflexEntry->TextMatrix(1, 2) == QLatin1String("21004"); }, 5000))
            << "the keys typed in the wait: " << w->mshflexEntry->TextMatrix(1, 1).toStdString() << " "
            << w->mshflexEntry->TextMatrix(1, 2).toStdString();
        EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 1), "CS");
        road.drop();
    }
}

} // namespace overthenetwork

// Five windows' saves on a shared server a network away, the connection cut at the
// save's commit: after the server committed (its answer lost on the way back) and
// before the commit reached it. Each save is read back (stored once, or not at all),
// and the window is looked at and listened to: as after its save when the save went
// through, with the typed work still there when it did not. Pressing Save again never
// stores the work twice. And a server restarted between two saves: the second goes
// through at once, without a word. And a save and a search that wait on the server
// (a network gone silent, another workstation's lock): the wait is shown, the
// program answers, and the nurse may stop it.
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "MainWindowFixture.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "patients/RegistrationRequest.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmRegistration.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Error.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "requests/frmReturn.h"
#include "session/Session.h"
#include "support/ModalAnswers.h"
#include "support/SessionOverRelay.h"
#include "workspace/frmFinal.h"

// (Named: the test files of a folder are compiled together.)
namespace overthenetwork {

using testsupport::ModalAnswers;
using testsupport::Relay;

// The title of the window of a wait for the server that lasts.
const QString kWaitTitle = QStringLiteral("Waiting for an answer from the database server");

// One window's save as a nurse makes it.
struct SaveRoad {
    std::function<void()> open;                       // the window open, the work typed
    std::function<void()> press;                      // its Save pressed
    // What it asks before the save's own transaction; `arm` is called once
    // nothing but the save is left to commit (the access validation writes its log).
    std::function<void(ModalAnswers&, std::function<void()> arm)> ask;
    std::function<void(ModalAnswers&)> tellSaved;     // what it shows once the save went through
    // What it adds after the refusal `told` (none when not given).
    std::function<void(ModalAnswers&, const QString& told)> tellNotSaved;
    // Where the window itself finds the work stored before it asks anything, what it
    // says when Save is pressed again after a save stored unbeknown to it.
    std::function<void(ModalAnswers&)> foundStored;
    std::function<int()> rows;                        // the rows its saves write
    std::function<void()> expectTyped;                // the typed work is on screen
    std::function<void()> expectSaved;                // the window as after its save
    std::function<void()> close;                      // closed, whatever it holds
};

// The demo unit, the head nurse signed in, the report files beside the program, and
// the session's connection a network away (PostgreSQL only).
struct SavesOverTheNetwork : apptest::MainWindowTest {
    std::optional<testsupport::SessionOverRelay> network;

    void SetUp() override {
        if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        copyReports();
        startSignedIn();
        network.emplace(db);
    }
    void TearDown() override { network.reset(); }
    Relay& relay() { return network->relay(); }

    // Presses Save and answers its windows: what the window asks, then `then`.
    // The texts of the windows answered, in order.
    QStringList save(const SaveRoad& road, const std::function<void(ModalAnswers&)>& then,
                     std::function<void()> arm = [] {}) {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        if (road.ask) road.ask(answers, std::move(arm));
        then(answers);
        road.press();
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000)) << answers.answered().join(" | ").toStdString();
        return answers.answered();
    }
    // The access validation answered by keys; the save's own commit comes next.
    static auto validating(const char* user, const char* code) {
        return [user, code](ModalAnswers& a, std::function<void()> arm) {
            a.drive(QStringLiteral("frmUserValidation"), [user, code, arm](QWidget* dialog) {
                using testsupport::find;
                auto* id = find<QLineEdit>(dialog, "txtUserID");
                testsupport::typeText(id, QLatin1String(user));
                testsupport::pressKey(id, Qt::Key_Return);
                auto* access = find<QLineEdit>(dialog, "txtAccessCode");
                testsupport::typeText(access, QLatin1String(code));
                testsupport::pressKey(access, Qt::Key_Return);
                arm();
            });
        };
    }
    static auto told(const QString& text, const SaveRoad& road) {
        return [text, &road](ModalAnswers& a) {
            a.click(text, QStringLiteral("OK"));
            if (road.tellNotSaved) road.tellNotSaved(a, text);
        };
    }

    // The save cut at its commit each way, and Save pressed again where the work stayed.
    void cutAtTheCommit(const SaveRoad& road) {
        const struct {
            const char* why;
            Relay::Cut cut;
            bool serverAway;   // the server cannot be asked until the nurse saves again
            bool stored;
        } kCuts[] = {
            {"the server committed, its answer lost: the save went through", Relay::Cut::AfterCommit, false, true},
            {"cut before the commit reached the server: nothing was saved", Relay::Cut::BeforeCommit, false, false},
            {"the server committed, its answer lost, and it cannot say yet", Relay::Cut::AfterCommit, true, true},
            {"cut before the commit, and the server cannot say yet", Relay::Cut::BeforeCommit, true, false},
        };
        for (const auto& k : kCuts) {
            SCOPED_TRACE(k.why);
            road.open();
            if (HasFatalFailure()) return;
            const int before = road.rows();
            const int cuts = relay().cuts();
            const auto arm = [&] {
                relay().cutAtNextCommit(k.cut);
                if (k.serverAway) relay().holdOff();
            };
            const QString message = k.serverAway ? db::outcomeUnknownMessage() : db::serverUnreachableMessage();
            const bool toldSaved = k.stored && !k.serverAway;
            const QStringList shown = save(road, toldSaved ? road.tellSaved : told(message, road), arm);
            relay().letIn();
            EXPECT_EQ(relay().cuts(), cuts + 1) << "the save's commit was cut";
            EXPECT_EQ(road.rows(), before + (k.stored ? 1 : 0));
            if (toldSaved) {
                road.expectSaved();
            } else {
                EXPECT_TRUE(shown.contains(message)) << shown.join(" | ").toStdString();
                road.expectTyped();
                // Save again: asked first where the outcome was not known, stored once.
                const bool earlier = k.serverAway && k.stored;
                if (earlier && road.foundStored) {
                    SaveRoad found = road;
                    found.ask = nullptr;
                    save(found, road.foundStored);
                } else {
                    save(road, earlier ? told(db::earlierSaveStoredMessage(), road) : road.tellSaved);
                }
                EXPECT_EQ(road.rows(), before + 1) << "never twice";
                if (!earlier) road.expectSaved();
            }
            road.close();
        }
    }

    // A save, the server restarted (every session ended), a save: the second goes
    // through at once without a word, stored once.
    void restartBetweenSaves(const SaveRoad& road) {
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save == 0 ? "the first save" : "the save after the restart");
            road.open();
            if (HasFatalFailure()) return;
            const int before = road.rows();
            this->save(road, road.tellSaved);   // no word but what a save that went through shows
            EXPECT_EQ(road.rows(), before + 1);
            road.expectSaved();
            road.close();
            relay().endConnections();
        }
    }
};

// ---------------------------------------------------------------------------
// Vital signs in the nurse's workspace, on the visit 240102B

struct VitalSignsOverTheNetwork : SavesOverTheNetwork {
    QPointer<frmFinal> ws;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session::State& s = session::state();
        s.CurrentHospNum = QStringLiteral("00012346");
        s.CurrentIdNum = QStringLiteral("240102B");
        s.CurrentPatientType = QStringLiteral("O");
        road.open = [this] {
            if (!ws) {
                ws = &frmFinal::instance();
                ws->openForCurrentPatient(false);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(ws));
            }
            ws->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(ws));
            QTest::keyClick(ws, Qt::Key_L, Qt::AltModifier);   // "Vita&L Signs"
            ASSERT_EQ(QApplication::focusWidget(), ws->mskBloodP);
            for (const char* typed : {"130080", "3710"}) {
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
        };
        road.press = [this] { QTest::mouseClick(ws->cmdSaveVitalSign, Qt::LeftButton); };
        road.ask = [](ModalAnswers&, const std::function<void()>& arm) { arm(); };
        road.tellSaved = [](ModalAnswers&) {};
        road.rows = [this] {
            return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B' and "
                             "BloodPressure = '130/080' and Temperature = '37.10'").toInt();
        };
        road.expectTyped = [this] {
            EXPECT_EQ(ws->mskBloodP->displayText(), "130/080");
            EXPECT_EQ(ws->mskTemp->displayText(), "37.10");
        };
        road.expectSaved = [this] {
            EXPECT_EQ(ws->mskBloodP->displayText(), "   /   ") << "the boxes are emptied after the save";
            EXPECT_EQ(ws->mshflexProcessed3->TextMatrix(1, 2), "130/080") << "the saved signs head the list";
        };
        road.close = [this] {
            // What a refusal left typed goes, as a nurse empties the boxes.
            ws->mskBloodP->clear();
            ws->mskTemp->clear();
            ws->mskBloodP->setFocus();
        };
    }
    void TearDown() override {
        if (ws) {
            ui::forgetTypedWork(ws);
            ws->Unload();
        }
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(VitalSignsOverTheNetwork, ASaveCutAtItsCommitOrAfterARestartIsToldAsTheServerDidAndStoredOnce) {
    cutAtTheCommit(road);
    restartBetweenSaves(road);
}

// A save that waits on the server: behind another workstation's lock on the table,
// or on a network gone silent. After about a second a window says that the program
// waits and for how long, and the program answers meanwhile: Escape pressed in it is
// handled at once (it says that the connection stops). The wait then ends in words:
// behind the lock at once, the server having stopped the save; on the silent link
// once the server has had its moment to answer, as a lost server. Nothing is saved,
// the typed work stays, and the next Save stores it once. A lock released during
// the wait lets the save go through in sight.
TEST_F(VitalSignsOverTheNetwork, ASaveThatWaitsIsShownAndEndsInWordsWhenTheNurseStopsIt) {
    const struct {
        const char* why;
        bool silent;
        bool stop;         // else the other workstation's lock goes during the wait
        QString told;      // empty: the save went through
        qint64 withinMs;   // from the key (or the lock's end) to the end of the wait
    } kCases[] = {
        {"behind another workstation's lock, stopped", false, true, db::waitStoppedMessage(), 1000},
        {"behind another workstation's lock, which goes", false, false, {}, 1000},
        {"on a network gone silent, stopped", true, true, db::serverUnreachableMessage(), 2700},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        road.open();
        if (HasFatalFailure()) return;
        const int before = road.rows();
        std::unique_ptr<db::Connection> other;   // another workstation's, holding the table
        QElapsedTimer clock;
        qint64 shownAtMs = -1, actedAtMs = -1, endedAtMs = -1;
        QString waiting, stopping;
        const auto arm = [&] {
            if (k.silent) {
                relay().goSilent();
            } else {
                other = db::Connection::open(db.settings());
                other->begin();
                other->exec("lock table Station..tbNurseVitalSigns in exclusive mode");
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
        if (k.told.isEmpty()) endedAtMs = clock.elapsed();
        if (other) other->rollback();

        EXPECT_GE(shownAtMs, 1000) << "a wait is shown after about a second";
        EXPECT_LT(shownAtMs, 1500);
        EXPECT_TRUE(waiting.startsWith("The database server has not answered for 1 s.")) << waiting.toStdString();
        if (k.stop) {
            EXPECT_TRUE(stopping.startsWith("Stopping:")) << "the key was handled at once";
        }
        EXPECT_LT(endedAtMs - actedAtMs, k.withinMs);
        if (k.silent) {
            EXPECT_GE(endedAtMs - actedAtMs, 2000) << "the server had its moment to answer";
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
        road.close();
    }
}

// ---------------------------------------------------------------------------
// Post Charge: a one-line slip, Print/Save with the access validation, on 240101B

struct PostChargeOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmCharge> w;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
        db.exec("delete from Billing..tbBills where IdNum = '240101B'");
        session::State& s = session::state();
        s.isAllowPostChargePersonalAccount = false;   // a personal account may be charged
        s.ChargeIdNum = QStringLiteral("240101B");
        s.ChargeHospNum = QStringLiteral("00012345");
        s.CurrentRoomClass = QStringLiteral("A");
        road.open = [this] {
            w = std::make_unique<frmCharge>("O", "240101B");
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            charging::appendLines(*w->mshflexEntry, {chargetest::line("CS", "21004", "3", "640", "1920", "N")});
        };
        road.press = [this] { QTest::mouseClick(w->vkCommand1[5], Qt::LeftButton); };
        road.ask = validating("1002", "nurse2");
        road.tellSaved = [](ModalAnswers& a) {
            a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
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
        road.close = [this] { w.reset(); };
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(PostChargeOverTheNetwork, ASaveCutAtItsCommitOrAfterARestartIsToldAsTheServerDidAndStoredOnce) {
    cutAtTheCommit(road);
    restartBetweenSaves(road);
}

// ---------------------------------------------------------------------------
// A registration from a visit: a person of the hospital with a visit not yet
// registered, one for each save

const QString kTimeQuestion = QStringLiteral("Verify the Admission Time of the Patient. Is the TIME, correct?");
const QString kRegistered = QStringLiteral("Successfully registered as Hemodialysis patient.");
const QString kNotRegistered = QStringLiteral("Patient is not successfully registered.");

struct RegistrationOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmRegistration> w;
    int visits = 0;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.open = [this] {
            const QString hosp = QStringLiteral("000770%1").arg(++visits, 2, 10, QLatin1Char('0'));
            const QString id = QStringLiteral("7700%1B").arg(visits, 2, 10, QLatin1Char('0'));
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
            w = std::make_unique<frmRegistration>(r);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        };
        road.press = [this] { QTest::mouseClick(w->vkCmdSave, Qt::LeftButton); };
        road.ask = [](ModalAnswers& a, std::function<void()> arm) {
            a.click(kTimeQuestion, QStringLiteral("Yes"));
            validating("1001", "nurse1")(a, std::move(arm));
        };
        road.tellSaved = [](ModalAnswers& a) { a.click(kRegistered, QStringLiteral("OK")); };
        road.tellNotSaved = [](ModalAnswers& a, const QString& told) {
            // What may have been stored is not said to be missing.
            if (told == db::serverUnreachableMessage()) a.click(kNotRegistered, QStringLiteral("OK"));
        };
        // The window's own check finds the registration; the click's log line, the
        // first write after it, is where the connection finds the earlier save stored.
        road.foundStored = [](ModalAnswers& a) {
            a.click(QStringLiteral("This patient is already registered as Hemodialysis patient."), QStringLiteral("OK"))
                .click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
        };
        road.rows = [this] { return db.scalar("select count(*) from Hemodialysis..tbHemoMaster").toInt(); };
        road.expectTyped = [this] {
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->saved());
            EXPECT_EQ(w->txtIDnum->text(), QStringLiteral("7700%1B").arg(visits, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(w->txtLastName->text(), "SANTOS");
        };
        road.expectSaved = [this] {
            EXPECT_TRUE(w->saved());
            EXPECT_FALSE(w->isVisible()) << "the window closes after its save";
        };
        road.close = [this] { w.reset(); };
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(RegistrationOverTheNetwork, ASaveCutAtItsCommitOrAfterARestartIsToldAsTheServerDidAndStoredOnce) {
    cutAtTheCommit(road);
    restartBetweenSaves(road);
}

// ---------------------------------------------------------------------------
// A return of one unit of calcium carbonate from the admitted patient 245001's slip
// K000201, sent with the transaction's validation

struct ReturnOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmReturn> w;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session::state().UnitStationID = QStringLiteral("HD");
        road.open = [this] {
            // The last case's return is no longer pending: the unit is free to go back again.
            db.exec("delete from Inventory..tbPharmaCommunication where IdNum = '245001' and ItemID = '20005' and "
                    "Reason = 'DOSE CHANGED'");
            w = std::make_unique<frmReturn>();
            w->setIsCSRMode(false);
            w->setPatientID(QStringLiteral("245001"));
            w->setReturnOrAdjustment(1);
            w->Form_Load();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            ui::FlexGrid* g = w->flexMSEntry;
            g->setTextMatrix(1, 0, QStringLiteral("K000201"));
            g->setRow(1);
            g->setCol(1);
            g->editor()->setText(QStringLiteral("20005"));
            w->Pick();
            g->setCol(4);
            g->editor()->setText(QStringLiteral("1"));
            w->Commit();
        };
        road.press = [this] { QTest::mouseClick(w->cmdPrintSave, Qt::LeftButton); };
        road.ask = [](ModalAnswers& a, std::function<void()> arm) {
            a.drive(QStringLiteral("frmTransaction_UserValidation"), [arm](QWidget* dialog) {
                using testsupport::find;
                testsupport::typeInto(find<QLineEdit>(dialog, "txtUserID"), QStringLiteral("1001"));
                testsupport::typeInto(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
                find<QPlainTextEdit>(dialog, "txtRemarks")->setPlainText(QStringLiteral("DOSE CHANGED"));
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
        road.close = [this] {
            // Closed without the unsaved-entry question.
            for (int r = 1; r < w->flexMSEntry->Rows(); ++r) w->flexMSEntry->setTextMatrix(r, 4, QString());
            w.reset();
        };
    }
    void TearDown() override {
        if (w) road.close();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(ReturnOverTheNetwork, ASaveCutAtItsCommitOrAfterARestartIsToldAsTheServerDidAndStoredOnce) {
    cutAtTheCommit(road);
    restartBetweenSaves(road);
}

// ---------------------------------------------------------------------------
// A cash assessment of one laboratory exam for the visit 240101B

struct CashAssessmentOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmAssessmentEntry> w;
    std::optional<Brenmark::clsCodeSearch::Picker> previousPicker;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        previousPicker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
        session::State& s = session::state();
        s.CurrentHospNum = s.ChargeHospNum = QStringLiteral("00012345");
        s.ChargeIdNum = QStringLiteral("240101B");
        s.AllowZeroOnHand = QStringLiteral("False");
        road.open = [this] {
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
        };
        road.press = [this] { QTest::mouseClick(w->cmdSave, Qt::LeftButton); };
        road.ask = validating("1002", "nurse2");
        road.tellSaved = [](ModalAnswers& a) {
            a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); });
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
        road.close = [this] { w.reset(); };
    }
    void TearDown() override {
        w.reset();
        if (previousPicker) Brenmark::clsCodeSearch::setPicker(*previousPicker);
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(CashAssessmentOverTheNetwork, ASaveCutAtItsCommitOrAfterARestartIsToldAsTheServerDidAndStoredOnce) {
    cutAtTheCommit(road);
    restartBetweenSaves(road);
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

} // namespace overthenetwork

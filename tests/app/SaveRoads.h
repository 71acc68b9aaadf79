// A window's save on a shared server a network away, driven as a nurse drives it,
// and what comes between a save whose answer the network lost and its next try:
// other windows' actions and saves, an unlock, Save pressed again and again, the
// window closed, the server away for longer than the window waits, a database
// upgraded under the program. Each road is one window's save; every scenario
// reads the rows back (stored once, or not at all) and listens to what the window
// says each time.
#pragma once
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "MainWindowFixture.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Error.h"
#include "platform/ui/MsgBox.h"
#include "session/AuditTrail.h"
#include "session/Session.h"
#include "session/WindowSave.h"
#include "session/UserRights.h"
#include "support/ModalAnswers.h"
#include "support/SessionOverRelay.h"
#include "support/SignIn.h"
#include "workspace/frmFinal.h"

namespace saveroads {

using testsupport::ModalAnswers;
using testsupport::Relay;

// A window the program shows modally, shown so by a test; gone without its
// question at the test's end.
template <class Window>
void dropWindow(QPointer<Window>& w) {
    if (!w) return;
    ui::dropTypedWork(w);
    delete w.data();
}

// A stay picked in the picker of the receivable entries, by its number.
inline void pickStay(QLineEdit* search, QAbstractButton* kind, const QString& idNum) {
    testsupport::RealMessageBoxes real;
    ModalAnswers picked;
    picked.drive(QStringLiteral("frmARPatients"),
                 [](QWidget* picker) { testsupport::click(testsupport::find<QPushButton>(picker, "cmdSelect")); });
    testsupport::click(kind);
    search->setText(idNum);
    testsupport::pressKey(search, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&picked] { return picked.done(); }, 20000));
}

// The round trips a save behind the access validation may take (see roundTripsOfASave).
constexpr quint64 kSaveRoundTrips = 6;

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
    // What it shows when Save again finds the earlier try stored, after the words
    // that say so; by default what it shows after its save.
    std::function<void(ModalAnswers&)> foundStored;
    std::function<int()> rows;                        // the rows its saves write
    std::function<void()> expectTyped;                // the typed work is on screen
    std::function<void()> expectSaved;                // the window as after its save
    // Closed by the nurse as she closes it: her click or key alone (the scenario
    // answers what it asks), and the other ways she may close it (its close box, Escape).
    std::function<void()> close;
    std::vector<std::pair<const char*, std::function<void()>>> closeAlso;
    // What `close` asks of its own before anything of its work, and her answer.
    QString asksFirst;
    QString asksFirstButton = QStringLiteral("Yes");
    // The own question of `close`, asked alone when nothing of the work would be lost, and her answer.
    QString ownQuestion;
    QString ownButton = QStringLiteral("Yes");
    // Its close question names its typed work; else it closes unasked about it, and
    // says what became of its save once it has closed.
    bool typedAtClose = true;
    // The typed work changed as the nurse changes it, the rows the changed work's
    // save writes, and the changes on screen (none: the road is not tried so).
    std::function<void()> change;
    std::function<int()> changedRows;
    std::function<void()> expectChanged;
    // Each way the nurse may change her work after a save whose answer was lost,
    // found stored at her next Save (see changedSinceEach).
    struct Change {
        const char* what;                    // "a line added"
        std::function<void()> make;          // the change, made on the typed work left on screen
        QString stored;                      // the words: what the stored save holds
        QString left;                        // and what is left on screen to save (empty: nothing)
        std::function<void()> expectLeft;    // on screen after the words: only what is left
        // Read back once Save was pressed as told (at once where nothing is left):
        // the rows, slips and amounts as typed, nothing twice.
        std::function<void()> expectStored;
        // What the window shows after the words (the stored try's form printed), answered; none when not given.
        std::function<void(ModalAnswers&)> shows = {};
    };
    std::vector<Change> changes;
    // What the window shows after the words of a change, as after its save for what
    // the stored try holds (its slip printed, its number shown); nothing when not given.
    std::function<void(ModalAnswers&)> storedShown;
    // Gone, whatever it holds (the test's end). Another employee's sign-in at the
    // unlock closes and deletes a window the program does not hold modal: hold it
    // in a QPointer.
    std::function<void()> drop;
    // The entry as the window names it in what it says when closed over a save in doubt.
    QString entry;
};

// One value of a stored record or line changed alone after a stored try (see
// SaveRoad::changes): named as it was and as typed ("<prefix><name> <was>, which
// you changed to <now>, which Save changes on <on>"), changed on the stored record
// by the next Save, and read back as typed. `shown` gives the value as the window
// names it; `storedNow` reads it back from the database in the same terms.
struct ValueChange {
    const char* name;                            // "the dosage"
    std::function<QString()> shown;
    std::function<void()> make;
    std::function<QString()> storedNow;
    std::function<QString()> prefix = {};        // "line 2 (EPO): "
};
inline void addValueChange(SaveRoad& road, const QString& stored, const QString& on, ValueChange v,
                           std::function<void()> alsoStored = {}) {
    const size_t at = road.changes.size();
    auto typed = std::make_shared<QString>();
    const auto said = [](const QString& value) {
        return value.trimmed().isEmpty() ? QStringLiteral("(blank)") : value.trimmed();
    };
    road.changes.push_back(
        {v.name,
         [&road, at, v, typed, said, on] {
             const QString was = v.shown();
             v.make();
             *typed = v.shown();
             EXPECT_NE(was, *typed) << v.name << ": the change took";
             road.changes[at].left = QStringLiteral("%1%2 %3, which you changed to %4, which Save changes on %5")
                                         .arg(v.prefix ? v.prefix() : QString(), QLatin1String(v.name), said(was),
                                              said(*typed), on);
         },
         stored, QString(), [v, typed] { EXPECT_EQ(v.shown(), *typed) << v.name << ": still on screen"; },
         [v, typed, alsoStored] {
             EXPECT_EQ(v.storedNow().trimmed(), typed->trimmed()) << v.name << ": read back as typed";
             if (alsoStored) alsoStored();
         }});
}

// The demo unit, the head nurse signed in, the report files beside the program, and
// the session's connection a network away (PostgreSQL only).
struct SavesOverTheNetwork : apptest::MainWindowTest {
    std::optional<testsupport::SessionOverRelay> network;
    // The sign-in at an unlock reaches the server a network away too.
    std::optional<testsupport::ComponentOnTestDb> signInOverTheNetwork;

    void SetUp() override {
        if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG)";
        copyReports();
        startSignedIn();
        network.emplace(db);
        signInOverTheNetwork.emplace(relay().settings(db));
    }
    void TearDown() override {
        signInOverTheNetwork.reset();
        network.reset();
    }
    Relay& relay() { return network->relay(); }

    // The demo visit 240101B open again for charges: no bill, not discharged.
    void reopenTheVisit() {
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
        db.exec("delete from Billing..tbBills where IdNum = '240101B'");
    }
    // And Post Charge on it, as the main window hands it over.
    void chargeTheVisit() {
        reopenTheVisit();
        session::State& s = session::state();
        s.isAllowPostChargePersonalAccount = false;   // a personal account may be charged
        s.ChargeIdNum = QStringLiteral("240101B");
        s.ChargeHospNum = QStringLiteral("00012345");
        s.CurrentRoomClass = QStringLiteral("A");
    }

    // Presses Save and answers its windows: what the window asks (unless `asking`
    // is false), then `then`. The texts of the windows answered, in order.
    QStringList save(const SaveRoad& road, const std::function<void(ModalAnswers&)>& then,
                     std::function<void()> arm = [] {}, bool asking = true) {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        if (road.ask && asking) road.ask(answers, std::move(arm));
        else arm();   // nothing asked first: the save's own commit comes next
        then(answers);
        road.press();
        EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000))
            << answers.answered().join(" | ").toStdString();
        return answers.answered();
    }
    // The window brought forward as a click on it does, its keys its own. (Its
    // activateWindow() does nothing while the main window it stands over is active,
    // and back from the lock the platform may not give it the keys by itself.)
    static bool activate(QWidget* window) { return testsupport::bringForward(window); }
    // The road of the vital signs typed and saved in the nurse's workspace, on the demo
    // visit 240102B made the current patient (rows: that set, by the head nurse).
    void vitalSignsOnTheVisit(SaveRoad& road, QPointer<frmFinal>& ws) {
        session::State& s = session::state();
        s.CurrentHospNum = QStringLiteral("00012346");
        s.CurrentIdNum = QStringLiteral("240102B");
        s.CurrentPatientType = QStringLiteral("O");
        road.open = [&ws] { typeVitalSigns(ws); };
        road.press = [&ws] { QTest::mouseClick(ws->cmdSaveVitalSign, Qt::LeftButton); };
        road.ask = [](ModalAnswers&, const std::function<void()>& arm) { arm(); };
        road.tellSaved = [](ModalAnswers&) {};
        road.rows = [this] {
            return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B' and "
                             "BloodPressure = '130/080' and Temperature = '37.10' and UserID = '1001'").toInt();
        };
    }
    // The vital signs 130/080 and 37.10 typed for the current patient in the nurse's
    // workspace, opened (or brought forward) first.
    static void typeVitalSigns(QPointer<frmFinal>& ws) {
        if (!ws || !ws->isVisible()) {
            ws = &frmFinal::instance();
            ws->openForCurrentPatient(false);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ws));
        }
        ASSERT_TRUE(activate(ws));
        QTest::keyClick(ws, Qt::Key_L, Qt::AltModifier);   // "Vita&L Signs"
        ASSERT_EQ(QApplication::focusWidget(), ws->mskBloodP);
        for (const char* typed : {"130080", "3710"}) {
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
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
    static auto foundStored(const SaveRoad& road) {
        return [&road](ModalAnswers& a) {
            a.click(db::earlierSaveStoredMessage(), QStringLiteral("OK"));
            if (road.foundStored) road.foundStored(a);
            else road.tellSaved(a);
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
                // Save again: the earlier try is found stored, or this one stores it once.
                const bool earlier = k.serverAway && k.stored;
                save(road, earlier ? foundStored(road) : road.tellSaved);
                EXPECT_EQ(road.rows(), before + 1) << "never twice";
                road.expectSaved();
            }
            road.drop();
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
            road.drop();
            // Between the saves only: the next scenario's save finds a live connection, as cut at its commit.
            if (save == 0) relay().endConnections();
        }
        // The next action opens the connection again (the scenarios after this one cut it themselves).
        session::db().query("select count(*) from Hemodialysis..tbSchemaVersion");
    }

    // A save whose commit is cut `cut`, the server then away: "may or may not", the work kept.
    // The rows before it.
    int saveInDoubt(const SaveRoad& road, Relay::Cut cut) {
        road.open();
        if (HasFatalFailure()) return 0;
        const int before = road.rows();
        const QStringList shown = save(road, told(db::outcomeUnknownMessage(), road), [this, cut] {
            relay().cutAtNextCommit(cut);
            relay().holdOff();
        });
        EXPECT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
        relay().letIn();
        road.expectTyped();
        return before;
    }

    // Another window's read, log line and save on the session's connection, as
    // the nurse works on elsewhere: none of them hears of the save in doubt.
    void anotherWindowsWork() {
        testsupport::RealMessageBoxes real;
        ModalAnswers none;   // any message box fails it
        QWidget other;
        other.setWindowTitle(QStringLiteral("Another window"));
        session::WindowSave otherSave(&other, QStringLiteral("another entry"));
        EXPECT_NO_THROW(session::db().query("select count(*) from Station..tbNurseVitalSigns"));
        EXPECT_NO_THROW(session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), QStringLiteral("1001"),
                                                            QStringLiteral("Another window's step")));
        EXPECT_NO_THROW(otherSave.run(QStringLiteral("1001"), [] {
            db::Transaction tx(session::db());
            session::db().send("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, UserID) "
                               "values ('240104B', ?, '100/060', '1001')",
                               {QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
            tx.commit();
        }));
        EXPECT_FALSE(otherSave.inDoubt());
    }

    // What comes between a save in doubt and its next try, each way its commit was
    // cut: Save pressed again while the server is still away, then other windows'
    // work or an unlock (a new connection), then Save a third time; stored once.
    void whatComesBetween(const SaveRoad& road) {
        const struct {
            const char* why;
            Relay::Cut cut;
            bool unlock;   // the same nurse signs in again: the save is tried on a new connection
        } kCases[] = {
            {"committed; other windows' work between", Relay::Cut::AfterCommit, false},
            {"not committed; other windows' work between", Relay::Cut::BeforeCommit, false},
            {"committed; an unlock between", Relay::Cut::AfterCommit, true},
            {"not committed; an unlock between", Relay::Cut::BeforeCommit, true},
        };
        for (const auto& k : kCases) {
            SCOPED_TRACE(k.why);
            const int before = saveInDoubt(road, k.cut);
            if (HasFailure()) return;
            const bool stored = k.cut == Relay::Cut::AfterCommit;
            EXPECT_EQ(road.rows(), before + (stored ? 1 : 0));
            // The server still away: the next try says it cannot tell yet, never "nothing was
            // saved", and asks nothing more of the nurse (no validation the server cannot check).
            relay().holdOff();
            save(road, told(db::outcomeUnknownMessage(), road), [] {}, false);
            relay().letIn();
            road.expectTyped();
            if (k.unlock) network->reconnect(db);
            else anotherWindowsWork();
            EXPECT_EQ(road.rows(), before + (stored ? 1 : 0)) << "nothing else took the save's answer";
            save(road, stored ? foundStored(road) : road.tellSaved);
            EXPECT_EQ(road.rows(), before + 1) << "stored once";
            road.expectSaved();
            road.drop();
        }
    }

    // A message box answered as the nurse answers a close question: Yes where it
    // asks, else OK.
    static void answerClosing(QWidget* box) {
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : box->findChildren<QAbstractButton*>()) {
            if (b->text() == QLatin1String("&Yes")) return testsupport::click(b);
            if (b->text() == QLatin1String("OK")) ok = b;
        }
        if (ok) testsupport::click(ok);
        else box->close();
    }

    // The window closed over a save in doubt, each way the nurse closes it: before
    // it closes, its question asks the database first and says what became of the
    // save, naming the entry, with no "will be lost" unless nothing was stored (a
    // window that asks nothing of its work says it once it has closed); nothing is
    // told twice. With the server back, or still away.
    void closedInDoubt(const SaveRoad& road) {
        const struct {
            const char* why;
            Relay::Cut cut;
            bool serverBack;
            const char* said;
            bool lost;   // nothing was stored: what is typed will be lost
        } kCases[] = {
            {"committed", Relay::Cut::AfterCommit, true, "did reach the database: it is stored.", false},
            {"not committed", Relay::Cut::BeforeCommit, true, "did not reach the database: it is not stored.", true},
            {"committed, the server still away", Relay::Cut::AfterCommit, false,
             "may or may not have reached the database", false},
        };
        std::vector<std::pair<const char*, std::function<void()>>> ways{{"as the nurse closes it", road.close}};
        ways.insert(ways.end(), road.closeAlso.begin(), road.closeAlso.end());
        for (const auto& k : kCases)
            for (const auto& [how, close] : ways) {
                SCOPED_TRACE(k.why);
                SCOPED_TRACE(how);
                const bool first = how == ways.front().first;
                const QString asksFirst = first ? road.asksFirst : QString();
                const QString ownQuestion = first ? road.ownQuestion : QString();
                const int before = saveInDoubt(road, k.cut);
                if (HasFailure()) return;
                if (!k.serverBack) relay().holdOff();
                QStringList shown;
                {
                    testsupport::RealMessageBoxes real;
                    ModalAnswers answers;
                    if (!asksFirst.isEmpty()) answers.click(asksFirst, road.asksFirstButton);
                    // Told first when it closes unasked about its work, or when nothing is lost.
                    const bool ownFirst = !road.typedAtClose;
                    const bool ownAfter = road.typedAtClose && !k.lost && k.serverBack;
                    if (ownFirst && !ownQuestion.isEmpty()) answers.click(ownQuestion, road.ownButton);
                    answers.drive(QString::fromLatin1(k.said), [&road](QWidget* box) {
                        EXPECT_TRUE(testsupport::modalText(box).startsWith(
                            road.entry.left(1).toUpper() + road.entry.mid(1) + QStringLiteral(", whose save's answer was lost")))
                            << testsupport::modalText(box).toStdString();
                        answerClosing(box);
                    });
                    if (ownAfter && !ownQuestion.isEmpty()) answers.click(ownQuestion, road.ownButton);
                    close();
                    EXPECT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000));
                    shown = answers.answered();
                }
                {
                    // Nothing more is told of it once it has closed.
                    testsupport::RealMessageBoxes real;
                    ModalAnswers none(1000);
                    QTest::qWait(100);
                }
                for (const QString& text : shown)
                    EXPECT_EQ(text.contains(QLatin1String("will be lost")),
                              k.lost && road.typedAtClose && text.contains(QLatin1String(k.said)))
                        << text.toStdString();
                relay().letIn();
                // The question met no server: the next action opens the connection again
                // (the next save's cut is armed before it).
                if (!k.serverBack) {
                    EXPECT_NO_THROW(session::db().query("select count(*) from Hemodialysis..tbSchemaVersion"));
                }
                EXPECT_EQ(road.rows(), before + (k.cut == Relay::Cut::AfterCommit ? 1 : 0));
                road.drop();
            }
    }

    // A save in doubt found stored at the next Save, the work changed since: the nurse
    // is told that the earlier save is stored as it was and her changes are not saved
    // yet; Save again stores the changes, once, as a save of their own.
    void changedSince(const SaveRoad& road) {
        if (!road.change) return;
        const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFailure()) return;
        EXPECT_EQ(road.rows(), before + 1);
        const int changedBefore = road.changedRows();
        road.change();
        save(road, [](ModalAnswers& a) { a.click(db::earlierSaveStoredChangedMessage(), QStringLiteral("OK")); });
        EXPECT_EQ(road.rows(), before + 1) << "the earlier save, once";
        EXPECT_EQ(road.changedRows(), changedBefore) << "the changes are not saved yet";
        road.expectChanged();
        save(road, road.tellSaved);
        EXPECT_EQ(road.changedRows(), changedBefore + 1) << "the changes, once";
        EXPECT_EQ(road.rows(), before + 1);
        road.expectSaved();
        road.drop();
    }

    // The same, each way of its table of changes: the window goes on as after its
    // save for what the stored try holds, keeps on screen only what it does not hold,
    // and says which is which; Save as told stores the rest, and every row, slip and
    // amount read back is what was typed, nothing twice.
    void changedSinceEach(const SaveRoad& road) {
        for (const SaveRoad::Change& c : road.changes) {
            SCOPED_TRACE(c.what);
            saveInDoubt(road, Relay::Cut::AfterCommit);
            if (HasFailure()) return;
            c.make();
            const QString words = db::earlierSaveStoredSplitMessage(c.stored, c.left);
            const QStringList shown = save(road, [&words, &road, &c](ModalAnswers& a) {
                a.click(words, QStringLiteral("OK"));
                if (c.shows) c.shows(a);
                else if (road.storedShown) road.storedShown(a);
            });
            EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
            c.expectLeft();
            if (!c.left.isEmpty()) save(road, road.tellSaved);
            c.expectStored();
            road.drop();
            if (HasFailure()) return;
        }
    }

    // The change `c` made on the work left after a save in doubt, and Save pressed:
    // the earlier try is found stored, in the change's words.
    void foundStoredAfter(const SaveRoad& road, const SaveRoad::Change& c) {
        c.make();
        const QString words = db::earlierSaveStoredSplitMessage(c.stored, c.left);
        const QStringList shown = save(road, [&words, &road](ModalAnswers& a) {
            a.click(words, QStringLiteral("OK"));
            if (road.storedShown) road.storedShown(a);
        });
        EXPECT_TRUE(shown.contains(words)) << shown.join(" | ").toStdString();
    }

    // A change after a stored try, Save as told, that save's answer lost too, the
    // work changed again: the second try is found stored and holds the first change,
    // and the second is made on the same stored record by the next Save, never a
    // second record (`second.expectStored` reads it back).
    void changedTwice(const SaveRoad& road, const SaveRoad::Change& first, const SaveRoad::Change& second) {
        saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFailure()) return;
        foundStoredAfter(road, first);
        const QStringList shown = save(road, told(db::outcomeUnknownMessage(), road), [this] {
            relay().cutAtNextCommit(Relay::Cut::AfterCommit);
            relay().holdOff();
        });
        EXPECT_TRUE(shown.contains(db::outcomeUnknownMessage())) << shown.join(" | ").toStdString();
        relay().letIn();
        foundStoredAfter(road, second);
        second.expectLeft();
        save(road, road.tellSaved);
        second.expectStored();
        road.drop();
    }

    // The record a stored try wrote, changed or removed on another workstation
    // (`meanwhile`) after the nurse's change `c` was left to change it: her Save is
    // refused in words and writes nothing (`untouched`), never a second record; Save
    // again stores what is typed (`savedAgain`; what it shows: `again`, by default
    // what the road shows after its save). `beforeFound`: the other workstation's
    // change comes while the save is still in doubt, before Save finds it stored.
    void changedElsewhere(const SaveRoad& road, const SaveRoad::Change& c, const std::function<void()>& meanwhile,
                          const std::function<void()>& untouched, const std::function<void()>& savedAgain,
                          const std::function<void(ModalAnswers&)>& again = {}, bool beforeFound = false) {
        saveInDoubt(road, Relay::Cut::AfterCommit);
        if (HasFailure()) return;
        if (beforeFound) meanwhile();
        foundStoredAfter(road, c);
        if (!beforeFound) meanwhile();
        const QString refusal = QStringLiteral(", which your earlier save stored, was changed or removed on another "
                                               "workstation since: nothing was saved, and no second one was added.");
        const QStringList shown = save(road, [&refusal](ModalAnswers& a) { a.click(refusal, QStringLiteral("OK")); });
        EXPECT_TRUE(shown.join(' ').contains(refusal)) << shown.join(" | ").toStdString();
        untouched();
        c.expectLeft();
        save(road, again ? again : road.tellSaved);
        savedAgain();
        road.drop();
    }

    // A database upgraded past the program by another workstation: the save is
    // refused in words and writes nothing.
    void refusedOnAnUpgradedDatabase(const SaveRoad& road) {
        road.open();
        if (HasFatalFailure()) return;
        const int before = road.rows();
        const int newer = hospitaldb::latestSchemaVersion() + 1;
        // The newer release's own step, on a connection of its own: this program's
        // connections write nothing on a database past it (taking the step back too).
        const std::unique_ptr<db::Connection> newerRelease = db::Connection::open(db.settings());
        newerRelease->exec(
            "insert into Hemodialysis..tbSchemaVersion (Version, StepName, AppliedAt) values (?, 'a newer release', ?)",
            {newer, QDateTime(QDate(2027, 1, 4), QTime(8, 0))});
        const QString refusal = hospitaldb::upgradedUnderUsMessage(newer);
        save(road, [&](ModalAnswers& a) {
            a.drive(refusal, [](QWidget* box) { box->close(); });
            if (road.tellNotSaved) road.tellNotSaved(a, refusal);
        });
        newerRelease->exec("delete from Hemodialysis..tbSchemaVersion where Version = ?", {newer});
        EXPECT_EQ(road.rows(), before) << "nothing written";
        road.expectTyped();
        road.drop();
    }

    // Ctrl+L on the main window, and the lock's Unlock with the sign-in typed; the
    // question about the windows left open, when it is asked, answered Yes (or
    // `closing`'s windows in its place, in order, when given). Then `after`'s
    // windows, in order. True when the lock has gone.
    bool lockAndUnlock(const QString& employee, const QString& code,
                       const std::function<void(ModalAnswers&)>& after = {},
                       const std::function<void(ModalAnswers&)>& closing = {}) {
        testsupport::RealMessageBoxes real;
        QPointer<QWidget> lock;
        ModalAnswers answers;
        answers.drive(QStringLiteral("frmStandBy"), [&lock, employee, code, &closing](QWidget* standBy) {
            using testsupport::find;
            lock = standBy;
            // Another employee is asked about the windows holding typed work (it closes them all).
            const bool asked = employee != session::state().SignedInEmployeeCode &&
                               !session::WindowsWithTypedWork(session::OpenPatientForms()).isEmpty();
            ModalAnswers signIn;
            signIn.drive(QStringLiteral("Sign In"), [employee, code](QWidget* dialog) {
                testsupport::typeText(find<QLineEdit>(dialog, "txtEmployeeCode"), employee);
                testsupport::typeText(find<QLineEdit>(dialog, "txtAccessCode"), code);
                testsupport::click(find<QPushButton>(dialog, "cmdOK"));
            });
            if (closing) closing(signIn);
            else if (asked) signIn.click(QStringLiteral("Another employee is signing in"), QStringLiteral("Yes"));
            testsupport::click(find<QPushButton>(standBy, "vkCmdOK"));
            EXPECT_TRUE(signIn.done()) << signIn.answered().join(" | ").toStdString();
        });
        if (after) after(answers);
        if (!activate(w.get())) return false;
        QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);   // the lock's own loop runs in here
        return QTest::qWaitFor([&answers] { return answers.done(); }, 20000) &&
               QTest::qWaitFor([&lock] { return !lock || !lock->isVisible(); }, 5000);
    }

    // A save in doubt, and the workstation locked over it. The same nurse unlocks
    // (a new connection): her window is back with its work, and Save again finds the
    // earlier try stored or stores it once. Another employee unlocks: the nurse's
    // windows close first, and the window says what became of its save, naming the
    // entry. A window the program holds modal cannot be locked over: the unlock's
    // new connection is whatComesBetween's.
    void unlockedBetween(const SaveRoad& road) {
        road.open();
        if (HasFatalFailure()) return;
        const bool modal = QApplication::activeModalWidget();
        road.drop();
        if (modal) return;
        const QString nurse = session::state().SignedInEmployeeCode;
        const struct {
            const char* why;
            Relay::Cut cut;
            const char* employee;   // who unlocks; none: the nurse who locked
            const char* code;
        } kCases[] = {
            {"committed; the same nurse unlocks", Relay::Cut::AfterCommit, nullptr, nullptr},
            {"not committed; the same nurse unlocks", Relay::Cut::BeforeCommit, nullptr, nullptr},
            {"committed; another employee unlocks", Relay::Cut::AfterCommit, "1002", "nurse2"},
            {"not committed; another employee unlocks", Relay::Cut::BeforeCommit, "1002", "nurse2"},
        };
        for (const auto& k : kCases) {
            SCOPED_TRACE(k.why);
            const int before = saveInDoubt(road, k.cut);
            if (HasFailure()) return;
            relay().letIn();
            const bool stored = k.cut == Relay::Cut::AfterCommit;
            if (!k.employee) {
                ASSERT_TRUE(lockAndUnlock(nurse, QStringLiteral("nurse1"))) << "still locked";
                road.expectTyped();
                EXPECT_EQ(road.rows(), before + (stored ? 1 : 0)) << "nothing at the unlock took the save's answer";
                save(road, stored ? foundStored(road) : road.tellSaved);
                EXPECT_EQ(road.rows(), before + 1) << "stored once";
                road.expectSaved();
            } else {
                const QString said = QString::fromLatin1(stored ? "did reach the database: it is stored."
                                                                : "did not reach the database: it is not stored.");
                const auto namesTheEntry = [&road](QWidget* box) {
                    EXPECT_TRUE(testsupport::modalText(box).contains(road.entry, Qt::CaseInsensitive))
                        << testsupport::modalText(box).toStdString();
                };
                // The question that closes the nurse's windows asks the database first and
                // says what became of the save: "will be lost" only where nothing was stored.
                // Stored as it is on screen, nothing is at stake: she is told so, unasked.
                const auto closing = [&](ModalAnswers& a) {
                    if (stored) {
                        a.drive(said, [&](QWidget* box) {
                            namesTheEntry(box);
                            box->close();
                        });
                        return;
                    }
                    a.drive(QStringLiteral("Another employee is signing in"), [&](QWidget* box) {
                        const QString text = testsupport::modalText(box);
                        EXPECT_TRUE(text.contains(said)) << text.toStdString();
                        EXPECT_TRUE(text.contains(QLatin1String("will be lost"))) << text.toStdString();
                        namesTheEntry(box);
                        answerClosing(box);
                    });
                };
                // A window that holds nothing typed is closed unasked, and tells its save after.
                const auto after = [&](ModalAnswers& a) {
                    a.drive(said, [&](QWidget* box) {
                        namesTheEntry(box);
                        box->close();
                    });
                };
                if (road.typedAtClose)
                    ASSERT_TRUE(lockAndUnlock(QLatin1String(k.employee), QLatin1String(k.code), {}, closing))
                        << "still locked";
                else
                    ASSERT_TRUE(lockAndUnlock(QLatin1String(k.employee), QLatin1String(k.code), after)) << "still locked";
                EXPECT_EQ(road.rows(), before + (stored ? 1 : 0));
                // Back to the nurse who locked: nothing of hers is open any more.
                ASSERT_TRUE(lockAndUnlock(nurse, QStringLiteral("nurse1"))) << "still locked";
            }
            EXPECT_EQ(session::state().SignedInEmployeeCode, nurse);
            road.drop();
        }
    }

    // The round trips of one save on a server a network away, from Save until the
    // window shows it went through: the access validation, the save, what the window
    // reads again and the log of the click. Counted at the second save (the first
    // of a run also reads what the tables declare).
    quint64 roundTripsOfASave(const SaveRoad& road) {
        quint64 counted = 0;
        for (int save = 0; save < 2; ++save) {
            road.open();
            if (::testing::Test::HasFatalFailure()) return 0;
            const int before = road.rows();
            relay().resetRoundTrips();
            this->save(road, road.tellSaved);
            counted = relay().roundTrips();
            EXPECT_EQ(road.rows(), before + 1);
            road.expectSaved();
            road.drop();
        }
        return counted;
    }

    // Every scenario of one road.
    void everyScenario(const SaveRoad& road) {
        cutAtTheCommit(road);
        restartBetweenSaves(road);
        whatComesBetween(road);
        closedInDoubt(road);
        changedSince(road);
        changedSinceEach(road);
        refusedOnAnUpgradedDatabase(road);
        unlockedBetween(road);
    }
};

} // namespace saveroads

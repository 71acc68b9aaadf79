// The program's one journal of writes in doubt, on disk as its start prepares it
// (beside the program's log), through the real lock and sign-in: a save of vital
// signs in doubt, the workstation locked over it and unlocked by the same nurse or
// by another, then Save again, the window's close or the program's end. Each
// outcome is told once, the rows are written once, and nothing is left in the
// journal for the next start to tell again; another program of the same user
// starting after the unlock takes nothing of the live program's.
#include <QAbstractButton>
#include <QApplication>
#include <QDirIterator>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

#include "SaveRoads.h"
#include "app/Startup.h"
#include "app/frmMain.h"
#include "platform/db/KeyRoad.h"
#include "platform/db/ProgramDatabase.h"
#include "platform/db/Log.h"
#include "session/WindowSave.h"
#include "session/WritesInDoubt.h"
#include "workspace/frmFinal.h"

// (Named: the test files of a folder are compiled together.)
namespace onejournal {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;
using testsupport::Relay;

struct OneJournal : SavesOverTheNetwork {
    QTemporaryDir data;   // the program's data folder: its log, and its journal beside it
    QByteArray dataBefore;
    std::optional<db::ProgramJournal> program;
    std::optional<db::ProgramDatabase> database;   // (as the program's run holds them)
    QString folder;
    QPointer<frmFinal> ws;
    SaveRoad road;

    void SetUp() override {
        dataBefore = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        program.emplace();
        database.emplace();
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Every sign-in from here on prepares its connection as the program's start does.
        signInOverTheNetwork.emplace(relay().settings(db), &app::prepareDatabase);
        folder = db::keyJournalFolder(db::logFilePath(relay().settings(db)));
        ASSERT_TRUE(folder.startsWith(data.path()));
        session::State& s = session::state();
        s.CurrentHospNum = QStringLiteral("00012346");
        s.CurrentIdNum = QStringLiteral("240102B");
        s.CurrentPatientType = QStringLiteral("O");
        road.entry = QStringLiteral("the vital signs");
        road.open = [this] { typeVitalSigns(ws); };
        road.press = [this] { QTest::mouseClick(ws->cmdSaveVitalSign, Qt::LeftButton); };
        road.tellSaved = [](ModalAnswers&) {};
        road.rows = [this] {
            return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B' and "
                             "BloodPressure = '130/080' and Temperature = '37.10'").toInt();
        };
        road.expectTyped = [this] {
            EXPECT_EQ(ws->mskBloodP->displayText(), "130/080");
            EXPECT_EQ(ws->mskTemp->displayText(), "37.10");
        };
        road.expectSaved = [this] { EXPECT_EQ(ws->mskBloodP->displayText(), "   /   "); };
        road.close = [this] { QTest::mouseClick(ws->cmdVitalExit[0], Qt::LeftButton); };
        road.drop = [this] {
            if (!ws) return;
            ws->mskBloodP->clear();
            ws->mskTemp->clear();
            ws->tabSSTab1->setCurrentIndex(0);
        };
        // The session on a sign-in of the program's own, its journal on disk.
        ASSERT_TRUE(lockAndUnlock(QStringLiteral("1001"), QStringLiteral("nurse1"))) << "still locked";
        ASSERT_TRUE(QDir(folder).exists()) << "made at the sign-in";
    }
    void TearDown() override {
        if (ws) {
            ui::forgetTypedWork(ws);
            ws->Unload();
        }
        SavesOverTheNetwork::TearDown();
        if (session::state().CurrentUser) session::state().HemoConnection = session::state().CurrentUser->SQLConnection();
        if (dataBefore.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", dataBefore);
    }

    // The keys kept in the journal, in whichever program's folder (those set aside aside).
    qsizetype keys() const {
        qsizetype n = 0;
        QDirIterator it(folder, {"*.key"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) n += it.next().contains("/set-aside/") ? 0 : 1;
        return n;
    }
    // Another program of the same user starting now, on the same journal: what it would take and tell.
    qsizetype anotherStartTakes() {
        // (The database as a start names it: the server's identifier and the database's oid.)
        const QString database = QStringLiteral("postgresql ") +
            db.scalar("select (select system_identifier::text from pg_control_system()) || ' ' || oid::text "
                      "from pg_database where datname = current_database()").toString();
        db::KeyJournal another(folder, database);
        return another.kept().size();
    }
};

// The save in doubt, then the lock and its unlock: the same nurse goes on in her
// window (Save again finds the earlier try stored, or stores it), or another
// employee's sign-in closes it, telling what became of its save. Either way the
// window answers its key on the unlock's new connection, in the program's one
// journal: nothing is left in it, and another program starting after the unlock
// takes nothing while this one runs.
TEST_F(OneJournal, ASaveInDoubtLockedOverIsToldOnceWhoeverUnlocks) {
    const struct {
        const char* why;
        Relay::Cut cut;
        const char* employee;   // who unlocks
        const char* code;
    } kCases[] = {
        {"committed; the same nurse unlocks and saves again", Relay::Cut::AfterCommit, "1001", "nurse1"},
        {"not committed; the same nurse unlocks and saves again", Relay::Cut::BeforeCommit, "1001", "nurse1"},
        {"committed; another nurse unlocks, and the window closes", Relay::Cut::AfterCommit, "1002", "nurse2"},
        {"not committed; another nurse unlocks, the window closes, and it is typed again", Relay::Cut::BeforeCommit,
         "1002", "nurse2"},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        const bool stored = k.cut == Relay::Cut::AfterCommit;
        const bool sameNurse = QLatin1String(k.employee) == QLatin1String("1001");
        const int before = saveInDoubt(road, k.cut);
        ASSERT_FALSE(HasFailure());
        ASSERT_EQ(keys(), 1) << "kept on disk before its commit went";
        QStringList toldAtTheUnlock;
        const auto closing = [&](ModalAnswers& a) {
            const QString said = QLatin1String(stored ? "did reach the database: it is stored."
                                                      : "Another employee is signing in");
            a.drive(said, [&](QWidget* box) {
                toldAtTheUnlock << testsupport::modalText(box);
                if (stored) box->close();
                else answerClosing(box);
            });
        };
        ASSERT_TRUE(sameNurse ? lockAndUnlock(QLatin1String(k.employee), QLatin1String(k.code))
                              : lockAndUnlock(QLatin1String(k.employee), QLatin1String(k.code), {}, closing))
            << "still locked";
        EXPECT_EQ(road.rows(), before + (stored ? 1 : 0)) << "the unlock saved nothing";
        if (sameNurse) {
            EXPECT_EQ(keys(), 1) << "still the live program's";
            EXPECT_EQ(anotherStartTakes(), 0) << "another program's start takes nothing of a live program's";
            EXPECT_EQ(keys(), 1);
            road.expectTyped();
            save(road, stored ? foundStored(road) : road.tellSaved);
            road.expectSaved();
        } else {
            ASSERT_EQ(toldAtTheUnlock.size(), 1);
            EXPECT_TRUE(toldAtTheUnlock.front().contains(
                QLatin1String(stored ? "The vital signs, whose save's answer was lost, did reach the database: it is stored."
                                     : "The vital signs, whose save's answer was lost, did not reach the database")))
                << toldAtTheUnlock.front().toStdString();
            EXPECT_TRUE(QTest::qWaitFor([this] { return !ws; }, 5000)) << "the window closed";
            // Back to the nurse, who types again what was not stored.
            ASSERT_TRUE(lockAndUnlock(QStringLiteral("1001"), QStringLiteral("nurse1"))) << "still locked";
            if (!stored) {
                road.open();
                save(road, road.tellSaved);
            }
        }
        EXPECT_EQ(road.rows(), before + 1) << "stored once";
        EXPECT_EQ(keys(), 0) << "answered and dropped whichever connection answered: nothing for a start to tell again";
        road.drop();
    }
}

// The window closed over a save in doubt while the server is away (nobody can tell
// yet), the workstation locked and unlocked, and the program ended: its end asks
// again on the unlock's connection and tells the nurse once. Nothing is left for the
// next start, which tells nothing.
TEST_F(OneJournal, ASaveClosedInDoubtBeforeAnUnlockIsToldOnceAtTheProgramsEnd) {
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
    }
    relay().letIn();
    ASSERT_EQ(keys(), 1);
    ASSERT_TRUE(lockAndUnlock(QStringLiteral("1002"), QStringLiteral("nurse2"))) << "still locked";
    EXPECT_EQ(keys(), 1) << "kept by the live program";
    EXPECT_EQ(anotherStartTakes(), 0);
    {
        testsupport::RealMessageBoxes real;
        ModalAnswers answers;
        answers.drive(QStringLiteral("did reach the database: it is stored."), &SavesOverTheNetwork::answerClosing);
        session::tellSavesInDoubt();   // as the program goes
        EXPECT_TRUE(answers.done()) << answers.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(road.rows(), before + 1);
    EXPECT_EQ(keys(), 0) << "nothing for the next start";
    ui::MsgBoxScript none;
    session::tellSavesInDoubt();
    session::tellWritesLeftInDoubt();   // (as the next start would, were this program gone)
    EXPECT_TRUE(none.shown().empty()) << "nothing is told again";
}

// Another nurse signs in over a save in doubt that is stored, while another window
// holds typed work: she is told once that the save is stored, then asked about the
// windows, and No goes back to the lock. However many sign-ins come at the lock,
// each asks about the windows again, and none tells the stored save again nor asks
// the server after it again (the statements each sign-in sends, read at the relay);
// the nurse's own Save then finds it stored, once.
TEST_F(OneJournal, AStoredSaveInDoubtIsToldOnceHoweverManySignInsComeAtTheLock) {
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    QWidget other;   // another window, with typed work
    other.setObjectName(QStringLiteral("frmAnother"));
    other.setWindowTitle(QStringLiteral("Another window"));
    auto* box = new QLineEdit(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    QTest::keyClicks(box, QStringLiteral("typed"));
    const auto cleanUp = qScopeGuard([&other] { ui::forgetTypedWork(&other); });
    ASSERT_TRUE(activate(w.get()));
    const QString stored = QStringLiteral("The vital signs, whose save's answer was lost, did reach the database: it is stored.");
    QStringList told;
    {
        testsupport::RealMessageBoxes real;
        QPointer<QWidget> lock;
        ModalAnswers answers;
        answers.drive(QStringLiteral("frmStandBy"), [&](QWidget* standBy) {
            using testsupport::find;
            lock = standBy;
            const auto signIn = [standBy](ModalAnswers& a, const char* employee, const char* code) {
                a.drive(QStringLiteral("Sign In"), [employee, code](QWidget* dialog) {
                    testsupport::typeSignIn(dialog, QLatin1String(employee), QLatin1String(code));
                });
            };
            // The questions after a save's fate: its receipt, or the session that held it.
            const auto questions = [this] {
                QStringList asked;
                for (const QString& sql : relay().takeStatements())
                    if (sql.contains(QLatin1String("tbsavereceipt"), Qt::CaseInsensitive) ||
                        sql.contains(QLatin1String("pg_locks"), Qt::CaseInsensitive))
                        asked << sql;
                return asked;
            };
            relay().keepStatements(true);
            const auto stopKeeping = qScopeGuard([this] { relay().keepStatements(false); });
            for (int n = 0; n < 3; ++n) {
                SCOPED_TRACE(n + 1);
                relay().takeStatements();
                ModalAnswers another;
                signIn(another, "1002", "nurse2");
                if (n == 0)
                    another.drive(stored, [&told](QWidget* b) {
                        told << testsupport::modalText(b);
                        b->close();
                    });
                another.drive(QStringLiteral("Another employee is signing in"), [&told](QWidget* b) {
                    told << testsupport::modalText(b);
                    for (QAbstractButton* button : b->findChildren<QAbstractButton*>())
                        if (button->text().remove(u'&') == QLatin1String("No")) return testsupport::click(button);
                });
                testsupport::click(find<QPushButton>(standBy, "vkCmdOK"));
                EXPECT_TRUE(another.done()) << another.answered().join(" | ").toStdString();
                EXPECT_TRUE(standBy->isVisible()) << "No goes back to the lock";
                const QStringList asked = questions();
                if (n == 0) {
                    EXPECT_FALSE(asked.isEmpty()) << "the first sign-in asks after the save";
                } else {
                    EXPECT_TRUE(asked.isEmpty()) << "its fate told, asked again: " << asked.join(" | ").toStdString();
                }
            }
            ModalAnswers herself;   // the nurse who locked
            signIn(herself, "1001", "nurse1");
            testsupport::click(find<QPushButton>(standBy, "vkCmdOK"));
            EXPECT_TRUE(herself.done()) << herself.answered().join(" | ").toStdString();
        });
        QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);   // the lock's own loop runs in here
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&lock] { return !lock || !lock->isVisible(); }, 5000)) << "still locked";
    }
    EXPECT_EQ(told.count(stored), 1) << told.join(" | ").toStdString();
    EXPECT_EQ(told.size(), 4) << "told once, asked three times: " << told.join(" | ").toStdString();
    for (const QString& asked : told.mid(1)) {
        EXPECT_TRUE(asked.contains(QLatin1String("The work typed in Another window is not saved and will be lost.")))
            << asked.toStdString();
        EXPECT_FALSE(asked.contains(QLatin1String("did reach the database"))) << asked.toStdString();
    }
    EXPECT_EQ(road.rows(), before + 1);
    road.expectTyped();
    save(road, foundStored(road));
    EXPECT_EQ(road.rows(), before + 1) << "stored once";
    EXPECT_EQ(keys(), 0);
}

// A keeper points the settings at another database (a ward moving to a new server)
// while the workstation is locked over a save in doubt. The same nurse's unlock is
// refused in words that name the database the settings now name; the offer to end
// the program says the server answered and that the save stays to be asked on its
// own database (never a server to wait for), and No keeps the lock; nothing is
// written in either database. The settings
// set back, she unlocks, and her Save finds the earlier try stored in the program's
// database, where its key is answered: stored once, nothing left in the journal.
TEST_F(OneJournal, TheSettingsChangedToAnotherDatabaseOverASaveInDoubtAreRefusedInWords) {
    testsupport::TestDb other;   // another database on the same server
    other.seedDemo();
    const auto otherRows = [&other] {
        return other.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B'").toInt();
    };
    const int otherBefore = otherRows();
    const int before = saveInDoubt(road, Relay::Cut::AfterCommit);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(keys(), 1);
    // (The program started on the database directly, before the test's sign-ins went through the relay.)
    const QString refusal = db::anotherDatabaseMessage(other.settings().describe(), db.settings().describe());
    {
        testsupport::RealMessageBoxes real;
        QPointer<QWidget> lock;
        ModalAnswers answers;
        answers.drive(QStringLiteral("frmStandBy"), [&](QWidget* standBy) {
            using testsupport::find;
            lock = standBy;
            {
                const testsupport::ComponentOnTestDb keeper(other);   // the settings name the other database now
                ModalAnswers refused;
                refused.drive(refusal, [](QWidget* box) { box->close(); });
                refused.click(QStringLiteral("The program cannot be unlocked on another database."), QStringLiteral("No"));
                testsupport::click(find<QPushButton>(standBy, "vkCmdOK"));
                EXPECT_TRUE(refused.done()) << refused.answered().join(" | ").toStdString();
                EXPECT_TRUE(standBy->isVisible()) << "still locked";
                const QString offer = refused.answered().value(1);
                for (const char* said : {"The database server answered, but the settings now name another database",
                                         "may or may not have reached the database this program started on",
                                         "it stays to be asked on its own database"})
                    EXPECT_TRUE(offer.contains(QLatin1String(said))) << offer.toStdString();
                for (const char* wrong : {"cannot be reached", "cannot be asked yet", "when the server is back"})
                    EXPECT_FALSE(offer.contains(QLatin1String(wrong))) << offer.toStdString();
            }
            // The settings set back.
            signInOverTheNetwork.emplace(relay().settings(db), &app::prepareDatabase);
            ModalAnswers herself;
            herself.drive(QStringLiteral("Sign In"), [](QWidget* dialog) {
                testsupport::typeSignIn(dialog, QStringLiteral("1001"), QStringLiteral("nurse1"));
            });
            testsupport::click(find<QPushButton>(standBy, "vkCmdOK"));
            EXPECT_TRUE(herself.done()) << herself.answered().join(" | ").toStdString();
        });
        ASSERT_TRUE(activate(w.get()));
        QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);   // the lock's own loop runs in here
        ASSERT_TRUE(QTest::qWaitFor([&answers] { return answers.done(); }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&lock] { return !lock || !lock->isVisible(); }, 5000)) << "still locked";
    }
    EXPECT_EQ(road.rows(), before + 1);
    EXPECT_EQ(otherRows(), otherBefore) << "nothing written in the other database";
    road.expectTyped();
    save(road, foundStored(road));
    EXPECT_EQ(road.rows(), before + 1) << "stored once";
    EXPECT_EQ(otherRows(), otherBefore);
    EXPECT_EQ(keys(), 0) << "answered in its own database";
}

// The one journal through the program's own start: the program started as main()
// starts it (app::run), its sign-in typed, locked and unlocked by the nurse, and
// its window closed. The journal's folder holds one program's folder, locked by
// this process, and the same one from the start to after the unlock: the unlock's
// new connection took the journal the start made, and made none of its own. At
// the program's end it goes, empty.
struct ProgramsOwnStart : apptest::MainWindowTest {
    QTemporaryDir data;   // the program's data folder: its log, and its journal beside it
    QByteArray dataBefore;
    QString folder;

    void SetUp() override {
        if (!testsupport::TestDb::onPostgres()) GTEST_SKIP() << "PostgreSQL only (HEMO_TEST_PG): the embedded database keeps no journal";
        dataBefore = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        folder = db::keyJournalFolder(db::logFilePath(db.settings()));
        ASSERT_TRUE(folder.startsWith(data.path()));
    }
    void TearDown() override {
        if (dataBefore.isNull()) qunsetenv("XDG_DATA_HOME");
        else qputenv("XDG_DATA_HOME", dataBefore);
    }
    QStringList programFolders() const {
        return QDir(folder).entryList({QStringLiteral("program-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    }
    // The process its lock file names.
    QString holder(const QString& program) const {
        QFile lock(QDir(folder).filePath(program + QStringLiteral("/lock")));
        if (!lock.open(QIODevice::ReadOnly)) return {};
        for (const QByteArray& line : lock.readAll().split('\n'))
            if (line.startsWith("process ")) return QString::fromLatin1(line.mid(8));
        return {};
    }
};

TEST_F(ProgramsOwnStart, TheProgramsStartMakesTheOneJournalThatAnUnlockShares) {
    QStringList atStart, afterUnlock;
    QString lockedBy;
    bool unlocked = false;
    QTimer driver;   // the nurse, once the main window is up
    driver.setInterval(50);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* main = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmMain") && top->isVisible()) main = top;
        if (!main || QApplication::activeModalWidget()) return;
        driver.stop();
        atStart = programFolders();
        if (atStart.size() == 1) lockedBy = holder(atStart.front());
        testsupport::RealMessageBoxes real;
        QPointer<QWidget> lock;
        ModalAnswers answers;
        answers.drive(QStringLiteral("frmStandBy"), [&lock](QWidget* standBy) {
            using testsupport::find;
            lock = standBy;
            ModalAnswers signIn;
            signIn.drive(QStringLiteral("Sign In"), [](QWidget* dialog) {
                testsupport::typeSignIn(dialog, QStringLiteral("1001"), QStringLiteral("nurse1"));
            });
            testsupport::click(find<QPushButton>(standBy, "vkCmdOK"));
            EXPECT_TRUE(signIn.done()) << signIn.answered().join(" | ").toStdString();
        });
        if (SavesOverTheNetwork::activate(main)) {
            QTest::keyClick(main, Qt::Key_L, Qt::ControlModifier);   // the lock's own loop runs in here
            unlocked = QTest::qWaitFor([&answers] { return answers.done(); }, 20000) &&
                       QTest::qWaitFor([&lock] { return !lock || !lock->isVisible(); }, 5000);
        }
        afterUnlock = programFolders();
        main->close();   // nothing typed: the program ends unasked
    });
    driver.start();
    testsupport::whenSignIn(QStringLiteral("1001"), QStringLiteral("nurse1"));
    EXPECT_EQ(app::run(), 0);
    ASSERT_TRUE(unlocked) << "still locked";
    ASSERT_EQ(atStart.size(), 1) << "made at the start: " << atStart.join(' ').toStdString();
    EXPECT_EQ(lockedBy, QString::number(QCoreApplication::applicationPid())) << "locked by the program";
    EXPECT_EQ(afterUnlock, atStart) << "the unlock's connection shares the start's journal";
    EXPECT_TRUE(programFolders().isEmpty()) << "let go, empty, at the program's end";
}

} // namespace onejournal

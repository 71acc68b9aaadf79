// The workstation locked over a nurse's open workspace and unlocked, driven as people
// drive it: Ctrl+L on the main window, the lock's Unlock, the sign-in typed, the
// question about the open windows answered with a click. Work is booked to the
// employee who typed it: the same nurse goes on where she left; another employee
// (the head nurse, who holds every right, too) closes her windows first, or goes back
// to the lock and leaves them to her. Each save is read back with its encoder.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWindow>

#include <functional>
#include <optional>

#include "WorkspaceFixture.h"
#include "patients/frmSearchPatient.h"
#include "platform/db/Error.h"
#include "platform/db/ProgramDatabase.h"
#include "support/ModalAnswers.h"
#include "workspace/frmFinal.h"

// (Named: the test files of a folder are compiled together.)
namespace unlock {

using testsupport::click;
using testsupport::find;
using testsupport::typeText;

constexpr auto kQuestion = "Another employee is signing in";

struct Unlock : apptest::WorkspaceOpenTest {
    // Ctrl+L on the main window; `atTheLock` drives the lock screen once it shows.
    // True when the lock has gone.
    bool lock(const std::function<void(QWidget* lock)>& atTheLock) {
        QPointer<QWidget> shown;
        testsupport::ModalAnswers road;
        road.drive(QStringLiteral("frmStandBy"), [&](QWidget* standBy) {
            shown = standBy;
            atTheLock(standBy);
        });
        w->activateWindow();
        if (!QTest::qWaitFor([this] { return QApplication::activeWindow() == w.get(); }, 2000))
            return false;
        QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);   // the lock's own loop runs in here
        return QTest::qWaitFor([&road] { return road.done(); }, 20000) &&
               QTest::qWaitFor([&shown] { return !shown || !shown->isVisible(); }, 5000);
    }

    // The lock's Unlock and the sign-in typed, then the question about the windows left
    // open answered by a click on `answer` ("Yes", "No"; none when it must not be asked).
    // The question asked, if any.
    static QString unlockAs(QWidget* lock, const QString& employee, const QString& accessCode,
                            const char* answer = nullptr) {
        QString asked;
        testsupport::ModalAnswers signIn;
        signIn.drive(QStringLiteral("Sign In"), [employee, accessCode](QWidget* dialog) {
            typeText(find<QLineEdit>(dialog, "txtEmployeeCode"), employee);
            typeText(find<QLineEdit>(dialog, "txtAccessCode"), accessCode);
            click(find<QPushButton>(dialog, "cmdOK"));
        });
        if (answer)
            signIn.drive(QString::fromLatin1(kQuestion), [&asked, answer](QWidget* box) {
                asked = testsupport::modalText(box);
                for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                    if (b->text().remove(u'&') == QLatin1String(answer))
                        return click(b);
                ADD_FAILURE() << "no button " << answer;
            });
        click(find<QPushButton>(lock, "vkCmdOK"));
        EXPECT_TRUE(signIn.done()) << signIn.answered().join(QLatin1String(" | ")).toStdString();
        return asked;
    }

    // Where the window's inside stands on the screen.
    static QString at(const QWidget* window) {
        return QStringLiteral("%1,%2").arg(window->geometry().x()).arg(window->geometry().y());
    }

    // The last vital signs saved for the visit: blood pressure, temperature and encoder.
    QString lastVitalSigns() { return lastVitalSigns(db); }
    static QString lastVitalSigns(testsupport::TestDb& db) {
        const db::Recordset rs = db.query("select BloodPressure, Temperature, UserID from Station..tbNurseVitalSigns "
                                          "where IdNum = '240102B' order by VitalID desc");
        return rs.Eof() ? QString()
                        : QStringList{rs.text("BloodPressure"), rs.text("Temperature"), rs.text("UserID")}.join(u'|');
    }
};

const QString kAsked = QStringLiteral("Another employee is signing in: the windows still open close first.\n\n"
                                      "The work typed in Clinical Procedures is not saved and will be lost.\n\n"
                                      "Close them? No goes back to the lock.");

// The staff nurse 1002 has typed vital signs in her workspace when the lock comes on
// (the workspace where she dragged it). Each road: who unlocks, and what becomes of her typing.
TEST_F(Unlock, WorkIsBookedToTheEmployeeWhoTypedIt) {
    const struct Road {
        const char* name;
        bool typed;   // the vital signs typed before the lock
        std::function<void(Unlock&, QWidget* lock)> atTheLock;
        std::function<void(Unlock&)> after;
    } kRoads[] = {
        {"the same nurse goes on where she left", true,
         [](Unlock&, QWidget* lock) { unlockAs(lock, "1002", "nurse2"); },
         [](Unlock& t) {
             ASSERT_TRUE(t.ws && t.ws->isVisible());
             EXPECT_EQ(t.ws->mskBloodP->displayText(), "140/090");
             EXPECT_EQ(session::state().SignedInEmployeeCode, "1002");
             click(t.ws->cmdSaveVitalSign);
             EXPECT_EQ(t.lastVitalSigns(), "140/090|37.2 |1002");
         }},
        {"the clerk, told of the typing, goes back to the lock; the nurse's sign-in saves it", true,
         [](Unlock& t, QWidget* lock) {
             EXPECT_EQ(unlockAs(lock, "1003", "clerk3", "No"), kAsked);
             EXPECT_TRUE(lock->isVisible()) << "No goes back to the lock";
             EXPECT_EQ(session::state().SignedInEmployeeCode, "1002");
             EXPECT_EQ(t.loginRows("1003"), 0) << "the clerk's sign-in was dropped";
             unlockAs(lock, "1002", "nurse2");
         },
         [](Unlock& t) {
             ASSERT_TRUE(t.ws && t.ws->isVisible());
             EXPECT_TRUE(t.w->cmdResultEntry->isEnabled()) << "still the nurse's rights";
             click(t.ws->cmdSaveVitalSign);
             EXPECT_EQ(t.lastVitalSigns(), "140/090|37.2 |1002");
         }},
        {"the clerk closes the workspace: its typing is lost, and she works under her own rights", true,
         [](Unlock&, QWidget* lock) { EXPECT_EQ(unlockAs(lock, "1003", "clerk3", "Yes"), kAsked); },
         [](Unlock& t) {
             EXPECT_TRUE(QTest::qWaitFor([&t] { return !t.ws; }, 5000)) << "the nurse's workspace is still there";
             EXPECT_EQ(session::state().SignedInEmployeeCode, "1003");
             EXPECT_EQ(session::CurrentEmployeeCode(), "1003");
             EXPECT_EQ(t.loginRows("1003"), 1);
             EXPECT_EQ(t.w->sbStatusBarPanel1->text(), "GARCIA, LIZA");
             for (QPushButton* b : {t.w->cmdRegister, t.w->cmdPostCharge, t.w->cmdResultEntry})
                 EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
             EXPECT_TRUE(t.w->cmdCash->isEnabled());
         }},
        {"the head nurse is asked too; she closes it and saves her own vital signs", true,
         [](Unlock&, QWidget* lock) { EXPECT_EQ(unlockAs(lock, "1001", "nurse1", "Yes"), kAsked); },
         [](Unlock& t) {
             EXPECT_TRUE(QTest::qWaitFor([&t] { return !t.ws; }, 5000)) << "the nurse's workspace is still there";
             EXPECT_EQ(session::state().SignedInEmployeeCode, "1001");
             t.ws = &frmFinal::instance();
             t.ws->openForCurrentPatient(false);
             ASSERT_TRUE(QTest::qWaitForWindowExposed(t.ws));
             EXPECT_NE(t.ws->mskBloodP->displayText(), "140/090") << "the nurse's typing came back";
             t.typeVitalSigns("120080", "365");
             click(t.ws->cmdSaveVitalSign);
             EXPECT_EQ(t.lastVitalSigns(), "120/080|36.5 |1001");
         }},
        {"nothing typed: the clerk's sign-in closes the workspace and the search unasked; the patient list stays",
         false,
         [](Unlock&, QWidget* lock) { EXPECT_EQ(unlockAs(lock, "1003", "clerk3"), QString()); },
         [](Unlock& t) {
             EXPECT_TRUE(QTest::qWaitFor([&t] { return !t.ws && !frmSearchPatient::existing(); }, 5000))
                 << "a window of the nurse's is still there";
             EXPECT_EQ(session::state().SignedInEmployeeCode, "1003");
             EXPECT_TRUE(t.w->patientList()->isVisible());
         }},
    };
    for (const Road& road : kRoads) {
        SCOPED_TRACE(road.name);
        startWithTheWorkspace(QStringLiteral("1002"), QStringLiteral("nurse2"));
        ASSERT_FALSE(HasFatalFailure());
        ws->windowHandle()->setPosition(QPoint(150, 140));   // dragged there by its title bar
        ASSERT_TRUE(QTest::qWaitFor([this] { return at(ws) == "150,140"; }, 2000));
        if (road.typed) {
            typeVitalSigns("140090", "372");
            ASSERT_FALSE(HasFatalFailure());
        } else {
            click(w->cmdRegister);   // the patient search, open beside it
            ASSERT_TRUE(frmSearchPatient::existing());
        }
        const QString savedBefore = lastVitalSigns();
        ASSERT_TRUE(lock([&](QWidget* standBy) { road.atTheLock(*this, standBy); })) << "still locked";
        EXPECT_FALSE(QApplication::activeModalWidget());
        EXPECT_EQ(lastVitalSigns(), savedBefore) << "the unlock saved the typing";
        if (ws && ws->isVisible()) {
            EXPECT_EQ(at(ws), "150,140") << "the workspace moved at the unlock";
        }
        road.after(*this);
    }
}

// A keeper points the settings at another database (a ward moving to a new
// server, another file) while the nurse's workstation is locked over her typing.
// The program works on the database it started on: her unlock is refused in words
// that name the database the settings now name and say that the program must be
// started again for it; No to ending the program keeps the lock, her window and
// her typing, and nothing is written in either database. With the settings set
// back, she unlocks and her Save stores her typing once, in the program's database.
TEST_F(Unlock, TheSettingsChangedToAnotherDatabaseWhileLockedAreRefusedInWords) {
    const db::ProgramDatabase program;   // as the program's run holds it
    testsupport::TestDb other;           // another file; on PostgreSQL another database of the server
    other.seedDemo();
    startWithTheWorkspace(QStringLiteral("1002"), QStringLiteral("nurse2"));
    ASSERT_FALSE(HasFatalFailure());
    typeVitalSigns("140090", "372");
    ASSERT_FALSE(HasFatalFailure());
    const QString savedBefore = lastVitalSigns(), otherBefore = lastVitalSigns(other);
    const QString refusal = db::anotherDatabaseMessage(other.settings().describe(), db.settings().describe());
    ASSERT_TRUE(refusal.contains(other.settings().describe()));
    QString told;
    testsupport::RealMessageBoxes real;
    ASSERT_TRUE(lock([&](QWidget* lock) {
        {
            const testsupport::ComponentOnTestDb keeper(other);   // the settings name the other database now
            testsupport::ModalAnswers refused;
            refused.drive(refusal, [&told](QWidget* box) {
                told = testsupport::modalText(box);
                box->close();
            });
            refused.click(QStringLiteral("The program cannot be unlocked on another database."), QStringLiteral("No"));
            click(find<QPushButton>(lock, "vkCmdOK"));
            EXPECT_TRUE(refused.done()) << refused.answered().join(QLatin1String(" | ")).toStdString();
            EXPECT_TRUE(lock->isVisible()) << "still locked";
            EXPECT_EQ(session::state().SignedInEmployeeCode, "1002");
        }
        // The settings set back (and the sign-in's connections prepared as the fixture's are).
        LUMORA_User::clsCurrentUser::setDatabasePreparer(&testsupport::ComponentOnTestDb::registerAll);
        unlockAs(lock, "1002", "nurse2");
    })) << "still locked";
    EXPECT_TRUE(told.contains(QLatin1String("end the program and start it again"))) << told.toStdString();
    EXPECT_EQ(lastVitalSigns(), savedBefore);
    EXPECT_EQ(lastVitalSigns(other), otherBefore) << "nothing written in the other database";
    ASSERT_TRUE(ws && ws->isVisible()) << "her window kept";
    EXPECT_EQ(ws->mskBloodP->displayText(), "140/090") << "her typing kept";
    click(ws->cmdSaveVitalSign);
    EXPECT_EQ(lastVitalSigns(), "140/090|37.2 |1002");
    EXPECT_EQ(lastVitalSigns(other), otherBefore);
}

} // namespace unlock

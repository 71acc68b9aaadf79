// The saves that close or replace windows, driven as a nurse drives them: the
// real modal windows answered with clicks and keys through the event loop, so
// the nested loops, the closing and the deferred deletions of her road all run.
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>

#include "MainWindowFixture.h"
#include "NewPerson.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MaskedDate.h"
#include "support/ModalAnswers.h"
#include "support/PasteRoads.h"
#include "workspace/frmFinal.h"
#include "HemoPaths.h"

using namespace apptest;
using testsupport::click;
using testsupport::find;
using testsupport::pressKey;
using testsupport::typeText;

namespace {

// A dialysis sheet saved from Result Entry: the unit's sheet setting, the
// window it opens, the sheet's rows of session KS1005, how the nurse fills and
// saves it, and the message the save ends with, if any.
struct SheetFromResultEntry {
    int version;
    const char* window;
    const char* table;
    std::function<void(QWidget*)> fill;
    const char* saved;   // the message the save ends with, if any
};

struct RealEvents : MainWindowTest {
    void saveSheetFromResultEntry(const SheetFromResultEntry& sheet);
    // Waits, running the event loop, until the road's windows are all answered.
    static bool answeredAll(const testsupport::ModalAnswers& road, int ms = 60000) {
        return QTest::qWaitFor([&road] { return road.done(); }, ms);
    }
};

// Notes every window that shows and whether a click was still being delivered
// then; a modal window is closed as soon as it is up.
class WindowsShown : public QObject {
public:
    WindowsShown() { qApp->installEventFilter(this); }
    ~WindowsShown() override { qApp->removeEventFilter(this); }
    WindowsShown(const WindowsShown&) = delete;
    WindowsShown& operator=(const WindowsShown&) = delete;

    bool clicking = false;
    QStringList duringClick, afterClick;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || !window || !window->isWindow())
            return false;
        (clicking ? duringClick : afterClick) << testsupport::modalText(window);
        if (window->isModal())
            QTimer::singleShot(0, window, [guard = QPointer<QWidget>(window)] {
                if (auto* dialog = qobject_cast<QDialog*>(guard.data()))
                    dialog->reject();
                else if (guard)
                    guard->close();
            });
        return false;
    }
};

// Notes a request that the program end (what the last window's close posts) and
// keeps it from ending the test's own loop, so the test goes on to say what it saw.
class ProgramEnding : public QObject {
public:
    ProgramEnding() { qApp->installEventFilter(this); }
    ~ProgramEnding() override { qApp->removeEventFilter(this); }
    ProgramEnding(const ProgramEnding&) = delete;
    ProgramEnding& operator=(const ProgramEnding&) = delete;
    bool asked = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != qApp || event->type() != QEvent::Quit) return false;
        asked = true;
        return true;
    }
};

} // namespace

// A link label's click is caught by its window's event filter; its road opens
// modal windows whose saves may close that window, so the road runs after the
// click has been delivered, never nested inside the filter. No window opens
// while the click is being delivered; the road's window opens after it.
TEST_F(RealEvents, ALinksClickLeavesItsWindowsFilterBeforeAnyWindowOpens) {
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    frmHemoPatients* list = w->patientList();
    ASSERT_FALSE(list->ListView1->SelectedItem()) << "no patient is chosen yet";
    const auto clickThrough = [](QLabel* link) {
        SCOPED_TRACE(link->objectName().toStdString());
        ASSERT_TRUE(link->isVisible());
        WindowsShown shown;
        shown.clicking = true;
        QTest::mouseClick(link, Qt::LeftButton);
        shown.clicking = false;
        EXPECT_TRUE(shown.duringClick.isEmpty()) << "opened inside the click: " << shown.duringClick.join(" | ").toStdString();
        EXPECT_TRUE(QTest::qWaitFor([&shown] { return !shown.duringClick.isEmpty() || !shown.afterClick.isEmpty(); }, 5000))
            << "the road never ran";
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));
    };
    // The patient list's links, no patient chosen.
    for (QLabel* link : {list->lblEdit, list->lblReceivableEntry, list->lblRevoke, list->lblDischarge})
        clickThrough(link);

    // The search window's links, over a list that found nobody, and its "( New Registration )".
    click(w->cmdRegister);
    const QPointer<frmSearchPatient> search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(search));
    typeText(search->txtSearch[0], QStringLiteral("NOBODY BY THIS NAME"));
    pressKey(search->txtSearch[0], Qt::Key_Return);
    ASSERT_EQ(search->ListView1->itemCount(), 0);
    for (QLabel* link : {search->Label7[0], search->Label7[1], search->Label7[2], search->lblEdit})
        clickThrough(link);
    EXPECT_TRUE(search) << "the search window stays";
}

// A middle click's paste of the selection into an empty reading (a blood pressure,
// a masked box as the workspace builds it) takes the text from the box's first place,
// where the click left the caret in its middle; a text it cannot take is refused in
// words. Only a real window system keeps a selection.
TEST(PastesOnARealDisplay, AMiddleClickIntoAnEmptyReadingTakesTheSelectionOnARealDisplay) {
    if (!QGuiApplication::clipboard()->supportsSelection()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no selection on this display";
        GTEST_SKIP() << "a display that keeps a selection";
    }
    QDialog window;
    window.resize(300, 80);
    auto* reading = new QLineEdit(&window);
    reading->setGeometry(20, 20, 200, 26);
    reading->setInputMask(QStringLiteral("999/999; "));
    ui::routeBoxKeys(reading, {}, [](int& key) { if (key == ui::kEnterKey) key = 0; });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    const struct { const char* text; const char* shows; bool told; } kCases[] = {{"120/80", "120/80 ", false},
                                                                               {"abc", "   /   ", true}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.text);
        reading->clear();
        QTest::mouseClick(reading, Qt::LeftButton, {}, reading->rect().center());
        ui::takeLastRefusal();
        testsupport::give(reading, testsupport::Road::MiddleClick, QLatin1String(c.text));
        EXPECT_TRUE(QTest::qWaitFor([&] { return reading->displayText() == QLatin1String(c.shows); }, 2000))
            << reading->displayText().toStdString();
        EXPECT_EQ(!ui::takeLastRefusal().isEmpty(), c.told);
    }
}

// No event loop runs under a handler: processEvents there, or a flush of the
// posted deletions, would carry out the deletions that the handlers below it rely
// on not happening yet (the loading panel of the patient list is drawn with a
// repaint instead). The behaviour itself is checked where the list refreshes.
TEST(SourceRules, NoEventLoopIsRunUnderAHandler) {
    // Files that may run it, each with its reason; none needs to.
    const QStringList allowed;
    const QRegularExpression call(QStringLiteral("\\b(processEvents|sendPostedEvents)\\s*\\("));
    QStringList calls;
    int files = 0;
    QDirIterator it(QStringLiteral(HEMO_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = QDir(QStringLiteral(HEMO_SOURCE_DIR)).relativeFilePath(path);
        ++files;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << path.toStdString();
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(call) && !allowed.contains(name))
                calls << QStringLiteral("%1:%2: %3").arg(name).arg(i + 1).arg(lines[i].trimmed());
    }
    EXPECT_GT(files, 100) << "the program's sources were not found under " HEMO_SOURCE_DIR;
    EXPECT_TRUE(calls.isEmpty()) << calls.join(QLatin1Char('\n')).toStdString();
}

// The master search's "Register Patient" opens the registration inside the
// search window's road; its save closes the search window. The program goes on,
// the new patient chosen in the list with his new numbers.
TEST_F(RealEvents, ANewPatientRegisteredFromTheSearchWindowIsChosenAndTheProgramGoesOn) {
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    click(w->cmdRegister);
    const QPointer<frmSearchPatient> search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(search));

    testsupport::ModalAnswers road;
    newRegistrationRoad(road);
    QTest::mouseClick(search->lblEdit, Qt::LeftButton);
    ASSERT_TRUE(answeredAll(road)) << road.answered().join(QLatin1String(" | ")).toStdString();

    // The search window closed and deleted after the road, never under it.
    EXPECT_TRUE(QTest::qWaitFor([&search] { return search.isNull(); }, 5000)) << "the search window stayed";
    ASSERT_TRUE(w->isVisible());

    const QString idNum = db.scalar("select max(IdNum) from Hemodialysis..tbHemoMaster where HospNum in "
                                    "(select HospNum from Patient_Data..tbMaster where LastName = 'MAGBANUA')")
                              .toString();
    ASSERT_FALSE(idNum.isEmpty()) << "nothing was registered";
    const QString hospNum = db.scalar("select HospNum from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toString();
    EXPECT_EQ(w->txtIDnum->text(), idNum);
    EXPECT_EQ(w->txtHospNum->text(), hospNum);
    frmHemoPatients* list = w->patientList();
    const ui::ListItem row = list->ListView1->SelectedItem();
    ASSERT_TRUE(row) << "no row highlighted";
    EXPECT_EQ(row.SubItems(1), idNum);

    // The nurse works on in the same program: the list searches and answers.
    click(list->vkcmdSearch);
    EXPECT_EQ(w->txtIDnum->text(), idNum);
}

// The list's Edit link opens the stay's registration; its save refreshes the
// list under it. The nurse's patient stays chosen and highlighted.
TEST_F(RealEvents, AnEditedRegistrationIsSavedAndThePatientStaysChosen) {
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    frmHemoPatients* list = w->patientList();
    const QString stay = QStringLiteral("240101B");
    list->chooseStay(QStringLiteral("00012345"), stay);
    ASSERT_EQ(w->txtIDnum->text(), stay);

    testsupport::ModalAnswers road;
    road.drive(QStringLiteral("frmRegistration"),
               [](QWidget* reg) {
                   typeText(find<QLineEdit>(reg, "txtBirthPlace"), QStringLiteral(" CITY"));
                   click(find<QPushButton>(reg, "vkCmdSave"));
               })
        .click(QStringLiteral("Verify the Admission Time of the Patient."), QStringLiteral("Yes"))
        .validate(QStringLiteral("1001"), QStringLiteral("nurse1"))
        // An edit is told in the registration's own words.
        .click(QStringLiteral("Successfully registered as Hemodialysis patient."), QStringLiteral("OK"));
    QTest::mouseClick(list->lblEdit, Qt::LeftButton);
    ASSERT_TRUE(answeredAll(road)) << road.answered().join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000));

    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->txtIDnum->text(), stay);
    const ui::ListItem row = list->ListView1->SelectedItem();
    ASSERT_TRUE(row) << "no row highlighted";
    EXPECT_EQ(row.SubItems(1), stay);
    EXPECT_TRUE(db.scalar("select BirthPlace from Patient_Data..tbMaster2 where HospNum = '00012345'")
                    .toString()
                    .endsWith(QLatin1String(" CITY")));
}

// Result Entry's picker opens the waiting session's sheet, the treatment sheet
// or the newer dialysis sheet as the unit's setting says; the sheet's save
// closes it, and the picker lists the session no longer.
void RealEvents::saveSheetFromResultEntry(const SheetFromResultEntry& sheet) {
    db.exec("update Hemodialysis..tbHemo_settings set TreatmentSheetVersion = ?", {sheet.version});
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    const QString count = QStringLiteral("select count(*) from ") + QLatin1String(sheet.table);
    ASSERT_EQ(db.scalar(count).toInt(), 0);

    bool listedAfter = true;
    testsupport::ModalAnswers road(20000);
    road.drive(QStringLiteral("frmHemoResultEntry"), [](QWidget* picker) {
        auto* list = find<ui::FlexGrid>(picker, "MSHKidneyPatient");
        for (int r = 1; r < list->Rows(); ++r)
            if (list->TextMatrix(r, 3) == QLatin1String("KS1005")) {
                list->setRow(r);
                emit list->DblClick();
                return;
            }
        ADD_FAILURE() << "the picker does not list KS1005";
    });
    road.drive(QLatin1String(sheet.window), sheet.fill);
    if (sheet.saved) road.click(QLatin1String(sheet.saved), QStringLiteral("OK"));
    road.drive(QStringLiteral("frmHemoResultEntry"), [&listedAfter](QWidget* picker) {
        auto* list = find<ui::FlexGrid>(picker, "MSHKidneyPatient");
        listedAfter = false;
        for (int r = 1; r < list->Rows(); ++r)
            listedAfter = listedAfter || list->TextMatrix(r, 3) == QLatin1String("KS1005");
        click(find<QPushButton>(picker, "cmdExit(0)"));
    });
    w->mnuResultEntry->trigger();
    ASSERT_TRUE(answeredAll(road)) << road.answered().join(QLatin1String(" | ")).toStdString();
    EXPECT_EQ(db.scalar(count).toInt(), 1);
    EXPECT_FALSE(listedAfter) << "the documented session is still waiting";
    EXPECT_TRUE(w->isVisible());
}

TEST_F(RealEvents, ATreatmentSheetSavedFromResultEntryClosesAndThePickerGoesOn) {
    saveSheetFromResultEntry({1, "frmTreatmentSheet", "Hemodialysis..tbHemoTreatmentSheet where RefNum = 'KS1005'",
                              [](QWidget* sheet) {
                                  typeText(find<QLineEdit>(sheet, "txtPrimed"), QStringLiteral("ana cruz"));
                                  click(find<QPushButton>(sheet, "cmdSave"));
                              },
                              nullptr});
}

TEST_F(RealEvents, AHemodialysisSheetSavedFromResultEntryClosesAndThePickerGoesOn) {
    saveSheetFromResultEntry({0, "frmHemoSheet", "Hemodialysis..tbHemodialysisResultEntry where RequestNum = 'KS1005'",
                              [](QWidget* sheet) {
                                  typeText(find<QLineEdit>(sheet, "txtHemodialysis(17)"), QStringLiteral("F8 HPS"));
                                  typeText(find<QLineEdit>(sheet, "txtHemodialysis(3)"), QStringLiteral("57.5"));
                                  click(find<QPushButton>(sheet, "cmdDialysis(1)"));
                              },
                              "Successfully Saved..."});
}

// The lock screen, unlocked by the same nurse: her fresh sign-in becomes the
// session's, the lock screen goes, the windows it hid come back, and the program
// goes on with her rights.
TEST_F(RealEvents, LockedAndUnlockedTheNurseWorksOn) {
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    const session::State& s = session::state();
    ASSERT_TRUE(s.CurrentUser);
    const auto before = quintptr(s.CurrentUser.get());   // the component signed in at the start
    QPointer<QWidget> lock;
    bool mainHidden = false;
    testsupport::ModalAnswers road;
    road.drive(QStringLiteral("frmStandBy"),
               [&](QWidget* standBy) {
                   lock = standBy;
                   mainHidden = !w->isVisible();
                   click(find<QPushButton>(standBy, "vkCmdOK"));
               })
        .drive(QStringLiteral("Sign In"), [](QWidget* signIn) {
            typeText(find<QLineEdit>(signIn, "txtEmployeeCode"), QStringLiteral("1001"));
            typeText(find<QLineEdit>(signIn, "txtAccessCode"), QStringLiteral("nurse1"));
            click(find<QPushButton>(signIn, "cmdOK"));
        });
    w->mnuLock->trigger();
    ASSERT_TRUE(answeredAll(road)) << road.answered().join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(mainHidden) << "nothing of the unit shows around the lock";
    EXPECT_TRUE(QTest::qWaitFor([&lock] { return !lock || !lock->isVisible(); }, 5000)) << "still locked";
    EXPECT_FALSE(QApplication::activeModalWidget());
    // The unlock's sign-in is the session's now: a new component on its own connection.
    ASSERT_TRUE(s.CurrentUser);
    EXPECT_NE(quintptr(s.CurrentUser.get()), before);
    EXPECT_EQ(s.CurrentUser->EmployeeCode(), "1001");
    EXPECT_EQ(s.HemoConnection, s.CurrentUser->SQLConnection());
    EXPECT_EQ(s.SignedInEmployeeCode, "1001");
    EXPECT_TRUE(w->isVisible());
    click(w->patientList()->vkcmdSearch);
    EXPECT_GT(w->patientList()->ListView1->itemCount(), 0);
}

// The workstation locked over vital signs typed and not saved, run under the
// program's own event loop (where a last window closing ends the program): the
// unlock's sign-in given up by its Cancel or by Escape keeps the lock and the
// program; the nurse's sign-in then finds her typing as she left it, and it saves.
TEST_F(RealEvents, AGivenUpUnlockKeepsTheLockAndTheWorkTypedBehindIt) {
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    // The workspace, opened not modal as the patient search's results link opens it.
    session::State& s = session::state();
    s.CurrentHospNum = QStringLiteral("00012346");
    s.CurrentIdNum = QStringLiteral("240102B");
    s.CurrentPatientType = QStringLiteral("O");
    frmFinal& ws = frmFinal::instance();
    ws.openForCurrentPatient(false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&ws));
    ws.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ws));
    QTest::keyClick(&ws, Qt::Key_L, Qt::AltModifier);   // "Vita&L Signs": the caret in the blood pressure
    ASSERT_EQ(QApplication::focusWidget(), ws.mskBloodP);
    for (const char* typed : {"140090", "372"}) {
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    ASSERT_EQ(ws.mskBloodP->displayText(), "140/090");
    ASSERT_EQ(ws.mskTemp->displayText(), "37.2 ");

    ProgramEnding ending;
    const struct { const char* way; std::function<void(QWidget*)> giveUp; } kWays[] = {
        {"its Cancel", [](QWidget* signIn) { click(find<QPushButton>(signIn, "cmdCancel")); }},
        {"Escape", [](QWidget*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); }},
    };
    bool unlocked = false;
    testsupport::ModalAnswers road;
    road.drive(QStringLiteral("frmStandBy"), [&](QWidget* lock) {
        auto* unlock = find<QPushButton>(lock, "vkCmdOK");
        for (const auto& way : kWays) {
            SCOPED_TRACE(way.way);
            testsupport::ModalAnswers signIn;
            signIn.drive(QStringLiteral("Sign In"), way.giveUp);
            click(unlock);
            EXPECT_TRUE(signIn.done());
            QTest::qWait(20);   // what a close posts is delivered
            EXPECT_FALSE(ending.asked) << "the program ends over the vital signs typed";
            EXPECT_TRUE(lock->isVisible());
            EXPECT_FALSE(ws.isVisible()) << "the workspace shows around the lock";
        }
        testsupport::ModalAnswers signIn;
        signIn.drive(QStringLiteral("Sign In"), [](QWidget* dialog) {
            typeText(find<QLineEdit>(dialog, "txtEmployeeCode"), QStringLiteral("1001"));
            typeText(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
            click(find<QPushButton>(dialog, "cmdOK"));
        });
        click(unlock);
        unlocked = signIn.done() && !lock->isVisible();
    });
    // The whole road inside the program's own loop, which it ends itself; a stop of the
    // loop's own (the program ending) comes before it.
    bool roadEnded = false;
    QTimer::singleShot(0, w.get(), [&] {
        w->activateWindow();   // the lock is the main window's
        if (QTest::qWaitFor([this] { return QApplication::activeWindow() == w.get(); }, 2000))
            QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);   // the lock's own loop runs in here
        roadEnded = true;
        QCoreApplication::exit(0);
    });
    QApplication::exec();
    ASSERT_TRUE(roadEnded) << "the program ended before the road did";
    ASSERT_TRUE(road.done()) << road.answered().join(QLatin1String(" | ")).toStdString();
    ASSERT_TRUE(unlocked);
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed()) << "the program's rule is back after the unlock";

    ASSERT_TRUE(ws.isVisible());
    EXPECT_EQ(ws.mskBloodP->displayText(), "140/090");
    EXPECT_EQ(ws.mskTemp->displayText(), "37.2 ");
    click(ws.cmdSaveVitalSign);
    const db::Recordset saved = db.query("select BloodPressure, Temperature, UserID from Station..tbNurseVitalSigns "
                                         "where IdNum = '240102B' order by VitalID desc");
    ASSERT_FALSE(saved.Eof());
    EXPECT_EQ(saved.text("BloodPressure"), "140/090");
    EXPECT_EQ(saved.text("Temperature"), "37.2 ");
    EXPECT_EQ(saved.text("UserID"), "1001");
}

// The close box a window manager keeps on the lock (openbox does), and Alt+F4 typed to
// it, ask the window system for the lock's close: that opens the unlock's sign-in. Given
// up by Escape, the lock is back, nothing of the unit shows and the program runs on; the
// same close again, and the nurse's sign-in unlocks.
TEST_F(RealEvents, TheLocksCloseAskedOfTheWindowManagerIsItsUnlockOnARealDisplay) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") ||
        QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display or no xdotool";
        GTEST_SKIP() << "a real display and xdotool";
    }
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    ProgramEnding ending;
    // Alt+F4 to the window manager, once it has given the lock the keyboard.
    const auto closeAtTheDisplay = [](QWidget* lock) {
        const auto hasKeyboard = [lock] { return QGuiApplication::focusWindow() == lock->windowHandle(); };
        if (!QTest::qWaitFor(hasKeyboard, 5000))
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(lock->winId())});
        return QTest::qWaitFor(hasKeyboard, 5000) &&
               QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("alt+F4")}) == 0;
    };
    bool unlocked = false;
    testsupport::ModalAnswers road;
    road.drive(QStringLiteral("frmStandBy"), [&](QWidget* lock) {
        {
            testsupport::ModalAnswers signIn;
            signIn.key(QStringLiteral("Sign In"), Qt::Key_Escape);
            ASSERT_TRUE(closeAtTheDisplay(lock)) << "the lock never had the keyboard";
            EXPECT_TRUE(QTest::qWaitFor([&signIn] { return signIn.done(); }, 10000)) << "no sign-in at the close";
            EXPECT_TRUE(QTest::qWaitFor([lock] { return QApplication::activeModalWidget() == lock; }, 5000));
            EXPECT_TRUE(lock->isVisible()) << "the workstation left unlocked";
            EXPECT_FALSE(w->isVisible()) << "the main window shows around the lock";
            EXPECT_FALSE(ending.asked) << "the program ends at the lock's close";
        }
        testsupport::ModalAnswers signIn;
        signIn.drive(QStringLiteral("Sign In"), [](QWidget* dialog) {
            typeText(find<QLineEdit>(dialog, "txtEmployeeCode"), QStringLiteral("1001"));
            typeText(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
            click(find<QPushButton>(dialog, "cmdOK"));
        });
        ASSERT_TRUE(closeAtTheDisplay(lock)) << "the lock never had the keyboard";
        unlocked = QTest::qWaitFor([&] { return signIn.done() && !lock->isVisible(); }, 10000);
    });
    w->mnuLock->trigger();   // the lock's own loop runs in here
    ASSERT_TRUE(road.done());
    EXPECT_TRUE(unlocked);
    EXPECT_FALSE(ending.asked);
    EXPECT_TRUE(w->isVisible());
}

// Another nurse unlocks while the patient search is open: the search closes with the
// first sign-in's windows, and its close gives the Register-disabled items back within
// her rights; the next sign-in's rights govern them again. View Results, a Maintenance
// item, follows the maintenance right both ways.
TEST_F(RealEvents, TheSearchClosedUnderAnotherSignInGivesViewResultsBackByTheRights) {
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    const auto unlockAs = [this](const QString& code, const QString& access) {
        testsupport::ModalAnswers road;
        road.drive(QStringLiteral("frmStandBy"),
                   [](QWidget* standBy) { click(find<QPushButton>(standBy, "vkCmdOK")); })
            .drive(QStringLiteral("Sign In"), [code, access](QWidget* signIn) {
                typeText(find<QLineEdit>(signIn, "txtEmployeeCode"), code);
                typeText(find<QLineEdit>(signIn, "txtAccessCode"), access);
                click(find<QPushButton>(signIn, "cmdOK"));
            });
        w->mnuLock->trigger();
        return answeredAll(road) && QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000);
    };
    click(w->cmdRegister);
    ASSERT_TRUE(frmSearchPatient::existing());
    EXPECT_FALSE(w->mnuViewResults->isEnabled());

    ASSERT_TRUE(unlockAs(QStringLiteral("1002"), QStringLiteral("nurse2")));   // a staff nurse: no maintenance
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmSearchPatient::existing(); }, 5000))
        << "the search opened under the first sign-in is still open";
    EXPECT_FALSE(w->mnuViewResults->isEnabled()) << "her rights hold no maintenance";
    EXPECT_TRUE(w->cmdPostCharge->isEnabled());
    EXPECT_FALSE(w->cmdCash->isEnabled());
    // Her own search, closed by Patient List.
    click(w->cmdRegister);
    ASSERT_TRUE(frmSearchPatient::existing());
    click(w->cmdPatientList);
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmSearchPatient::existing(); }, 5000));
    EXPECT_FALSE(w->mnuViewResults->isEnabled());

    ASSERT_TRUE(unlockAs(QStringLiteral("1001"), QStringLiteral("nurse1")));   // the head nurse: every right
    EXPECT_TRUE(w->mnuViewResults->isEnabled()) << "the search has closed since Register";
    EXPECT_TRUE(w->cmdCash->isEnabled());
}

// The list's "( Discharge Patient )" opens the discharge menu on the chosen
// stay; the discharge asks, is validated, tells the nurse, closes the menu,
// and the nurse works on in the same program.
TEST_F(RealEvents, ADischargeFromThePatientListClosesTheMenuAndTheNurseWorksOn) {
    // The stay is cleared for discharge (its clearance as the unit's clearing window writes it).
    db.exec("update Hemodialysis..tbKidneyDischargeNotice set ClearDate = ? where IdNum = '240098B'",
            {QDateTime(QDate(2024, 5, 10), QTime(8, 0))});
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    frmHemoPatients* list = w->patientList();
    list->chooseStay(QStringLiteral("00012344"), QStringLiteral("240098B"));
    ASSERT_EQ(w->txtIDnum->text(), "240098B");
    const auto discharged = [this] {
        return !db.scalar("select DcrDate from Hemodialysis..tbHemoMaster where IdNum = '240098B'").isNull() &&
               !db.scalar("select DcrDate from Patient_Data..tbOutPatient where IdNum = '240098B'").isNull();
    };
    ASSERT_FALSE(discharged());

    testsupport::ModalAnswers road;
    road.drive(QStringLiteral("frmDischargeMenu"),
               [](QWidget* menu) {
                   const auto pick = [menu](const char* box, const char* text) {
                       auto* b = find<QComboBox>(menu, QLatin1String(box));
                       b->setCurrentIndex(b->findText(QLatin1String(text)));
                   };
                   pick("cmbResult", "Improved");
                   pick("cmbDisposition", "Discharged");
                   click(find<QRadioButton>(menu, "OptMDischarge(3)"));
                   click(find<QPushButton>(menu, "cmdOptions(0)"));
               })
        .click(QStringLiteral("The Patient is about to be discharged. Do you want to proceed?"), QStringLiteral("Yes"))
        .validate(QStringLiteral("1001"), QStringLiteral("nurse1"))
        .click(QStringLiteral("Patient Successfully Discharged !"), QStringLiteral("OK"));
    QTest::mouseClick(list->lblDischarge, Qt::LeftButton);
    ASSERT_TRUE(answeredAll(road)) << road.answered().join(QLatin1String(" | ")).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 5000)) << "the menu stayed";
    EXPECT_TRUE(discharged());
    ASSERT_TRUE(w->isVisible());
    click(list->vkcmdSearch);
    EXPECT_GT(list->ListView1->itemCount(), 0);
}

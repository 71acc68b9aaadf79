/*
 * Tests of the checks that look for unreadable or unreachable controls, and then runs of those
 * checks over the program's windows. The first tests build small dialogs from tables of cases,
 * show each one, and compare the fault lines a check returns with an expected beginning, an empty
 * string standing for no fault. The later tests open the windows through one shared demo unit and
 * gather their faults in one list, so a single run reports them together. One test drives a
 * blocking wait dialog from a timer, so the order in which its callbacks, guards and sockets are
 * set up matters. Window sizes are fixed or measured before the checks run, because a control's
 * fault depends on the size it is judged in.
 */
#include <QCheckBox>
#include <QDialog>
#include <QGuiApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include "AllWindows.h"
#include "platform/components/ServerWaitDialog.h"
#include "platform/db/ServerWait.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/LinkKeys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Look.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/Twips.h"
#include "platform/ui/WaitGate.h"
#include "support/ControlReach.h"
#include "support/Legibility.h"

using testsupport::legibilityFaults;

namespace {

// A window that scrolls its design opens at its start, the design's top left in view:
// the fault, named, where it opens scrolled. Counts the windows that scroll.
QStringList openedScrolled(const QWidget* window, const QString& name, int& scrolling) {
    // Only a top-level window is asked for its scroller. A child widget, or a window that has
    // none, yields no fault and is not counted.
    const QScrollArea* scroller = window->isWindow() ? ui::screenScroller(window) : nullptr;
    if (!scroller) return {};
    // Counted before the position is judged, so a window that opens correctly at its start still
    // shows that this check had something to look at.
    ++scrolling;
    const QScrollBar* across = scroller->horizontalScrollBar();
    const QScrollBar* down = scroller->verticalScrollBar();
    // Measured from each bar's minimum rather than from zero, so the distances reported are true
    // offsets. With a minimum of 0 and a value of 35 on the vertical bar, the fault reads 0 px
    // across and 35 px down.
    if (across->value() == across->minimum() && down->value() == down->minimum()) return {};
    return {QStringLiteral("%1: opens scrolled %2 px across and %3 px down from its start")
                .arg(name)
                .arg(across->value() - across->minimum())
                .arg(down->value() - down->minimum())};
}

// The check itself: each fault it must find, in a window of its own, and a window that has none.
TEST(Legibility, FindsEachKindOfFault) {
    // The expected fault is only the beginning of the line, up to "needs" or the controls' names,
    // because the sizes that follow depend on the font in use. The leading "w" is the window name
    // handed to the check below.
    const struct {
        const char* why;
        std::function<void(QDialog&)> build;
        const char* fault;   // "" for none
    } kCases[] = {
        {"a caption that fits",
         [](QDialog& d) { ui::make<QLabel>(&d, "lblName", 120, 120, 1500, 195)->setText("Name"); }, ""},
        {"a label cut short",
         [](QDialog& d) { ui::make<QLabel>(&d, "lblName", 120, 120, 600, 195)->setText("Patient Name"); },
         "w: lblName \"Patient Name\" needs"},
        {"a label too low for its text",
         [](QDialog& d) { ui::make<QLabel>(&d, "lblName", 120, 120, 1500, 90)->setText("Name"); },
         "w: lblName \"Name\" needs"},
        {"a button caption cut short",
         [](QDialog& d) { ui::make<QPushButton>(&d, "cmdList", 120, 120, 900, 375)->setText("List of Charges Entered"); },
         "w: cmdList \"List of Charges Entered\" needs"},
        {"a check box caption cut short",
         [](QDialog& d) { ui::make<QCheckBox>(&d, "chkPrint", 120, 120, 500, 255)->setText("Print the slip"); },
         "w: chkPrint \"Print the slip\" needs"},
        {"a frame caption cut short",
         [](QDialog& d) { ui::make<QGroupBox>(&d, "fraPatient", 120, 120, 500, 900)->setTitle("Patient Information"); },
         "w: fraPatient \"Patient Information\" needs"},
        {"a blank button",
         [](QDialog& d) { ui::make<QPushButton>(&d, "cmdExit", 120, 120, 900, 375); },
         "w: cmdExit is a blank button"},
        {"a button that is a picture",
         [](QDialog& d) { ui::showExitPicture(ui::make<QPushButton>(&d, "cmdExit", 120, 120, 900, 375)); }, ""},
        {"a title wider than the window's title bar",
         [](QDialog& d) { d.setWindowTitle("Registration of a Hemodialysis Patient"); },
         "w: the title \"Registration of a Hemodialysis Patient\" needs"},
        {"a title that fits", [](QDialog& d) { d.setWindowTitle("Verification"); }, ""},
        {"a box showing a value it cannot hold",
         [](QDialog& d) { ui::make<QLineEdit>(&d, "txtTime", 120, 120, 600, 285)->setText("12:57:31 AM"); },
         "w: txtTime \"12:57:31 AM\" needs"},
        {"a button below the window's edge",
         [](QDialog& d) { ui::make<QPushButton>(&d, "cmdClose", 120, 2900, 900, 375)->setText("Close"); },
         "w: cmdClose lies outside the window"},
        {"a box outside its frame",
         [](QDialog& d) {
             // The box ends at 1500 + 900 = 2400, past the frame's width of 2000. Counted from the
             // dialog it ends at 2520, well inside 4500, so the frame is the only edge it crosses.
             auto* frame = ui::make<QGroupBox>(&d, "fraVitals", 120, 120, 2000, 1000);
             ui::make<QLineEdit>(frame, "txtPulse", 1500, 300, 900, 285);
         },
         "w: txtPulse lies outside fraVitals"},
        {"a box over a label",
         [](QDialog& d) {
             // The label runs from 120 to 720 across and the box starts at 300, so the box covers
             // part of the word itself and not just empty label.
             ui::make<QLabel>(&d, "lblAge", 120, 120, 600, 195)->setText("Age");
             ui::make<QLineEdit>(&d, "txtBirthDate", 300, 100, 1200, 285);
         },
         "w: txtBirthDate overlaps lblAge \"Age\""},
        {"a box over the blanks of a label",
         [](QDialog& d) {
             // This label runs to 3120 and the box from 700 to 1300 lies inside it, but over the
             // run of blanks between the two words. The check has to weigh where the text is
             // drawn, not the label's rectangle.
             ui::make<QLabel>(&d, "lblWeight", 120, 120, 3000, 195)->setText("Weight:                    kgs.");
             ui::make<QLineEdit>(&d, "txtWeight", 700, 100, 600, 285);
         },
         ""},
        {"boxes on two tabs of one strip never meet",
         [](QDialog& d) {
             // Both boxes have the same place on their own page, so comparing positions alone
             // would report an overlap. Each page starts without a parent and is owned by the tab
             // strip once addTab takes it.
             auto* tabs = ui::make<QTabWidget>(&d, "tabMain", 60, 60, 4000, 2400);
             for (const char* box : {"txtFirst", "txtSecond"}) {
                 auto* page = new QWidget;
                 ui::make<QLineEdit>(page, box, 120, 120, 1200, 285);
                 tabs->addTab(page, box);
             }
         },
         ""},
        {"a grid whose headings and first cells fit",
         [](QDialog& d) {
             // The bars in the format string separate the columns, counted from 0, so "Respiratory
             // Rate" is heading 2. Row 1 is the first row below the headings.
             auto* grid = ui::make<ui::FlexGrid>(&d, "grdVitals", 120, 120, 4200, 1500);
             grid->setFormatString("  |<Date / Time         |<Respiratory Rate");
             grid->setColWidth(1, 2200);
             grid->setColWidth(2, 1500);
             grid->setTextMatrix(1, 1, "12/13/2026 10:28:32 AM");
             grid->setTextMatrix(1, 2, "18");
         },
         ""},
        {"a grid heading cut short",
         [](QDialog& d) {
             auto* grid = ui::make<ui::FlexGrid>(&d, "grdVitals", 120, 120, 4200, 1500);
             grid->setFormatString("  |<Date / Time         |<Respiratory Rate");
             // The same heading fits at 1500 in the case before, so the narrower width is what
             // brings the fault.
             grid->setColWidth(2, 900);
         },
         "w: grdVitals heading 2: \"Respiratory Rate\" needs"},
        {"a grid's first cell cut short",
         [](QDialog& d) {
             auto* grid = ui::make<ui::FlexGrid>(&d, "grdVitals", 120, 120, 4200, 1500);
             // No width is set by hand here, so column 1 keeps what the format string gives it,
             // which has to be too narrow for a date with its time.
             grid->setFormatString("  |<Date       |<Rate");
             grid->setTextMatrix(1, 1, "12/13/2026 10:28:32 AM");
         },
         "w: grdVitals row 1 column 1: \"12/13/2026 10:28:32 AM\" needs"},
        {"a list heading cut short",
         [](QDialog& d) {
             auto* list = ui::make<ui::ListView>(&d, "lvwPatients", 120, 120, 4200, 1500);
             list->addColumnHeader("Hospital #", 1200);
             // Headings are counted from 0, so this second one is heading 1. The first is wide
             // enough, which keeps the case to a single fault.
             list->addColumnHeader("Admission Date", 700);
         },
         "w: lvwPatients heading 1: \"Admission Date\" needs"},
        {"a list's first row cut short",
         [](QDialog& d) {
             auto* list = ui::make<ui::ListView>(&d, "lvwPatients", 120, 120, 4200, 1500);
             list->addColumnHeader("Hospital #", 1200);
             list->addColumnHeader("Date", 1000);
             // The item's own text fills column 0 and setSubItems fills column 1. List rows are
             // counted from 0, where the grid's first row of cells is row 1.
             list->addItem("00012345").setSubItems(1, "12/13/2026 10:28:32 AM");
         },
         "w: lvwPatients row 0 column 1: \"12/13/2026 10:28:32 AM\" needs"},
        {"a box on a hidden tab off its page",
         [](QDialog& d) {
             // The first tab added is the current one, so the second page stays hidden and its box
             // must be judged all the same. That box ends at 3500 + 1200 = 4700, past the strip's
             // width of 4000.
             auto* tabs = ui::make<QTabWidget>(&d, "tabMain", 60, 60, 4000, 2400);
             tabs->addTab(new QWidget, "First");
             auto* page = new QWidget;
             ui::make<QLineEdit>(page, "txtWeight", 3500, 120, 1200, 285);
             tabs->addTab(page, "Second");
         },
         "w: txtWeight lies outside"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QDialog d;
        // Set before the case builds its controls, so they are placed against a known edge. The
        // button at 2900 with a height of 375 ends at 3275, below the window's 3000.
        d.setFixedSize(ui::twips(4500), ui::twips(3000));
        c.build(d);
        d.show();
        const QStringList faults = legibilityFaults(&d, "w");
        if (QLatin1String(c.fault).isEmpty()) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        } else {
            // Exactly one fault is allowed, so a case also fails when its defect is reported twice
            // or under a second kind. The assertion also keeps first() from being called on an
            // empty list, and on failure it ends the whole test, leaving the later cases unrun.
            ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
            EXPECT_TRUE(faults.first().startsWith(QLatin1String(c.fault))) << faults.first().toStdString();
        }
    }
}

// The layout is the one that gives an overlap fault in the table above. Here the pair of names is
// passed as a permitted overlap, and the result must be empty.
TEST(Legibility, AWindowsDesignMayLayControlsOverEachOtherOnPurpose) {
    QDialog d;
    d.setFixedSize(ui::twips(4500), ui::twips(3000));
    ui::make<QLabel>(&d, "lblAge", 120, 120, 600, 195)->setText("Age");
    ui::make<QLineEdit>(&d, "txtBirthDate", 300, 100, 1200, 285);
    d.show();
    EXPECT_TRUE(legibilityFaults(&d, "w", {{"lblAge", "txtBirthDate"}}).isEmpty());
}

// The screen check itself: what a screen cannot show, in windows sized from the room it gives.
TEST(ScreenReach, FindsWhatTheScreenCannotShow) {
    // Measured once from a widget that is never shown. The cases add to or subtract from this
    // size, so they hold on whatever screen the test runs on.
    const QSize room = [] {
        QWidget probe;
        return ui::roomOnScreen(&probe);
    }();
    const struct {
        const char* why;
        std::function<void(QDialog&)> build;
        const char* fault;   // "" for none
    } kCases[] = {
        {"a window that fits",
         [room](QDialog& d) {
             d.setFixedSize(room);
             // The button's right edge falls 10 px and its bottom edge 5 px inside the room: width
             // - 90 + 80 and height - 30 + 25.
             ui::make<QPushButton>(&d, "cmdSave")->setGeometry(room.width() - 90, room.height() - 30, 80, 25);
         },
         ""},
        {"a window of fixed design larger than the screen, scrolled",
         [room](QDialog& d) {
             d.setFixedSize(room + QSize(300, 200));
             // The button lies wholly beyond the screen's room but inside the window's design: its
             // right edge is at room + 280 of room + 300, its bottom at room + 175 of room + 200.
             // No fault is expected, because scrolling can bring it into view.
             ui::make<QPushButton>(&d, "cmdSave")->setGeometry(room.width() + 200, room.height() + 150, 80, 25);
         },
         ""},
        {"a laid-out window whose layout needs more than the screen",
         [room](QDialog& d) {
             auto* layout = new QVBoxLayout(&d);
             auto* wide = ui::make<QPushButton>(&d, "cmdWide");
             // The minimum width makes the layout itself demand at least 100 px more than the
             // room. No fixed size is set, so the need comes from the layout and not from a
             // design.
             wide->setMinimumWidth(room.width() + 100);
             layout->addWidget(wide);
         },
         "w: the window needs"},
        {"a control outside a scroll area's page",
         [](QDialog& d) {
             d.setFixedSize(400, 300);
             auto* area = ui::make<QScrollArea>(&d, "scrPage", 0, 0, 6000, 4500);
             auto* page = new QWidget;
             page->resize(600, 400);
             // The button starts at 620 on a page 600 wide. A scroll area goes no further than its
             // page, so no scrolling could show it.
             ui::make<QPushButton>(page, "cmdFar")->setGeometry(620, 20, 80, 25);
             area->setWidget(page);
         },
         "w: cmdFar lies outside"},
        {"a page its area may not scroll",
         [](QDialog& d) {
             d.setFixedSize(400, 300);
             auto* area = ui::make<QScrollArea>(&d, "scrPage", 0, 0, 6000, 4500);
             // The button spans 500 to 580, inside the 600 px page but past the 400 px area. With
             // the horizontal bar switched off the user has no way across, so the fault names the
             // area and not the page.
             area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
             auto* page = new QWidget;
             page->resize(600, 200);
             ui::make<QPushButton>(page, "cmdFar")->setGeometry(500, 20, 80, 25);
             area->setWidget(page);
         },
         "w: cmdFar lies beyond what scrPage scrolls to"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QDialog d;
        c.build(d);
        for (auto* b : d.findChildren<QPushButton*>())
            b->setText(b->objectName());
        d.show();
        const QStringList faults = testsupport::unreachableControls(&d, "w");
        if (QLatin1String(c.fault).isEmpty()) {
            EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
        } else {
            // Unlike in the legibility table, more than one fault may come back here, since one
            // oversized window can put several things out of reach. Only the first must match.
            ASSERT_FALSE(faults.isEmpty());
            EXPECT_TRUE(faults.first().startsWith(QLatin1String(c.fault))) << faults.join('\n').toStdString();
        }
    }
}

// The click and Tab check itself: each fault it must find, in a window of its own.
TEST(ScreenReach, FindsALinkOrButtonAHandCannotReach) {
    // A page whose press takes the caret and scrolls its area back to the top, as a
    // child window that hands the caret to its first box did.
    struct JumpingPage : QWidget {
        // Must be set before the page can take the focus, since the handler below uses it
        // unchecked.
        QScrollArea* area = nullptr;
        void focusInEvent(QFocusEvent*) override { area->verticalScrollBar()->setValue(0); }
    };
    // Places a label in pixels. The pointing hand is all that sets it apart from a plain label,
    // and the case of a link without keys relies on the check still treating it as a link.
    const auto link = [](QWidget* parent, const char* name, int x, int y) {
        auto* l = ui::make<QLabel>(parent, name);
        l->setText(name);
        l->setGeometry(x, y, 120, 20);
        l->setCursor(Qt::PointingHandCursor);
        return l;
    };
    const auto button = [](QWidget* parent, const char* name, int x, int y) {
        auto* b = ui::make<QPushButton>(parent, name);
        b->setText(name);
        b->setGeometry(x, y, 90, 25);
        return b;
    };
    // Each case names two expectations, one for the click and one for Tab, so it also shows that a
    // defect in one way of reaching a control is not reported as a defect in the other.
    const struct {
        const char* why;
        std::function<void(QDialog&)> build;
        const char* clickFault;   // "" for none
        const char* tabFault;
    } kCases[] = {
        {"a button and a link with keys",
         [&](QDialog& d) {
             button(&d, "cmdSave", 10, 10);
             ui::takeKeysAsALink(link(&d, "lblEdit", 10, 50));
         },
         "", ""},
        {"a button under another control",
         [&](QDialog& d) {
             button(&d, "cmdSave", 10, 10);
             // Made after the button, so it is stacked above it. It covers 0 to 200 across and 0
             // to 60 down, while the button fills 10 to 100 and 10 to 35. Tab does not care what
             // lies on top, so that fault stays empty.
             ui::make<QLineEdit>(&d, "txtOver")->setGeometry(0, 0, 200, 60);
         },
         "w: cmdSave is covered at", ""},
        {"a button Tab passes by",
         [&](QDialog& d) {
             // Gives Tab somewhere to stop, so the button is missed because of its own focus
             // policy and not because the window has no Tab stop at all. A mouse click still works
             // without focus.
             ui::make<QLineEdit>(&d, "txtName")->setGeometry(10, 100, 100, 20);
             button(&d, "cmdSave", 10, 10)->setFocusPolicy(Qt::NoFocus);
         },
         "", "w: cmdSave is never reached by Tab"},
        {"a button Tab reaches below the fold without scrolling to it",
         [&](QDialog& d) {
             // An area that lets Tab go on without bringing the control it reaches into view.
             struct BlindArea : QScrollArea {
                 // QScrollArea's own version scrolls the newly focused child into view. Calling
                 // QWidget's version instead moves the focus and skips that step.
                 bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
             };
             auto* area = new BlindArea;
             area->setParent(&d);
             area->setObjectName("scrPage");
             area->setGeometry(0, 0, 300, 200);
             // Keeps the area itself from being a Tab stop, so Tab goes between the box and the
             // button.
             area->setFocusPolicy(Qt::NoFocus);
             auto* page = new QWidget;
             page->resize(280, 600);
             ui::make<QLineEdit>(page, "txtName")->setGeometry(10, 10, 100, 20);
             // The page is 600 tall in a view 200 tall, so at 550 the button starts out of sight.
             // The click check expects no fault, since it scrolls to the button first.
             button(page, "cmdSave", 10, 550);
             area->setWidget(page);
         },
         "", "w: cmdSave is reached by Tab out of sight"},
        {"a link without keys",
         [&](QDialog& d) {
             button(&d, "cmdSave", 10, 10);
             link(&d, "lblEdit", 10, 50);
         },
         "", "w: lblEdit is never reached by Tab"},
        {"a link below the fold whose press scrolls the view back",
         [&](QDialog& d) {
             auto* area = ui::make<QScrollArea>(&d, "scrPage");
             area->setGeometry(0, 0, 300, 200);
             auto* page = new JumpingPage;
             // Scrolled to the bottom, the view starts near 400 and the link at 550 shows about
             // 150 px down. The press gives the page the focus, its handler scrolls back to 0, and
             // the link is out of view before the button is released.
             page->area = area;
             page->setFocusPolicy(Qt::ClickFocus);
             page->resize(280, 600);
             ui::takeKeysAsALink(link(page, "lblDischarge", 10, 550));
             area->setWidget(page);
         },
         "w: lblDischarge moves from under the pointer at a press", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QDialog d;
        d.setFixedSize(400, 300);
        c.build(d);
        d.show();
        // The checks work with focus and pointer events, so the window must really be on screen
        // before they start.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        // Tab first: the clicks scroll each control into view themselves.
        const QStringList tabFaults = testsupport::untabbableControls(&d, "w");
        const QStringList clickFaults = testsupport::unclickableControls(&d, "w");
        // Both lists are complete before either is judged, so a mismatch in one cannot disturb how
        // the other was gathered.
        for (const auto& [faults, expected] : {std::pair{tabFaults, c.tabFault}, std::pair{clickFaults, c.clickFault}}) {
            if (QLatin1String(expected).isEmpty()) {
                EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
            } else {
                ASSERT_EQ(faults.size(), 1) << faults.join('\n').toStdString();
                EXPECT_TRUE(faults.first().startsWith(QLatin1String(expected))) << faults.first().toStdString();
            }
        }
    }
}

// Every link and button of every window answers a click where it shows, once scrolled
// into view, and the Tab key, on each of the workstations' smallest screens (tests/screens).
TEST(ScreenReach, EveryLinkAndButtonOfTheProgramTakesAClickAndTab) {
    allwindows::DemoUnit unit;
    QStringList faults;
    for (const allwindows::Window& w : allwindows::windows()) {
        SCOPED_TRACE(w.name);
        w.open(unit, [&](QWidget* window) {
            // Done before both checks, so clicks and Tab are tried at the sizes this leaves.
            testsupport::resizeAsAFractionalDesktop(window);
            faults << testsupport::unclickableControls(window, QLatin1String(w.name), w.keptOutside);
            faults << testsupport::untabbableControls(window, QLatin1String(w.name), w.keptOutside);
        });
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

// The start's window while its try waits on another workstation's lock: shown first with
// its one line, then naming the lock's keepers once the upgrade finds whose it is, as a
// start on a database that other workstations hold does. Read once it names them: the
// window has grown to hold every line whole. (Run on each of the smallest screens too.)
TEST(Legibility, TheStartsWaitOnAnothersLockCanBeRead) {
    // The timer below compares the dialog's message with the start of this text, so it is both
    // what the wait is told and the sign that the window shows it. Three keepers make it long
    // enough to need several lines.
    const QString whose = QStringLiteral("Waiting for the schema's lock, held by the server's session 48213 "
                                         "(\"hemodialysis 8.0.281 on ward-8\" from 127.0.0.1), the server's "
                                         "session 48290 (\"hemodialysis 8.0.281 on ward-3\" from 127.0.0.1) and "
                                         "the server's session 48377 (\"psql\" from the server's own machine)");
    // Titled as the program titles it: the title bar sets how wide the window is.
    const QString title = ui::programTitle();
    ui::setProgramTitle(QStringLiteral("Hemodialysis"));
    // The title is shared by the whole program, so it is put back however the test ends, including
    // when an assertion returns early.
    const auto retitled = qScopeGuard([&] { ui::setProgramTitle(title); });
    QStringList faults;
    bool looked = false;
    // Registered before firstTry, which does not return until the try is over. What has to happen
    // while the dialog is open must be in place by then.
    testsupport::whenModal([&](QWidget* dialog) {
        auto* message = dialog->findChild<QLabel*>(QStringLiteral("lblMessage"));
        // Owned by the dialog, so it cannot tick after the dialog is gone.
        auto* named = new QTimer(dialog);
        ui::runDuringWaits(named);   // the test's hand, while the try's wait holds the windows' timers
        QObject::connect(named, &QTimer::timeout, dialog, [&, dialog, message, named] {
            // Until the keepers are named the label holds another line. The tick then does nothing
            // and the next one looks again 20 ms later.
            if (!message->text().startsWith(whose)) return;
            // Stopped first, so no further tick can start a second look while the steps below let
            // the window settle.
            named->stop();
            allwindows::settle();
            testsupport::resizeAsAFractionalDesktop(dialog);
            faults << legibilityFaults(dialog, QStringLiteral("ServerWaitDialog"));
            // Set only after the measuring is done. Without it, a dialog that never named the
            // keepers would leave the fault list empty and the test would pass having looked at
            // nothing.
            looked = true;
            dialog->close();   // the try gives up
        });
        named->start(20);
    });
    // Nothing is ever written to the second end, so a wait for an answer on the first finds no
    // data.
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    // Declared before the wait dialog, so it runs after the dialog is destroyed and the
    // descriptors stay open for as long as the try may use them.
    const auto closed = qScopeGuard([&] {
        ::close(ends[0]);
        ::close(ends[1]);
    });
    LUMORA_User::ServerWaitDialog wait([&] {
        // A server that answers nothing on this socket. The keepers are named once the
        // wait is in sight (its window shows from the first slice past the second).
        const auto noted = qScopeGuard([] { LUMORA_User::ServerWaitDialog::noteWait({}); });
        // The note is cleared by the guard above when the try returns, so the keepers' names do
        // not carry over to a later wait.
        db::ServerWait server(db::Awaiting::Answer);
        // The loop ends as soon as the wait reports anything but On, which is how closing the
        // dialog gets through to it. The 20 second limit keeps the test from hanging if the window
        // never names the keepers, and the check on looked then fails.
        while (server.wait(ends[0], false) == db::Waited::On && server.elapsedMs() < 20000)
            if (server.elapsedMs() > db::kWaitShownAfterMs) LUMORA_User::ServerWaitDialog::noteWait(whose);
        return LUMORA_User::OpenAttempt{LUMORA_User::OpenAttempt::Outcome::Failed, QStringLiteral("Given up.")};
    });
    // The try, the timer and the measuring all take place inside this call, so looked and faults
    // can be read right after it.
    wait.firstTry();
    EXPECT_TRUE(looked) << "the window never named the lock's keepers";
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
}

// Every window of the program as the demo unit shows it: one database for the whole table.
// Run on each of the workstations' smallest screens (tests/screens): every control of
// every window can be reached there as well, and a window that scrolls opens at its start.
TEST(Legibility, EveryWindowOfTheProgramCanBeRead) {
    allwindows::DemoUnit unit;
    QStringList faults;
    QStringList looked;
    // Passed by reference to the opening check and summed over the windows, for the count demanded
    // at the end.
    int scrolling = 0;
    for (const allwindows::Window& w : allwindows::windows()) {
        SCOPED_TRACE(w.name);
        w.open(unit, [&](QWidget* window) {
            looked << QLatin1String(w.name);
            // Taken before the window is resized, because a new size can change the scroll
            // position and hide how the window opened.
            faults << openedScrolled(window, QLatin1String(w.name), scrolling);
            testsupport::resizeAsAFractionalDesktop(window);
            // Each window brings its own exceptions: the overlaps it intends, the controls it
            // keeps outside and the texts that can be read elsewhere. The same list of outside
            // controls goes to the reach check, so both excuse the same ones.
            faults << legibilityFaults(window, QLatin1String(w.name), w.drawnOver, w.keptOutside, w.readElsewhere);
            faults << testsupport::unreachableControls(window, QLatin1String(w.name), w.keptOutside);
        });
    }
    // At least as many looks as windows, not exactly as many, since one entry may hand over more
    // than one window. An entry that never calls back can bring the total below the count and fail
    // here.
    EXPECT_GE(looked.size(), int(allwindows::windows().size()));
    // (On the smallest screen some windows scroll: the opening check looked at them.)
    if (QGuiApplication::primaryScreen()->availableSize().width() <= 1024) {
        // A count of zero would mean the opening check had passed without examining a single
        // scrolling window. It is not demanded on wider screens, where every design may fit.
        EXPECT_GT(scrolling, 0);
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n" << faults.join('\n').toStdString();
}

} // namespace

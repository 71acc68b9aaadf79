// The roads into a window and back out of it, taken by keys: keys typed ahead
// (queued before the window shows) reach the window whichever road opened it,
// and when a window closes the window under it takes the next keys.
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <functional>

#include "MainWindowFixture.h"
#include "charging/frmCharge.h"
#include "patients/frmHemoPatients.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/ListView.h"
#include "support/ModalAnswers.h"

using namespace apptest;
using testsupport::typeAhead;
using testsupport::typeInto;

namespace {

// One key typed ahead as testsupport::typeAhead types characters: queued now, it
// goes to the box holding the caret when its turn comes (else to the active window).
class KeyAhead : public QObject {
public:
    KeyAhead(Qt::Key key, Qt::KeyboardModifiers modifiers) : m_key(key), m_modifiers(modifiers) {}
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        deleteLater();
        QWidget* to = QApplication::focusWidget();
        if (!to) to = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
        if (to) QTest::keyClick(to, m_key, m_modifiers);
        return true;
    }

private:
    Qt::Key m_key;
    Qt::KeyboardModifiers m_modifiers;
};

void keyAhead(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QCoreApplication::postEvent(new KeyAhead(key, modifiers), new QEvent(QEvent::User));
}

constexpr auto kStay = "240102B";   // BAUTISTA's visit, an HMO account: Post Charge opens for it

struct KeyRoads : MainWindowTest {
    frmHemoPatients* list() { return w->patientList(); }

    // Signed in, the main window holding the keyboard as a nurse finds it.
    void startAtTheList() {
        startSignedIn();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    }

    // The search by last name the nurse types, leaving BAUTISTA's row the only one.
    void searchByName() {
        typeInto(list()->txtSearch[0], QStringLiteral("BAUTISTA"));
        QTest::keyClick(list()->txtSearch[0], Qt::Key_Return);
        ASSERT_EQ(list()->ListView1->itemCount(), 1);
    }

    // Tab from the focus until it stands on `to`; false when it goes round without.
    static bool tabTo(QWidget* to) {
        for (int i = 0; i < 40 && QApplication::focusWidget() != to; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) return false;
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return QApplication::focusWidget() == to;
    }

    // The main window holds the keyboard again: it is the active window, a box of it
    // holds the caret, and F10 typed next opens its File menu.
    void expectTheMainWindowTakesTheKeys() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == w.get(); }, 5000))
            << "the active window is " << testsupport::describeWindow(QApplication::activeWindow()).toStdString();
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && focus->window() == w.get()) << "no box of the main window holds the caret";
        keyAhead(Qt::Key_F10);
        EXPECT_TRUE(QTest::qWaitFor([this] { return w->mnuFile->isVisible(); }, 5000)) << "F10 typed next went nowhere";
        if (w->mnuFile->isVisible()) QTest::keyClick(w->mnuFile, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([this] { return !w->mnuFile->isVisible(); }, 5000));
    }
};

} // namespace

// The patient chosen from a name search by keys alone: the caret goes from the
// search box to the only row, and Enter or Space there chooses it as a click does.
TEST_F(KeyRoads, EnterOrSpaceOnTheRowANameSearchLeftChoosesThePatient) {
    startAtTheList();
    ASSERT_FALSE(HasFatalFailure());
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        w->cmdPatientList->click();
        ASSERT_TRUE(w->txtIDnum->text().isEmpty());
        searchByName();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(tabTo(list()->ListView1)) << "Tab never reaches the list from the search box";
        QTest::keyClick(list()->ListView1, key);
        EXPECT_TRUE(QTest::qWaitFor([this] { return w->txtIDnum->text() == QLatin1String(kStay); }, 5000))
            << "the panel names \"" << w->txtIDnum->text().toStdString() << "\"";
        const ui::ListItem row = list()->ListView1->SelectedItem();
        EXPECT_TRUE(row && row.SubItems(1) == QLatin1String(kStay)) << "the chosen patient's row is highlighted";
    }
}

// Post Charge by each of its roads, the first line's keys typed at once behind the
// road's last key or click: they reach the window's first cell, never the list
// behind it. Its Exit by keys gives the keyboard back to the main window.
TEST_F(KeyRoads, KeysTypedAheadReachPostChargeWhicheverRoadOpenedItAndComeBackAfter) {
    startAtTheList();
    ASSERT_FALSE(HasFatalFailure());
    const QString keys = QStringLiteral("CS\r21004\r");
    const struct {
        const char* road;
        std::function<void(KeyRoads&)> open;
    } kRoads[] = {
        // Alt+C runs as its key is delivered: the keys typed behind it, waiting in the
        // display's queue when it is delivered (in one batch with it), come after it.
        {"Alt+C with the caret in the list's rows, the line's keys already waiting behind it",
         [&keys](KeyRoads& t) {
             typeAhead(keys);
             QTest::keyClick(t.list()->ListView1, Qt::Key_C, Qt::AltModifier);
         }},
        // A click or Space opens the window inside its own event: the keys wait behind it.
        {"a click on Post Charge",
         [&keys](KeyRoads& t) {
             typeAhead(keys);
             testsupport::click(t.w->cmdPostCharge);
         }},
        {"Tab from the list's rows to the command strip, then Space",
         [&keys](KeyRoads& t) {
             QTest::keyClick(t.list()->ListView1, Qt::Key_Tab);
             ASSERT_EQ(QApplication::focusWidget(), t.w->cmdRegister) << "Tab from the list goes on to the strip";
             ASSERT_TRUE(tabTo(t.w->cmdPostCharge));
             typeAhead(keys);
             QTest::keyClick(t.w->cmdPostCharge, Qt::Key_Space);
         }},
    };
    for (const auto& r : kRoads) {
        SCOPED_TRACE(r.road);
        searchByName();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(tabTo(list()->ListView1));
        QTest::keyClick(list()->ListView1, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([this] { return w->txtIDnum->text() == QLatin1String(kStay); }, 5000));

        QString dept, item;
        testsupport::ModalAnswers closing;
        closing.drive(QStringLiteral("Post Charge"), [&](QWidget* window) {
            auto* charge = testsupport::modalAs<frmCharge>(window);
            EXPECT_TRUE(QTest::qWaitFor([charge] { return charge->mshflexEntry->TextMatrix(1, 2) == QLatin1String("21004"); }, 5000));
            dept = charge->mshflexEntry->TextMatrix(1, 1);
            item = charge->mshflexEntry->TextMatrix(1, 2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);   // "&Exit"
        });
        closing.drive(QStringLiteral("Hemo Dialysis Module"), [](QWidget* box) {   // the typed line is let go: "&Yes"
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && box->isAncestorOf(focus) ? focus : box, Qt::Key_Y, Qt::AltModifier);
        });
        r.open(*this);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(QTest::qWaitFor([&closing] { return closing.done(); }, 20000)) << closing.answered().join(" | ").toStdString();
        EXPECT_EQ(dept, "CS");
        EXPECT_EQ(item, "21004");
        expectTheMainWindowTakesTheKeys();
    }
}

// A modal window closed by its keys, over the main window: the gate's message
// answered by Enter, the workspace left by Alt+E and its question's Yes. The keys
// go back to the main window, not to the window that is gone.
TEST_F(KeyRoads, AModalClosedByItsKeysGivesTheKeysBackToTheWindowUnderIt) {
    startAtTheList();
    ASSERT_FALSE(HasFatalFailure());
    const auto altKey = [](Qt::Key key) {
        return [key](QWidget* window) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && window->isAncestorOf(focus) ? focus : window, key, Qt::AltModifier);
        };
    };
    const struct {
        const char* road;
        bool patient;
        Qt::Key open;
        std::function<void(testsupport::ModalAnswers&)> close;
    } kRoads[] = {
        {"no patient: Post Charge's message, Enter", false, Qt::Key_C,
         [](testsupport::ModalAnswers& road) { road.key(QStringLiteral("Select a patient."), Qt::Key_Return); }},
        {"the workspace, Alt+E and Yes", true, Qt::Key_N,
         [altKey](testsupport::ModalAnswers& road) {
             road.drive(QStringLiteral("Clinical Procedures"), altKey(Qt::Key_E));
             road.drive(QStringLiteral("Do you want to cancel?"), altKey(Qt::Key_Y));
         }},
    };
    for (const auto& r : kRoads) {
        SCOPED_TRACE(r.road);
        if (r.patient) {
            searchByName();
            ASSERT_FALSE(HasFatalFailure());
            ASSERT_TRUE(tabTo(list()->ListView1));
            QTest::keyClick(list()->ListView1, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([this] { return w->txtIDnum->text() == QLatin1String(kStay); }, 5000));
        }
        list()->ListView1->setFocus();
        testsupport::ModalAnswers road;
        r.close(road);
        QTest::keyClick(list()->ListView1, r.open, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 20000)) << road.answered().join(" | ").toStdString();
        expectTheMainWindowTakesTheKeys();
    }
}

// The menu bar's captions carry no letter: F10 or Alt alone opens its first menu,
// Alt with a letter does not.
TEST_F(KeyRoads, F10OrAltAloneOpensTheMenuBarAndAltWithALetterDoesNot) {
    startAtTheList();
    ASSERT_FALSE(HasFatalFailure());
    const struct {
        const char* keys;
        std::function<void(QWidget*)> press;
        bool opens;
    } kCases[] = {
        {"Alt alone",
         [](QWidget* at) {
             QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
             QTest::keyRelease(at, Qt::Key_Alt, Qt::NoModifier);
         },
         true},
        {"F10", [](QWidget* at) { QTest::keyClick(at, Qt::Key_F10); }, true},
        {"Alt and a letter no control takes",
         [](QWidget* at) {
             QTest::keyPress(at, Qt::Key_Alt, Qt::AltModifier);
             QTest::keyClick(at, Qt::Key_J, Qt::AltModifier);
             QTest::keyRelease(at, Qt::Key_Alt, Qt::NoModifier);
         },
         false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.keys);
        QWidget* at = list()->txtSearch[0];
        at->setFocus();
        c.press(at);
        EXPECT_EQ(w->mnuFile->isVisible(), c.opens);
        if (w->mnuFile->isVisible()) {
            // The arrows go on from it, Escape closes it.
            QTest::keyClick(w->mnuFile, Qt::Key_Escape);
            EXPECT_TRUE(QTest::qWaitFor([this] { return !w->mnuFile->isVisible(); }, 5000));
        }
    }
}

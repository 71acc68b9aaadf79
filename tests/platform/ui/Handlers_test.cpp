// A failure in a handler that the event loop calls stops there, in words, and the
// window goes on; raised by another handler's own code it goes to that handler, whose
// catch and message come first; work a window does on its own tells a lasting failure
// once. What still escapes a handler stops where the application delivers the event:
// told in words, ending neither the program nor the modal window whose loop it was in.
#include "platform/ui/Handlers.h"

#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "platform/db/Error.h"
#include "platform/ui/Application.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/MsgBox.h"
#include "support/WidgetDriver.h"

namespace {

db::Error lost() { return db::Error(db::serverUnreachableMessage(db::Lost::Read), db::Error::Kind::Unreachable); }
const QString kLost = db::serverUnreachableMessage(db::Lost::Read);

// While it lives, an exception that reaches the event loop is noted here instead of
// failing the test (the shared test main's witness).
class NoteUncaught {
public:
    NoteUncaught() : m_previous(ui::Application::setUncaughtWitness([this](const QString& w) { words << w; })) {}
    ~NoteUncaught() { ui::Application::setUncaughtWitness(m_previous); }
    NoteUncaught(const NoteUncaught&) = delete;
    NoteUncaught& operator=(const NoteUncaught&) = delete;
    QStringList words;

private:
    ui::Application::UncaughtWitness m_previous;
};

// An object whose event handler lets a failure out, as a handler that nothing guards does.
class Unguarded : public QObject {
protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw lost();
        return QObject::event(e);
    }
};

TEST(Handlers, AClickThatFailsIsToldInWordsAndTheButtonGoesOn) {
    ui::MsgBoxScript boxes;
    QPushButton button(QStringLiteral("&Save"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, ui::guarded([&clicks] {
        ++clicks;
        throw lost();
    }));
    button.show();
    const int before = ui::Application::uncaught();
    testsupport::click(&button);
    testsupport::click(&button);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(ui::Application::uncaught(), before);
    EXPECT_EQ(testsupport::prompts(boxes), QStringList(2, kLost));
}

// The list's handler fails: raised by the button's code, the button's own catch tells
// it in its words; chosen by the user's key, the list's handler tells it itself.
TEST(Handlers, ASignalRaisedByAHandlersCodeLeavesItsFailureToThatHandler) {
    ui::MsgBoxScript boxes;
    QWidget window;
    auto* list = new QComboBox(&window);
    list->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
    QObject::connect(list, &QComboBox::currentIndexChanged, list, ui::guarded([] { throw lost(); }));
    auto* button = new QPushButton(QStringLiteral("Next"), &window);
    button->move(0, 40);
    QObject::connect(button, &QPushButton::clicked, button, ui::guarded([list] {
        try {
            list->setCurrentIndex(1);
        } catch (const db::Error&) {
            ui::MsgBox(QStringLiteral("The next entry could not be read."));
        }
    }));
    window.show();
    testsupport::click(button);
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{QStringLiteral("The next entry could not be read.")});

    list->setFocus();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(testsupport::prompts(boxes), (QStringList{QStringLiteral("The next entry could not be read."), kLost}));
}

// A handler of an event sent from inside another handler stops its own failure there:
// nothing crosses the sending, and the outer handler goes on after it.
TEST(Handlers, AnEventSentInsideAHandlerKeepsItsFailureToItself) {
    ui::MsgBoxScript boxes;
    QLineEdit box;
    ui::routeBoxKeys(&box, [](int& code, int) { if (code == 13) throw lost(); }, {});
    bool wentOn = false;
    ui::runHandler([&] {
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&box, &enter);
        wentOn = true;
    });
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{kLost});
}

// Work a window does on its own (its activation, a timer) comes back again and again
// while the server stays away: told once, then quietly, until it next succeeds.
TEST(Handlers, WorkAWindowDoesOnItsOwnTellsALastingFailureOnce) {
    ui::MsgBoxScript boxes;
    QWidget window;
    bool away = true;
    const auto refresh = [&away] {
        if (away) throw lost();
    };
    for (int tick = 0; tick < 3; ++tick) ui::runOnItsOwn(&window, "refresh", refresh);
    EXPECT_EQ(boxes.shown().size(), 1u);
    ui::runOnItsOwn(&window, "activation", refresh);   // other work of the window: told of its own
    EXPECT_EQ(boxes.shown().size(), 2u);
    away = false;
    ui::runOnItsOwn(&window, "refresh", refresh);
    away = true;
    ui::runOnItsOwn(&window, "refresh", refresh);   // away again after a success: told again
    EXPECT_EQ(testsupport::prompts(boxes), QStringList(3, kLost));
}

// Inside a modal window's loop, as Post Charge's keys were: the exception stops at the
// application, its words are shown, and the window's loop ends as the window closes.
TEST(Application, AnExceptionThatReachesTheEventLoopIsToldAndEndsNothing) {
    NoteUncaught uncaught;
    ui::MsgBoxScript boxes;
    QDialog dialog;
    Unguarded handler;
    QTimer::singleShot(0, &dialog, [&handler] { QCoreApplication::postEvent(&handler, new QEvent(QEvent::User)); });
    QTimer closeOnceTold;
    QObject::connect(&closeOnceTold, &QTimer::timeout, &dialog, [&] {
        if (!boxes.shown().empty()) dialog.accept();
    });
    closeOnceTold.start(1);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(uncaught.words, QStringList{kLost});
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{kLost});
}

} // namespace

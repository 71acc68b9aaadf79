/*
 * Checks message boxes and the closing questions built on them. Boxes are driven in two ways: a
 * hook works a real QMessageBox while MsgBox waits for it, or a MsgBoxScript takes the call,
 * records it and supplies the answer with nothing on screen. The style table feeds both the plain
 * style functions and the real box, so the two are held to the same results. The later tests type
 * into small windows and use scripts to see whether closing asks, and in what words. The program
 * title and the presenter outlive a single call, so tests that set them put them back.
 */
#include "platform/ui/MsgBox.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/Look.h"
#include "support/WidgetDriver.h"

using namespace ui;

namespace {

// One style word and what it must produce; the same row serves the style functions and the real
// box.
struct StyleCase {
    const char* why;
    int style;
    std::vector<int> buttons;   // in screen order
    int defaultAnswer;
    int escapeAnswer;           // 0: Esc does nothing
    QMessageBox::Icon icon;
};

// The Esc column follows the buttons: a lone OK answers OK, a set with Cancel answers Cancel, and
// Yes/No or Abort/Retry/Ignore ignore the key. A default flag picks a button by position, so
// ThirdButtonDefault means Cancel in Yes/No/Cancel, but Yes/No has no third button and goes back
// to Yes.
const StyleCase kStyles[] = {
    {"OK only", OkOnly, {AnswerOk}, AnswerOk, AnswerOk, QMessageBox::NoIcon},
    {"OK/Cancel", OkCancel + IconInformation, {AnswerOk, AnswerCancel}, AnswerOk, AnswerCancel, QMessageBox::Information},
    {"OK/Cancel, Cancel default", OkCancel + SecondButtonDefault, {AnswerOk, AnswerCancel}, AnswerCancel, AnswerCancel, QMessageBox::NoIcon},
    {"Abort/Retry/Ignore", AbortRetryIgnore + IconCritical, {AnswerAbort, AnswerRetry, AnswerIgnore}, AnswerAbort, 0, QMessageBox::Critical},
    {"Abort/Retry/Ignore, Ignore default", AbortRetryIgnore + ThirdButtonDefault, {AnswerAbort, AnswerRetry, AnswerIgnore}, AnswerIgnore, 0, QMessageBox::NoIcon},
    {"Yes/No/Cancel, Cancel default", YesNoCancel + IconWarning + ThirdButtonDefault, {AnswerYes, AnswerNo, AnswerCancel}, AnswerCancel, AnswerCancel, QMessageBox::Warning},
    {"Yes/No", YesNo + IconQuestion, {AnswerYes, AnswerNo}, AnswerYes, 0, QMessageBox::Question},
    {"Yes/No, No default", YesNo + IconQuestion + SecondButtonDefault, {AnswerYes, AnswerNo}, AnswerNo, 0, QMessageBox::Question},
    {"Yes/No, third default falls back to the first", YesNo + ThirdButtonDefault, {AnswerYes, AnswerNo}, AnswerYes, 0, QMessageBox::NoIcon},
    {"Retry/Cancel", RetryCancel + IconCritical, {AnswerRetry, AnswerCancel}, AnswerRetry, AnswerCancel, QMessageBox::Critical},
};

// Turns answer codes into button captions in the same order, so a row's buttons can be compared
// with the texts read off the real box.
QStringList captions(const std::vector<int>& results) {
    QStringList out;
    for (int r : results)
        out.append(msgBoxCaption(r));
    return out;
}

} // namespace

// Asks the style functions alone, with no box opened, so a failure here points at the reading of
// the style word and not at the widget.
TEST(MsgBoxTest, StyleWordGivesButtonsDefaultAndEscape) {
    for (const auto& c : kStyles) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(msgBoxButtons(c.style), c.buttons);
        EXPECT_EQ(msgBoxDefault(c.style), c.defaultAnswer);
        EXPECT_EQ(msgBoxEscape(c.style), c.escapeAnswer);
    }
}

// The real box on screen: captions in order, icon, default button, and what Esc does.
TEST(MsgBoxTest, RealBoxShowsButtonsAndAnswersEscLikeThePlatform) {
    for (const auto& c : kStyles) {
        SCOPED_TRACE(c.why);
        QStringList shownCaptions;
        QString defaultCaption;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        bool closedByEsc = false;
        // The hook has to be set before MsgBox is called, because that call returns only once the
        // box is answered. It copies what it sees into the locals above, which are compared after
        // the box has gone.
        testsupport::whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
            // findChildren gives no promise of screen order, so the buttons are sorted by their
            // global x to match the left-to-right order in the table.
            std::sort(buttons.begin(), buttons.end(),
                      [](QPushButton* a, QPushButton* b) { return a->mapToGlobal(QPoint()).x() < b->mapToGlobal(QPoint()).x(); });
            for (QPushButton* b : buttons) {
                shownCaptions.append(b->text());
                if (b->isDefault())
                    defaultCaption = b->text();
            }
            icon = box->icon();
            // Captions and icon are read before this key, since Esc may close the box. The key is
            // delivered before keyClick returns, so visibility can be tested at once.
            QTest::keyClick(box, Qt::Key_Escape);
            closedByEsc = !box->isVisible();
            // A box that ignores Esc still has to be answered or MsgBox would never return. Yes/No
            // with No as default therefore stays open on Esc, and the click makes the answer
            // AnswerNo.
            if (!closedByEsc)
                box->defaultButton()->click();
        });
        const int answer = MsgBox(QStringLiteral("Proceed?"), c.style, QStringLiteral("Message"));
        EXPECT_EQ(shownCaptions, captions(c.buttons));
        EXPECT_EQ(defaultCaption, msgBoxCaption(c.defaultAnswer));
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(closedByEsc, c.escapeAnswer != 0);
        EXPECT_EQ(answer, c.escapeAnswer != 0 ? c.escapeAnswer : c.defaultAnswer);
    }
}

// Runs the same prompt with an empty title and then with one of its own: the first box must show
// the program title, the second its own.
TEST(MsgBoxTest, RealBoxShowsTheProgramTitleWhenNoneIsGivenAndBreaksLines) {
    setProgramTitle(QStringLiteral("Hemodialysis"));
    QStringList titles, texts;
    for (const QString& title : {QString(), QStringLiteral("Information")}) {
        testsupport::whenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            titles.append(box->windowTitle());
            texts.append(box->text());
            box->defaultButton()->click();
        });
        MsgBox(QStringLiteral("Saved.\r\n\r\nPrint <now>?"), OkOnly, title);
    }
    EXPECT_EQ(titles, (QStringList{"Hemodialysis", "Information"}));
    // Each CR LF pair arrives as a single line feed, and the angle brackets stay in the text as
    // written.
    EXPECT_EQ(texts.first(), "Saved.\n\nPrint <now>?");
    // The title is kept between calls, so it is cleared here for the tests that run afterwards.
    setProgramTitle({});
}

// A short prompt must not leave the box narrower than its title, or the title
// bar cuts the title ("Hem...lysis"): each real box is as wide as its title needs.
TEST(MsgBoxTest, RealBoxIsAsWideAsItsTitle) {
    const struct { const char* prompt; const char* title; } kBoxes[] = {
        {"Successfully Saved...", "Hemodialysis"},
        {"Are you sure to close this program?", "OPD Registration System"},
        {"Result is Required.", "Message"},
        {"OK?", "Send Discharge Notice / Order to Patient"},
    };
    for (const auto& b : kBoxes) {
        SCOPED_TRACE(b.title);
        int width = 0;
        testsupport::whenModal([&width](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            width = box->width();
            // Return presses the default OK button and ends the wait; the width has been taken by
            // then.
            QTest::keyClick(box, Qt::Key_Return);
        });
        MsgBox(QLatin1String(b.prompt), OkOnly, QLatin1String(b.title));
        // A lower bound only, since a long prompt may make the box wider than its title needs.
        EXPECT_GE(width, titleBarWidth(QLatin1String(b.title)));
    }
}

// Gives two answers for four calls: the first two use up the list in order, and the others get the
// default button of their own style.
TEST(MsgBoxTest, ScriptRecordsBoxesAndAnswersInOrderThenByDefault) {
    setProgramTitle(QStringLiteral("Hemodialysis"));
    MsgBoxScript script{AnswerNo, AnswerCancel};
    EXPECT_EQ(MsgBox("Delete row?", YesNo + IconQuestion, "Confirmation"), AnswerNo);
    EXPECT_EQ(MsgBox("Save changes?", YesNoCancel), AnswerCancel);
    EXPECT_EQ(MsgBox("Print now?", YesNo + SecondButtonDefault), AnswerNo);   // list used up: default button
    EXPECT_EQ(MsgBox("Done."), AnswerOk);
    EXPECT_EQ(script.pending(), 0);

    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[0].prompt, "Delete row?");
    EXPECT_EQ(script.shown()[0].title, "Confirmation");
    // The script keeps the style word as it was passed, icon and default flags included, not a
    // list of buttons.
    EXPECT_EQ(script.shown()[0].buttons, YesNo + IconQuestion);
    EXPECT_EQ(script.shown()[1].title, "Hemodialysis");   // no title of its own
    EXPECT_EQ(script.shown()[2].answer, AnswerNo);
    EXPECT_EQ(testsupport::prompts(script), (QStringList{"Delete row?", "Save changes?", "Print now?", "Done."}));
    setProgramTitle({});
}

// Stacks two scripts on a custom presenter. The innermost one alive takes the call, and as each
// scope ends the one before it is back in place.
TEST(MsgBoxTest, ScriptsNestAndRestoreThePreviousPresenter) {
    std::vector<QString> seen;
    const MsgBoxPresenter before = setMsgBoxPresenter([&](const QString& p, int, const QString&) {
        seen.push_back(p);
        return int(AnswerRetry);
    });
    {
        MsgBoxScript outer{AnswerYes};
        {
            MsgBoxScript inner{AnswerNo};
            EXPECT_EQ(MsgBox("inner", YesNo), AnswerNo);
            // The inner script took the call, so nothing may reach the outer record.
            EXPECT_TRUE(outer.shown().empty());
        }
        EXPECT_EQ(MsgBox("outer", YesNo), AnswerYes);
        EXPECT_EQ(outer.shown().size(), 1u);
    }
    EXPECT_EQ(MsgBox("presenter", RetryCancel), AnswerRetry);
    // Only the call made after both scripts ended got through to the lambda.
    EXPECT_EQ(seen, std::vector<QString>{"presenter"});
    // The lambda holds a reference to seen, so it must be taken out before seen goes out of scope.
    setMsgBoxPresenter(before);
}

// What a window counts as typed work: text typed or pasted into a box, never what the
// program put there, a search box's, a box holding only blanks and separators, or
// what a save (or the user's Yes) has taken.
TEST(TypedWorkTest, OnlyTextTypedIntoABoxOfTheWindowsWorkCounts) {
    const struct {
        const char* why;
        std::function<void(QLineEdit&, QPlainTextEdit&, QWidget&)> act;
        bool work;
    } kCases[] = {
        {"the program's text", [](QLineEdit& l, QPlainTextEdit& p, QWidget&) { l.setText("RAMOS"); p.setPlainText("notes"); }, false},
        {"a key typed in a box", [](QLineEdit& l, QPlainTextEdit&, QWidget&) { QTest::keyClicks(&l, "7"); }, true},
        {"a line typed in a text box", [](QLineEdit&, QPlainTextEdit& p, QWidget&) { QTest::keyClicks(&p, "ok"); }, true},
        {"typed over the program's text", [](QLineEdit& l, QPlainTextEdit&, QWidget&) { l.setText("RAMOS"); QTest::keyClicks(&l, "X"); }, true},
        {"blanks and a separator only", [](QLineEdit& l, QPlainTextEdit&, QWidget&) { QTest::keyClicks(&l, " / "); }, false},
        {"a search box", [](QLineEdit& l, QPlainTextEdit&, QWidget&) { setNotWork(&l); QTest::keyClicks(&l, "RAMOS"); }, false},
        {"saved", [](QLineEdit& l, QPlainTextEdit& p, QWidget& w) { QTest::keyClicks(&l, "7"); QTest::keyClicks(&p, "ok"); forgetTypedWork(&w); }, false},
        {"a read-only box", [](QLineEdit& l, QPlainTextEdit&, QWidget&) { QTest::keyClicks(&l, "7"); l.setReadOnly(true); }, false},
    };
    // Window and boxes are new in each round, so typing or a not-work mark from one case cannot
    // leak into the next.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QWidget window;
        QLineEdit line(&window);
        QPlainTextEdit plain(&window);
        c.act(line, plain, window);
        EXPECT_EQ(holdsTypedWork(&window), c.work);
        // The one scripted No refuses the close if the question comes up. Without typed work
        // mayClose returns true and the answer stays unused.
        MsgBoxScript boxes{AnswerNo};
        EXPECT_EQ(mayClose(&window, 0, QStringLiteral("The diet typed is not saved")), !c.work);
        EXPECT_TRUE(mayClose(&window, 1, QStringLiteral("The diet typed is not saved"))) << "a save closes";
        // Both mayClose calls share this script, so a count of one also proves that the call with
        // 1 asked nothing.
        ASSERT_EQ(boxes.shown().size(), c.work ? 1u : 0u);
        if (c.work) {
            EXPECT_EQ(boxes.shown()[0].prompt, "The diet typed is not saved and will be lost. Close the window anyway?");
            EXPECT_EQ(boxes.shown()[0].buttons, YesNo | IconWarning | SecondButtonDefault);
        }
    }
}

// Lines are named before the window's own closing question, which keeps its words.
TEST(TypedWorkTest, AWindowsOwnQuestionFollowsWhatWouldBeLost) {
    QWidget window;
    EXPECT_EQ(typedNotSaved(&window, 2, QStringLiteral("charge"), QStringLiteral("The charge slip typed is not saved")),
              "2 charge lines typed are not saved");
    // With no lines and no box in the window there is nothing to lose, and the result is an empty
    // text.
    EXPECT_EQ(typedNotSaved(&window, 0, QStringLiteral("charge"), QStringLiteral("The charge slip typed is not saved")), "");
    MsgBoxScript boxes{AnswerOk, AnswerNo};
    EXPECT_TRUE(askClosing({}, QStringLiteral("Are you sure to close this program?"), OkCancel | IconQuestion, "Module"));
    // lostOnClose completes the sentence with "and will be lost.", and askClosing puts it on a
    // line above the question. With the empty text of the call before, the question stands alone.
    EXPECT_FALSE(askClosing(lostOnClose(QStringLiteral("1 charge line typed is not saved")), QStringLiteral("Are you sure to close this program?"),
                            OkCancel | IconQuestion, "Module"));
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[0].prompt, "Are you sure to close this program?");
    EXPECT_EQ(boxes.shown()[0].buttons, OkCancel | IconQuestion);
    EXPECT_EQ(boxes.shown()[1].prompt, "1 charge line typed is not saved and will be lost.\r\nAre you sure to close this program?");
}

namespace {
// A window whose lines typed are its own account of its work, as a charge grid's are.
struct LinesWindow : QWidget, TypedWorkAccount {
    qsizetype lines = 0;
    // Here the account depends on the line count, so a test can give the window unsaved work
    // without typing in a box.
    QString typedWorkNotSaved() const override {
        return typedNotSaved(this, lines, QStringLiteral("charge"), QStringLiteral("The charge slip typed is not saved"));
    }
};
} // namespace

// A window's own account of its work counts where it gives one; once the user agreed
// elsewhere to drop the work, the window's close names nothing and asks nothing.
TEST(TypedWorkTest, AWindowsOwnAccountCountsAndADroppedWorkIsNotAskedAbout) {
    LinesWindow window;
    QLineEdit line(&window);
    EXPECT_FALSE(holdsWorkNotSaved(&window));
    window.lines = 2;
    EXPECT_TRUE(holdsWorkNotSaved(&window)) << "lines typed, no box";
    QWidget plain;
    QLineEdit box(&plain);
    QTest::keyClicks(&box, "7");
    EXPECT_TRUE(holdsWorkNotSaved(&plain)) << "without an account, its boxes";

    // No answers are listed: a box that did open would be recorded and get its default, and the
    // empty record below shows that none did.
    MsgBoxScript boxes;
    dropTypedWork(&window);
    dropTypedWork(&plain);
    EXPECT_FALSE(holdsWorkNotSaved(&window));
    EXPECT_FALSE(holdsWorkNotSaved(&plain));
    // The count passed is still 2, so it is the earlier drop that silences the question, not a
    // count gone to zero.
    EXPECT_TRUE(mayClose(&window, 0, QStringLiteral("The charge slip typed is not saved"), window.lines, "charge"));
    EXPECT_TRUE(closeOverTypedWork(&plain, QStringLiteral("The diet typed is not saved"), "Diet"));
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(workTypedInIsLost({QStringLiteral("Clinical Procedures"), QStringLiteral("Post Charge")}),
              "The work typed in Clinical Procedures, Post Charge is not saved and will be lost.");
}

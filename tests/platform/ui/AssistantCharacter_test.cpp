/*
 * Drives ui::AssistantCharacter through its window: a character file is loaded, requests to show,
 * move, play and speak are queued, and the window, the balloon and the list of requests are
 * checked. Requests are recorded when they are made, while most of their effects wait for timers.
 * Tests therefore either run the event loop until something shows or call finishQueue() to bring
 * the queue to its end. Other tests cover faulty character files, double clicks, and dragging a
 * character that belongs to a window.
 */
#include "platform/ui/AssistantCharacter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include "HemoPaths.h"

using ui::AssistantCharacter;

namespace {

// The path is joined at compile time, so HEMO_ASSETS_DIR has to be a string literal.
QString shippedCharacter() { return QStringLiteral(HEMO_ASSETS_DIR "/merlin.acs"); }

// Collects qWarning() messages while it lives.
struct WarningCatcher {
    // Static because Qt takes a plain function pointer as handler, and a lambda that captures
    // cannot become one. All catchers share this list, so use one at a time.
    static inline QStringList caught;
    QtMessageHandler previous;
    WarningCatcher() {
        // The list outlives each catcher; without this, warnings of an earlier one would be
        // counted again.
        caught.clear();
        // Messages of other types are dropped while the catcher lives, as nothing is passed on to
        // the previous handler.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
            if (type == QtWarningMsg)
                caught << msg;
        });
    }
    ~WarningCatcher() { qInstallMessageHandler(previous); }
};

// GoogleTest builds a new fixture for each test, so each starts with a freshly loaded, hidden
// character and no requests.
struct AssistantTest : ::testing::Test {
    AssistantCharacter merlin;

    AssistantTest() { merlin.Load(QStringLiteral("merlin"), shippedCharacter()); }

    // Finds the balloon by its object name, which must stay the same in the program; findChild()
    // gives null when there is no such child.
    QWidget* balloon() const { return merlin.window()->findChild<QWidget*>(QStringLiteral("AssistantBalloon")); }

    // What the main window does when there are discharge notices.
    void announce() {
        // Makes seven requests; StopAndHideDropTheQueueAtOnce skips exactly that many, so change
        // both together.
        merlin.Show();
        merlin.setBalloonStyle(1);
        merlin.MoveTo(650, 450);
        merlin.Play(QStringLiteral("announce"));
        merlin.Speak(QStringLiteral("You have discharge notice."));
        // Queued behind the speech, so it hides the balloon after the text has been shown, not
        // before.
        merlin.setBalloonVisible(false);
        merlin.Play(QStringLiteral("idle1_1"));
    }
};

} // namespace

TEST_F(AssistantTest, ShippedCharacterLoadsHiddenWithItsAnimations) {
    EXPECT_TRUE(merlin.isLoaded());
    EXPECT_EQ(merlin.characterId(), "merlin");
    EXPECT_FALSE(merlin.isVisible());
    EXPECT_FALSE(merlin.window()->isVisible());
    EXPECT_GT(merlin.window()->width(), 50);
    EXPECT_GT(merlin.window()->height(), 50);

    WarningCatcher warnings;
    merlin.Play(QStringLiteral("announce"));
    merlin.Play(QStringLiteral("IDLE1_1"));   // names compare without regard to case
    EXPECT_TRUE(warnings.caught.isEmpty()) << warnings.caught.join(QLatin1Char('\n')).toStdString();
    // An unknown animation warns during the call itself and does not throw, and the request is
    // still recorded.
    merlin.Play(QStringLiteral("juggle"));
    ASSERT_EQ(warnings.caught.size(), 1);
    EXPECT_TRUE(warnings.caught.first().contains("juggle"));
    EXPECT_EQ(merlin.requests(), QStringList({"Play announce", "Play IDLE1_1", "Play juggle"}));
}

TEST(AssistantCharacterFile, MissingOrMalformedFilesSayWhereAndWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The cases name face.png without a folder, so a readable picture is put beside case.acs.
    ASSERT_TRUE(QFile::copy(QStringLiteral(HEMO_ASSETS_DIR "/merlin.png"), dir.filePath("face.png")));
    // The animation that names an unknown picture stands before the line defining "rest", yet only
    // "wave" is reported: frames may use pictures defined further down. Names that differ only in
    // case count as the same picture.
    const struct {
        const char* why;
        const char* text;      // nullptr: no file at all
        const char* expected;  // parts of the message, besides the file name
    } kCases[] = {
        {"missing file", nullptr, "Cannot open the character file"},
        {"empty file", "# only a comment\n\n", "not a character file (it has no statements)"},
        {"wrong first statement", "character merlin\npicture rest face.png\n", "line 1: not a character file"},
        {"unsupported version", "assistant-character 2\n", "line 1: unsupported format version \"2\""},
        {"unknown statement", "assistant-character 1\npicture rest face.png\ncolour blue\n",
         "line 3: unknown statement \"colour\""},
        {"picture file missing", "assistant-character 1\npicture rest nowhere.png\n", "line 2: cannot read picture"},
        {"picture given twice", "assistant-character 1\npicture a face.png\npicture A face.png\n",
         "line 3: picture \"A\" is given twice"},
        {"frame of an unknown picture", "assistant-character 1\nanimation wave rest:100 wave:200\npicture rest face.png\n",
         "line 2: unknown picture \"wave\""},
        {"bad frame time", "assistant-character 1\npicture rest face.png\nanimation idle rest:soon\n",
         "line 3: bad frame time \"soon\""},
        {"no picture", "assistant-character 1\nname Nobody\n", "line 2: the character has no picture"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const QString file = dir.filePath(QStringLiteral("case.acs"));
        // The file of the previous case must not remain, or a case without text would find it.
        QFile::remove(file);
        if (c.text) {
            // The inner block closes the file, which writes out its buffer before Load() reads it.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.text);
        }
        AssistantCharacter character;
        try {
            character.Load(QStringLiteral("merlin"), file);
            // Returning normally is the failure here: each case must throw std::runtime_error.
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& e) {
            const QString message = QString::fromStdString(e.what());
            EXPECT_TRUE(message.contains(file)) << e.what();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.expected))) << e.what();
        }
        EXPECT_FALSE(character.isLoaded());
    }
}

TEST_F(AssistantTest, FailedLoadKeepsTheCharacterItHad) {
    // Neither the new name nor the missing file may replace anything: the old character stays
    // loaded and can still be shown.
    EXPECT_THROW(merlin.Load(QStringLiteral("wizard"), QStringLiteral("/nonexistent/merlin.acs")), std::runtime_error);
    EXPECT_TRUE(merlin.isLoaded());
    EXPECT_EQ(merlin.characterId(), "merlin");
    merlin.Show();
    EXPECT_TRUE(merlin.isVisible());
}

TEST_F(AssistantTest, AnnouncementPlaysInOrder) {
    announce();
    // The list is already complete although no timer has run yet, so it proves the order of the
    // calls, and the checks below prove the playing.
    EXPECT_EQ(merlin.requests(),
              QStringList({"Show", "BalloonStyle 1", "MoveTo 650 450", "Play announce",
                           "Speak You have discharge notice.", "BalloonVisible false", "Play idle1_1"}));
    // Showing starts at once; the rest plays on timers: glide, announce, then the speech.
    EXPECT_TRUE(merlin.isVisible());
    ASSERT_NE(balloon(), nullptr);
    EXPECT_FALSE(balloon()->isVisible());
    // qWaitFor runs the event loop, which lets the timers fire, and gives up after five seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return balloon()->isVisible(); }, 5000));
    EXPECT_EQ(balloon()->accessibleName(), "You have discharge notice.");
    EXPECT_EQ(merlin.window()->pos(), QPoint(650, 450)) << "the glide ends before the speech";

    merlin.finishQueue();
    EXPECT_TRUE(merlin.isVisible());
    EXPECT_FALSE(balloon()->isVisible()) << "the balloon is hidden after the speech";
    EXPECT_EQ(merlin.window()->pos(), QPoint(650, 450));
}

TEST_F(AssistantTest, StopAndHideDropTheQueueAtOnce) {
    const QPoint start = merlin.window()->pos();
    // If the window already stood at the target of the glide, the check that it never arrived
    // there would prove nothing.
    ASSERT_NE(start, QPoint(650, 450));
    announce();
    ASSERT_TRUE(merlin.isVisible());
    merlin.Stop();
    merlin.Hide();
    EXPECT_FALSE(merlin.isVisible());
    EXPECT_FALSE(balloon()->isVisible());
    // Skips the seven requests of announce(), leaving only the two made here.
    EXPECT_EQ(merlin.requests().mid(7), QStringList({"Stop", "Hide"}));

    // Nothing of the dropped announcement plays later.
    merlin.finishQueue();
    // Gives a timer left over from the dropped queue the chance to fire before the checks.
    QTest::qWait(100);
    EXPECT_FALSE(merlin.isVisible());
    EXPECT_FALSE(balloon()->isVisible());
    EXPECT_NE(merlin.window()->pos(), QPoint(650, 450));

    // The next announcement plays in full.
    announce();
    merlin.finishQueue();
    EXPECT_TRUE(merlin.isVisible());
    EXPECT_EQ(merlin.window()->pos(), QPoint(650, 450));
}

TEST_F(AssistantTest, DoubleClickNamesTheCharacterButtonShiftAndPosition) {
    merlin.Show();
    merlin.finishQueue();
    const struct {
        Qt::MouseButton button;
        Qt::KeyboardModifiers modifiers;
        // The button code is 1 for left and 2 for right. The shift state adds 1 for Shift, 2 for
        // Control and 4 for Alt, so Shift with Control is 3.
        int mouseButtonCodeOf, shiftStateOf;
    } kCases[] = {
        {Qt::LeftButton, Qt::NoModifier, 1, 0},
        {Qt::LeftButton, Qt::ShiftModifier | Qt::ControlModifier, 1, 3},
        {Qt::RightButton, Qt::AltModifier, 2, 4},
    };
    for (const auto& c : kCases) {
        // Prints button and shift state as two digits: 13 is the left button with Shift and
        // Control.
        SCOPED_TRACE(c.mouseButtonCodeOf * 10 + c.shiftStateOf);
        // A new spy for each case, so the count of one covers this double click alone.
        QSignalSpy spy(&merlin, &AssistantCharacter::DblClick);
        const QPoint at(30, 40);
        QTest::mouseDClick(merlin.window(), c.button, c.modifiers, at);
        ASSERT_EQ(spy.size(), 1);
        // The signal carries screen coordinates, so the point inside the window is mapped before
        // comparing.
        const QPoint global = merlin.window()->mapToGlobal(at);
        EXPECT_EQ(spy.at(0), QVariantList({QStringLiteral("merlin"), c.mouseButtonCodeOf, c.shiftStateOf, global.x(), global.y()}));
    }
}

// The character of a window stays with that window, not above every program, and
// the user drags it off whatever it covers; a click alone leaves it in place.
TEST(AssistantOwnedByAWindow, StaysWithItsWindowAndIsDraggedAside) {
    QWidget owner;
    owner.resize(800, 600);
    // A widget has no window handle until its native window exists; showing the owner creates the
    // one compared below.
    owner.show();
    AssistantCharacter merlin(&owner);
    merlin.Load(QStringLiteral("merlin"), shippedCharacter());
    merlin.Show();
    merlin.MoveTo(650, 450);
    merlin.finishQueue();
    QWidget* character = merlin.window();
    ASSERT_TRUE(character->isVisible());
    EXPECT_FALSE(character->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    ASSERT_NE(character->windowHandle(), nullptr);
    EXPECT_EQ(character->windowHandle()->transientParent(), owner.windowHandle());

    const QPoint start = character->pos();
    QTest::mouseClick(character, Qt::LeftButton, {}, QPoint(30, 40));
    EXPECT_EQ(character->pos(), start);
    QTest::mousePress(character, Qt::LeftButton, {}, QPoint(30, 40));
    // The pointer moves 200 left and 100 up from where it was pressed, and the window must move by
    // the same amount.
    QTest::mouseMove(character, QPoint(30 - 200, 40 - 100));
    QTest::mouseRelease(character, Qt::LeftButton, {}, QPoint(30 - 200, 40 - 100));
    EXPECT_EQ(character->pos(), start + QPoint(-200, -100));
    QTest::mouseMove(character, QPoint(0, 0));
    EXPECT_EQ(character->pos(), start + QPoint(-200, -100)) << "released: it no longer follows the pointer";

    // Without an owner there is no window to stay with, so this one is kept above the others.
    AssistantCharacter alone;
    EXPECT_TRUE(alone.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

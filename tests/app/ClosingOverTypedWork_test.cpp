// No window drops typed work without a word: every window of the program that
// saves, found from the windows themselves, is typed into and closed each way a
// person closes it (its close button, the title bar's close, Escape); it asks
// first, naming what was typed, and No keeps it open with the typing. A value
// chosen through a box's look-up (typed, Enter, its pick list's first row) is
// typed work as well.
#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include "AllWindows.h"
#include "support/KeySweep.h"
#include "platform/ui/MsgBox.h"
#include "support/ModalAnswers.h"

// (Named: the test files of a folder are compiled together.)
namespace typedwork {

// A button that saves, shown now or later: its caption or name says so.
bool savesWork(const QWidget* window) {
    static const QRegularExpression kSave(QStringLiteral("save"), QRegularExpression::CaseInsensitiveOption);
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->objectName().contains(kSave) || QString(b->text()).remove(u'&').contains(kSave))
            return true;
    return false;
}

// The window's own button that closes it, by the names and captions the windows give them.
QAbstractButton* closeButton(QWidget* window) {
    static const QRegularExpression kName(QStringLiteral("^(vk)?cmd(Close|Exit|Cancel)$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression kCaption(QStringLiteral("^(Close|Cancel|Exit)$"), QRegularExpression::CaseInsensitiveOption);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && b->isEnabled() &&
            (b->objectName().contains(kName) || QString(b->text()).remove(u'&').trimmed().contains(kCaption)))
            return b;
    return nullptr;
}

QString textOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) return line->text();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(box)) return rich->toPlainText();
    return {};
}

void setTextOf(QWidget* box, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(box)) line->setText(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) plain->setPlainText(text);
    else if (auto* rich = qobject_cast<QTextEdit*>(box)) rich->setPlainText(text);
}

// Answers every real message box with No (Cancel where it has no No) and keeps its prompt.
class AnswerNo {
public:
    AnswerNo() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QMessageBox* box = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
            if (!box) return;
            QAbstractButton* no = nullptr;
            for (const char* keep : {"OK", "Cancel", "No"})   // the last found is kept: No before Cancel before OK
                for (QAbstractButton* b : box->findChildren<QAbstractButton*>())
                    if (QString(b->text()).remove(u'&') == QLatin1String(keep)) no = b;
            prompts << box->text();
            if (no) QTest::mouseClick(no, Qt::LeftButton);
            else box->close();
        });
        m_timer.start();
    }
    QStringList prompts;

private:
    testsupport::RealMessageBoxes m_real;
    QTimer m_timer;
};

// While a look-up runs: its pick list is answered with its first row (Select), a
// message box with its default, any other window it opens is closed; `window`
// itself, modal or not, is left alone.
class ChooseFirst {
public:
    explicit ChooseFirst(const QWidget* window) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [window] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == window) return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                if (QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->escapeButton())
                    QTest::mouseClick(b, Qt::LeftButton);
                else
                    box->close();
            } else if (auto* select = modal->findChild<QAbstractButton*>(QStringLiteral("cmdSelect"))) {
                QTest::mouseClick(select, Qt::LeftButton);
            } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                dialog->reject();
            } else {
                modal->close();
            }
        });
        m_timer.start();
    }

private:
    testsupport::RealMessageBoxes m_real;
    QTimer m_timer;
};

struct Way {
    const char* name;
    std::function<bool(QWidget* window)> close;   // false when the window has no such way
};

const Way kWays[] = {
    {"its close button",
     [](QWidget* w) {
         QAbstractButton* b = closeButton(w);
         if (!b) return false;
         if (b->isVisible() && w->rect().contains(b->mapTo(w, b->rect().center()))) QTest::mouseClick(b, Qt::LeftButton);
         else b->click();   // a button the design leaves below the window's edge, reached by Tab
         return true;
     }},
    {"the title bar's close", [](QWidget* w) { QTimer::singleShot(0, w, [w] { w->close(); }); return true; }},
    {"Escape",
     [](QWidget* w) {
         QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
         return true;
     }},
};

TEST(ClosingOverTypedWork, EveryWindowThatSavesAsksBeforeItDropsWhatWasTyped) {
    allwindows::DemoUnit unit;
    QStringList faults, checked;
    for (const allwindows::Window& entry : allwindows::windows()) {
        SCOPED_TRACE(entry.name);
        entry.open(unit, [&](QWidget* window) {
            if (!savesWork(window)) return;
            // The first box that takes typing and shows a key typed into it.
            QWidget* typedInto = nullptr;
            QString before;
            // The boxes a person types into; in a window of a grid alone, the grid's open cell.
            QList<QWidget*> boxes;
            for (const QString& name : testsupport::boxesTakingTyping(window))
                boxes << window->findChild<QWidget*>(name);
            for (QLineEdit* editor : window->findChildren<QLineEdit*>())
                if (editor->isVisible() && editor->isEnabled() && !editor->isReadOnly() && !boxes.contains(editor))
                    boxes << editor;
            for (QWidget* box : boxes) {
                // A search or look-up box is no work of the window's: the window says which.
                if (!box || !ui::isWork(box) ||
                    (!qobject_cast<QLineEdit*>(box) && !qobject_cast<QPlainTextEdit*>(box) && !qobject_cast<QTextEdit*>(box)))
                    continue;
                before = textOf(box);
                QTest::mouseClick(box, Qt::LeftButton);
                QTest::keyClick(box, Qt::Key_End);
                QTest::keyClicks(box, QStringLiteral("7"));
                const QWidget* modal = QApplication::activeModalWidget();
                if (textOf(box) != before && window->isVisible() && (!modal || modal == window)) {
                    typedInto = box;
                    break;
                }
                setTextOf(box, before);
            }
            const QPointer<QWidget> alive(window);
            // Closed each way over the work in `box`: it asks first, and No keeps the work.
            // False when the window closed.
            const auto closingAsks = [&](QWidget* box, const QString& how) {
                const QString typed = textOf(box);
                for (const Way& way : kWays) {
                    AnswerNo answers;
                    if (!way.close(window)) continue;   // a window closed by the title bar alone
                    (void)QTest::qWaitFor([&] { return !alive || !alive->isVisible() || !answers.prompts.isEmpty(); }, 300);
                    QTest::qWait(20);
                    if (!alive || !alive->isVisible()) {
                        faults << QStringLiteral("%1 closed by %2 over \"%3\" %4 %5, asking %6")
                                      .arg(QLatin1String(entry.name), QLatin1String(way.name), typed, how,
                                           box->objectName(), answers.prompts.join(QLatin1String(" | ")));
                        return false;
                    }
                    // A question (not a box's own refusal) must name what was typed first.
                    if (!answers.prompts.isEmpty() && answers.prompts.first().contains(u'?') &&
                        !answers.prompts.first().contains(QLatin1String("not saved and will be lost")))
                        faults << QStringLiteral("%1, %2: asked \"%3\" without naming what was typed")
                                      .arg(QLatin1String(entry.name), QLatin1String(way.name), answers.prompts.first());
                    if (textOf(box) != typed)
                        faults << QStringLiteral("%1, %2: the work %3 %4 was lost")
                                      .arg(QLatin1String(entry.name), QLatin1String(way.name), how, box->objectName());
                }
                return true;
            };
            if (typedInto) {
                checked << QStringLiteral("%1.%2").arg(QLatin1String(entry.name), typedInto->objectName());
                if (!closingAsks(typedInto, QStringLiteral("typed in"))) return;
                setTextOf(typedInto, before);   // what the program showed: nothing typed is left to close over
            }
            // Each box's look-up, where Enter runs one: a letter most names hold, Enter, the
            // first row of what it offers. A box that then shows what it found holds the choice.
            for (QWidget* box : std::as_const(boxes)) {
                auto* line = qobject_cast<QLineEdit*>(box);
                if (!line || !ui::isWork(line) || !line->isVisible() || !line->isEnabled() || line->isReadOnly()) continue;
                const QString shown = line->text();
                {
                    ChooseFirst choose(window);
                    QTest::mouseClick(line, Qt::LeftButton);
                    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClicks(line, QStringLiteral("A"));
                    QTest::keyClick(line, Qt::Key_Return);
                    (void)QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 300);
                }
                if (!alive || !alive->isVisible()) return;   // Enter there saves and closes: no look-up to choose through
                const QString found = line->text();
                if (found.compare(QLatin1String("A"), Qt::CaseInsensitive) != 0 && found != shown &&
                    !found.trimmed().isEmpty()) {
                    checked << QStringLiteral("%1.%2 (looked up)").arg(QLatin1String(entry.name), line->objectName());
                    if (!closingAsks(line, QStringLiteral("chosen through the look-up of"))) return;
                }
                line->setText(shown);
                ui::forgetTypedWork(window);   // what the program showed: nothing typed is left to close over
            }
        });
    }
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(checked.size(), 10) << checked.join(QLatin1Char(' ')).toStdString();
}

} // namespace typedwork

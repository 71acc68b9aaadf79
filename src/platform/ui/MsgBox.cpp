/*
 * Message boxes are asked through one replaceable presenter, and the close questions for typed,
 * unsaved work are built on top of them. A call to MsgBox resolves the title, then goes to the
 * installed presenter or, when there is none, to showMessageBox. Both the real box and
 * MsgBoxScript read the style word through the same small decoders, so they agree on buttons and
 * default. The presenter, program title and transaction hooks are process-wide state, replaced
 * through setters. Whether a window holds work is read from its edit boxes' modified flags and
 * from marks kept as dynamic properties on the widgets.
 */
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QtDebug>

#include <algorithm>
#include <utility>
#include <cstdio>
#include <exception>

#include "platform/db/Error.h"
#include "platform/ui/BoxInTransaction.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Look.h"

namespace ui {

namespace {

// A static inside a function is built on first call, so a setter may run during another file's
// static initialisation. The setters assign through the returned reference.
QString& programTitleRef() {
    static QString title;
    return title;
}

MsgBoxPresenter& presenterRef() {
    static MsgBoxPresenter presenter;
    return presenter;
}

TransactionOpen& transactionOpenRef() {
    static TransactionOpen open;
    return open;
}

BoxInTransaction& boxInTransactionRef() {
    static BoxInTransaction witness;
    return witness;
}

// QMessageBox would turn a No or the only button into the Esc button; the
// platform's boxes do not, so Esc and the close box are ours to route.
class Box : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    // Null means that neither Esc nor the close box answers; showMessageBox sets it while adding
    // the buttons.
    QAbstractButton* escape = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Esc is consumed even when no button takes it, so the base class never gets to close the
        // box on it. Esc with a modifier goes to the base class.
        if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
            e->accept();
            if (escape)
                escape->click();
            return;
        }
        QMessageBox::keyPressEvent(e);
    }
    void closeEvent(QCloseEvent* e) override {
        if (!escape) {
            e->ignore();
            return;
        }
        // Closing the window counts as the Esc button.
        e->ignore();
        // The click makes clickedButton() name this button, so showMessageBox returns its result
        // just as for a press.
        escape->click();
    }
};

} // namespace

void setProgramTitle(const QString& title) { programTitleRef() = title; }

QString programTitle() { return programTitleRef(); }

// Returns the hook it replaces, so that a caller can put it back afterwards.
TransactionOpen setTransactionOpen(TransactionOpen open) { return std::exchange(transactionOpenRef(), std::move(open)); }

BoxInTransaction setBoxInTransactionWitness(BoxInTransaction witness) {
    return std::exchange(boxInTransactionRef(), std::move(witness));
}

MsgBoxPresenter setMsgBoxPresenter(MsgBoxPresenter presenter) {
    MsgBoxPresenter previous = std::move(presenterRef());
    presenterRef() = std::move(presenter);
    return previous;
}

// Only the low four bits choose the set. YesNo + IconWarning + SecondButtonDefault is 4 + 48 + 256
// = 308 (0x134), whose low digit 4 gives Yes, No. The order matters: msgBoxDefault indexes into
// it. Values without a set of their own give a lone OK.
std::vector<int> msgBoxButtons(int buttons) {
    switch (buttons & 0x0F) {
    case OkCancel: return {AnswerOk, AnswerCancel};
    case AbortRetryIgnore: return {AnswerAbort, AnswerRetry, AnswerIgnore};
    case YesNoCancel: return {AnswerYes, AnswerNo, AnswerCancel};
    case YesNo: return {AnswerYes, AnswerNo};
    case RetryCancel: return {AnswerRetry, AnswerCancel};
    default: return {AnswerOk};
    }
}

QString msgBoxCaption(int result) {
    switch (result) {
    case AnswerOk: return QStringLiteral("OK");
    case AnswerCancel: return QStringLiteral("Cancel");
    case AnswerAbort: return QStringLiteral("&Abort");
    case AnswerRetry: return QStringLiteral("&Retry");
    case AnswerIgnore: return QStringLiteral("&Ignore");
    case AnswerYes: return QStringLiteral("&Yes");
    case AnswerNo: return QStringLiteral("&No");
    default: return {};
    }
}

int msgBoxDefault(int buttons) {
    const auto set = msgBoxButtons(buttons);
    // A default beyond the last button falls back to the first, as the platform does.
    const int which = (buttons & 0xF00) >> 8;
    // The index counts from zero: 308 gives 1, which is No. ThirdButtonDefault on a Yes/No box
    // gives 2, past the end, so Yes is the default.
    return which < int(set.size()) ? set[size_t(which)] : set.front();
}

// Zero is free to mean "no answer" because the results start at 1. The OK-only case is recognised
// by the set having one button.
int msgBoxEscape(int buttons) {
    const auto set = msgBoxButtons(buttons);
    if (std::find(set.begin(), set.end(), int(AnswerCancel)) != set.end())
        return AnswerCancel;
    if (set.size() == 1)
        return AnswerOk;
    return 0;
}

int showMessageBox(const QString& prompt, int buttons, const QString& title) {
    // The cast fails both when no application object exists and when it is a plain
    // QCoreApplication; widgets can be created in neither case.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // No window system (command-line tools): say it on stderr and take the default.
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(prompt));
        return msgBoxDefault(buttons);
    }

    Box box(QApplication::activeWindow());
    box.setWindowTitle(title);
    // Prompts break lines with CR LF; a lone CR would show as a stray mark.
    box.setText(QString(prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Without this QMessageBox guesses the format, and a prompt containing something like markup
    // could be rendered instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    // The icon is a value in these three bits, not a set of flags: 48 is 16 + 32, so testing
    // single bits would take a warning for a critical box or a question.
    switch (buttons & 0x70) {
    case IconCritical: box.setIcon(QMessageBox::Critical); break;
    case IconQuestion: box.setIcon(QMessageBox::Question); break;
    case IconWarning: box.setIcon(QMessageBox::Warning); break;
    case IconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
    }

    // clickedButton() gives back a pointer, so the answer belonging to each button is kept here.
    QHash<QAbstractButton*, int> results;
    const int def = msgBoxDefault(buttons);
    const int esc = msgBoxEscape(buttons);
    for (int r : msgBoxButtons(buttons)) {
        // One role for all keeps the platform's order (OK Cancel, Yes No Cancel) on every desktop.
        QPushButton* b = box.addButton(msgBoxCaption(r), QMessageBox::ActionRole);
        results.insert(b, r);
        if (r == def)
            box.setDefaultButton(b);
        if (r == esc)
            box.escape = b;
    }
    box.setEscapeButton(box.escape);
    // A short prompt would leave the box narrower than its title, which the
    // window manager then cuts ("Hem…lysis"): the box is at least as wide as the title.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // The layout adds its margins around the spacer, so they are taken off first: a title 300
        // wide with margins of 10 on each side needs a spacer of 280. It gets a new last row
        // across all columns, with no height.
        const QMargins m = grid->contentsMargins();
        grid->addItem(new QSpacerItem(titleBarWidth(title) - m.left() - m.right(), 0, QSizePolicy::Fixed,
                                      QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
    // If the box ended without a click, the answer is that of Esc, or the default where Esc has
    // none.
    return results.value(box.clickedButton(), esc ? esc : def);
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    // Nobody is asked anything while a transaction holds its locks (and its session's
    // time runs): a box comes after the commit or the rollback.
    if (transactionOpenRef() && transactionOpenRef()()) {
        // The box is not held back: the warning and the witness only report it, and the question
        // is then asked as usual.
        qWarning("A message box was shown while a transaction was open.");
        if (boxInTransactionRef()) boxInTransactionRef()(prompt);
    }
    // Resolved before the presenter is called, so a script records the title the user would have
    // seen.
    const QString shownTitle = title.isEmpty() ? programTitleRef() : title;
    if (presenterRef())
        return presenterRef()(prompt, buttons, shownTitle);
    return showMessageBox(prompt, buttons, shownTitle);
}

// Installing the presenter is the last initialiser because m_previous is declared last; the
// answers and the record exist before a box can reach present(). The lambda keeps `this`, so the
// script must stay at one address.
MsgBoxScript::MsgBoxScript(std::initializer_list<int> answers)
    : m_answers(answers)
    , m_previous(setMsgBoxPresenter(
          [this](const QString& p, int b, const QString& t) { return present(p, b, t); })) {}

// Puts back what was current at construction, so nested scripts must end in reverse order of their
// creation.
MsgBoxScript::~MsgBoxScript() { setMsgBoxPresenter(std::move(m_previous)); }

int MsgBoxScript::present(const QString& prompt, int buttons, const QString& title) {
    int answer = msgBoxDefault(buttons);
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
        const auto set = msgBoxButtons(buttons);
        // An answer that is not on the box is only warned about; it is still recorded and
        // returned.
        if (std::find(set.begin(), set.end(), answer) == set.end())
            qWarning() << "MsgBoxScript: answer" << answer << "is not a button of" << prompt;
    }
    m_shown.push_back({prompt, title, buttons, answer});
    return answer;
}

void runShowingErrors(const std::function<void()>& handler) {
    try {
        // Declared inside the try, so unwinding ends this scope before a catch block opens its
        // box.
        const detail::HandlerScope running;
        handler();
    } catch (const db::Error& e) {
        MsgBox(e.message(), IconCritical);
    } catch (const std::exception& e) {
        MsgBox(QString::fromUtf8(e.what()), IconCritical);
    }
}

// The second case is recognised by its exact text, so an error whose message has had words put
// before it no longer matches.
bool tellsTheSavesOutcome(const db::Error& e) {
    return e.kind() == db::Error::Kind::OutcomeUnknown || e.message() == db::earlierSaveStoredMessage();
}

QString saveRefusal(const QString& lead, const db::Error& e) {
    return e.unreachable() || tellsTheSavesOutcome(e) ? e.message() : lead + e.message();
}

// Expects a clause without a full stop: "1 charge line typed is not saved" becomes "1 charge line
// typed is not saved and will be lost."
QString lostOnClose(const QString& notSaved) {
    return notSaved.isEmpty() ? QString() : notSaved + QStringLiteral(" and will be lost.");
}

bool askOverWork(const QString& said, const QString& title, const QString& question) {
    // A question that starts with a line break brings its own separation; any other gets one space
    // after what was said.
    const QString gap = question.startsWith(QLatin1Char('\r')) ? QString() : QStringLiteral(" ");
    return MsgBox(said + gap + question, YesNo | IconWarning | SecondButtonDefault, title) == AnswerYes;
}

bool closeOverUnsaved(const QString& notSaved, const QString& title, const QString& question) {
    return askOverWork(lostOnClose(notSaved), title, question);
}

namespace {
constexpr char kNotWork[] = "notWork";
constexpr char kChosen[] = "chosenWork";
constexpr char kDropped[] = "typedWorkDropped";

// Text made only of spaces or punctuation, such as the separators of an empty date "  /  /    ",
// does not count as work.
bool showsSomething(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isLetterOrNumber(); });
}
} // namespace

void setNotWork(QWidget* box) { box->setProperty(kNotWork, true); }

// A box never marked has no such property, which reads as false, so boxes count as work unless
// setNotWork was called.
bool isWork(const QWidget* box) { return !box->property(kNotWork).toBool(); }

// Needed because QLineEdit::setText clears the modified flag, so a text filled in by the program
// would not otherwise count.
void setChosen(QWidget* box) { box->setProperty(kChosen, true); }

// The search goes through all descendants, including boxes in nested widgets. A box counts only if
// it is changed (or, for a line edit, chosen), editable, not marked as no work, and shows a letter
// or digit. The two text editors need separate passes because neither class derives from the
// other.
bool holdsTypedWork(const QWidget* window) {
    for (const QLineEdit* box : window->findChildren<QLineEdit*>())
        if ((box->isModified() || box->property(kChosen).toBool()) && !box->isReadOnly() && isWork(box) &&
            showsSomething(box->text()))
            return true;
    for (const QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>())
        if (box->document()->isModified() && !box->isReadOnly() && isWork(box) &&
            showsSomething(box->toPlainText()))
            return true;
    for (const QTextEdit* box : window->findChildren<QTextEdit*>())
        if (box->document()->isModified() && !box->isReadOnly() && isWork(box) &&
            showsSomething(box->toPlainText()))
            return true;
    return false;
}

void forgetTypedWork(QWidget* window) {
    for (QLineEdit* box : window->findChildren<QLineEdit*>()) {
        box->setModified(false);
        // An invalid QVariant removes the dynamic property. Both marks must go, since
        // holdsTypedWork accepts either one; the text itself stays.
        box->setProperty(kChosen, QVariant());
    }
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) box->document()->setModified(false);
    for (QTextEdit* box : window->findChildren<QTextEdit*>()) box->document()->setModified(false);
}

bool holdsWorkNotSaved(const QWidget* window) {
    // The account is an interface apart from QWidget, hence the cross cast. Where a window has
    // one, its boxes are not consulted, even if they hold typed text.
    if (const auto* account = dynamic_cast<const TypedWorkAccount*>(window))
        return !account->typedWorkNotSaved().isEmpty();
    return holdsTypedWork(window);
}

void dropTypedWork(QWidget* window) {
    forgetTypedWork(window);
    // This mark outlasts later typing, and forgetTypedWork does not clear it, so typedNotSaved
    // goes on returning empty for this window.
    window->setProperty(kDropped, true);
}

bool typedWorkDropped(const QWidget* window) { return window->property(kDropped).toBool(); }

QString windowNamed(const QWidget* window) {
    if (!window) return {};
    const QString title = window->windowTitle().trimmed();
    // A title of blanks counts as none. The result is empty when setWhatItIs was not called
    // either.
    return title.isEmpty() ? window->property("whatItIs").toString() : title;
}

void setWhatItIs(QWidget* window, const QString& what) { window->setProperty("whatItIs", what); }

QString workTypedInIsLost(const QStringList& captions) {
    return QStringLiteral("The work typed in %1 is not saved and will be lost.").arg(captions.join(QLatin1String(", ")));
}

bool closeOverTypedWork(const QWidget* window, const QString& notSaved, const QString& title, const QString& question) {
    return !holdsTypedWork(window) || closeOverUnsaved(notSaved, title, question);
}

// The order decides: dropped work silences everything, then typed lines are named, and only with
// no lines are the boxes looked at. With 2 lines of "charge" the boxes' own wording is not used.
QString typedNotSaved(const QWidget* window, qsizetype lines, const QString& kind, const QString& workNotSaved) {
    if (typedWorkDropped(window)) return {};
    if (lines > 0) return typedLinesNotSaved(lines, kind);
    return holdsTypedWork(window) ? workNotSaved : QString();
}

// A cancelled dialog with 2 "charge" lines asks "2 charge lines typed are not saved and will be
// lost. Close the window anyway?" and may close only on Yes.
bool mayClose(const QWidget* window, int result, const QString& workNotSaved, qsizetype lines, const QString& kind) {
    if (result == QDialog::Accepted) return true;
    const QString notSaved = typedNotSaved(window, lines, kind, workNotSaved);
    return notSaved.isEmpty() || closeOverUnsaved(notSaved, window->windowTitle());
}

// `buttons` applies only when there is nothing to say first, so both Yes and OK count as agreement
// there. Otherwise the question goes on a new line of a Yes/No box, and the leading line break
// keeps askOverWork from adding a space.
bool askClosing(const QString& said, const QString& question, int buttons, const QString& title) {
    if (said.isEmpty()) {
        const int answer = MsgBox(question, buttons, title);
        return answer == AnswerYes || answer == AnswerOk;
    }
    return askOverWork(said, title, QStringLiteral("\r\n") + question);
}

QString typedLinesNotSaved(qsizetype lines, const QString& kind) {
    if (lines == 0) return {};
    return lines == 1 ? QStringLiteral("1 %1 line typed is not saved").arg(kind)
                      : QStringLiteral("%1 %2 lines typed are not saved").arg(lines).arg(kind);
}

bool closeOverTypedLines(qsizetype lines, const QString& kind, const QString& title) {
    // Must return before asking: with an empty text closeOverUnsaved would still put up its
    // question.
    if (lines == 0) return true;
    return closeOverUnsaved(typedLinesNotSaved(lines, kind), title);
}

} // namespace ui

#pragma once
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

class QWidget;

namespace db {
class Error;
}

namespace ui {

/// The style word of a message box: one button set (low bits), at most one icon
/// and at most one default-button choice, added together.
enum MsgBoxStyle : int {
    OkOnly = 0,
    OkCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5,
    IconCritical = 16,
    IconQuestion = 32,
    IconWarning = 48,
    IconInformation = 64,
    SecondButtonDefault = 256,
    ThirdButtonDefault = 512,
};

/// The button the user chose.
enum MsgBoxResult : int { AnswerOk = 1, AnswerCancel = 2, AnswerAbort = 3, AnswerRetry = 4, AnswerIgnore = 5, AnswerYes = 6, AnswerNo = 7 };

/// Shows a modal message box and returns the button chosen. An empty title
/// shows the program's title. Every box goes through the current presenter
/// (setMsgBoxPresenter), so tests can answer them.
int MsgBox(const QString& prompt, int buttons = OkOnly, const QString& title = {});

/// Before a window closes over typed, unsaved work: says what would be lost
/// ("1 charge line typed is not saved") and asks `question`, No the default.
/// True when the user closes anyway.
bool closeOverUnsaved(const QString& notSaved, const QString& title,
                      const QString& question = QStringLiteral("Close the window anyway?"));
/// What a close question says of typed work not saved (`notSaved`, "1 charge line typed
/// is not saved"): "... and will be lost."; empty when nothing is.
QString lostOnClose(const QString& notSaved);
/// A close question that first says `said` (what closing would lose, or what became of
/// the window's work), then asks `question`, No the default. True when the user closes.
bool askOverWork(const QString& said, const QString& title,
                 const QString& question = QStringLiteral("Close the window anyway?"));
/// A window's own close question (`question` with its style word `buttons`): when there is
/// something to say of the window's work first (`said`, as lostOnClose says it) it is said,
/// and the question asked Yes/No, No the default. True when the user closes.
bool askClosing(const QString& said, const QString& question, int buttons, const QString& title);
/// What is lost with `lines` typed lines of a kind: "1 charge line typed is not saved",
/// "2 charge lines typed are not saved"; empty when there are none.
QString typedLinesNotSaved(qsizetype lines, const QString& kind);
/// closeOverUnsaved for `lines` typed lines of a kind ("charge": "2 charge lines
/// typed are not saved"); true at once when there are none.
bool closeOverTypedLines(qsizetype lines, const QString& kind, const QString& title);

/// A box whose text is no work of its window (a search, a code typed to look something
/// up): typing there is not asked about when the window closes.
void setNotWork(QWidget* box);
bool isWork(const QWidget* box);
/// A box that a look-up filled with what the user chose through it (typed, then
/// found or picked from its list): the user's work, though the program wrote the
/// text, until forgetTypedWork.
void setChosen(QWidget* box);
/// True when a box of the window holds text typed or pasted into it, or chosen through
/// its look-up, that no save has taken; text the program put there is none.
bool holdsTypedWork(const QWidget* window);
/// What the window shows is saved, or the user chose to drop it: nothing typed is left to ask about.
void forgetTypedWork(QWidget* window);
/// A window whose typed work is more than its boxes show (lines typed into a grid,
/// orders picked from a list) gives its own account of it.
class TypedWorkAccount {
public:
    /// What closing now would lose ("2 charge lines typed are not saved"); empty when nothing.
    virtual QString typedWorkNotSaved() const = 0;

protected:
    ~TypedWorkAccount() = default;
};
/// True when the window holds typed work not saved: by its own account when it gives
/// one, else by its boxes (holdsTypedWork).
bool holdsWorkNotSaved(const QWidget* window);
/// The user agreed, outside the window, to drop what it holds (another employee signs
/// in): forgetTypedWork, and its close names nothing and asks nothing more.
void dropTypedWork(QWidget* window);
bool typedWorkDropped(const QWidget* window);
/// "The work typed in Clinical Procedures, Post Charge is not saved and will be lost."
QString workTypedInIsLost(const QStringList& captions);
/// What a question names a window by: its title, or, for a window that shows none
/// (a child of the main window without a caption), what it is (see setWhatItIs).
QString windowNamed(const QWidget* window);
/// What a window without a title is, as a question names it ("the patient search").
void setWhatItIs(QWidget* window, const QString& what);
/// Before a window closes: when it holds typed work, names it (`notSaved`, "The
/// registration typed is not saved") and asks `question`, No the default. True when
/// the window may close.
bool closeOverTypedWork(const QWidget* window, const QString& notSaved, const QString& title,
                        const QString& question = QStringLiteral("Close the window anyway?"));
/// What a window would lose: its `lines` typed lines of a kind when it has any
/// (typedLinesNotSaved), else `workNotSaved` when it holds typed work; empty when nothing
/// or when its work was dropped (dropTypedWork).
QString typedNotSaved(const QWidget* window, qsizetype lines, const QString& kind, const QString& workNotSaved);
/// For a dialog's done(result): true when it may close. A save (Accepted) always may;
/// any other way first names what would be lost (typedNotSaved) and asks, under the
/// window's title.
bool mayClose(const QWidget* window, int result, const QString& workNotSaved, qsizetype lines = 0,
              const QString& kind = {});

/// Runs a window's handler; a database or other failure is shown in a critical box
/// and goes no further, so the window stays usable.
void runShowingErrors(const std::function<void()>& handler);

/// True when a save's failure already says what became of the save: the server
/// could not say whether it stored it, or an earlier save was found stored. Nothing
/// may be added that says it was not saved.
bool tellsTheSavesOutcome(const db::Error& e);
/// What a window says of a save the database refused: `lead` ("The charges were not
/// saved: ") before the reason, unless the database's words already tell what became
/// of the save (the server lost, its outcome not known, an earlier save found stored).
QString saveRefusal(const QString& lead, const db::Error& e);

/// The title of boxes that have none of their own.
void setProgramTitle(const QString& title);
QString programTitle();

/// Shows (or answers) one box: prompt, style word, title (already resolved, never empty
/// unless the program title is empty); returns an MsgBoxResult.
using MsgBoxPresenter = std::function<int(const QString& prompt, int buttons, const QString& title)>;

/// Installs the presenter of every later box and returns the one it replaces.
/// An empty function restores the real message box.
MsgBoxPresenter setMsgBoxPresenter(MsgBoxPresenter presenter);

/// The real message box: a modal QMessageBox with the captions, icon and default
/// button of the style word. Esc answers Cancel when there is a Cancel button, OK
/// on an OK-only box, and does nothing otherwise (Yes/No, Abort/Retry/Ignore).
int showMessageBox(const QString& prompt, int buttons, const QString& title);

/// What a style word means, for presenters and tests.
std::vector<int> msgBoxButtons(int buttons);   ///< results of its buttons, in screen order
QString msgBoxCaption(int result);             ///< "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&Yes", "&No"
int msgBoxDefault(int buttons);                ///< result of its default button
int msgBoxEscape(int buttons);                 ///< result of Esc; 0 when Esc does nothing

/// While one exists, every MsgBox is recorded and answered from the list, then
/// by the box's default button; nothing is shown. Scripts nest: the innermost
/// one answers, and the previous presenter comes back when it is destroyed.
class MsgBoxScript {
public:
    struct Shown {
        QString prompt, title;
        int buttons = 0;
        int answer = 0;   ///< what the script answered
    };

    MsgBoxScript(std::initializer_list<int> answers = {});
    ~MsgBoxScript();
    MsgBoxScript(const MsgBoxScript&) = delete;
    MsgBoxScript& operator=(const MsgBoxScript&) = delete;

    /// Queues more answers after the ones already given.
    void answer(int result) { m_answers.push_back(result); }
    const std::vector<Shown>& shown() const { return m_shown; }
    /// Answers not used yet.
    int pending() const { return int(m_answers.size()); }

private:
    int present(const QString& prompt, int buttons, const QString& title);

    std::deque<int> m_answers;
    std::vector<Shown> m_shown;
    MsgBoxPresenter m_previous;
};

} // namespace ui

#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

#include "platform/db/SaveKey.h"
#include "session/StoredTry.h"

class QWidget;

namespace session {

/// The save of one window's typed work under a key of its own (db::SaveKey): made
/// at the work's first save, kept with the work until the window goes on as after
/// its save. A save whose answer the network lost is asked after by this window
/// alone, at its next save or its close, on whatever connection is open then
/// (after a reconnect, after an unlock): never twice stored, never told "stored"
/// when it was not, and no other window is told anything of it.
class WindowSave : public QObject {
public:
    /// `entry` names the work as the nurse reads it ("the vital signs"); the
    /// receipt names the window by its title.
    WindowSave(QWidget* window, QString entry);
    ~WindowSave() override;

    /// What the window's work is now, for telling whether it changed since a
    /// save in doubt; by default every box, list box, check and entry grid of
    /// the window that takes typing.
    void setWork(std::function<QByteArray()> work) { m_work = std::move(work); }

    /// Runs `save`, which saves the window's work in one transaction on the
    /// session's connection, under the work's key. True when the window goes on as
    /// after its save: it is saved now, or an earlier try of the same work was
    /// found stored (the nurse is told so). False when an earlier try was found
    /// stored and the work was changed since: the nurse is told, and the changes
    /// stay on screen for a save of their own, under a new key. A refusal is thrown
    /// as the database layer throws it; a commit whose answer was lost keeps the key
    /// for the next try, and a try that cannot reach the server while an earlier
    /// one is in doubt is told as not known yet (never "nothing was saved").
    /// A window whose try sends lines and header boxes saves through SaveOf<Sent>
    /// (below), whose run also takes what the try sends; this one keeps nothing of
    /// a try, and a try found stored after a change leaves the work on screen whole.
    bool run(const QString& employee, const std::function<void()>& save);

    /// What the window tells of a save found stored after its work was changed since.
    struct StoredSince {
        QString stored;   ///< what the stored save holds ("charge slip 0001234: 21004 x 3")
        QString left;     ///< what is still on screen, not saved yet (empty: nothing)
        /// The lines the stored tries hold that stay on screen, to be changed where
        /// they are stored (see StoredWork::keepOnScreen); none: every held line left it.
        QList<LineId> heldLeft = {};
        /// Nothing of the work stays on screen: the road ends here, and what its stored
        /// tries hold is forgotten (the next save, and its words, are of new work).
        bool ends = false;
    };

    /// What the stored tries of the work hold, every try found stored since the
    /// work was begun (see StoredWork): a window's next try sends a change of a
    /// held line to the record that holds it. Empty once the window goes on as
    /// after its save.
    const StoredWork& held() const { return m_held; }
    /// The record the stored tries hold was changed or removed elsewhere since
    /// (ChangedElsewhere): the window no longer changes it, and its next save
    /// stores what is typed as work of its own.
    void forgetHeld() { m_held.clear(); }

    /// Before a save's checks and questions: when the last save's outcome is not
    /// known, asks the database first (without saving anything). True when it
    /// still cannot say: the nurse is told so again, and the save goes no further
    /// (no question, no validation that the server could not answer). Otherwise the
    /// save goes on, and its receipt finds the earlier try stored or stores it.
    bool unknownYet();

    /// For a window whose Save has steps of its own before the save (an access
    /// validation, a question, a check): over a save in doubt, asks the database
    /// first and throws db::Error::Kind::OutcomeUnknown when it still cannot say,
    /// so that nothing more is asked of the nurse. Otherwise what became of it
    /// (NotStored when no save is in doubt); the key stays, and the save's own
    /// receipt tells the save at its try.
    db::SaveFate askFirst();

    /// What a stored save noted (a slip's number) when it was found stored.
    QString foundReference() const { return m_found; }
    /// Whether the last save's outcome is not known yet.
    bool inDoubt() const { return m_key.inDoubt; }
    /// The last save of the very work now on screen is in doubt: the window's own
    /// checks passed for this work then, and the save's receipt answers now.
    bool retrying() const { return m_key.inDoubt && m_key.work == workNow(); }
    /// The entry's name as the nurse reads it ("the vital signs").
    const QString& entry() const { return m_entry; }
    /// The save button as its caption reads without its Alt mark, which the words of a
    /// save found stored tell the nurse to press ("Save" by default).
    void setSaveButton(QString caption) { m_saveButton = std::move(caption); }
    /// The key, for tests and for telling it at the end.
    const db::SaveKey& key() const { return m_key; }
    /// The work is done with (a new entry begins): the next save takes a new key. A
    /// save in doubt is asked after first (see askAfter).
    void forget();
    /// The road ends where the work changes hands while it stays on screen (another
    /// patient chosen, the typed lines kept for him): what the stored tries hold is
    /// forgotten, and the next save and its words are of new work. A save in doubt is
    /// asked after first and told: found stored, the window first goes on as after it
    /// for what that try holds (the window's split takes it off the screen, and the
    /// words say which is which); still not known, the road goes on (the next save's
    /// receipt tells, and nothing that try holds is sent again).
    void endRoad();

    /// Asks what became of a save in doubt and tells the nurse, naming the entry:
    /// stored, not stored, or not known yet. Nothing when no save is in doubt.
    void askAfter();

    /// What the window's close question says of its work before its question, over
    /// `notSaved` (what is typed and not saved, "The vital signs typed are not saved";
    /// empty when nothing is): ui::lostOnClose's words, unless a save of it is in
    /// doubt. Then the database is asked first, and the words tell what it said,
    /// naming the entry: not stored (and what is typed will be lost), stored as it was
    /// then (what was changed since is not saved), or not known yet. Stored, with
    /// nothing changed since, nothing is lost: the nurse is told so in a box of its
    /// own, and nothing is left to say (empty). A window that went on as after its save
    /// and closed with the work that save stored is asked nothing (a close that reaches
    /// it once more, from the window system). What was told at the close is not told
    /// again once the window has closed, nor by the next question that closes it (another
    /// sign-in at the lock after a No): a stored or not stored fate is final, and goes
    /// into that question's words without asking the database again. With nothing
    /// typed, nothing is asked, and a save in doubt is told once the window has closed.
    QString closing(const QString& notSaved);
    /// ui::closeOverUnsaved's question in closing()'s words: true when the window may close.
    bool mayCloseOver(const QString& notSaved, const QString& title,
                      const QString& question = QStringLiteral("Close the window anyway?"));
    /// ui::mayClose's, for a dialog's done(result), in closing()'s words.
    bool mayClose(int result, const QString& workNotSaved, qsizetype lines = 0, const QString& kind = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What a typed save (SaveOf) does with what its tries send: the try now sent is
    // the one that may be stored; nothing is kept any more; and, the kept try found
    // stored under `reference` after the work changed since, the window's split of
    // it (nothing without one: the changed work stays on screen whole).
    virtual void keepThisTry() {}
    virtual void dropKeptTry() {}
    virtual std::optional<StoredSince> splitKeptTry(const QString& /*reference*/) { return std::nullopt; }
    StoredWork m_held;

private:
    QByteArray workNow() const;
    // What became of the save in doubt, asked on a copy of its key: it stays in doubt.
    db::SaveFate probe() const;
    // The save in doubt leaves with its window (closed, or deleted).
    void leave();

    QPointer<QWidget> m_window;
    QString m_entry;
    QString m_saveButton = QStringLiteral("Save");
    db::SaveKey m_key;
    QString m_found;
    std::function<QByteArray()> m_work;
    // What the close question told of the save in doubt, for the window's close.
    std::optional<db::SaveFate> m_toldAtClose;
    // The work the last save stored (now, or by a try found stored), until the next save.
    QByteArray m_storedWork;
    // The window went on as after its save and closed with the work that save stored:
    // a close that reaches it once more has nothing of its work to ask about.
    bool closedAsStored() const;
};

/// The default work of a window (see WindowSave::setWork).
QByteArray typedWorkOf(const QWidget* window);

/// Whether a save in doubt is asked after as its window closes with others (see
/// WorkClosedWith), and if not, why.
enum class AskNow {
    Yes,               ///< the database is asked now
    ServerAway,        ///< the server cannot be reached
    AnotherDatabase,   ///< the server answered, but the settings name another database than the program's
    IdentityRefused,   ///< the server answered, but will not say which database it is
};

/// What closing `windows` at once (the program's end, another employee's sign-in)
/// does to their work, for the one question that closes them: the work typed and
/// not saved, as lost; over a save in doubt, what became of it, naming the entry:
/// the database asked now (see WindowSave::closing), or not known yet, told with
/// why it cannot be asked (`ask`). Empty when nothing is at stake.
QString WorkClosedWith(const QList<QPointer<QWidget>>& windows, AskNow ask = AskNow::Yes);

/// Asks after every save still in doubt of windows that closed before their
/// question could be asked (the program ends), telling the nurse of each.
void tellSavesInDoubt();

/// The save of a window whose tries send lines and header boxes: `Sent` is what a
/// try sends, in the window's own type (its lines with their identities, its
/// header), and `tried` reads it in the terms the matching reads (see Tried). A try
/// found stored after the work changed since is held (see held()) under the record
/// it made (what the save noted, Connection::noteSaveReference), then handed to the
/// window's split: the window goes on as after its save for what the stored tries
/// hold, keeps on screen only what they do not hold (a change of a held line is
/// left to change the record that holds it at the next save, never to add a
/// second), and says which is which; run() then tells the nurse so and returns false.
template <class Sent>
class SaveOf : public WindowSave {
public:
    using Split = std::function<StoredSince(const QString& reference, const Sent& sent)>;

    SaveOf(QWidget* window, QString entry, std::function<Tried(const Sent&)> tried = {})
        : WindowSave(window, std::move(entry)), m_tried(std::move(tried)) {}

    /// WindowSave::run, with what this try sends.
    bool run(const QString& employee, const std::function<void()>& save, Sent sent) {
        m_trying = std::move(sent);
        return WindowSave::run(employee, save);
    }
    void setStoredSince(Split split) { m_split = std::move(split); }

protected:
    void keepThisTry() override { m_kept = m_trying; }
    void dropKeptTry() override { m_kept.reset(); }
    std::optional<StoredSince> splitKeptTry(const QString& reference) override {
        const std::optional<Sent> kept = std::exchange(m_kept, std::nullopt);
        if (!kept) return std::nullopt;
        if (m_tried) m_held.hold(m_tried(*kept), reference);
        if (!m_split) return std::nullopt;
        StoredSince said = m_split(reference, *kept);
        if (said.ends) m_held.clear();
        else m_held.keepOnScreen(said.heldLeft);
        return said;
    }

private:
    std::function<Tried(const Sent&)> m_tried;
    Split m_split;
    std::optional<Sent> m_trying;   // what the try now under way sends
    std::optional<Sent> m_kept;     // what the try that may be stored sent
};

} // namespace session

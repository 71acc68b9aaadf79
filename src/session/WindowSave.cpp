#include "WindowSave.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <deque>
#include <utility>

#include "Session.h"
#include "UserRights.h"
#include "WritesInDoubt.h"
#include "frmStandBy.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/WaitGate.h"

namespace session {

namespace {

struct Doubt {
    db::SaveKey key;
    QString entry;
};

// Saves in doubt whose windows closed: asked after from the event loop, or at the
// program's end (see tellSavesInDoubt).
std::deque<Doubt>& closedInDoubt() {
    static std::deque<Doubt> doubts;
    return doubts;
}

QString capitalised(QString text) {
    if (!text.isEmpty()) text[0] = text.at(0).toUpper();
    return text;
}

// How the words of a save in doubt begin: "The vital signs, whose save's answer was lost, ".
QString whoseAnswerWasLost(const QString& entry) {
    return QStringLiteral("%1, whose save's answer was lost, ").arg(capitalised(entry));
}

QString storedWords(const QString& entry) {
    return whoseAnswerWasLost(entry) + QStringLiteral("did reach the database: it is stored.");
}

QString notStoredWords(const QString& entry) {
    return whoseAnswerWasLost(entry) + QStringLiteral("did not reach the database: it is not stored.");
}

QString notKnownWords(const QString& entry) {
    return whoseAnswerWasLost(entry) +
           QStringLiteral("may or may not have reached the database: the server cannot be asked yet. Look for it when "
                          "the server is back before typing it again.");
}

// Not asked while the server answers, for `why`: it stays to be asked on the
// program's own database (the journal keeps its key for that one alone).
QString notAskedHereWords(const QString& entry, const QString& why) {
    return whoseAnswerWasLost(entry) +
           QStringLiteral("may or may not have reached the database this program started on. The server answered, "
                          "but %1, so it cannot be asked now: it stays to be asked on its own database, at an unlock "
                          "that reaches it or at the program's next start on it. Look for it there before typing it "
                          "again.")
               .arg(why);
}

QString notAskedWords(const QString& entry, AskNow ask) {
    switch (ask) {
    case AskNow::AnotherDatabase:
        return notAskedHereWords(entry, QStringLiteral("the settings now name another database"));
    case AskNow::IdentityRefused:
        return notAskedHereWords(entry, QStringLiteral("it will not say which database it is"));
    case AskNow::Yes:
    case AskNow::ServerAway: break;
    }
    return notKnownWords(entry);
}

// What became of a save in doubt, asked now on the session's connection.
db::SaveFate fateOf(db::SaveKey& key) {
    try {
        if (state().HemoConnection) return db().askAfter(key);
    } catch (const db::Error&) {
    }
    return db::SaveFate::NotKnown;
}

// What became of a save in doubt, asked now, and told.
db::SaveFate askAndTell(db::SaveKey& key, const QString& entry) {
    const db::SaveFate fate = fateOf(key);
    switch (fate) {
    case db::SaveFate::Stored: ui::MsgBox(storedWords(entry), ui::IconInformation); break;
    case db::SaveFate::NotStored:
        ui::MsgBox(notStoredWords(entry) + QStringLiteral(" Type it again to save it."), ui::IconWarning);
        break;
    case db::SaveFate::NotKnown: ui::MsgBox(notKnownWords(entry), ui::IconWarning); break;
    }
    return fate;
}

// Asked once the close is done, never inside a wait for the server (there the
// question could not be asked). Still not known, it stays for the program's end;
// the program ending first, it is asked there.
void askClosedFromTheLoop(const QString& id) {
    ui::runAfterWaits(qApp, [id] {
        std::deque<Doubt>& doubts = closedInDoubt();
        const auto it = std::find_if(doubts.begin(), doubts.end(), [&id](const Doubt& d) { return d.key.id == id; });
        if (it == doubts.end()) return;
        Doubt d = std::move(*it);
        doubts.erase(it);
        if (askAndTell(d.key, d.entry) == db::SaveFate::NotKnown) closedInDoubt().push_back(std::move(d));
    });
}

void addText(QDataStream& out, const QString& text) { out << text; }

// Hidden by the lock, the window is not closed: it comes back at the unlock with
// its work, and its save in doubt with it.
bool hiddenByTheLock(const QWidget* window) {
    const QList<QWidget*> hidden = frmStandBy::windowsHiddenNow();
    for (const QWidget* w = window; w; w = w->parentWidget())
        if (hidden.contains(w)) return true;
    return false;
}

} // namespace

QByteArray typedWorkOf(const QWidget* window) {
    QByteArray work;
    QDataStream out(&work, QIODevice::WriteOnly);
    if (!window) return work;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        // A dialog the window owns (an access validation still open) holds none of its work.
        if (w->window() != window) continue;
        if (const auto* box = qobject_cast<const QLineEdit*>(w)) {
            // A grid's floating edit box is read through its grid.
            if (!box->isReadOnly() && !qobject_cast<const ui::FlexGrid*>(box->parentWidget())) addText(out, box->text());
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(w)) {
            if (!text->isReadOnly()) addText(out, text->toPlainText());
        } else if (const auto* rich = qobject_cast<const QTextEdit*>(w)) {
            if (!rich->isReadOnly()) addText(out, rich->toPlainText());
        } else if (const auto* list = qobject_cast<const QComboBox*>(w)) {
            addText(out, list->currentText());
        } else if (const auto* check = qobject_cast<const QAbstractButton*>(w)) {
            if (check->isCheckable()) out << check->isChecked();
        } else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w)) {
            addText(out, spin->text());
        } else if (const auto* grid = qobject_cast<const ui::FlexGrid*>(w)) {
            // An entry grid (one that has an edit box): its cells are typed work.
            if (!grid->findChild<QLineEdit*>()) continue;
            const QAbstractItemModel* m = grid->model();
            for (int r = 0; m && r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c) addText(out, m->index(r, c).data().toString());
        }
    }
    return work;
}

WindowSave::WindowSave(QWidget* window, QString entry)
    : QObject(window), m_window(window), m_entry(std::move(entry)) {
    if (window) window->installEventFilter(this);
}

WindowSave::~WindowSave() {
    // A window deleted without closing first: its question outlives it.
    leave();
}

void WindowSave::leave() {
    if (!m_key.inDoubt) return;
    const std::optional<db::SaveFate> told = std::exchange(m_toldAtClose, std::nullopt);
    // Told at the close that it is stored, or that it is not: nothing is left to ask.
    // Told that nobody can say yet: asked again at the program's end, not at once.
    if (!told || *told == db::SaveFate::NotKnown) closedInDoubt().push_back({m_key, m_entry});
    if (!told) askClosedFromTheLoop(m_key.id);
    m_key.clear();
}

QByteArray WindowSave::workNow() const { return m_work ? m_work() : typedWorkOf(m_window); }

bool WindowSave::run(const QString& employee, const std::function<void()>& save) {
    m_found.clear();
    m_toldAtClose.reset();
    m_storedWork.clear();
    const QByteArray now = workNow();
    if (!m_key.made()) m_key.renew();
    // The work a key names is what was on screen at its last try that may be stored:
    // this one, unless an earlier try is in doubt and this one's receipt was not written.
    if (!m_key.inDoubt) {
        m_key.work = now;
        keepThisTry();
    }
    const int triesBefore = m_key.triesTaken;
    const auto thisTryTaken = [&] {
        if (m_key.triesTaken == triesBefore) return;
        m_key.work = now;
        keepThisTry();
    };
    m_key.window = recordNameOf(m_window).left(60);
    m_key.employee = employee;
    try {
        db::SavingUnder under(db(), m_key);
        save();
    } catch (const db::Error& e) {
        thisTryTaken();
        // The server still away after a save in doubt: nobody can say yet whether that one is stored.
        if (m_key.inDoubt && e.unreachable()) {
            if (e.atConnectionLimit())
                throw db::Error(db::outcomeUnknownAtLimitMessage(e.connectionLimitWords()),
                                db::Error::Kind::OutcomeUnknown)
                    .onConnectionLimit(e.connectionLimitWords());
            throw db::Error(db::outcomeUnknownMessage(), db::Error::Kind::OutcomeUnknown);
        }
        if (e.kind() != db::Error::Kind::EarlierSaveStored) throw;
        // An earlier try went through: nothing more was written.
        m_found = m_key.reference;
        const bool same = m_key.work == now;
        m_key.clear();
        if (same) {
            dropKeptTry();
            m_held.clear();
            m_storedWork = now;
            ui::MsgBox(db::earlierSaveStoredMessage(), ui::IconInformation);
            return true;
        }
        if (const std::optional<StoredSince> said = splitKeptTry(m_found))
            ui::MsgBox(db::earlierSaveStoredSplitMessage(said->stored, said->left, m_saveButton), ui::IconWarning);
        else
            ui::MsgBox(db::earlierSaveStoredChangedMessage(m_saveButton), ui::IconWarning);
        return false;
    } catch (...) {
        thisTryTaken();
        throw;
    }
    m_key.clear();
    dropKeptTry();
    m_held.clear();
    m_storedWork = now;
    return true;
}

bool WindowSave::closedAsStored() const {
    const auto* dialog = qobject_cast<const QDialog*>(m_window.data());
    return dialog && dialog->result() == QDialog::Accepted && !m_key.inDoubt && !m_storedWork.isNull() &&
           workNow() == m_storedWork;
}

db::SaveFate WindowSave::probe() const {
    // Asked on a copy: stored or not, the key stays in doubt with the work it named,
    // and its receipt tells the save at its try.
    db::SaveKey copy = m_key;
    return fateOf(copy);
}

db::SaveFate WindowSave::askFirst() {
    if (!m_key.inDoubt) return db::SaveFate::NotStored;
    const db::SaveFate fate = probe();
    if (fate == db::SaveFate::NotKnown) throw db::Error(db::outcomeUnknownMessage(), db::Error::Kind::OutcomeUnknown);
    return fate;
}

bool WindowSave::unknownYet() {
    try {
        askFirst();
        return false;
    } catch (const db::Error& e) {
        if (e.kind() != db::Error::Kind::OutcomeUnknown) throw;
        ui::MsgBox(db::outcomeUnknownMessage(), ui::IconWarning);
        return true;
    }
}

void WindowSave::forget() {
    askAfter();
    m_key.clear();
    m_storedWork.clear();
    dropKeptTry();
    m_held.clear();
    m_found.clear();
}

void WindowSave::endRoad() {
    if (m_key.inDoubt) {
        switch (fateOf(m_key)) {
        case db::SaveFate::NotKnown: ui::MsgBox(notKnownWords(m_entry), ui::IconWarning); return;
        case db::SaveFate::NotStored:
            ui::MsgBox(notStoredWords(m_entry) + QStringLiteral(" What is on screen is not saved yet."), ui::IconWarning);
            break;
        case db::SaveFate::Stored: {
            const std::optional<StoredSince> said = splitKeptTry(m_key.reference);
            if (said)
                ui::MsgBox(db::earlierSaveStoredSplitMessage(said->stored, said->left, m_saveButton), ui::IconWarning);
            else
                ui::MsgBox(storedWords(m_entry), ui::IconInformation);
            break;
        }
        }
    }
    m_key.clear();
    m_storedWork.clear();
    dropKeptTry();
    m_held.clear();
    m_found.clear();
}

void WindowSave::askAfter() {
    if (!m_key.inDoubt) return;
    if (askAndTell(m_key, m_entry) != db::SaveFate::NotKnown) m_key.clear();
}

QString WindowSave::closing(const QString& notSaved) {
    // What was told stays told: a save found stored, or not, stays so (the program's
    // end or another's sign-in may have told it before the window's own close, which
    // then finds nothing typed). Only a fate nobody could tell is asked again.
    if (m_toldAtClose == db::SaveFate::NotKnown) m_toldAtClose.reset();
    if (notSaved.isEmpty() || closedAsStored()) return {};
    if (!m_key.inDoubt) return ui::lostOnClose(notSaved);
    // A fate told already is final: asked again (another sign-in at the lock after
    // a No), the same words go into the question, and what was told alone is not
    // told again.
    const bool toldAlready = m_toldAtClose.has_value();
    const db::SaveFate fate = toldAlready ? *m_toldAtClose : probe();
    m_toldAtClose = fate;
    switch (fate) {
    case db::SaveFate::Stored:
        if (retrying()) {
            if (!toldAlready) ui::MsgBox(storedWords(m_entry), ui::IconInformation);
            return {};
        }
        return whoseAnswerWasLost(m_entry) +
               QStringLiteral("did reach the database: it is stored as it was then. What you changed since is not saved.");
    case db::SaveFate::NotStored: return notStoredWords(m_entry) + QLatin1Char(' ') + ui::lostOnClose(notSaved);
    case db::SaveFate::NotKnown: break;
    }
    return notKnownWords(m_entry);
}

bool WindowSave::mayCloseOver(const QString& notSaved, const QString& title, const QString& question) {
    const QString said = closing(notSaved);
    return said.isEmpty() || ui::askOverWork(said, title, question);
}

bool WindowSave::mayClose(int result, const QString& workNotSaved, qsizetype lines, const QString& kind) {
    if (result == QDialog::Accepted || !m_window) return true;
    return mayCloseOver(ui::typedNotSaved(m_window, lines, kind, workNotSaved), m_window->windowTitle());
}

bool WindowSave::eventFilter(QObject* watched, QEvent* event) {
    // Closed (or hidden by the program) with a save in doubt: asked after once the
    // close is done, the question holding its own copy of the key, unless the close
    // question told it already. Hidden behind the lock, it is not closed: its save
    // stays with it for its next try.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous() && m_key.inDoubt &&
        !hiddenByTheLock(m_window))
        leave();
    return QObject::eventFilter(watched, event);
}

QString WorkClosedWith(const QList<QPointer<QWidget>>& windows, AskNow ask) {
    QStringList lost;
    QStringList said;
    for (QWidget* window : WindowsHoldingTypedWork(windows)) {
        const QString caption = ui::windowNamed(window);
        bool inDoubt = false;
        for (QObject* child : window->findChildren<QObject*>()) {
            // (A WindowSave has no meta-object of its own: found by its C++ type.)
            auto* save = dynamic_cast<WindowSave*>(child);
            if (!save || !save->inDoubt()) continue;
            inDoubt = true;
            // Stored as it is on screen, the nurse is told so at once: nothing is lost.
            const QString words = ask == AskNow::Yes
                                      ? save->closing(QStringLiteral("The work typed in %1 is not saved").arg(caption))
                                      : notAskedWords(save->entry(), ask);
            if (!words.isEmpty()) said << words;
        }
        if (!inDoubt) lost << caption;
    }
    if (!lost.isEmpty()) said.prepend(ui::workTypedInIsLost(lost));
    return said.join(QStringLiteral("\n\n"));
}

void tellSavesInDoubt() {
    while (!closedInDoubt().empty()) {
        Doubt d = std::move(closedInDoubt().front());
        closedInDoubt().pop_front();
        askAndTell(d.key, d.entry);
    }
}

} // namespace session

// What the stored tries of a window's save hold (see StoredTry.h).
namespace session {

namespace {

// The names of the values that differ between what a stored try holds and the work now.
QStringList namesChanged(const Fields& was, const Fields& now) {
    QStringList changed;
    for (const Field& f : now)
        if (valueOf(was, f.name).trimmed() != f.value.trimmed()) changed << f.name;
    for (const Field& f : was)
        if (!changed.contains(f.name) && valueOf(now, f.name).trimmed() != f.value.trimmed()) changed << f.name;
    return changed;
}

QString shownValue(const QString& value) {
    const QString v = value.trimmed();
    return v.isEmpty() ? QStringLiteral("(blank)") : v;
}

} // namespace

ChangedElsewhere::ChangedElsewhere(const QString& what, const QString& again)
    : db::Error(QStringLiteral("%1, which your earlier save stored, was changed or removed on another workstation "
                               "since: nothing was saved, and no second one was added. Look at it as it is now; %2.")
                    .arg(what, again.isEmpty() ? QStringLiteral("to store what you typed as a new one, press Save again")
                                               : again),
                db::Error::Kind::Refused) {}

LineId newLineId() {
    static std::atomic<LineId> last{0};
    return ++last;
}

QString valueOf(const Fields& fields, const QString& name) {
    for (const Field& f : fields)
        if (f.name == name) return f.value;
    return {};
}

void StoredWork::hold(const Tried& tried, const QString& record) {
    for (const TriedLine& line : tried.lines) {
        auto it = std::find_if(m_lines.begin(), m_lines.end(), [&](const HeldLine& h) { return line.id && h.line.id == line.id; });
        // Its code typed over since: another line, and the one held is known by no row now.
        if (it != m_lines.end())
            for (const Field& f : it->line.fields)
                if (f.names && valueOf(line.fields, f.name).trimmed() != f.value.trimmed()) {
                    it->line.id = 0;
                    it->onScreen = false;
                    it = m_lines.end();
                    break;
                }
        if (it != m_lines.end()) {
            it->line = line;   // changed where it is stored
            it->onScreen = true;
        } else {
            m_lines << HeldLine{line, record, true};
        }
    }
    if (m_headerRecord.isEmpty()) m_headerRecord = record;
    m_header = tried.header;
}

void StoredWork::keepOnScreen(const QList<LineId>& ids) {
    for (HeldLine& h : m_lines) h.onScreen = ids.contains(h.line.id);
}

const HeldLine* StoredWork::holding(const TriedLine& line) const {
    const HeldLine* h = find(line.id);
    if (!h) return nullptr;
    // Its code typed over: another line on the same row.
    for (const Field& f : h->line.fields)
        if (f.names && valueOf(line.fields, f.name).trimmed() != f.value.trimmed()) return nullptr;
    return h;
}

const HeldLine* StoredWork::find(LineId id) const {
    if (!id) return nullptr;
    for (const HeldLine& h : m_lines)
        if (h.line.id == id) return &h;
    return nullptr;
}

bool Matched::anyChange() const {
    if (!headerChanged.isEmpty()) return true;
    for (const MatchedLine& l : lines)
        if (l.fate != LineFate::Stored) return true;
    return false;
}

Matched match(const StoredWork& held, const Tried& now) {
    Matched m;
    QList<LineId> seen;
    for (int i = 0; i < now.lines.size(); ++i) {
        const TriedLine& line = now.lines[i];
        MatchedLine out;
        out.now = i;
        out.held = held.holding(line);
        if (out.held) {
            seen << line.id;
            out.changed = namesChanged(out.held->line.fields, line.fields);
            out.fate = out.changed.isEmpty() ? LineFate::Stored : LineFate::Changed;
        }
        m.lines << out;
    }
    for (const HeldLine& h : held.lines())
        if (h.onScreen && !seen.contains(h.line.id)) m.lines << MatchedLine{LineFate::Removed, -1, &h, {}};
    if (!held.headerRecord().isEmpty()) m.headerChanged = namesChanged(held.header(), now.header);
    return m;
}

QString changesSaid(const Fields& was, const Fields& now, const QStringList& names) {
    QStringList said;
    for (const QString& name : names)
        said << QStringLiteral("%1 %2, which you changed to %3")
                    .arg(name, shownValue(valueOf(was, name)), shownValue(valueOf(now, name)));
    return said.join(QStringLiteral("; "));
}

} // namespace session

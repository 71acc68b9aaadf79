#include "WindowSave.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include <deque>

#include "Session.h"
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

// What became of a save in doubt, asked now on the session's connection, and told.
db::SaveFate askAndTell(db::SaveKey& key, const QString& entry) {
    db::SaveFate fate = db::SaveFate::NotKnown;
    try {
        if (state().HemoConnection) fate = db().askAfter(key);
    } catch (const db::Error&) {
        fate = db::SaveFate::NotKnown;
    }
    switch (fate) {
    case db::SaveFate::Stored:
        ui::MsgBox(QStringLiteral("%1, whose save's answer was lost, did reach the database: it is stored.")
                       .arg(capitalised(entry)),
                   ui::IconInformation);
        break;
    case db::SaveFate::NotStored:
        ui::MsgBox(QStringLiteral("%1, whose save's answer was lost, did not reach the database: it is not stored. "
                                  "Type it again to save it.")
                       .arg(capitalised(entry)),
                   ui::IconWarning);
        break;
    case db::SaveFate::NotKnown:
        ui::MsgBox(QStringLiteral("%1, whose save's answer was lost, may or may not have reached the database: the "
                                  "server cannot be asked yet. Look for it when the server is back before typing it "
                                  "again.")
                       .arg(capitalised(entry)),
                   ui::IconWarning);
        break;
    }
    return fate;
}

void askClosedFromTheLoop() {
    // Never inside a wait for the server: there the question could not be asked.
    ui::runAfterWaits(qApp, [] {
        if (closedInDoubt().empty()) return;
        Doubt d = std::move(closedInDoubt().front());
        closedInDoubt().pop_front();
        askAndTell(d.key, d.entry);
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
    if (m_key.inDoubt) {
        closedInDoubt().push_back({m_key, m_entry});
        askClosedFromTheLoop();
    }
}

QByteArray WindowSave::workNow() const { return m_work ? m_work() : typedWorkOf(m_window); }

bool WindowSave::run(const QString& employee, const std::function<void()>& save) {
    m_found.clear();
    const QByteArray now = workNow();
    if (!m_key.made()) m_key.renew();
    // The work a key names is what was on screen at its last try that may be stored.
    if (!m_key.inDoubt) m_key.work = now;
    m_key.window = recordNameOf(m_window).left(60);
    m_key.employee = employee;
    try {
        db::SavingUnder under(db(), m_key);
        save();
    } catch (const db::Error& e) {
        // The server still away after a save in doubt: nobody can say yet whether that one is stored.
        if (m_key.inDoubt && e.unreachable()) throw db::Error(db::outcomeUnknownMessage(), db::Error::Kind::OutcomeUnknown);
        if (e.kind() != db::Error::Kind::EarlierSaveStored) throw;
        // An earlier try went through: nothing more was written.
        m_found = m_key.reference;
        const bool same = m_key.work == now;
        m_key.clear();
        if (same) {
            ui::MsgBox(db::earlierSaveStoredMessage(), ui::IconInformation);
            return true;
        }
        ui::MsgBox(db::earlierSaveStoredChangedMessage(), ui::IconWarning);
        return false;
    }
    m_key.clear();
    return true;
}

db::SaveFate WindowSave::askFirst() {
    if (!m_key.inDoubt) return db::SaveFate::NotStored;
    // Asked on a copy: stored or not, the key stays in doubt with the work it named,
    // and its receipt tells the save at its try.
    db::SaveKey probe = m_key;
    db::SaveFate fate = db::SaveFate::NotKnown;
    try {
        if (state().HemoConnection) fate = db().askAfter(probe);
    } catch (const db::Error&) {
        fate = db::SaveFate::NotKnown;
    }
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
    m_found.clear();
}

void WindowSave::askAfter() {
    if (!m_key.inDoubt) return;
    if (askAndTell(m_key, m_entry) != db::SaveFate::NotKnown) m_key.clear();
}

bool WindowSave::eventFilter(QObject* watched, QEvent* event) {
    // Closed (or hidden by the program) with a save in doubt: asked after once the
    // close is done, the question holding its own copy of the key. Hidden behind
    // the lock, it is not closed: its save stays with it for its next try.
    if (watched == m_window && event->type() == QEvent::Hide && !event->spontaneous() && m_key.inDoubt &&
        !hiddenByTheLock(m_window)) {
        closedInDoubt().push_back({m_key, m_entry});
        m_key.clear();
        askClosedFromTheLoop();
    }
    return QObject::eventFilter(watched, event);
}

void tellSavesInDoubt() {
    while (!closedInDoubt().empty()) {
        Doubt d = std::move(closedInDoubt().front());
        closedInDoubt().pop_front();
        askAndTell(d.key, d.entry);
    }
}

} // namespace session

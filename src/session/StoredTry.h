#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/db/Error.h"

// What the stored tries of a window's save hold, and how the work on screen now
// compares with it. A line of typed work (a charge, an assessment's line, a
// request, an order, a record) takes an identity when it is typed and keeps it
// while it is on screen; a try sends its lines with their identities and its
// header boxes, each value named as the nurse reads it. When a try whose answer
// was lost is found stored, every line it sent is held where it went: where it
// was held already when the try sent it as a change of that record, else on the
// record the try made (its slip, assessment, request or memo). The work on screen
// is then matched with what is held by identity alone, never by a code: the same
// values, stored; values changed, a change of the record that holds it, named; a
// new identity, still to save; an identity gone, left to the window's cancellation.
// Every value a try sent counts, its header boxes too.
namespace session {

/// A record a stored try wrote (a set of vital signs, a diet order) was changed or
/// removed on another workstation since: the save that would change it is refused
/// in these words and writes nothing, never a second record silently. The window
/// forgets the record, so that Save again stores what is typed as one of its own.
/// `what` names the record as the nurse reads it ("The vital signs taken 12/17/2026 09:00");
/// `again` says what Save again does where it does not store a new one (a record
/// that is the session's own is written over: "to write what you typed over it,
/// press Save again").
class ChangedElsewhere : public db::Error {
public:
    explicit ChangedElsewhere(const QString& what, const QString& again = {});
};

/// The identity of a line of typed work: never 0 once given (0: none yet).
using LineId = qint64;
/// A new identity, unique in the program's run.
LineId newLineId();

/// One value a try sent, named as the nurse reads it ("the dosage").
struct Field {
    QString name;
    QString value;
    /// The value says what the line is (its item's code): typed over, the row holds
    /// another line, and the one a stored try holds was removed.
    bool names = false;
    friend bool operator==(const Field&, const Field&) = default;
};
using Fields = QList<Field>;

/// One line a try sent: its identity, its values, and how the nurse reads it
/// ("CS 21004 x 3 (1,920.00)").
struct TriedLine {
    LineId id = 0;
    Fields fields;
    QString told;
};

/// What one try sent, in the terms the matching reads.
struct Tried {
    Fields header;   ///< the header boxes (the doctor, the remarks)
    QList<TriedLine> lines;
};

/// A line a stored try holds, and the record it went into.
struct HeldLine {
    TriedLine line;
    QString record;
    /// Still on screen, as the window left it after it went on as after the stored
    /// try: gone from it since, it is a line the nurse removed. A line the window
    /// took off the screen itself (stored as it was, or told to be cancelled) is not.
    bool onScreen = true;
};

/// What the stored tries of one work hold, across every try found stored since
/// the work was begun (kept by the window's save until it goes on as after it).
class StoredWork {
public:
    /// A try found stored, which made `record`: each line it sent is held where it
    /// was held already (the try changed it there), else on `record`; the header as
    /// sent is held on the record that holds it first.
    void hold(const Tried& tried, const QString& record);
    void clear() { *this = StoredWork(); }
    /// The window went on as after the stored tries: of the lines they hold, only
    /// these stay on screen (a change of a held line, to be made where it is stored).
    void keepOnScreen(const QList<LineId>& ids);
    bool empty() const { return m_lines.isEmpty() && m_headerRecord.isEmpty(); }
    /// The line held under `id`; null when no stored try holds it.
    const HeldLine* find(LineId id) const;
    /// The held line that `line` is: the one of its identity, unless its naming
    /// values were typed over since (see Field::names); null when none.
    const HeldLine* holding(const TriedLine& line) const;
    const QList<HeldLine>& lines() const { return m_lines; }
    /// The header as the stored tries hold it, and the record that holds it.
    const Fields& header() const { return m_header; }
    const QString& headerRecord() const { return m_headerRecord; }

private:
    QList<HeldLine> m_lines;
    Fields m_header;
    QString m_headerRecord;
};

/// What becomes of a line of the work on screen, or of a held line gone from it.
enum class LineFate {
    Stored,    ///< held, every value as on screen
    Changed,   ///< held, some value changed since: a change of the record that holds it
    New,       ///< held by no stored try: still to save
    Removed,   ///< held and left on screen by the window, gone from the screen since
};

struct MatchedLine {
    LineFate fate = LineFate::New;
    int now = -1;                    ///< its index in the work on screen (-1: removed)
    const HeldLine* held = nullptr;  ///< what holds it (null: new)
    QStringList changed;             ///< the names of its values changed since
};

struct Matched {
    QList<MatchedLine> lines;     ///< the lines on screen in order, then the held lines removed since
    QStringList headerChanged;    ///< the names of the header boxes changed since
    /// Some line or header box differs from what is held.
    bool anyChange() const;
};

/// The work on screen now matched with what the stored tries hold, by identity.
/// A line without an identity is new; so is one whose naming values (see
/// Field::names) were typed over, and the held line it was is removed.
Matched match(const StoredWork& held, const Tried& now);

/// The value named `name` among `fields` (empty when none).
QString valueOf(const Fields& fields, const QString& name);

/// The changes of named values, as the nurse reads them:
/// "the dosage 5 mg, which you changed to 10 mg; the location ..." ("" for none).
QString changesSaid(const Fields& was, const Fields& now, const QStringList& names);

} // namespace session

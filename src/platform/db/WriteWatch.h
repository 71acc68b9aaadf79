#pragma once
// What the program writes, as it writes it: every statement that writes, of every
// connection, handed to a watch with where it ran. The suite's sweeps find the
// windows that write by what they write, not by a button's caption. Nothing is
// watched unless a watch is set; the program sets none.
#include <QString>
#include <QVariantList>

#include <functional>

namespace db {

/// Where a write runs, and so what keeps a second try of it from writing twice.
enum class WriteRoad {
    Save,     ///< in the transaction of a window's save, under its key (see SavingUnder): a second try finds it stored
    Record,   ///< a record nobody waits for (Connection::defer): the connection sends it again under its own key
    Step,     ///< anything else: a step of its own, whose statement itself must keep a second try from writing again
};

struct WriteSeen {
    QString sql;   ///< as the program gave it
    QVariantList params;
    WriteRoad road = WriteRoad::Step;
};

using WriteWatch = std::function<void(const WriteSeen&)>;

/// Watches every write from now on (an empty watch: none); returns the watch it replaces.
WriteWatch watchWrites(WriteWatch watch);

/// Hands a write to the watch, when one is set (the connection calls it): on a
/// window's save road or not; a record while a RecordWrites lives.
void seeWrite(const QString& sql, const QVariantList& params, bool onSaveRoad);

/// While it lives, the writes seen are a record's (see Connection::defer).
class RecordWrites {
public:
    RecordWrites();
    ~RecordWrites();
    RecordWrites(const RecordWrites&) = delete;
    RecordWrites& operator=(const RecordWrites&) = delete;
};

} // namespace db

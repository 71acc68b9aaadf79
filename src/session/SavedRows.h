#pragma once
#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>

namespace db { class Connection; class Recordset; }

namespace session {

/// The rows of one thing that a save deletes and rewrites (a stay's summary of
/// medicines, its nursing profile), as a window read them: their values, and who
/// saved them last and when. A save compares them with the rows it finds, so a
/// workstation does not silently replace what another saved meanwhile.
struct SavedRows {
    QString content;     ///< every value of every row, in order; empty without rows
    QString savedBy;     ///< the employee who saved them last; empty when unknown
    QDateTime savedAt;   ///< when; invalid when unknown
};

/// The rows the query gives; savedBy and savedAt are the named columns of its first row.
SavedRows readSavedRows(db::Connection& c, const char* sql, const QVariantList& params, const char* byColumn,
                        const char* atColumn);
/// The same of rows read already.
SavedRows savedRowsOf(const db::Recordset& rs, const char* byColumn, const char* atColumn);

/// How each try of a rewrite runs: `once` is the try (one transaction), run as
/// the window runs its save (under the save's key, see WindowSave::run); false
/// when the window does not go on as after a save.
using SaveTry = std::function<bool(const std::function<void()>& once)>;

/// Rewrites the thing's rows under its lock (db::rewriteRows with lockName and
/// key) when they are still the rows `read` holds. When another workstation
/// changed them, the try writes nothing (it is rolled back), says who and when,
/// and asks first ("what" names the thing); No writes nothing and gives false.
/// On success `read` holds the rows written (or stored by an earlier try that
/// `eachTry` found stored), and so it does when `eachTry` found such a try stored
/// after the work changed (false: the changes are left to a save of their own).
/// `reread` reads the rows as the window did; `rewrite`
/// writes the window's rows; `eachTry` runs each try (by default, as it is).
bool rewriteUnlessChanged(db::Connection& c, const QString& lockName, const QString& key, const QString& what,
                          SavedRows& read, const std::function<SavedRows()>& reread,
                          const std::function<void()>& rewrite, const SaveTry& eachTry = {});

} // namespace session

#include "SavedRows.h"

#include <QLocale>

#include <optional>

#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

namespace session {

SavedRows readSavedRows(db::Connection& c, const char* sql, const QVariantList& params, const char* byColumn,
                        const char* atColumn) {
    return savedRowsOf(c.query(QString::fromLatin1(sql), params), byColumn, atColumn);
}

SavedRows savedRowsOf(const db::Recordset& rs, const char* byColumn, const char* atColumn) {
    SavedRows rows;
    QStringList values;
    for (int r = 0; r < rs.RecordCount(); ++r)
        for (int f = 0; f < rs.FieldCount(); ++f) {
            const QVariant v = rs.value(r, f);
            // A separator no typed text holds, and Null apart from an empty text.
            values << (v.isNull() ? QStringLiteral("\x1f(null)") : v.toString());
        }
    rows.content = values.join(QChar(0x1e));
    if (!rs.Eof() && rs.hasField(QLatin1String(byColumn)))
        rows.savedBy = rs.text(QLatin1String(byColumn)).trimmed();
    if (!rs.Eof() && rs.hasField(QLatin1String(atColumn)))
        rows.savedAt = rs.dateTime(QLatin1String(atColumn));
    return rows;
}

namespace {
// A try that found the rows changed: thrown out of its transaction, which is rolled back.
struct RowsChangedSince {};
} // namespace

bool rewriteUnlessChanged(db::Connection& c, const QString& lockName, const QString& key, const QString& what,
                          SavedRows& read, const std::function<SavedRows()>& reread,
                          const std::function<void()>& rewrite, const SaveTry& eachTry) {
    SavedRows expected = read;
    for (;;) {
        std::optional<SavedRows> changed;
        bool wrote = false;
        const auto once = [&] {
            changed.reset();
            std::optional<SavedRows> written;
            try {
                db::rewriteRows(c, lockName, key, [&] {
                    SavedRows now = reread();
                    if (now.content != expected.content) {
                        changed = now;
                        throw RowsChangedSince{};   // nothing written; the question is asked outside the lock
                    }
                    rewrite();
                    written = reread();
                });
            } catch (const RowsChangedSince&) {
                return;
            }
            // Only once committed: a commit that failed leaves what the window read.
            read = *written;
            wrote = true;
        };
        if (!eachTry) {
            once();
        } else if (!eachTry(once)) {
            // An earlier try found stored, the work changed since: the rows it wrote are
            // what the next save compares, not another workstation's save. (Unread, the
            // next save asks first.)
            if (!wrote && !changed) {
                try {
                    read = reread();
                } catch (const db::Error&) {
                }
            }
            return false;
        }
        if (!changed) {
            // An earlier try found stored wrote the rows: they are what the next save compares.
            if (!wrote) read = reread();
            return true;
        }
        const QString by = changed->savedBy.isEmpty() ? QStringLiteral("another workstation")
                                                      : QStringLiteral("employee ") + changed->savedBy;
        const QString at = changed->savedAt.isValid()
                               ? QStringLiteral(" on ") +
                                     QLocale::c().toString(changed->savedAt, QStringLiteral("MM/dd/yyyy hh:mm:ss AP"))
                               : QString();
        if (ui::MsgBox(QStringLiteral("The %1 was saved by %2%3, after you opened it. Replace it with your entries?")
                           .arg(what, by, at),
                       ui::YesNo + ui::IconQuestion, QStringLiteral("Message")) != ui::AnswerYes)
            return false;
        expected = *changed;
    }
}

} // namespace session

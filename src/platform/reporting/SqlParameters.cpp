/*
 * Walks an SQL statement once and copies it out, with each named parameter replaced by a question
 * mark and its name noted in order. Stretches in which a colon means something else are recognised
 * first and copied whole.
 */
#include "SqlParameters.h"

namespace reporting {

QString positionalSql(const QString& sql, QStringList* names)
{
    QString out;
    out.reserve(sql.size());
    const int n = int(sql.size());
    auto isNameStart = [](QChar c) { return c.isLetter() || c == QLatin1Char('_'); };
    auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Quoted text or name, doubled quotes inside.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote stands for one quote inside the text, so the scan goes on
                    // past both.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j is n: mid() stops at the end of the string, and i = n + 1
            // ends the loop.
            out += sql.mid(i, j + 1 - i);
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = int(sql.indexOf(QLatin1Char('\n'), i));
            if (j < 0)
                j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = int(sql.indexOf(QLatin1String("*/"), i + 2));
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
            // Both colons are taken at once, or the second one would start a name: in "x::date",
            // "date" would be read as a parameter.
            out += QLatin1String("::");
            i += 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameStart(sql[i + 1])
                   && (i == 0 || !isNameChar(sql[i - 1]))) {
            int j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            // A name used twice is listed twice, one entry for each mark: "a = :Id or b = :Id"
            // gives "a = ? or b = ?" with Id, Id. The list may be null when only the statement is
            // wanted.
            if (names)
                names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace reporting

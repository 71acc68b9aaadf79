/*
 * Rewrites a few date calls inside a SQL statement into the SQL of the engine in use, in one pass
 * from left to right. Quoted runs, and text that is no such call, are copied as they stand. Where
 * a known name is followed by a bracket, its arguments are split, counted, rewritten by the same
 * pass and put into a template for the engine. Nothing is kept between calls, and a call with a
 * missing bracket or wrong arguments throws an Error.
 */
#include "DateSql.h"

#include "Error.h"

#include <QStringList>

namespace db {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The end of a quoted run starting at i (doubled quotes inside).
qsizetype skipQuoted(const QString& s, qsizetype i)
{
    // The character at i must be the opening quote, since it also decides which mark closes the
    // run. For 'it''s' from 0, the pair at 3 and 4 moves j to 5, and the quote at 6 returns 7. A
    // run that is never closed returns s.size().
    const QChar q = s.at(i);
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s.at(j) == q) {
            if (j + 1 < s.size() && s.at(j + 1) == q) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return j;
}

// The arguments of the call whose "(" is at open; `end` gets the index after ")".
QStringList splitArguments(const QString& s, qsizetype open, qsizetype& end)
{
    QStringList args;
    int depth = 0;
    qsizetype start = open + 1;
    // Starting on the bracket itself makes depth 1 inside the call, so commas in nested calls do
    // not split: "(f(a, b), c)" gives "f(a, b)" and "c".
    for (qsizetype i = open; i < s.size();) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(s, i);
            continue;
        }
        if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')')) {
            if (--depth == 0) {
                args << s.mid(start, i - start).trimmed();
                end = i + 1;
                return args;
            }
        } else if (c == QLatin1Char(',') && depth == 1) {
            args << s.mid(start, i - start).trimmed();
            start = i + 1;
        }
        ++i;
    }
    throw Error(QStringLiteral("A date function has no closing bracket: %1").arg(s.simplified()));
}

// Expects the argument count already checked against arity, as a is indexed without a test. Any
// name not matched earlier ends in the last return, so a function added to arity needs its own
// branch here.
QString render(const QString& function, const QStringList& a, Engine engine)
{
    const bool lite = engine == Engine::SQLite;
    if (function == QLatin1String("dayof"))
        return lite ? QStringLiteral("date(%1)").arg(a[0]) : QStringLiteral("cast(%1 as date)").arg(a[0]);
    if (function == QLatin1String("monthof"))
        return lite ? QStringLiteral("date(%1, 'start of month')").arg(a[0])
                    : QStringLiteral("cast(date_trunc('month', cast(%1 as timestamp)) as date)").arg(a[0]);
    if (function == QLatin1String("daysbetween"))
        return lite ? QStringLiteral("cast(julianday(date(%2)) - julianday(date(%1)) as integer)").arg(a[0], a[1])
                    : QStringLiteral("(cast(%2 as date) - cast(%1 as date))").arg(a[0], a[1]);
    // withindays: an end date without a time covers its whole day.
    return lite ? QStringLiteral("(date(%1) between date(%2) and date(%3))").arg(a[0], a[1], a[2])
                : QStringLiteral("(cast(%1 as date) between cast(%2 as date) and cast(%3 as date))").arg(a[0], a[1], a[2]);
}

int arity(const QString& function)
{
    if (function == QLatin1String("dayof") || function == QLatin1String("monthof"))
        return 1;
    if (function == QLatin1String("daysbetween"))
        return 2;
    if (function == QLatin1String("withindays"))
        return 3;
    return -1;
}

} // namespace

QString portableDates(const QString& sql, Engine engine)
{
    // The names arity knows all contain "day" or "month", so other statements can return
    // unchanged. A new function with neither word must be added to this test.
    if (!sql.contains(QLatin1String("Day"), Qt::CaseInsensitive)
        && !sql.contains(QLatin1String("Month"), Qt::CaseInsensitive))
        return sql;
    QString out;
    out.reserve(sql.size() + 32);
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype j = skipQuoted(sql, i);
            out += QStringView(sql).mid(i, j - i);
            i = j;
            continue;
        }
        if (!(c.isLetter() || c == QLatin1Char('_')) || (i > 0 && isNameChar(sql.at(i - 1)))) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < sql.size() && isNameChar(sql.at(j)))
            ++j;
        const QString word = sql.mid(i, j - i);
        const int n = arity(word.toLower());
        qsizetype k = j;
        while (k < sql.size() && sql.at(k).isSpace())
            ++k;
        if (n < 0 || k >= sql.size() || sql.at(k) != QLatin1Char('(')) {
            out += word;
            i = j;
            continue;
        }
        qsizetype end = 0;
        QStringList args = splitArguments(sql, k, end);
        // Empty brackets still give one empty argument, so the count alone would accept DayOf();
        // the second test refuses it.
        if (args.size() != n || args.contains(QString()))
            throw Error(QStringLiteral("%1 takes %2 value(s): %3").arg(word).arg(n).arg(sql.mid(i, end - i).simplified()));
        // Arguments are rewritten before they enter the template, which is what lets calls nest,
        // as in MonthOf(DayOf(x)).
        for (QString& a : args)
            a = portableDates(a, engine);
        out += render(word.toLower(), args, engine);
        i = end;
    }
    return out;
}

} // namespace db

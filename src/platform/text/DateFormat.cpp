/*
 * Turns a pattern such as "mm/dd/yyyy" into a list of tokens and writes a date and time from them.
 * Both public functions start with tokenize, so deciding whether a pattern is a date pattern and
 * formatting with it rest on the same reading of its letters. tokenize works in two passes: the
 * first cuts the pattern into parts by letter and run length, the second turns some months into
 * minutes once their neighbours are known. Nothing is kept between calls, so the pattern is read
 * again each time.
 */
#include "platform/text/FormatEngines.h"

#include <algorithm>
#include <array>
#include <vector>

namespace text::detail {
namespace {

constexpr std::array<const char*, 12> kMonths = {
    "January", "February", "March", "April", "May", "June",
    "July", "August", "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() counts from 1 for Monday to 7 for Sunday.
constexpr std::array<const char*, 7> kDays = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

// Month2 and Month1 are provisional after the first pass of tokenize, where the letter m gives no
// other numeric part; the second pass may change them to Minute2 and Minute1.
enum class Part {
    Literal, Year4, Year2, DayOfYear, MonthName, MonthShort, Month2, Month1,
    DayName, DayShort, Day2, Day1, Hour2, Hour1, Minute2, Minute1, Second2, Second1,
    AmPm
};

struct Token {
    Part part;
    QString text;     // literal text, or the AM/PM pattern as written
};

bool isHour(Part p) { return p == Part::Hour2 || p == Part::Hour1; }
bool isSecond(Part p) { return p == Part::Second2 || p == Part::Second1; }

// Length of the run of letter c (any case) starting at i.
qsizetype runLength(const QString& s, qsizetype i, QChar c)
{
    qsizetype n = 0;
    // Only the text is lowered here, so c must already be lower case or nothing matches.
    while (i + n < s.size() && s[i + n].toLower() == c)
        ++n;
    return n;
}

// Cuts the pattern from left to right, taking the longest form each letter has; what is left of a
// longer run starts a new token. "yyyyy" gives Year4 and then DayOfYear, and "mmmmm" gives
// MonthName and then Month1. Characters with no meaning become literals of one character each,
// which isDatePattern relies on.
std::vector<Token> tokenize(const QString& pattern)
{
    std::vector<Token> tokens;
    auto add = [&](Part p, qsizetype& i, qsizetype length) {
        tokens.push_back({p, pattern.mid(i, length)});
        // Leaves i on the last character of the part, since the loop's own ++i then steps past it.
        i += length - 1;
    };
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i].toLower();
        const qsizetype run = runLength(pattern, i, c);
        if (pattern[i] == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            // A quote that is never closed takes the rest of the pattern as literal text. The
            // quotes themselves are dropped.
            const qsizetype stop = end < 0 ? pattern.size() : end;
            tokens.push_back({Part::Literal, pattern.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (pattern[i] == u'\\' && i + 1 < pattern.size()) {
            // The character after the backslash loses its meaning, so \d gives the letter d. A
            // backslash at the very end has nothing to escape and falls through to the last branch
            // as a literal.
            tokens.push_back({Part::Literal, QString(pattern[++i])});
        } else if (pattern.mid(i, 5).compare(u"am/pm", Qt::CaseInsensitive) == 0) {
            // Taken as one unit, so that the m's inside it are not read as months.
            add(Part::AmPm, i, 5);
        } else if (pattern.mid(i, 3).compare(u"a/p", Qt::CaseInsensitive) == 0) {
            add(Part::AmPm, i, 3);
        } else if (c == u'y') {
            add(run >= 4 ? Part::Year4 : run >= 2 ? Part::Year2 : Part::DayOfYear, i,
                run >= 4 ? 4 : run >= 2 ? 2 : 1);
        } else if (c == u'm') {
            const qsizetype n = std::min<qsizetype>(run, 4);
            add(n == 4 ? Part::MonthName : n == 3 ? Part::MonthShort : n == 2 ? Part::Month2 : Part::Month1, i, n);
        } else if (c == u'd') {
            const qsizetype n = std::min<qsizetype>(run, 4);
            add(n == 4 ? Part::DayName : n == 3 ? Part::DayShort : n == 2 ? Part::Day2 : Part::Day1, i, n);
        } else if (c == u'h') {
            add(run >= 2 ? Part::Hour2 : Part::Hour1, i, run >= 2 ? 2 : 1);
        } else if (c == u'n') {
            add(run >= 2 ? Part::Minute2 : Part::Minute1, i, run >= 2 ? 2 : 1);
        } else if (c == u's') {
            add(run >= 2 ? Part::Second2 : Part::Second1, i, run >= 2 ? 2 : 1);
        } else {
            tokens.push_back({Part::Literal, QString(pattern[i])});
        }
    }
    // "m" and "mm" next to an hour or seconds part mean minutes.
    const Token* previous = nullptr;
    // Needs the whole list, because a part after the m can decide it. In "mm/dd/yyyy hh:mm" the
    // first mm has no part before it and a day after it and stays a month, while the second
    // follows an hour and becomes minutes. In "mm:ss" the seconds that follow decide. Literals are
    // skipped, so the separators between the parts make no difference.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        Token& t = tokens[i];
        if (t.part == Part::Literal)
            continue;
        if (t.part == Part::Month2 || t.part == Part::Month1) {
            const Token* next = nullptr;
            for (std::size_t j = i + 1; j < tokens.size() && !next; ++j) {
                if (tokens[j].part != Part::Literal)
                    next = &tokens[j];
            }
            if ((previous && isHour(previous->part)) || (next && isSecond(next->part)))
                t.part = t.part == Part::Month2 ? Part::Minute2 : Part::Minute1;
        }
        // The pointer stays valid because this pass changes tokens in place and adds none.
        previous = &t;
    }
    return tokens;
}

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

QString amPm(const QString& written, bool pm)
{
    // The first letter sets the case of the whole result and the length sets the form: "a/p" at
    // 15:00 gives "p", "AM/PM" gives "PM".
    const bool lower = written.front().isLower();
    QString s = written.size() == 3 ? QString(pm ? u'P' : u'A') : (pm ? QStringLiteral("PM") : QStringLiteral("AM"));
    return lower ? s.toLower() : s;
}

} // namespace

// Needs at least one date or time part and no bare 0 or #. "0 items" is a number pattern although
// its m and s are read as parts, because the 0 stands as a literal of its own.
bool isDatePattern(const QString& pattern)
{
    bool parts = false;
    for (const Token& t : tokenize(pattern)) {
        if (t.part != Part::Literal)
            parts = true;
        else if (t.text == u"0" || t.text == u"#")
            return false;       // digit placeholders: a number pattern with text in it
    }
    return parts;
}

// The date must be valid: month() and dayOfWeek() return 0 for an invalid QDate, and the name
// tables would then be read before their start. The callers check this first.
QString formatDateTime(const QDate& date, const QTime& time, const QString& pattern)
{
    const std::vector<Token> tokens = tokenize(pattern);
    bool twelveHour = false;
    // AM/PM usually stands after the hour, so the whole list is searched before any hour is
    // written.
    for (const Token& t : tokens)
        twelveHour = twelveHour || t.part == Part::AmPm;
    int hour = time.hour();
    if (twelveHour) {
        // Maps 0 to 12, 13 to 1 and leaves 12 as it is.
        hour %= 12;
        if (hour == 0)
            hour = 12;
    }

    QString out;
    for (const Token& t : tokens) {
        switch (t.part) {
        case Part::Literal:    out += t.text; break;
        case Part::Year4:      out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0')); break;
        case Part::Year2:      out += twoDigits(date.year() % 100); break;
        case Part::DayOfYear:  out += QString::number(date.dayOfYear()); break;
        case Part::MonthName:  out += QLatin1String(kMonths[date.month() - 1]); break;
        case Part::MonthShort: out += QLatin1String(kMonths[date.month() - 1]).left(3); break;
        case Part::Month2:     out += twoDigits(date.month()); break;
        case Part::Month1:     out += QString::number(date.month()); break;
        case Part::DayName:    out += QLatin1String(kDays[date.dayOfWeek() - 1]); break;
        case Part::DayShort:   out += QLatin1String(kDays[date.dayOfWeek() - 1]).left(3); break;
        case Part::Day2:       out += twoDigits(date.day()); break;
        case Part::Day1:       out += QString::number(date.day()); break;
        case Part::Hour2:      out += twoDigits(hour); break;
        case Part::Hour1:      out += QString::number(hour); break;
        case Part::Minute2:    out += twoDigits(time.minute()); break;
        case Part::Minute1:    out += QString::number(time.minute()); break;
        case Part::Second2:    out += twoDigits(time.second()); break;
        case Part::Second1:    out += QString::number(time.second()); break;
        // Uses the hour of the time itself, since the reduced one no longer tells morning from
        // afternoon.
        case Part::AmPm:       out += amPm(t.text, time.hour() >= 12); break;
        }
    }
    return out;
}

} // namespace text::detail

/*
 * Reads a date or time one typed character at a time against a format that is cut once into parts.
 * Each accepted character goes into the first part still open and is also kept in a list of what
 * was typed; a part closes when it is full, can take no more, or is ended by a separator or an A
 * or P. The value, the text shown and the caret are all worked out from the parts on request.
 * Taking a character back replays the shortened list from empty parts, so the list and the parts
 * must change together.
 */
#include "platform/text/TypedEntry.h"

namespace text {

// A run of one letter makes one part whatever its length, so "h" and "hh" read alike. "h" and "H"
// do too: the clock is chosen by whether A or P is typed, not by the format.
TypedEntry::TypedEntry(const QString& format) {
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c) ++run;
        Kind kind = Kind::Literal;
        switch (c.unicode()) {
        case 'M': kind = Kind::Month; break;
        case 'd': kind = Kind::Day; break;
        case 'y': kind = Kind::Year; break;
        case 'h': case 'H': kind = Kind::Hour; break;
        case 'm': kind = Kind::Minute; break;
        case 's': kind = Kind::Second; break;
        case 'A': case 'a':
            kind = Kind::Half;
            // The P of "AP" belongs to the same part; left alone it would become a literal.
            run = i + 1 < format.size() && (format.at(i + 1) == u'P' || format.at(i + 1) == u'p') ? 2 : 1;
            break;
        default: break;
        }
        if (kind == Kind::Literal) {
            if (!m_parts.empty() && m_parts.back().kind == Kind::Literal) m_parts.back().literal += format.mid(i, run);
            else m_parts.push_back({Kind::Literal, format.mid(i, run)});
        } else {
            // A two-letter year is no year a box of ours shows: every year is typed whole.
            m_parts.push_back({kind});
        }
        i += run;
    }
}

int TypedEntry::width(Kind k) { return k == Kind::Year ? 4 : 2; }

int TypedEntry::maximum(Kind k) {
    switch (k) {
    case Kind::Month: return 12;
    case Kind::Day: return 31;
    case Kind::Year: return 9999;
    case Kind::Hour: return 23;
    default: return 59;
    }
}

// Month, day and year have no zero. A first "0" is still accepted, as "07" needs it; "00" is
// refused at its second digit.
int TypedEntry::minimum(Kind k) { return k == Kind::Month || k == Kind::Day || k == Kind::Year ? 1 : 0; }

int TypedEntry::current() const {
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i].kind != Kind::Literal && !m_parts[i].closed) return int(i);
    return -1;
}

bool TypedEntry::has(Kind k) const {
    for (const Part& p : m_parts)
        if (p.kind == k) return true;
    return false;
}

bool TypedEntry::isDate() const { return has(Kind::Year); }

// A part closed without digits counts as typed and reads as 0, which is how minutes skipped by
// "7A" become 0.
int TypedEntry::value(Kind k, bool* typed) const {
    for (const Part& p : m_parts)
        if (p.kind == k) {
            if (typed) *typed = !p.digits.isEmpty() || p.closed;
            return p.digits.toInt();
        }
    if (typed) *typed = false;
    return 0;
}

// The character is recorded after take has judged it, because take looks at the last recorded one
// to accept the M of "AM".
bool TypedEntry::type(QChar c) {
    if (!take(c)) return false;
    m_typed += c;
    return true;
}

// Closing a part can depend on its digits and on later keys, so one step cannot simply be undone.
// The same characters replayed from the start are accepted again and give the earlier state.
void TypedEntry::backspace() {
    if (m_typed.isEmpty()) return;
    const QString again = m_typed.chopped(1);
    for (Part& p : m_parts) {
        p.digits.clear();
        p.closed = false;
        p.half = QChar();
    }
    // Cleared before the replay, since type appends each character again.
    m_typed.clear();
    for (QChar c : again) type(c);
}

bool TypedEntry::take(QChar c) {
    const int i = current();
    if (c.isDigit()) {
        if (i < 0 || m_parts[size_t(i)].kind == Kind::Half) return false;
        Part& p = m_parts[size_t(i)];
        const QString digits = p.digits + c;
        const int v = digits.toInt();
        // Checked before anything is stored, so a refused digit leaves the part as it was: after
        // "1" for a month, "3" would make 13 and is refused.
        if (v > maximum(p.kind) || (digits.size() == width(p.kind) && v < minimum(p.kind))) return false;
        // For an hour, "2" stays open because 20 is within 23, while "3" closes at once because 30
        // is not. A year closes only at four digits.
        p.digits = digits;
        // A part ends when it is full, or when no further digit could keep it in range.
        if (digits.size() == width(p.kind) || (p.kind != Kind::Year && v * 10 > maximum(p.kind))) p.closed = true;
        return true;
    }
    if (c.isLetter()) {
        const QChar upper = c.toUpper();
        if ((upper == u'A' || upper == u'P') && has(Kind::Half)) {
            bool hourTyped = false;
            const int hour = value(Kind::Hour, &hourTyped);
            // The half of the day needs an hour typed first, and one on the 12-hour clock: "13"
            // followed by P is refused.
            if (!hourTyped || hour > 12) return false;
            for (Part& p : m_parts) {
                if (p.kind == Kind::Half) {
                    // A second A or P is refused; the parts before it were already closed by the
                    // first, so nothing changes.
                    if (!p.half.isNull()) return false;
                    p.half = upper;
                    p.closed = true;
                    break;
                }
                if (p.kind != Kind::Literal) p.closed = true;   // minutes and seconds not typed are 0
            }
            return true;
        }
        // The M of "AM" or "PM".
        return upper == u'M' && !m_typed.isEmpty() && (m_typed.back().toUpper() == u'A' || m_typed.back().toUpper() == u'P');
    }
    if (c.isPunct() || c.isSpace() || c.isSymbol()) {
        if (i < 0) return true;
        Part& p = m_parts[size_t(i)];
        // In "7/4/2026" the 7 has already closed the month, so the slash finds an empty day and
        // must not close it.
        if (p.kind == Kind::Half || p.digits.isEmpty()) return true;   // a separator where no part began
        if (p.kind == Kind::Year && p.digits.size() != width(p.kind)) return false;
        p.closed = true;
        return true;
    }
    return false;
}

bool TypedEntry::isFull() const { return current() < 0; }

// An open part with digits is enough, except for a year, which needs all four. Seconds and the
// half of the day are not asked for, so "13:30" is complete in "hh:mm:ss AP".
bool TypedEntry::isComplete() const {
    auto settled = [](const Part& p) {
        return p.closed || (!p.digits.isEmpty() && (p.kind != Kind::Year || p.digits.size() == width(p.kind)));
    };
    for (const Part& p : m_parts) {
        switch (p.kind) {
        case Kind::Month: case Kind::Day: case Kind::Year: case Kind::Hour: case Kind::Minute:
            if (!settled(p)) return false;
            break;
        default: break;
        }
    }
    return !m_typed.isEmpty();
}

QDate TypedEntry::date() const {
    if (!isComplete() || !isDate()) return {};
    // The day was only held to 31 while typing; a date such as February 30 comes out invalid here.
    return QDate(value(Kind::Year), value(Kind::Month), value(Kind::Day));
}

QTime TypedEntry::time() const {
    if (!isComplete() || !has(Kind::Hour)) return {};
    int hour = value(Kind::Hour);
    for (const Part& p : m_parts)
        if (p.kind == Kind::Half && !p.half.isNull()) {
            if (hour > 12) return {};
            // 12 counts as 0 before the half is added: 12 A is 0, 12 P is 12 and 7 P is 19.
            hour = hour % 12 + (p.half == u'P' ? 12 : 0);
        }
    return QTime(hour, value(Kind::Minute), value(Kind::Second));
}

// A closed part is filled with zeros on the left and an open one with blanks on the right, so "7"
// for a month shows "07" and "1" shows "1_". Parts keep a fixed width, which caret relies on.
QString TypedEntry::shown(QChar blank) const {
    QString out;
    for (const Part& p : m_parts) {
        if (p.kind == Kind::Literal) out += p.literal;
        else if (p.kind == Kind::Half) out += p.half.isNull() ? QString(2, blank) : QString(p.half) + u'M';
        else if (p.closed) out += p.digits.rightJustified(width(p.kind), u'0');
        else out += p.digits + QString(width(p.kind) - p.digits.size(), blank);
    }
    return out;
}

int TypedEntry::caret() const {
    int pos = 0, caret = 0;
    bool afterClosed = false;
    for (const Part& p : m_parts) {
        const int length = int(p.kind == Kind::Literal ? p.literal.size() : width(p.kind));
        if (p.kind == Kind::Literal) {
            // After a closed part the caret also passes the separator: in "12/1_/____" it goes to
            // 2, then 3, then 4 after the open day's digit.
            if (afterClosed) caret = pos + length;
        } else if (p.closed) {
            caret = pos + length;
            afterClosed = true;
        } else {
            if (!p.digits.isEmpty()) caret = pos + int(p.digits.size());
            break;
        }
        pos += length;
    }
    return caret;
}

QString TypedEntry::example() const {
    const bool half = has(Kind::Half);
    QString form, sample;
    for (const Part& p : m_parts) {
        switch (p.kind) {
        case Kind::Literal: form += p.literal; sample += p.literal; break;
        case Kind::Month: form += QLatin1String("mm"); sample += QLatin1String("12"); break;
        case Kind::Day: form += QLatin1String("dd"); sample += QLatin1String("31"); break;
        case Kind::Year: form += QLatin1String("yyyy"); sample += QLatin1String("2027"); break;
        case Kind::Hour: form += QLatin1String("hh"); sample += half ? QLatin1String("02") : QLatin1String("14"); break;
        case Kind::Minute: form += QLatin1String("mm"); sample += QLatin1String("05"); break;
        case Kind::Second: form += QLatin1String("ss"); sample += QLatin1String("09"); break;
        case Kind::Half: form += QLatin1String("AM/PM"); sample += QLatin1String("PM"); break;
        }
    }
    return form + QLatin1String(", such as ") + sample;
}

QTime readTypedTime(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // The fullest time format serves shorter entries too, since seconds and the half may be left
    // out. "7" alone gives null for want of minutes, but "7A" is 7:00.
    TypedEntry entry(QStringLiteral("hh:mm:ss AP"));
    for (QChar c : t)
        if (!entry.type(c)) return {};
    return entry.time();
}

} // namespace text

#pragma once
#include <QChar>
#include <QDate>
#include <QString>
#include <QTime>
#include <vector>

namespace text {

/// What a person types into a date or time box, read part by part in the order
/// of the box's format ("MM/dd/yyyy", "hh:mm:ss AP", "HH:mm"), always from its
/// first part: "12132026" is 12/13/2026, "0745A" and "7:45 AM" are 7:45 AM,
/// "11 00 00 A" is 11:00:00 AM. A part ends when it holds its digits, when no
/// further digit could keep it in range ("7" for an hour), or at a separator
/// ("7/4/2026"); a year takes four digits. A or P gives the half of the day and
/// ends the time (minutes and seconds not typed are 0); without it the hour
/// reads on the 24-hour clock ("1330" is 1:30 PM). A key that no date or time
/// could follow is refused and changes nothing.
class TypedEntry {
public:
    explicit TypedEntry(const QString& format);

    /// Takes one typed character; false when it is refused.
    bool type(QChar c);
    /// Takes back the last character taken.
    void backspace();

    bool isEmpty() const { return m_typed.isEmpty(); }
    /// Nothing more can be typed.
    bool isFull() const;
    /// Enough is typed for a value: a date's three parts, a time's hour and minutes.
    bool isComplete() const;
    bool isDate() const;
    /// The value typed; null when not complete or when there is no such date.
    QDate date() const;
    QTime time() const;

    /// What the box shows: the format's parts with the digits typed, `blank`
    /// for those not typed ("12/1_/____").
    QString shown(QChar blank) const;
    /// The position in shown() just after the last character typed.
    int caret() const;
    /// The characters taken, in order.
    const QString& typed() const { return m_typed; }

    /// "mm/dd/yyyy, such as 12/31/2027" or "hh:mm AM/PM, such as 07:45 AM": how the box is typed.
    QString example() const;

private:
    enum class Kind { Month, Day, Year, Hour, Minute, Second, Half, Literal };
    struct Part {
        Kind kind;
        QString literal = {};   // a separator's text
        QString digits = {};    // typed
        bool closed = false;
        QChar half = {};        // 'A' or 'P' once typed
    };
    bool take(QChar c);
    int current() const;   // the first part not closed; -1 when none is left
    bool has(Kind k) const;
    int value(Kind k, bool* typed = nullptr) const;
    static int width(Kind k);
    static int maximum(Kind k);
    static int minimum(Kind k);

    std::vector<Part> m_parts;
    QString m_typed;
};

/// A time as a person types it into a box of free text, read as TypedEntry reads
/// it ("0745A", "7:45 AM", "11 00 00 A", "13:30", "06:45:00 AM"); null for
/// anything else, blanks alone included.
QTime readTypedTime(const QString& text);

} // namespace text

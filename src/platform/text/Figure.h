#pragma once
#include <QString>

#include "platform/text/Money.h"
#include "platform/text/Quantity.h"

namespace text {

/// A number as a cell holds it, read once: the value the engine works with (the
/// numeric start of the text, as Val reads it, so a blank cell is 0), whether
/// the cell is blank and whether all of it is one number (as IsNumeric: a
/// blank cell is none), and the text itself for the message that refuses it. A
/// text too large for its kind is no number, and so is a text with thousands
/// separators ("1,000", "1,0"): what a save takes must read as typed, whole.
template <class T>
struct Figure {
    T value{};
    bool blank = true;
    bool number = false;
    /// The value holds every decimal typed: a number with more decimal places
    /// than its kind keeps (a quantity of 0.005) would be stored rounded.
    bool fits = true;
    QString text;

    Figure() = default;
    Figure(const QString& typed);   // NOLINT(google-explicit-constructor): a cell's text is read here
    Figure(const char* typed) : Figure(QString::fromUtf8(typed)) {}   // NOLINT(google-explicit-constructor)
    /// A value the engine set itself (a discount's one unit), with its text.
    static Figure of(T v, const QString& shown) {
        Figure f;
        f.value = v, f.blank = false, f.number = true, f.text = shown;
        return f;
    }
};
extern template struct Figure<Money>;
extern template struct Figure<Quantity>;

} // namespace text

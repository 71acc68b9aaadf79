#include "platform/text/Figure.h"

#include <cmath>
#include <optional>
#include <stdexcept>

#include "platform/text/Val.h"

namespace text {

namespace {

// The numeric start of a cell (Val), or nothing when it is too large to hold.
template <class T>
std::optional<T> valueOf(const QString& typed) {
    try {
        return T::fromText(typed);
    } catch (const std::overflow_error&) {
        return std::nullopt;
    }
}

// The decimals a plain number's text carries beyond two, less its trailing
// zeros ("0.005" has one, "2.500" none); a number with an exponent is weighed
// by its value.
bool beyondHundredths(const QString& typed, double value) {
    const QString t = typed.trimmed();
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        const double hundredths = value * 100;
        return std::abs(hundredths - std::round(hundredths)) > 1e-6;
    }
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    if (point < 0) return false;
    qsizetype end = point + 1;
    while (end < t.size() && t.at(end).isDigit()) ++end;
    QString decimals = t.mid(point + 1, end - point - 1);
    while (decimals.endsWith(QLatin1Char('0'))) decimals.chop(1);
    return decimals.size() > 2;
}

} // namespace

template <class T>
Figure<T>::Figure(const QString& typed) : blank(typed.trimmed().isEmpty()), text(typed) {
    const auto v = valueOf<T>(typed);
    value = v.value_or(T());
    number = v.has_value() && IsNumeric(typed) && !typed.contains(QLatin1Char(','));
    if (number) fits = !beyondHundredths(typed, toNumber(typed).value_or(0));
}

template struct Figure<Money>;
template struct Figure<Quantity>;

} // namespace text

#include "platform/text/Figure.h"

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

} // namespace

template <class T>
Figure<T>::Figure(const QString& typed) : blank(typed.trimmed().isEmpty()), text(typed) {
    const auto v = valueOf<T>(typed);
    value = v.value_or(T());
    number = v.has_value() && IsNumeric(typed);
}

template struct Figure<Money>;
template struct Figure<Quantity>;

} // namespace text

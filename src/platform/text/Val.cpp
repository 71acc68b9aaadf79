/*
 * Turns text into numbers in two ways: a lenient one that takes the numeric start and ignores the
 * rest, and a strict one that wants the whole text to be a number. Both scanners first rewrite the
 * text as plain ASCII with a "." point and an "e" exponent, and a shared conversion then makes the
 * double. The strict one also runs that conversion as a range check, so what it accepts fits a
 * double.
 */
#include "platform/text/Val.h"

#include <algorithm>
#include <charconv>

#include "platform/text/NumberText.h"

namespace text {
namespace detail {
namespace {

// Only ASCII digits count. QChar::isDigit would let in digits of other scripts, which the casts to
// char further down would garble.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool isExponentMark(QChar c) { return c == u'e' || c == u'E' || c == u'd' || c == u'D'; }

// Reads an optional "+" or "-" at position i; a minus is appended to out.
bool readSign(const QString& s, qsizetype& i, std::string& out)
{
    if (i >= s.size() || (s[i] != u'+' && s[i] != u'-'))
        return false;
    // A plus is passed over but not copied, because std::from_chars takes no leading plus.
    if (s[i] == u'-')
        out += '-';
    ++i;
    return true;
}

// Reads "[e|d][+|-]digits" at position i; on success appends "e[-]digits" and moves i.
bool readExponent(const QString& s, qsizetype& i, std::string& out)
{
    // Works on a copy of the position, so a mark without digits, as in "12e", leaves both i and
    // out untouched.
    qsizetype j = i;
    if (j >= s.size() || !isExponentMark(s[j]))
        return false;
    ++j;
    std::string exponent = "e";
    readSign(s, j, exponent);
    const qsizetype firstDigit = j;
    while (j < s.size() && isDigit(s[j]))
        exponent += char(s[j++].unicode());
    if (j == firstDigit)
        return false;
    out += exponent;
    i = j;
    return true;
}

// Base-10 magnitude of a plain ASCII number (position of its first significant digit).
long magnitude(std::string_view ascii)
{
    const auto e = ascii.find('e');
    long exponent = 0;
    if (e != std::string_view::npos) {
        const auto tail = ascii.substr(e + 1);
        // An exponent too long for a long is replaced by one far outside double's range, keeping
        // its sign.
        if (std::from_chars(tail.data(), tail.data() + tail.size(), exponent).ec != std::errc())
            exponent = tail.starts_with('-') ? -100000 : 100000;
        ascii = ascii.substr(0, e);
    }
    if (ascii.starts_with('-'))
        ascii.remove_prefix(1);
    const auto point = std::min(ascii.find('.'), ascii.size());
    const auto first = ascii.find_first_of("123456789");
    if (first == std::string_view::npos)
        return -100000;
    // 123 gives 3, 0.5 gives 0 and 0.05 gives -1; the exponent is then added, so 1e400 gives 401.
    const long position = first < point ? long(point - first) : -long(first - point - 1);
    return position + exponent;
}

} // namespace

std::string valPrefix(const QString& text)
{
    // Blanks, tabs and line feeds count nowhere: " 1 2.5" reads as 12.5.
    QString s;
    s.reserve(text.size());
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\n')
            s += c;
    }

    qsizetype i = 0;
    std::string out;
    readSign(s, i, out);
    bool digits = false;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            out += char(s[i].unicode());
            digits = true;
        } else if (s[i] == u'.' && !point) {
            out += '.';
            point = true;
        } else {
            break;
        }
    }
    // A lone sign or point is dropped here too, so "-" reads as "0".
    if (!digits)
        return "0";
    // A failed exponent is simply left off: "2 days" is 2. As blanks are already gone, "2 d3" is
    // 2000.
    readExponent(s, i, out);
    return out;
}

std::optional<std::string> numericText(const QString& text)
{
    const QString s = text.trimmed();
    qsizetype i = 0;
    std::string out;
    if (readSign(s, i, out)) {
        while (i < s.size() && s[i].isSpace())
            ++i;
    }
    int wholeDigits = 0;
    int fractionDigits = 0;
    // Commas are dropped after the first digit without checking their spacing, so "1,2,3" reads as
    // 123. After the point a comma ends the number and the text is refused.
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            out += char(s[i].unicode());
            ++wholeDigits;
        } else if (s[i] != u',' || wholeDigits == 0) {
            break;      // a thousands separator needs a digit before it
        }
    }
    if (i < s.size() && s[i] == u'.') {
        out += '.';
        for (++i; i < s.size() && isDigit(s[i]); ++i) {
            out += char(s[i].unicode());
            ++fractionDigits;
        }
    }
    if (wholeDigits + fractionDigits == 0)
        return std::nullopt;
    if (i < s.size() && !readExponent(s, i, out))
        return std::nullopt;
    // Refuses trailing characters, and numbers too large for a double such as "1e400".
    if (i != s.size() || !toDouble(out))
        return std::nullopt;
    return out;
}

std::optional<double> toDouble(std::string_view ascii)
{
    double value = 0;
    const auto [end, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value);
    (void)end;
    // std::from_chars reports too large and too small alike, so the magnitude tells them apart:
    // 1e400 gives nothing, 1e-400 gives 0.
    if (ec == std::errc::result_out_of_range)
        return magnitude(ascii) > 0 ? std::nullopt : std::optional<double>(0.0);
    if (ec != std::errc())
        return 0.0;
    return value == 0 ? 0.0 : value;      // no negative zero
}

} // namespace detail

double Val(const QString& text)
{
    // A number too large for a double comes back as 0, the same as text without a number.
    return detail::toDouble(detail::valPrefix(text)).value_or(0.0);
}

bool IsNumeric(const QString& text)
{
    return detail::numericText(text).has_value();
}

// Number types and booleans count as numeric whatever their value, and text goes by the strict
// rules. Null and other types, dates among them, do not count.
bool IsNumeric(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Float:
    case QMetaType::Double:
        return true;
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
        return IsNumeric(value.toString());
    default:
        return false;
    }
}

// Unlike Val, this tells "0" from text that is no number: the first gives 0, the second nothing.
std::optional<double> toNumber(const QString& text)
{
    const auto ascii = detail::numericText(text);
    if (!ascii)
        return std::nullopt;
    return detail::toDouble(*ascii);
}

} // namespace text

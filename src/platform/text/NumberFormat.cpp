/*
 * Writes a decimal number in a pattern such as "#,##0.00", working on its digit strings
 * throughout. The pattern is cut into tokens and split at its decimal point; the number is shifted
 * for a percent sign and rounded to the places the pattern has, and only then are its two halves
 * laid out. Whole digits are filled in from the right and fraction digits from the left, so both
 * halves line up on the point.
 */
#include "platform/text/FormatEngines.h"

#include <algorithm>
#include <vector>

namespace text::detail {
namespace {

enum class Kind { Zero, Hash, Point, Comma, Percent, Literal };

struct Token {
    Kind kind;
    QString text;     // for literals
};

bool isPlaceholder(const Token& t) { return t.kind == Kind::Zero || t.kind == Kind::Hash; }

// Quoted text and a character after a backslash become literals, so a "0" there takes no digit; an
// unclosed quote runs to the end of the pattern. After the first point, a further point or a comma
// is a literal too.
std::vector<Token> tokenize(const QString& pattern)
{
    std::vector<Token> tokens;
    bool point = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'"') {
            const qsizetype end = pattern.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? pattern.size() : end;
            tokens.push_back({Kind::Literal, pattern.mid(i + 1, stop - i - 1)});
            // Leaves i on the closing quote, which the loop's own step then passes.
            i = stop;
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            tokens.push_back({Kind::Literal, QString(pattern[++i])});
        } else if (c == u'0') {
            tokens.push_back({Kind::Zero, {}});
        } else if (c == u'#') {
            tokens.push_back({Kind::Hash, {}});
        } else if (c == u'.' && !point) {
            tokens.push_back({Kind::Point, {}});
            point = true;
        } else if (c == u',' && !point) {
            tokens.push_back({Kind::Comma, {}});
        } else if (c == u'%') {
            // Carries its text so that both halves can write it out in place like a literal.
            tokens.push_back({Kind::Percent, QStringLiteral("%")});
        } else {
            tokens.push_back({Kind::Literal, QString(c)});
        }
    }
    return tokens;
}

// Grouping is on when a comma stands between two digit placeholders.
bool usesGrouping(const std::vector<Token>& whole)
{
    bool placeholderBefore = false;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (isPlaceholder(whole[i]))
            placeholderBefore = true;
        else if (whole[i].kind == Kind::Comma && placeholderBefore
                 && std::any_of(whole.begin() + i + 1, whole.end(), isPlaceholder))
            return true;
    }
    return false;
}

QString formatWhole(const std::string& value, const std::vector<Token>& tokens)
{
    const auto firstPlaceholder = std::find_if(tokens.begin(), tokens.end(), isPlaceholder);
    const auto firstZero = std::find_if(tokens.begin(), tokens.end(),
                                        [](const Token& t) { return t.kind == Kind::Zero; });
    // Counted from the first "0" on, "#" included: "0##" asks for three digits and writes 5 as
    // "005". Without a "0" nothing is padded.
    const auto minDigits = std::count_if(firstZero, tokens.end(), isPlaceholder);
    std::string digits = value;
    if (qsizetype(digits.size()) < minDigits)
        digits.insert(0, std::size_t(minDigits - digits.size()), '0');
    const bool grouping = usesGrouping(tokens);

    // Built from the right: each placeholder takes one digit, the leftmost one takes
    // all that are left, literals keep their place.
    QString out;
    int emitted = 0;
    auto left = qsizetype(digits.size());
    auto emitDigit = [&] {
        // Counts digits from the right, wherever the pattern's comma stands: 1234567 in "#,##0"
        // gives "1,234,567".
        if (grouping && emitted > 0 && emitted % 3 == 0)
            out.prepend(u',');
        out.prepend(QChar(digits[std::size_t(--left)]));
        ++emitted;
    };
    // Without a placeholder the digits are still written, to the right of the literals: 5 in "$"
    // gives "$5".
    if (firstPlaceholder == tokens.end()) {
        while (left > 0)
            emitDigit();
    }
    for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
        if (isPlaceholder(*it)) {
            const bool leftmost = it.base() - 1 == firstPlaceholder;
            if (leftmost) {
                while (left > 0)
                    emitDigit();
            } else if (left > 0) {
                emitDigit();
            }
        } else if (it->kind != Kind::Comma) {
            out.prepend(it->text);
        }
    }
    return out;
}

QString formatFraction(const std::string& value, const std::vector<Token>& tokens, int places)
{
    std::string digits = value;
    digits.resize(std::size_t(places), '0');
    // Trailing "#" places that would show a zero are left out.
    int shown = places;
    // At each placeholder, shown - 1 is the index of its digit. For "500" in ".0##" two zeros are
    // dropped and the "0" place ends the loop, leaving "5".
    for (auto it = tokens.rbegin(); it != tokens.rend() && shown > 0; ++it) {
        if (it->kind == Kind::Zero || (it->kind == Kind::Hash && digits[std::size_t(shown - 1)] != '0'))
            break;
        if (it->kind == Kind::Hash)
            --shown;
    }
    QString out;
    int place = 0;
    for (const Token& t : tokens) {
        if (isPlaceholder(t)) {
            if (place < shown)
                out += QChar(digits[std::size_t(place)]);
            ++place;
        } else {
            out += t.text;
        }
    }
    return out;
}

} // namespace

QString formatNumber(const Decimal& value, const QString& pattern)
{
    const std::vector<Token> tokens = tokenize(pattern);
    const auto point = std::find_if(tokens.begin(), tokens.end(),
                                    [](const Token& t) { return t.kind == Kind::Point; });
    const std::vector<Token> whole(tokens.begin(), point);
    const std::vector<Token> fraction(point == tokens.end() ? tokens.end() : point + 1, tokens.end());
    const int places = int(std::count_if(fraction.begin(), fraction.end(), isPlaceholder));

    Decimal d = value;
    // Shifted before rounding, so the pattern's places count on the percent figure: 0.1234 in
    // "0.0%" gives "12.3%".
    if (std::any_of(tokens.begin(), tokens.end(), [](const Token& t) { return t.kind == Kind::Percent; }))
        d = d.shifted(2);
    d = d.rounded(places);

    // The sign goes before leading literals as well: -5 in "$0" gives "-$5".
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += formatWhole(d.whole, whole);
    // The point stays even when every "#" after it is dropped: 5 in "0.##" gives "5.".
    if (point != tokens.end())
        out += u'.' + formatFraction(d.fraction, fraction, places);
    return out;
}

} // namespace text::detail

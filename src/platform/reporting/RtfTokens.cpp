/*
 * Cuts RTF bytes into tokens: braces, control words, symbols, runs of text and Unicode characters.
 * next() looks at the byte it stands on and either returns a token or goes round again, past line
 * breaks and the fallback characters of a Unicode escape. A stack holds the fallback count of each
 * open group. Text comes back as views, not copies, so the source bytes have to outlive the
 * tokens.
 */
#include "RtfTokens.h"

#include <QByteArray>

#include <array>
#include <charconv>

namespace reporting::rtf {

namespace {

// Every byte once, so that a decoded \'hh is a view like any other text.
constexpr std::array<char, 256> kBytes = [] {
    std::array<char, 256> b{};
    for (int i = 0; i < 256; ++i)
        b[std::size_t(i)] = char(i);
    return b;
}();

constexpr bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte of a \'hh escape; what follows the quote may be cut short or not hex.
char escapedByte(const char* p, const char* end)
{
    const auto n = std::min<std::ptrdiff_t>(2, end - p);
    if (n == 2 && hexValue(p[0]) >= 0 && hexValue(p[1]) >= 0)
        return char(hexValue(p[0]) * 16 + hexValue(p[1]));
    // Short or bad input still gives a byte: a lone "e" at the end of the text gives 14, and "zz"
    // gives 0.
    return char(QByteArray(p, n).toInt(nullptr, 16));
}

} // namespace

Token Tokenizer::next()
{
    while (m_p < m_end) {
        const char c = *m_p;
        if (c == '{') {
            ++m_p;
            m_unicodeSkip.push_back(m_unicodeSkip.back());
            return {.kind = Token::GroupOpen};
        }
        if (c == '}') {
            ++m_p;
            // The bottom entry stays when there are more closing braces than opening ones, so that
            // back() has something to read.
            if (m_unicodeSkip.size() > 1)
                m_unicodeSkip.pop_back();
            return {.kind = Token::GroupClose};
        }
        if (c == '\r' || c == '\n') {
            ++m_p;
            continue;
        }
        if (c != '\\') {
            const char* start = m_p;
            while (m_p < m_end && *m_p != '\\' && *m_p != '{' && *m_p != '}' && *m_p != '\r' && *m_p != '\n')
                ++m_p;
            if (m_fallback > 0) {
                const auto passed = std::min<std::ptrdiff_t>(m_fallback, m_p - start);
                start += passed;
                m_fallback -= int(passed);
            }
            if (start == m_p)
                continue;
            return {.kind = Token::Text, .text = QByteArrayView(start, m_p - start)};
        }
        // A lone backslash at the very end has nothing to escape and is dropped.
        if (m_p + 1 == m_end) {
            m_p = m_end;
            break;
        }
        const char n = m_p[1];
        if (n == '\\' || n == '{' || n == '}') {
            m_p += 2;
            return {.kind = Token::Text, .text = QByteArrayView(m_p - 1, 1)};
        }
        if (n == '\'') {
            const char byte = escapedByte(m_p + 2, m_end);
            m_p = std::min(m_p + 4, m_end);
            if (m_fallback > 0) {
                --m_fallback;
                continue;
            }
            return {.kind = Token::Text, .text = QByteArrayView(&kBytes[static_cast<unsigned char>(byte)], 1)};
        }
        if (!isLetter(n)) {
            m_p += 2;
            return {.kind = Token::Symbol, .symbol = n};
        }
        return controlWord();
    }
    return {};
}

// A control word: letters, an optional number (a '-' and digits), and the one
// space that ends it, which is not text.
Token Tokenizer::controlWord()
{
    const char* start = ++m_p;
    while (m_p < m_end && isLetter(*m_p))
        ++m_p;
    Token t{.kind = Token::Word, .word = std::string_view(start, std::size_t(m_p - start))};
    const char* number = m_p;
    if (m_p < m_end && (*m_p == '-' || isDigit(*m_p))) {
        ++m_p;
        while (m_p < m_end && isDigit(*m_p))
            ++m_p;
        t.hasParam = true;
        std::from_chars(number, m_p, t.param);   // leaves 0 on a bare '-' or a number out of range
    }
    if (m_p < m_end && *m_p == ' ')
        ++m_p;
    if (t.word == "uc") {
        // Holds until this group closes; groups opened inside it start with a copy.
        m_unicodeSkip.back() = t.hasParam ? t.param : 1;
    } else if (t.word == "u" && t.hasParam) {
        m_fallback = m_unicodeSkip.back();
        // RTF writes units above 32767 as negative numbers: -10179 + 65536 = 55357, the first half
        // of a surrogate pair. The second half comes as a token of its own.
        return {.kind = Token::Unicode, .unit = char16_t(t.param < 0 ? t.param + 65536 : t.param)};
    }
    return t;
}

} // namespace reporting::rtf

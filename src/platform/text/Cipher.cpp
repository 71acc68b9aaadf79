/*
 * Turns text into a chain of two-character hexadecimal values and back, under a repeating key.
 * CryptText checks its arguments, then encipher or decipher walks the text from the left with a
 * fresh KeyCycle. Each step needs the cipher value before it, so neither can start midway.
 */
#include "platform/text/Cipher.h"

#include <stdexcept>

#include "platform/text/Ansi.h"

namespace text {
namespace {

constexpr int kStart = 91;      // "5B"

QString twoPositionHex(int value)
{
    return QString::number(value, 16).toUpper().rightJustified(2, u' ');
}

// The hexadecimal value of up to two characters, blanks ignored; reading stops at
// the first character that is not a hexadecimal digit.
int hexValue(const QString& pair)
{
    int value = 0;
    for (const QChar c : pair) {
        if (c == u' ')
            continue;
        const char16_t u = c.unicode();
        const int digit = u >= '0' && u <= '9' ? u - '0'
                        : u >= 'A' && u <= 'F' ? u - 'A' + 10
                        : u >= 'a' && u <= 'f' ? u - 'a' + 10
                        : -1;
        if (digit < 0)
            break;
        value = value * 16 + digit;
    }
    return value;
}

// The key's letters are used one after another and then again from the first.
class KeyCycle {
public:
    explicit KeyCycle(const QString& key) : m_key(key) {}
    int next()
    {
        // One-based: a three-letter key gives 1, 2, 3, 1. The key must not be empty, which
        // CryptText ensures.
        m_k = m_k < m_key.size() ? m_k + 1 : 1;
        return ansiCode(m_key[m_k - 1]);
    }

private:
    const QString& m_key;
    qsizetype m_k = 0;
};

QString encipher(const QString& key, const QString& text)
{
    KeyCycle k(key);
    QString out = twoPositionHex(kStart);
    int prev = kStart;
    for (const QChar c : text) {
        // With key "A" (65), a first "B" (66) gives 66 + 91 = 157, then 157 ^ 65 = 220, written
        // "DC".
        int v = (ansiCode(c) + prev) % 255;
        v ^= k.next();
        out += twoPositionHex(v);
        prev = v;
    }
    return out;
}

QString decipher(const QString& key, const QString& text)
{
    KeyCycle k(key);
    QString out;
    int prev = hexValue(text.left(2));
    for (qsizetype j = 2; j < text.size(); j += 2) {
        const int x = hexValue(text.mid(j, 2));
        int y = x ^ k.next();
        // Undoes the sum modulo 255: after 91, 157 gives 66, but 36 has wrapped and gives 36 + 255
        // - 91 = 200.
        y = y <= prev ? y + 255 - prev : y - prev;
        out += ansiChar(y);
        prev = x;
    }
    return out;
}

} // namespace

QString CryptText(const QString& mode, const QString& key, const QString& text)
{
    if (mode != u"E" && mode != u"D")
        return {};
    // Checked after the mode, so an unknown mode returns empty without throwing.
    if (key.isEmpty())
        throw std::invalid_argument("CryptText: empty key");
    return mode == u"E" ? encipher(key, text) : decipher(key, text);
}

} // namespace text

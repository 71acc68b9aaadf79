/*
 * Pins down the text cipher and the Windows-1252 mapping it is tested with. Fixed pairs are
 * checked in both directions, then a round trip over the codes 1 to 255 with keys of different
 * lengths. The remaining tests cover modes, the missing key and the character mapping alone.
 */
#include "platform/text/Cipher.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "platform/text/Ansi.h"
#include "Printers.h"

namespace {

// The expected ciphers below hold for this key only. Its thirteen characters are also what the
// cases around the thirteenth and fourteenth letter count on.
const QString kKey = QStringLiteral("WQZMNLYPDXCGT");

TEST(CryptText, EnciphersCharacterForCharacter)
{
    // Each cipher starts with the same two characters and adds two for every character of the
    // text, so 1234 gives 2 + 8 = 10. A value of one hex digit is padded with a blank, which is
    // therefore part of the cipher and must not be trimmed.
    const struct { const char* why; QString plain; const char* cipher; } cases[] = {
        {"empty text", QString(), "5B"},
        {"digits", QStringLiteral("1234"), "5BDB5FC8B1"},
        {"one-digit values led by a blank", QStringLiteral("EX"), "5BF7 1"},
        {"blank in the text", QStringLiteral("pass word"), "5B9CAC7AA08E4AE0 323"},
        {"thirteen characters, the whole key", QStringLiteral("ABCDEFGHIJKLM"), "5BCB5FF870FB E C 4 9 B152627"},
        {"fourteenth character takes the key's first letter", QStringLiteral("ABCDEFGHIJKLMN"),
         "5BCB5FF870FB E C 4 9 B15262722"},
        {"N tilde is code 209", QStringLiteral(u"Ñ"), "5B7A"},
        {"euro sign is code 128", QStringLiteral(u"€"), "5B8C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(text::CryptText("E", kKey, c.plain), c.cipher);
        EXPECT_EQ(text::CryptText("D", kKey, c.cipher), c.plain);
    }
}

TEST(CryptText, RoundTripsEveryCodeFromOneTo255)
{
    QString all;
    for (int code = 1; code <= 255; ++code)
        all += text::ansiChar(code);
    // A key of one character is reused at every position, and the last key has characters outside
    // ASCII.
    for (const QString& key : {kKey, QStringLiteral("K"), QStringLiteral(u"ÑÿZ")}) {
        SCOPED_TRACE(key.toStdString());
        const QString cipher = text::CryptText("E", key, all);
        EXPECT_EQ(cipher.size(), 2 + 2 * all.size());
        EXPECT_EQ(text::CryptText("D", key, cipher), all);
    }
}

TEST(CryptText, ComparesTheModeExactlyAndNeedsAKey)
{
    // An unknown mode gives an empty text, whereas an empty key throws. Decoding 5B is also empty,
    // but as a valid result: it is the cipher of the empty text.
    EXPECT_EQ(text::CryptText("e", kKey, "1234"), "");
    EXPECT_EQ(text::CryptText("X", kKey, "1234"), "");
    EXPECT_EQ(text::CryptText("", kKey, "1234"), "");
    EXPECT_EQ(text::CryptText("D", kKey, "5B"), "");
    EXPECT_THROW(text::CryptText("E", QString(), "1234"), std::invalid_argument);
    EXPECT_THROW(text::CryptText("D", QString(), "5BDB"), std::invalid_argument);
}

TEST(Ansi, MapsWindows1252BothWays)
{
    EXPECT_EQ(text::ansiCode(u'A'), 65);
    EXPECT_EQ(text::ansiCode(u'Ñ'), 209);
    EXPECT_EQ(text::ansiCode(u'€'), 128);
    EXPECT_EQ(text::ansiCode(QChar(0x0178)), 159);     // Ÿ
    EXPECT_EQ(text::ansiCode(QChar(0x4E2D)), '?');     // not in the code page
    // Includes the few codes that Windows-1252 leaves unassigned; they too must come back as
    // themselves.
    for (int code = 0; code <= 255; ++code)
        EXPECT_EQ(text::ansiCode(text::ansiChar(code)), code) << code;
}

} // namespace

/*
 * Exercises the RTF reader at two levels. Raw RTF goes through the tokenizer, whose tokens are
 * drained up to the end token and printed on one line, so that a case is just an input string and
 * the expected line. The last test goes one level up and compares the HTML made from a whole
 * document, where skipped destinations matter. The tokenizer itself skips no destination: a marked
 * group still yields its words and text.
 */
#include "platform/reporting/RichText.h"
#include "platform/reporting/RtfTokens.h"

#include <QStringList>

#include <gtest/gtest.h>

using reporting::rtf::Token;
using reporting::rtf::Tokenizer;

namespace {

// The tokens of a text in one line: { } \word \word24 \* "text" U+20AC, with
// bytes outside printable ASCII as \xhh.
std::string tokens(QByteArrayView rtf)
{
    QStringList out;
    Tokenizer reader(rtf);
    for (Token t = reader.next(); t.kind != Token::End; t = reader.next()) {
        switch (t.kind) {
        case Token::GroupOpen:
            out << QStringLiteral("{");
            break;
        case Token::GroupClose:
            out << QStringLiteral("}");
            break;
        case Token::Word:
            // The number is printed only when the word carried one, which keeps \b and \b0 apart
            // in the expected lines. The word is passed with its length, so no terminating zero is
            // relied on.
            out << QLatin1Char('\\') + QString::fromLatin1(t.word.data(), qsizetype(t.word.size()))
                       + (t.hasParam ? QString::number(t.param) : QString());
            break;
        case Token::Symbol:
            out << QStringLiteral("\\") + QLatin1Char(t.symbol);
            break;
        case Token::Text: {
            QString s = QStringLiteral("\"");
            // Where char is signed, a byte such as 0xE9 is negative and fails the first
            // comparison; where it is unsigned, it fails the second. The cast to unsigned char
            // then prints e9 rather than a negative number.
            for (const char c : t.text)
                s += c >= ' ' && c <= '~' ? QString(QLatin1Char(c))
                                          : QStringLiteral("\\x%1").arg(int(static_cast<unsigned char>(c)), 2, 16, QLatin1Char('0'));
            out << s + QLatin1Char('"');
            break;
        }
        case Token::Unicode:
            out << QStringLiteral("U+%1").arg(int(t.unit), 4, 16, QLatin1Char('0')).toUpper();
            break;
        // The loop condition stops before this case is reached; it is here so that the switch
        // names each kind.
        case Token::End:
            break;
        }
    }
    return out.join(QLatin1Char(' ')).toStdString();
}

struct TokenCase {
    const char* why;
    const char* rtf;
    const char* tokens;
};

void expectTokens(const std::initializer_list<TokenCase>& cases)
{
    for (const auto& c : cases) {
        // The trace carries both the reason and the input, since all cases fail on the same source
        // line.
        SCOPED_TRACE(std::string(c.why) + ": " + c.rtf);
        EXPECT_EQ(tokens(c.rtf), c.tokens);
    }
}

} // namespace

TEST(RtfTokensTest, GroupsNestAndAStrayCloseReadsOn)
{
    expectTokens({
        {"nested groups", R"({\rtf1{\b bold}{\i{\ul deep}}})", R"({ \rtf1 { \b "bold" } { \i { \ul "deep" } } })"},
        {"a close without its open", R"(}a{b)", R"(} "a" { "b")"},
        {"a group left open at the end", R"({{a)", R"({ { "a")"},
        {"line breaks of the file are not text", "one\r\ntwo\n{x\r}", R"("one" "two" { "x" })"},
    });
}

TEST(RtfTokensTest, ControlWordsEndAtASpaceADigitRunOrADelimiter)
{
    // One space after a word belongs to the word, so of two spaces the second stays as text. Any
    // other character that ends a word is read again as what it is: in \fs24x the number is 24 and
    // the x begins a text.
    expectTokens({
        {"the space is the word's own", R"(\par text)", R"(\par "text")"},
        {"only one space is", R"(\par  two)", R"(\par " two")"},
        {"a number ends at a letter", R"(\fs24x)", R"(\fs24 "x")"},
        {"a negative number", R"(\li-360;)", R"(\li-360 ";")"},
        {"words back to back", R"(\ansicpg1252\deff0\b0\i\par;)", R"(\ansicpg1252 \deff0 \b0 \i \par ";")"},
        {"a line break ends a word and is no text", "\\par\r\nnext", R"(\par "next")"},
        {"a brace ends a word", R"(\tab{\b}x)", R"(\tab { \b } "x")"},
        {"a number past int is 0", R"(\cellx99999999999 x)", R"(\cellx0 "x")"},
    });
}

TEST(RtfTokensTest, SymbolsEscapesAndDestinations)
{
    expectTokens({
        {"escaped braces and backslash are text", R"(\{\}\\)", R"("{" "}" "\")"},
        {"symbols", R"(a\~b\-c\_d)", R"("a" \~ "b" \- "c" \_ "d")"},
        {"a destination marked to skip", R"({\*\generator Riched20;})", R"({ \* \generator "Riched20;" })"},
        {"a backslash at the very end", R"(x\)", R"("x")"},
    });
}

TEST(RtfTokensTest, HexEscapesAreBytesOfTheCodePage)
{
    // An escape takes exactly two hex digits, so \'2c5 is the byte 2C, a comma, followed by the
    // text 5. The bytes are still undecoded here, and each escape is a text token of its own.
    expectTokens({
        {"lower and upper case", R"(caf\'e9 \'C9\'80)", R"("caf" "\xe9" " " "\xc9" "\x80")"},
        {"a digit after the escape is text", R"(\'2c5)", R"("," "5")"},
    });
}

TEST(RtfTokensTest, UnicodeCharactersPassOverTheirFallback)
{
    expectTokens({
        {"one fallback character", R"(\u8364?x)", R"(U+20AC "x")"},
        {"the space ends the word, the '?' is the fallback", R"(\u8364 ?x)", R"(U+20AC "x")"},
        {"a negative number is a code unit above 32767", R"(\u-3913?)", R"(U+F0B7)"},
        {"the fallback is a hex escape", R"(\u8364\'80x)", R"(U+20AC "x")"},
        {"\\uc2 passes over two", R"(\uc2\u8364\'80\'80x)", R"(\uc2 U+20AC "x")"},
        {"\\uc0 passes over none", R"(\uc0\u8364x)", R"(\uc0 U+20AC "x")"},
        {"\\ucN holds in its group only", R"({\uc2 }}\u8364?x)", R"({ \uc2 } } U+20AC "x")"},
        {"\\u without a number is a plain word", R"(\u x)", R"(\u "x")"},
    });
}

// A hard space is text only where text is: not in a destination that is skipped.
TEST(RichTextTest, HardSpaceShowsOnlyInTheText)
{
    const struct {
        const char* why;
        const char* rtf;
        QString html;
    } cases[] = {
        {"in the text", R"({\rtf1 A\~B})", QStringLiteral("A\u00A0B")},
        {"in the document's title", R"({\rtf1{\info{\title Dr.\~Cruz}}Text})", QStringLiteral("Text")},
        {"in a destination marked to skip", R"({\rtf1{\*\company North\~Wing}Text})", QStringLiteral("Text")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The hard space is expected as the character itself, not as an HTML entity.
        EXPECT_EQ(reporting::richTextHtml(QByteArray(c.rtf)), c.html);
    }
}

#pragma once
#include <QByteArrayView>

#include <string_view>
#include <vector>

namespace reporting::rtf {

/// One step through rich text (RTF). Views point into the text being read (or
/// into static storage for a decoded \\'hh), so they stay valid as long as it.
struct Token {
    enum Kind {
        End,          ///< the text is read
        GroupOpen,    ///< '{'
        GroupClose,   ///< '}', also one without its '{'
        Word,         ///< a control word: \\par, \\fs24, \\b0
        Symbol,       ///< a control symbol: \\*, \\~, \\-, \\_ ...
        Text,         ///< bytes of the document's code page
        Unicode,      ///< \\uN, its fallback characters already passed over
    };
    Kind kind = End;
    std::string_view word{}; ///< Word: its letters
    bool hasParam = false;   ///< Word: a number follows the letters
    int param = 0;           ///< Word: that number; 0 without one, or out of range
    char symbol = 0;         ///< Symbol: the character after the backslash
    QByteArrayView text{};   ///< Text: a run without line breaks, a \\'hh byte or an escaped \\\\ \\{ \\}
    char16_t unit = 0;       ///< Unicode: the UTF-16 code unit
};

/// Reads rich text forward, a token at a time. Line breaks of the file are not
/// text and are left out. The \\ucN in force is kept per group, and the N
/// characters after a \\uN (bytes or \\'hh escapes) are passed over.
class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView rtf) : m_p(rtf.data()), m_end(rtf.data() + rtf.size()) {}

    Token next();

private:
    Token controlWord();

    const char* m_p;
    const char* m_end;
    int m_fallback = 0;                 // characters after \uN still to pass over
    std::vector<int> m_unicodeSkip{1};  // \ucN per open group
};

} // namespace reporting::rtf

/*
 * Turns a value stored as RTF into HTML for printing, or into plain words. The reader pulls one
 * token at a time from the tokenizer and keeps a stack with the character style of each open
 * group. Plain bytes wait in a buffer until a style change, a group's end or a special character
 * needs them decoded; then they go into the HTML as runs, where neighbouring text of one style
 * shares a span. The plain form is made from the HTML, so both leave out the same parts of the
 * RTF.
 */
#include "RichText.h"

#include <QStringDecoder>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "platform/reporting/RtfTokens.h"

namespace reporting {

namespace {

// The style in force in one group. An opening brace copies it, so the inner group starts with the
// outer style, and the closing brace drops the copy, which brings the outer style back.
struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;     // 0: the report's own size
    bool skip = false;      // a destination that is not text (font table, pictures ...)
};

// Made for one pass over one text: run() adds to m_html and does not reset it. The bytes are held
// by reference, so they have to outlive the call.
class RtfReader {
public:
    explicit RtfReader(const QByteArray& rtf) : m_rtf(rtf) {}

    QString run()
    {
        std::vector<CharState> stack{CharState{}};
        rtf::Tokenizer tokens(m_rtf);
        for (rtf::Token t = tokens.next(); t.kind != rtf::Token::End; t = tokens.next()) {
            CharState& st = stack.back();
            switch (t.kind) {
            case rtf::Token::GroupOpen:
                stack.push_back(st);
                break;
            case rtf::Token::GroupClose:
                // The group's text keeps the group's style: "{\\b bold}" ends bold.
                flushBytes(st);
                // The bottom state stays even when the text has more closing braces than opening
                // ones, because stack.back() is read for each token.
                if (stack.size() > 1)
                    stack.pop_back();
                break;
            case rtf::Token::Text:
                // The bytes are only gathered here. They take the style in force when they are
                // flushed, so each change of style in control() flushes first.
                if (!st.skip)
                    m_bytes += t.text;
                break;
            case rtf::Token::Unicode:
                if (!st.skip)
                    text(st, QString(QChar(t.unit)));
                break;
            case rtf::Token::Symbol:
                if (t.symbol == '*')        // "{\*\destination ...}" is never text
                    st.skip = true;
                else if (t.symbol == '~' && !st.skip)
                    text(st, QStringLiteral("\u00A0"));
                break;
            case rtf::Token::Word:
                control(st, t.word, t.hasParam, t.param);
                break;
            case rtf::Token::End:
                break;
            }
        }
        // Bytes after the last flush are still waiting here, and a span may still be open.
        flushBytes(stack.back());
        closeRun();
        return m_html;
    }

private:
    void control(CharState& st, std::string_view w, bool hasParam, int param)
    {
        static constexpr std::array<std::string_view, 15> destinations = {
            "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "footer", "footnote",
            "listtable", "listoverridetable", "rsidtbl", "generator", "themedata", "latentstyles"};
        // The flag sits on the current group's state, so it covers the groups nested in it too and
        // ends with its closing brace.
        if (std::find(destinations.begin(), destinations.end(), w) != destinations.end()) {
            st.skip = true;
            return;
        }
        if (st.skip)
            return;
        if (w == "par" || w == "sect" || w == "line") {
            text(st, QStringLiteral("\n"));
        } else if (w == "tab") {
            text(st, QStringLiteral("\t"));
        } else if (w == "b") {
            // Flushed before the change, or the bytes read so far would take the new style as
            // well. A bare \b or \b1 switches bold on, \b0 switches it off.
            flushBytes(st);
            st.bold = !hasParam || param != 0;
        } else if (w == "i") {
            flushBytes(st);
            st.italic = !hasParam || param != 0;
        } else if (w == "ul") {
            flushBytes(st);
            st.underline = !hasParam || param != 0;
        } else if (w == "ulnone") {
            flushBytes(st);
            st.underline = false;
        } else if (w == "fs") {
            flushBytes(st);
            st.halfPoints = hasParam ? param : 1;
        } else if (w == "plain") {
            flushBytes(st);
            st.bold = st.italic = st.underline = false;
            st.halfPoints = 0;
        } else if (w == "emdash") {
            text(st, QStringLiteral("\u2014"));
        } else if (w == "endash") {
            text(st, QStringLiteral("\u2013"));
        } else if (w == "bullet") {
            text(st, QStringLiteral("\u2022"));
        } else if (w == "lquote" || w == "rquote") {
            text(st, QStringLiteral("'"));
        } else if (w == "ldblquote" || w == "rdblquote") {
            text(st, QStringLiteral("\""));
        }
    }

    // Bytes of the document's code page are decoded when the format changes.
    void flushBytes(const CharState& st)
    {
        if (m_bytes.isEmpty())
            return;
        QStringDecoder latin1(QStringDecoder::Latin1);
        const QString t = latin1(m_bytes);
        m_bytes.clear();
        text(st, t);
    }

    void text(const CharState& st, const QString& t)
    {
        // Bytes still waiting stood before t in the document, so they are written first. The
        // buffer is emptied before the inner call, which therefore does not come back into this
        // branch.
        if (!m_bytes.isEmpty()) {
            QStringDecoder latin1(QStringDecoder::Latin1);
            const QString before = latin1(m_bytes);
            m_bytes.clear();
            text(st, before);
        }
        const QString style = styleOf(st);
        // Spans change only where the style string changes. Text without a style stands outside a
        // span, which is why closeRun() writes an end tag only for a style that is not empty.
        if (style != m_runStyle) {
            closeRun();
            if (!style.isEmpty())
                m_html += QStringLiteral("<span style=\"%1\">").arg(style);
            m_runStyle = style;
        }
        // Escaped first, since the tags and entities put in below would otherwise be escaped too.
        QString escaped = t.toHtmlEscaped();
        escaped.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        escaped.replace(QLatin1Char('\t'), QLatin1String("&nbsp;&nbsp;&nbsp;&nbsp;"));
        m_html += escaped;
    }

    void closeRun()
    {
        if (!m_runStyle.isEmpty())
            m_html += QLatin1String("</span>");
        m_runStyle.clear();
    }

    static QString styleOf(const CharState& st)
    {
        QString s;
        if (st.bold)
            s += QLatin1String("font-weight:bold;");
        if (st.italic)
            s += QLatin1String("font-style:italic;");
        if (st.underline)
            s += QLatin1String("text-decoration:underline;");
        // RTF counts font sizes in half points: \fs21 gives 21 / 2.0 = 10.5pt.
        if (st.halfPoints > 0)
            s += QStringLiteral("font-size:%1pt;").arg(st.halfPoints / 2.0);
        return s;
    }

    const QByteArray& m_rtf;
    QByteArray m_bytes;
    QString m_html;
    QString m_runStyle;
};

} // namespace

QString richTextHtml(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QByteArray bytes = value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
    // White space before the opening brace does not count, and the reader gets the trimmed bytes.
    // What does not start this way is escaped as it stands, with both kinds of line end made into
    // breaks.
    if (!bytes.trimmed().startsWith("{\\rtf")) {
        QString out = value.toString().toHtmlEscaped();
        out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
        return out;
    }
    QString html = RtfReader(bytes.trimmed()).run();
    // The last paragraph mark ends the text; it opens no new line.
    while (html.endsWith(QLatin1String("<br/>")))
        html.chop(5);
    return html;
}

QString richTextPlain(const QVariant& value)
{
    QTextDocument document;
    document.setHtml(richTextHtml(value));
    return document.toPlainText().trimmed();
}

} // namespace reporting

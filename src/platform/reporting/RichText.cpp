#include "RichText.h"

#include <QStringDecoder>
#include <QTextDocument>

#include <cctype>

#include <vector>

namespace reporting {

namespace {

struct CharState {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;     // 0: the report's own size
    bool skip = false;      // a destination that is not text (font table, pictures ...)
    int unicodeSkip = 1;    // characters after \uN that stand in for it
};

class RtfReader {
public:
    explicit RtfReader(const QByteArray& rtf) : m_rtf(rtf) {}

    QString run()
    {
        std::vector<CharState> stack{CharState{}};
        int pendingSkip = 0;
        for (qsizetype i = 0; i < m_rtf.size();) {
            const char c = m_rtf.at(i);
            CharState& st = stack.back();
            if (c == '{') {
                stack.push_back(st);
                ++i;
                // "{\*\destination ...}" is never text.
                if (m_rtf.mid(i, 2) == "\\*")
                    stack.back().skip = true;
                continue;
            }
            if (c == '}') {
                // The group's text keeps the group's style: "{\\b bold}" ends bold.
                flushBytes(st);
                if (stack.size() > 1)
                    stack.pop_back();
                ++i;
                continue;
            }
            if (c == '\r' || c == '\n') {
                ++i;
                continue;
            }
            if (c != '\\') {
                if (pendingSkip > 0) {
                    --pendingSkip;
                } else if (!st.skip) {
                    m_bytes += c;
                }
                ++i;
                continue;
            }
            // A control word or symbol.
            ++i;
            if (i >= m_rtf.size())
                break;
            const char n = m_rtf.at(i);
            if (n == '\\' || n == '{' || n == '}') {
                if (!st.skip)
                    m_bytes += n;
                ++i;
                continue;
            }
            if (n == '\'') {
                const int v = m_rtf.mid(i + 1, 2).toInt(nullptr, 16);
                if (pendingSkip > 0)
                    --pendingSkip;
                else if (!st.skip)
                    m_bytes += char(v);
                i += 3;
                continue;
            }
            if (n == '~') { text(st, QStringLiteral("\u00A0")); ++i; continue; }
            if (n == '-' || n == '_') { ++i; continue; }
            if (n == '*') { st.skip = true; ++i; continue; }
            if (!std::isalpha(static_cast<unsigned char>(n))) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < m_rtf.size() && std::isalpha(static_cast<unsigned char>(m_rtf.at(j))))
                ++j;
            const QByteArray word = m_rtf.mid(i, j - i);
            qsizetype k = j;
            if (k < m_rtf.size() && (m_rtf.at(k) == '-' || std::isdigit(static_cast<unsigned char>(m_rtf.at(k))))) {
                ++k;
                while (k < m_rtf.size() && std::isdigit(static_cast<unsigned char>(m_rtf.at(k))))
                    ++k;
            }
            const bool hasParam = k > j;
            const int param = hasParam ? m_rtf.mid(j, k - j).toInt() : 1;
            if (k < m_rtf.size() && m_rtf.at(k) == ' ')
                ++k;
            i = k;
            control(stack, word, hasParam, param, pendingSkip);
        }
        flushBytes(stack.back());
        closeRun();
        return m_html;
    }

private:
    void control(std::vector<CharState>& stack, const QByteArray& w, bool hasParam, int param, int& pendingSkip)
    {
        CharState& st = stack.back();
        static const QByteArrayList destinations = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "object",
                                                    "header", "footer", "footnote", "listtable", "listoverridetable",
                                                    "rsidtbl", "generator", "themedata", "latentstyles"};
        if (destinations.contains(w)) {
            st.skip = true;
            return;
        }
        if (st.skip)
            return;
        if (w == "par" || w == "sect") {
            text(st, QStringLiteral("\n"));
        } else if (w == "line") {
            text(st, QStringLiteral("\n"));
        } else if (w == "tab") {
            text(st, QStringLiteral("\t"));
        } else if (w == "b") {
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
            st.halfPoints = param;
        } else if (w == "plain") {
            flushBytes(st);
            st.bold = st.italic = st.underline = false;
            st.halfPoints = 0;
        } else if (w == "uc") {
            st.unicodeSkip = param;
        } else if (w == "u") {
            text(st, QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            pendingSkip = st.unicodeSkip;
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
        if (!m_bytes.isEmpty()) {
            QStringDecoder latin1(QStringDecoder::Latin1);
            const QString before = latin1(m_bytes);
            m_bytes.clear();
            text(st, before);
        }
        const QString style = styleOf(st);
        if (style != m_runStyle) {
            closeRun();
            if (!style.isEmpty())
                m_html += QStringLiteral("<span style=\"%1\">").arg(style);
            m_runStyle = style;
        }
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

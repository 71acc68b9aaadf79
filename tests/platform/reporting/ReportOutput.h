#pragma once
// Reading back what a report wrote: the text of a PDF's pages (poppler's
// pdftotext), the parts of a spreadsheet file (unzip), a file's bytes.
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>
#include <string_view>

#include "platform/reporting/RtfTokens.h"

namespace reporttest {

/// An amount as every paper prints it ("#,##0.00": 17,343.25), whatever the
/// workstation's language writes.
inline QString paperAmount(double value)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(value, 'f', 2);
}

inline QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(program, QString::fromLocal8Bit(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// The text of each page, laid out in lines as on paper.
inline QStringList pdfPages(const QString& file)
{
    QStringList pages = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")})
                            .split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

/// The lines of a page with runs of blanks shrunk to one, so that checks do not
/// depend on column widths.
inline QStringList lines(const QString& page)
{
    QStringList out;
    for (QString l : page.split(QLatin1Char('\n'))) {
        l = l.simplified();
        if (!l.isEmpty())
            out << l;
    }
    return out;
}

inline bool hasLine(const QString& page, const QString& line)
{
    return lines(page).contains(line);
}

/// The text of a rich-text file as a reader sees it, page header and footer
/// included: a line per paragraph, table cell or row, a no-break space (\\~) as
/// one; control words, fonts, colours and pictures left out.
inline QStringList rtfLines(const QByteArray& rtf)
{
    using reporting::rtf::Token;
    QStringList out;
    QString line;
    QByteArray bytes;   // the document's code page, decoded at each line's end
    const auto flush = [&] {
        line += QString::fromLatin1(bytes);
        bytes.clear();
    };
    const auto endLine = [&] {
        flush();
        if (!line.simplified().isEmpty())
            out << line.simplified();
        line.clear();
    };
    QList<bool> skipping{false};
    const auto controlWord = [&](std::string_view word) {
        if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict")
            skipping.last() = true;
        else if (skipping.last())
            return;
        else if (word == "par" || word == "cell" || word == "row" || word == "line" || word == "sect")
            endLine();
        else if (word == "tab")
            bytes += ' ';
    };
    reporting::rtf::Tokenizer tokens(rtf);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        switch (t.kind) {
        case Token::GroupOpen:
            skipping << skipping.last();
            break;
        case Token::GroupClose:
            if (skipping.size() > 1)
                skipping.removeLast();
            break;
        case Token::Text:
            if (!skipping.last())
                bytes += t.text;
            break;
        case Token::Unicode:
            if (!skipping.last()) {
                flush();
                line += QChar(t.unit);
            }
            break;
        case Token::Symbol:
            if (t.symbol == '*') {
                skipping.last() = true;
            } else if (t.symbol == '~' && !skipping.last()) {
                flush();
                line += QChar(QChar::Nbsp);
            }
            break;
        case Token::Word:
            controlWord(t.word);
            break;
        case Token::End:
            break;
        }
    }
    endLine();
    return out;
}

/// A table row of a rich-text file as a word processor lays it out: the room it
/// keeps inside each side of a cell (\\trgaph), where its cells' edges stand
/// (\\trleft, \\cellx, in twips), and each cell's text (lines joined by '\\n') in
/// the font size (points) and weight it is set in, and the width of its pictures;
/// whether a page starts before it (a paragraph that starts one, \\pagebb, or a
/// page break, \\page, since the row before).
struct RtfCell {
    QString text;
    double points = 12;
    bool bold = false;
    int pictureTwips = 0;
};
struct RtfRow {
    int gap = 0;
    int left = 0;
    QList<int> edges;
    QList<RtfCell> cells;
    bool pageStart = false;
};

/// The table rows of a rich-text file, its page header's and footer's first.
inline QList<RtfRow> rtfRows(const QByteArray& rtf)
{
    using reporting::rtf::Token;
    struct State {
        bool skip = false;
        bool picture = false;
        double points = 12;
        bool bold = false;
    };
    QList<RtfRow> rows;
    RtfRow def;        // the row being defined by \\trowd ... \\cellx
    RtfRow current;    // the row whose cells are being read
    RtfCell cell;
    bool inTable = false;
    bool newPage = false;   // a page starts before the next row
    QByteArray bytes;
    const auto flush = [&] {
        cell.text += QString::fromLatin1(bytes);
        bytes.clear();
    };
    QList<State> stack{State{}};
    const auto controlWord = [&](const Token& t) {
        State& st = stack.last();
        const std::string_view word = t.word;
        if (word == "pict") {
            st.picture = !st.skip;   // a picture of the page header is none of the body's
            st.skip = true;
        } else if (st.picture && word == "picwgoal") {
            if (inTable)   // a picture of a paragraph (a chart) is no cell's
                cell.pictureTwips = std::max(cell.pictureTwips, t.param);
        } else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info") {
            st.skip = true;
        } else if (st.skip) {
            return;
        } else if (word == "page" || word == "pagebb") {
            newPage = true;
        } else if (word == "trowd") {
            def = RtfRow();
        } else if (word == "trgaph") {
            def.gap = t.param;
        } else if (word == "trleft") {
            def.left = t.param;
        } else if (word == "cellx") {
            def.edges << t.param;
        } else if (word == "intbl") {
            if (!inTable) {
                inTable = true;
                current = def;
                current.cells.clear();
                current.pageStart = std::exchange(newPage, false);
            }
        } else if (word == "plain") {
            flush();
            st.points = 12;
            st.bold = false;
        } else if (word == "fs") {
            flush();
            st.points = t.param / 2.0;
            cell.points = st.points;
        } else if (word == "b") {
            flush();
            st.bold = !t.hasParam || t.param != 0;
            cell.bold = st.bold;
        } else if (!inTable) {
            return;
        } else if (word == "cell") {
            flush();
            current.cells << cell;
            cell = RtfCell();
        } else if (word == "row") {
            rows << current;
            inTable = false;
        } else if (word == "line") {
            flush();
            cell.text += QLatin1Char('\n');
        } else if (word == "tab") {
            bytes += ' ';
        }
    };
    reporting::rtf::Tokenizer tokens(rtf);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        const bool inText = !stack.last().skip && inTable;
        switch (t.kind) {
        case Token::GroupOpen:
            stack << stack.last();
            break;
        case Token::GroupClose:
            flush();
            if (stack.size() > 1)
                stack.removeLast();
            break;
        case Token::Text:
            if (inText)
                bytes += t.text;
            break;
        case Token::Unicode:
            if (inText) {
                flush();
                cell.text += QChar(t.unit);
            }
            break;
        case Token::Symbol:
            if (t.symbol == '*') {
                stack.last().skip = true;
            } else if (t.symbol == '~') {
                flush();
                if (inText)
                    cell.text += QChar(QChar::Nbsp);
            }
            break;
        case Token::Word:
            controlWord(t);
            break;
        case Token::End:
            break;
        }
    }
    return rows;
}

/// A picture of a rich-text file (\\pict): its kind (the control word naming it,
/// "pngblip"), its size in pixels (\\picw, \\pich) and as shown, in twips
/// (\\picwgoal, \\pichgoal), and its bytes (written in hexadecimal).
struct RtfPicture {
    QByteArray kind;
    QSize pixels;
    QSize twips;
    QByteArray data;
};

/// The pictures of a rich-text file, its page header's first.
inline QList<RtfPicture> rtfPictures(const QByteArray& rtf)
{
    using reporting::rtf::Token;
    QList<RtfPicture> out;
    int depth = 0;
    int pictureDepth = -1;   // the group of the picture being read
    RtfPicture picture;
    QByteArray hex;
    reporting::rtf::Tokenizer tokens(rtf);
    for (Token t = tokens.next(); t.kind != Token::End; t = tokens.next()) {
        if (t.kind == Token::GroupOpen) {
            ++depth;
        } else if (t.kind == Token::GroupClose) {
            if (depth-- == pictureDepth) {
                picture.data = QByteArray::fromHex(hex);
                out << picture;
                pictureDepth = -1;
            }
        } else if (t.kind == Token::Word && t.word == "pict") {
            pictureDepth = depth;
            picture = RtfPicture();
            hex.clear();
        } else if (pictureDepth < 0) {
            continue;
        } else if (t.kind == Token::Text) {
            hex += t.text.toByteArray();
        } else if (t.kind == Token::Word) {
            const std::string_view w = t.word;
            if (w == "picw") picture.pixels.setWidth(t.param);
            else if (w == "pich") picture.pixels.setHeight(t.param);
            else if (w == "picwgoal") picture.twips.setWidth(t.param);
            else if (w == "pichgoal") picture.twips.setHeight(t.param);
            else if (w.ends_with("blip")) picture.kind = QByteArray(w.data(), qsizetype(w.size()));
        }
    }
    return out;
}

inline QString zipEntry(const QString& file, const QString& entry)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), file, entry});
}

inline QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace reporttest

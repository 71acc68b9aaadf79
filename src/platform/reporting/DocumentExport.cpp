// Spreadsheet and rich-text output of a laid-out report. Both walk the same
// flattened picture of the document: paragraphs, and tables of rows and cells.
#include "PagedReport.h"

#include "ReportError.h"
#include "platform/text/Val.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <xlsxwriter.h>

#include <algorithm>
#include <list>
#include <map>

namespace reporting {

namespace {

// A picture of the report (the logo), at the size it is shown, in pixels of 96 dpi.
struct Picture {
    QImage image;
    QSizeF size;
};

struct Cell {
    QString text;
    QList<Picture> pictures;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    double pointSize = 0;
    int column = 0;
    int span = 1;
};

struct Row {
    QList<Cell> cells;
    bool header = false;
};

struct Item {
    bool isTable = false;
    // paragraph
    Cell paragraph;
    int headingLevel = 0;
    // table
    QList<Row> rows;
    QList<qreal> columnLefts;   // layout units, from the table's left
    qreal width = 0;
    qreal left = 0;
    bool bordered = false;
    int longTable = -1;      // a piece of the long list of that number
    int longMarkRow = -1;    // the row that carries the piece's mark
};

// The number of the long list whose piece mark a block carries; -1 when none.
int longTableMark(const QTextBlock& b)
{
    static const QLatin1String prefix("hemo-long-");
    for (auto it = b.begin(); !it.atEnd(); ++it)
        for (const QString& n : it.fragment().charFormat().anchorNames())
            if (n.startsWith(prefix))
                return n.mid(prefix.size()).toInt();
    return -1;
}

bool isBold(const QTextBlock& b)
{
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (!it.fragment().text().trimmed().isEmpty())
            return it.fragment().charFormat().fontWeight() >= QFont::DemiBold;
    return b.charFormat().fontWeight() >= QFont::DemiBold;
}

double pointSizeOf(const QTextBlock& b)
{
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (!it.fragment().text().trimmed().isEmpty())
            return it.fragment().charFormat().fontPointSize();
    return b.charFormat().fontPointSize();
}

// The pictures of a block, from the document's resources.
void collectPictures(const QTextBlock& b, QList<Picture>& out)
{
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (!f.isImageFormat())
            continue;
        const QTextImageFormat img = f.toImageFormat();
        const QVariant resource = b.document()->resource(QTextDocument::ImageResource, QUrl(img.name()));
        const QImage image = resource.typeId() == QMetaType::QPixmap ? resource.value<QPixmap>().toImage()
                                                                     : resource.value<QImage>();
        if (image.isNull())
            continue;
        QSizeF size(img.width() > 0 ? img.width() : image.width(), img.height() > 0 ? img.height() : image.height());
        out << Picture{image, size};
    }
}

QString blockText(const QTextBlock& b)
{
    QString t = b.text();
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.remove(QChar::ObjectReplacementCharacter);   // images
    return t;
}

// The text of a frame's content (a table cell), blocks joined by line breaks.
void collectText(QTextFrame::iterator it, QString& text, bool& bold, Qt::Alignment& align, double& size, bool& first,
                 QList<Picture>& pictures)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            collectText(f->begin(), text, bold, align, size, first, pictures);
            continue;
        }
        const QTextBlock b = it.currentBlock();
        collectPictures(b, pictures);
        const QString t = blockText(b);
        if (first && !t.trimmed().isEmpty()) {
            bold = isBold(b);
            align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            size = pointSizeOf(b);
            first = false;
        }
        if (!text.isEmpty() || !t.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + t;
    }
}

void flattenFrame(const QTextDocument& doc, QTextFrame* frame, QList<Item>& out)
{
    auto* layout = doc.documentLayout();
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        QTextFrame* child = it.currentFrame();
        if (!child) {
            const QTextBlock b = it.currentBlock();
            Item item;
            item.paragraph.text = blockText(b);
            collectPictures(b, item.paragraph.pictures);
            item.paragraph.bold = isBold(b);
            item.paragraph.align = b.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
            item.paragraph.pointSize = pointSizeOf(b);
            item.headingLevel = b.blockFormat().headingLevel();
            out << item;
            continue;
        }
        auto* table = qobject_cast<QTextTable*>(child);
        if (!table) {
            flattenFrame(doc, child, out);
            continue;
        }
        Item item;
        item.isTable = true;
        const QRectF tableRect = layout->frameBoundingRect(table);
        item.left = tableRect.left();
        item.width = tableRect.width();
        item.bordered = table->format().border() > 0;
        const int rows = table->rows(), cols = table->columns();
        // Column edges from where the cells' text starts.
        item.columnLefts.fill(-1, cols);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                if (item.columnLefts[c] >= 0)
                    continue;
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c || cell.columnSpan() != 1)
                    continue;
                item.columnLefts[c] = layout->blockBoundingRect(cell.firstCursorPosition().block()).left() - tableRect.left();
            }
        for (int c = 0; c < cols; ++c)
            if (item.columnLefts[c] < 0)
                item.columnLefts[c] = c == 0 ? 0 : item.columnLefts[c - 1] + 1;
        item.columnLefts[0] = 0;
        for (int r = 0; r < rows; ++r) {
            Row row;
            row.header = r < table->format().headerRowCount();
            for (int c = 0; c < cols; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() != r || cell.column() != c)
                    continue;
                Cell out;
                out.column = c;
                out.span = cell.columnSpan();
                bool first = true;
                collectText(cell.begin(), out.text, out.bold, out.align, out.pointSize, first, out.pictures);
                row.cells << out;
                if (item.longTable < 0 && c == 0) {
                    item.longTable = longTableMark(cell.firstCursorPosition().block());
                    item.longMarkRow = item.longTable >= 0 ? r : -1;
                }
            }
            item.rows << row;
        }
        out << item;
    }
}

// The pieces of a long list are one table again, its first row its heading.
QList<Item> flatten(const QTextDocument& doc)
{
    QList<Item> pieces;
    flattenFrame(doc, doc.rootFrame(), pieces);
    QList<Item> items;
    int lastTable = -1;
    for (Item& item : pieces) {
        if (!item.isTable && item.paragraph.text.isEmpty() && item.paragraph.pictures.isEmpty() && lastTable >= 0
            && items[lastTable].longTable >= 0)
            continue;   // the empty line between two pieces
        if (item.isTable && item.longTable >= 0 && lastTable == items.size() - 1 && lastTable >= 0
            && items[lastTable].longTable == item.longTable) {
            items[lastTable].rows += item.rows;
            continue;
        }
        if (item.isTable && item.longTable >= 0 && item.longMarkRow > 0 && !item.rows.isEmpty())
            item.rows.first().header = true;
        items << item;
        lastTable = item.isTable ? int(items.size()) - 1 : -1;
    }
    return items;
}

// Amounts and counts become numbers in the spreadsheet when the report shows
// them as numbers: right-aligned, digits with separators and a decimal point.
bool asNumber(const Cell& c, double& value, int& decimals, bool& grouped)
{
    if (!(c.align & Qt::AlignRight))
        return false;
    static const QRegularExpression re(QStringLiteral("^\\(?-?[0-9][0-9,]*(\\.[0-9]+)?\\)?$"));
    const QString t = c.text.trimmed();
    if (!re.match(t).hasMatch())
        return false;
    const bool negative = t.startsWith(QLatin1Char('('));
    QString plain = t;
    plain.remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    bool ok = false;
    value = plain.toDouble(&ok);
    if (!ok)
        return false;
    if (negative)
        value = -value;
    const int dot = int(plain.indexOf(QLatin1Char('.')));
    decimals = dot < 0 ? 0 : int(plain.size()) - dot - 1;
    grouped = t.contains(QLatin1Char(','));
    return true;
}

class Workbook {
public:
    explicit Workbook(const QString& fileName) : m_name(QFile::encodeName(fileName))
    {
        const QFileInfo folder(QFileInfo(fileName).absolutePath());
        if (!folder.isDir() || !folder.isWritable())
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written: the folder does not exist or is read-only.").arg(fileName));
        lxw_workbook_options options{};
        options.constant_memory = LXW_FALSE;
        options.tmpdir = nullptr;
        m_book = workbook_new_opt(m_name.constData(), &options);
        if (!m_book)
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written.").arg(fileName));
        m_sheet = workbook_add_worksheet(m_book, "Report");
    }
    ~Workbook()
    {
        if (m_book)
            workbook_close(m_book);   // only after a failure; the normal end is close()
    }

    void close(const QString& fileName)
    {
        const lxw_error err = workbook_close(m_book);
        m_book = nullptr;
        if (err != LXW_NO_ERROR)
            throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2")
                                  .arg(fileName, QString::fromLatin1(lxw_strerror(err))));
    }

    lxw_format* format(bool bold, double pointSize, int decimals = -1, bool grouped = false, bool wrap = false)
    {
        const QString key = QStringLiteral("%1/%2/%3/%4/%5").arg(bold).arg(pointSize).arg(decimals).arg(grouped).arg(wrap);
        auto it = m_formats.find(key);
        if (it != m_formats.end())
            return it->second;
        lxw_format* f = workbook_add_format(m_book);
        if (bold)
            format_set_bold(f);
        if (pointSize > 0)
            format_set_font_size(f, pointSize);
        if (wrap)
            format_set_text_wrap(f);
        if (decimals >= 0) {
            QString pattern = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
            if (decimals > 0)
                pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
            format_set_num_format(f, pattern.toUtf8().constData());
        }
        m_formats.emplace(key, f);
        return f;
    }

    void text(int row, int col, const QString& s, lxw_format* f)
    {
        if (s.isEmpty()) {
            if (f)
                worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(col), f);
            return;
        }
        worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(col), s.toUtf8().constData(), f);
        widen(col, s);
    }

    void number(int row, int col, double v, const QString& shown, lxw_format* f)
    {
        worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(col), v, f);
        widen(col, shown);
    }

    void merge(int row, int firstCol, int lastCol, const QString& s, lxw_format* f)
    {
        worksheet_merge_range(m_sheet, lxw_row_t(row), lxw_col_t(firstCol), lxw_row_t(row), lxw_col_t(lastCol),
                              s.toUtf8().constData(), f);
    }

    void finishColumns()
    {
        for (const auto& [col, chars] : m_widths)
            worksheet_set_column(m_sheet, lxw_col_t(col), lxw_col_t(col), std::min(60, chars + 2), nullptr);
    }

    void repeatRows(int first, int last) { worksheet_repeat_rows(m_sheet, lxw_row_t(first), lxw_row_t(last)); }

    void picture(int row, int col, const Picture& p)
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        p.image.save(&buffer, "PNG");
        m_pictures.push_back(png);   // the workbook reads it when it is closed
        lxw_image_options options{};
        options.x_scale = p.size.width() / std::max(1, p.image.width());
        options.y_scale = p.size.height() / std::max(1, p.image.height());
        options.object_position = LXW_OBJECT_DONT_MOVE_DONT_SIZE;
        worksheet_insert_image_buffer_opt(m_sheet, lxw_row_t(row), lxw_col_t(col),
                                          reinterpret_cast<const unsigned char*>(m_pictures.back().constData()),
                                          size_t(m_pictures.back().size()), &options);
        // The row is made as high as the picture.
        worksheet_set_row(m_sheet, lxw_row_t(row), std::max(15.0, p.size.height() * 0.75), nullptr);
    }

    void pageNumbers() { worksheet_set_footer(m_sheet, "&CPage &P of &N"); }

private:
    void widen(int col, const QString& s)
    {
        int longest = 0;
        for (const QString& line : s.split(QLatin1Char('\n')))
            longest = std::max(longest, int(line.size()));
        int& w = m_widths[col];
        w = std::max(w, longest);
    }

    QByteArray m_name;
    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    std::map<QString, lxw_format*> m_formats;
    std::map<int, int> m_widths;
    std::list<QByteArray> m_pictures;
};

void writeItemsToSheet(Workbook& book, const QList<Item>& items, int& row, bool& repeatSet)
{
    for (const Item& item : items) {
        if (!item.isTable) {
            const Cell& p = item.paragraph;
            for (const Picture& pic : p.pictures)
                book.picture(row, 0, pic);
            if (p.text.trimmed().isEmpty()) {
                if (!p.pictures.isEmpty())
                    ++row;
                continue;
            }
            // Long paragraphs stay in one cell; headings keep their weight and size.
            const bool bold = p.bold || item.headingLevel > 0;
            book.text(row, 0, p.text, book.format(bold, p.pointSize, -1, false, p.text.contains(QLatin1Char('\n'))));
            ++row;
            continue;
        }
        const int firstRow = row;
        int headerRows = 0;
        for (const Row& r : item.rows) {
            for (const Cell& c : r.cells) {
                for (const Picture& pic : c.pictures)
                    book.picture(row, c.column, pic);
                const bool bold = c.bold || r.header;
                double v = 0;
                int decimals = 0;
                bool grouped = false;
                if (c.span > 1) {
                    book.merge(row, c.column, c.column + c.span - 1, c.text, book.format(bold, c.pointSize));
                } else if (!r.header && asNumber(c, v, decimals, grouped)) {
                    book.number(row, c.column, v, c.text, book.format(bold, c.pointSize, decimals, grouped));
                } else {
                    book.text(row, c.column, c.text, book.format(bold, c.pointSize, -1, false, c.text.contains(QLatin1Char('\n'))));
                }
            }
            if (r.header)
                ++headerRows;
            ++row;
        }
        // The first long table's header rows repeat on every printed page.
        if (!repeatSet && headerRows > 0) {
            book.repeatRows(firstRow, firstRow + headerRows - 1);
            repeatSet = true;
        }
        ++row;   // a blank line after each table
    }
}

// --- Rich text --------------------------------------------------------------

QByteArray rtfEscape(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() + 8);
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (ch == kPageNumberMark) {
            out += "{\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}";
        } else if (ch == kPageCountMark) {
            out += "{\\field{\\*\\fldinst NUMPAGES}{\\fldrslt 1}}";
        } else if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u >= 0x20 && u < 0x80) {
            out += char(u);
        } else if (u >= 0x80) {
            out += "\\u" + QByteArray::number(int(qint16(u))) + '?';
        }
    }
    return out;
}

QByteArray rtfTwips(qreal units)
{
    return QByteArray::number(qRound(units * 1440.0 / PagedReport::kDpi));
}

// A picture as RTF holds one: PNG bytes in hexadecimal, with the size shown in twips.
QByteArray rtfPictures(const QList<Picture>& pictures)
{
    QByteArray out;
    for (const Picture& p : pictures) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        p.image.save(&buffer, "PNG");
        out += "{\\pict\\pngblip\\picw" + QByteArray::number(p.image.width()) + "\\pich" + QByteArray::number(p.image.height())
             + "\\picwgoal" + QByteArray::number(qRound(p.size.width() * 15)) + "\\pichgoal"
             + QByteArray::number(qRound(p.size.height() * 15)) + "\n" + png.toHex() + "}";
    }
    return out;
}

QByteArray rtfParagraphFormat(const Cell& c, double defaultSize, bool bold)
{
    QByteArray f = "\\plain\\f0\\fs" + QByteArray::number(qRound(2 * (c.pointSize > 0 ? c.pointSize : defaultSize)));
    if (bold)
        f += "\\b";
    if (c.align & Qt::AlignRight)
        f = "\\qr" + f;
    else if (c.align & Qt::AlignHCenter)
        f = "\\qc" + f;
    return f + ' ';
}

void writeRtfItems(QByteArray& rtf, const QList<Item>& items, double defaultSize)
{
    for (const Item& item : items) {
        if (!item.isTable) {
            const Cell& p = item.paragraph;
            const bool bold = p.bold || item.headingLevel > 0;
            rtf += "\\pard" + rtfParagraphFormat(p, defaultSize, bold) + rtfPictures(p.pictures) + rtfEscape(p.text) + "\\par\n";
            continue;
        }
        const int cols = int(item.columnLefts.size());
        auto edge = [&](int col) { return col >= cols ? item.width : item.columnLefts[col]; };
        for (const Row& r : item.rows) {
            rtf += "\\trowd\\trgaph60\\trleft" + rtfTwips(item.left);
            if (r.header)
                rtf += "\\trhdr";
            for (const Cell& c : r.cells) {
                if (item.bordered)
                    rtf += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
                rtf += "\\cellx" + rtfTwips(item.left + edge(c.column + c.span));
            }
            rtf += '\n';
            for (const Cell& c : r.cells)
                rtf += "\\pard\\intbl" + rtfParagraphFormat(c, defaultSize, c.bold || r.header) + rtfPictures(c.pictures)
                     + rtfEscape(c.text) + "\\cell\n";
            rtf += "\\row\n";
        }
        rtf += "\\pard\\plain\\f0\\fs" + QByteArray::number(qRound(2 * defaultSize)) + "\\par\n";
    }
}

} // namespace

void PagedReport::writeSpreadsheet(const QString& fileName) const
{
    Workbook book(fileName);
    int row = 0;
    bool repeatSet = false;
    if (!m_input.headerHtml.trimmed().isEmpty()) {
        const auto header = band(m_input.headerHtml);
        QList<Item> items = flatten(*header);
        // Page numbers mean nothing in a spreadsheet.
        for (Item& it : items) {
            it.paragraph.text.remove(kPageNumberMark).remove(kPageCountMark);
            for (Row& r : it.rows)
                for (Cell& c : r.cells)
                    c.text.remove(kPageNumberMark).remove(kPageCountMark);
        }
        writeItemsToSheet(book, items, row, repeatSet);
        ++row;
    }
    repeatSet = false;
    writeItemsToSheet(book, flatten(body()), row, repeatSet);
    if (m_input.headerHtml.contains(kPageNumberMark) || m_input.footerHtml.contains(kPageNumberMark))
        book.pageNumbers();
    book.finishColumns();
    book.close(fileName);
}

void PagedReport::writeRichText(const QString& fileName) const
{
    const double fontSize = m_input.fontSize;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    rtf += "{\\fonttbl{\\f0\\fswiss " + rtfEscape(m_input.fontFamily) + ";}}\n";
    rtf += "{\\colortbl;\\red0\\green0\\blue0;}\n";
    if (!m_input.title.isEmpty())
        rtf += "{\\info{\\title " + rtfEscape(m_input.title) + "}}\n";
    rtf += "\\paperw" + rtfTwips(m_page.width()) + "\\paperh" + rtfTwips(m_page.height());
    rtf += "\\margl" + rtfTwips(m_bodyRect.left()) + "\\margr" + rtfTwips(m_page.width() - m_bodyRect.right());
    rtf += "\\margt" + rtfTwips(m_bodyRect.top()) + "\\margb" + rtfTwips(m_page.height() - m_bodyRect.bottom());
    rtf += "\\headery" + rtfTwips(m_headerTop)
         + "\\footery" + rtfTwips(m_input.marginsMm.bottom() / 25.4 * kDpi);
    if (m_input.landscape)
        rtf += "\\landscape";
    rtf += "\n";
    if (!m_input.headerHtml.trimmed().isEmpty()) {
        rtf += "{\\header ";
        writeRtfItems(rtf, flatten(*band(m_input.headerHtml)), fontSize);
        rtf += "}\n";
    }
    if (!m_input.footerHtml.trimmed().isEmpty()) {
        rtf += "{\\footer ";
        writeRtfItems(rtf, flatten(*band(m_input.footerHtml)), fontSize);
        rtf += "}\n";
    }
    writeRtfItems(rtf, flatten(body()), fontSize);
    rtf += "}\n";

    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size() || !f.commit())
        throw ReportError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(fileName, f.errorString()));
}

} // namespace reporting

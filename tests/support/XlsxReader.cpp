/*
 * Opens a workbook as a zip archive and turns its XML parts into sheets of typed cells. readXlsx
 * drives the work: it checks the workbook part, maps relation ids to part names, loads the shared
 * strings and the style formats once, then passes them with a sheet's bytes to readSheet. Cells
 * point into those two lists by index, so both must keep the order of their XML elements. A
 * failure anywhere drops the sheets gathered so far and leaves its reason in the caller's error
 * string, if one was given.
 */
#include "XlsxReader.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>
#include <memory>

namespace testsupport {

namespace {

// The parts of the archive by name.
class Archive {
public:
    // The object owns the handle until its destructor, so it is passed around by reference: a copy
    // would discard the same handle a second time.
    explicit Archive(const QString& file)
    {
        int err = 0;
        m_zip = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &err);
    }
    ~Archive()
    {
        // A failed open leaves the handle null. Discarding closes the archive without writing
        // anything back.
        if (m_zip)
            zip_discard(m_zip);
    }
    bool ok() const { return m_zip != nullptr; }

    // The part's bytes; empty when the archive has none of that name.
    QByteArray part(const QString& name) const
    {
        // Callers check ok() first, because the handle goes to libzip as it is.
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(m_zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return {};
        zip_file_t* f = zip_fopen(m_zip, n.constData(), 0);
        if (!f)
            return {};
        // The buffer may start uninitialized because it is handed out only when the read filled it
        // whole; a short or failed read gives an empty array, which callers treat as a missing
        // part.
        QByteArray out(qsizetype(st.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(f, out.data(), st.size);
        zip_fclose(f);
        return read == zip_int64_t(st.size) ? out : QByteArray();
    }

private:
    zip_t* m_zip = nullptr;
};

// The text of an element and of the elements inside it (a shared string of several runs).
QString textOf(QXmlStreamReader& xml)
{
    // The reader must stand on the element's start tag, which is the 1 in depth; on return it
    // stands on the matching end tag, so the caller's loop goes on after it.
    QString out;
    const QString element = xml.name().toString();
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("rPh")) {   // phonetic runs are no part of the text
                // The skip consumes the end tag too, so the EndElement case never sees it and the
                // depth is taken back here.
                xml.skipCurrentElement();
                --depth;
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        case QXmlStreamReader::Characters:
            out += xml.text();
            break;
        default:
            break;
        }
    }
    return out;
}

QStringList sharedStrings(const QByteArray& bytes)
{
    // A cell names its string by position, so an empty string still takes its place in the list.
    QStringList out;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("si"))
            out << textOf(xml);
    return out;
}

// The number format of each cell style.
QList<QString> styleFormats(const QByteArray& bytes)
{
    // Styles with these ids carry no format text in the file. An id in neither table gives an
    // empty format, which reads as a plain number.
    static const QHash<int, QString> builtIn{
        {1, "0"}, {2, "0.00"}, {3, "#,##0"}, {4, "#,##0.00"}, {9, "0%"}, {10, "0.00%"},
        {14, "mm-dd-yy"}, {15, "d-mmm-yy"}, {16, "d-mmm"}, {17, "mmm-yy"}, {18, "h:mm AM/PM"},
        {19, "h:mm:ss AM/PM"}, {20, "h:mm"}, {21, "h:mm:ss"}, {22, "m/d/yy h:mm"}, {45, "mm:ss"},
        {46, "[h]:mm:ss"}, {47, "mmss.0"}, {49, "@"}};
    QHash<int, QString> custom;
    QList<QString> out;
    QXmlStreamReader xml(bytes);
    // The styles part has xf elements outside cellXfs as well; counting those would shift the
    // index that cells use.
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == QLatin1String("numFmt"))
                custom.insert(xml.attributes().value("numFmtId").toInt(), xml.attributes().value("formatCode").toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellStyles = true;
            else if (inCellStyles && xml.name() == QLatin1String("xf")) {
                const int id = xml.attributes().value("numFmtId").toInt();
                // A format the file defines itself wins over the built-in one of the same id.
                out << custom.value(id, builtIn.value(id));
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            inCellStyles = false;
        }
    }
    return out;
}

// Whether a number format shows a date or a time: a day, month, year, hour or
// second outside its quoted texts, escapes and colours.
bool isDateFormat(const QString& format)
{
    // Without this "[Red]0.00" would pass for a date because of the d in the colour; stripped, it
    // is "0.00".
    static const QRegularExpression noise(QStringLiteral("\"[^\"]*\"|\\\\.|\\[[^\\]]*\\]"));
    QString f = format;
    f.remove(noise);
    static const QRegularExpression parts(QStringLiteral("[dmyhs]"), QRegularExpression::CaseInsensitiveOption);
    return parts.match(f).hasMatch();
}

int columnOf(const QString& reference)
{
    // Letters count in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28, so column 27 from zero.
    // A reference without letters gives -1.
    int col = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        col = col * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return col - 1;
}

int rowOf(const QString& reference)
{
    // "AB12" gives row 11. Without digits toInt yields 0 and the row is -1, which readSheet drops.
    qsizetype i = 0;
    while (i < reference.size() && reference[i].isLetter())
        ++i;
    return reference.mid(i).toInt() - 1;
}

// A number cell whose value is not a number written as XML writes one ("1500,5")
// is told in `fault`: a spreadsheet program refuses the whole file.
XlsxSheet readSheet(const QByteArray& bytes, const QStringList& strings, const QList<QString>& formats, QString& fault)
{
    XlsxSheet sheet;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("pane") && xml.attributes().value("ySplit").toInt() == 1
            && xml.attributes().value("state") == QLatin1String("frozen"))
            sheet.headed = true;
        if (xml.name() != QLatin1String("c"))
            continue;
        const QString ref = xml.attributes().value("r").toString();
        const QString type = xml.attributes().value("t").toString();
        // A cell without a style attribute gets 0, the first cell style.
        const int style = xml.attributes().value("s").toInt();
        QString value;
        bool inline_ = false;
        // Reads up to the cell's end tag, taking only its value or inline text; a formula beside
        // them is passed over. The atEnd test stops the loop on XML that breaks off.
        while (!(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
            if (xml.tokenType() != QXmlStreamReader::StartElement)
                continue;
            if (xml.name() == QLatin1String("v")) {
                value = xml.readElementText();
            } else if (xml.name() == QLatin1String("is")) {
                value = textOf(xml);
                inline_ = true;
            }
        }
        XlsxCell cell;
        cell.format = formats.value(style);
        if (type == QLatin1String("s")) {
            cell.type = XlsxCell::Text;
            // Here the value is an index into the shared strings; one past the end gives an empty
            // text.
            cell.text = strings.value(value.toInt());
        } else if (type == QLatin1String("str") || type == QLatin1String("inlineStr") || inline_) {
            cell.type = XlsxCell::Text;
            cell.text = value;
        } else if (type == QLatin1String("b")) {
            cell.type = XlsxCell::Boolean;
            cell.text = value;
        } else if (type == QLatin1String("e")) {
            cell.type = XlsxCell::Error;
            cell.text = value;
        } else if (!value.isEmpty()) {
            // The raw text stays beside the number. A cell without a value skips this branch and
            // remains Empty, though it keeps its format.
            cell.text = value;
            // (QString::toDouble would take "1500,5" for 15005: a comma groups digits in the C locale.)
            static const QRegularExpression xmlNumber(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)([eE][-+]?\\d+)?$"));
            cell.number = value.toDouble();
            // The first fault is the one kept, and reading goes on; readXlsx refuses the file
            // afterwards.
            if (!xmlNumber.match(value).hasMatch() && fault.isEmpty())
                fault = QStringLiteral("cell %1 holds \"%2\", which is not a number").arg(ref, value);
            cell.type = isDateFormat(cell.format) ? XlsxCell::Date : XlsxCell::Number;
        }
        const int row = rowOf(ref), col = columnOf(ref);
        if (row < 0 || col < 0)
            continue;
        // Cells may be left out of the XML, so the gaps are filled with Empty ones: a lone B3
        // makes three rows, the third with two cells.
        if (sheet.rows.size() <= row)
            sheet.rows.resize(row + 1);
        auto& cells = sheet.rows[row];
        if (cells.size() <= col)
            cells.resize(col + 1);
        cells[col] = cell;
    }
    return sheet;
}

} // namespace

QDateTime XlsxCell::dateTime() const
{
    // For 45422.375 the whole days give 05/10/2024 and the rest, 0.375 * 86400000 = 32400000 ms,
    // gives 09:00. Rounding takes up the small error of the binary fraction.
    const double days = std::floor(number);
    const qint64 ms = std::llround((number - days) * 86400000.0);
    return QDateTime(QDate(1899, 12, 30).addDays(qint64(days)), QTime(0, 0).addMSecs(int(ms)));
}

XlsxCell XlsxSheet::cell(int row, int column) const
{
    // The row is checked before the column, since the column's limit is that row's own length.
    if (row < 0 || row >= rows.size() || column < 0 || column >= rows[row].size())
        return {};
    return rows[row][column];
}

QStringList XlsxSheet::texts(int row) const
{
    QStringList out;
    if (row >= 0 && row < rows.size())
        for (const XlsxCell& c : rows[row])
            out << c.text;
    return out;
}

QList<XlsxSheet> readXlsx(const QString& file, QString* error)
{
    // Returns the empty list itself, so a caller can report and leave in one statement.
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QList<XlsxSheet>();
    };
    Archive zip(file);
    if (!zip.ok())
        return fail(QStringLiteral("%1 is not a zip archive").arg(file));
    const QByteArray workbook = zip.part(QStringLiteral("xl/workbook.xml"));
    if (workbook.isEmpty())
        return fail(QStringLiteral("%1 holds no xl/workbook.xml").arg(file));
    // The sheets' parts, through the workbook's relations.
    QHash<QString, QString> targets;
    QXmlStreamReader rels(zip.part(QStringLiteral("xl/_rels/workbook.xml.rels")));
    while (!rels.atEnd())
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == QLatin1String("Relationship")) {
            QString target = rels.attributes().value("Target").toString();
            // Names in the archive have no leading slash: "/xl/worksheets/sheet1.xml" loses its
            // own, while "worksheets/sheet1.xml" is relative to the xl folder and gets the prefix.
            target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
            targets.insert(rels.attributes().value("Id").toString(), target);
        }
    // A workbook may lack this part; its empty bytes then give an empty list and no failure.
    const QStringList strings = sharedStrings(zip.part(QStringLiteral("xl/sharedStrings.xml")));
    const QList<QString> formats = styleFormats(zip.part(QStringLiteral("xl/styles.xml")));
    QList<XlsxSheet> out;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("sheet"))
            continue;
        // The relation id is written with a namespace prefix, as r:id, so it is matched by local
        // name; sheetId has another local name and is not taken for it.
        QString id;
        for (const auto& a : xml.attributes())
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        // An id without a relation gives an empty part name, which ends in the same failure as a
        // part that is absent.
        const QByteArray part = zip.part(targets.value(id));
        if (part.isEmpty())
            return fail(QStringLiteral("%1: the sheet \"%2\" has no part").arg(file, xml.attributes().value("name").toString()));
        QString fault;
        XlsxSheet sheet = readSheet(part, strings, formats, fault);
        sheet.name = xml.attributes().value("name").toString();
        if (!fault.isEmpty())
            return fail(QStringLiteral("%1: the sheet \"%2\": %3").arg(file, sheet.name, fault));
        out << sheet;
    }
    return out;
}

} // namespace testsupport

/*
 * Compares a printed report with the workbook made from it and returns each disagreement as a
 * sentence; an empty list means none was found. Paper text and cells are first brought to the same
 * normalized words, a cell through the text its number or date format would show. The main check
 * then goes both ways over words, and on to sentences, amounts under their headings, sheet names,
 * cell types and column totals. Row 0 of a sheet is read as its headings, and the first blank row
 * after it ends the list; what stands below that row is checked separately, last.
 */
#include "PaperAndWorkbook.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <cmath>
#include <map>

namespace reporttest {

using testsupport::XlsxCell;
using testsupport::XlsxSheet;

namespace {

// A word as both sides are compared: case folded, without the punctuation
// around it, a figure without its sign.
QString norm(QString w)
{
    // Punctuation goes before the sign, so that "(-5.00)," first becomes "-5.00" and then "5.00".
    // Only the ends are stripped: "No." gives "no", while "adm./visit" keeps its inner stop. A
    // lone "-" stays as it is, and a word of nothing but brackets or stops comes back empty, which
    // words() drops.
    w = w.toCaseFolded();
    static const QString leading = QStringLiteral("([\"'"), trailing = QStringLiteral(")]:;,.\"'");
    while (!w.isEmpty() && leading.contains(w.front()))
        w.remove(0, 1);
    while (!w.isEmpty() && trailing.contains(w.back()))
        w.chop(1);
    if (w.size() > 1 && w.front() == QLatin1Char('-') && w[1].isDigit())
        w.remove(0, 1);
    return w;
}

// Splits text into normalized words, in order and with repeats kept. No-break spaces and line
// separators become plain blanks first, so that the words they join are split like the others.
QStringList words(QString text)
{
    text.replace(QChar(QChar::Nbsp), QLatin1Char(' ')).replace(QChar::LineSeparator, QLatin1Char(' '));
    // "09:15am" reads as the time 09:15 AM.
    static const QRegularExpression half(QStringLiteral("(\\d)([AaPp][Mm])\\b"));
    text.replace(half, QStringLiteral("\\1 \\2"));
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList out;
    for (const QString& w : text.split(blanks, Qt::SkipEmptyParts))
        if (const QString n = norm(w); !n.isEmpty())
            out << n;
    return out;
}

QString shownNumber(double v, const QString& format)
{
    // Without a format, up to 15 significant digits are shown, which hides binary rounding: 0.1 +
    // 0.2 reads "0.3", and 42 reads "42" with no decimals.
    if (format.isEmpty())
        return QString::number(v, 'g', 15);
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    // Everything after the first point counts as a decimal place: "#,##0.00" has its point at 5
    // and a size of 8, so 8 - 5 - 1 = 2, and 1234.5 reads "1,234.50".
    const int decimals = dot < 0 ? 0 : int(format.size() - dot - 1);
    QLocale c = QLocale::c();
    // The C locale leaves out the group separator by default, so a format with a comma has to
    // switch it on.
    c.setNumberOptions(format.contains(QLatin1Char(',')) ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    return c.toString(v, 'f', decimals);
}

// Gives the text a date cell shows, as far as its format asks for it: "yy" brings the date, "hh"
// the time, both together are joined by a blank. A format with neither still shows the date, so
// the result is not empty for a valid date.
QString shownDate(const XlsxCell& cell)
{
    const QDateTime dt = cell.dateTime();
    const QString f = cell.format;
    QString out;
    if (f.contains(QLatin1String("yy")))
        out = dt.date().toString(QStringLiteral("MM/dd/yyyy"));
    if (f.contains(QLatin1String("hh"))) {
        const bool half = f.contains(QLatin1String("AM/PM"));
        QString t = dt.time().toString(half ? QStringLiteral("hh:mm") : QStringLiteral("HH:mm"));
        if (half) {
            // Qt's "hh" runs to 23 when the pattern has no AM/PM mark, so the twelve-hour clock is
            // worked out here: hours 0 and 12 give 12, and 13 gives 01. Five minutes past midnight
            // reads "12:05 AM".
            const int h = dt.time().hour() % 12 == 0 ? 12 : dt.time().hour() % 12;
            t = QStringLiteral("%1:%2").arg(h, 2, 10, QLatin1Char('0')).arg(dt.time().minute(), 2, 10, QLatin1Char('0'));
        }
        if (f.contains(QLatin1String(":ss")))
            t += QStringLiteral(":%1").arg(dt.time().second(), 2, 10, QLatin1Char('0'));
        if (half)
            t += dt.time().hour() < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM");
        // Quoted text in the format is printed after the time: hh:mm "NN" at noon reads "12:00
        // NN".
        static const QRegularExpression literal(QStringLiteral("\"([^\"]*)\""));
        for (const auto& m : literal.globalMatch(f))
            t += QLatin1Char(' ') + m.captured(1);
        out += (out.isEmpty() ? QString() : QStringLiteral(" ")) + t;
    }
    return out.isEmpty() ? dt.date().toString(QStringLiteral("MM/dd/yyyy")) : out;
}

// Matches a whole text that is an amount with exactly two decimals, such as "1,250.00", "-12.00"
// or "(35.50)". "1250" and "12.5" do not match, which keeps counts and other figures out of the
// comparison of amounts.
const QRegularExpression& amountText()
{
    static const QRegularExpression r(QStringLiteral("^\\(?-?[\\d,]+\\.\\d\\d\\)?$"));
    return r;
}

double amountOf(QString t)
{
    const bool negative = t.startsWith(QLatin1Char('(')) || t.startsWith(QLatin1Char('-'));
    t.remove(QLatin1Char(',')).remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char('-'));
    return negative ? -t.toDouble() : t.toDouble();
}

// What a list's sheet says under its rows, and a form's rows, read as the
// paper reads: a total under a column whose rows (its group's, for a subtotal
// that names its group as they do) add up to it; a label in one cell, its value
// after it; a count a number; no two rows of one label.
QStringList belowFaults(const QList<XlsxSheet>& sheets)
{
    QStringList faults;
    static const QRegularExpression count(QStringLiteral("^\\(?\\d[\\d,]*\\s+[A-Za-z]+(\\s+[A-Za-z]+)?\\)?$"));
    for (const XlsxSheet& s : sheets) {
        // For a headed sheet, the index of the blank row that ends the list, or the row count if
        // there is none. A sheet without headings has no list, so the loop below reads it from row
        // 0, and only the check for repeated labels applies to it.
        const int end = s.headed ? listRows(s) : 0;
        const auto where = [&](int r) { return QStringLiteral("sheet \"%1\", row %2: ").arg(s.name).arg(r + 1); };
        // A cell of a row under the list that holds what a column of the list's rows holds there: its group's value.
        const auto inColumn = [&](const XlsxCell& c, int col) {
            for (int r = 1; r < end; ++r) {
                const XlsxCell x = s.cell(r, col);
                if (x.type == c.type && x.text == c.text)
                    return true;
            }
            return false;
        };
        std::map<QString, int> labelled;   // a row's words besides its value -> its first row
        struct Total {
            int row;
            double value, sum;
        };
        std::map<int, QList<Total>> totals;   // a column's totals of all its rows
        for (int r = s.headed ? end + 1 : 0; r < s.rows.size(); ++r) {
            const auto& row = s.rows[r];
            std::map<int, const XlsxCell*> group;
            QStringList labels;
            int last = -1;
            for (int c = 0; c < row.size(); ++c) {
                if (row[c].type == XlsxCell::Empty)
                    continue;
                last = c;
                if (s.headed && row[c].type == XlsxCell::Text && count.match(row[c].text.simplified()).hasMatch())
                    faults << where(r) + QStringLiteral("the count \"%1\" is a text cell").arg(row[c].text);
                // A value that also occurs in this column of the list marks the row as belonging
                // to that group; other text is a label. With "Ward A" in column 0 of some list
                // rows, a lower row with "Ward A" in column 0 and 150.00 further on is read as
                // that group's subtotal.
                if (s.headed && (row[c].type == XlsxCell::Text || row[c].type == XlsxCell::Date) && inColumn(row[c], c))
                    group[c] = &row[c];
                else if (row[c].type == XlsxCell::Text)
                    labels << row[c].text;
            }
            if (s.headed && labels.size() > 1)
                faults << where(r) + QStringLiteral("a label split by a value: \"%1\"").arg(labels.join(QLatin1String("\" | \"")));
            // Its words besides its value say what the row is: no other row says the same.
            if (last > 0) {
                // The last filled cell is taken as the value and the cells before it as the label.
                // Blank cells add an empty part, so the same words in different columns make
                // different keys. A row filled only in column 0 has no label to compare, and a row
                // with blanks before its value is passed over.
                QStringList key;
                for (int c = 0; c < last; ++c)
                    key << shownWords(row[c]).join(QLatin1Char(' '));
                if (!key.join(QString()).trimmed().isEmpty()) {
                    // emplace() keeps the first row of a label, so a third row with the same words
                    // is also reported against the first.
                    if (const auto [it, fresh] = labelled.emplace(key.join(QLatin1Char('|')), r); !fresh)
                        faults << where(r) + QStringLiteral("labelled as row %1: \"%2\"").arg(it->second + 1).arg(key.join(QLatin1Char(' ')).simplified());
                }
            }
            if (!s.headed)
                continue;
            // A number under a column of numbers: the sum of the rows it totals.
            for (int c = 0; c < row.size(); ++c) {
                if (row[c].type != XlsxCell::Number)
                    continue;
                // Whether the column holds numbers is asked of the whole list, while the sum takes
                // only the rows that match the group. An empty group matches every row. With rows
                // A 100, A 50 and B 30, a subtotal naming A is held against 150 and a row naming
                // no group against 180.
                bool numbers = false;
                double sum = 0;
                for (int l = 1; l < end; ++l) {
                    const bool ofGroup = std::all_of(group.begin(), group.end(), [&](const auto& g) {
                        const XlsxCell x = s.cell(l, g.first);
                        return x.type == g.second->type && x.text == g.second->text;
                    });
                    const XlsxCell x = s.cell(l, c);
                    numbers = numbers || x.type == XlsxCell::Number;
                    if (ofGroup && x.type == XlsxCell::Number)
                        sum += x.number;
                }
                if (!numbers)
                    continue;
                // A subtotal adds up its group; of the totals of all rows (a total and its
                // parts: posted, returned), one adds up the column.
                if (!group.empty() && std::abs(sum - row[c].number) > 0.005)
                    faults << where(r) + QStringLiteral("%1 under \"%2\", whose rows add up to %3")
                                             .arg(QString::number(row[c].number, 'f', 2), s.cell(0, c).text, QString::number(sum, 'f', 2));
                if (group.empty())
                    totals[c].append({r, row[c].number, sum});
            }
        }
        // Judged after the last row, since the parts may come before or after the full total: of
        // 170, 10 and 180 under a column adding up to 180, the last one satisfies the check. A
        // column with no such row has no entry here and is not reported. Half a cent is allowed
        // for rounding.
        for (const auto& [c, all] : totals)
            if (std::none_of(all.begin(), all.end(), [](const Total& t) { return std::abs(t.value - t.sum) <= 0.005; }))
                faults << where(all.last().row) + QStringLiteral("%1 under \"%2\", whose rows add up to %3")
                                                      .arg(QString::number(all.last().value, 'f', 2), s.cell(0, c).text,
                                                           QString::number(all.last().sum, 'f', 2));
    }
    return faults;
}

} // namespace

// Gives the words a reader sees in a cell, in the form the paper's words take. A number
// contributes its formatted figure and then the words of the cell's text. Since the sign is
// dropped, -35.50 in a cell and "(35.50)" on paper both become "35.50"; signs are compared later,
// with the amounts.
QStringList shownWords(const XlsxCell& cell)
{
    switch (cell.type) {
    case XlsxCell::Number:
        return words(shownNumber(cell.number, cell.format)) + words(cell.text);
    case XlsxCell::Date:
        return words(shownDate(cell));
    case XlsxCell::Empty:
        return {};
    default:
        return words(cell.text);
    }
}

// Returns the index just past the list's last row: a heading and three rows give 4. Row 0 is
// counted without being looked at, so the result is at least 1, even for an empty sheet, and a
// result below 2 means a list without rows.
int listRows(const XlsxSheet& sheet)
{
    int r = 1;
    while (r < sheet.rows.size() && std::any_of(sheet.rows[r].begin(), sheet.rows[r].end(),
                                                [](const XlsxCell& c) { return c.type != XlsxCell::Empty; }))
        ++r;
    return r;
}

// Collects what the paper prints first, then runs its checks one after another. Each adds to the
// same list and none stops the next, so one call reports the faults of different kinds together.
QStringList workbookFaults(const reporting::PagedReport& paper, const QList<XlsxSheet>& sheets, const PaperNames& names)
{
    QStringList faults;
    // The paper's body, and the amounts it prints under its columns' headings (the
    // totals' among them).
    QString body = paper.bodyText();
    // Taken out before the words are read, or "continued" would be demanded of the workbook.
    body.remove(QStringLiteral("(continued)"));
    const QStringList paperWords = words(body);
    const QSet<QString> onPaper(paperWords.begin(), paperWords.end());
    std::map<QString, QList<double>> totals;   // heading -> the totals printed under it
    QList<std::pair<QString, double>> underHeadings;
    const auto& marks = paper.rowBreaks();
    for (int p = 0; p < paper.pageCount(); ++p) {
        const auto cells = paper.drawnCells(p);
        QList<const reporting::PagedReport::DrawnCell*> headings;
        for (const auto& h : cells)
            if (h.heading && !h.band)
                headings << &h;
        for (const auto& c : cells) {
            if (c.band || c.heading)
                continue;
            const QString t = c.text.simplified();
            if (!amountText().match(t).hasMatch())
                continue;
            // The heading of an amount is the lowest one above it, on the same page, whose box
            // spans the amount's centre. Where a second table starts further down the page, its
            // own heading therefore wins over the one at the top. An amount with no such heading
            // is left out.
            const double x = c.box.center().x();
            const reporting::PagedReport::DrawnCell* heading = nullptr;
            for (const auto* h : std::as_const(headings))
                if (h->box.left() <= x && x <= h->box.right() && h->box.top() < c.box.top()
                    && (!heading || h->box.top() > heading->box.top()))
                    heading = h;
            if (!heading)
                continue;
            underHeadings.append({heading->text.simplified(), amountOf(t)});
            // The mark is an index into the row breaks; a negative or too large one names no row,
            // so the bounds are tested before it is used.
            if (c.mark >= 0 && c.mark < int(marks.size()) && marks[size_t(c.mark)].kind == reporting::RowBreak::Kind::Total)
                totals[heading->text.simplified()] << amountOf(t);
        }
    }

    // Sheet names count as words of the workbook, so a title that appears only on a sheet's tab is
    // not reported missing.
    QSet<QString> inBook;
    for (const XlsxSheet& s : sheets) {
        for (const QString& w : words(s.name))
            inBook.insert(w);
        for (const auto& row : s.rows)
            for (const XlsxCell& c : row)
                for (const QString& w : shownWords(c))
                    inBook.insert(w);
    }
    QStringList missing;
    // A rule, a picture's place; the number of a row the paper leaves blank for writing.
    static const QRegularExpression rowNumber(QStringLiteral("^\\d{1,2}$"));
    // Passes over words with no letter or digit, such as "____", and numbers of one or two digits.
    // "7" may be absent from the workbook, but "107" may not.
    const auto furniture = [](const QString& w) {
        return std::none_of(w.begin(), w.end(), [](QChar c) { return c.isLetterOrNumber(); }) || rowNumber.match(w).hasMatch();
    };
    for (const QString& w : paperWords)
        if (!inBook.contains(w) && !furniture(w) && !missing.contains(w))
            missing << w;
    if (!missing.isEmpty())
        faults << QStringLiteral("the workbook lacks the paper's words: %1").arg(missing.mid(0, 20).join(QLatin1String(" | ")));

    // A sentence of the paper stands whole in a cell.
    QStringList texts;
    for (const XlsxSheet& s : sheets)
        for (const auto& row : s.rows)
            for (const XlsxCell& c : row)
                if (c.type == XlsxCell::Text)
                    texts << c.text.simplified();
    // Takes a line as a sentence if it starts with a capital, has at least three words and ends in
    // a full stop; a colon ahead of the last two words rules it out, which passes over most lines
    // of label and value. "Paid in full." qualifies, "Total due." does not.
    static const QRegularExpression sentence(QStringLiteral("^[A-Z][^:]*\\s\\S+\\s\\S+\\.$"));
    for (QString line : body.split(QLatin1Char('\n'))) {
        line = line.replace(QChar(QChar::Nbsp), QLatin1Char(' ')).simplified();
        if (!sentence.match(line).hasMatch())
            continue;
        // The cell may hold more than the sentence, but a sentence divided between two cells
        // fails.
        if (std::none_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(line); }))
            faults << QStringLiteral("no cell holds the paper's sentence \"%1\"").arg(line);
    }

    // An amount printed under a heading is under that heading in the workbook: a
    // total is a row of label and value, its value under the column it totals.
    // (As often as the paper prints it: a subtotal equal to the amount due is a row of its own.)
    std::map<std::pair<QString, qint64>, int> underBook;   // heading and amount in cents -> the cells
    // Counts the number cells under each heading, rows below the list included. Whole cents make
    // the key exact: 0.1 + 0.2 and 0.3 are different doubles, but both give 30.
    for (const XlsxSheet& s : sheets) {
        const QStringList heading = s.texts(0);
        for (int r = 1; r < s.rows.size(); ++r)
            for (int c = 0; c < s.rows[r].size() && c < heading.size(); ++c)
                if (s.rows[r][c].type == XlsxCell::Number)
                    ++underBook[{heading[c], qRound64(s.rows[r][c].number * 100)}];
    }
    QStringList misplaced;
    for (const auto& [heading, amount] : std::as_const(underHeadings)) {
        // (A total of only some rows stands under the column of what those rows add to it.)
        int* left = &underBook[{heading, qRound64(amount * 100)}];
        // The counted columns are tried only when the amount's own heading has no cell left.
        for (const QString& counted : {heading + QStringLiteral(" Counted in Total"), QStringLiteral("Counted in Total")})
            if (*left <= 0 && underBook[{counted, qRound64(amount * 100)}] > 0)
                left = &underBook[{counted, qRound64(amount * 100)}];
        // Each printed amount uses up one cell: 500.00 printed twice under a heading needs two
        // cells. The count goes down even when twelve faults are already listed, because the
        // decrement comes first in the condition.
        if ((*left)-- <= 0 && misplaced.size() < 12)
            misplaced << QStringLiteral("%1 under \"%2\"").arg(QString::number(amount, 'f', 2), heading);
    }
    if (!misplaced.isEmpty())
        faults << QStringLiteral("no cell under the paper's heading holds its amount: %1").arg(misplaced.join(QLatin1String(" | ")));

    // A sheet is named by the paper's title or a list's heading, cut at a word.
    const auto tokens = [](const QString& text) {
        static const QRegularExpression between(QStringLiteral("[^\\w]+"));
        QStringList out;
        for (const QString& t : text.toCaseFolded().split(between, Qt::SkipEmptyParts))
            out << t;
        return out;
    };
    const QStringList known = tokens(body) + tokens(names.title);
    QSet<QString> columnHeadings;
    for (const XlsxSheet& s : sheets)
        for (const QString& h : s.texts(0))
            if (!h.isEmpty())
                columnHeadings.insert(h.toCaseFolded());
    // The number that tells sheets of one name apart, as in "Summary (2)", is removed before the
    // name is judged.
    static const QRegularExpression copy(QStringLiteral(" \\(\\d+\\)$"));
    for (const XlsxSheet& s : sheets) {
        const QString name = QString(s.name).remove(copy);
        const QString where = QStringLiteral("sheet \"%1\": ").arg(s.name);
        if (!names.hospital.isEmpty() && name.contains(names.hospital, Qt::CaseInsensitive))
            faults << where + QStringLiteral("named by the hospital");
        if (name.compare(QLatin1String("Report"), Qt::CaseInsensitive) == 0)
            faults << where + QStringLiteral("named \"Report\"");
        if (columnHeadings.contains(name.toCaseFolded()))
            faults << where + QStringLiteral("named by a column heading");
        QSet<QString> own;
        for (const QString& h : s.texts(0))
            own.insert(h.toCaseFolded());
        // Compared with this sheet's own headings only, and only for names of two or more words:
        // "Item Qty" over columns Item and Qty is reported. A name equal to a single heading was
        // caught above, against the headings of all sheets.
        const QStringList nameWords = name.toCaseFolded().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (s.headed && nameWords.size() > 1
            && std::all_of(nameWords.begin(), nameWords.end(), [&](const QString& w) { return own.contains(w); }))
            faults << where + QStringLiteral("named by its column headings joined");
        // A part of the name is a cut word if the paper or title has no such word but has one that
        // begins with it: "Summ" where "Summary" is printed. A part that begins no known word is
        // not reported here.
        for (const QString& t : tokens(name))
            if (!known.contains(t) && std::any_of(known.begin(), known.end(), [&](const QString& k) { return k.startsWith(t); }))
                faults << where + QStringLiteral("cut inside the word \"%1\"").arg(t);
    }

    // The workbook's own words for what the paper shows without one: the column
    // of what a total counts, a group's value in a column of its own.
    static const QSet<QString> sheetWords{QStringLiteral("counted"), QStringLiteral("in"), QStringLiteral("total"),
                                          QStringLiteral("location"), QStringLiteral("date"), QStringLiteral("department"),
                                          QStringLiteral("kind"), QStringLiteral("doctor"), QStringLiteral("item"),
                                          QStringLiteral("slip"), QStringLiteral("section"), QStringLiteral("patient"),
                                          QStringLiteral("hospital"), QStringLiteral("no"), QStringLiteral("adm./visit"),
                                          QStringLiteral("type")};
    // Found anywhere in a text. A time needs AM, PM or NN after it, so a ratio such as "1:20" is
    // not taken for one.
    static const QRegularExpression inside(QStringLiteral(
        "(\\b\\d{1,2}/\\d{1,2}/\\d{4}\\b|\\b\\d{1,2}:\\d{2}(:\\d{2})?\\s*([AaPp][Mm]|NN)\\b)"));
    // A figure with a percent sign, a unit ending in a stop or a pair of units: "12%", "5 pcs."
    // and "80 mg/dl" match, "5 tablets" does not.
    static const QRegularExpression measure(
        QStringLiteral("^-?\\d[\\d,]*(\\.\\d+)?\\s*(%|[A-Za-z]{1,5}\\.|[A-Za-z]{1,5}/[A-Za-z]{1,5})$"));
    // Covers the whole cell: a decimal number, an amount, a date with or without a time, or a time
    // alone. A whole number such as "12" is left alone.
    static const QRegularExpression untyped(QStringLiteral(
        "^(-?[\\d,]*\\d\\.\\d+|\\(?[\\d,]+\\.\\d\\d\\)?|\\d{1,2}/\\d{1,2}/\\d{4}(\\s+\\d{1,2}:\\d{2}(:\\d{2})?(\\s*[AP]M)?)?|\\d{1,2}:\\d{2}(:\\d{2})?\\s*([AP]M|NN)?)$"));
    for (const XlsxSheet& s : sheets) {
        QStringList strange;
        for (int r = 0; r < s.rows.size(); ++r)
            for (const XlsxCell& c : s.rows[r]) {
                if (c.type != XlsxCell::Text)
                    continue;
                if (c.text.contains(QChar::ObjectReplacementCharacter))
                    faults << QStringLiteral("sheet \"%1\", row %2: the logo's placeholder").arg(s.name).arg(r + 1);
                // Tested first, so that a cell that is nothing but a date is reported once, as a
                // text cell, and not again as a date inside a text.
                if (untyped.match(c.text.simplified()).hasMatch())
                    faults << QStringLiteral("sheet \"%1\", row %2: \"%3\" is a text cell").arg(s.name).arg(r + 1).arg(c.text);
                else if (inside.match(c.text).hasMatch())
                    faults << QStringLiteral("sheet \"%1\", row %2: a date or time inside the text \"%3\"").arg(s.name).arg(r + 1).arg(c.text);
                if (measure.match(c.text.simplified()).hasMatch())
                    faults << QStringLiteral("sheet \"%1\", row %2: the measure \"%3\" is a text cell").arg(s.name).arg(r + 1).arg(c.text);
                // The other direction of the word check: text cells, headings included, may use
                // only the paper's words or those in sheetWords.
                for (const QString& w : words(c.text))
                    if (!onPaper.contains(w) && !sheetWords.contains(w) && !strange.contains(w))
                        strange << w;
            }
        if (!strange.isEmpty())
            faults << QStringLiteral("sheet \"%1\" holds words the paper's body does not print: %2")
                          .arg(s.name, strange.mid(0, 12).join(QLatin1String(" | ")));
    }

    // A money column's counted rows give a total the paper prints under it.
    for (const XlsxSheet& s : sheets) {
        if (listRows(s) < 2)
            continue;
        const QStringList heading = s.texts(0);
        const int counted = int(heading.indexOf(QStringLiteral("Counted in Total")));
        for (int col = 0; col < heading.size(); ++col) {
            // Only a column whose heading is spelled as on the paper, and has a total printed
            // under it there, is added up.
            const auto printed = totals.find(heading[col]);
            if (printed == totals.end())
                continue;
            bool money = false;
            double sum = 0;
            for (int r = 1; r < listRows(s); ++r) {
                const XlsxCell c = s.cell(r, col);
                money = money || (c.type == XlsxCell::Number && c.format.contains(QLatin1String(".00")));
                // With a "Counted in Total" column, the sum is taken from it instead of from the
                // money column. For 100, 50 and 30 with 100, a blank and 30 counted, the sum is
                // 130. The money column itself still decides, by a number format with ".00",
                // whether the check applies.
                const XlsxCell k = s.cell(r, counted < 0 ? col : counted);
                if (k.type == XlsxCell::Number)
                    sum += k.number;
            }
            if (!money)
                continue;
            // One match is enough, since the paper may print several totals under a heading, such
            // as subtotals and a grand total.
            const bool agrees = std::any_of(printed->second.begin(), printed->second.end(),
                                            [&](double t) { return std::abs(t - sum) < 0.005; });
            if (!agrees)
                faults << QStringLiteral("sheet \"%1\": the counted rows of \"%2\" sum to %3; the paper's totals under it: %4")
                              .arg(s.name, heading[col], QString::number(sum, 'f', 2),
                                   [&] {
                                       QStringList t;
                                       for (double v : printed->second)
                                           t << QString::number(v, 'f', 2);
                                       return t.mid(0, 6).join(QLatin1String(", "));
                                   }());
        }
    }
    faults += belowFaults(sheets);
    return faults;
}

} // namespace reporttest

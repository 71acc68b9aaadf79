// The report legibility check itself: pages that read cleanly pass, and each
// known-bad layout fails with the fault it shows. The pages are written out as
// the check reads them (the cells the runtime drew, the words of the PDF), so
// each fault stands alone in a small fixture.
#include "ReportLegibility.h"

#include <gtest/gtest.h>

#include <functional>

using reporttest::PdfWord;
using reporttest::PrintedPage;
using reporttest::PrintedReport;
using Cell = reporting::PagedReport::DrawnCell;

namespace {

// cleanPages() prints this as the band at the top of both pages, and the tests pass the same
// string to legibilityFaults(), so the two must stay equal for the clean pages to pass.
const QString kHospital = "MERIDIAN GENERAL HOSPITAL";

// Words of one run, left to right from x, a space (3 pt) apart, 6 pt a letter.
void addRun(PrintedPage& page, int pageNo, int line, double x, double y, const QString& text)
{
    // Each word gets a box of its own but shares the run's line number. "HIGH FLUX" from x = 203
    // gives HIGH 203 to 227 and FLUX 230 to 254.
    for (const QString& w : text.split(' ', Qt::SkipEmptyParts)) {
        page.words.append({pageNo, QRectF(x, y, 6.0 * w.size(), 9), w, line});
        x += 6.0 * w.size() + 3;
    }
}

// The name and number that cleanPages() prints as one run at y = 50. Cases that spoil the page
// header move, drop or break that run while this list stays as it is.
const QStringList kSubject{"DELOS REYES, MARIO", "262001B"};

// A cell with its text as one run inside it; `mark` is its row's place among the
// report's row breaks.
void addCell(PrintedPage& page, int pageNo, int line, const QRectF& box, const QString& text, qint64 row,
             bool heading = false, bool group = false, bool band = false, int mark = -1)
{
    // The text starts 2 pt in and 1 pt down, so a 9 pt word lies inside a cell 12 pt high. Nothing
    // here keeps the text to the box's width: a long one runs past the right edge.
    page.cells.append({box, text, heading, group, band, row, mark});
    addRun(page, pageNo, line, box.left() + 2, box.top() + 1, text);
}

// A cell whose text wraps: its lines one under the other.
void addWrapped(PrintedPage& page, int pageNo, int line, const QRectF& box, const QStringList& lines, qint64 row)
{
    // The cell holds its lines joined by spaces, which is the form removeCell() needs to find it
    // again.
    page.cells.append({box, lines.join(' '), false, false, false, row, -1});
    // Each line takes the next line number and lies 10 pt lower; the second ends 20 pt below the
    // box's top, within a height of 24.
    for (int i = 0; i < lines.size(); ++i)
        addRun(page, pageNo, line + i, box.left() + 2, box.top() + 1 + 10 * i, lines[i]);
}

using Kind = reporting::RowBreak::Kind;

// Only the kind and level differ between marks here. A cell points at its mark by the mark's index
// in the report's list.
reporting::RowBreak mark(Kind kind, int level) { return {kind, level, 0, {}, -1}; }

// Two pages of a grouped list that read cleanly: the header with whose paper it
// is and the page numbers on both, a group's heading with its rows, headed again
// "(continued)" on the second page and closed by its total; each row on one page;
// a description that wraps because its row has no room for it whole.
PrintedReport cleanPages()
{
    PrintedReport r;
    // With 595 pt of width, "CARRIED" started at x = 560 by the last bad case ends at 602, past
    // the edge.
    r.pageSize = QSizeF(595, 842);
    // The hospital's name and the subject line, which ends at y = 59, lie above this height; the
    // column headings at 80 lie below it.
    r.bodyTop = 75;
    // The group's heading, its four rows and its total.
    r.marks = {mark(Kind::Heading, 1), mark(Kind::Row, 1), mark(Kind::Row, 1), mark(Kind::Row, 1), mark(Kind::Row, 1),
               mark(Kind::Total, 1)};
    for (int p = 0; p < 2; ++p) {
        PrintedPage page;
        // The second page numbers its lines from 100, so the numbers below 100 that the bad cases
        // add there do not join one of its own lines.
        int line = 100 * p;
        addCell(page, p, line++, QRectF(150, 30, 300, 12), kHospital, -1, false, false, true);
        addRun(page, p, line++, 150, 50, p == 0 ? "DELOS REYES, MARIO 262001B" : "DELOS REYES, MARIO 262001B (continued)");
        addCell(page, p, line++, QRectF(40, 80, 100, 12), "Date", -1, true);
        addCell(page, p, line++, QRectF(150, 80, 200, 12), "Description", -1, true);
        if (p == 0)
            addCell(page, p, line++, QRectF(40, 100, 310, 12), "LABORATORY", 2, false, true, false, 0);
        else
            addCell(page, p, line++, QRectF(40, 100, 310, 12), "LABORATORY (continued)", 20, false, true);
        for (int r2 = 0; r2 < 2; ++r2) {
            const double y = 120 + 20 * r2;
            // Rows 3 and 4 fall on the first page, 5 and 6 on the second; their marks are 1 to 4,
            // as mark 0 is the group's heading. A bad case splits a row by putting row 4, or mark
            // 2, on the second page as well.
            const qint64 row = 3 + 2 * p + r2;
            addCell(page, p, line++, QRectF(40, y, 100, 12), "03/10/2026", row, false, false, false, 1 + 2 * p + r2);
            addCell(page, p, line++, QRectF(150, y, 200, 12), "DIALYZER HIGH FLUX", row, false, false, false, 1 + 2 * p + r2);
        }
        if (p == 1) {
            addCell(page, p, line++, QRectF(40, 160, 100, 12), "Total", 7, false, false, false, 5);
            addCell(page, p, line++, QRectF(150, 160, 200, 12), "1,350.00", 7, false, false, false, 5);
        } else {
            // Row 9 has no mark. Its description needs two lines: the first ends at x = 320, and
            // "CONCENTRATE" after it would end at 389, past the cell's edge at 350. Whole, it
            // takes 318 pt, more than the 310 pt of the entire row.
            addCell(page, p, line++, QRectF(40, 160, 100, 24), "03/10/2026", 9);
            addWrapped(page, p, line, QRectF(150, 160, 200, 24),
                       {"DIALYSIS SOLUTION BICARBONATE", "CONCENTRATE 5 LITER GALLON"}, 9);
            // addWrapped() takes `line` by value and uses two numbers, one for each of its lines.
            line += 2;
        }
        addRun(page, p, line++, 480, 800, QStringLiteral("Page %1 of 2").arg(p + 1));
        r.pages.append(page);
    }
    return r;
}

// The first page ends with the group's heading: its rows are taken off.
void endAfterHeading(PrintedPage& page)
{
    // Row 2, the group's heading, and the cells with row -1 stay. The words are cut by height
    // instead: the heading's at y = 101 and the page number's at 800 are kept. These bounds suit
    // the first page, where the heading is row 2; on the second it is row 20 and would go too.
    page.cells.removeIf([](const Cell& c) { return c.row >= 3; });
    page.words.removeIf([](const PdfWord& w) { return w.box.top() > 110 && w.box.top() < 700; });
}

// Takes a cell, and the words inside it, off a page.
void removeCell(PrintedPage& page, const QString& text)
{
    // Only the first cell with exactly this text goes; with no match the page is left as it was.
    for (qsizetype i = 0; i < page.cells.size(); ++i) {
        if (page.cells[i].text != text)
            continue;
        // Copied before the cell is removed, since the words are then found by it. A word counts
        // as inside when its centre is, so one that sticks out a little is taken too.
        const QRectF box = page.cells[i].box;
        page.cells.removeAt(i);
        page.words.erase(std::remove_if(page.words.begin(), page.words.end(),
                                        [&](const PdfWord& w) { return box.contains(w.box.center()); }),
                         page.words.end());
        return;
    }
}

} // namespace

TEST(LegibilityCheckTest, CleanPagesPassAndEachKnownBadLayoutFails)
{
    // The base of all the cases below: were the clean pages to show a fault of their own, a bad
    // case could pass on that fault and not on its own.
    EXPECT_EQ(reporttest::legibilityFaults(cleanPages(), kHospital, kSubject), QStringList());

    // Each case gives a reason for the trace, a change made to a fresh copy of the clean pages,
    // and a piece of the message the check must then give.
    const struct {
        const char* why;
        std::function<void(PrintedReport&)> spoil;
        const char* fault;
    } kBad[] = {
        {"overlapping cells",
         [](PrintedReport& r) { addCell(r.pages[0], 0, 50, QRectF(80, 160, 60, 12), "1001 KS", 9);
                                // On one row, the first text starts at x = 82 and the second runs
                                // from 42 to 90, so they share 8 pt.
                                addCell(r.pages[0], 0, 51, QRectF(40, 160, 60, 12), "1,350.00", 9); },
         "overlap"},
        {"a word running out of its cell",
         [](PrintedReport& r) { r.pages[0].words.append({0, QRectF(300, 141, 60, 9), "UNTRIMMED", 60}); },
         "runs out of its cell"},
        {"a heading broken inside a word",
         [](PrintedReport& r) {
             auto& words = r.pages[1].words;
             for (qsizetype i = 0; i < words.size(); ++i)
                 if (words[i].text == "Description") {
                     // The cell still says "Description"; only the words drawn differ, with "tion"
                     // directly under the first part.
                     words[i].text = "Descrip";
                     words.append({1, QRectF(152, 90, 24, 9), "tion", words[i].line + 1});
                 }
         },
         "is broken inside a word"},
        {"an amount broken at its comma",
         [](PrintedReport& r) {
             // addCell() adds this one word last, so last() is the amount. It becomes "6," and the
             // rest goes on the line below, while the cell keeps the whole amount.
             addCell(r.pages[1], 1, 85, QRectF(360, 120, 40, 24), "6,480.00", 5);
             r.pages[1].words.last().text = "6,";
             r.pages[1].words.append({1, QRectF(362, 132, 36, 9), "480.00", 86});
         },
         "is broken inside a word"},
        {"a time broken before its AM",
         [](PrintedReport& r) {
             addCell(r.pages[1], 1, 87, QRectF(360, 120, 40, 24), "07:42 AM", 5);
             // Here last() is "AM" alone: it moves from x = 395 to 361 and one line down, with a
             // line number of its own, while "07:42" stays.
             r.pages[1].words.last().box.translate(-34, 12);
             r.pages[1].words.last().line = 88;
         },
         "breaks across lines"},
        {"a group heading orphaned at the foot of a page", [](PrintedReport& r) { endAfterHeading(r.pages[0]); },
         "ends the page without its first row"},
        {"a day's heading alone at the foot of a page, its slip's heading and rows on the next",
         [](PrintedReport& r) {
             // A level 1 heading followed at once by a level 2 heading: the slip's heading on the
             // next page must not count as the first row of the day's.
             r.marks = {mark(Kind::Heading, 1), mark(Kind::Heading, 2), mark(Kind::Row, 2), mark(Kind::Row, 2),
                        mark(Kind::Row, 2), mark(Kind::Total, 2)};
             endAfterHeading(r.pages[0]);
             addCell(r.pages[1], 1, 60, QRectF(40, 112, 310, 7), "Slip C7022K", 21, false, true, false, 1);
         },
         "the group heading \"LABORATORY\" ends the page without its first row"},
        {"a slip's heading (the second level) under its day's at the foot of a page",
         [](PrintedReport& r) {
             r.marks = {mark(Kind::Heading, 1), mark(Kind::Heading, 2), mark(Kind::Row, 2), mark(Kind::Row, 2),
                        mark(Kind::Row, 2), mark(Kind::Total, 2)};
             // This must come before the slip's heading is added: that heading is row 21 with its
             // words at y = 115, and endAfterHeading() would strip both.
             endAfterHeading(r.pages[0]);
             addCell(r.pages[0], 0, 60, QRectF(40, 114, 310, 12), "Slip C7022K", 21, false, true, false, 1);
         },
         "the group heading \"Slip C7022K\" ends the page without its first row"},
        {"a row split across two pages",
         [](PrintedReport& r) { addCell(r.pages[1], 1, 70, QRectF(150, 100, 200, 12), "(269001B)", 4); },
         "is split across pages 1 and 2"},
        {"a row written as two table rows, the second on the next page",
         [](PrintedReport& r) { addCell(r.pages[1], 1, 70, QRectF(150, 110, 200, 8), "LOT 2291", 21, false, false, false, 2); },
         "is split across pages 1 and 2"},
        {"a group heading that is not shaded left at the foot of a page",
         [](PrintedReport& r) {
             // The cell still points at mark 0, a heading, so the fault has to be found from the
             // mark without the shading.
             for (Cell& c : r.pages[0].cells)
                 c.group = false;
             endAfterHeading(r.pages[0]);
         },
         "ends the page without its first row"},
        {"a page header that does not name the patient",
         [](PrintedReport& r) {
             auto& words = r.pages[1].words;
             // The exact comparison holds because cleanPages() lays the subject's run at y = 50.
             // The hospital's name at 31 stays, so the header is there but without the patient.
             words.erase(std::remove_if(words.begin(), words.end(), [](const PdfWord& w) { return w.box.top() == 50; }),
                         words.end());
         },
         "does not name whose paper it is"},
        {"the patient named in the body only, on a page after the first",
         [](PrintedReport& r) {
             // The words stay on the page but drop to y = 700, far below the top of the body,
             // where they no longer count as the header.
             auto& words = r.pages[1].words;
             for (PdfWord& w : words)
                 if (w.box.top() == 50)
                     w.box.moveTop(700);
         },
         "does not name whose paper it is"},
        {"a label at the end of a line of the subject, its value at the start of the next",
         [](PrintedReport& r) {
             auto& words = r.pages[1].words;
             words.removeIf([](const PdfWord& w) { return w.box.top() == 50; });
             // Both lines end above the body's top at 75, so the patient is named in the header
             // and only the break between label and value is at fault.
             addRun(r.pages[1], 1, 97, 150, 50, "DELOS REYES, MARIO Adm #");
             addRun(r.pages[1], 1, 98, 150, 60, "262001B (continued)");
         },
         "the label \"Adm #\" ends a line of the page header, its value \"262001B\" starts the next"},
        {"a group going on without its heading \"(continued)\"",
         [](PrintedReport& r) { removeCell(r.pages[1], "LABORATORY (continued)"); },
         "goes on from page 1 without its heading"},
        {"a totals block split across pages",
         [](PrintedReport& r) {
             removeCell(r.pages[1], "LABORATORY (continued)");
             // The order matters: removeCell() finds the words through the cell, which the next
             // step takes away with the rest of row 9.
             removeCell(r.pages[0], "DIALYSIS SOLUTION BICARBONATE CONCENTRATE 5 LITER GALLON");
             r.pages[0].cells.removeIf([](const Cell& c) { return c.row == 9; });
             // Mark 2 is on the first page and mark 3 on the second, so one run of totals now
             // crosses the break.
             r.marks[2].kind = Kind::Total;
             r.marks[3].kind = Kind::Total;
         },
         "are split across pages 1 and 2"},
        {"a total alone at the top of a page",
         [](PrintedReport& r) {
             removeCell(r.pages[1], "LABORATORY (continued)");
             // Only mark 3, the second page's first row, becomes a total; the rows before it,
             // marks 1 and 2, stay on the first page.
             r.marks[3].kind = Kind::Total;
         },
         "opens the page without the rows it totals"},
        {"a table running onto the next page by itself",
         [](PrintedReport& r) {
             // The rows, group headings and totals of both pages get one table number; the header
             // band and column headings keep theirs.
             for (int p = 0; p < 2; ++p)
                 for (Cell& c : r.pages[p].cells)
                     if (!c.band && !c.heading)
                         c.table = 1;
         },
         "runs on from page 1 by itself"},
        {"a description wrapping while the date column has room",
         [](PrintedReport& r) {
             // On one line the description takes 213 pt, 13 more than its column, while the date
             // uses 60 of its 100. Together they need 273 of the row's 310 pt, so wider
             // description space was to be had.
             addCell(r.pages[1], 1, 95, QRectF(40, 200, 100, 24), "03/11/2026", 30);
             addWrapped(r.pages[1], 1, 96, QRectF(150, 200, 200, 24), {"HEPARIN SODIUM 5,000 IU/ML 5 ML", "VIAL 10"}, 30);
         },
         "wraps while its row has the room"},
        {"a page without its header",
         [](PrintedReport& r) {
             PrintedPage& p = r.pages[1];
             // The cuts take the hospital's name at y = 31 and the page number at 800, and leave
             // the subject at exactly 50. The band's cell also stays, so it is the missing words
             // that must be noticed.
             p.words.erase(std::remove_if(p.words.begin(), p.words.end(),
                                          [](const PdfWord& w) { return w.box.top() < 50 || w.box.top() > 700; }),
                           p.words.end());
         },
         "does not print its header"},
        {"a number beside a text that starts with digits",
         [](PrintedReport& r) {
             addCell(r.pages[1], 1, 80, QRectF(40, 200, 100, 12), "1", 8);
             // "1" now ends at x = 140, and the loop below moves the other text to start at 144.5.
             // The 4.5 pt between them are so few that the two could be taken for 14,000.
             r.pages[1].words.last().box.moveRight(140);
             addCell(r.pages[1], 1, 81, QRectF(144.5, 200, 200, 12), "4,000 units SC", 8);
             for (PdfWord& w : r.pages[1].words)
                 if (w.line == 81)
                     w.box.translate(-2, 0);
         },
         "pt apart"},
        {"runs outside the cells that meet",
         [](PrintedReport& r) { addRun(r.pages[0], 0, 90, 480, 800, "Printed 03/10/2026"); },
         "overlap"},
        {"a word off the paper",
         [](PrintedReport& r) { addRun(r.pages[0], 0, 91, 560, 700, "CARRIED FORWARD"); },
         "runs off the page"},
    };
    for (const auto& c : kBad) {
        SCOPED_TRACE(c.why);
        // Built anew for each case, as the change alters the report in place.
        PrintedReport r = cleanPages();
        c.spoil(r);
        const QStringList faults = reporttest::legibilityFaults(r, kHospital, kSubject);
        // One message containing the piece is enough, since a change may cause other faults as
        // well; all of them are printed when it is missing.
        EXPECT_FALSE(faults.filter(c.fault).isEmpty()) << faults.join('\n').toStdString();
    }
}

// The rich-text check: a cell whose widest word (a time held together by its
// no-break space, a bold heading) and the row's gaps on both sides do not fit
// between its edges is found, by its row, cell and word; one with the room is not.
TEST(LegibilityCheckTest, ARichTextCellNarrowerThanItsWidestWordIsFound)
{
    // Sizes are in twips, 20 to the point, and the text is 9 pt. `headingEdge` is the second
    // cell's width, added to the first one's edge. The gap is taken on both sides of a cell: 1400
    // with a gap of 60 leaves 1280 twips, or 64 pt, and with a gap of 400 only 30 pt.
    const auto table = [](int gap, int timeEdge, int headingEdge) {
        return QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\n")
             + "\\trowd\\trgaph" + QByteArray::number(gap) + "\\trleft0\\cellx" + QByteArray::number(timeEdge)
             + "\\cellx" + QByteArray::number(timeEdge + headingEdge) + "\n"
             + "\\pard\\intbl\\plain\\f0\\fs18 07:00\\u160?AM\\cell\n\\pard\\intbl\\plain\\f0\\fs18\\b Room 12\\cell\n\\row\n}";
    };
    // The time is expected as one word because of its no-break space, while "Room 12" may break at
    // its plain space, so "Room" is its widest word.
    const QString time = QStringLiteral("row 1, cell 1: \"07:00\u00A0AM\""), heading = QStringLiteral("row 1, cell 2: \"Room\"");
    const struct {
        const char* why;
        int gap, timeEdge, headingEdge;
        QStringList found;   // the cells found too narrow, with their widest words
    } kCases[] = {
        {"both with room", 60, 1400, 900, {}},
        {"the time cut before its AM", 60, 800, 900, {time}},
        {"the heading's word in bold", 60, 1400, 500, {heading}},
        {"the gaps take the room", 400, 1400, 900, {time, heading}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        QStringList found;
        // Only the part before " needs" is compared, which names the row, cell and word. A message
        // without that mark is kept whole and so fails the comparison.
        for (const QString& f : reporttest::rtfNarrowCells(table(c.gap, c.timeEdge, c.headingEdge)))
            found << f.left(f.indexOf(" needs"));
        EXPECT_EQ(found, c.found);
    }
}

// The laboratory's tabular layout, built from records without a database.
#include <gtest/gtest.h>

#include "workspace/results/clsLaboratoryTabularFormat.h"

using workspace::LabTabularRecord;
using workspace::LabTabularTable;
using workspace::buildLabTabular;

namespace {

// The braces fill the record by position, so the argument order has to match the order of its
// fields. Five of the six values are strings, and swapping two of them would still compile and
// only show up as text in the wrong column.
LabTabularRecord rec(const char* section, const char* exam, const char* normal, QDate day, const char* result,
                     const char* code) {
    return {QLatin1String(section), QLatin1String(exam), QLatin1String(normal), day, QLatin1String(result),
            QLatin1String(code)};
}

// The first column of every row, then the cells of a row by column.
QStringList firstColumn(const LabTabularTable& t) {
    // Row 0 is included, so the heading row's own first cell leads the list that the tests compare
    // against.
    QStringList out;
    for (int r = 0; r < t.rows; ++r)
        out << t.text(r, 0);
    return out;
}

// Returns the day headings a user would see. Columns 0 and 1 hold the examination and its normal
// values and the last one holds the code, so the loop covers only the day columns between them. A
// width of 0 marks a hidden day.
QStringList visibleHeadings(const LabTabularTable& t) {
    QStringList out;
    for (int c = 2; c < t.cols - 1; ++c)
        if (t.widths[size_t(c)] > 0)
            out << t.text(0, c);
    return out;
}

const QDate kMay1(2024, 5, 1);

} // namespace

TEST(LabTabular, SectionsExaminationsAndDaysLayOutAsTheListShowsThem) {
    // Five days from May 1 give day columns 2 to 6. With the name, normal values and code columns
    // around them that makes 8. A day's column is 2 plus its offset from the start, so May 3 lands
    // in column 4.
    const LabTabularTable t = buildLabTabular(
        5, kMay1,
        {rec("BLOOD CHEMISTRY", "CREATININE", "0.6 - 1.2", kMay1, "8.1", "LT001"),
         rec("BLOOD CHEMISTRY", "CREATININE", " 0.6 - 1.3 ", QDate(2024, 5, 3), "8.4", "LT001"),
         rec("BLOOD CHEMISTRY", "POTASSIUM", "3.5 - 5.1", QDate(2024, 5, 3), "5.5", "LT003"),
         rec("BLOOD CHEMISTRY", "POTASSIUM", "3.5 - 5.1", QDate(2024, 5, 3), "5.9 ", "LT003"),
         rec("HEMATOLOGY", "HEMOGLOBIN", "13.5 - 17.5", QDate(2024, 5, 3), "9.0", "LT021")});
    EXPECT_EQ(t.cols, 8);
    // Examination names carry one leading space and section titles none. Repeated records of one
    // examination share a row, so five records give two titles and three examination rows below
    // the heading.
    EXPECT_EQ(firstColumn(t), (QStringList{"             EXAMINATION", "BLOOD CHEMISTRY", " CREATININE", " POTASSIUM",
                                           "HEMATOLOGY", " HEMOGLOBIN"}));
    EXPECT_EQ(t.text(0, 1), "NORMAL VALUES");
    EXPECT_EQ(t.text(0, 2), "05/01/24");
    // May 5 has no results, yet its heading text is still filled in. Hiding a day is done through
    // its width, not by leaving the column out.
    EXPECT_EQ(t.text(0, 6), "05/05/24");
    // Same test twice in a day: one cell, ", " between; the last record's normal value, trimmed.
    EXPECT_EQ(t.text(3, 4), "5.5, 5.9");
    EXPECT_EQ(t.text(2, 1), "0.6 - 1.3");
    EXPECT_EQ(t.text(2, 2), "8.1");
    EXPECT_EQ(t.text(2, 7), "LT001") << "the hidden last column holds the code";
    EXPECT_EQ(t.text(1, 7), "") << "a section title has no code, so no graph";
    // Row 1 is the BLOOD CHEMISTRY title, row 4 the HEMATOLOGY title, and row 2 an ordinary
    // examination.
    EXPECT_TRUE(t.titleRow[1] && t.titleRow[4] && !t.titleRow[2]);
    // Days without any result are hidden: May 2, 4 and 5.
    EXPECT_EQ(visibleHeadings(t), (QStringList{"05/01/24", "05/03/24"}));
    EXPECT_EQ(t.widths[7], 0);
    EXPECT_TRUE(t.tinted);
}

TEST(LabTabular, EdgeCasesKeepEveryRecordWhereItBelongs) {
    // Each case gives the number of day columns, the start day and the records, then the expected
    // first column, visible days and row count. In the last case May 9 is offset 8 from May 1,
    // while one day column accepts only offset 0.
    const struct {
        const char* why; int maxcol; QDate start; QList<LabTabularRecord> records;
        QStringList rows; QStringList days; int rowCount;
    } kCases[] = {
        {"a section boundary with a repeated name gets its own title and row", 1, kMay1,
         {rec("BLOOD CHEMISTRY", "GLUCOSE", "", kMay1, "90", "A"), rec("SEROLOGY", "GLUCOSE", "", kMay1, "neg", "B")},
         {"             EXAMINATION", "BLOOD CHEMISTRY", " GLUCOSE", "SEROLOGY", " GLUCOSE"}, {"05/01/24"}, 5},
        {"no results: three empty rows, no headings, no day shown", 3, kMay1, {}, {"", "", ""}, {}, 3},
        {"an unknown start: no day headings and nothing placed", 2, QDate(),
         {rec("HEMATOLOGY", "WBC", "4 - 11", kMay1, "7", "C")},
         {"             EXAMINATION", "HEMATOLOGY", " WBC"}, {}, 3},
        {"1 January 2000 is a day like any other", 2, QDate(2000, 1, 1),
         {rec("HEMATOLOGY", "WBC", "4 - 11", QDate(2000, 1, 2), "7", "C")},
         {"             EXAMINATION", "HEMATOLOGY", " WBC"}, {"01/02/00"}, 3},
        {"a result outside the day columns keeps its row, without a cell", 1, kMay1,
         {rec("HEMATOLOGY", "WBC", "4 - 11", QDate(2024, 5, 9), "7", "C")},
         {"             EXAMINATION", "HEMATOLOGY", " WBC"}, {}, 3},
    };
    for (const auto& c : kCases) {
        // The expectations below don't stop the loop when they fail, so the trace is what tells
        // which case a failure belongs to.
        SCOPED_TRACE(c.why);
        const LabTabularTable t = buildLabTabular(c.maxcol, c.start, c.records);
        EXPECT_EQ(t.rows, c.rowCount);
        EXPECT_EQ(firstColumn(t), c.rows);
        EXPECT_EQ(visibleHeadings(t), c.days);
        EXPECT_EQ(t.tinted, !c.records.isEmpty());
    }
    // The 2000 case places its result in the second day's column.
    const LabTabularTable y2k =
        buildLabTabular(2, QDate(2000, 1, 1), {rec("HEMATOLOGY", "WBC", "4 - 11", QDate(2000, 1, 2), "7", "C")});
    // Row 2 follows the heading and the section title. January 2 is offset 1 from the start, hence
    // column 2 + 1 = 3.
    EXPECT_EQ(y2k.text(2, 3), "7");
}

TEST(LabTabular, EveryRecordOfAFullYearLandsInItsOwnCell) {
    // 40 tests x 24 monthly results: no result lost, none doubled.
    QList<LabTabularRecord> records;
    const QDate start(2022, 6, 1);
    // Records come grouped by test, and tests 0 to 19 precede 20 to 39, so the section changes
    // just once and two title rows are expected.
    for (int test = 0; test < 40; ++test)
        for (int month = 0; month < 24; ++month)
            records.append({test < 20 ? QStringLiteral("BLOOD CHEMISTRY") : QStringLiteral("HEMATOLOGY"),
                            QStringLiteral("TEST %1").arg(test, 2, 10, QLatin1Char('0')), QStringLiteral("1 - 2"),
                            start.addMonths(month), QString::number(month), QStringLiteral("T%1").arg(test)});
    // The span counts both ends, hence the + 1. From 1 June 2022 to 1 May 2024 is 700 days, giving
    // 701 day columns. Without it the last month's results would fall outside the table.
    const int days = int(start.daysTo(start.addMonths(23))) + 1;
    const LabTabularTable t = buildLabTabular(days, start, records);
    EXPECT_EQ(t.rows, 1 + 2 + 40);
    int filled = 0;
    // Starts at row 1 because the day headings in row 0 would be counted as results. Two results
    // merged into one cell would count once, so the total of 960 also shows that none share a
    // cell.
    for (int r = 1; r < t.rows; ++r)
        for (int c = 2; c < t.cols - 1; ++c)
            filled += t.text(r, c).isEmpty() ? 0 : 1;
    EXPECT_EQ(filled, 40 * 24);
    // Of the 701 day columns only the 24 firsts of the month hold results, and the rest must be
    // hidden.
    EXPECT_EQ(visibleHeadings(t).size(), 24);
}

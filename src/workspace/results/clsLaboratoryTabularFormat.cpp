/*
 * Turns an admission's laboratory results into a grid. ResultReads names two procedure calls,
 * Load_Results takes their recordsets in the same order and copies the rows into plain records,
 * buildLabTabular works out cells and widths without touching a grid, and show copies the finished
 * table over. Records must arrive grouped by section and examination, because the layout compares
 * a record just with the one before it.
 */
#include "workspace/results/clsLaboratoryTabularFormat.h"

#include <QApplication>

#include "platform/ui/FlexGrid.h"
#include "platform/ui/Twips.h"

namespace workspace {

namespace {

constexpr auto kMaxCol = "STATION..sp_Nurse_GetPatient_LabResult_MaxCol";
constexpr auto kNormalValues = "STATION..sp_Nurse_GetPatient_LabResult_NormalValues";
constexpr auto kExamHeading = "             EXAMINATION";
constexpr auto kNormalHeading = "NORMAL VALUES";
constexpr quint32 kTint = 0xC0C0FF;

} // namespace

LabTabularTable buildLabTabular(int maxcol, const QDate& startDay, const QList<LabTabularRecord>& records) {
    LabTabularTable t;
    // The days get two columns before them and the hidden code column after: maxcol 3 gives 6
    // columns, days in 2 to 4 and the code in 5. A negative count is treated as 0.
    t.cols = std::max(maxcol, 0) + 3;
    const int lastCol = t.cols - 1;
    auto addRow = [&t](bool title) {
        // Growing cells can move them in memory, so a reference from t.text must not be kept
        // across a call of addRow.
        t.cells.resize(t.cells.size() + size_t(t.cols));
        t.titleRow.push_back(title);
        ++t.rows;
        return t.rows - 1;
    };
    t.widths.assign(size_t(t.cols), 800);
    t.widths[0] = 3500;
    t.widths[1] = 2000;
    t.widths[size_t(lastCol)] = 0;
    addRow(true);

    if (records.isEmpty()) {
        addRow(false);
        addRow(false);
    } else {
        t.text(0, 0) = QLatin1String(kExamHeading);
        t.text(0, 1) = QLatin1String(kNormalHeading);
        if (startDay.isValid())
            for (int day = 0; day < maxcol; ++day)
                t.text(0, 2 + day) = startDay.addDays(day).toString(QStringLiteral("MM/dd/yy"));

        bool first = true;
        QString section, previousExam;
        int examRow = -1;
        for (const LabTabularRecord& r : records) {
            // The flag gives an opening record with a blank section its title row, since blank
            // would equal the starting value of section. Resetting examRow stops an examination of
            // the same name from continuing a row of the section above.
            if (first || r.section.trimmed() != section) {
                first = false;
                section = r.section.trimmed();
                t.text(addRow(true), 0) = section;
                previousExam.clear();
                examRow = -1;
            }
            qint64 dayIndex = -1;
            if (startDay.isValid() && r.resultDay.isValid())
                dayIndex = startDay.daysTo(r.resultDay);
            // A start of 05/01 and a result on 05/03 give dayIndex 2, so column 4. Without a
            // usable day the examination still gets its row, but the result is not entered.
            const bool hasColumn = dayIndex >= 0 && dayIndex < maxcol;
            if (examRow >= 0 && r.exam == previousExam) {
                t.text(examRow, 0) = QLatin1Char(' ') + r.exam;
                t.text(examRow, 1) = r.normalValue.trimmed();
                if (hasColumn) {
                    QString& cell = t.text(examRow, 2 + int(dayIndex));
                    // A second result of the day is appended: "5.1" and then "5.4" become "5.1,
                    // 5.4".
                    cell = cell.isEmpty() ? r.result.trimmed() : cell.trimmed() + QStringLiteral(", ") + r.result.trimmed();
                }
            } else {
                previousExam = r.exam;
                examRow = addRow(false);
                t.text(examRow, 0) = QLatin1Char(' ') + r.exam;
                t.text(examRow, 1) = r.normalValue;
                t.text(examRow, lastCol) = r.labExamId;
                if (hasColumn)
                    t.text(examRow, 2 + int(dayIndex)) = r.result.trimmed();
            }
            t.tinted = true;
        }
    }

    // Day columns without any result vanish; the heading row does not count.
    for (int col = 2; col < t.cols; ++col) {
        bool filled = false;
        for (int row = 1; row < t.rows && !filled; ++row)
            filled = !t.text(row, col).isEmpty();
        if (!filled)
            t.widths[size_t(col)] = 0;
    }
    return t;
}

void clsLaboratoryTabularFormat::show(ui::FlexGrid& grid, const LabTabularTable& t) {
    grid.setRedraw(false);
    grid.Clear();
    grid.setFixedCols(0);
    grid.setCols(t.cols);
    grid.setRows(t.rows);
    grid.setFixedRows(1);
    // Column 0 stays in place while the days scroll; the grid keeps one fixed column at most.
    grid.setFixedCols(1);
    for (int row = 0; row < t.rows; ++row)
        for (int col = 0; col < t.cols; ++col)
            if (const QString& text = t.text(row, col); !text.isEmpty())
                grid.setTextMatrix(row, col, text);
    for (int col = 0; col < t.cols; ++col)
        grid.setColWidth(col, t.widths[size_t(col)]);
    grid.setBackgroundRole(QPalette::Base);
    QPalette palette = grid.palette();
    // The plain colour is set explicitly too, so a grid reused after a tinted table loses the
    // tint.
    palette.setColor(QPalette::Base, t.tinted ? ui::colourFromBgr(kTint) : QApplication::palette().color(QPalette::Base));
    grid.setPalette(palette);
    grid.setRedraw(true);
}

QList<hospitaldb::Read> clsLaboratoryTabularFormat::ResultReads() const {
    const QString idNum = AdmissionNumber.trimmed();
    return {hospitaldb::Read::call(QLatin1String(kMaxCol), {idNum}),
            hospitaldb::Read::call(QLatin1String(kNormalValues), {idNum})};
}

void clsLaboratoryTabularFormat::Load_Results(ui::FlexGrid& grid, const db::Recordset& days,
                                              const db::Recordset& results) {
    // Without a day row these defaults leave three columns: examination, normal values and the
    // hidden code.
    int maxcol = 0;
    QDate start;
    if (!days.Eof()) {
        // A count the grid cannot hold is cut to its columns; a missing start gives no day headings.
        maxcol = std::clamp(int(days.Fields("maxcol").toLongLong()), 0, 32764);
        start = days.dateTime("StartDate").date();
    }
    // The parameter is const, and the loop needs a recordset it can move.
    db::Recordset rs = results;
    QList<LabTabularRecord> records;
    records.reserve(rs.RecordCount());
    for (; !rs.Eof(); rs.MoveNext())
        records.append({rs.text("Section"), rs.text("Exam"), rs.text("NormalValue"), rs.dateTime("ResultDate").date(),
                        rs.text("result"), rs.text("LabExamID")});
    show(grid, buildLabTabular(maxcol, start, records));
}

} // namespace workspace

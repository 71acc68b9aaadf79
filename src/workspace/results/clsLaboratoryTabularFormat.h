#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "hospitaldb/procedures/Reads.h"
#include "platform/db/Recordset.h"

namespace ui { class FlexGrid; }

namespace workspace {

/// One test result as the tabular layout reads it.
struct LabTabularRecord {
    QString section;
    QString exam;
    QString normalValue;
    QDate resultDay;      ///< invalid: the result has no day and goes to no column
    QString result;
    QString labExamId;
};

/// The laid-out table: row 0 the heading, then per section a title row followed by
/// one row per examination; column 0 the examination, column 1 its normal values,
/// one column per day, the last hidden (the examination's code).
struct LabTabularTable {
    int rows = 0;
    int cols = 0;
    std::vector<QString> cells;   ///< row by row
    std::vector<int> widths;      ///< twips; 0 hides
    std::vector<bool> titleRow;   ///< true for the heading and the section titles
    bool tinted = false;          ///< at least one result was entered

    const QString& text(int row, int col) const { return cells[size_t(row) * size_t(cols) + size_t(col)]; }
    QString& text(int row, int col) { return cells[size_t(row) * size_t(cols) + size_t(col)]; }
};

/// Lays the results out: maxcol day columns from startDay (no day headings when the
/// start is unknown); results are placed by comparing days, never their texts; two
/// results of one examination on one day share its cell, joined by ", "; columns
/// without any result are hidden.
LabTabularTable buildLabTabular(int maxcol, const QDate& startDay, const QList<LabTabularRecord>& records);

/// The laboratory results of an admission laid out with examinations down and days
/// across, as the laboratory tab's tabular grid shows them.
class clsLaboratoryTabularFormat {
public:
    QString LabExamID;         ///< kept for the callers; the layout does not use it
    QString AdmissionNumber;

    /// What Load_Results lays out for the admission: its result days, then its results.
    QList<hospitaldb::Read> ResultReads() const;
    /// Fills the grid with the admission's results, as ResultReads read them.
    void Load_Results(ui::FlexGrid& grid, const db::Recordset& days, const db::Recordset& results);
    /// Puts a laid-out table into a grid.
    static void show(ui::FlexGrid& grid, const LabTabularTable& table);
};

} // namespace workspace

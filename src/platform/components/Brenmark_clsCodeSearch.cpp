/*
 * Looks up one record of a build-file list, such as doctors or exams, from a code or part of a
 * name. SearchListing finds the list's definition by its kind number, tries the text as an exact
 * code, then searches code and name for it and lets the user choose among the candidates. The
 * chosen row is kept under its kind, where record() reads it. pickTyped offers the same choice for
 * rows a caller has already fetched. The records belong to each object, but the picker that shows
 * the candidates is one for the whole program and can be replaced through setPicker.
 */
#include "Brenmark_clsCodeSearch.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Recordset.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/TypedPick.h"
#include "platform/ui/Twips.h"

namespace Brenmark {

namespace {

// One list of the component. `select` names the code ResultCode and the picker's
// text Description, then the record's fields; the search compares the code column
// and the name column.
struct ListDef {
    // The number callers pass to SearchListing, also the key of the stored record. It must be
    // unique, since findList stops at the first match; gaps and the order of the entries do not
    // matter.
    int kind;
    const char* title;
    // Holds no where or order by of its own: exactSql and candidatesSql append both.
    const char* select;
    // The table's real column and not the alias ResultCode, because a where clause cannot refer to
    // an alias of its own select list.
    const char* codeColumn;
    const char* nameColumn;
    // Each entry ends with the code column, so rows with equal names still come in a fixed order.
    const char* orderBy;
    const char* sectionColumn = nullptr;   // lists of one department: its code is OtherSectionID
};

// The rates of an exam by price class; a missing rate reads as 0.
#define kExamRates                                                                                     \
    "coalesce(RateA, 0) as RateA, coalesce(RateB, 0) as RateB, coalesce(RateC, 0) as RateC, "          \
    "coalesce(RateD, 0) as RateD, coalesce(RateE, 0) as RateE, coalesce(RateF, 0) as RateF, "          \
    "coalesce(RateG, 0) as RateG, coalesce(RateH, 0) as RateH, coalesce(RateI, 0) as RateI, "          \
    "coalesce(RateJ, 0) as RateJ"

// Each select must start with ResultCode and Description, because the default pick list reads
// candidate columns 0 and 1 by position. The coalesce calls in the joined descriptions keep one
// null part from making the whole text null: a town without a province reads as the town and a
// comma. Other Revenue takes its rates as stored, without the zero the exam lists put for a null.
constexpr ListDef kLists[] = {
    {0, "Address",
     "select ZipCode as ResultCode, coalesce(Town, '') || ', ' || coalesce(Province, '') as Description, "
     "Town, Province from Build_File..tbCoAddress",
     "ZipCode", "Town", "Town, ZipCode"},
    {1, "Doctor",
     "select DoctorID as ResultCode, coalesce(LastName, '') || ', ' || coalesce(FirstName, '') || ' ' || "
     "coalesce(MiddleName, '') as Description, LastName, FirstName, MiddleName from Build_File..tbCoDoctor",
     "DoctorID", "LastName", "LastName, FirstName, DoctorID"},
    {2, "Religion",
     "select ReligionID as ResultCode, Religion as Description, Religion from Build_File..tbCoReligion",
     "ReligionID", "Religion", "Religion, ReligionID"},
    {3, "Company",
     "select AccountNum as ResultCode, Company as Description, AccountNum as AccountNumber, "
     "Company as CompanyName from Build_File..tbCoCompany",
     "AccountNum", "Company", "Company, AccountNum"},
    {6, "Diet",
     "select DietID as ResultCode, Diet as Description, Diet, Remarks from Build_File..tbCoDiet",
     "DietID", "Diet", "Diet, DietID"},
    {7, "Nationality",
     "select NationalityID as ResultCode, Nationality as Description, Nationality from Build_File..tbCoNationality",
     "NationalityID", "Nationality", "Nationality, NationalityID"},
    {16, "Dosage",
     "select DosageID as ResultCode, Dosage as Description, Dosage, Frequency from Build_File..tbCoDosage",
     "DosageID", "Dosage", "Dosage, DosageID"},
    {12, "Audiometry Exams",
     "select AudioExamID as ResultCode, AudioExam as Description, AudioExam, " kExamRates
     " from Build_File..tbcoAudioExam",
     "AudioExamID", "AudioExam", "AudioExam, AudioExamID"},
    {14, "CT Exams",
     "select CTExamID as ResultCode, CTExam as Description, CTExam, " kExamRates
     " from Build_File..tbcoCTExam",
     "CTExamID", "CTExam", "CTExam, CTExamID"},
    {17, "Heart Station Exams",
     "select HSExamID as ResultCode, HSExam as Description, HSExam, " kExamRates
     " from Build_File..tbcoHSExam",
     "HSExamID", "HSExam", "HSExam, HSExamID"},
    {18, "Laboratory Exams",
     "select LabExamID as ResultCode, LabExam as Description, LabExam, LabSectionID, " kExamRates
     " from Build_File..tbcoLabExam",
     "LabExamID", "LabExam", "LabExam, LabExamID"},
    {20, "Nuclear Medicine Exams",
     "select NuclearExamID as ResultCode, NuclearExam as Description, NuclearExam, " kExamRates
     " from Build_File..tbcoNuclearExam",
     "NuclearExamID", "NuclearExam", "NuclearExam, NuclearExamID"},
    {23, "Physical Therapy Exams",
     "select PTExamID as ResultCode, PTExam as Description, PTExam, " kExamRates
     " from Build_File..tbcoPTExam",
     "PTExamID", "PTExam", "PTExam, PTExamID"},
    {25, "Respiratory Therapy Exams",
     "select RTSExamID as ResultCode, RTSExam as Description, RTSExam, " kExamRates
     " from Build_File..tbcoRTSExam",
     "RTSExamID", "RTSExam", "RTSExam, RTSExamID"},
    {27, "Ultrasound Exams",
     "select UltraExamID as ResultCode, UltraExam as Description, UltraExam, " kExamRates
     " from Build_File..tbcoUltraExam",
     "UltraExamID", "UltraExam", "UltraExam, UltraExamID"},
    {29, "X-Ray Exams",
     "select XrayExamID as ResultCode, XrayExam as Description, XrayExam, " kExamRates
     " from Build_File..tbcoXrayExam",
     "XrayExamID", "XrayExam", "XrayExam, XrayExamID"},
    {21, "Other Revenue",
     "select OtherRevenueID as ResultCode, OtherRevenue as Description, OtherRevenue, Fixrate, RateA, RateB, RateC, "
     "RateD, RateE, RateF, RateG, RateH, RateI, RateJ, RateK as rateK from Build_File..tbCoOtherRevenue",
     "OtherRevenueID", "OtherRevenue", "OtherRevenue, OtherRevenueID", "OtherSectionID"},
};

#undef kExamRates

// Null means an unknown kind, which SearchListing answers with false. The pointer stays valid
// because the table is static.
const ListDef* findList(int kind) {
    for (const ListDef& l : kLists)
        if (l.kind == kind)
            return &l;
    return nullptr;
}

// The list's own filter: its department, for a list of one department's entries.
QString sectionFilter(const ListDef& l) {
    // The text ends in "and" so that it can stand directly before the other conditions. Its
    // placeholder is therefore the first in the statement, and the section code must be bound
    // first.
    return l.sectionColumn ? QStringLiteral("%1 = ? and ").arg(QLatin1String(l.sectionColumn)) : QString();
}

// For kind 2 the tail becomes: where upper(ReligionID) = upper(?) order by Religion, ReligionID.
QString exactSql(const ListDef& l) {
    return QStringLiteral("%1 where %2upper(%3) = upper(?) order by %4")
        .arg(QLatin1String(l.select), sectionFilter(l), QLatin1String(l.codeColumn), QLatin1String(l.orderBy));
}

// The parentheses matter: "and" binds tighter than "or", so without them a match on the name would
// bring in rows of other departments. The pattern is bound twice, once for the code and once for
// the name.
QString candidatesSql(const ListDef& l) {
    return QStringLiteral("%1 where %2(upper(%3) like upper(?) escape '\\' or upper(%4) like upper(?) escape '\\') "
                          "order by %5")
        .arg(QLatin1String(l.select), sectionFilter(l), QLatin1String(l.codeColumn), QLatin1String(l.nameColumn),
             QLatin1String(l.orderBy));
}

// The pick list: the shown columns of each candidate; double click or Select picks.
// Its columns widen to their texts, and the list widens with its columns, so that
// none has to be scrolled to.
int showPickList(const QString& title, const db::Recordset& candidates, clsCodeSearch::PickColumns shown,
                 const QString& typed, int codeColumn) {
    if (shown.isEmpty())
        shown = {{QStringLiteral("Code"), 0, 1500}, {QStringLiteral("Description"), 1, 4500}};
    QStringList headings;
    for (const clsCodeSearch::PickColumn& c : shown)
        headings << c.heading;
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("frmCodeSearch"));
    dialog.setWindowTitle(title);
    auto* grid = ui::make<ui::FlexGrid>(&dialog, QStringLiteral("grdCodes"), 120, 120, 6360, 5040);
    grid->setSelectionMode(ui::flexSelectionByRow);
    grid->setFormatString(headings.join(QLatin1Char('|')));
    // One row more than the candidates, for the headings: candidate r stands in grid row r + 1,
    // and the return value takes the 1 off again. This holds only while the grid keeps the
    // candidates' order.
    grid->setRows(candidates.RecordCount() + 1);
    grid->setFixedRows(1);
    grid->setFixedCols(0);
    for (int r = 0; r < candidates.RecordCount(); ++r)
        for (int c = 0; c < shown.size(); ++c)
            grid->setTextMatrix(r + 1, c, candidates.value(r, shown[c].column).toString());
    for (int c = 0; c < shown.size(); ++c)
        grid->setColWidth(c, shown[c].width);
    // Has to follow the texts and the starting widths, and precede the sum below, which sizes the
    // dialog from the widened columns.
    grid->widenColumnsToText();
    int columnsWidth = 0;
    for (int c = 0; c < shown.size(); ++c)
        columnsWidth += grid->ColWidth(c);
    // The default columns, if not widened, give 1500 + 4500 + 360 = 6360, just the minimum.
    // Columns of 7000 in all give a grid of 7360 and, with a margin of 120 on each side, a dialog
    // of 7600.
    const int gridWidth = std::max(6360, columnsWidth + 360);   // the rows' scroll bar beside the columns
    dialog.setFixedSize(ui::twips(gridWidth + 240), ui::twips(6000));
    grid->setGeometry(ui::twipsRect(120, 120, gridWidth, 5040));
    // codeColumn counts the candidates' columns, while the grid has only the shown ones in the
    // caller's order, so the code's place is looked up here. It stays -1 when the code is not
    // shown, and the list then opens with no row highlighted.
    int codeAt = -1;
    QList<int> names;
    for (int c = 0; c < shown.size(); ++c)
        if (shown[c].column == codeColumn) codeAt = c;
        else names << c;
    if (codeAt >= 0) ui::openOnTyped(grid, codeAt, typed, names);
    else grid->setRow(0);
    // The buttons hang from the grid's right edge. With a grid of 6360 that edge is 6480: Select
    // runs from 3840 to 5100 and Cancel from 5220 to 6480.
    const int right = gridWidth + 120;
    auto* select = ui::make<QPushButton>(&dialog, QStringLiteral("cmdSelect"), right - 2640, 5280, 1260, 500);
    select->setText(QStringLiteral("&Select"));
    auto* cancel = ui::make<QPushButton>(&dialog, QStringLiteral("cmdCancel"), right - 1260, 5280, 1260, 500);
    cancel->setText(QStringLiteral("Cancel"));
    const auto take = [&dialog, grid] { ui::takeHighlighted(&dialog, grid); };
    QObject::connect(select, &QPushButton::clicked, &dialog, ui::guarded(take));
    QObject::connect(grid, &ui::FlexGrid::DblClick, &dialog, ui::guarded(take));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, ui::guarded(&dialog, &QDialog::reject));
    // Row 0 is the heading row, so an accepted dialog without a highlighted candidate counts as no
    // choice, just like Cancel.
    if (dialog.exec() != QDialog::Accepted || grid->Row() < 1)
        return -1;
    return grid->Row() - 1;
}

// Created empty on first use; while it is empty, pick shows the built-in dialog. It is returned by
// reference so that setPicker can replace it.
clsCodeSearch::Picker& currentPicker() {
    static clsCodeSearch::Picker picker;
    return picker;
}

} // namespace

// The source is kept, not a connection: each search asks it anew and so works with whatever
// connection is current.
clsCodeSearch::clsCodeSearch(ConnectionSource source) : m_source(std::move(source)) {}

bool clsCodeSearch::SearchListing(const QString& text, int kind) {
    // Reset first, so that after a false return it tells an empty result from an unknown kind or a
    // cancelled choice, which both leave it false.
    NothingFound = false;
    const ListDef* list = findList(kind);
    if (!list)
        return false;
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c)
        throw db::Error(QStringLiteral("The code search has no connection: nobody is signed in."));

    const QString typed = text.trimmed();
    db::Params section;
    // Bound only for a list with a section column, so that the number of values matches the number
    // of placeholders.
    if (list->sectionColumn)
        section << OtherSectionID.trimmed();
    db::Recordset rs = c->query(exactSql(*list), section + db::Params{typed});
    // A single exact code is taken without asking: 12 picks code 12 even when 112 and 120 exist.
    // No match, or several codes that differ only in case, leads to the wider search.
    int chosen = rs.RecordCount() == 1 ? 0 : -1;
    if (chosen < 0) {
        const QString pattern = db::likeContains(typed);
        // Replaces the exact result, so from here on the chosen index refers to these rows. A
        // single candidate is still shown, since the text may be only part of its name.
        rs = c->query(candidatesSql(*list), section + db::Params{pattern, pattern});
        NothingFound = rs.RecordCount() == 0;
        if (NothingFound)
            return false;
        chosen = pick(QString::fromLatin1(list->title), rs, {}, typed);
        // A replaced picker may return any number, so the upper bound is checked as well as the -1
        // of a cancelled list.
        if (chosen < 0 || chosen >= rs.RecordCount())
            return false;
    }

    CodeRecord picked;
    // Field names are stored in lower case, so the spelling in a select, such as rateK beside
    // RateJ, makes no difference to the key.
    for (int col = 0; col < rs.FieldCount(); ++col)
        picked.m_fields.insert(rs.FieldName(col).toLower(), rs.value(chosen, col).toString());
    // The only place a record is stored: a search that returns false leaves the kind's earlier
    // record in place.
    m_records[kind] = std::move(picked);
    return true;
}

// A kind without a stored record gives a shared empty one, so callers need no null check. A later
// successful search of the same kind overwrites the record behind the returned reference.
const CodeRecord& clsCodeSearch::record(int kind) const {
    static const CodeRecord empty;
    const auto it = m_records.find(kind);
    return it == m_records.end() ? empty : it->second;
}

// A replaced picker gets only the title and the candidates; the columns, the typed text and the
// code column serve the built-in dialog alone.
int clsCodeSearch::pick(const QString& title, const db::Recordset& candidates, const PickColumns& shown,
                        const QString& typed, int codeColumn) {
    const Picker& picker = currentPicker();
    return picker ? picker(title, candidates) : showPickList(title, candidates, shown, typed, codeColumn);
}

// Returns an index into the candidates. With codes A1 and A10, typing a1 matches one row and
// returns 0 without a dialog; with A1 and a1 two rows match, and the user has to choose.
int clsCodeSearch::pickTyped(const QString& title, const db::Recordset& candidates, const QString& typed,
                             const PickColumns& shown, int codeColumn) {
    const QString text = typed.trimmed();
    int exact = -1, count = 0;
    // An empty text ends the loop before the first comparison; otherwise it would match a row
    // whose code is blank.
    for (int r = 0; r < candidates.RecordCount() && !text.isEmpty(); ++r)
        if (candidates.value(r, codeColumn).toString().trimmed().compare(text, Qt::CaseInsensitive) == 0) {
            if (exact < 0) exact = r;
            ++count;
        }
    if (count == 1) return exact;
    return pick(title, candidates, shown, typed, codeColumn);
}

// Hands back the former picker so that the caller can restore it later; passing an empty one
// brings back the built-in dialog.
clsCodeSearch::Picker clsCodeSearch::setPicker(Picker picker) {
    return std::exchange(currentPicker(), std::move(picker));
}

} // namespace Brenmark

/*
 * Runs the diagnosis-code search as a modal dialog whose list is read afresh from the database at
 * each change of the typed text. ValidateICDCode builds the window and fills its grid through
 * Search, which takes its connection from the source given at construction. The records behind the
 * grid stay in a local variable that the filling step replaces, so the row highlighted at
 * acceptance leads straight back to its code and description.
 */
#include "Dextrel_ICDCodeSearch.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"
#include "platform/ui/TypedPick.h"

namespace Dextrel {

namespace {

// Both sides go through upper(), so case does not matter. The first placeholder takes the code
// pattern and the second the description pattern; a backslash in either marks the next character
// as literal.
constexpr auto kCodes =
    "select ICDCode as Code, Description from Build_File..tbCoICDCode "
    "where upper(ICDCode) like upper(?) escape '\\' or upper(Description) like upper(?) escape '\\' "
    "order by ICDCode";

} // namespace

ICDCodeSearch::ICDCodeSearch(ConnectionSource source) : m_source(std::move(source)) {}

db::Recordset ICDCodeSearch::Search(const QString& text) {
    // A source that was never set and one that returns null end in the same error.
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c)
        throw db::Error(QStringLiteral("The diagnosis-code search has no connection: nobody is signed in."));
    const QString typed = text.trimmed();
    return c->query(kCodes, {db::likePrefix(typed), db::likeContains(typed)});
}

// The list follows the typed text; double click, Enter on the list or Select picks.
bool ICDCodeSearch::ValidateICDCode() {
    // Cleared before the dialog opens, so a cancel cannot leave the code of an earlier search
    // behind.
    ICDCode.clear();
    Description.clear();
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("frmICDCodeSearch"));
    dialog.setWindowTitle(QStringLiteral("Diagnosis Codes"));
    dialog.setFixedSize(ui::twips(8400), ui::twips(6600));
    auto* label = ui::make<QLabel>(&dialog, QStringLiteral("lblSearch"), 120, 180, 1800, 255);
    label->setText(QStringLiteral("Code or description:"));
    auto* search = ui::make<QLineEdit>(&dialog, QStringLiteral("txtSearch"), 2000, 120, 6240, 315);
    auto* grid = ui::make<ui::FlexGrid>(&dialog, QStringLiteral("grdCodes"), 120, 540, 8160, 5340);
    grid->setSelectionMode(ui::flexSelectionByRow);
    auto* select = ui::make<QPushButton>(&dialog, QStringLiteral("cmdSelect"), 5640, 5970, 1260, 500);
    select->setText(QStringLiteral("&Select"));
    auto* cancel = ui::make<QPushButton>(&dialog, QStringLiteral("cmdCancel"), 7020, 5970, 1260, 500);
    cancel->setText(QStringLiteral("Cancel"));

    // Declared outside the lambda because it is read again after the dialog closes; it must stay
    // the very set of records the grid last displayed.
    db::Recordset shown;
    auto fill = [&] {
        shown = Search(search->text());
        grid->Clear();
        grid->setFormatString(QStringLiteral("<Code|<Description"));
        grid->setFixedCols(0);
        // One row more than the records, for the heading: record r stands in grid row r + 1.
        grid->setRows(shown.RecordCount() + 1);
        grid->setFixedRows(1);
        for (int r = 0; r < shown.RecordCount(); ++r) {
            grid->setTextMatrix(r + 1, 0, shown.value(r, 0).toString());
            grid->setTextMatrix(r + 1, 1, shown.value(r, 1).toString());
        }
        grid->setColWidth(0, 1300);
        grid->setColWidth(1, 6500);
        ui::openOnTyped(grid, 0, search->text(), {1});
    };
    fill();
    QObject::connect(search, &QLineEdit::textChanged, &dialog, ui::guarded(fill));
    QObject::connect(search, &QLineEdit::returnPressed, grid, ui::guarded([grid] { grid->setFocus(); }));
    const auto take = [&dialog, grid] { ui::takeHighlighted(&dialog, grid); };
    QObject::connect(select, &QPushButton::clicked, &dialog, ui::guarded(take));
    QObject::connect(grid, &ui::FlexGrid::DblClick, &dialog, ui::guarded(take));
    QObject::connect(grid, &ui::FlexGrid::KeyDown, &dialog, ui::guarded([take](int& keyCode, int) {
        if (keyCode == 13) {
            keyCode = 0;
            take();
        }
    }));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, ui::guarded(&dialog, &QDialog::reject));
    search->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Undoes the heading's offset: grid row 3 is record 2. The heading row itself, or an empty
    // list, gives an index outside the records and counts as no choice.
    const int chosen = grid->Row() - 1;
    if (chosen < 0 || chosen >= shown.RecordCount())
        return false;
    ICDCode = shown.value(chosen, 0).toString();
    Description = shown.value(chosen, 1).toString();
    return true;
}

} // namespace Dextrel

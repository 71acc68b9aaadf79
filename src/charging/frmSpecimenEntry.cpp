/*
 * Lets the user settle which specimen goes with a laboratory item and leaves its ID in the
 * session's SpecimenValue. ItemID must be set before LoadData, which chooses between three cases:
 * no specimen, a single one taken at once, or a list to pick from. m_moreThan1 marks the last
 * case, and the handlers for typing, searching and Enter do their list work only while it is set.
 */
#include "frmSpecimenEntry.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"
#include "platform/ui/TypedPick.h"
#include "session/Session.h"

namespace {

// The outer join keeps a specimen ID that has no matching name row; its name is then null. Column
// 0 is the ID and column 1 the name, the order that the grid code relies on.
constexpr auto kSpecimens =
    "select A.SpecimenID, B.Specimen from Build_File..tbcoLabSpecimenExam A "
    "left outer join Build_File..tbcoLabSpecimen B on A.SpecimenID = B.SpecimenID "
    "where A.LabExamID = ? order by Specimen";

} // namespace

frmSpecimenEntry::frmSpecimenEntry(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSpecimenEntry"));
    setWindowTitle(QStringLiteral("Specimen Entry"));
    setModal(true);
    setFixedSize(ui::twips(4600), ui::twips(3600));
    lblHeading = ui::make<QLabel>(this, QStringLiteral("lblHeading"), 120, 120, 4300, 315);
    lblHeading->setText(QStringLiteral("Specimen Entry"));
    txtSpecimen = ui::make<QLineEdit>(this, QStringLiteral("txtSpecimen"), 120, 500, 3800, 315);
    cmdSearch = ui::make<QPushButton>(this, QStringLiteral("cmdSearch"), 3960, 500, 400, 315);
    cmdSearch->setText(QStringLiteral("..."));
    grdSpecimen = ui::make<ui::FlexGrid>(this, QStringLiteral("grdSpecimen"), 120, 860, 4300, 2000);
    cmdEnter = ui::make<QPushButton>(this, QStringLiteral("cmdEnter"), 3200, 2960, 1200, 495);
    cmdEnter->setText(QStringLiteral("&Enter"));
    for (QPushButton* b : {cmdSearch, cmdEnter}) b->setAutoDefault(false);
    // Enter in the list, as anywhere in the window, is "&Enter".
    cmdEnter->setDefault(true);
    connect(grdSpecimen, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmSpecimenEntry::grdSpecimen_DblClick));
    connect(cmdEnter, &QPushButton::clicked, this, ui::guarded(this, &frmSpecimenEntry::cmdEnter_Click));
    connect(cmdSearch, &QPushButton::clicked, this, ui::guarded(this, &frmSpecimenEntry::showList));
    connect(txtSpecimen, &QLineEdit::textChanged, this, ui::guarded(this, &frmSpecimenEntry::showList));
    // What is typed is the list's search: the list shows the specimen the text
    // names or begins, and Enter takes it.
    connect(txtSpecimen, &QLineEdit::textEdited, this, ui::guarded([this](const QString& typed) {
        if (!m_moreThan1) return;
        grdSpecimen->show();
        ui::openOnTyped(grdSpecimen, 1, typed);
    }));
}

void frmSpecimenEntry::LoadData() {
    // Cleared before the box is filled below: setText fires textChanged, and showList must not
    // open the list from that.
    m_moreThan1 = false;
    session::State& s = session::state();
    s.SpecimenValue.clear();
    const auto rs = session::db().query(kSpecimens, {ItemID});
    const int rows = rs.RecordCount();
    // A single specimen leaves nothing to choose, so it is stored at once and the box is locked
    // against typing.
    if (rows == 1) {
        txtSpecimen->setText(rs.text("Specimen"));
        s.SpecimenValue = rs.text("SpecimenID");
        txtSpecimen->setReadOnly(true);
        grdSpecimen->hide();
    } else if (rows == 0) {
        txtSpecimen->clear();
        s.SpecimenValue.clear();
        grdSpecimen->hide();
    } else {
        grdSpecimen->setEnabled(true);
        grdSpecimen->show();
        txtSpecimen->setReadOnly(false);
        grdSpecimen->setFixedCols(0);
        grdSpecimen->setRecordset(rs);
        Grid_Init();
        ui::openOnTyped(grdSpecimen, 1, txtSpecimen->text());   // Enter takes no specimen nobody chose
        m_moreThan1 = true;
    }
}

void frmSpecimenEntry::Grid_Init() {
    grdSpecimen->setCols(2);
    // The ID column has no width but stays in the grid, where grdSpecimen_DblClick reads it.
    grdSpecimen->setColWidth(0, 0);
    grdSpecimen->setColWidth(1, 3975);
}

void frmSpecimenEntry::grdSpecimen_DblClick() {
    const int r = grdSpecimen->Row();
    if (r < 1) return;   // the header is no specimen
    session::state().SpecimenValue = grdSpecimen->TextMatrix(r, 0);
    // setText fires textChanged but not textEdited, so the typed search does not run. A blank name
    // would make showList open the list again, which is why hiding it comes last.
    txtSpecimen->setText(grdSpecimen->TextMatrix(r, 1));
    grdSpecimen->hide();
}

// The specimen highlighted in the list when it is still shown is the one taken:
// a laboratory line must not leave with no specimen while the list showed one chosen.
void frmSpecimenEntry::cmdEnter_Click() {
    // A hidden list means the choice is already stored, so SpecimenValue is left as it is. Typing
    // after a pick shows the list again, and then the highlighted row replaces the earlier choice.
    if (m_moreThan1 && grdSpecimen->isVisible() && grdSpecimen->Row() >= 1 && grdSpecimen->Row() < grdSpecimen->Rows())
        grdSpecimen_DblClick();
    accept();
}

// Serves both the "..." button and the emptying of the box. While the box holds text it does
// nothing, so a chosen name has to be cleared before the full list returns.
void frmSpecimenEntry::showList() {
    if (!txtSpecimen->text().trimmed().isEmpty() || !m_moreThan1) return;
    grdSpecimen->show();
    ui::openOnTyped(grdSpecimen, 1, QString());
}

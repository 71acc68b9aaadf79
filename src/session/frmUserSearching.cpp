/*
 * Finds employees by code or by last name and hands the chosen one to the rights editor that
 * opened the dialog. Form_Load takes over the text of the editor's search box and searches by code
 * at once; after that, Enter in either box starts a new search. Both kinds run through search(),
 * which differs only in the procedure it is given, and fill the same grid. Choosing a row writes
 * to the editor's boxes and accepts the dialog, while Close leaves the editor as it was.
 */
#include "frmUserSearching.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/TypedPick.h"
#include "session/Session.h"
#include "session/frmUserSetting.h"

namespace {
constexpr auto kByID = "Password..spSearchEmployeeByID";
constexpr auto kByName = "Password..spSearchEmployeeByName";
// Three headings parted by bars. Column 0 is blank, column 1 holds the code and column 2 the name;
// search() and cmdSelect_Click use these numbers, so a new order must be carried through there
// too.
constexpr auto kListFormat = "  |<EMPLOYEEID.# |<EMPLOYEE NAME  ";
} // namespace

// The editor is both the parent and the target of the choice. It is held by reference, so it must
// outlive this dialog.
frmUserSearching::frmUserSearching(frmUserSetting& editor) : QDialog(&editor), m_editor(editor) {
    setObjectName(QStringLiteral("frmUserSearching"));
    setWindowTitle(QStringLiteral("  User Searching"));
    setModal(true);
    setFixedSize(ui::twips(8175), ui::twips(6030));

    Label1 = ui::make<QLabel>(this, QStringLiteral("Label1"), 240, 180, 2295, 255);
    Label1->setText(QStringLiteral("Search Employee ID"));
    txtSearchID = ui::make<QLineEdit>(this, QStringLiteral("txtSearchID"), 240, 450, 2295, 375);
    ui::setNotWork(txtSearchID);   // the employee searched for
    Label2 = ui::make<QLabel>(this, QStringLiteral("Label2"), 2700, 180, 2295, 255);
    Label2->setText(QStringLiteral("Search Last Name"));
    txtSearchName = ui::make<QLineEdit>(this, QStringLiteral("txtSearchName"), 2700, 450, 5235, 375);
    ui::setNotWork(txtSearchName);

    mshflexList = ui::make<ui::FlexGrid>(this, QStringLiteral("mshflexList"), 240, 990, 7695, 4215);
    mshflexList->setSelectionMode(ui::flexSelectionByRow);

    cmdSelect = ui::make<QPushButton>(this, QStringLiteral("cmdSelect"), 5460, 5340, 1215, 495);
    cmdSelect->setText(QStringLiteral("&Save"));
    // With auto-default left on, Enter in a search box would also press a button and could close
    // the dialog instead of just searching.
    cmdSelect->setAutoDefault(false);
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 6720, 5340, 1215, 495);
    cmdClose->setText(QStringLiteral("&Close"));
    cmdClose->setAutoDefault(false);

    connect(txtSearchID, &QLineEdit::returnPressed, this, ui::guarded(this, &frmUserSearching::txtSearchID_KeyPress));
    connect(txtSearchName, &QLineEdit::returnPressed, this, ui::guarded(this, &frmUserSearching::txtSearchName_KeyPress));
    // The pointer is captured by value, since the loop variable is gone by the time the signal
    // arrives.
    for (QLineEdit* box : {txtSearchID, txtSearchName})
        connect(box, &QLineEdit::editingFinished, this, ui::guarded([box] { box->setText(box->text().trimmed()); }));
    connect(mshflexList, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmUserSearching::mshflexList_DblClick));
    connect(cmdSelect, &QPushButton::clicked, this, ui::guarded(this, &frmUserSearching::cmdSelect_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));

    setTabOrder(txtSearchID, txtSearchName);
    setTabOrder(txtSearchName, mshflexList);
    setTabOrder(mshflexList, cmdSelect);
    setTabOrder(cmdSelect, cmdClose);

    Form_Load();
}

void frmUserSearching::Form_Load() {
    txtSearchID->setText(m_editor.txtSeach->text());
    LoadEmployeeByID(txtSearchID->text());
}

// Trims the text itself, because returnPressed arrives before editingFinished has trimmed the box.
void frmUserSearching::txtSearchID_KeyPress() { SearchEmployeeByID(txtSearchID->text().trimmed()); }

void frmUserSearching::txtSearchName_KeyPress() { SearchEmployeeByName(txtSearchName->text().trimmed()); }

void frmUserSearching::LoadEmployeeByID(const QString& code) { SearchEmployeeByID(code.trimmed()); }

void frmUserSearching::SearchEmployeeByID(const QString& code) { search(kByID, code); }

void frmUserSearching::SearchEmployeeByName(const QString& lastName) { search(kByName, lastName); }

// A heading row and one empty row, so that nothing of an earlier search stays pickable.
void frmUserSearching::clearList() {
    mshflexList->Clear();
    mshflexList->setRows(2);
    mshflexList->setFixedRows(1);
    mshflexList->setFormatString(QString::fromLatin1(kListFormat));
    // Width zero hides the blank first column; the data starts in column 1.
    mshflexList->setColWidth(0, 0);
    mshflexList->setColWidth(1, 1500);
    mshflexList->setColWidth(2, 6000);
}

void frmUserSearching::search(const char* procedure, const QString& text) {
    clearList();
    try {
        const db::Recordset rs = session::db().call(QString::fromLatin1(procedure), {text});
        if (rs.Eof())
            return;
        // One row more than the records, for the heading: three records give four rows, with
        // record 0 in row 1 and record 2 in row 3. When nothing is found or the call fails, the
        // cleared grid with its one empty row remains.
        mshflexList->setRows(rs.RecordCount() + 1);
        for (int row = 0; row < rs.RecordCount(); ++row) {
            mshflexList->setTextMatrix(row + 1, 1, rs.value(row, QStringLiteral("EmployeeID")).toString());
            mshflexList->setTextMatrix(row + 1, 2, rs.value(row, QStringLiteral("EmployeeName")).toString());
        }
        // The list opens on the employee the text names or begins; with no text, on none.
        ui::openOnTyped(mshflexList, 1, text, {2});
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
}

// Only a row that holds an employee can be taken; the empty row of a search
// without results would hand the editor an empty code.
void frmUserSearching::cmdSelect_Click() {
    const int row = mshflexList->Row();
    // Row 0 is the heading, so anything below 1 is no employee.
    if (row < 1)
        return;
    const QString code = mshflexList->TextMatrix(row, 1);
    if (code.isEmpty())
        return;
    // Nothing is stored in the database here. The editor reads txtEmpID once exec() has returned
    // and loads that employee's rights, so the boxes must be filled before accept().
    m_editor.txtSeach->setText(code);
    m_editor.txtEmpID->setText(code);
    m_editor.txtEmpName->setText(mshflexList->TextMatrix(row, 2));
    accept();
}

void frmUserSearching::mshflexList_DblClick() { cmdSelect_Click(); }

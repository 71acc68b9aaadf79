/*
 * Lets the user pick one dialysis machine from a grid filled by a database query. exec() resets
 * the last pick and loads the list, and each change of the search text runs the query again with
 * that text as a prefix. Select, a double-click and Enter all end in cmdSelect_Click, which copies
 * the highlighted row into the members the caller reads afterwards. Cancel and Esc both end in
 * cmdCancel_Click. The start text comes from the session state, and both ways out clear the
 * machine mode there.
 */
#include "frmSearcher.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "platform/ui/TypedPick.h"
#include "session/Session.h"

namespace {
// A machine is found by the start of its code as well as of its name: the code is what the sheet shows.
constexpr auto kMachines =
    "select Code, Description from HemoDialysis..tbHemoMachine "
    "where Description like ? escape '\\' or Code like ? escape '\\' order by Description, Code";
// Column 0 is the grid's fixed column, which the load narrows to nothing, so the query's two
// fields are read from 1 and 2.
constexpr int kCodeColumn = 1;
constexpr int kDescriptionColumn = 2;
} // namespace

frmSearcher::frmSearcher(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSearcher"));
    setWindowTitle(QStringLiteral("Search Ultra Exam"));
    setFixedSize(ui::twips(6960), ui::twips(6600));

    lblTitle = ui::make<QLabel>(this, QStringLiteral("lblTitle"), 120, 120, 4200, 420);
    lblTitle->setText(QStringLiteral("Ultra Exam "));
    QFont title = lblTitle->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 3);
    lblTitle->setFont(title);

    txtSearchStr = ui::make<QLineEdit>(this, QStringLiteral("txtSearchStr"), 120, 660, 5160, 330);
    chkAutoSearch = ui::make<QCheckBox>(this, QStringLiteral("chkAutoSearch"), 5400, 690, 1440, 270);
    chkAutoSearch->setText(QStringLiteral("AutoSearch"));

    fraDispWinFrame = ui::make<QGroupBox>(this, QStringLiteral("fraDispWinFrame"), 120, 1080, 6720, 4440);
    fraDispWinFrame->setTitle(QStringLiteral("Records List"));
    grdDispWindow = ui::make<ui::FlexGrid>(fraDispWinFrame, QStringLiteral("grdDispWindow"), 120, 300, 6480, 4020);
    grdDispWindow->setSelectionMode(ui::flexSelectionByRow);
    grdDispWindow->setFixedRows(1);
    grdDispWindow->setFixedCols(1);

    lblHelpTip = ui::make<QLabel>(this, QStringLiteral("lblHelpTip"), 120, 5640, 4080, 780);
    lblHelpTip->setWordWrap(true);
    lblHelpTip->setText(QStringLiteral("Press [Select] Enter or Double Click on the Table to Select, Cancel to Abort"));

    cmdSelect = ui::make<QPushButton>(this, QStringLiteral("cmdSelect"), 4320, 5700, 1200, 600);
    cmdSelect->setText(QStringLiteral("&Select"));
    // Push buttons in a QDialog are auto-default, so Enter in the search box could press Select;
    // with this off, txtSearchStr_KeyDown decides what Enter does.
    cmdSelect->setAutoDefault(false);
    cmdCancel = ui::makePictureButton(this, QStringLiteral("cmdCancel"), QStyle::SP_DialogCancelButton, QStringLiteral("Cancel"),
                                      5640, 5700, 1200, 600);

    ui::routeBoxKeys(txtSearchStr, [this](int& keyCode, int shift) { txtSearchStr_KeyDown(keyCode, shift); }, {});
    connect(txtSearchStr, &QLineEdit::textChanged, this, ui::guarded(this, &frmSearcher::txtSearchStr_Change));
    connect(grdDispWindow, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmSearcher::grdDispWindow_DblClick));
    connect(grdDispWindow, &ui::FlexGrid::KeyPress, this, ui::guarded(this, &frmSearcher::grdDispWindow_KeyPress));
    connect(cmdSelect, &QPushButton::clicked, this, ui::guarded(this, &frmSearcher::cmdSelect_Click));
    connect(cmdCancel, &QPushButton::clicked, this, ui::guarded(this, &frmSearcher::cmdCancel_Click));

    setTabOrder(txtSearchStr, grdDispWindow);
    setTabOrder(grdDispWindow, cmdSelect);
    setTabOrder(cmdSelect, cmdCancel);
    setTabOrder(cmdCancel, chkAutoSearch);
}

// The reset and the query run before each showing, so a dialog object used twice does not offer
// its former pick.
int frmSearcher::exec() {
    Form_Load();
    return QDialog::exec();
}

// The list starts filtered by the session's start text.
void frmSearcher::Form_Load() {
    m_valid = false;
    m_code.clear();
    m_description.clear();
    // setText would emit textChanged and run the query through txtSearchStr_Change. With the
    // signal held back, the call below is the only load, and it also runs when the text has not
    // changed.
    const QSignalBlocker quiet(txtSearchStr);
    txtSearchStr->setText(session::state().SearcherText);
    LoadDialysisMachines(txtSearchStr->text());
}

void frmSearcher::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    txtSearchStr->setFocus();
}

void frmSearcher::LoadDialysisMachines(const QString& filter) {
    // This empty set stands in when the query fails: after the message it goes to the grid in
    // place of the old rows, and Select is disabled.
    db::Recordset rs({QStringLiteral("Code"), QStringLiteral("Description")}, {});
    try {
        rs = session::db().query(QString::fromLatin1(kMachines), {db::likePrefix(filter), db::likePrefix(filter)});
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
    grdDispWindow->setRecordset(rs);
    grdDispWindow->setColWidth(0, 0);
    grdDispWindow->setColWidth(kCodeColumn, 1200);
    grdDispWindow->setColWidth(kDescriptionColumn, 5000);
    // The list opens on the machine the text begins; with no text, on none.
    ui::openOnTyped(grdDispWindow, kCodeColumn, filter, {kDescriptionColumn});
    // The button's state is also the flag cmdSelect_Click tests, because a double-click or Enter
    // on the grid gets there without the button.
    cmdSelect->setEnabled(rs.RecordCount() > 0);
}

// Every change of the text filters the list at once; the focus stays in the box.
void frmSearcher::txtSearchStr_Change() { LoadDialysisMachines(txtSearchStr->text()); }

void frmSearcher::txtSearchStr_KeyDown(int& keyCode, int /*shift*/) {
    if (keyCode == ui::kDownKey) {
        keyCode = 0;
        grdDispWindow->setFocus();
    } else if (keyCode == ui::kEnterKey) {
        // A code or name typed in full that names one machine takes it; anything less
        // goes to the list, opened on its first match, for the nurse to choose from.
        keyCode = 0;
        // Row 0 holds the headings, so a result of 0 can mean that no single machine was named.
        if (const int named = ui::namedRow(grdDispWindow, kCodeColumn, txtSearchStr->text(), {kDescriptionColumn})) {
            // cmdSelect_Click takes no row but reads the highlighted one, so the highlight has to
            // move first.
            grdDispWindow->setRow(named);
            cmdSelect_Click();
        } else {
            grdDispWindow->setFocus();
        }
    }
}

void frmSearcher::grdDispWindow_DblClick() { cmdSelect_Click(); }

void frmSearcher::grdDispWindow_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kEnterKey)
        return;
    keyAscii = 0;
    cmdSelect_Click();
}

// Only a listed machine can be picked: an empty list gives nothing to write.
void frmSearcher::cmdSelect_Click() {
    if (!cmdSelect->isEnabled())
        return;
    const int row = grdDispWindow->RowSel();
    // Select can be enabled with no machine highlighted, as when the list opens without a text;
    // the dialog then stays open.
    if (row < 1)
        return;
    m_code = grdDispWindow->TextMatrix(row, kCodeColumn);
    m_description = grdDispWindow->TextMatrix(row, kDescriptionColumn);
    // The members are set before accept(), which ends exec() and returns control to the caller.
    // The session's SearcherResult is left as it was.
    m_valid = true;
    session::state().SearcherMachineMode = false;
    accept();
}

void frmSearcher::cmdCancel_Click() {
    session::State& s = session::state();
    s.SearcherResult.clear();
    s.SearcherMachineMode = false;
    m_valid = false;
    // The base class is named on purpose: the reject() of this class calls this method, so an
    // unqualified call would recurse without end.
    QDialog::reject();
}

// QDialog calls reject() for Esc and for the window's close button, so these clear the session
// values just as the Cancel button does.
void frmSearcher::reject() { cmdCancel_Click(); }

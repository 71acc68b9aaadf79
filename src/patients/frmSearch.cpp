/*
 * Runs a modal pick-list whose rows come from a stored procedure or from the caller, and hands
 * back one code. exec() loads the list before the dialog appears, runs the modal loop and then
 * resets the inputs, leaving the result for the caller to read. Typed text becomes the criteria,
 * which are put into a copy of the query's values, and the procedure runs again on each edit.
 * Moving through the grid writes the current description back into the box. m_loading is raised
 * while the window itself changes box or grid, so that those changes do not act like the user's.
 */
#include "frmSearch.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/PictureButton.h"
#include "platform/ui/Twips.h"
#include "platform/ui/TypedPick.h"
#include "platform/ui/CloseBox.h"
#include "session/Session.h"
#include "session/TextHelpers.h"

namespace {
constexpr auto kPlaceholder = "##";
constexpr int kSearchDescriptionColumn = 1;
constexpr int kSearchCodeColumn = 2;
} // namespace

frmSearch::frmSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmSearch"));
    ui::setWhatItIs(this, QStringLiteral("the code search"));   // named so where its caller gives it no caption
    // No close box: Select and Cancel are the only ways out, and each sets Valid.
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(6600), ui::twips(6900));

    lblHospital = ui::make<QLabel>(this, QStringLiteral("lblHospital"), 120, 60, 6360, 300);
    lblTitle = ui::make<QLabel>(this, QStringLiteral("lblTitle"), 120, 360, 6360, 360);
    // Carries the same text as lblTitle, 15 twips further right and down. Lowered behind it and
    // gray, it acts as the title's shadow, so both labels must always get the same caption.
    lblSTitle = ui::make<QLabel>(this, QStringLiteral("lblSTitle"), 135, 375, 6360, 360);
    QFont title = lblTitle->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 3);
    lblTitle->setFont(title);
    lblSTitle->setFont(title);
    lblSTitle->lower();
    lblSTitle->setStyleSheet(QStringLiteral("color: gray"));

    txtSearchStr = ui::make<QLineEdit>(this, QStringLiteral("txtSearchStr"), 120, 840, 6360, 330);

    fraDispWindow = ui::make<QGroupBox>(this, QStringLiteral("fraDispWindow"), 120, 1260, 6360, 4560);
    fraDispWindow->setTitle(QStringLiteral("Records List"));
    grdDispWindow = ui::make<ui::FlexGrid>(fraDispWindow, QStringLiteral("grdDispWindow"), 120, 300, 6120, 4140);
    grdDispWindow->setSelectionMode(ui::flexSelectionByRow);
    grdDispWindow->setFixedRows(1);
    grdDispWindow->setFixedCols(1);
    grdDispWindow->setCols(3);
    // One row is the heading alone, which hasDataRows() takes as an empty list.
    grdDispWindow->setRows(1);

    lblHelpTip = ui::make<QLabel>(this, QStringLiteral("lblHelpTip"), 120, 6000, 3600, 600);
    lblHelpTip->setText(QStringLiteral("Help Tip"));

    cmdSelect = ui::make<QPushButton>(this, QStringLiteral("cmdSelect"), 3840, 5940, 1260, 600);
    cmdSelect->setText(QStringLiteral("&Select"));
    // In a dialog an auto-default button is pressed by Enter. Enter is handled by the box's and
    // the grid's own key handlers instead.
    cmdSelect->setAutoDefault(false);
    cmdCancel = ui::makePictureButton(this, QStringLiteral("cmdCancel"), QStyle::SP_DialogCancelButton, QStringLiteral("Cancel"),
                                      5220, 5940, 1260, 600);

    ui::routeBoxKeys(
        txtSearchStr, [this](int& keyCode, int shift) { txtSearchStr_KeyDown(keyCode, shift); },
        [](int& keyAscii) { keyAscii = session::UpperCaseKey(keyAscii); });
    txtSearchStr->installEventFilter(this);
    // textEdited comes only from the user's editing, not from setText(), so descriptions copied
    // from the grid start no search.
    connect(txtSearchStr, &QLineEdit::textEdited, this, ui::guarded(this, &frmSearch::txtSearchStr_Change));
    connect(grdDispWindow, &ui::FlexGrid::RowColChange, this, ui::guarded(this, &frmSearch::grdDispWindow_RowColChange));
    connect(grdDispWindow, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmSearch::grdDispWindow_DblClick));
    connect(grdDispWindow, &ui::FlexGrid::KeyPress, this, ui::guarded(this, &frmSearch::grdDispWindow_KeyPress));
    connect(cmdSelect, &QPushButton::clicked, this, ui::guarded(this, &frmSearch::cmdSelect_Click));
    connect(cmdCancel, &QPushButton::clicked, this, ui::guarded(this, &frmSearch::cmdCancel_Click));

    setTabOrder(txtSearchStr, grdDispWindow);
    setTabOrder(grdDispWindow, cmdSelect);
    setTabOrder(cmdSelect, cmdCancel);
}

int frmSearch::exec() {
    Form_Load();
    const int result = QDialog::exec();
    resetInputs();
    return result;
}

// Valid, ResultCode and the grid's rows are left alone: the caller reads the first two after
// exec() has returned.
void frmSearch::resetInputs() {
    m_searchCaption.clear();
    m_query = {};
    m_criteria.clear();
    m_disableSearch = false;
}

void frmSearch::Form_Load() {
    m_valid = false;
    lblHospital->setText(session::state().HospitalName);
    setWindowTitle(m_searchCaption);
    lblTitle->setText(m_searchCaption);
    lblSTitle->setText(m_searchCaption);

    txtSearchStr->setEnabled(!m_disableSearch);
    if (m_disableSearch) {
        // No load runs in this mode to set the button, and an earlier showing may have left it
        // disabled after an empty or failed list.
        cmdSelect->setEnabled(true);
    } else {
        m_loading = true;
        txtSearchStr->setText(m_criteria);
        m_loading = false;
        LoadSearchResults();
    }

    for (int col = 1; col < grdDispWindow->Cols(); ++col)
        grdDispWindow->gridModel()->setCellFontBold(0, col, true);
    // The entry the criteria name or begin becomes current, and its description
    // shows in the box; criteria that name none leave no entry current.
    grdDispWindow->setCol(kSearchDescriptionColumn);
    ui::openOnTyped(grdDispWindow, kSearchCodeColumn, m_criteria, {kSearchDescriptionColumn});
    // Called by hand because row changes during LoadSearchResults() were ignored. With no current
    // row it returns at once and the criteria stay in the box.
    grdDispWindow_RowColChange();
    grdDispWindow->setColWidth(0, 200);
    grdDispWindow->setColWidth(kSearchDescriptionColumn, 4150);
    grdDispWindow->setColWidth(kSearchCodeColumn, 1500);
}

void frmSearch::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ui::runHandler([this] { Form_Activate(); });
}

void frmSearch::Form_Activate() {
    // The box is disabled in this mode and cannot take the focus, so the grid gets it.
    if (m_disableSearch) {
        grdDispWindow->setFocus();
    } else {
        txtSearchStr->setFocus();
        txtSearchStr->selectAll();
    }
}

// The whole text is selected whenever the box gets the focus, so typing replaces it.
bool frmSearch::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the event before the box does. Selecting at once could be undone by the
    // box's own focus and mouse handling, so it waits for the event loop.
    if (watched == txtSearchStr && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtSearchStr, [box = txtSearchStr] { box->selectAll(); });
    return QDialog::eventFilter(watched, event);
}

bool frmSearch::hasDataRows() const { return grdDispWindow->Rows() > 1; }

// The criteria go to the procedure as a value in place of "##", never into SQL text.
void frmSearch::LoadSearchResults() {
    // Works on a copy, so m_query keeps its "##" for the next keystroke. With a value "##%",
    // typing A and then B sends "A%" and then "AB%".
    session::ProcedureCall call = m_query;
    // Only text values are searched for the placeholder; numbers, dates and other types go through
    // with their type unchanged.
    for (QVariant& value : call.values)
        if (value.typeId() == QMetaType::QString)
            value = value.toString().replace(QLatin1String(kPlaceholder), m_criteria);

    db::Recordset rs;
    try {
        rs = session::db().call(call.procedure, call.values);
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        // The list empties and keeps its columns: the window still lays them out.
        grdDispWindow->setRows(1);
        cmdSelect->setEnabled(false);
        return;
    }
    // Filling the grid can move its current row. Without the flag, grdDispWindow_RowColChange()
    // would replace the text being typed with a row's description.
    m_loading = true;
    grdDispWindow->setRecordset(rs);
    if (rs.RecordCount() == 0)
        grdDispWindow->setRows(1);
    ui::openOnTyped(grdDispWindow, kSearchCodeColumn, m_criteria, {kSearchDescriptionColumn});
    m_loading = false;
    // Depends on rows being listed, not on one being current; cmdSelect_Click() checks the current
    // row itself.
    cmdSelect->setEnabled(hasDataRows());
}

void frmSearch::txtSearchStr_KeyDown(int& keyCode, int /*shift*/) {
    if (keyCode == ui::kDownKey) {
        keyCode = 0;
        // Goes to the first row in view but never to the heading: a TopRow() of 0 gives row 1, a
        // TopRow() of 14 gives row 14.
        if (hasDataRows())
            grdDispWindow->setRow(std::max(grdDispWindow->TopRow(), 1));
        grdDispWindow->setFocus();
    } else if (keyCode == ui::kEnterKey) {
        keyCode = 0;
        cmdSelect_Click();   // the entry the typing made current, if any
    }
}

// Follows the user's typing keystroke by keystroke; text that the grid writes
// into the box is not typing and runs nothing.
void frmSearch::txtSearchStr_Change() {
    if (m_loading)
        return;
    // Only typing changes the criteria. Moving through the grid changes the box and leaves
    // m_criteria as last typed.
    m_criteria = txtSearchStr->text();
    LoadSearchResults();
}

void frmSearch::grdDispWindow_RowColChange() {
    if (m_loading || grdDispWindow->Row() < 1)
        return;
    txtSearchStr->setText(grdDispWindow->TextMatrix(grdDispWindow->Row(), kSearchDescriptionColumn));
}

void frmSearch::grdDispWindow_DblClick() {
    // A double click does not pass through the button, so its enabled state is checked here.
    if (cmdSelect->isEnabled())
        cmdSelect_Click();
}

void frmSearch::grdDispWindow_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kEnterKey)
        return;
    keyAscii = 0;
    if (cmdSelect->isEnabled())
        cmdSelect_Click();
}

void frmSearch::cmdSelect_Click() {
    if (grdDispWindow->Row() < 1)
        return;
    // Written only on a selection. After Cancel the code of an earlier selection is still there,
    // so callers must check Valid() first.
    m_resultCode = grdDispWindow->TextMatrix(grdDispWindow->Row(), kSearchCodeColumn);
    m_valid = true;
    accept();
}

void frmSearch::cmdCancel_Click() {
    m_valid = false;
    // Names the base class on purpose: the overridden reject() calls this method, and a virtual
    // call would recurse without end.
    QDialog::reject();
}

void frmSearch::reject() { cmdCancel_Click(); }

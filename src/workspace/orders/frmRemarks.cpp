/*
 * Asks how one examination is to be done: routine or stat, specimen, remarks and reason. Callers
 * use ask, which builds the dialog, runs it and returns nothing; the answers are left in the
 * session state for the caller to read afterwards. Form_Load clears the old remarks and specimen
 * while the dialog is being built, a click in the specimen list stores its code at once, and
 * Command1_Click writes the stat flag, remarks and reason on leaving. The specimen list is a panel
 * laid over the dialog and hidden until it is asked for.
 */
#include "workspace/orders/frmRemarks.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "session/Session.h"

namespace {
constexpr auto kSpecimens = "STATION..sp_Nurse_GetLabExam_Specimen";
// The most characters either box takes; for the remarks, Option1_Click can raise the limit.
constexpr int kTyped = 100;
} // namespace

frmRemarks::frmRemarks(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmRemarks"));
    setWindowTitle(QStringLiteral("Remarks Entry"));
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(5895), ui::twips(3690));
    QFont f(QStringLiteral("Arial"));
    setFont(f);

    lblExam = ui::make<QLabel>(this, QStringLiteral("lblExam"), 120, 120, 1500, 255);
    lblExam->setText(QStringLiteral("Examination Type"));
    const char* kOptions[2] = {"Routine", "Stat"};
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = ui::make<QRadioButton>(this, QStringLiteral("Option1(%1)").arg(i), 1800 + i * 1400, 90, 1300, 315);
        Option1[size_t(i)]->setText(QLatin1String(kOptions[i]));
        // Connected to clicked, which setChecked does not emit, so preselecting Routine in
        // Form_Load does not run Option1_Click.
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, ui::guarded([this, i] { Option1_Click(i); }));
    }
    lblSpecimen[0] = ui::make<QLabel>(this, QStringLiteral("lblSpecimen(0)"), 120, 540, 1500, 255);
    lblSpecimen[0]->setText(QStringLiteral("Specimen"));
    lblSpecimen[1] = ui::make<QLabel>(this, QStringLiteral("lblSpecimen(1)"), 1800, 510, 3300, 315);
    lblSpecimen[1]->setFrameShape(QFrame::Box);
    lblSpecimen[1]->setAutoFillBackground(true);
    lblSpecimen[1]->setStyleSheet(QStringLiteral("background-color: rgb(255, 192, 192);"));
    cmdSpecimen = ui::make<QPushButton>(this, QStringLiteral("cmdSpecimen"), 5160, 510, 495, 315);
    cmdSpecimen->setText(QStringLiteral("..."));
    QFont bold = cmdSpecimen->font();
    bold.setBold(true);
    cmdSpecimen->setFont(bold);
    cmdSpecimen->setAutoDefault(false);
    connect(cmdSpecimen, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { cmdSpecimen_Click(); }); });

    lblRemarks[2] = ui::make<QLabel>(this, QStringLiteral("lblRemarks(2)"), 120, 930, 5600, 255);
    lblRemarks[2]->setText(QStringLiteral("Remarks (PLS. CONFIRM TO NURSE ON DUTY)"));
    lblRemarks[2]->setFont(bold);
    txtRemarks = ui::make<QPlainTextEdit>(this, QStringLiteral("txtRemarks"), 120, 1200, 5655, 795);
    lblRemarks[1] = ui::make<QLabel>(this, QStringLiteral("lblRemarks(1)"), 120, 2040, 5600, 255);
    lblRemarks[1]->setText(QStringLiteral("Reason of Procedure ( Excluding Additional Requests )"));
    lblRemarks[1]->setFont(bold);
    txtReason = ui::make<QPlainTextEdit>(this, QStringLiteral("txtReason"), 120, 2310, 5655, 795);
    for (QPlainTextEdit* box : {txtRemarks, txtReason}) {
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setTabChangesFocus(true);
        // QPlainTextEdit has no maximum length of its own, so each change is checked and cut back
        // by limitText.
        connect(box, &QPlainTextEdit::textChanged, this, ui::guarded([this, box] { limitText(box); }));
    }
    // Key presses go to the box itself, so the dialog needs the filter to see Enter first. The
    // reason box has no filter, and there Enter starts a new line.
    txtRemarks->installEventFilter(this);

    Command1 = ui::make<QPushButton>(this, QStringLiteral("Command1"), 4560, 3180, 1215, 405);
    Command1->setText(QStringLiteral("Enter"));
    connect(Command1, &QPushButton::clicked, this, ui::guarded([this] { Command1_Click(); }));
    // A close box the window manager keeps (or Alt+F4) leaves by "Enter", the one way out:
    // the examination is ordered with the choices the dialog shows.
    ui::closeBoxClicks(this, Command1);

    picSpecimen = ui::make<QWidget>(this, QStringLiteral("picSpecimen"), 1050, 480, 3795, 2745);
    picSpecimen->setAutoFillBackground(true);
    picSpecimen->setStyleSheet(QStringLiteral("background-color: rgb(0, 128, 128);"));
    lblHeading = ui::make<QLabel>(picSpecimen, QStringLiteral("lblHeading"), 120, 60, 3500, 255);
    lblHeading->setText(QStringLiteral("Click on the list to select specimen"));
    lblHeading->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    mshflexSpecimen = ui::make<ui::FlexGrid>(picSpecimen, QStringLiteral("mshflexSpecimen"), 120, 360, 3555, 2265);
    mshflexSpecimen->setStyleSheet(QString());
    connect(mshflexSpecimen, &ui::FlexGrid::Click, this, ui::guarded([this] { mshflexSpecimen_Click(); }));

    setTabOrder(Command1, txtReason);
    setTabOrder(txtReason, txtRemarks);
    setTabOrder(txtRemarks, Option1[0]);
    setTabOrder(Option1[0], Option1[1]);
    setTabOrder(Option1[1], mshflexSpecimen);
    setTabOrder(mshflexSpecimen, cmdSpecimen);
    // Needs the widgets made above. It runs before ask has set ExamID and DeptID, so it must not
    // use them.
    Form_Load();
    // The dialog opens with the focus on "Enter": Routine and no remarks take one key.
    Command1->setFocus();
}

// The dialog lives only for this call, and the answers outlast it in the session state. With
// specimen false the button that opens the specimen list is disabled, so SelectedSpecimen stays
// empty as Form_Load left it.
void frmRemarks::ask(QWidget* parent, const QString& examID, const QString& deptID, bool specimen) {
    frmRemarks dialog(parent);
    dialog.ExamID = examID;
    dialog.DeptID = deptID;
    dialog.lblSpecimen[1]->setEnabled(specimen);
    dialog.cmdSpecimen->setEnabled(specimen);
    dialog.exec();
}

void frmRemarks::Form_Load() {
    session::State& s = session::state();
    s.ExamRemarks.clear();
    // Only a click in the specimen list sets this again, so without the clearing an examination
    // would take over the specimen chosen for the one before.
    s.SelectedSpecimen.clear();
    resetSpecimenGrid();
    Option1[0]->setChecked(true);
    picSpecimen->hide();
}

// Leaves a heading and one blank line. Columns 0 and 1 have no width: column 1 holds the specimen
// code out of sight, and column 2 shows the description.
void frmRemarks::resetSpecimenGrid() {
    ui::FlexGrid& g = *mshflexSpecimen;
    g.Clear();
    g.setRows(2);
    g.setCols(3);
    g.setFixedRows(1);
    g.setFixedCols(0);
    g.setColWidth(0, 0);
    g.setColWidth(1, 0);
    g.setColWidth(2, 3000);
    g.setTextMatrix(0, 2, QStringLiteral("List of Specimens"));
}

void frmRemarks::limitText(QPlainTextEdit* box) {
    const int limit = box == txtRemarks ? m_remarksLimit : kTyped;
    const QString t = box->toPlainText();
    if (t.size() <= limit)
        return;
    // setPlainText would signal another change and call this method again. It also puts the cursor
    // at the start, so the cursor is moved back to the end for further typing.
    const QSignalBlocker quiet(box);
    box->setPlainText(t.left(limit));
    box->moveCursor(QTextCursor::End);
}

// Routine empties the whole remarks box, typed text included, and restores the normal limit. Stat
// keeps the text and appends its mark.
void frmRemarks::Option1_Click(int index) {
    if (index == 0) {
        m_remarksLimit = kTyped;
        txtRemarks->clear();
        return;
    }
    // " STAT" may take the remarks beyond what can be typed.
    const QString text = txtRemarks->toPlainText() + QStringLiteral(" STAT");
    // Raised before the text is set, because setPlainText triggers limitText, which would cut the
    // mark off. With 98 characters typed, " STAT" makes 103 and the limit becomes 103; with 10
    // typed it stays at 100.
    m_remarksLimit = std::max<int>(kTyped, int(text.size()));
    txtRemarks->setPlainText(text);
}

// The grid is reset first so that no rows of an earlier query remain. When the query returns
// nothing, the method ends without opening the panel.
void frmRemarks::cmdSpecimen_Click() {
    resetSpecimenGrid();
    db::Recordset rs = session::db().call(kSpecimens, {ExamID.trimmed()});
    if (rs.Eof())
        return;
    ui::FlexGrid& g = *mshflexSpecimen;
    // One row more than the records, for the heading: 4 specimens need 5 rows and fill rows 1 to
    // 4.
    g.setRows(rs.RecordCount() + 1);
    for (int row = 1; !rs.Eof(); rs.MoveNext(), ++row) {
        g.setTextMatrix(row, 1, rs.text("Code"));
        g.setTextMatrix(row, 2, rs.text("Description"));
    }
    picSpecimen->show();
    picSpecimen->raise();
}

void frmRemarks::mshflexSpecimen_Click() {
    const int row = mshflexSpecimen->Row();
    // Passes over the heading and any line without a code, such as the blank one resetSpecimenGrid
    // leaves.
    if (row < 1 || mshflexSpecimen->TextMatrix(row, 1).isEmpty())
        return;
    // The code goes to the session state for the order, while the label shows the description.
    session::state().SelectedSpecimen = mshflexSpecimen->TextMatrix(row, 1);
    lblSpecimen[1]->setText(mshflexSpecimen->TextMatrix(row, 2));
    picSpecimen->hide();
}

// A press that no child widget handles, as on the bare dialog, closes the specimen list without
// changing the choice.
void frmRemarks::mousePressEvent(QMouseEvent* event) {
    picSpecimen->hide();
    QDialog::mousePressEvent(event);
}

bool frmRemarks::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the remarks moves on as Tab does.
    if (watched == txtRemarks && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Follows the tab order set in the constructor. Returning true consumes the key, so no
            // line break enters the remarks and the press does not go on to the dialog's buttons.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Takes the choices as they stand, without requiring remarks or a reason. The state must be filled
// before accept, which ends the exec call in ask.
void frmRemarks::Command1_Click() {
    session::State& s = session::state();
    s.ExamStatFlag = Option1[1]->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    s.ExamRemarks = txtRemarks->toPlainText();
    s.ExamReason = txtReason->toPlainText();
    accept();
}

/*
 * Lists patients by type and search text in a single non-modal window, and passes the chosen row
 * on to the main window's panel, the registration or the workspace. The options, the search button
 * and Enter in a box all lead to loadRows(), which appends the procedure's rows, so its callers
 * empty the list first. loadRows() also records the patient type the rows were listed as. Choosing
 * a row runs takeRow(), which makes its numbers and that type the session's current patient; the
 * later steps read them from the session, so it must run before them. Closing the window deletes
 * it and gives the main window's buttons back.
 */
#include "frmSearchPatient.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

#include "RegistrationRequest.h"
#include "SearchSupport.h"
#include "frmHemoPatients.h"
#include "frmMasterSearch.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/TextHelpers.h"
#include "platform/ui/LinkKeys.h"
#include "platform/ui/AfterEvent.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/UserRights.h"

namespace {

constexpr auto kGetPatient = "Hemodialysis..spKidney_GetPatient";

// One entry per list column: heading, width in the list, field name in the recordset, and whether
// the value is formatted as a date. The position is also the sub-item index. takeRow() and
// ListView1_Click() read 0 as hospital number, 1 as admission number, 2 as name and 4 as billing
// date, so reordering the entries means changing those methods too.
const struct {
    const char* header;
    int width;
    const char* column;
    bool isDate;
} kPatientColumns[] = {
    {"HOSPITAL #", 1500, "Hospital #", false},       {"ADMISSION #", 1500, "Admission #", false},
    {"PATIENT NAME", 3200, "Patient Name", false},   {"ADMISSION DATE", 2500, "admission date", true},
    {"BILLING DATE", 2000, "Billing Date", true},    {"DISCHARGED DATE", 2500, "Discharged Date", true},
};

// The workspace tab each link opens.
constexpr int kLinkTab[] = {0, 2, 5};

const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kNavy(0, 0, 128);

// Becomes null by itself when the window is deleted on closing, so instance() then builds a new
// one and existing() returns null.
QPointer<frmSearchPatient> g_instance;

void setColour(QLabel* label, const QColor& colour) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
}

// The main window's buttons that "&Register" disabled, given back with the
// user's rights: a button the user may not use stays disabled.
void restoreMainWindow() {
    if (QWidget* main = session::mainWindow()) {
        // All are enabled first and the rights applied afterwards. The other way round, this loop
        // would give back buttons that the rights had just disabled.
        for (const char* name : {"cmdCash", "cmdPostCharge", "cmdResultEntry", "cmdCSRRequest", "cmdPharmacy",
                                 "mnuViewResults"})
            session::setEnabledByName(main, QLatin1String(name), true);
        // Without a current user the rights are taken from the employee code stored at sign-in.
        const auto& user = session::state().CurrentUser;
        session::ApplyUserRights(main, user ? user->EmployeeCode() : session::state().SignedInEmployeeCode);
    }
}

// The patient list's highlighted row follows the panel's patient.
void panelChanged() {
    if (frmHemoPatients* list = frmHemoPatients::existing())
        list->followPanel();
}

void clearPanel() {
    for (const char* name : {"txtHospNum", "txtPatName", "txtIDnum", "txtPatInOut"})
        if (auto* box = patients::mainControl<QLineEdit>(name))
            box->clear();
    panelChanged();
}

} // namespace

// Builds and loads the window on first use; showing it is left to the caller.
frmSearchPatient& frmSearchPatient::instance() {
    if (!g_instance) {
        auto* w = new frmSearchPatient;
        g_instance = w;
        try {
            w->Form_Load();
        } catch (...) {
            // A window that failed to load must not stay as the instance. Deleting it clears
            // g_instance, so the next call tries again from the start.
            delete w;
            throw;
        }
    }
    return *g_instance;
}

frmSearchPatient* frmSearchPatient::existing() { return g_instance; }

// Closes the window if there is one, and never creates it. The close goes through closeEvent(), so
// the main window's buttons are restored this way too.
void frmSearchPatient::unload() {
    frmSearchPatient* w = g_instance;
    if (!w)
        return;
    // A child of the main window closes with its frame.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
        sub->close();
    else
        w->close();
}

frmSearchPatient::frmSearchPatient(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmSearchPatient"));
    setWindowTitle(QStringLiteral(" "));
    ui::setWhatItIs(this, QStringLiteral("the patient search"));   // (a question over its work names it)
    // close() leads to deletion, so code that may close the window must not use its members
    // afterwards unless a QPointer shows that it still exists.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(ui::twips(15000), ui::twips(8400));
    // The search panel stays whole; on a smaller screen the main window's area scrolls the window.
    setMinimumSize(ui::twips(3360 + 3000), ui::twips(8400));

    Picture1 = ui::make<QWidget>(this, QStringLiteral("Picture1"), 0, 0, 3360, 8400);
    lblHeader = ui::make<QLabel>(Picture1, QStringLiteral("lblHeader"), 120, 120, 3120, 375);
    lblHeader->setText(QStringLiteral("Patient Searching"));
    QFont header = lblHeader->font();
    header.setBold(true);
    header.setPointSize(header.pointSize() + 4);
    lblHeader->setFont(header);

    Frame1 = ui::make<QGroupBox>(Picture1, QStringLiteral("Frame1"), 120, 600, 3120, 3900);
    Frame1->setTitle(QStringLiteral("Search Category"));
    const char* const typeCaptions[] = {"In Patient", "Out Patient", "Out Patient"};
    for (int i = 0; i < 3; ++i) {
        // Option 0 stands at 120 twips, options 1 and 2 both at 120 + 1500 = 1620. The two share
        // one place, which works because option 2 is hidden below.
        optPatientType[size_t(i)] =
            ui::make<QRadioButton>(Frame1, QStringLiteral("optPatientType(%1)").arg(i), 120 + (i == 0 ? 0 : 1500), 300, 1400, 315);
        optPatientType[size_t(i)]->setText(QLatin1String(typeCaptions[i]));
        // clicked is raised by the user's press and not by setChecked(), so code that checks an
        // option must load the list itself, as Form_Load() does.
        connect(optPatientType[size_t(i)], &QRadioButton::clicked, this, ui::guarded([this, i] { optPatientType_Click(i); }));
    }
    optPatientType[0]->setChecked(true);
    // The cash letter's option has no place of its own on the window.
    optPatientType[2]->setVisible(false);

    const char* const searchLabels[] = {"Enter Lastname :", "Enter Hospital Number :", "Enter Admission Number :"};
    for (int i = 0; i < 3; ++i) {
        // Labels and boxes repeat every 780 twips: the boxes start at 1050, 1830 and 2610. The
        // last one ends at 2985, just above the check box at 3180.
        auto* label = ui::make<QLabel>(Frame1, QStringLiteral("lblSearch(%1)").arg(i), 120, 780 + i * 780, 2880, 255);
        label->setText(QLatin1String(searchLabels[i]));
        txtSearch[size_t(i)] = ui::make<QLineEdit>(Frame1, QStringLiteral("txtSearch(%1)").arg(i), 120, 1050 + i * 780, 2880, 375);
        txtSearch[size_t(i)]->installEventFilter(this);
    }
    chkPrevious = ui::make<QCheckBox>(Frame1, QStringLiteral("chkPrevious"), 120, 3180, 2880, 315);
    chkPrevious->setText(QStringLiteral("View &Previous Registration"));
    vkCommand1 = ui::make<QPushButton>(Picture1, QStringLiteral("vkCommand1"), 120, 4620, 3120, 495);
    vkCommand1->setText(QStringLiteral("&Search"));
    connect(vkCommand1, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { vkCommand1_Click(); }); });

    const char* const links[] = {"Send Requests / Post charges", "View Clinical Results", "Clinical Summary"};
    for (int i = 0; i < 3; ++i) {
        Label7[size_t(i)] = ui::make<QLabel>(Picture1, QStringLiteral("Label7(%1)").arg(i), 240, 5340 + i * 360, 3000, 255);
        Label7[size_t(i)]->setText(QLatin1String(links[i]));
        Label7[size_t(i)]->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so eventFilter() turns a mouse release on it into the
        // click.
        Label7[size_t(i)]->installEventFilter(this);
        ui::takeKeysAsALink(Label7[size_t(i)]);
    }
    Shape1 = ui::make<QFrame>(Picture1, QStringLiteral("Shape1"), 120, 6540, 3120, 495);
    Shape1->setFrameShape(QFrame::Box);
    lblEdit = ui::make<QLabel>(Picture1, QStringLiteral("lblEdit"), 240, 6660, 2880, 255);
    lblEdit->setText(QStringLiteral("( New Registration )"));
    lblEdit->setAlignment(Qt::AlignCenter);
    lblEdit->setCursor(Qt::PointingHandCursor);
    lblEdit->installEventFilter(this);
    ui::takeKeysAsALink(lblEdit);
    setColour(lblEdit, kNavy);

    auto* guide = ui::make<QGroupBox>(Picture1, QStringLiteral("fraGuide"), 120, 7140, 3120, 1140);
    guide->setTitle(QStringLiteral("Guidelines"));
    auto* lines = ui::make<QLabel>(guide, QStringLiteral("lblGuide"), 120, 240, 2880, 840);
    lines->setText(QStringLiteral("Double click the patient from\n the list to Register\nor click new Registration if\n"
                                  " the patient not from the list"));

    ListView1 = ui::make<ui::ListView>(this, QStringLiteral("ListView1"), 3360, 0, 11280, 7750);
    ListView1->setFullRowSelect(true);
    connect(ListView1, &ui::ListView::Click, this, [this] { ui::runShowingErrors([this] { ListView1_Click(); }); });
    connect(ListView1, &ui::ListView::DblClick, this, [this] { ui::runShowingErrors([this] { ListView1_DblClick(); }); });
    connect(ListView1, &ui::ListView::KeyPress, this, ui::guarded(this, &frmSearchPatient::ListView1_KeyPress));
    connect(ListView1, &ui::ListView::ColumnClick, this, ui::guarded(this, &frmSearchPatient::ListView1_ColumnClick));
}

void frmSearchPatient::Form_Load() {
    for (QLabel* link : Label7)
        setColour(link, kBlue);
    ListView1->clearColumnHeaders();
    for (const auto& c : kPatientColumns)
        ListView1->addColumnHeader(QLatin1String(c.header), c.width);
    for (QLineEdit* box : txtSearch)
        box->clear();
    // Lists the in-patients, as option 0 is checked in the constructor. If in-patients turn out
    // not to be allowed, the end of this method replaces these rows.
    LoadCurrentPatients(selectedLetter(false));

    session::State& s = session::state();
    s.SearchPatientOpen = true;
    // ListView1_DblClick() sets this again when a listed stay is registered.
    s.RegisterFromAdmission = false;
    lblEdit->setVisible(s.AllowRegisterPatient);
    Shape1->setVisible(s.AllowRegisterPatient);
    session::LoadHemoSettings();
    optPatientType[1]->setVisible(s.AllowToRegisterOPD);
    if (s.AllowToRegisterIPD) {
        optPatientType[0]->setVisible(true);
    } else {
        optPatientType[0]->setVisible(false);
        // Option 1 moves left into the space that option 0 leaves.
        optPatientType[1]->move(ui::twips(840), optPatientType[1]->y());
        optPatientType[1]->setChecked(true);
        // setChecked() raises no click, so the list is changed by hand. loadRows() only appends,
        // and without this the in-patient rows would stay above the out-patient ones.
        ListView1->clearItems();
        LoadCurrentPatients(selectedLetter(false));
    }
}

// "I", "O" or "C" for the selected option; "T" and "D" for earlier registrations.
QString frmSearchPatient::selectedLetter(bool previous) const {
    if (optPatientType[0]->isChecked())
        return previous ? QStringLiteral("T") : QStringLiteral("I");
    if (optPatientType[1]->isChecked())
        return previous ? QStringLiteral("D") : QStringLiteral("O");
    // The third option has no letter of its own for earlier registrations: it gives "C" whatever
    // previous says.
    return QStringLiteral("C");
}

void frmSearchPatient::LoadCurrentPatients(const QString& letter) { loadRows(letter, true); }

// Does the same as LoadCurrentPatients(); what makes the rows earlier registrations is the letter
// passed in, "T" or "D".
void frmSearchPatient::LoadPreviousPatients(const QString& letter) { loadRows(letter, true); }

// Appends the call's rows to the list; the caller empties it first.
// CurrentPatientType follows the selected option.
void frmSearchPatient::loadRows(const QString& letter, bool withPicture) {
    session::State& s = session::state();
    // Taken from the option and not from the letter: a search with "T" lists earlier
    // registrations, yet the session's type is still "I". It is set before the call, so it changes
    // even when the call fails.
    s.CurrentPatientType = optPatientType[0]->isChecked()   ? QStringLiteral("I")
                               : optPatientType[1]->isChecked() ? QStringLiteral("O")
                                                                : QStringLiteral("C");
    // Kept apart from the session's value, which other steps change while these rows are still on
    // screen. takeRow() goes by this one.
    m_listedType = s.CurrentPatientType;
    db::Recordset rs;
    try {
        // All three boxes are sent, empty ones as empty text. On an error the message is shown and
        // the list stays as the caller left it, which is empty.
        rs = session::db().call(kGetPatient, {letter, txtSearch[0]->text(), txtSearch[1]->text(), txtSearch[2]->text()});
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    const QIcon picture = withPicture ? style()->standardIcon(QStyle::SP_FileDialogInfoView) : QIcon();
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // The first column is the item's own text. The others are sub-items counted from 1, so the
        // index into kPatientColumns serves for both.
        ui::ListItem item = ListView1->addItem(frmHemoPatients::cellText(rs.Fields(QLatin1String(kPatientColumns[0].column)), false), picture);
        for (int i = 1; i < int(std::size(kPatientColumns)); ++i)
            item.setSubItems(i, frmHemoPatients::cellText(rs.Fields(QLatin1String(kPatientColumns[i].column)), kPatientColumns[i].isDate));
    }
}

void frmSearchPatient::optPatientType_Click(int) {
    ListView1->clearItems();
    LoadCurrentPatients(selectedLetter(false));
}

void frmSearchPatient::vkCommand1_Click() {
    const bool previous = chkPrevious->isChecked();
    // Earlier registrations are listed only with some search text, and spaces alone do not count.
    // Current ones may be listed with all boxes empty. The check comes before the list is emptied,
    // so a refused search keeps the rows on screen.
    if (previous && txtSearch[0]->text().trimmed().isEmpty() && txtSearch[1]->text().trimmed().isEmpty() &&
        txtSearch[2]->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please enter a search text."), ui::IconInformation);
        txtSearch[0]->setFocus();
        return;
    }
    ListView1->clearItems();
    if (previous)
        LoadPreviousPatients(selectedLetter(true));
    else
        LoadCurrentPatients(selectedLetter(false));
}

bool frmSearchPatient::eventFilter(QObject* watched, QEvent* e) {
    // Enter in a search box searches: a refusal is told and the key goes no further.
    return ui::runFilter(e, [&] {
        for (int i = 0; i < 3; ++i) {
            if (watched == txtSearch[size_t(i)]) {
                if (e->type() == QEvent::FocusIn) {
                    txtSearch_GotFocus(i);
                } else if (e->type() == QEvent::KeyPress) {
                    int key = ui::characterCodeOf(static_cast<QKeyEvent*>(e));
                    // A code of 0 stands for a key without a character, which goes straight on to
                    // the box. The handler also sets the code to 0 for a key it has used up, and
                    // returning true then keeps that key from the box.
                    if (key) {
                        txtSearch_KeyPress(i, key);
                        if (key == 0)
                            return true;
                    }
                }
            }
            if (watched == Label7[size_t(i)]) {
                // Both events colour the link. No leave event is handled here, so a link stays red
                // until the pointer reaches another one.
                if (e->type() == QEvent::Enter || e->type() == QEvent::MouseMove)
                    Label7_MouseMove(i);
                else if (e->type() == QEvent::MouseButtonRelease)
                    ui::afterEvent(this, [this, i] { Label7_Click(i); });
            }
        }
        // The click is put off until the mouse event is over, because it can open a dialog and end
        // with this window, and its label, being deleted.
        if (watched == lblEdit) {
            if (e->type() == QEvent::Enter)
                setColour(lblEdit, kRed);
            else if (e->type() == QEvent::Leave)
                setColour(lblEdit, kNavy);
            else if (e->type() == QEvent::MouseButtonRelease)
                ui::afterEvent(this, [this] { lblEdit_Click(); });
        }
        return QWidget::eventFilter(watched, e);
    });
}

// Enter lists the current registrations of the selected type at once.
void frmSearchPatient::txtSearch_KeyPress(int index, int& keyAscii) {
    if (keyAscii != ui::kEnterKey)
        return;
    keyAscii = 0;
    ListView1->clearItems();
    const QString letter = selectedLetter(false);
    // loadRows() overwrites the session's type. It is put back afterwards, so a search by Enter
    // leaves the session's current patient as it was; m_listedType still holds the type of the new
    // rows for takeRow().
    const QString type = session::state().CurrentPatientType;
    // Only a search from the last-name box puts the picture beside its rows.
    loadRows(letter, index == 0);
    session::state().CurrentPatientType = type;
    ListView1->setFocus();
}

// One criterion at a time: entering a box empties the others (the last-name box itself too).
void frmSearchPatient::txtSearch_GotFocus(int index) {
    // Entering box 1 empties boxes 0 and 2 and keeps its own text, while entering box 0 empties
    // all three. Since loadRows() sends all the boxes, this keeps an old criterion from narrowing
    // a new search.
    for (int i = 0; i < 3; ++i)
        if (i != index || index == 0)
            txtSearch[size_t(i)]->clear();
}

void frmSearchPatient::ListView1_ColumnClick(int column) {
    ListView1->setSortKey(column);
    // The direction turns round on each click, also when another column is clicked: after an
    // ascending sort by name, a click on the admission date sorts descending.
    ListView1->setSortOrder(ListView1->SortOrder() == ui::lvwAscending ? ui::lvwDescending : ui::lvwAscending);
    ListView1->setSorted(true);
}

void frmSearchPatient::ListView1_Click() {
    const ui::ListItem row = ListView1->SelectedItem();
    if (!row) {
        ui::MsgBox(QStringLiteral("No Patient searched."), ui::OkOnly);
        return;
    }
    session::State& s = session::state();
    // Must come before the panel's values are put together, because the last of them reads the
    // type that this call stores in the session.
    takeRow(row);
    // The panel knows only "I" and "O", so a row listed as "C" is shown as "O". The session keeps
    // "C".
    const struct { const char* box; QString value; } panel[] = {
        {"txtHospNum", row.Text()},
        {"txtIDnum", row.SubItems(1)},
        {"txtPatName", row.SubItems(2)},
        {"txtBillingDate", row.SubItems(4)},
        {"txtPatInOut", s.CurrentPatientType == QLatin1String("I") ? QStringLiteral("I") : QStringLiteral("O")},
    };
    // A box that the main window does not have is passed over.
    for (const auto& p : panel)
        if (auto* box = patients::mainControl<QLineEdit>(p.box))
            box->setText(p.value);
    if (auto* frame = patients::mainControl<QWidget>("fraPat"))
        frame->setVisible(true);
    // Comes last, so that the patient list follows the panel once its boxes hold the new patient.
    panelChanged();
}

// Typing a name over the list starts the registration; Esc, Backspace, Enter
// and keys no name holds leave the list as it is.
void frmSearchPatient::ListView1_KeyPress(int& keyAscii) {
    // The filter works on a copy. When it refuses the key, keyAscii is unchanged and the list
    // handles the key in its usual way.
    int key = keyAscii;
    text::FilterNameKey(key);
    if (key < 32)
        return;
    // The typed character is used up as a signal only; it is not passed to the registration.
    keyAscii = 0;
    ui::runShowingErrors([this] { ListView1_DblClick(); });
}

// Registers the row's stay for dialysis unless it already is.
void frmSearchPatient::ListView1_DblClick() {
    const ui::ListItem row = ListView1->SelectedItem();
    if (!row) {
        ui::MsgBox(QStringLiteral("No patient found."), ui::OkOnly);
        return;
    }
    session::State& s = session::state();
    // The numbers go into the session first, because the check below and the request are both
    // filled from there.
    takeRow(row);
    if (session::IsActiveHemoAdmission(s.CurrentHospNum, s.CurrentIdNum)) {
        ui::MsgBox(QStringLiteral("This patient is already registered as Hemodialysis patient."), ui::IconInformation,
                   QStringLiteral("Message"));
        // The panel and the session's numbers go together: no half-chosen patient stays behind.
        clearPanel();
        s.CurrentHospNum.clear();
        s.CurrentIdNum.clear();
        return;
    }
    // The session's flags and the request state the same choice. The registration window works
    // from its own copy of the request, so both have to agree.
    s.RegisterFromAdmission = true;
    s.RevokeAllowedOnOpen = false;
    patients::RegistrationRequest request;
    request.mode = patients::RegistrationMode::FromAdmission;
    request.patientType = s.CurrentPatientType;
    request.hospNum = s.CurrentHospNum;
    request.idNum = s.CurrentIdNum;
    request.hemoNum = patients::kAutoNumber;
    request.editable = true;
    request.revokeAllowed = false;
    // The registration's save may close this window on its way out.
    const QPointer<frmSearchPatient> self(this);
    // The result is tested first and self second: by then the window may have been deleted, and
    // close() would run on a dead object. When the call returns false the window stays open for
    // another choice.
    if (patients::openRegistration(request, session::mainWindow() ? session::mainWindow() : this) && self)
        close();
}

// The workspace opens on a chosen row and only for a user with the nurse-activity right.
void frmSearchPatient::Label7_Click(int index) {
    const ui::ListItem row = ListView1->SelectedItem();
    if (!row) {
        ui::MsgBox(QStringLiteral("No Patient searched."), ui::OkOnly);
        return;
    }
    // Checked before takeRow(), so a user without the right leaves the session's current patient
    // unchanged.
    if (!session::CheckSignedInRight(&session::UserRights::isNurseActivity))
        return;
    session::State& s = session::state();
    takeRow(row);
    // The workspace reads a cash visit as a visit.
    if (s.CurrentPatientType != QLatin1String("I"))
        s.CurrentPatientType = QStringLiteral("O");
    s.ResultsTabFlags.fill(true);
    if (index == 1)
        s.ResultSectionCode = QStringLiteral("XR");
    // The link's index is translated through kLinkTab: links 0, 1 and 2 open tabs 0, 2 and 5. The
    // session values above are set first so that they are in place when the workspace is shown.
    patients::showWorkspace(session::mainWindow(), kLinkTab[index]);
}

// The chosen row's numbers and kind become the session's current patient: the
// kind is the one its list was loaded as.
void frmSearchPatient::takeRow(const ui::ListItem& row) {
    session::State& s = session::state();
    s.CurrentHospNum = row.Text();
    s.CurrentIdNum = row.SubItems(1);
    // Restores the listed type even after another step has changed the session's. Label7_Click()
    // turns "C" into "O" for the workspace; a later click on the same row makes it "C" again.
    s.CurrentPatientType = m_listedType;
}

void frmSearchPatient::Label7_MouseMove(int index) {
    // All three are coloured on each call, so the link that was red before turns blue again and at
    // most one is red.
    for (int i = 0; i < 3; ++i)
        setColour(Label7[size_t(i)], i == index ? kRed : kBlue);
}

// The registration it leads to closes this window when it saves: nothing here
// touches the window after the search returns.
void frmSearchPatient::lblEdit_Click() {
    // The main window is preferred as parent, since this window may be gone before exec() returns.
    frmMasterSearch search(session::mainWindow() ? session::mainWindow() : this);
    search.exec();
}

// The main window's buttons come back with the user's rights.
void frmSearchPatient::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // A refused close leaves the window open, and the main window's buttons must then stay
    // disabled.
    if (!e->isAccepted())
        return;
    // Applying the rights can fail in the database, and an exception must not leave a Qt event
    // handler. The error is shown and the window closes all the same.
    try {
        restoreMainWindow();
    } catch (const db::Error& err) {
        ui::MsgBox(err.message(), ui::IconCritical);
    }
}

void frmSearchPatient::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The search panel keeps its width and takes the full height; the list gets what remains.
    Picture1->resize(Picture1->width(), height());
    // At the starting size of 15000 by 8400 twips the list gets about 15000 - 3360 - 350 = 11290
    // by 8400 - 650 = 7750. The lower bound of 0 keeps a very small window from giving a negative
    // size.
    ListView1->resize(qMax(0, width() - ListView1->x() - ui::twips(350)), qMax(0, height() - ui::twips(650)));
}

/*
 * Lists the patients returned by one of three stored procedures and makes a clicked row the
 * session's current patient. While it is open the main window is in receivable mode: Form_Load
 * raises a session flag, notes which of five main buttons were enabled and disables them, and
 * endReceivableMode puts everything back once, whichever way the window goes. The searches share
 * fillList, which uses m_listed to tell a repeated search from a new one.
 */
#include "frmReceivableEntry.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

#include "patients/frmHemoPatients.h"
#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/UserRights.h"

namespace ledger {

namespace {

constexpr auto kLoadAll = "Hemodialysis..spHemo_LoadReceivable_Patient";
constexpr auto kByLastName = "Hemodialysis..spHemo_LoadReceivable_Patient_Seach";
constexpr auto kByIdNum = "Hemodialysis..spHemo_LoadReceivable_Patient_SeachbyIdnum";

// Ten headings, the first one blank. mshflexList_Click reads cells by these positions (1
// admission, 2 hospital number, 3 name, 6 type, 7 billing date), so a column moved here has to be
// moved there too.
constexpr auto kListFormat = "  |<Idnum.# |<Hospnum #|< PatientName    |<AdmDate |<DcrDate |<PatientType |<BillingDate "
                             "|< DoctorID |< DoctorName ";
constexpr int kEntryColumns = 10;
const int kEntryWidths[kEntryColumns] = {0, 1200, 1300, 4500, 2500, 2500, 2500, 2500, 2500, 2500};

// The main window's buttons that receivable mode disables.
const char* const kHeldButtons[] = {"cmdPatientList", "cmdRegister", "cmdPharmacy", "cmdCSRRequest", "cmdResultEntry"};

} // namespace

frmReceivableEntry::frmReceivableEntry(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmReceivableEntry"));
    setWindowTitle(QStringLiteral("Receivable Entry List"));

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 12300, 975);
    Label1 = ui::make<QLabel>(Frame1, QStringLiteral("Label1"), 120, 420, 2175, 255);
    Label1->setText(QStringLiteral("Search Patient LastName :"));
    txtSearch = ui::make<QLineEdit>(Frame1, QStringLiteral("txtSearch"), 2340, 360, 2400, 375);
    cmdSearch = ui::make<QPushButton>(Frame1, QStringLiteral("cmdSearch"), 4800, 330, 1095, 435);
    cmdSearch->setText(QStringLiteral("&Search"));
    cmdSearch->setAutoDefault(false);
    Label2 = ui::make<QLabel>(Frame1, QStringLiteral("Label2"), 6240, 420, 2055, 255);
    Label2->setText(QStringLiteral("Search Patient Idnum :"));
    txtSearchbyIdnum = ui::make<QLineEdit>(Frame1, QStringLiteral("txtSearchbyIdnum"), 8340, 360, 2400, 375);
    cmdSearchIdnum = ui::make<QPushButton>(Frame1, QStringLiteral("cmdSearchIdnum"), 10800, 330, 1095, 435);
    cmdSearchIdnum->setText(QStringLiteral("&Search"));
    cmdSearchIdnum->setAutoDefault(false);
    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 1080, 12300, 5175);
    mshflexList = ui::make<ui::FlexGrid>(Frame2, QStringLiteral("mshflexList"), 120, 240, 12060, 4800);
    mshflexList->setSelectionMode(ui::flexSelectionByRow);
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 11040, 6360, 1380, 495);
    cmdClose->setText(QStringLiteral("&Close"));
    cmdClose->setAutoDefault(false);

    // Enter, code 13, runs the same search as the button; the code is cleared first so that no
    // Enter is left for the caller.
    ui::routeBoxKeys(txtSearch, [this](int& code, int) {
        if (code == 13) {
            code = 0;
            cmdSearch_Click();
        }
    }, {});
    ui::routeBoxKeys(txtSearchbyIdnum, [this](int& code, int) {
        if (code == 13) {
            code = 0;
            cmdSearchIdnum_Click();
        }
    }, {});
    connect(cmdSearch, &QPushButton::clicked, this, ui::guarded(this, &frmReceivableEntry::cmdSearch_Click));
    connect(cmdSearchIdnum, &QPushButton::clicked, this, ui::guarded(this, &frmReceivableEntry::cmdSearchIdnum_Click));
    connect(mshflexList, &ui::FlexGrid::Click, this, ui::guarded(this, &frmReceivableEntry::mshflexList_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmReceivableEntry::cmdClose_Click));
    Form_Load();
}

// Covers a window deleted without a close event; after an earlier end the call does nothing.
frmReceivableEntry::~frmReceivableEntry() { endReceivableMode(); }

void frmReceivableEntry::Form_Load() {
    resize(ui::twips(12660), ui::twips(7410));
    // fillList reports a database error itself and returns, so a failed first read still lets the
    // mode be set up.
    LoadReceivablePatientList();
    session::state().ReceivableEntryMode = true;
    m_modeOn = true;
    m_main = session::mainWindow();
    if (m_main) {
        for (size_t i = 0; i < m_heldButtons.size(); ++i) {
            // A button that is not found leaves a null entry, which the later loops skip.
            m_heldButtons[i] = m_main->findChild<QPushButton*>(QLatin1String(kHeldButtons[i]));
            // Has to be read before holdMainButtons runs, or every button would be remembered as
            // disabled.
            m_wasEnabled[i] = m_heldButtons[i] && m_heldButtons[i]->isEnabled();
        }
        m_postCharge = m_main->findChild<QPushButton*>(QStringLiteral("cmdPostCharge"));
        // The main window closing ends the mode as well.
        m_main->installEventFilter(this);
    }
    holdMainButtons();
}

void frmReceivableEntry::layOutList() {
    mshflexList->Clear();
    // The header and one blank row; a click on the blank row is refused because its column 1 is
    // empty.
    mshflexList->setRows(2);
    mshflexList->setFixedRows(1);
    mshflexList->setFixedCols(1);
    mshflexList->setFormatString(QString::fromLatin1(kListFormat));
    mshflexList->setCols(kEntryColumns);
    for (int c = 0; c < kEntryColumns; ++c)
        mshflexList->setColWidth(c, kEntryWidths[c]);
}

// A search that finds nothing leaves the list empty under its header. Another
// search's patients never stay under it, even when it fails; the same search
// reads first, and a failed one keeps the list.
void frmReceivableEntry::fillList(const QString& procedure, const QString& text) {
    // The procedure that loads everyone takes no parameter; the two searches take the typed text.
    const db::Params args = procedure == QLatin1String(kLoadAll) ? db::Params{} : db::Params{text};
    const QStringList search{procedure, args.value(0).toString()};
    // After "A", a search for "B" differs and clears the list before reading. "B" again matches,
    // so its rows stay until the second read has succeeded. m_listed is emptied too, so after a
    // failed new search the next one counts as new whatever it is.
    if (search != m_listed) {
        m_listed.clear();
        layOutList();
    }
    try {
        const db::Recordset rs = session::db().call(procedure, args);
        layOutList();
        // Set only once the call has returned, so m_listed names the search whose result is on
        // screen.
        m_listed = search;
        if (!rs.Eof())
            mshflexList->setRecordset(db::withDateTimes(rs, {QStringLiteral("AdmDate"), QStringLiteral("DcrDate"),
                                                             QStringLiteral("BillingDate")}),
                                      ui::FlexGrid::Headers::Keep);
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("The list could not be read: ") + e.message(), ui::IconCritical,
                   QStringLiteral("Message"));
    }
}

void frmReceivableEntry::LoadReceivablePatientList() { fillList(QString::fromLatin1(kLoadAll), QString()); }

// The text goes to the procedure as typed, untrimmed and possibly empty.
void frmReceivableEntry::cmdSearch_Click() { fillList(QString::fromLatin1(kByLastName), txtSearch->text()); }

void frmReceivableEntry::cmdSearchIdnum_Click() {
    fillList(QString::fromLatin1(kByIdNum), txtSearchbyIdnum->text());
}

// A click beside the rows, or on a list without patients, picks nobody.
void frmReceivableEntry::mshflexList_Click() {
    const int row = mshflexList->Row();
    if (row < mshflexList->FixedRows() || mshflexList->TextMatrix(row, 1).trimmed().isEmpty()) return;
    auto cell = [&](int col) { return mshflexList->TextMatrix(row, col); };
    const QString patientType = cell(6);
    // The hospital number comes first here, although it stands in column 2, after the admission
    // number. The patient type is written to the session again afterwards, so the value from the
    // list is the one that stands.
    frmHemoPatients::selectPatient(cell(2), cell(1), cell(3), cell(7), patientType);
    session::state().CurrentPatientType = patientType;
    if (m_postCharge) m_postCharge->setText(QStringLiteral("Receivable Entry"));
    // Held once more, in case selecting a patient has enabled any of them.
    holdMainButtons();
}

void frmReceivableEntry::cmdClose_Click() {
    endReceivableMode();
    // Inside an MDI area the parent is the subwindow, which has to be closed so that its frame
    // goes as well.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

void frmReceivableEntry::closeEvent(QCloseEvent* event) {
    endReceivableMode();
    event->accept();
}

bool frmReceivableEntry::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_main && event->type() == QEvent::Close) endReceivableMode();
    // The close is only observed; passing the event on lets the main window finish closing.
    return QWidget::eventFilter(watched, event);
}

void frmReceivableEntry::holdMainButtons() {
    // The pointers turn null when a button is destroyed, so this is also valid while the main
    // window is being torn down.
    for (const QPointer<QPushButton>& b : m_heldButtons)
        if (b) b->setEnabled(false);
}

// Whatever closes the window (its button, its frame, the main window), the main
// window leaves receivable mode: the flag, the caption, and the five buttons as
// they were, so that a button the user has no right to stays disabled.
void frmReceivableEntry::endReceivableMode() {
    // Closing by the button passes here from cmdClose_Click, from closeEvent and again from the
    // destructor. Without this test a later pass would force the remembered states onto buttons
    // that may have changed since.
    if (!m_modeOn) return;
    m_modeOn = false;
    session::state().ReceivableEntryMode = false;
    for (size_t i = 0; i < m_heldButtons.size(); ++i)
        if (m_heldButtons[i]) m_heldButtons[i]->setEnabled(m_wasEnabled[i]);
    if (m_postCharge) m_postCharge->setText(QStringLiteral("Post Charge"));
}

} // namespace ledger

/*
 * Searches the hospital's patient master file and turns the outcome into a registration request.
 * Names, gender, birth date and in some cases a hospital number go to a stored procedure, and its
 * rows fill the grid. From there a row is picked, a new hospital number is asked for, or a card
 * number typed or scanned in the card box skips the list. The three ways end in handOver, which
 * opens the registration on the parent window after this dialog has closed. The session state
 * carries the current hospital number, the old balance and the permission to register despite it,
 * so these must be set before the balance check reads them.
 */
#include "frmMasterSearch.h"

#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

#include "frmBalanceCheck.h"
#include "frmMessage.h"
#include "RegistrationRequest.h"
#include "SearchSupport.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "session/Lookups.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/TextHelpers.h"

namespace {

constexpr auto kMasterPatientSearch = "Patient_Data..sp_Adm_MasterPatientSearch";
constexpr auto kLoadPatient = "HemoDialysis..sp_Adm_LoadPatient";
// Any open admission or visit counts, not only the first row found.
constexpr auto kOpenAdmissionOfPatient = "select HospNum from patient_Data..tbpatient where coalesce(Recordstatus, '') <> 'R' "
                                "and HospNum = ? and DcrDate is null limit 1";
// The same test for outpatient visits. coalesce turns a null OpdStatus into empty text; without it
// the comparison with 'R' would be unknown in SQL and the open visit would drop out of the result.
constexpr auto kOpenVisit = "select HospNum from patient_Data..tboutpatient where coalesce(OpdStatus, '') <> 'R' "
                            "and HospNum = ? and DcrDate is null limit 1";
// A null card number comes back as empty text, so CheckCardNumber has one empty case to test.
constexpr auto kCardNumber = "Select coalesce(CardNumber, '') as CardNumber From Patient_Data..tbMaster Where HospNum = ?";
constexpr auto kDeceased = "SELECT Hospnum FROM PATIENT_DATA..tbPatient WHERE Hospnum = ? and ResultID = '4'";

// Seven columns, separated by bars. kGridWidths holds one width for each, kHospNumColumn is the
// position of "Hosp. No." counted from 0, and the width loops run to 7, so a column added or moved
// here must be followed in all of them.
constexpr auto kGridFormat = "Last Name |<FirstName |<Middle Name |<Hosp. No. |<Birth Date |<Age |<Address ";
constexpr int kGridWidths[] = {2000, 2000, 2000, 1000, 1100, 1000, 6400};
constexpr int kHospNumColumn = 3;
constexpr int kApostrophe = 39;

// The registration's civil-status list; the master file calls a widow "WIDOW/ER".
const char* const kCivilStatusEntries[] = {"Child", "Single", "Married", "Widow", "Separated", "Divorced"};

// The code only tells whether a status is recorded at all; the choice is made by name, ignoring
// case. The index found is cast straight to the enum, so kCivilStatusEntries must stand in the
// order of the enum's values. For example, the name "Widow/er" matches the fourth entry and gives
// CivilStatus(3). A name not in the list gives None.
patients::CivilStatus civilStatusOf(const QString& code, const QString& name) {
    if (code.isEmpty())
        return patients::CivilStatus::None;
    for (int i = 0; i < 6; ++i) {
        QString entry = QLatin1String(kCivilStatusEntries[i]);
        if (entry == QLatin1String("Widow"))
            entry = QStringLiteral("WIDOW/ER");
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return patients::CivilStatus(i);
    }
    return patients::CivilStatus::None;
}

// A field the recordset does not have reads as empty text, so a caller need not check which
// columns the procedure returned.
QString trimmedText(const db::Recordset& rs, const char* field) {
    return rs.hasField(QLatin1String(field)) ? rs.text(QLatin1String(field)).trimmed() : QString();
}

} // namespace

// Builds the controls and connects them; no query runs here. Positions and sizes are in twips. The
// handlers run inside ui wrappers, so a new connection that can reach the database should be
// wrapped in the same way.
frmMasterSearch::frmMasterSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmMasterSearch"));
    setWindowTitle(QStringLiteral(" "));
    ui::setWhatItIs(this, QStringLiteral("the patient master file search"));   // (a question over its work names it)
    setModal(true);
    // No close box: the window closes through its own buttons.
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(13680), ui::twips(9150));

    Label5 = ui::make<QLabel>(this, QStringLiteral("Label5"), 240, 120, 6000, 495);
    Label5->setText(QStringLiteral("Patient Search"));
    QFont title = Label5->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 6);
    Label5->setFont(title);

    const char* const nameLabels[] = {"Last Name", "First Name", "Middle Name"};
    // The three name boxes stand 3120 twips apart and are 2895 wide: they start at 240, 3360 and
    // 6480, with a gap of 225 between them.
    for (int i = 0; i < 3; ++i) {
        auto* label = ui::make<QLabel>(this, QStringLiteral("lblName(%1)").arg(i), 240 + i * 3120, 720, 2895, 255);
        label->setText(QLatin1String(nameLabels[i]));
        txtName[size_t(i)] = ui::make<QLineEdit>(this, QStringLiteral("txtName(%1)").arg(i), 240 + i * 3120, 990, 2895, 375);
        connect(txtName[size_t(i)], &QLineEdit::textChanged, this, ui::guarded(this, &frmMasterSearch::txtName_Change));
        // Blanks at the ends go when the box is left or Enter is pressed. If that changes the
        // text, textChanged fires again and txtName_Change enables Search.
        connect(txtName[size_t(i)], &QLineEdit::editingFinished, this,
                ui::guarded([box = txtName[size_t(i)]] { box->setText(box->text().trimmed()); }));
    }

    auto* gender = ui::make<QLabel>(this, QStringLiteral("lblGender"), 9600, 720, 1200, 255);
    gender->setText(QStringLiteral("Gender"));
    const char* const genders[] = {"Male", "Female"};
    for (int i = 0; i < 2; ++i) {
        Option1[size_t(i)] = ui::make<QRadioButton>(this, QStringLiteral("Option1(%1)").arg(i), 9600 + i * 1200, 1020, 1100, 315);
        Option1[size_t(i)]->setText(QLatin1String(genders[i]));
        // Connected to clicked, which a setChecked from code does not emit. Form_Load can
        // therefore preset the gender without starting a search through Option1_Click.
        connect(Option1[size_t(i)], &QRadioButton::clicked, this, [this, i] { ui::runShowingErrors([this, i] { Option1_Click(i); }); });
    }

    auto* birth = ui::make<QLabel>(this, QStringLiteral("lblBirth"), 240, 1500, 1800, 255);
    birth->setText(QStringLiteral("DATE OF BIRTH:"));
    const struct { const char* name; const char* caption; int left; } birthLabels[] = {
        {"lblYear", "Year", 2160}, {"lblMonth", "Month", 3360}, {"lblDay", "Day", 4440}};
    for (const auto& b : birthLabels)
        ui::make<QLabel>(this, QLatin1String(b.name), b.left, 1500, 1000, 255)->setText(QLatin1String(b.caption));
    txtBirthYear = ui::make<QLineEdit>(this, QStringLiteral("txtBirthYear"), 2160, 1770, 1080, 375);
    cboBirthMonth = ui::make<QComboBox>(this, QStringLiteral("cboBirthMonth"), 3360, 1770, 960, 375);
    cboBirthDay = ui::make<QComboBox>(this, QStringLiteral("cboBirthDay"), 4440, 1770, 960, 375);
    // Editable boxes let the month and day be typed, and routeKeys needs the line edit that only
    // an editable box has. NoInsert keeps a typed text from being added to the list on Enter.
    for (QComboBox* box : {cboBirthMonth, cboBirthDay}) {
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
    }
    for (int m = 1; m <= 12; ++m)
        cboBirthMonth->addItem(QString::number(m));
    for (int d = 1; d <= 31; ++d)
        cboBirthDay->addItem(QString::number(d));
    // Adding the first item to an empty combo box makes it the current one. Without this reset,
    // month 1 and day 1 would go into each search in which nobody entered a birth date.
    cboBirthMonth->setCurrentIndex(-1);
    cboBirthDay->setCurrentIndex(-1);

    auto* card = ui::make<QLabel>(this, QStringLiteral("lblCard"), 6000, 1500, 2800, 255);
    card->setText(QStringLiteral("HOSPITAL CARD NO."));
    auto* scan = ui::make<QLabel>(this, QStringLiteral("lblScan"), 8880, 1800, 800, 255);
    scan->setText(QStringLiteral("SCAN"));
    txtHospNum = ui::make<QLineEdit>(this, QStringLiteral("txtHospNum"), 6000, 1770, 2760, 375);
    connect(txtHospNum, &QLineEdit::textChanged, this, ui::guarded(this, &frmMasterSearch::txtHospNum_Change));

    Animation1 = ui::make<QProgressBar>(this, QStringLiteral("Animation1"), 10200, 1770, 3000, 375);
    // A range of 0 to 0 makes Qt show a moving busy bar with no percentage, as the length of a
    // search is not known.
    Animation1->setRange(0, 0);
    Animation1->setTextVisible(false);
    Animation1->setVisible(false);

    vkCommand1_0 = ui::make<QPushButton>(this, QStringLiteral("vkCommand1(0)"), 240, 2340, 1695, 495);
    vkCommand1_0->setText(QStringLiteral("&Search"));
    vkCommand1_3 = ui::make<QPushButton>(this, QStringLiteral("vkCommand1(3)"), 2040, 2340, 1935, 495);
    vkCommand1_3->setText(QStringLiteral("Register Patient"));
    vkCommand2 = ui::make<QPushButton>(this, QStringLiteral("vkCommand2"), 4080, 2340, 1935, 495);
    vkCommand2->setText(QStringLiteral("&Previous Records"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 11760, 2340, 1695, 495);
    cmdClose->setText(QStringLiteral("&Close"));
    // In a QDialog, Enter presses an auto-default button. Here Enter in the card box takes the
    // card and Enter in the grid picks the row, so no button may claim the key.
    for (QPushButton* b : {vkCommand1_0, vkCommand1_3, vkCommand2, cmdClose})
        b->setAutoDefault(false);
    connect(vkCommand1_0, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { vkCommand1_Click(0); }); });
    connect(vkCommand1_3, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { vkCommand1_Click(3); }); });
    connect(vkCommand2, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { vkCommand2_Click(); }); });
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmMasterSearch::cmdClose_Click));

    grdPatient = ui::make<ui::FlexGrid>(this, QStringLiteral("grdPatient"), 240, 3000, 13200, 4260);
    grdPatient->setFixedRows(1);
    grdPatient->setFixedCols(0);
    grdPatient->setSelectionMode(ui::flexSelectionByRow);
    connect(grdPatient, &ui::FlexGrid::DblClick, this, [this] { ui::runShowingErrors([this] { grdPatient_DblClick(); }); });
    connect(grdPatient, &ui::FlexGrid::KeyPress, this, ui::guarded(this, &frmMasterSearch::grdPatient_KeyPress));

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 240, 7380, 13200, 1620);
    Frame1->setTitle(QStringLiteral("Guideline:"));
    lblGuide = ui::make<QLabel>(Frame1, QStringLiteral("lblGuide"), 120, 300, 12960, 1200);
    lblGuide->setWordWrap(true);
    // Comes last because it attaches to boxes that must already exist, the combo boxes' line edits
    // among them.
    routeKeys();
}

// Fills the last name box only. A changed text enables Search through txtName_Change but does not
// start one.
void frmMasterSearch::setSearchText(const QString& text) { txtName[0]->setText(text); }

bool frmMasterSearch::NewRegistration() const { return session::state().RegisterWithBalanceAllowed; }

void frmMasterSearch::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    ui::runHandler([this] {
        // The presets and the session resets are applied at the first show only; a later show
        // keeps the typed texts and just empties the grid.
        if (!m_loaded) {
            m_loaded = true;
            Form_Load();
        }
        FormatMasterGrid();
    });
}

// Clears what an earlier registration left in the session, then applies the preset values and
// searches at once when there is something to search for. The buttons are disabled before the
// boxes are filled, because filling a box fires its change handler, which may enable Search again.
void frmMasterSearch::Form_Load() {
    FormatMasterGrid();
    session::State& s = session::state();
    m_searchKind = QStringLiteral("Name");
    s.RegisterFromCard = false;
    s.CurrentHospNum.clear();
    s.RegisterWithBalanceAllowed = false;
    vkCommand1_0->setEnabled(false);
    vkCommand1_3->setEnabled(false);
    cmdClose->setEnabled(true);
    txtHospNum->setReadOnly(false);

    txtName[0]->setText(m_lastName);
    txtName[1]->setText(m_firstName);
    txtName[2]->setText(m_middleName);
    // A preset number changes the box and so runs txtHospNum_Change, which sets RegisterFromCard.
    // An empty preset changes nothing, and the flag stays false as set above.
    txtHospNum->setText(m_hospNumber);
    // A birth date that cannot be parsed leaves the three date boxes empty, and the search goes on
    // without it.
    if (!m_birthDate.trimmed().isEmpty()) {
        const QDate born = text::parseDate(m_birthDate.trimmed());
        if (born.isValid()) {
            txtBirthYear->setText(QString::number(born.year()));
            cboBirthMonth->setEditText(QString::number(born.month()));
            cboBirthDay->setEditText(QString::number(born.day()));
        }
    }
    const QString sex = m_sex.trimmed().toUpper();
    // Any value other than M or F, in either case, leaves both buttons unchecked, and
    // vkCommand1_Click then asks for the gender before it searches.
    if (sex == QLatin1String("M") || sex == QLatin1String("F")) {
        m_gender = sex;
        Option1[sex == QLatin1String("M") ? 0 : 1]->setChecked(true);
    }
    // The kind is changed before the click because Search reads it to decide whether the number is
    // sent. The last name and the gender are still required.
    if (!txtHospNum->text().trimmed().isEmpty()) {
        m_searchKind = QStringLiteral("HospNum");
        vkCommand1_Click(0);
    }
    if (!txtName[0]->text().trimmed().isEmpty())
        vkCommand1_Click(0);

    lblGuide->setText(QStringLiteral(
        "Computer records indicate that the following patient may have been confined in this hospital. Please verify "
        "this with the patient/guardian, be certain to check the name, date of birth and address. If the patient(s) "
        "displayed does not match the current admission, press ESC or Click on the 'Close' button to continue. If the "
        "patient appears on the list,  highlight the name and press ENTER or double click..."));
}

// Empties the grid down to the heading row and one blank row. The blank row gives row 1 something
// to stand on, and picking it ends at the empty-cell check in grdPatient_DblClick.
void frmMasterSearch::FormatMasterGrid() {
    grdPatient->Clear();
    grdPatient->setRows(2);
    grdPatient->setFormatString(QLatin1String(kGridFormat));
    for (int col = 0; col < 7; ++col)
        grdPatient->setColWidth(col, kGridWidths[col]);
}

// Every key of the window's boxes: no apostrophe, upper case; the name boxes
// keep only letters (accented ones too), comma, hyphen and blank. Enter in the card
// box takes the card. A paste or a drop goes through the same rules.
void frmMasterSearch::routeKeys() {
    // A key set to 0 is dropped. The later filters therefore run only when the key is still set.
    const auto capitals = [](int& key) { key = key == kApostrophe ? 0 : session::UpperCaseKey(key); };
    for (QLineEdit* name : txtName)
        ui::routeBoxKeys(name, {}, [capitals](int& key) {
            capitals(key);
            if (key) session::FilterNameKey(key);
        }, text::nameKeysTaken());
    for (QLineEdit* box : {txtBirthYear, cboBirthMonth->lineEdit(), cboBirthDay->lineEdit()})
        ui::routeBoxKeys(box, {}, capitals);
    ui::routeBoxKeys(txtHospNum, {}, [this, capitals](int& key) {
        capitals(key);
        if (key) txtHospNum_KeyPress(key);
    });
    // The year is checked when the box loses the focus, which is an event and not a key, so it
    // needs the filter below.
    txtBirthYear->installEventFilter(this);
}

// The event goes on to the base class whatever the check says; the year check brings the focus
// back itself instead of blocking the event.
bool frmMasterSearch::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusOut && watched == txtBirthYear)
        ui::runHandler([this] { txtBirthYear_Validate(); });
    return QDialog::eventFilter(watched, e);
}

void frmMasterSearch::txtName_Change() { vkCommand1_0->setEnabled(true); }

// Runs for every change of the text, made by typing, scanning or code. The session's flag stays
// set until Form_Load or reject clears it.
void frmMasterSearch::txtHospNum_Change() {
    session::state().RegisterFromCard = true;
    vkCommand1_0->setEnabled(true);
}

void frmMasterSearch::txtHospNum_KeyPress(int& keyAscii) {
    if (keyAscii != ui::kEnterKey)
        return;
    // Uses up the Enter key before the card step, which may open message boxes or close the
    // dialog.
    keyAscii = 0;
    ui::runShowingErrors([this] { CardStep(); });
}

// A birth year after this year cannot be left; an empty box passes.
bool frmMasterSearch::txtBirthYear_Validate() {
    const QString year = txtBirthYear->text().trimmed();
    // Only the upper limit is checked. If this year is 2025, then 2025 passes and 2026 is refused.
    if (year.isEmpty() || qRound(text::Val(year)) <= QDate::currentDate().year())
        return true;
    ui::MsgBox(QStringLiteral("Invalid year of birth..."), ui::IconCritical);
    // The focus has already left the box when this runs, so it is put back here.
    txtBirthYear->setFocus();
    return false;
}

void frmMasterSearch::Option1_Click(int index) {
    const QString gender = index == 0 ? QStringLiteral("M") : QStringLiteral("F");
    // A click on the gender already chosen does not search again. m_gender, not the button, is
    // what Search sends, so the two must change together.
    if (gender == m_gender)
        return;
    m_gender = gender;
    vkCommand1_0->setEnabled(true);
    vkCommand1_Click(0);
}

// Both Search (0) and Register Patient (3) need a last name and a gender. The grid is emptied
// first, so rows of an earlier search do not stay visible beside a refused or failed one.
void frmMasterSearch::vkCommand1_Click(int index) {
    FormatMasterGrid();
    if (txtName[0]->text().trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please fill up the LastName!"), ui::IconCritical);
        txtName[0]->setFocus();
        return;
    }
    if (!Option1[0]->isChecked() && !Option1[1]->isChecked()) {
        ui::MsgBox(QStringLiteral("Please fill up the Gender!"), ui::IconCritical);
        return;
    }
    if (index == 0)
        Search();
    else if (index == 3)
        NewHospitalNumber();
}

void frmMasterSearch::Search() {
    // The indicator runs for the search only, whatever its outcome.
    Animation1->setVisible(true);
    // The guard hides the bar on each way out, including the early return after a database error
    // and an exception of another kind.
    const auto stopIndicator = qScopeGuard([this] { Animation1->setVisible(false); });
    vkCommand1_0->setEnabled(true);
    // Registering a new patient becomes possible only here, so the master file has been searched
    // at least once before a new hospital number is asked for.
    vkCommand1_3->setEnabled(true);

    // With the kind "Name" the procedure gets an empty hospital number, even when the card box
    // holds a text. Form_Load sets another kind when it was given a number.
    const QString hospNum = m_searchKind != QLatin1String("Name") ? txtHospNum->text() : QString();
    if (m_searchKind != QLatin1String("Name"))
        m_searchKind = QStringLiteral("Number");
    const QString birthKey = session::JoinDateParts(txtBirthYear->text(), cboBirthMonth->currentText(),
                                                    cboBirthDay->currentText());
    db::Recordset rs;
    try {
        rs = session::db().call(kMasterPatientSearch, {txtName[0]->text().trimmed(), txtName[1]->text().trimmed(),
                                                txtName[2]->text().trimmed(), m_gender.trimmed(), hospNum.trimmed(),
                                                birthKey.trimmed(), QStringLiteral("0"), QStringLiteral("0")});
    } catch (const db::Error& e) {
        // A failed search counts as nothing found: the grid cannot be used, and NewHospitalNumber
        // will not ask its question about matching records.
        m_resultFound = false;
        grdPatient->setEnabled(false);
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    m_resultFound = rs.RecordCount() > 0;
    grdPatient->setEnabled(m_resultFound);
    grdPatient->setRecordset(rs, ui::FlexGrid::Headers::Keep);
    // The widths are set again after the fill, so the columns keep the layout of FormatMasterGrid
    // whatever the rows hold.
    for (int col = 0; col < 7; ++col)
        grdPatient->setColWidth(col, kGridWidths[col]);
    if (m_resultFound) {
        if (grdPatient->isVisible())
            grdPatient->setFocus();
        // Row 0 is the heading, so row 1 is the first person found, and Enter picks that person at
        // once.
        grdPatient->setRow(1);
    }
}

// Asks first when the last search found somebody. The third button, Cancel, is the default, and
// anything but Yes returns to the list, so a hasty Enter does not create a second number for the
// same person.
void frmMasterSearch::NewHospitalNumber() {
    if (m_resultFound &&
        ui::MsgBox(QStringLiteral("There is at least one record that matches your search criteria.") +
                       QStringLiteral("\r\n") +
                       QStringLiteral("You can choose to use that registration by double-click on the person's name on the list.") +
                       QStringLiteral("\r\n") +
                       QStringLiteral("Are you sure you want to create a new hospital no. instead?"),
                   ui::YesNoCancel + ui::IconWarning + ui::ThirdButtonDefault,
                   QStringLiteral("Verification")) != ui::AnswerYes)
        return;
    patients::RegistrationRequest request;
    request.mode = patients::RegistrationMode::FromMaster;
    // The automatic marker stands in for the hospital number here, while a pick from the list
    // passes the person's existing number.
    request.hospNum = patients::kAutoNumber;
    request.idNum = patients::kAutoNumber;
    request.hemoNum = patients::kAutoHemoNumber;
    request.patientType = QStringLiteral("O");
    request.lastName = txtName[0]->text();
    request.firstName = txtName[1]->text();
    request.middleName = txtName[2]->text();
    // The time is taken from the database connection and not from the workstation's clock.
    request.registeredAt = session::db().now();
    request.sex = Option1[0]->isChecked() ? patients::Sex::Male : patients::Sex::Female;
    request.personalAccount = true;
    request.editable = true;
    request.hemoRegister = QStringLiteral("Y");
    request.status = QStringLiteral("NEW");
    // The dialog closes before the registration opens. handOver still uses this object to find the
    // parent window, so it must outlive accept().
    accept();
    handOver(request);
}

void frmMasterSearch::cmdClose_Click() { reject(); }

// QDialog also comes here on Esc, so the Close button and the key both clear the card flag.
void frmMasterSearch::reject() {
    session::state().RegisterFromCard = false;
    QDialog::reject();
}

// The master data and consultations of the row's person: always by the row's
// hospital number, whatever column the caller asked picks to check.
void frmMasterSearch::vkCommand2_Click() {
    // Read before accept(), while the grid still shows the row the user is on.
    session::state().CurrentHospNum = grdPatient->TextMatrix(grdPatient->Row(), kHospNumColumn);
    QWidget* opener = parentWidget();
    accept();
    patients::showClinicalInfo(opener);
}

bool frmMasterSearch::Validate_PatientRegister_IN(const QString& hospNum) {
    return !session::db().query(kOpenAdmissionOfPatient, {hospNum.trimmed()}).Eof();
}

bool frmMasterSearch::Validate_PatientRegister_OUT(const QString& hospNum) {
    return !session::db().query(kOpenVisit, {hospNum.trimmed()}).Eof();
}

// False both for a hospital number not in the master file and for a person without a card number;
// the caller shows one message for the two.
bool frmMasterSearch::CheckCardNumber(const QString& hospNum) {
    const auto rs = session::db().query(kCardNumber, {hospNum.trimmed()});
    return !rs.Eof() && !rs.text(QStringLiteral("CardNumber")).trimmed().isEmpty();
}

bool frmMasterSearch::IsPatientDeceased(const QString& hospNum) {
    return !session::db().query(kDeceased, {hospNum}).Eof();
}

void frmMasterSearch::grdPatient_KeyPress(int& keyAscii) {
    if (keyAscii == ui::kEnterKey) {
        // The key is used up first, because the pick may open dialogs or close this one.
        keyAscii = 0;
        ui::runShowingErrors([this] { grdPatient_DblClick(); });
    }
}

// The pick: the row's person, refused when deceased, checked for open stays and
// an unpaid bill, then into the registration with the master file's particulars.
void frmMasterSearch::grdPatient_DblClick() {
    session::State& s = session::state();
    const int row = grdPatient->Row();
    s.CurrentHospNum = grdPatient->TextMatrix(row, kHospNumColumn);
    const QString lastName = grdPatient->TextMatrix(row, 0);
    const QString firstName = grdPatient->TextMatrix(row, 1);
    const QString middleName = grdPatient->TextMatrix(row, 2);
    const patients::Sex sex = Option1[0]->isChecked() ? patients::Sex::Male : patients::Sex::Female;

    if (IsPatientDeceased(s.CurrentHospNum)) {
        {
            // The inner block destroys the notice before the grid is emptied. The name reads like
            // "LAST , FIRST M": only the first letter of the middle name is shown, and an empty
            // middle name adds nothing.
            frmMessage notice(this);
            notice.lblPatientName->setText(lastName + QStringLiteral(" , ") + firstName + QStringLiteral(" ") +
                                           middleName.left(1));
            notice.exec();
        }
        FormatMasterGrid();
        return;
    }
    // When the setting allows it, an open admission and an open visit are asked about separately,
    // so a person with both gets two questions, and a No to either one stops the pick. Without the
    // setting, either one refuses the person outright.
    if (s.AllowRegisterExistingPatient) {
        const QString question = QStringLiteral("The Patient is currently registered. Do you want to proceed?");
        if (Validate_PatientRegister_IN(s.CurrentHospNum) &&
            ui::MsgBox(question, ui::YesNo + ui::IconCritical, QStringLiteral("WARNING")) == ui::AnswerNo)
            return;
        if (Validate_PatientRegister_OUT(s.CurrentHospNum) &&
            ui::MsgBox(question, ui::YesNo + ui::IconCritical, QStringLiteral("WARNING")) == ui::AnswerNo)
            return;
    } else if (Validate_PatientRegister_IN(s.CurrentHospNum) || Validate_PatientRegister_OUT(s.CurrentHospNum)) {
        ui::MsgBox(QStringLiteral("This patient is already register please verify at the list of patient "),
                   ui::OkOnly + ui::IconQuestion, QStringLiteral("Information"));
        return;
    }
    // The caller may have asked for a particular column; a row whose cell there is blank is not
    // accepted, which also covers the blank row of an empty grid.
    grdPatient->setCol(m_returnColumn);
    if (grdPatient->TextMatrix(row, m_returnColumn).trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("You must choose a name from the list"), ui::OkOnly, QStringLiteral("Notification"));
        return;
    }
    s.CurrentHospNum = grdPatient->TextMatrix(row, kHospNumColumn);
    // Must come before balanceCheckPassed, which decides by the session's OldBalanceAmount.
    session::LoadOldAccountsBalance(s.CurrentHospNum);
    // The dialog is closed before the balance check, so a refusal there ends the pick and does not
    // lead back to the list.
    accept();
    if (!balanceCheckPassed())
        return;

    const auto rs = session::db().call(kLoadPatient, {s.CurrentHospNum});
    const bool found = !rs.Eof();
    // When the procedure returns no row, each particular becomes empty text and the registration
    // still opens, with the names from the grid and the sex from the gender buttons.
    const auto field = [&](const char* name) { return found ? trimmedText(rs, name) : QString(); };

    patients::RegistrationRequest request;
    request.mode = patients::RegistrationMode::FromMaster;
    request.hospNum = s.CurrentHospNum;
    request.idNum = patients::kAutoNumber;
    request.hemoNum = patients::kAutoHemoNumber;
    request.patientType = QStringLiteral("O");
    request.lastName = lastName;
    request.firstName = firstName;
    request.middleName = middleName;
    request.birthDate = text::parseDate(field("BirthDate"));
    // Without a valid birth date the age stays unset, so no age is computed from an empty date.
    if (request.birthDate.isValid())
        request.age = QString::number(session::ComputeAge(text::serverDate(request.birthDate)));
    request.birthPlace = field("BirthPlace");
    request.zipCode = field("ZipCode");
    request.town = field("Town");
    request.registeredAt = session::db().now();
    request.civilStatus = civilStatusOf(field("CivilStatus"), field("CivilStatusName"));
    request.barangay = field("Barangay");
    request.houseStreet = field("HouseStreet");
    request.nationalityID = field("NationalityID");
    request.nationality = field("NationalityName");
    request.religionID = field("ReligionID");
    request.religion = field("ReligionName");
    // The PWD number goes along on every path, not only after an unpaid bill.
    request.pwdID = field("pwdid");
    // The sex comes from the gender button used for the search, not from the record just read.
    request.sex = sex;
    request.personalAccount = true;
    request.editable = true;
    request.hemoRegister = QStringLiteral("Y");
    request.status = QStringLiteral("NEW");
    s.RegisterFromAdmission = false;
    handOver(request);
}

// True means the person is in the session and the dialog is closed; false leaves it open with the
// session's current number unchanged, so another card can be tried.
bool frmMasterSearch::loadPatientInfo() {
    const QString number = txtHospNum->text().trimmed();
    if (!CheckCardNumber(number)) {
        ui::MsgBox(QStringLiteral("Patient Card Does Not Exists!"), ui::IconCritical, QStringLiteral("MESSAGE"));
        return false;
    }
    session::State& s = session::state();
    s.CurrentHospNum = number;
    session::LoadOldAccountsBalance(s.CurrentHospNum);
    accept();
    return true;
}

// The card step: the person of the scanned hospital number, read by the
// registration itself.
void frmMasterSearch::CardStep() {
    // The order matters: loadPatientInfo loads the old balance that balanceCheckPassed then reads,
    // and the second test is skipped when the card is refused.
    if (!loadPatientInfo() || !balanceCheckPassed())
        return;
    patients::RegistrationRequest request;
    // FromCard carries the hospital number without names or other particulars, unlike the
    // FromMaster requests above.
    request.mode = patients::RegistrationMode::FromCard;
    request.hospNum = session::state().CurrentHospNum;
    request.idNum = patients::kAutoNumber;
    request.hemoNum = patients::kAutoNumber;
    request.editable = true;
    handOver(request);
}

// The unpaid-bill check when the earlier accounts owe anything; true when the
// registration may go on.
bool frmMasterSearch::balanceCheckPassed() {
    // A balance of 0 or a credit below 0 passes without a dialog. The permission flag is not
    // touched in that case, so it is no sign that this check passed.
    if (session::state().OldBalanceAmount <= 0)
        return true;
    {
        // The parent window owns this dialog because the search itself has already been closed by
        // accept(). The result of exec() is not used; the answer is the session flag, which
        // Form_Load set to false.
        frmBalanceCheck check(parentWidget());
        check.exec();
    }
    return session::state().RegisterWithBalanceAllowed;
}

// The last step of all three ways. The registration gets the search's parent as its opener, as the
// search is closed by then.
void frmMasterSearch::handOver(const patients::RegistrationRequest& request) {
    patients::openRegistration(request, parentWidget());
}

/*
 * Opens, fills, checks, saves and revokes one patient's dialysis registration. showRegistration
 * puts the request into the session state and creates the window, whose constructor builds and
 * connects the controls and loads them by the request's mode. Loaded values also go into hidden
 * copies, which the edit audit later compares with the boxes. A save runs the checks, a batch of
 * early reads and the user validation, then one transaction that draws missing numbers and writes
 * person, stay and registration. The automatic-number marker in the three number boxes decides
 * what is inserted and what is updated. When an earlier try turns out to be stored, the window
 * switches to editing it.
 */
#include "frmRegistration.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

#include "hospitaldb/procedures/Reads.h"
#include "patients/NumberSeries.h"
#include "patients/SearchSupport.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmMasterSearch.h"
#include "patients/frmSearchPatient.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Recordset.h"
#include "platform/text/Dates.h"
#include "platform/text/TextHelpers.h"
#include "platform/text/TypedEntry.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListChoice.h"
#include "platform/ui/MaskedDate.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/AuditTrail.h"
#include "session/Lookups.h"
#include "session/SharedComponents.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"

using patients::isAutoNumber;
using patients::kAutoNumber;

namespace {

constexpr auto kGetPatientInfo = "Hemodialysis..spHemo_GetPatientInfo";
constexpr auto kGetPatientInfoByCard = "Hemodialysis..spHemo_GetPatientInfo_byCard";
constexpr auto kSearchSimilar = "PATIENT_DATA..sp_AOPD_SearchSimilarRecords";
constexpr auto kSaveHemoMaster = "Hemodialysis..spHemo_SaveHemoMaster";
constexpr auto kSaveHemoMasterNewSession = "Hemodialysis..spHemo_SaveHemoMasterNewSession";

// A stay's registration: the active one first, then the latest.
constexpr auto kActiveFirst =
    " order by case when DcrDate is null and coalesce(OpdStatus, '') <> 'R' then 0 else 1 end, "
    "case when AdmDate is null then 1 else 0 end, AdmDate desc limit 1";
// Has no ordering or limit of its own. It and kMedicalHistory are sent with kActiveFirst appended,
// which reduces a stay with several registrations to one row; without that suffix the row read
// first would be arbitrary.
constexpr auto kHemoNumOfStay = "select HemoNum from Hemodialysis..tbHemoMaster where IdNum = ?";
constexpr auto kMedicalHistory =
    "select coalesce(History, '') as History, coalesce(PE, '') as PE, coalesce(Diagnosis, '') as Diagnosis, "
    "coalesce(Medication, '') as Medication, coalesce(ChiefComplaints, '') as ChiefComplaints "
    "from Hemodialysis..tbHemoMaster where IdNum = ?";
// The filter is bound twice: first as plain text, where an empty one lets all active types
// through, then as the prefix pattern compared with the description. Upper-casing both sides makes
// the search ignore case.
constexpr auto kMedicareTypes =
    "select coalesce(PHICCode, '') as CODE, coalesce(PHICDescription, '') as DESCRIPTION, coalesce(Member, '') as Member "
    "from MEDICARE..tbAdmPHICtable where status = '1' and (? = '' or upper(PHICDescription) like upper(?) escape '\\') "
    "order by Sequence, PHICCode";

// Copies the registration as it stands, so it has to be sent before the edit overwrites that row.
// A revoked registration is not copied.
constexpr auto kHistoryCopy =
    "insert into Hemodialysis..tbHemoMasterHistory (HospNum, IdNum, AdmDate, AccountNum, UserID, TransDate) "
    "select HospNum, IdNum, AdmDate, AccountNum, UserID, ? from Hemodialysis..tbHemoMaster "
    "where IdNum = ? and coalesce(OpdStatus, '') <> 'R'";
// The values are bound by position, and the order is not that of kMasterInsert: PWDID follows
// HouseStreet here but comes last there, and Occupation stands before the telephone numbers here
// but after Sex there. A column added or moved needs the same change in writeMasterUpdates.
constexpr auto kMasterUpdate =
    "update Patient_Data..tbMaster set LastName = ?, FirstName = ?, MiddleName = ?, HouseStreet = ?, PWDID = ?, "
    "Barangay = ?, ZipCode = ?, BirthDate = ?, Age = ?, CivilStatus = ?, Occupation = ?, Cellnum = ?, Telnum = ?, "
    "Email = ?, Sex = ? where HospNum = ?";
constexpr auto kMaster2Update =
    "update Patient_Data..tbMaster2 set BirthPlace = ?, NationalityID = ?, ReligionID = ? where HospNum = ?";
constexpr auto kVisitAccount =
    "update Patient_Data..tbOutPatient set AccountNum = ?, HemoNum = ?, UserID = ? where IdNum = ?";
constexpr auto kAdmissionAccount = "update Patient_Data..tbPatient set AccountNum = ?, UserID = ? where IdNum = ?";
constexpr auto kRegistrationDoctor = "update Hemodialysis..tbHemoMaster set DoctorID = ? where HemoNum = ?";
constexpr auto kVisitFlag =
    "update Patient_Data..tbOutPatient set isHemodialysis = 1, AccountNum = ?, DoctorID1 = ? where IdNum = ?";
constexpr auto kAdmissionFlag = "update Patient_Data..tbPatient set isHemoDialysis = 1 where IdNum = ?";
constexpr auto kVisitHistoryUpdate =
    "update Patient_Data..tbOutPatientHistory set Findings = ?, ChiefComplaints = ? where IdNum = ?";
constexpr auto kAdmissionHistoryUpdate = "update Patient_Data..tbpatientHistory set ChiefComplaint = ? where IdNum = ?";
// The mark isHemodialysis and the status 'H' are fixed in the text, so the caller binds eight
// values. LoadRegistrationInfo looks for the same 'H' in OPDStatus before it opens the PWD boxes.
constexpr auto kVisitInsert =
    "insert into Patient_Data..tbOutPatient (HospNum, IdNum, AdmDate, AccountNum, UserID, isHemodialysis, DoctorID1, "
    "OPDStatus, HemoNum, Age) values (?, ?, ?, ?, ?, 1, ?, 'H', ?, ?)";
constexpr auto kMasterInsert =
    "insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, HouseStreet, Barangay, ZipCode, "
    "BirthDate, Age, CivilStatus, Cellnum, Telnum, Email, Sex, Occupation, AccountNum, PWDID) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
constexpr auto kMaster2Insert =
    "insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID) values (?, ?, ?, ?)";
constexpr auto kVisitHistoryInsert =
    "insert into Patient_Data..tbOutPatientHistory (IdNum, ChiefComplaints, Findings) values (?, ?, ?)";
// Updates by dialysis number and inserts nothing, so the registration row must already have been
// written in the same save.
constexpr auto kMedicalTexts =
    "update Hemodialysis..tbHemoMaster set History = ?, PE = ?, Diagnosis = ?, Medication = ?, ChiefComplaints = ? "
    "where HemoNum = ?";
constexpr auto kVisitDoctor = "update Patient_Data..tbOutPatient set DoctorID1 = ? where IdNum = ?";
constexpr auto kRegistrationExists = "select count(*) from Hemodialysis..tbHemoMaster where HemoNum = ?";
// Gives 0 both for a revoked registration and for a number that does not exist. SaveRegistration
// uses it before changing a registration that an earlier try stored.
constexpr auto kRegistrationOpen =
    "select count(*) from Hemodialysis..tbHemoMaster where HemoNum = ? and coalesce(OpdStatus, '') <> 'R'";
// Only a registration not yet revoked: a second revoke must not restamp the first.
constexpr auto kRevokeRegistration =
    "update Hemodialysis..tbHemoMaster set DcrDate = ?, OpdStatus = 'R', RevokeUserName = ?, RevokeDate = ? "
    "where HemoNum = ? and coalesce(OpdStatus, '') <> 'R'";

// The stays a new registration may attach to (the hidden New button's path).
constexpr auto kTodaysOpenVisit =
    "select IdNum from Patient_Data..tbOutPatient where HospNum = ? and DcrDate is null "
    "and coalesce(OPDStatus, '') <> 'R' and AdmDate >= ? and AdmDate < ? order by AdmDate desc limit 1";
// A stay without an admission date comes last on both engines.
constexpr auto kOpenAdmission =
    "select IdNum from Patient_Data..tbPatient where HospNum = ? and DcrDate is null "
    "order by case when AdmDate is null then 1 else 0 end, AdmDate desc limit 1";
// Outpatient visits and admissions are put into one list, so the hospital number is bound twice.
// Undated is 0 for a stay with a date and 1 without; sorting on it first keeps a stay without a
// date from being taken as the latest, wherever the database would sort nulls.
constexpr auto kLatestStay =
    "select IdNum, AdmDate, case when AdmDate is null then 1 else 0 end as Undated "
    "from Patient_Data..tbOutPatient where HospNum = ? "
    "union all select IdNum, AdmDate, case when AdmDate is null then 1 else 0 end "
    "from Patient_Data..tbPatient where HospNum = ? "
    "order by Undated, AdmDate desc limit 1";

// The position in this list is the civil status code that gets stored: "Child" is 0, "Single" 1,
// "Married" 2. fillFromRequest also uses the request's value as an index here. Reordering the list
// or inserting in the middle would change the meaning of codes already stored.
const QStringList kCivilStatusItems = {QStringLiteral("Child"), QStringLiteral("Single"), QStringLiteral("Married"),
                                       QStringLiteral("Widow"), QStringLiteral("Separated"), QStringLiteral("Divorced")};

const QString kTimeFormat = QStringLiteral("hh:mm:ss AP");
const QString kInvalidMobile = QStringLiteral("Invalid mobile number. Format should look like this '09191234567'");
const QString kFutureBirthDate = QStringLiteral("Birthdate must not be greater than the date today!");
constexpr int kBackspace = 8;

// The QPointer turns null by itself when the window is destroyed, so nobody has to clear it. It
// can still point to a window that is closed but not yet deleted, which is why showRegistration
// also asks whether the window is visible.
QPointer<frmRegistration>& openWindow() {
    static QPointer<frmRegistration> window;
    return window;
}

Brenmark::clsCodeSearch& CodeSearch() { return session::CodeSearch(); }

void notify(const QString& text, int style = ui::OkOnly) { ui::MsgBox(text, style, QStringLiteral("Notification")); }
void inform(const QString& text) { ui::MsgBox(text, ui::IconInformation, QStringLiteral("Message")); }

// Shows a time as the time box expects it: 14:05:09 becomes "02:05:09 PM".
QString timeText(const QDateTime& at) { return at.time().toString(kTimeFormat); }

// The database form of what a box holds: no text is no value.
QVariant orNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

QLabel* caption(QWidget* parent, const QString& text, int left, int top, int width = 1300) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(ui::twipsRect(left, top, width, 285));
    return l;
}

QGroupBox* frame(QWidget* parent, const char* name, const QString& title, int left, int top, int width, int height) {
    auto* f = ui::make<QGroupBox>(parent, QString::fromLatin1(name), left, top, width, height);
    f->setTitle(title);
    return f;
}

// A maxLength of 0 sets no limit here. Boxes that belong to a database column get theirs
// afterwards in fitBoxesToColumns.
QLineEdit* box(QWidget* parent, const char* name, int left, int top, int width, int maxLength = 0) {
    auto* b = ui::make<QLineEdit>(parent, QString::fromLatin1(name), left, top, width, 315);
    if (maxLength > 0)
        ui::setMaxCharacters(b, maxLength);
    return b;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text, int left, int top, int width = 375, int height = 315) {
    auto* b = ui::make<QPushButton>(parent, QString::fromLatin1(name), left, top, width, height);
    b->setText(text);
    // In a QDialog an auto-default button can be pressed by Enter typed in a box. This window uses
    // Enter to move to the next box or to look a code up, so no button may take it.
    b->setAutoDefault(false);
    return b;
}

QPlainTextEdit* memo(QWidget* parent, const char* name) {
    auto* m = ui::make<QPlainTextEdit>(parent, QString::fromLatin1(name), 120, 300, 6560, 2680);
    return m;
}

void setLocked(QLineEdit* b, bool locked) { b->setReadOnly(locked); }

} // namespace

// ---------------------------------------------------------------------------
// Opening

namespace patients {

// Returns true only when a modal showing ended with a stored registration. The window for an
// existing admission is modeless: the call returns false at once, while the registration may still
// be saved later, so callers can't read that false as a failure. Ownership differs too: the
// modeless window deletes itself on closing, the modal one is deleted here.
bool showRegistration(const RegistrationRequest& request, QWidget* parent) {
    // One window: a second hand-over while the modeless one is open brings that
    // one forward and leaves what it holds alone. One closed and not yet deleted
    // is no longer open: the hand-over opens a window of its own.
    if (QPointer<frmRegistration>& open = openWindow(); open && open->isVisible()) {
        open->raise();
        open->activateWindow();
        return false;
    }
    // The session is filled before the window is created because the constructor already runs
    // Form_Load, which falls back on CurrentPatientType when the request names no patient type.
    session::State& s = session::state();
    s.CurrentHospNum = request.hospNum;
    s.CurrentIdNum = request.idNum;
    if (!request.patientType.isEmpty())
        s.CurrentPatientType = request.patientType;
    s.EditRegistration = request.mode == RegistrationMode::Edit;
    // An edit sets this flag as well, since it too works on an existing stay. The window's own
    // m_fromAdmission is narrower and is true only for the FromAdmission mode.
    s.RegisterFromAdmission = request.mode == RegistrationMode::FromAdmission || s.EditRegistration;
    s.RegisterFromCard = request.mode == RegistrationMode::FromCard;
    s.RevokeAllowedOnOpen = request.revokeAllowed;

    auto* w = new frmRegistration(request, parent);
    // Remembered before the window is shown: exec() runs its own event loop, and a second request
    // arriving in it has to find this window and bring it forward.
    openWindow() = w;
    if (request.mode == RegistrationMode::FromAdmission) {
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        return false;
    }
    w->exec();
    // Read before the delete on the next line; afterwards the window can no longer be asked.
    const bool saved = w->saved();
    delete w;
    return saved;
}

} // namespace patients

frmRegistration::frmRegistration(const patients::RegistrationRequest& request, QWidget* parent)
    : QDialog(parent), m_request(request) {
    setObjectName(QStringLiteral("frmRegistration"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Hemodialysis Registration"));
    setFixedSize(ui::twips(15570), ui::twips(8790));
    // m_save guards against a registration being stored twice when the answer to a save is lost.
    // It is given the fields as the user sees them, and it calls storedSince when an earlier try
    // is found in the database.
    m_save = new session::SaveOf<RegistrationTry>(this, QStringLiteral("the registration"),
                                                  [](const RegistrationTry& t) { return session::Tried{t.fields, {}}; });
    m_save->setStoredSince([this](const QString& reference, const RegistrationTry& sent) { return storedSince(reference, sent); });
    // The order matters. The boxes must exist before their lengths are set and before signals are
    // connected, and the connections must stand before Form_Load: ticking Claimant there enables
    // the Medicare boxes through the toggled signal.
    buildControls();
    fitBoxesToColumns();
    connectHandlers();
    Form_Load();
}

frmRegistration::~frmRegistration() = default;

void frmRegistration::buildControls() {
    Frame1 = frame(this, "Frame1", QStringLiteral("Patient Name"), 120, 60, 6600, 1020);
    caption(Frame1, QStringLiteral("Last Name"), 120, 240);
    caption(Frame1, QStringLiteral("First Name"), 2280, 240);
    caption(Frame1, QStringLiteral("Middle Name"), 4440, 240);
    txtLastName = box(Frame1, "txtLastName", 120, 540, 2100);
    txtFirstName = box(Frame1, "txtFirstName", 2280, 540, 2100);
    txtMiddleName = box(Frame1, "txtMiddleName", 4440, 540, 2040);

    Frame7 = frame(this, "Frame7", QStringLiteral("Gender"), 6780, 60, 1200, 1020);
    optMale = ui::make<QRadioButton>(Frame7, QStringLiteral("optMale"), 120, 300, 960, 285);
    optMale->setText(QStringLiteral("Male"));
    optFemale = ui::make<QRadioButton>(Frame7, QStringLiteral("optFemale"), 120, 630, 960, 285);
    optFemale->setText(QStringLiteral("Female"));
    optMale->setAutoExclusive(false);   // both can be off, as the checks need
    optFemale->setAutoExclusive(false);

    Frame8 = frame(this, "Frame8", QString(), 8040, 60, 2300, 1020);
    caption(Frame8, QStringLiteral("Birth Date"), 120, 180);
    txtBirthDate = ui::make<ui::MaskedDate>(Frame8, QStringLiteral("txtBirthDate"), 120, 480, 1300, 315);
    caption(Frame8, QStringLiteral("Age"), 1500, 180, 600);
    txtAge = box(Frame8, "txtAge", 1500, 480, 650);

    Frame2 = frame(this, "Frame2", QStringLiteral("Hospital Information"), 10400, 60, 3600, 1740);
    caption(Frame2, QStringLiteral("Hospital #"), 120, 300);
    txtHospNum = box(Frame2, "txtHospNum", 1400, 270, 2000);
    caption(Frame2, QStringLiteral("Admission #"), 120, 640);
    txtIDnum = box(Frame2, "txtIDnum", 1400, 610, 2000);
    caption(Frame2, QStringLiteral("Hemodialysis #"), 120, 980);
    txtHemoNum = box(Frame2, "txtHemoNum", 1400, 950, 2000);
    caption(Frame2, QStringLiteral("Date"), 120, 1320, 500);
    dtAdmDate = ui::make<QDateEdit>(Frame2, QStringLiteral("dtAdmDate"), 600, 1290, 1400, 315);
    dtAdmDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dtAdmDate->setDate(QDate(2010, 1, 1));
    dtAdmDate->setAccessibleName(QStringLiteral("Admission Date"));   // its caption "Date" would not say which
    caption(Frame2, QStringLiteral("Time"), 2050, 1320, 400);
    txtTimeManual = box(Frame2, "txtTimeManual", 2450, 1290, 1100);
    // Lies exactly over txtTimeManual but is hidden. Timer1 writes the running time here and
    // leaves the box the user types in alone; the save reads txtTimeManual.
    txtTime = box(Frame2, "txtTime", 2450, 1290, 1100);
    txtTime->setVisible(false);
    txtTime->setReadOnly(true);
    // Name, age and number boxes start read-only. setPersonEditable later frees the three names;
    // the age is computed from the birth date, and the numbers come from the request, the database
    // or the draw.
    for (QLineEdit* b : {txtLastName, txtFirstName, txtMiddleName, txtAge, txtHospNum, txtIDnum, txtHemoNum})
        setLocked(b, true);
    // Disabling a group box disables the widgets inside it. setPersonEditable therefore switches
    // whole frames and needs no list of their boxes.
    Frame7->setEnabled(false);
    Frame8->setEnabled(false);

    SSTab1 = ui::make<QTabWidget>(this, QStringLiteral("SSTab1"), 120, 1860, 13880, 6800);
    auto* tab0 = new QWidget;
    auto* tab1 = new QWidget;
    SSTab1->addTab(tab0, QStringLiteral("Personal Information"));
    SSTab1->addTab(tab1, QStringLiteral("Physical Examination"));

    Frame3 = frame(tab0, "Frame3", QStringLiteral("Personal Information"), 60, 60, 8000, 3300);
    int y = 300;
    caption(Frame3, QStringLiteral("Birth Place"), 120, y);
    txtBirthPlace = box(Frame3, "txtBirthPlace", 1400, y, 6400);
    y += 380;
    caption(Frame3, QStringLiteral("House/St.#"), 120, y);
    txtHouseStreet = box(Frame3, "txtHouseStreet", 1400, y, 6400);
    y += 380;
    caption(Frame3, QStringLiteral("Barangay"), 120, y);
    txtBarangay = box(Frame3, "txtBarangay", 1400, y, 6400);
    y += 380;
    caption(Frame3, QStringLiteral("Town/Prov."), 120, y);
    txtZipCode = box(Frame3, "txtZipCode", 1400, y, 900);
    cmdSearchZip = button(Frame3, "cmdSearchZip", QStringLiteral("..."), 2340, y);
    txtZipCodeName4 = box(Frame3, "txtZipCodeName(4)", 2760, y, 5040, 30);
    y += 380;
    caption(Frame3, QStringLiteral("Civil Status"), 120, y);
    cboCivilStatus = ui::make<QComboBox>(Frame3, QStringLiteral("cboCivilStatus"), 1400, y, 1800, 315);
    ui::holdToList(cboCivilStatus);   // what it shows is the civil status stored
    cboCivilStatus->addItems(kCivilStatusItems);
    // QComboBox selects the first item when items are added to an empty list. Without this reset
    // the window would start with "Child" chosen, and a save could store code 0 for someone whose
    // status nobody entered.
    cboCivilStatus->setCurrentIndex(-1);
    caption(Frame3, QStringLiteral("Occupation"), 3400, y, 1000);
    txtOccupation = box(Frame3, "txtOccupation", 4400, y, 3400);
    y += 380;
    caption(Frame3, QStringLiteral("Nationality"), 120, y);
    txtNationalityID = box(Frame3, "txtNationalityID", 1400, y, 700);
    cmdSearchNationality = button(Frame3, "cmdSearchNationality", QStringLiteral("..."), 2140, y);
    txtNationality = box(Frame3, "txtNationality", 2560, y, 1800);
    caption(Frame3, QStringLiteral("Religion"), 4440, y, 800);
    txtReligionID = box(Frame3, "txtReligionID", 5240, y, 450);
    cmdSearchReligion = button(Frame3, "cmdSearchReligion", QStringLiteral("..."), 5720, y);
    txtReligion = box(Frame3, "txtReligion", 6120, y, 1720);
    y += 380;
    caption(Frame3, QStringLiteral("E-mail "), 120, y);
    txtEmail = box(Frame3, "txtEmail", 1400, y, 2400);
    caption(Frame3, QStringLiteral("Mobile #"), 3900, y, 800);
    txtMobile = box(Frame3, "txtMobile", 4700, y, 1300);
    caption(Frame3, QStringLiteral("Tel.#"), 6100, y, 500);
    txtTelNum = box(Frame3, "txtTelNum", 6600, y, 1200);
    for (QLineEdit* b : {txtNationality, txtReligion, txtZipCodeName4}) {
        b->setEnabled(false);
        setLocked(b, true);
    }
    Frame3->setEnabled(false);

    // Unlike Frame3, Frame4 and Frame5, this frame is not disabled at the start. A doctor can
    // therefore be chosen in the FromAdmission mode too, which never calls setPersonEditable.
    Frame9 = frame(tab0, "Frame9", QStringLiteral("Attending Doctor"), 60, 3420, 8000, 700);
    txtDoctorID = box(Frame9, "txtDoctorID", 120, 300, 900);
    cmdDoctor = button(Frame9, "cmdDoctor", QStringLiteral("..."), 1060, 300);
    txtDoctorName = box(Frame9, "txtDoctorName", 1480, 300, 6300, 30);
    txtDoctorName->setEnabled(false);
    setLocked(txtDoctorName, true);

    Frame4 = frame(tab0, "Frame4", QStringLiteral("Hospital Plan"), 60, 4180, 8000, 1000);
    optHospPlan[0] = ui::make<QRadioButton>(Frame4, QStringLiteral("optHospPlan(0)"), 120, 300, 1500, 285);
    optHospPlan[0]->setText(QStringLiteral("Personal"));
    optHospPlan[1] = ui::make<QRadioButton>(Frame4, QStringLiteral("optHospPlan(1)"), 1700, 300, 2000, 285);
    optHospPlan[1]->setText(QStringLiteral("Company / HMO"));
    caption(Frame4, QStringLiteral("Account #"), 120, 620);
    txtAccountID = box(Frame4, "txtAccountID", 1400, 600, 1500);
    cmdSearchAccount = button(Frame4, "cmdSearchAccount", QStringLiteral("..."), 2940, 600);
    cmdSearchAccount->setEnabled(false);
    txtAccount = box(Frame4, "txtAccount", 3360, 600, 4400);
    txtAccount->setEnabled(false);
    setLocked(txtAccount, true);
    Frame4->setEnabled(false);

    Frame5 = frame(tab0, "Frame5", QStringLiteral("Chief Complaints"), 60, 5240, 8000, 1000);
    txtChiefComplain = box(Frame5, "txtChiefComplain", 120, 300, 7700);
    Frame5->setEnabled(false);

    Frame14 = frame(tab0, "Frame14", QStringLiteral("PWD Details"), 8200, 60, 5500, 1100);
    caption(Frame14, QStringLiteral("Card ID Number: "), 120, 300, 1600);
    txtPWDID = box(Frame14, "txtPWDID", 1800, 300, 3500);
    caption(Frame14, QStringLiteral("Expiration Date: "), 120, 680, 1600);
    txtPWDIDExpiration = ui::make<ui::MaskedDate>(Frame14, QStringLiteral("txtPWDIDExpiration"), 1800, 680, 1400, 315);

    Frame15 = frame(tab0, "Frame15", QStringLiteral("MEDICARE Details"), 8200, 1220, 5500, 1500);
    chkClaimant = ui::make<QCheckBox>(Frame15, QStringLiteral("chkClaimant"), 120, 300, 1500, 285);
    chkClaimant->setText(QStringLiteral("Claimant"));
    caption(Frame15, QStringLiteral("PHIC ID Number: "), 120, 680, 1600);
    txtPHICID = box(Frame15, "txtPHICID", 1800, 680, 3500);
    caption(Frame15, QStringLiteral("Medicare Type"), 120, 1060, 1600);
    txtMedTypeID = box(Frame15, "txtMedTypeID", 1800, 1060, 700);
    cmdMedType = button(Frame15, "cmdMedType", QStringLiteral("..."), 2540, 1060);
    txtMedType = box(Frame15, "txtMedType", 2960, 1060, 2340);
    for (QWidget* c : std::initializer_list<QWidget*>{txtPHICID, txtMedTypeID, cmdMedType, txtMedType})
        c->setEnabled(false);

    // A panel that works as a pop-up list: hidden here, raised by cmdMedType_Click, and hidden
    // again by a pick, by the "x" button or by typing in the Medicare type box.
    frameMed = frame(tab0, "frameMed", QString(), 8200, 2760, 5500, 3600);
    auto* medTitle = new QLabel(QStringLiteral("    Medicare Type"), frameMed);
    medTitle->setGeometry(ui::twipsRect(60, 60, 4800, 285));
    imgLegend1 = ui::make<QToolButton>(frameMed, QStringLiteral("imgLegend(1)"), 5100, 60, 300, 285);
    imgLegend1->setText(QStringLiteral("x"));
    Frame16 = frame(frameMed, "Frame16", QStringLiteral("Search"), 60, 360, 3900, 700);
    txtSearch = box(Frame16, "txtSearch", 120, 300, 3660);
    cmdSelect = button(frameMed, "cmdSelect", QStringLiteral("&Select"), 4080, 600, 1300, 420);
    grdTable = ui::make<ui::FlexGrid>(frameMed, QStringLiteral("grdTable"), 60, 1120, 5380, 2400);
    grdTable->setSelectionMode(ui::flexSelectionByRow);
    frameMed->setVisible(false);

    // Two by two on the tab's page.
    Frame10 = frame(tab1, "Frame10", QStringLiteral("History"), 60, 60, 6800, 3080);
    txtHistory = memo(Frame10, "txtHistory");
    Frame11 = frame(tab1, "Frame11", QStringLiteral("Physical Examination"), 6920, 60, 6800, 3080);
    txtPE = memo(Frame11, "txtPE");
    Frame12 = frame(tab1, "Frame12", QStringLiteral("Diagnosis"), 60, 3200, 6800, 3080);
    txtDiagnosis = memo(Frame12, "txtDiagnosis");
    Frame13 = frame(tab1, "Frame13", QStringLiteral("Medication"), 6920, 3200, 6800, 3080);
    txtMedication = memo(Frame13, "txtMedication");

    auto* cmdEdit = button(this, "cmdEdit", QStringLiteral("E&dit"), 14100, 120, 1350, 700);
    cmdEdit->setVisible(false);
    cmdEdit->deleteLater();   // never shown: only its unlock step is used
    vkRevoke = button(this, "vkRevoke", QStringLiteral("&Revoke"), 14100, 900, 1350, 700);
    vkCmdSave = button(this, "vkCmdSave", QStringLiteral("&Save"), 14100, 1680, 1350, 700);
    vkcmdClose = button(this, "vkcmdClose", QStringLiteral("&Close"), 14100, 2460, 1350, 700);

    // Below the visible area: the buttons are never in view, but they are enabled
    // and keep their places in the Tab order, so tabbing reaches them.
    cmdClear = button(this, "cmdClear", QStringLiteral("Clear Entries"), 120, 10080, 1500, 500);
    cmdSave = button(this, "cmdSave", QStringLiteral("&Save"), 1700, 10080, 1200, 500);
    cmdClose = button(this, "cmdClose", QStringLiteral("&Cancel"), 3000, 10080, 1200, 500);
    lblStatus = ui::make<QLabel>(this, QStringLiteral("lblStatus"), 4300, 10080, 1200, 300);
    txtHemoRegister = box(this, "txtHemoRegister", 5600, 10080, 600);
    for (QWidget* w : std::initializer_list<QWidget*>{lblStatus, txtHemoRegister})
        w->hide();
    // Tabbing is their only way in: their captions' access keys stay with the visible "&Save" and "&Close".
    for (QPushButton* b : {cmdClear, cmdSave, cmdClose})
        b->setShortcut(QKeySequence());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);

    // Holds the values as loaded, for the edit audit. txtText takes the names in 0 to 2, zip code
    // 3, religion 4, nationality 5, doctor 6, chief complaint 7, history, examination, diagnosis
    // and medication in 8 to 11, PWD ID 12, civil status 13, PHIC ID 14 and Medicare type 15.
    // cmbCV and txtExpiration keep the civil status and the PWD expiration that the audit compares
    // with.
    Frame18 = frame(this, "Frame18", QString(), 6300, 10080, 8000, 1500);
    Frame18->setVisible(false);
    for (int i = 0; i < int(txtText.size()); ++i)
        txtText[size_t(i)] = box(Frame18, QStringLiteral("txtText(%1)").arg(i).toLatin1().constData(), 60 + i * 400, 60, 380);
    cmbCV = ui::make<QComboBox>(Frame18, QStringLiteral("cmbCV"), 60, 500, 1500, 315);
    cmbCV->setEditable(true);
    cmbCV->addItems(kCivilStatusItems);
    cmbCV->setCurrentIndex(-1);
    txtExpiration = ui::make<ui::MaskedDate>(Frame18, QStringLiteral("txtExpiration"), 1700, 500, 1400, 315);
}

// Each box takes what its column holds, or the shorter length the window's design
// gives it. The mobile number takes its column's length, longer than the design's
// eleven: a number written in groups or after a plus ("+63 917 555 0101") must fit
// whole, and the mobile check counts its digits.
void frmRegistration::fitBoxesToColumns() {
    db::Connection& c = session::db();
    ui::fitToColumns(c, QStringLiteral("Patient_Data..tbMaster"),
                     {{txtLastName, "LastName"}, {txtFirstName, "FirstName"}, {txtMiddleName, "MiddleName"},
                      {txtHouseStreet, "HouseStreet", 100}, {txtBarangay, "Barangay", 100}, {txtZipCode, "ZipCode", 6},
                      {txtOccupation, "Occupation", 30}, {txtEmail, "Email"}, {txtMobile, "Cellnum"},
                      {txtTelNum, "Telnum", 12}, {txtPWDID, "PWDID"}});
    ui::fitToColumns(c, QStringLiteral("Patient_Data..tbMaster2"),
                     {{txtBirthPlace, "BirthPlace", 100}, {txtNationalityID, "NationalityID"}, {txtReligionID, "ReligionID"}});
    ui::fitToColumns(c, QStringLiteral("Hemodialysis..tbHemoMaster"),
                     {{txtAccountID, "AccountNum"}, {txtDoctorID, "DoctorID", 6}, {txtPHICID, "PHICID"},
                      {txtMedTypeID, "MedTypeID"}, {txtMedType, "MedType"}, {txtChiefComplain, "ChiefComplaints"}});
}

void frmRegistration::connectHandlers() {
    const auto nameKeys = [](int& key) { text::FilterNameKey(key); };
    const auto upperKeys = [](int& key) { key = text::UpperCaseKey(key); };
    // Turns an action without arguments into a key handler that runs it for Enter and leaves the
    // key itself unchanged.
    const auto onEnter = [](auto then) {
        return [then](int& key) {
            if (key == ui::kEnterKey)
                then();
        };
    };
    // Runs two handlers on the same key, passed by reference, so the second sees what the first
    // made of it. The filter goes first and the Enter action second.
    const auto combine = [](auto first, auto second) {
        return [first, second](int& key) {
            first(key);
            second(key);
        };
    };
    const auto focusTo = [](QWidget* w) { return [w] { w->setFocus(); }; };

    const QString names = text::nameKeysTaken();
    ui::routeBoxKeys(txtLastName, {}, combine(nameKeys, onEnter(focusTo(txtFirstName))), names);
    ui::routeBoxKeys(txtFirstName, {}, combine(nameKeys, onEnter(focusTo(txtMiddleName))), names);
    ui::routeBoxKeys(txtMiddleName, {}, nameKeys, names);
    ui::routeBoxKeys(txtChiefComplain, {}, nameKeys, names);
    ui::typeTimeFromFirstPart(txtTimeManual, kTimeFormat);
    ui::routeBoxKeys(txtBirthPlace, {}, combine(upperKeys, onEnter(focusTo(txtHouseStreet))));
    ui::routeBoxKeys(txtHouseStreet, {}, combine(upperKeys, onEnter(focusTo(txtBarangay))));
    ui::routeBoxKeys(txtBarangay, {}, combine(upperKeys, onEnter(focusTo(txtZipCode))));
    ui::routeBoxKeys(txtOccupation, {}, combine(upperKeys, onEnter(focusTo(txtNationalityID))));
    ui::routeBoxKeys(cboCivilStatus->lineEdit(), {}, combine(upperKeys, onEnter(focusTo(txtDoctorID))));
    ui::routeBoxKeys(txtEmail, {}, onEnter(focusTo(txtMobile)));
    // The check moves the focus itself, and that sends a focus-out event to the mobile box. With
    // the flag set, eventFilter ignores the event; otherwise one press of Enter would check the
    // number twice and could show its message twice.
    ui::routeBoxKeys(txtMobile, {}, onEnter([this] {
                         const QScopedValueRollback<bool> once(m_inValidate, true);
                         txtMobile_Validate();
                     }));
    // Leaving the box runs the birth-date check.
    ui::routeBoxKeys(txtBirthDate, {}, onEnter(focusTo(txtBirthPlace)));
    // The numbers are the search kinds that codeLookup hands to the code search: 0 zip code, 7
    // nationality, 2 religion, 3 account, 1 doctor. The lookup buttons further down use the same
    // ones.
    const std::pair<QLineEdit*, int> codeBoxes[] = {
        {txtZipCode, 0}, {txtNationalityID, 7}, {txtReligionID, 2}, {txtAccountID, 3}, {txtDoctorID, 1}};
    for (const auto& [codeBox, kind] : codeBoxes) {
        // A plain copy, because a name from a structured binding can't be captured by a lambda
        // before C++20.
        const int k = kind;
        ui::routeBoxKeys(codeBox, {}, onEnter([this, k] { codeLookup(k); }));
    }
    ui::routeBoxKeys(txtMedTypeID, {}, [this](int& key) {
        key = text::UpperCaseKey(key);
        if (key == ui::kEnterKey) {
            cmdMedType_Click();
            return;
        }
        // Any key other than Enter changes or is about to change the code, so an open picker would
        // no longer belong to it and is closed. Backspace also empties the description, which
        // described the old code.
        frameMed->setVisible(false);
        if (key == kBackspace)
            txtMedType->clear();
    });

    connect(cmdSearchZip, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { codeLookup(0); }); });
    connect(cmdSearchNationality, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { codeLookup(7); }); });
    connect(cmdSearchReligion, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { codeLookup(2); }); });
    connect(cmdSearchAccount, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { codeLookup(3); }); });
    connect(cmdDoctor, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { codeLookup(1); }); });
    connect(cmdMedType, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { cmdMedType_Click(); }); });
    // The picker follows the search box's text as it now stands.
    connect(txtSearch, &QLineEdit::textChanged, this,
            [this](const QString& t) { ui::runShowingErrors([this, t] { LoadMedicareType(t); }); });
    connect(grdTable, &ui::FlexGrid::DblClick, this, ui::guarded(this, &frmRegistration::grdTable_DblClick));
    connect(imgLegend1, &QToolButton::clicked, this, ui::guarded([this] { frameMed->setVisible(false); }));
    // clicked fires only for the user's own click, not for setChecked. The loaders therefore call
    // optHospPlan_Click themselves, and do so before they fill the account boxes that it
    // overwrites.
    connect(optHospPlan[0], &QRadioButton::clicked, this, ui::guarded([this] { optHospPlan_Click(0); }));
    connect(optHospPlan[1], &QRadioButton::clicked, this, ui::guarded([this] { optHospPlan_Click(1); }));
    // toggled is used because it also fires for the setChecked(true) in Form_Load, so a patient
    // with a stored PHIC number opens with the Medicare boxes enabled.
    connect(chkClaimant, &QCheckBox::toggled, this, ui::guarded(this, &frmRegistration::chkClaimant_Click));
    // Replaces the automatic exclusion that was switched off for the two gender buttons: checking
    // one unchecks the other. The test of on stops the exchange there, as the unchecking signal
    // does nothing further.
    connect(optMale, &QRadioButton::toggled, this, ui::guarded([this](bool on) {
        if (on)
            optFemale->setChecked(false);
    }));
    connect(optFemale, &QRadioButton::toggled, this, ui::guarded([this](bool on) {
        if (on)
            optMale->setChecked(false);
    }));

    connect(cmdClear, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { cmdClear_Click(); }); });
    connect(vkcmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmRegistration::vkcmdClose_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &frmRegistration::cmdClose_Click));
    connect(vkCmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmRegistration::vkCmdSave_Click));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmRegistration::cmdSave_Click));
    connect(vkRevoke, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { vkRevoke_Click(); }); });
    connect(Timer1, &QTimer::timeout, this, ui::guarded(this, &frmRegistration::Timer1_Timer));

    // eventFilter depends on this list: the birth date and mobile boxes are checked on leaving,
    // the three code boxes looked up, and the gender buttons get their keys handled. The account
    // and doctor boxes are not in it, so their codes are looked up only by Enter or by their "..."
    // buttons.
    for (QWidget* w : std::initializer_list<QWidget*>{txtBirthDate, txtMobile, txtZipCode, txtNationalityID, txtReligionID,
                                                      optMale, optFemale})
        w->installEventFilter(this);
}

// ---------------------------------------------------------------------------
// Load, activation, clearing, closing

void frmRegistration::Form_Load() {
    // The request is copied into members because the session's current patient can be changed by
    // other windows while this one is open. From here on the loads and the save work with the
    // window's own numbers.
    const session::State& s = session::state();
    m_hospNum = m_request.hospNum;
    m_idNum = m_request.idNum;
    m_patientType = m_request.patientType.isEmpty() ? s.CurrentPatientType : m_request.patientType;
    m_revokeOnOpen = m_request.revokeAllowed;
    m_edit = m_request.mode == patients::RegistrationMode::Edit;
    m_fromAdmission = m_request.mode == patients::RegistrationMode::FromAdmission;
    if (m_revokeOnOpen)
        vkRevoke->setVisible(true);

    // The mode decides which numbers are still to be drawn. A card opening marks both admission
    // and dialysis number as automatic, so the save creates a visit. FromAdmission keeps the stay
    // and draws just the dialysis number. Edit keeps the numbers it finds. FromMaster takes what
    // the request holds, and that may include markers.
    switch (m_request.mode) {
    case patients::RegistrationMode::FromCard:
        LoadPatientByCard();
        // Has to follow LoadPatientByCard, because applyPerson puts m_idNum into this box. The
        // marker replaces it, so the save makes a new visit instead of writing to an old one.
        txtIDnum->setText(kAutoNumber);
        txtHemoNum->setText(kAutoNumber);
        // The card opening registers now: the server's date and time.
        setServerDateTime();
        setPersonEditable(true);
        break;
    case patients::RegistrationMode::Edit:
        LoadRegistrationInfo();
        LoadMedicalHistory();
        // When the stay has no registration, this shows the automatic marker. SaveRegistration
        // then drops the edit mode and draws a dialysis number.
        GetHemoNumByIdNum(m_idNum);
        vkRevoke->setVisible(true);
        setPersonEditable(m_request.editable);
        break;
    case patients::RegistrationMode::FromAdmission:
        LoadRegistrationInfo();
        LoadMedicalHistory();
        txtHemoNum->setText(kAutoNumber);
        // For an existing admission just the complaint and the hospital plan are opened. The
        // person's own particulars stay disabled, since setPersonEditable is not called in this
        // mode.
        Frame5->setEnabled(true);
        Frame4->setEnabled(true);
        vkRevoke->setEnabled(false);
        break;
    case patients::RegistrationMode::FromMaster:
        fillFromRequest();
        break;
    }
    // A stored PHIC number marks the patient as a claimant. This runs after the switch because the
    // number is loaded there.
    if (!txtPHICID->text().isEmpty())
        chkClaimant->setChecked(true);
    Timer1->start();
}

void frmRegistration::fillFromRequest() {
    const patients::RegistrationRequest& r = m_request;
    txtHospNum->setText(r.hospNum);
    txtIDnum->setText(r.idNum);
    txtHemoNum->setText(r.hemoNum);
    txtLastName->setText(r.lastName);
    txtFirstName->setText(r.firstName);
    txtMiddleName->setText(r.middleName);
    txtBirthDate->setDate(r.birthDate);
    txtAge->setText(r.age);
    txtBirthPlace->setText(r.birthPlace);
    txtZipCode->setText(r.zipCode);
    txtZipCodeName4->setText(r.town);
    txtBarangay->setText(r.barangay);
    txtHouseStreet->setText(r.houseStreet);
    txtNationalityID->setText(r.nationalityID);
    txtNationality->setText(r.nationality);
    txtReligionID->setText(r.religionID);
    txtReligion->setText(r.religion);
    txtPWDID->setText(r.pwdID);
    // A request without a registration time gets the database server's clock, so the date and time
    // boxes never start empty.
    const QDateTime at = r.registeredAt.isValid() ? r.registeredAt : session::db().now();
    dtAdmDate->setDate(at.date());
    txtTimeManual->setText(timeText(at));
    cboCivilStatus->setCurrentIndex(int(r.civilStatus));
    optMale->setChecked(r.sex == patients::Sex::Male);
    optFemale->setChecked(r.sex == patients::Sex::Female);
    optHospPlan[r.personalAccount ? 0 : 1]->setChecked(true);
    // Must come after the hospital number is set, because a personal plan copies that box into the
    // account. For a company plan the call empties the account boxes and unlocks the code.
    optHospPlan_Click(r.personalAccount ? 0 : 1);
    setPersonEditable(true);
    // Neither field is visible, but the save reads both. The mark is passed to the registration
    // procedure when the visit number is drawn, and the status "NEW" makes the patient an
    // outpatient.
    txtHemoRegister->setText(r.hemoRegister);
    lblStatus->setText(r.status);
}

// Takes the time from the database server so that workstations with differing clocks register on
// the same time line.
void frmRegistration::setServerDateTime() {
    const QDateTime now = session::db().now();
    dtAdmDate->setDate(now.date());
    txtTimeManual->setText(timeText(now));
}

// The names are handled apart from the rest because their frame is never disabled: they stay
// readable and are only locked against typing. The age and the three number boxes remain locked in
// either case.
void frmRegistration::setPersonEditable(bool editable) {
    for (QGroupBox* f : {Frame3, Frame4, Frame5, Frame7, Frame8, Frame9})
        f->setEnabled(editable);
    for (QLineEdit* b : {txtLastName, txtFirstName, txtMiddleName})
        setLocked(b, !editable);
}

// Showing the window and making it active both lead to Form_Activate, so that step must bear being
// repeated. It changes nothing but the visibility of the Revoke button.
void frmRegistration::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ui::runOnItsOwn(this, "activation", [this] { Form_Activate(); });
}

void frmRegistration::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Qt sends this event for losing the activation as well, and only gaining it is of interest
    // here.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        ui::runOnItsOwn(this, "activation", [this] { Form_Activate(); });
}

void frmRegistration::Form_Activate() {
    // Its right is not asked for where it would be hidden anyway (each message of a
    // save gives the window back its activation).
    if (!nothingToRevoke())
        LoadRevokeRight(session::CurrentEmployeeCode());
    // Form_Load may have shown the button before the number was looked at. This call has the last
    // word and hides it while no registration exists.
    showRevokeForNumber();
}

// A registration still to be made (either form of the marker) has nothing to
// revoke, whatever the user's right.
bool frmRegistration::nothingToRevoke() const {
    return isAutoNumber(txtHemoNum->text()) || txtHemoNum->text().trimmed().isEmpty();
}

void frmRegistration::showRevokeForNumber() {
    if (nothingToRevoke())
        vkRevoke->setVisible(false);
}

// Offered only with the revoke right; an employee without a rights row holds none.
void frmRegistration::LoadRevokeRight(const QString& employeeCode) {
    // The employee asked about here is the one signed in, and the answer only shows or hides the
    // button. vkRevoke_Click tests the right again for the user who validates the revoke.
    vkRevoke->setVisible(session::LoadUserRights(employeeCode).isRevokeRegister);
}

void frmRegistration::cmdClear_Click() {
    // A window opened for an existing admission is bound to that patient and stay, so it is not
    // emptied.
    if (m_fromAdmission)
        return;
    for (QLineEdit* b : {txtLastName, txtFirstName, txtMiddleName, txtAge, txtIDnum, txtHospNum, txtBirthPlace,
                         txtHouseStreet, txtBarangay, txtOccupation, txtNationalityID, txtNationality, txtEmail, txtMobile,
                         txtTelNum, txtReligionID, txtReligion, txtAccountID, txtAccount})
        b->clear();
    for (QRadioButton* o : {optMale, optFemale, optHospPlan[0], optHospPlan[1]}) {
        // A checked radio button in an exclusive group can't be unchecked by setChecked(false), so
        // the exclusion is lifted first. It is given back to the two plan buttons only; the gender
        // buttons work without it and exclude each other through their toggled handlers.
        o->setAutoExclusive(false);
        o->setChecked(false);
    }
    optHospPlan[0]->setAutoExclusive(true);
    optHospPlan[1]->setAutoExclusive(true);
    txtBirthDate->clear();
    dtAdmDate->setDate(session::GetServerDate());
    cmdEdit_Click();
    setLocked(txtIDnum, true);
    setLocked(txtHospNum, true);
}

// Lifts the read-only lock so that an entry can be corrected; failed checks call it before moving
// the focus. It doesn't enable a frame, so boxes in a disabled frame stay out of reach. The age is
// locked again because the birth date check computes it.
void frmRegistration::cmdEdit_Click() {
    for (QLineEdit* b : {txtLastName, txtFirstName, txtMiddleName, txtBirthPlace, txtHouseStreet, txtBarangay,
                         txtOccupation, txtNationalityID, txtNationality, txtEmail, txtMobile, txtTelNum, txtReligionID,
                         txtReligion, txtAccountID, txtAccount, txtZipCode})
        setLocked(b, false);
    setLocked(txtAge, true);
    for (QWidget* w : std::initializer_list<QWidget*>{optMale, optFemale, optHospPlan[0], optHospPlan[1], cboCivilStatus})
        w->setEnabled(true);
}

void frmRegistration::vkcmdClose_Click() {
    // "&Close" also ends a card opening; "&Cancel" and the title bar leave that
    // flag to the master search, which sets and clears it.
    session::state().RegisterFromCard = false;
    close();
}

void frmRegistration::cmdClose_Click() {
    close();
}

// However it is closed (its buttons, the title bar, Escape), a registration typed and
// not saved is named first; No keeps the window with what was typed.
void frmRegistration::done(int result) {
    // Leaving without QDialog::done keeps the dialog open and its event loop running. After a
    // stored save nothing is asked, which lets finishSave close the window without a question.
    if (m_saved || m_save->mayClose(result, QStringLiteral("The registration typed is not saved"))) QDialog::done(result);
}

void frmRegistration::closeEvent(QCloseEvent* event) {
    // Has to be read before the base class runs. QDialog::closeEvent calls reject() on a visible
    // dialog, which leads to done() and hides it, so afterwards isVisible() no longer tells how
    // the closing began. If done() refuses, the dialog is still visible and the event is ignored.
    const bool shown = isVisible();
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;   // kept open, with what was typed
    // A showing's mode ends with it: the next opening starts from its own request.
    session::State& s = session::state();
    s.EditRegistration = false;
    s.RegisterFromAdmission = false;
    s.RevokeAllowedOnOpen = false;
    // Form_Load started the timer. It is stopped only after the close has been accepted, so a
    // window the user decides to keep goes on updating its time.
    Timer1->stop();
    // Closed while shown, the dialog has already ended (and asked over what was
    // typed, once); closed while hidden, it ends now.
    if (!shown && result() == QDialog::Rejected && !m_saved)
        reject();
}

void frmRegistration::Timer1_Timer() {
    // Shows the session's stored server time without asking the database each second. The time
    // typed in txtTimeManual is not touched.
    txtTime->setText(timeText(session::state().ServerDateTime));
}

// ---------------------------------------------------------------------------
// Loads

void frmRegistration::setCivilStatus(const QString& loaded, bool matchList) {
    // A person without a civil status is shown as "Single". When the list is matched, that text
    // selects entry 1, and a later save stores code 1.
    const QString shown = loaded.isEmpty() ? QStringLiteral("Single") : loaded;
    // Dropping the list choice first means that a status not found in the list leaves the index at
    // -1. writeMasterUpdates reads -1 as "no entry chosen" and writes back the stored code
    // instead.
    cboCivilStatus->setCurrentIndex(-1);
    cboCivilStatus->setEditText(shown);
    txtText[13]->setText(shown);
    if (!matchList)
        return;
    cmbCV->setEditText(shown);
    for (int i = 0; i < kCivilStatusItems.size(); ++i) {
        const QString& item = kCivilStatusItems.at(i);
        // The comparison is exact, upper and lower case included. The one exception is the stored
        // text "WIDOW/ER", which selects the list entry "Widow" at index 3; the box then shows
        // "Widow" while cmbCV keeps the stored spelling.
        const bool matches = item == QLatin1String("Widow") ? shown == QLatin1String("WIDOW/ER") : shown == item;
        if (matches) {
            cboCivilStatus->setCurrentIndex(i);
            if (item != QLatin1String("Widow"))
                cboCivilStatus->setEditText(shown);
            return;
        }
    }
}

// The person's particulars, as both loads apply them; the registration's load
// also keeps copies for its edit audit and matches the civil status to the list.
void frmRegistration::applyPerson(const db::Recordset& rs, bool registration) {
    const auto t = [&rs](const char* name) { return rs.text(QString::fromLatin1(name)); };
    // Keeps a copy for the audit only when a registration is loaded. It reads the box rather than
    // the recordset, so the copy equals what the box really holds, length limit included.
    const auto keep = [this, registration](int copy, QLineEdit* from) {
        if (registration)
            txtText[size_t(copy)]->setText(from->text());
    };
    txtLastName->setText(t("LastName").trimmed());
    keep(0, txtLastName);
    txtFirstName->setText(t("FirstName").trimmed());
    keep(1, txtFirstName);
    txtMiddleName->setText(t("MiddleName").trimmed());
    keep(2, txtMiddleName);
    // Any value other than "M" or "F" leaves both buttons off, and ValidateRegistration then asks
    // for the gender.
    optMale->setChecked(t("Sex") == QLatin1String("M"));
    optFemale->setChecked(t("Sex") == QLatin1String("F"));
    // Kept for a save in which no entry of the civil status list is chosen, so that an unlisted
    // status survives it.
    m_storedCivilCode = t("CivilStatusCode");
    setCivilStatus(t("CivilStatus"), registration);
    txtBirthDate->setDate(rs.date(QStringLiteral("BirthDate")));
    txtAge->setText(t("Age"));
    // Both numbers come from the window's members, not from the row, so they are the ones the
    // window was opened for.
    txtIDnum->setText(m_idNum);
    txtHospNum->setText(m_hospNum);
    txtBirthPlace->setText(t("BirthPlace"));
    txtHouseStreet->setText(t("HouseStreet"));
    txtBarangay->setText(t("Barangay"));
    txtOccupation->setText(t("Occupation"));
    txtNationalityID->setText(t("NationalityID"));
    txtText[5]->setText(txtNationalityID->text());
    txtNationality->setText(t("Nationality"));
    txtEmail->setText(t("Email"));
    txtMobile->setText(t("CellNum"));
    txtTelNum->setText(t("TelNum"));
    txtReligionID->setText(t("ReligionID"));
    keep(4, txtReligionID);
    txtReligion->setText(t("Religion"));
}

void frmRegistration::LoadRegistrationInfo() {
    // Without a row the method returns and the boxes stay empty, the number boxes included. The
    // checks for names and numbers then stop a save, so no blank person is written.
    const db::Recordset rs = session::db().call(QString::fromLatin1(kGetPatientInfo), {m_patientType, m_hospNum, m_idNum});
    if (rs.Eof())
        return;
    const auto t = [&rs](const char* name) { return rs.text(QString::fromLatin1(name)); };
    applyPerson(rs, true);
    const int plan = t("Account") == QLatin1String("PERSONAL") ? 0 : 1;
    optHospPlan[plan]->setChecked(true);
    // Must run before the account is filled: plan 1 empties both account boxes, and plan 0 writes
    // the hospital number and "PERSONAL" into them. The two lines below then put in what is
    // stored.
    optHospPlan_Click(plan);
    txtAccountID->setText(t("AccountNum"));
    txtAccount->setText(t("Account"));
    txtZipCode->setText(t("ZipCode"));
    txtText[3]->setText(txtZipCode->text());
    txtZipCodeName4->setText(t("Address"));
    const QDateTime stored = rs.dateTime(QStringLiteral("HemoAdmDate"));
    // The stored registration date is shown only when the window was opened with revoking allowed
    // and a date exists. In the other cases the window opens on a current time: the session's
    // server time if that is valid and revoking is not allowed, otherwise a fresh reading from the
    // database.
    if (m_revokeOnOpen && stored.isValid()) {
        dtAdmDate->setDate(stored.date());
        txtTimeManual->setText(timeText(stored));
    } else {
        // Without a stored date the server's clock, never an empty date.
        const QDateTime at = m_revokeOnOpen || !session::state().ServerDateTime.isValid() ? session::db().now()
                                                                                         : session::state().ServerDateTime;
        dtAdmDate->setDate(at.date());
        txtTimeManual->setText(timeText(at));
    }
    // The PWD boxes can be changed only for an outpatient visit with status "H", the status this
    // window gives the visits it creates. For other stays the number is shown locked.
    const bool unitVisit = t("OPDStatus") == QLatin1String("H");
    txtPWDID->setEnabled(unitVisit);
    setLocked(txtPWDID, !unitVisit);
    txtPWDIDExpiration->setEnabled(unitVisit);
    txtPWDID->setText(t("pwdid"));
    txtText[12]->setText(txtPWDID->text());
    txtPWDIDExpiration->setDate(rs.date(QStringLiteral("PWDExpiry")));
    txtExpiration->setDate(rs.date(QStringLiteral("PWDExpiry")));
    const bool inpatient = m_patientType == QLatin1String("I");
    // Admissions and outpatient visits deliver the doctor and the complaint under different column
    // names, so the patient type chooses the name. m_patientType therefore has to be set before
    // this load.
    txtDoctorID->setText(t(inpatient ? "AttendingDr1" : "DoctorID1"));
    txtText[6]->setText(txtDoctorID->text());
    txtChiefComplain->setText(t(inpatient ? "ChiefComplaint" : "ChiefComplaints"));
    txtText[7]->setText(txtChiefComplain->text());
    txtDoctorName->setText(t("DoctorName"));
    txtPHICID->setText(t("MedicareID"));
    txtText[14]->setText(txtPHICID->text());
    txtMedTypeID->setText(t("MedType"));
    txtText[15]->setText(txtMedTypeID->text());
    txtMedType->setText(t("MedDesc"));
}

void frmRegistration::LoadPatientByCard() {
    // A card opening starts a new visit, so this load takes the person, the account and the
    // address but no doctor, complaint, stay date or Medicare data. With no row for the card's
    // number, the boxes keep what they have.
    const db::Recordset rs = session::db().call(QString::fromLatin1(kGetPatientInfoByCard), {m_hospNum});
    if (rs.Eof())
        return;
    applyPerson(rs, false);
    if (rs.text(QStringLiteral("Account")) == QLatin1String("PERSONAL")) {
        optHospPlan[0]->setChecked(true);
        optHospPlan_Click(0);
    }
    txtAccountID->setText(m_hospNum);
    txtAccount->setText(rs.text(QStringLiteral("Account")));
    txtZipCode->setText(rs.text(QStringLiteral("ZipCode")));
    txtZipCodeName4->setText(rs.text(QStringLiteral("Address")));
}

// Fills the box as well as returning the number. The ordering prefers an open registration but
// does not exclude others, so a stay whose registrations are all revoked shows the latest of them;
// the automatic marker appears only if there is none.
QString frmRegistration::GetHemoNumByIdNum(const QString& idNum) {
    const db::Recordset rs =
        session::db().query(QString::fromLatin1(kHemoNumOfStay) + QLatin1String(kActiveFirst), {idNum});
    const QString number = rs.Eof() ? kAutoNumber : rs.text(QStringLiteral("HemoNum"));
    txtHemoNum->setText(number);
    return number;
}

void frmRegistration::LoadMedicalHistory() {
    const db::Recordset rs =
        session::db().query(QString::fromLatin1(kMedicalHistory) + QLatin1String(kActiveFirst), {m_idNum});
    if (rs.Eof())
        return;
    // The order is tied to the copies: entry i goes to txtText[8 + i], so "Diagnosis", entry 2,
    // lands in txtText[10], where auditedFields looks for it.
    const std::pair<QPlainTextEdit*, const char*> texts[] = {
        {txtHistory, "History"}, {txtPE, "PE"}, {txtDiagnosis, "Diagnosis"}, {txtMedication, "Medication"}};
    for (size_t i = 0; i < std::size(texts); ++i) {
        texts[i].first->setPlainText(rs.text(QString::fromLatin1(texts[i].second)));
        // The copy is taken from the box and not from the record, because the text editor may
        // normalise line ends. Otherwise an untouched text could be audited as changed.
        txtText[8 + i]->setText(texts[i].first->toPlainText());
    }
    // Replaces the complaint LoadRegistrationInfo took from the stay with the one kept on the
    // registration, together with its copy. The callers therefore run that load first.
    txtChiefComplain->setText(rs.text(QStringLiteral("ChiefComplaints")));
    txtText[7]->setText(txtChiefComplain->text());
}

// ---------------------------------------------------------------------------
// The hidden New button: a person from the master search, registered on the stay
// that FindCurrentAdmission chooses.

void frmRegistration::cmdMaster_Click() {
    session::State& s = session::state();
    {
        // The search hands its choice over through the session. The block ends the search window
        // before the messages and loads that follow.
        frmMasterSearch search(this);
        search.setReturnColumn(3);
        search.exec();
    }
    if (s.RegisterWithBalanceAllowed) {
        s.RegisterFromAdmission = false;
        s.CurrentPatientType = QStringLiteral("O");
        return;
    }
    // A search closed without a person changes nothing here.
    if (s.CurrentHospNum.trimmed().isEmpty())
        return;
    FindCurrentAdmission(s.CurrentHospNum);
    // Works on the stay that FindCurrentAdmission has just put into the session, so the two calls
    // can't change places. A patient with an active dialysis registration on that stay leaves the
    // window as it was.
    if (session::IsActiveHemoAdmission(s.CurrentHospNum, s.CurrentIdNum)) {
        ui::MsgBox(QStringLiteral("This patient is already registered as Hemodialysis patient."), ui::IconInformation,
                   QStringLiteral("Notification"));
        return;
    }
    m_hospNum = s.CurrentHospNum;
    m_idNum = s.CurrentIdNum;
    m_patientType = s.CurrentPatientType;
    m_fromAdmission = s.RegisterFromAdmission;
    m_edit = false;
    cmdClear_Click();
    LoadRegistrationInfo();
    // An open stay keeps its number and the registration attaches to it. A stay that was merely
    // the latest served to load the person, so the marker takes its place and the save creates a
    // new visit.
    txtIDnum->setText(m_fromAdmission ? m_idNum : kAutoNumber);
    txtHemoNum->setText(kAutoNumber);
    showRevokeForNumber();
}

void frmRegistration::FindCurrentAdmission(const QString& hospNum) {
    session::State& s = session::state();
    db::Connection& c = session::db();
    // The server's day, from midnight to midnight.
    const QDate today = session::GetServerDate();
    // The day is a half-open range: for 14 March it runs from 14 March 00:00 inclusive to 15 March
    // 00:00 exclusive, so a visit at 23:59:59 still counts and one at midnight belongs to the next
    // day. An open visit of today goes before an open admission.
    const db::Recordset visit = c.query(QString::fromLatin1(kTodaysOpenVisit),
                                        {hospNum, QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(1), QTime(0, 0))});
    if (!visit.Eof()) {
        s.CurrentIdNum = visit.text(QStringLiteral("IdNum"));
        s.RegisterFromAdmission = true;
        s.CurrentPatientType = QStringLiteral("O");
        return;
    }
    if (FindOpenInpatientAdmission(hospNum)) {
        s.CurrentPatientType = QStringLiteral("I");
        return;
    }
    // No stay is open. The latest one, if there is any, only supplies data for the load, and the
    // cleared flag tells the caller to register a new visit.
    s.CurrentIdNum = GetLatestAdmission(hospNum);
    s.RegisterFromAdmission = false;
}

// On success it sets the session's stay and the flag for an existing admission; the patient type
// is left to the caller. On false the session is unchanged.
bool frmRegistration::FindOpenInpatientAdmission(const QString& hospNum) {
    const db::Recordset rs = session::db().query(QString::fromLatin1(kOpenAdmission), {hospNum});
    if (rs.Eof())
        return false;
    session::State& s = session::state();
    s.CurrentIdNum = rs.text(QStringLiteral("IdNum"));
    s.RegisterFromAdmission = true;
    return true;
}

QString frmRegistration::GetLatestAdmission(const QString& hospNum) {
    const db::Recordset rs = session::db().query(QString::fromLatin1(kLatestStay), {hospNum, hospNum});
    if (rs.Eof())
        return {};
    const QString idNum = rs.text(QStringLiteral("IdNum"));
    // The form of the number tells the kind of stay. Visits created by this window end in a
    // letter, so "5012B" is an outpatient's and "5012" an inpatient's. The method sets the
    // session's patient type besides returning the number, but leaves it alone when no stay is
    // found.
    session::state().CurrentPatientType = text::IsNumeric(idNum) ? QStringLiteral("I") : QStringLiteral("O");
    return idNum;
}

// The workstation's clock is left alone: the time boxes only show the server's.
void frmRegistration::GetServerTime() {
    const QString now = timeText(session::db().now());
    txtTime->setText(now);
    txtTimeManual->setText(now);
}

void frmRegistration::UnloadRegistration() { close(); }

// ---------------------------------------------------------------------------
// Fields

bool frmRegistration::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && !m_inValidate) {
        // The checks below open message boxes and move the focus, which produces further focus-out
        // events. The flag keeps those from starting a second check inside the first, and the
        // rollback clears it on every way out.
        QScopedValueRollback<bool> guard(m_inValidate, true);
        if (watched == txtBirthDate)
            ui::runShowingErrors([this] { txtBirthDate_Validate(); });
        else if (watched == txtMobile) {
            const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            ui::runShowingErrors([this, byClick] { txtMobile_Validate(byClick); });
        }
        else if (auto* b = qobject_cast<QLineEdit*>(watched); b && b->isModified()) {
            // The code boxes look their code up when the user leaves a changed code.
            b->setModified(false);
            // The three line edits that reach this point are the zip code, nationality and
            // religion boxes, so the last value stands for religion. Another code box added to the
            // filter list needs its own case here, or its text would be looked up as a religion.
            const int kind = b == txtZipCode ? 0 : b == txtNationalityID ? 7 : 2;
            const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
            ui::runShowingErrors([this, kind, byClick] { codeLookup(kind, byClick); });
        }
    } else if (event->type() == QEvent::KeyPress && (watched == optMale || watched == optFemale)) {
        const int key = ui::characterCodeOf(static_cast<QKeyEvent*>(event));
        if (key == ui::kEnterKey) {
            txtBirthDate->setFocus();
            return true;
        }
        // Any printable key, the space bar included, switches to the other gender and is used up.
        // Codes below 32, such as Tab, go on to the base class and keep their usual effect.
        if (key >= 32) {
            QRadioButton* other = watched == optMale ? optFemale : optMale;
            other->setFocus();
            other->setChecked(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// A code found moves the focus on, as Enter does; left by a click, the focus stays where the click put it.
void frmRegistration::codeLookup(int kind, bool byClick) {
    struct Pair { QLineEdit* code; QLineEdit* name; };
    // Chooses the code box and the box for its name by search kind. Any number not listed falls
    // through to the doctor, so a new kind must be added here as well as in the switch below.
    const Pair pair = kind == 0   ? Pair{txtZipCode, txtZipCodeName4}
                      : kind == 7 ? Pair{txtNationalityID, txtNationality}
                      : kind == 2 ? Pair{txtReligionID, txtReligion}
                      : kind == 3 ? Pair{txtAccountID, txtAccount}
                                  : Pair{txtDoctorID, txtDoctorName};
    // Looked up now: the pick list taking the focus is no leaving of a changed code.
    pair.code->setModified(false);
    Brenmark::clsCodeSearch& search = CodeSearch();
    // When nothing is found, code and name are both cleared: a name left standing beside a wrong
    // code would look like a match. For nationality the focus also returns to the code box.
    if (!search.SearchListing(pair.code->text(), kind)) {
        ui::MsgBox(QStringLiteral("Invalid code."), ui::IconInformation, QStringLiteral("Message"));
        pair.code->clear();
        pair.name->clear();
        if (kind == 7)
            pair.code->setFocus();
        return;
    }
    const Brenmark::CodeRecord& r = search.record(kind);
    ui::setChosen(pair.code);   // found for what the clerk typed: her work, though the list wrote it
    // Moves on to the next box after Enter or Tab, but not after a mouse click, where the user has
    // already chosen the place to go.
    const auto moveOn = [byClick](QWidget* next) {
        if (!byClick)
            next->setFocus();
    };
    switch (kind) {
    case 0:
        pair.code->setText(r.ResultCode());
        // The town is trimmed before the comma is added, so a padded "Cebu City  " with "Cebu"
        // reads "Cebu City, Cebu".
        pair.name->setText(r[QStringLiteral("Town")].trimmed() + QStringLiteral(", ") + r[QStringLiteral("Province")]);
        moveOn(cboCivilStatus);
        break;
    case 7:
        pair.code->setText(r.ResultCode());
        pair.name->setText(r[QStringLiteral("Nationality")]);
        moveOn(txtEmail);
        break;
    case 2:
        pair.code->setText(r.ResultCode());
        pair.name->setText(r[QStringLiteral("Religion")]);
        moveOn(txtChiefComplain);
        break;
    case 3:
        // The account's code is read from its own field, not from ResultCode, and the focus is not
        // moved on.
        pair.code->setText(r[QStringLiteral("AccountNumber")]);
        pair.name->setText(r[QStringLiteral("CompanyName")]);
        break;
    default:
        pair.name->setText(QStringLiteral("DR. ") + r[QStringLiteral("LastName")] + QStringLiteral(", ") +
                           r[QStringLiteral("FirstName")] + QLatin1Char(' ') + r[QStringLiteral("MiddleName")]);
        pair.code->setText(r.ResultCode());
        break;
    }
    // A code just looked up counts as unchanged, so leaving its box does not start the lookup
    // again.
    pair.code->setModified(false);
}

bool frmRegistration::txtBirthDate_Validate() {
    txtAge->setEnabled(false);
    // The check runs while the focus is on its way to another widget, so putting it back at once
    // could be undone by that change. The zero timer waits for the event loop; with the box as its
    // context, it does not fire once the box is gone.
    const auto keep = [this] { QTimer::singleShot(0, txtBirthDate, [b = txtBirthDate] { b->setFocus(); }); };
    if (txtBirthDate->isBlank()) {
        notify(QStringLiteral("Please enter the patient's Birthdate"));
        keep();
        return false;
    }
    const QString typed = txtBirthDate->Text();
    const QDate born = txtBirthDate->date();
    if (born.isValid() && session::IsDateInRange(typed, QString(), text::serverDate(dtAdmDate->date()))) {
        // The range above ends at the admission date, which can itself be set in the future. This
        // test compares the birth date with the server's own day.
        if (born > session::GetServerDate()) {
            notify(QStringLiteral("Birthdate must not be greater than the date today!"), ui::IconInformation);
            keep();
            return false;
        }
        // The age is counted to the admission date, not to today, so a registration entered for an
        // earlier day carries the age of that day.
        txtAge->setText(QString::number(session::ComputeAge(text::serverDate(born), text::serverDate(dtAdmDate->date()))));
        // A question, not a limit: 150 passes without one, 151 asks, and a Yes accepts it. Only No
        // sends the focus back to the birth date.
        if (txtAge->text().toInt() > 150 &&
            ui::MsgBox(QStringLiteral("The patient is more than '") + txtAge->text() + QStringLiteral("' years old. Is this true?"),
                       ui::YesNo | ui::IconInformation, QStringLiteral("Notification")) == ui::AnswerNo) {
            keep();
            return false;
        }
        return true;
    }
    ui::MsgBox(QStringLiteral("Invalid date..."), ui::OkOnly);
    keep();
    return false;
}

// Eleven digits, or twelve after a plus before the country code
// ("+63 917 555 0101"), as people write them: in groups parted by blanks or
// dashes ("0917 555 0101", "0917-555-0101"); blanks around the number do not
// count. A letter, an exponent, a minus sign, a comma, a decimal point or a digit
// more make no mobile number ("0917E5550101", "-09175550101", "0917,555,0101",
// "091912345678").
bool frmRegistration::mobileNumberValid() const {
    // Groups of digits may be parted by one or more blanks or dashes, but the text must start,
    // after an optional plus, and end with a digit: "0917-5550101-" fails. The pattern is compiled
    // once and reused.
    static const QRegularExpression grouped(QStringLiteral("^\\+?[0-9]+(?:[ -]+[0-9]+)*$"));
    const QString number = txtMobile->text().trimmed();
    // Counts digits without their separators: "0917-555-0101" gives 4 + 3 + 4 = 11, and "+63 917
    // 555 0101" gives 2 + 3 + 3 + 4 = 12, the count asked for after a plus. Comparing with '0' to
    // '9' leaves out digits of other scripts, as the pattern does.
    const auto digits = std::count_if(number.cbegin(), number.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return grouped.match(number).hasMatch() && digits == (number.startsWith(u'+') ? 12 : 11);
}

// Enter and Tab move on from the box by themselves; a click goes where it was made,
// and the keys typed next land there.
void frmRegistration::txtMobile_Validate(bool byClick) {
    // Remembered before the message box takes the focus away. By the time the mobile box is told
    // that it loses the focus, the clicked widget already has it. The QPointer turns null if that
    // widget goes away while the message is open.
    const QPointer<QWidget> clicked = byClick ? QApplication::focusWidget() : nullptr;
    if (mobileNumberValid()) {
        if (!byClick)
            txtTelNum->setFocus();
        return;
    }
    ui::MsgBox(kInvalidMobile, ui::IconInformation, QStringLiteral("Message"));
    // A wrong number does not hold the user in the box; after Enter or Tab the focus goes on to
    // the religion. The save is what refuses it, through mistypedEntry, and only if it was typed
    // here and is not empty.
    if (!byClick)
        txtReligionID->setFocus();
    else if (clicked)
        clicked->setFocus(Qt::MouseFocusReason);
}

void frmRegistration::optHospPlan_Click(int index) {
    // A company plan needs a code of its own, so the account is emptied, unlocked and given its
    // search button. Loaders that know the account must fill it after this call.
    if (index == 1) {
        setLocked(txtAccountID, false);
        cmdSearchAccount->setEnabled(true);
        txtAccountID->clear();
        txtAccount->clear();
        return;
    }
    // A personal account has the number of the patient. For a new patient the box still shows the
    // automatic marker, which is copied too; accountForSave replaces it with the number drawn.
    txtAccountID->setText(txtHospNum->text());
    txtAccount->setText(QStringLiteral("PERSONAL"));
    setLocked(txtAccountID, true);
    cmdSearchAccount->setEnabled(false);
}

void frmRegistration::chkClaimant_Click() {
    const bool on = chkClaimant->isChecked();
    // Clearing the tick disables the boxes but keeps their text, so ticking it again brings back
    // what was entered.
    for (QWidget* c : std::initializer_list<QWidget*>{txtPHICID, txtMedTypeID, txtMedType, cmdMedType})
        c->setEnabled(on);
}

void frmRegistration::cmdMedType_Click() {
    grdTable->Clear();
    grdTable->setCols(4);
    grdTable->setFixedCols(1);
    grdTable->setFixedRows(1);
    // Width 0 hides the fixed column and the last one; the code in column 1 and the description in
    // column 2 stay visible, and grdTable_DblClick reads those two.
    const int widths[] = {0, 1000, 4000, 0};
    for (int c = 0; c < 4; ++c)
        grdTable->setColWidth(c, widths[c]);
    // Setting the text would make textChanged load the list as well. With the signal blocked, the
    // explicit call below loads it exactly once, even when the text is the same as last time and
    // no signal would come.
    const QSignalBlocker quiet(txtSearch);
    txtSearch->setText(txtMedTypeID->text());
    LoadMedicareType(txtSearch->text());
    frameMed->setVisible(true);
    frameMed->raise();
}

void frmRegistration::LoadMedicareType(const QString& filter) {
    // Binds the filter twice, as the statement asks: the plain text to recognise an empty filter,
    // and the prefix pattern for the comparison.
    const db::Recordset rs = session::db().query(QString::fromLatin1(kMedicareTypes), {filter, db::likePrefix(filter)});
    grdTable->setRecordset(rs);
    // Applied again because a new recordset may set up the columns anew. The check against Cols()
    // avoids touching a column the grid does not have.
    const int widths[] = {0, 1000, 4000, 0};
    for (int c = 0; c < 4 && c < grdTable->Cols(); ++c)
        grdTable->setColWidth(c, widths[c]);
}

void frmRegistration::grdTable_DblClick() {
    const int row = grdTable->Row();
    // Row 0 is the heading, and a list without matches shows one blank row. Neither is a Medicare
    // type, so a double-click there leaves the picker open.
    if (row < 1 || grdTable->TextMatrix(row, 1).isEmpty())
        return;
    txtMedTypeID->setText(grdTable->TextMatrix(row, 1));
    txtMedType->setText(grdTable->TextMatrix(row, 2));
    frameMed->setVisible(false);
}

// ---------------------------------------------------------------------------
// Checks before saving

bool frmRegistration::ValidateRegistration() {
    struct Check {
        bool failed;
        QString text;
        int style;
        QWidget* focus;
    };
    // The conditions are evaluated when the table is built, but only the first failure is told, so
    // the order of entries is the order in which the user hears of them. These tests look at the
    // boxes alone and stand before anything is read from the database.
    const Check checks[] = {
        {txtLastName->text().isEmpty(), QStringLiteral("Last name should not be empty."), ui::IconCritical | ui::IconInformation,
         txtLastName},
        {txtFirstName->text().isEmpty(), QStringLiteral("First name should not be empty."),
         ui::IconCritical | ui::IconInformation, txtFirstName},
        {!optMale->isChecked() && !optFemale->isChecked(), QStringLiteral("Gender is required."), ui::IconInformation, optMale},
        {txtBirthDate->isBlank(), QStringLiteral("Please enter the patient's Birthdate"), ui::OkOnly, txtBirthDate},
        {txtZipCode->text().isEmpty(), QStringLiteral("Zip code is required."), ui::OkOnly, txtZipCode},
        {cboCivilStatus->currentText().isEmpty(), QStringLiteral("CivilStatus is required."), ui::OkOnly, nullptr},
        {txtNationalityID->text().isEmpty(), QStringLiteral("Nationality is required."), ui::OkOnly, nullptr},
        {txtReligionID->text().isEmpty(), QStringLiteral("Religion is required."), ui::OkOnly, txtReligionID},
    };
    for (const Check& c : checks) {
        if (!c.failed)
            continue;
        notify(c.text, c.style);
        cmdEdit_Click();
        if (c.focus)
            c.focus->setFocus();
        // This check fails only when neither gender is chosen. Moving the focus to the Male button
        // must not leave it looking chosen.
        if (c.focus == optMale)
            optMale->setChecked(false);
        return false;
    }
    // Must precede the tests below: the next one needs the read about an active registration, and
    // mistypedEntry takes the server's date from it. After this call m_saveReads always holds a
    // value, though single parts of it may be empty.
    readForSave();
    if (m_saveReads->registered && session::IsActiveHemoAdmission(*m_saveReads->registered)) {
        inform(QStringLiteral("This patient is already registered as Hemodialysis patient."));
        return false;
    }
    // One of the two is enough: the check fails only when both the Medicare type and the PHIC
    // number are missing for a claimant.
    if (chkClaimant->isChecked() && txtMedTypeID->text().isEmpty() && txtPHICID->text().isEmpty()) {
        notify(QStringLiteral("Medicare Details are required."));
        cmdEdit_Click();
        return false;
    }
    if (const std::optional<Mistyped> m = mistypedEntry()) {
        tellMistyped(*m);
        return false;
    }
    // An empty time asks for no confirmation; SaveRegistration stores it as midnight of the
    // admission date.
    if (txtTimeManual->text().isEmpty())
        return true;
    if (ui::MsgBox(QStringLiteral("Verify the Admission Time of the Patient. Is the TIME, correct?"),
                   ui::YesNo | ui::IconInformation, QStringLiteral("Notification")) == ui::AnswerYes)
        return true;
    txtTimeManual->setFocus();
    return false;
}

void frmRegistration::readForSave() {
    // Emptied first so that a failing read leaves no answers of an earlier press behind. Later
    // steps that find nothing here ask the database themselves.
    m_saveReads.reset();
    const bool hospAuto = isAutoNumber(txtHospNum->text());
    QList<hospitaldb::Read> reads;
    // Only a box with a birth date looks at the server's date.
    const bool dated = !txtBirthDate->isBlank();
    if (dated) reads << hospitaldb::Read::query(session::ServerDateQuery());
    // The window's own stay, not the session's current patient, which another
    // window may have changed while this one was open.
    // A save whose answer was lost may be this very registration: its receipt answers, not this check.
    const bool registeredAsked = !m_edit && !m_save->inDoubt() && !isAutoNumber(txtIDnum->text());
    if (registeredAsked)
        reads << hospitaldb::Read::query(
            session::ActiveHemoAdmissionQuery(txtHospNum->text().trimmed(), txtIDnum->text().trimmed()));
    // Nor is a save in doubt asked about as a similar patient: it may be this one. The
    // look-alikes are read at the press, and the nurse is asked after her access
    // validation, as before.
    const bool similarAsked = hospAuto && !m_save->inDoubt();
    if (similarAsked)
        reads << hospitaldb::Read::call(QString::fromLatin1(kSearchSimilar),
                                        {txtLastName->text(), txtFirstName->text(), ageNumber()});
    // Up to three questions go to the database together, and the answers come back in the order
    // asked.
    QList<db::Recordset> read = reads.isEmpty() ? QList<db::Recordset>() : hospitaldb::readAll(session::db(), reads);
    SaveReads r;
    // Each takeFirst removes the next answer, so these lines must keep the same conditions and
    // order as the questions above. Without a birth date, for example, the first answer is already
    // the one about an active registration; an unconditional take would give it to the wrong
    // field.
    if (dated) r.hospitalRow = read.takeFirst();
    if (registeredAsked) r.registered = read.takeFirst();
    if (similarAsked) r.similar = read.takeFirst();
    m_saveReads = std::move(r);
}

QDate frmRegistration::serverDate() const {
    // Uses the date read for this press of Save when there is one, and saves a trip to the server.
    // Called outside a save, it asks afresh.
    return m_saveReads && m_saveReads->hospitalRow ? session::GetServerDate(*m_saveReads->hospitalRow)
                                                   : session::GetServerDate();
}

int frmRegistration::ageNumber() const {
    return txtAge->text().trimmed().toInt();   // anything but a whole number is 0
}

// A box must hold what the save writes: a half-typed or impossible date or time
// is refused, never stored as an empty date or as midnight. A mobile number loaded
// with the person saves as it is stored; one typed here must be a mobile number,
// and is stored as typed.
std::optional<frmRegistration::Mistyped> frmRegistration::mistypedEntry() const {
    const QString notification = QStringLiteral("Notification");
    // Typed and refused: the date it had before is not the one typed.
    if (const QString why = ui::heldRefusal(dtAdmDate); !why.isEmpty())
        return Mistyped{why, notification, dtAdmDate};
    if (!txtBirthDate->isBlank()) {
        if (!txtBirthDate->date().isValid())
            return Mistyped{QStringLiteral("Birth Date must be a date written mm/dd/yyyy, such as 02/28/1960."),
                            notification, txtBirthDate};
        if (txtBirthDate->date() > serverDate())
            return Mistyped{kFutureBirthDate, notification, txtBirthDate};
    }
    if (txtMobile->isModified() && !txtMobile->text().trimmed().isEmpty() && !mobileNumberValid())
        return Mistyped{kInvalidMobile, QStringLiteral("Message"), txtMobile};
    if (!txtPWDIDExpiration->isBlank() && !txtPWDIDExpiration->date().isValid())
        return Mistyped{QStringLiteral("PWD Expiration Date must be a date written mm/dd/yyyy, such as 12/31/2027."),
                        notification, txtPWDIDExpiration};
    // Blanks are no time: only an empty box stands for the day itself.
    if (!txtTimeManual->text().isEmpty() && !text::readTypedTime(txtTimeManual->text()).isValid())
        return Mistyped{QStringLiteral("Admission Time must be a time written hh:mm:ss AM/PM, such as 02:05:09 PM."),
                        notification, txtTimeManual};
    return std::nullopt;
}

void frmRegistration::tellMistyped(const Mistyped& m) {
    ui::MsgBox(m.text, ui::IconInformation, m.title);
    // The boxes are unlocked before the focus moves, so the one named in the message can be
    // corrected at once.
    cmdEdit_Click();
    m.box->setFocus();
}

// ---------------------------------------------------------------------------
// The save

void frmRegistration::vkCmdSave_Click() {
    session::State& s = session::state();
    // While the outcome of an earlier save is still unknown, no further one is started from here.
    if (m_save->unknownYet())
        return;
    // The window may be gone by the end (closed after its save).
    const auto readsDone = qScopeGuard([self = QPointer<frmRegistration>(this)] {
        if (self) self->m_saveReads.reset();
    });
    if (ValidateRegistration()) {
        const SaveOutcome outcome = SaveRegistration();
        if (outcome == SaveOutcome::Saved) {
            inform(QStringLiteral("Successfully registered as Hemodialysis patient."));
            finishSave(true);
        } else if (outcome != SaveOutcome::Told) {
            // Said for a save that was stopped or refused. For Told the user has already heard
            // what happened, and a second message would contradict it.
            inform(QStringLiteral("Patient is not successfully registered."));
        }
        // The database refused, or may not be back: nothing more is written now.
        if (outcome == SaveOutcome::Refused || outcome == SaveOutcome::Told)
            return;
    }
    // Reached after a stored save, after one that was not made and after failed checks alike. The
    // window may already be on its way out, so the lambda takes only the session state and nothing
    // of the window.
    ui::runShowingErrors([&s] {
        session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Save Button On Registration Entry;"));
    });
}

// Takes the same path as vkCmdSave_Click, but finishSave(false) leaves the main window's boxes and
// the list's chosen patient alone, and no login remark is written.
void frmRegistration::cmdSave_Click() {
    if (m_save->unknownYet())
        return;
    const auto readsDone = qScopeGuard([this] { m_saveReads.reset(); });
    if (!ValidateRegistration())
        return;
    const SaveOutcome outcome = SaveRegistration();
    if (outcome == SaveOutcome::Saved) {
        inform(QStringLiteral("Successfully registered as Hemodialysis patient."));
        finishSave(false);
    } else if (outcome != SaveOutcome::Told) {
        inform(QStringLiteral("Patient is not successfully registered."));
    }
}

void frmRegistration::finishSave(bool resetAll) {
    session::State& s = session::state();
    if (resetAll) {
        txtHemoRegister->clear();
        lblStatus->clear();
    }
    // Closes without a question, since m_saved is already set. The members used below stay valid:
    // a window that deletes itself on closing does so only when control is back in the event loop.
    close();
    frmSearchPatient::unload();
    frmHemoPatients* list = frmHemoPatients::existing();
    // The list shows the stay just registered, whatever it was last searched for;
    // the person's PWD number, for choosing her below, comes with its read.
    std::optional<db::Recordset> pwdRead;
    if (list)
        ui::runShowingErrors([this, list, &pwdRead] {
            // If the reload throws, the message is shown and pwdRead stays empty. The choice below
            // then uses the form of chooseStay that is not handed the read.
            pwdRead = list->reloadReadingPwd(RegHospNum);
            list->showStay(RegHospNum, RegIdNum);
        });
    if (resetAll) {
        s.EditRegistration = s.RegisterFromAdmission = s.RevokeAllowedOnOpen = s.RegisterFromCard = false;
        // The saved patient stays the nurse's choice: the session already names him,
        // so the panel and the list's highlighted row name him too, with his new numbers.
        for (const char* name : {"txtHospNum", "txtPatName", "txtIDnum", "txtPatInOut"})
            if (auto* b = patients::mainControl<QLineEdit>(name))
                b->clear();
        // Comes after the boxes are cleared, so that choosing the stay fills them with the new
        // numbers and nothing of the previous patient remains.
        if (list && pwdRead)
            list->chooseStay(RegHospNum, RegIdNum, *pwdRead);
        else if (list)
            list->chooseStay(RegHospNum, RegIdNum);
    }
}

void frmRegistration::audit(const QString& line) {
    // The line is written under the user who validated the save, not the one signed in at the
    // workstation, so the validation has to come first.
    session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), session::state().ValidatedUserID, line);
}

QString frmRegistration::registrationLine(const QString& lead) const {
    // Builds, for example, "Register Patient : CRUZ, ANA ( 1001 - 5012B )". It uses the numbers of
    // the save in progress, so it may be called only after those are set.
    return lead + txtLastName->text() + QStringLiteral(", ") + txtFirstName->text() + QStringLiteral(" ( ") + RegHospNum +
           QStringLiteral(" - ") + RegIdNum + QStringLiteral(" )");
}

QString frmRegistration::accountForSave() const {
    // For a new patient with a personal plan the account box holds the marker, and the account
    // becomes the hospital number just drawn. RegHospNum must therefore be set before this is
    // called.
    return isAutoNumber(txtAccountID->text()) ? RegHospNum : txtAccountID->text().trimmed();
}

// Checks, validates the user and writes everything in one transaction. NotSaved means it stopped
// before storing anything, whether by the user or by a rule; Refused means a database error was
// shown; Told means the user already knows the outcome of this or an earlier try. On Saved the
// three Reg numbers and the session name the stored registration.
frmRegistration::SaveOutcome frmRegistration::SaveRegistration() {
    session::State& s = session::state();
    // Refused here as well, before anything is drawn: whoever calls the save.
    if (const std::optional<Mistyped> m = mistypedEntry()) {
        tellMistyped(*m);
        return SaveOutcome::NotSaved;
    }
    {
        // The result comes back through the session: UserValidated says whether to go on, and
        // ValidatedUserID is the name the rows and audit lines carry.
        frmUserValidation validation(this);
        validation.exec();
    }
    if (!s.UserValidated)
        return SaveOutcome::NotSaved;

    // The three flags are read once, before anything is drawn, and steer the whole save: hospAuto
    // inserts a person, idAuto a visit, hemoAuto a registration.
    const bool hospAuto = isAutoNumber(txtHospNum->text());
    const bool idAuto = isAutoNumber(txtIDnum->text());
    const bool hemoAuto = isAutoNumber(txtHemoNum->text());
    // This window creates stays only in the outpatient table, so a new person or visit is an
    // outpatient whatever the request said.
    if (lblStatus->text() == QLatin1String("NEW") || hospAuto || idAuto)
        m_patientType = QStringLiteral("O");
    // Editing presupposes that person, stay and registration all have numbers. One missing number
    // makes this a new registration, for example an edit opened on a stay that was never
    // registered.
    if (hospAuto || idAuto || hemoAuto)
        m_edit = false;
    s.CurrentPatientType = m_patientType;

    // A registration always belongs to a stay.
    if (txtIDnum->text().trimmed().isEmpty() || (!hospAuto && txtHospNum->text().trimmed().isEmpty())) {
        notify(QStringLiteral("Admission number is required."));
        return SaveOutcome::NotSaved;
    }
    // Two cases may pass: a dialysis number still to be drawn, or an edit of a registration whose
    // number is numeric. A given number outside an edit is refused, because the branches below
    // would have no rule for writing it.
    if (!hemoAuto && !(m_edit && text::IsNumeric(txtHemoNum->text().trimmed()))) {
        ui::MsgBox(QStringLiteral("There's an error during the saving."), ui::IconCritical, QStringLiteral("Message"));
        return SaveOutcome::NotSaved;
    }

    try {
        db::Connection& c = session::db();
        // Nor is a save in doubt asked about as a similar patient: it may be this one.
        if (hospAuto && !m_save->inDoubt()) {
            // Normally the answer read at the press of Save is used; the database is asked again
            // only if it is missing. The question comes before the transaction opens, so no
            // transaction waits while the user thinks.
            const db::Recordset similar =
                m_saveReads && m_saveReads->similar
                    ? *m_saveReads->similar
                    : c.call(QString::fromLatin1(kSearchSimilar), {txtLastName->text(), txtFirstName->text(), ageNumber()});
            if (similar.RecordCount() > 0 &&
                ui::MsgBox(QStringLiteral("There is a registered patient(s) with the same last name, first name and age. "
                                          "Would you like to continue?"),
                           ui::YesNo, QStringLiteral("NOTIFICATION")) != ui::AnswerYes) {
                ui::MsgBox(QStringLiteral("Registration Cancelled."), ui::OkOnly);
                return SaveOutcome::NotSaved;
            }
        }

        // An empty time box is the day itself; a typed time was checked above.
        const QString typedTime = txtTimeManual->text().trimmed();
        // Joins date box and time box: 03/14/2024 with "02:05:09 PM" becomes 14:05:09 on that day,
        // and with an empty time 00:00:00.
        m_regAdmDateTime = QDateTime(dtAdmDate->date(), typedTime.isEmpty() ? QTime(0, 0) : text::readTypedTime(typedTime));

        // The numbers are drawn inside the save: a save that fails gives them back.
        bool numbered = true;
        // A number that cannot be drawn is told once the transaction is rolled back.
        patients::NumberFailure numberFailure = patients::NumberFailure::None;
        QStringList audited;
        // Taken before the save, in the order of auditedFields. If this try is later found stored,
        // these are the values its registration holds, and the next audit compares with them by
        // position.
        for (const AuditedField& f : auditedFields()) audited << f.now;
        const bool goesOn = m_save->run(s.ValidatedUserID, [&] {
            // Unless commit is reached, the end of this block undoes everything, the drawn numbers
            // included. That holds for a thrown error as well as for the early return below.
            db::Transaction tx(c);
            // Drawn together, with the transaction's start.
            const std::optional<patients::RegistrationNumbers> drawn =
                patients::DrawRegistrationNumbers(c, hemoAuto, hospAuto, idAuto, &numberFailure);
            if (!drawn) {
                numbered = false;
                return;
            }
            // Only numbers marked as automatic are taken from the draw; the others come from their
            // boxes. The statements that follow use the Reg members, so they must be set first.
            RegHemoNum = hemoAuto ? drawn->hemoNum : txtHemoNum->text().trimmed();
            RegHospNum = hospAuto ? drawn->hospNum : txtHospNum->text().trimmed();
            if (idAuto) {
                NewOpdNumber = drawn->opdNumber;
                // A visit number is the drawn outpatient number with "B" added: 5012 becomes
                // "5012B". The letter keeps it from reading as a number, which is how
                // GetLatestAdmission tells a visit from an admission.
                RegIdNum = NewOpdNumber + QLatin1Char('B');
            } else {
                RegIdNum = txtIDnum->text().trimmed();
            }

            // The branches below can apply together, and the two flags keep them from repeating
            // one another. The edit step writes both person and registration; a new visit writes
            // the registration; the later branches write only what is still missing.
            bool registered = false;
            bool masterWritten = false;
            if (m_edit) {
                // The registration an earlier save stored, revoked on another workstation since: not written into.
                if (m_storedFields && c.scalar(QString::fromLatin1(kRegistrationOpen), {RegHemoNum}).toInt() == 0)
                    throw db::Error(QStringLiteral("The registration of dialysis number %1, which your earlier save "
                                                   "stored, was revoked on another workstation since: nothing was "
                                                   "saved. Look at the patient list before registering the patient "
                                                   "again.")
                                        .arg(RegHemoNum),
                                    db::Error::Kind::Refused);
                writeEditStep(c);
                registered = masterWritten = true;
            }
            // A new visit gets its registration and its row in the outpatient table. The mark
            // passed is the one that came with the request, where the other calls pass "Y".
            if (idAuto) {
                callRegistration(c, QString::fromLatin1(kSaveHemoMaster), txtHemoRegister->text(), false);
                registered = true;
                c.send(QString::fromLatin1(kVisitInsert),
                       {RegHospNum, RegIdNum, c.now(), accountForSave(), s.ValidatedUserID, orNull(txtDoctorID->text()),
                        RegHemoNum, txtAge->text()});
                audit(registrationLine(QStringLiteral("Save / Edit Registration of Patient : ")));
            }
            if (hospAuto) {
                // A new person needs rows in both master tables and a history row for the visit.
                // The civil status is stored as the list position, "2" for "Married", or as null
                // when no entry is chosen.
                c.send(QString::fromLatin1(kMasterInsert),
                       {RegHospNum, txtLastName->text(), txtFirstName->text(), txtMiddleName->text(), txtHouseStreet->text(),
                        txtBarangay->text(), txtZipCode->text(), txtBirthDate->date().isValid() ? QVariant(txtBirthDate->date()) : QVariant(),
                        txtAge->text(), cboCivilStatus->currentIndex() >= 0 ? QVariant(QString::number(cboCivilStatus->currentIndex())) : QVariant(),
                        txtMobile->text(), txtTelNum->text(), txtEmail->text(),
                        optMale->isChecked() ? QStringLiteral("M") : optFemale->isChecked() ? QStringLiteral("F") : QString(),
                        txtOccupation->text(), accountForSave(), txtPWDID->text()});
                c.send(QString::fromLatin1(kMaster2Insert),
                       {RegHospNum, txtBirthPlace->text(), txtNationalityID->text(), txtReligionID->text()});
                c.send(QString::fromLatin1(kVisitHistoryInsert), {RegIdNum, txtChiefComplain->text(), txtDiagnosis->toPlainText()});
                audit(registrationLine(QStringLiteral("Register Patient : ")));
            } else if (!text::IsNumeric(RegHospNum)) {
                // The person's particulars belong to the unit only for its own
                // hospital numbers; the edit step has already written them once.
                if (!masterWritten) {
                    // The person is already known and only the visit or the registration is new,
                    // so the particulars are updated here and changed fields audited.
                    writeMasterUpdates(c);
                    writeFieldAudit();
                    audit(registrationLine(QStringLiteral("Save / Edit Registration of Patient : ")));
                }
            } else {
                audit(registrationLine(QStringLiteral("Register Patient : ")));
            }
            // Left for a registration on an existing stay: the dialysis number was drawn, but
            // neither the edit step nor a new visit has written it yet.
            if (hemoAuto && !registered) {
                // This client code uses a procedure of its own, which gets the claimant as "Y" or
                // "N" instead of "1" or "0".
                if (s.ClientCodeAtStart == QLatin1String("PKWDT"))
                    callRegistration(c, QString::fromLatin1(kSaveHemoMasterNewSession), QStringLiteral("Y"), true);
                else
                    callRegistration(c, QString::fromLatin1(kSaveHemoMaster), QStringLiteral("Y"), false);
            }
            // Updates the row by its dialysis number, so it has to come after the calls that
            // create the registration.
            c.send(QString::fromLatin1(kMedicalTexts),
                   {txtHistory->toPlainText().trimmed(), txtPE->toPlainText().trimmed(), txtDiagnosis->toPlainText().trimmed(),
                    txtMedication->toPlainText().trimmed(), txtChiefComplain->text().trimmed(), RegHemoNum});
            // Visits also carry the doctor in the outpatient table; an admission's own doctor is
            // left as it is.
            if (m_patientType == QLatin1String("O"))
                c.send(QString::fromLatin1(kVisitDoctor), {orNull(txtDoctorID->text()), RegIdNum});
            // None of the statements above reports here whether the registration exists, so the
            // row is counted before the commit. Throwing inside the transaction also undoes the
            // person and the visit, which would otherwise remain without a registration.
            if (c.scalar(QString::fromLatin1(kRegistrationExists), {RegHemoNum}).toInt() == 0)
                throw db::Error(QStringLiteral("The registration of dialysis number %1 was not stored.").arg(RegHemoNum));
            // What a later try finds stored, when this one's answer is lost.
            c.noteSaveReference(QStringList{RegHospNum, RegIdNum, RegHemoNum}.join(QLatin1Char(' ')));
            // Nothing above is final until this line. The reference noted just before joins the
            // three numbers with single blanks, such as "1001 5012B 778", and is split the same
            // way further down and in storedSince.
            tx.commit();
        }, RegistrationTry{savedFields(), audited});
        if (!numbered) {
            patients::tellNumberFailure(numberFailure);
            return SaveOutcome::NotSaved;
        }
        // An earlier try was found stored and the nurse has changed the entries since: told so, they stay.
        if (!goesOn)
            return SaveOutcome::Told;
        // An earlier try stored the registration: the window goes on with its numbers.
        if (const QStringList found = m_save->foundReference().split(QLatin1Char(' ')); found.size() == 3) {
            // The order is the one in which the reference was joined: hospital, visit, dialysis
            // number. Without a found reference the split does not give three parts, and the
            // numbers of this try stay.
            RegHospNum = found[0];
            RegIdNum = found[1];
            RegHemoNum = found[2];
        }
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        // Both results keep vkCmdSave_Click from writing anything more. The difference is that
        // after Refused the caller adds that the patient was not registered, while after Told the
        // error's own message has to stand alone.
        return ui::tellsTheSavesOutcome(e) ? SaveOutcome::Told : SaveOutcome::Refused;
    }
    // The edit state ends here so that nothing of it reaches another save. Setting m_saved lets
    // the window close without asking, and the session now names the stored patient, on which
    // finishSave builds.
    m_edit = false;
    m_storedFields.reset();
    s.EditRegistration = false;
    s.CurrentHospNum = RegHospNum;
    s.CurrentIdNum = RegIdNum;
    m_saved = true;
    return SaveOutcome::Saved;
}

// The one place that calls the registration procedures, for new registrations and edits alike. The
// values go by position, so their order must stay that of the procedure, and the Reg numbers and
// m_regAdmDateTime must be set beforehand.
void frmRegistration::callRegistration(db::Connection& c, const QString& procedure, const QString& registeredMark,
                                       bool yesNoClaimant) {
    const session::State& s = session::state();
    // An empty account falls back to the hospital number. accountForSave alone would not do that,
    // as it replaces only the automatic marker.
    const QString account = txtAccountID->text().trimmed().isEmpty() ? RegHospNum : accountForSave();
    const QString claimant = yesNoClaimant ? (chkClaimant->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"))
                                           : (chkClaimant->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    // A personal plan is sent as "C" and a company plan as "H". An expiration date that is blank
    // or can't be read goes as null.
    c.call(procedure,
           {RegHospNum, RegIdNum, RegHemoNum, optHospPlan[0]->isChecked() ? QStringLiteral("C") : QStringLiteral("H"), account,
            m_patientType, s.ValidatedUserID, registeredMark, txtDoctorID->text(), QString(), txtPWDID->text(),
            txtPWDIDExpiration->date().isValid() ? QVariant(txtPWDIDExpiration->date()) : QVariant(), claimant,
            txtPHICID->text(), txtMedTypeID->text(), txtMedType->text(), m_regAdmDateTime});
}

void frmRegistration::writeMasterUpdates(db::Connection& c) {
    const QDate born = txtBirthDate->date();
    // No list entry chosen: the person's stored code stays.
    const int civil = cboCivilStatus->currentIndex();
    // A chosen entry is stored as its position, so "Married" gives "2". With none chosen, a status
    // outside the list keeps its old code, and null is written only if there was none.
    const QVariant civilCode = civil >= 0 ? QVariant(QString::number(civil)) : orNull(m_storedCivilCode);
    c.send(QString::fromLatin1(kMasterUpdate),
           {txtLastName->text(), txtFirstName->text(), txtMiddleName->text(), txtHouseStreet->text(), txtPWDID->text(),
            txtBarangay->text(), txtZipCode->text(), born.isValid() ? QVariant(born) : QVariant(), txtAge->text(), civilCode,
            txtOccupation->text(), txtMobile->text(), txtTelNum->text(), txtEmail->text(),
            optMale->isChecked() ? QStringLiteral("M") : optFemale->isChecked() ? QStringLiteral("F") : QString(), RegHospNum});
    c.send(QString::fromLatin1(kMaster2Update),
           {txtBirthPlace->text(), txtNationalityID->text(), txtReligionID->text(), RegHospNum});
    // The complaint lives in different history tables: an admission takes the complaint alone, a
    // visit also the diagnosis, as its findings. Both are found by the number in the admission
    // box.
    if (m_patientType == QLatin1String("I"))
        c.send(QString::fromLatin1(kAdmissionHistoryUpdate), {txtChiefComplain->text(), txtIDnum->text().trimmed()});
    else
        c.send(QString::fromLatin1(kVisitHistoryUpdate),
               {txtDiagnosis->toPlainText(), txtChiefComplain->text(), txtIDnum->text().trimmed()});
}

void frmRegistration::writeEditStep(db::Connection& c) {
    const session::State& s = session::state();
    const bool inpatient = m_patientType == QLatin1String("I");
    // The account as a save stores it: a personal plan's account box still shows the hospital
    // number's mark after a stored try drew the number.
    const QString account = accountForSave();
    // Goes first because it copies the registration as it was; after callRegistration below, the
    // old account and user would be gone.
    c.send(QString::fromLatin1(kHistoryCopy), {c.now(), RegIdNum});
    writeMasterUpdates(c);
    // Admissions and visits are kept in different tables, so the patient type decides where the
    // account goes. A visit also takes the dialysis number.
    if (inpatient)
        c.send(QString::fromLatin1(kAdmissionAccount), {account, s.ValidatedUserID, RegIdNum});
    else
        c.send(QString::fromLatin1(kVisitAccount), {account, RegHemoNum, s.ValidatedUserID, RegIdNum});
    c.send(QString::fromLatin1(kRegistrationDoctor), {orNull(txtDoctorID->text()), RegHemoNum});
    // Marks the stay as a dialysis stay. For a visit the same statement sets the account and the
    // doctor as well.
    if (inpatient)
        c.send(QString::fromLatin1(kAdmissionFlag), {RegIdNum});
    else
        c.send(QString::fromLatin1(kVisitFlag), {account, orNull(txtDoctorID->text()), RegIdNum});
    // Uses the same procedure as a new registration, but with the number the registration already
    // has.
    callRegistration(c, QString::fromLatin1(kSaveHemoMaster), QStringLiteral("Y"), false);
    writeFieldAudit();
    audit(registrationLine(QStringLiteral("Save / Edit Registration of Patient : ")));
}

// Pairs what the boxes hold now with the copies made at loading. The order is binding:
// m_storedFields keeps the values of an earlier try by position, so a new field must be added
// without disturbing it. It also needs a copy filled by the load, or each save would report it as
// changed.
QList<frmRegistration::AuditedField> frmRegistration::auditedFields() const {
    // The widowed are stored as "WIDOW/ER" and listed as "Widow": the same entry is no change.
    QString civilNow = cboCivilStatus->currentText();
    if (civilNow == QLatin1String("Widow") && cmbCV->currentText() == QLatin1String("WIDOW/ER"))
        civilNow = cmbCV->currentText();
    return {
        {"Edit LastName : ", txtLastName->text(), txtText[0]->text()},
        {"Edit FirstName : ", txtFirstName->text(), txtText[1]->text()},
        {"Edit MiddleName : ", txtMiddleName->text(), txtText[2]->text()},
        {"Edit Zipcode : ", txtZipCode->text(), txtText[3]->text()},
        {"Edit Religion : ", txtReligionID->text(), txtText[4]->text()},
        {"Edit Nationality : ", txtNationalityID->text(), txtText[5]->text()},
        {"Edit Doctor : ", txtDoctorID->text(), txtText[6]->text()},
        {"Edit Chief Complaint : ", txtChiefComplain->text(), txtText[7]->text()},
        {"Edit History : ", txtHistory->toPlainText(), txtText[8]->text()},
        {"Edit Physical Examination : ", txtPE->toPlainText(), txtText[9]->text()},
        {"Edit Diagnosis : ", txtDiagnosis->toPlainText(), txtText[10]->text()},
        {"Edit Medication : ", txtMedication->toPlainText(), txtText[11]->text()},
        {"Edit PWD ID # : ", txtPWDID->text(), txtText[12]->text()},
        {"Edit PWD ID Expiration : ", txtPWDIDExpiration->Text(), txtExpiration->Text()},
        {"Edit Civil Status : ", civilNow, cmbCV->currentText()},
        {"Edit PHIC ID : ", txtPHICID->text(), txtText[14]->text()},
        {"Edit Medicare Type : ", txtMedTypeID->text(), txtText[15]->text()},
    };
}

void frmRegistration::writeFieldAudit() {
    const QList<AuditedField> fields = auditedFields();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // After a save found stored, what that save wrote is what the fields held before.
        const QString before = m_storedFields ? m_storedFields->value(i) : fields[i].before;
        // Writes a line only for a field that differs, for example "Edit Zipcode : 1000 TO 1200 (
        // 5012B )", with the admission number at the end.
        if (fields[i].now != before)
            audit(QString::fromLatin1(fields[i].label) + before + QStringLiteral(" TO ") + fields[i].now +
                  QStringLiteral(" ( ") + txtIDnum->text() + QStringLiteral(" )"));
    }
}

// Describes the entries as the user sees them, dates as text and codes as typed. The labels are
// worded to stand inside a sentence, since storedSince names changed entries to the user with
// them. A box left out here could change between two tries without being named.
session::Fields frmRegistration::savedFields() const {
    const auto sex = optMale->isChecked() ? QStringLiteral("M") : optFemale->isChecked() ? QStringLiteral("F") : QString();
    return {
        {QStringLiteral("the last name"), txtLastName->text()},
        {QStringLiteral("the first name"), txtFirstName->text()},
        {QStringLiteral("the middle name"), txtMiddleName->text()},
        {QStringLiteral("the sex"), sex},
        {QStringLiteral("the birth date"), txtBirthDate->Text()},
        {QStringLiteral("the civil status"), cboCivilStatus->currentText()},
        {QStringLiteral("the house and street"), txtHouseStreet->text()},
        {QStringLiteral("the barangay"), txtBarangay->text()},
        {QStringLiteral("the zip code"), txtZipCode->text()},
        {QStringLiteral("the birth place"), txtBirthPlace->text()},
        {QStringLiteral("the nationality"), txtNationalityID->text()},
        {QStringLiteral("the religion"), txtReligionID->text()},
        {QStringLiteral("the occupation"), txtOccupation->text()},
        {QStringLiteral("the mobile number"), txtMobile->text()},
        {QStringLiteral("the telephone number"), txtTelNum->text()},
        {QStringLiteral("the e-mail"), txtEmail->text()},
        {QStringLiteral("the hospital plan"), optHospPlan[0]->isChecked() ? optHospPlan[0]->text() : optHospPlan[1]->text()},
        {QStringLiteral("the account"), txtAccountID->text()},
        {QStringLiteral("the doctor"), txtDoctorID->text()},
        {QStringLiteral("the admission date"), dtAdmDate->date().toString(QStringLiteral("MM/dd/yyyy"))},
        {QStringLiteral("the admission time"), txtTimeManual->text()},
        {QStringLiteral("the chief complaint"), txtChiefComplain->text()},
        {QStringLiteral("the history"), txtHistory->toPlainText()},
        {QStringLiteral("the physical examination"), txtPE->toPlainText()},
        {QStringLiteral("the diagnosis"), txtDiagnosis->toPlainText()},
        {QStringLiteral("the medication"), txtMedication->toPlainText()},
        {QStringLiteral("the PWD ID"), txtPWDID->text()},
        {QStringLiteral("the PWD ID expiration"), txtPWDIDExpiration->Text()},
        {QStringLiteral("the PHIC ID"), txtPHICID->text()},
        {QStringLiteral("the Medicare type"), txtMedTypeID->text()},
        {QStringLiteral("the claimant"), chkClaimant->isChecked() ? QStringLiteral("Yes") : QStringLiteral("No")},
    };
}

// The stored try wrote the person, the visit and the registration: the window now
// edits those (by the numbers it drew), so that the next save changes them and
// never registers a second person or visit. Every value it writes is one the edit
// writes too: a value changed since is named, and changes that registration.
session::WindowSave::StoredSince frmRegistration::storedSince(const QString& reference, const RegistrationTry& sent) {
    const QStringList numbers = reference.split(QLatin1Char(' '));
    // A reference that does not hold exactly three numbers changes nothing in the window.
    if (numbers.size() != 3) return {};
    RegHospNum = numbers[0];
    RegIdNum = numbers[1];
    RegHemoNum = numbers[2];
    // The markers in the boxes have to go: SaveRegistration drops the edit mode as soon as one of
    // the three boxes still holds one, and would then draw new numbers for the same patient.
    txtHospNum->setText(RegHospNum);
    txtIDnum->setText(RegIdNum);
    txtHemoNum->setText(RegHemoNum);
    m_hospNum = RegHospNum;
    m_idNum = RegIdNum;
    m_edit = true;
    session::state().EditRegistration = true;
    // From now on the audit compares with what the stored try wrote, not with what was first
    // loaded. Its presence also makes SaveRegistration check that the registration has not been
    // revoked meanwhile.
    m_storedFields = sent.audited;
    const session::Fields now = savedFields();
    // Compares the entries of the stored try with those on the screen, so that the message names
    // just what the next save would change.
    const session::Matched m = session::match(m_save->held(), session::Tried{now, {}});
    const QString changes = session::changesSaid(m_save->held().header(), now, m.headerChanged);
    return {QStringLiteral("hospital number %1, visit %2, dialysis number %3").arg(RegHospNum, RegIdNum, RegHemoNum),
            QStringLiteral("the changes to that registration") +
                (changes.isEmpty() ? QString() : QStringLiteral(": ") + changes)};
}

// ---------------------------------------------------------------------------
// Revoke

void frmRegistration::vkRevoke_Click() {
    session::State& s = session::state();
    // Nothing stored yet: a revoke would change no row.
    const QString hemoNum = txtHemoNum->text().trimmed();
    if (isAutoNumber(txtHemoNum->text()) || hemoNum.isEmpty())
        return;
    // A stay with charges can't be revoked. This is asked before the confirmation and the
    // validation, so nobody validates for nothing.
    if (frmHemoPatients::HasKidneyCharges(txtHospNum->text().trimmed(), txtIDnum->text().trimmed())) {
        ui::MsgBox(QStringLiteral("Cant revoke patient with hemo charges.!"), ui::IconQuestion, QStringLiteral("information"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure you want to Revoke this patient?"), ui::IconQuestion | ui::YesNo,
                   QStringLiteral("MESSAGE")) != ui::AnswerYes)
        return;
    // The acting user validates here, and their own right decides.
    {
        frmUserValidation validation(this);
        validation.exec();
    }
    if (!s.UserValidated)
        return;
    // The validated user may differ from the employee signed in, whose right only decided whether
    // the button was shown.
    const QString user = s.ValidatedUserID.trimmed();
    if (!session::LoadUserRights(user).isRevokeRegister) {
        ui::MsgBox(QStringLiteral("Unauthorized user"), ui::IconQuestion, QStringLiteral("Information"));
        return;
    }
    bool revoked = false;
    {
        db::Connection& c = session::db();
        db::Transaction tx(c);
        // One reading of the clock serves as both the end of the stay and the time of the revoke,
        // so the two always agree.
        const QDateTime now = c.now();
        // The statement changes only a registration not yet revoked, so a count of 0 means there
        // was nothing left to revoke. In that case the transaction ends without a commit and no
        // login remark is written.
        revoked = c.exec(QString::fromLatin1(kRevokeRegistration), {now, user, now, hemoNum}) > 0;
        if (revoked) {
            session::UpdateLoginRemarks(s.SignedInEmployeeCode, QStringLiteral("Click Revoke Button On Registration Entry;"));
            tx.commit();
        }
    }
    // Already revoked (here or at another workstation): nothing written, the window stays.
    if (!revoked) {
        ui::MsgBox(QStringLiteral("No patient found."), ui::OkOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("Patient Successfully Revoke"), ui::OkOnly, QStringLiteral("Information"));
    ui::forgetTypedWork(this);   // revoked: nothing typed is left to keep
    close();
    // The patient list may not be open, in which case findChild returns null and there is nothing
    // to refresh.
    if (QWidget* main = session::mainWindow())
        if (auto* list = main->findChild<frmHemoPatients*>())
            list->Command2_Click();
}

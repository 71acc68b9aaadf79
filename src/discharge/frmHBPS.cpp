/*
 * Edits and sends the discharge order of one stay, and prints it when the order is sent as final.
 * Form_Load fills the boxes from the stored notice, or with the server's date and time when there
 * is none. A button click goes to SendDischargeOrder, which checks the boxes, has the user
 * validated and sends; a final send then refreshes the print values in session::state(), from
 * which the report is filled. m_save holds the send last stored by this window, so that later
 * typing and changes made elsewhere can be told from it.
 */
#include "frmHBPS.h"

#include <QEvent>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <optional>

#include "hospitaldb/StayAdmission.h"
#include "platform/components/Pimbrel_KeyPress.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "platform/text/Dates.h"
#include "platform/text/TypedEntry.h"
#include "platform/text/Val.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/DateTyping.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Twips.h"
#include "discharge/DischargePatient.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"
#include "workspace/frmFinal.h"

namespace {

constexpr auto kSearchOrder = "Hemodialysis..spKidney_SearchNurseDischargeOrder";
constexpr auto kCheckNotice = "Hemodialysis..spKidney_CheckDcrNotice";
constexpr auto kOutpatient = "Hemodialysis..spkidney_GetOPD_Patient";

// Every position is an optional digit, so the mask lets a date be blank or half typed. An empty
// box displays exactly kBlankDate, which isBlank compares with; the blank character here and the
// underscores there must stay the same.
constexpr auto kDateMask = "00/00/0000;_";
constexpr auto kBlankDate = "__/__/____";
constexpr auto kExample = "e.g (01/18/2002)";
constexpr auto kTimeKeys = "1234567890: AMPMampm";

// The C locale keeps AM and PM in English whatever the workstation's regional settings are.
const QLocale& c() {
    static const QLocale locale = QLocale::c();
    return locale;
}

// A null database date arrives as an invalid QDateTime and becomes an empty string, so it shows
// and prints as blank. 18 January 2002 gives 01/18/2002.
QString dateText(const QDateTime& at) { return at.isValid() ? at.toString(QStringLiteral("MM/dd/yyyy")) : QString(); }
QString timeText(const QDateTime& at) { return at.isValid() ? c().toString(at.time(), QStringLiteral("hh:mm AP")) : QString(); }
QString longTimeText(const QDateTime& at) {
    return at.isValid() ? c().toString(at.time(), QStringLiteral("hh:mm:ss AP")) : QString();
}

// Gives an invalid QDate for a blank, half-typed or impossible date such as 02/30/2002. Callers
// that allow a blank must ask isBlank as well.
QDate boxDate(const QLineEdit* box) { return QDate::fromString(box->text(), QStringLiteral("MM/dd/yyyy")); }

// "LAST, FIRST" as the doctor's first and last name.
QString doctorName(const QString& completeName) {
    // For "LAST, FIRST" the comma is at 4, so mid(6) is "FIRST" and left(4) is "LAST", giving
    // "FIRST LAST". A name without a comma followed by a space is returned unchanged.
    const int comma = completeName.indexOf(QStringLiteral(", "));
    if (comma < 0)
        return completeName;
    return completeName.mid(comma + 2) + QLatin1Char(' ') + completeName.left(comma);
}

// Returns the signed-in user's own search object by reference, not a fresh one. Its Admission and
// clsOutPatient hold what the last lookup left there, so callers run ValidateAdmission or
// OpenOutPatient first and read the fields afterwards. Throws when nobody is signed in.
LUMORA_User::clsPatientSearch& patientSearch() {
    session::State& s = session::state();
    if (!s.CurrentUser)
        throw db::Error(QStringLiteral("The patient search has no connection: nobody is signed in."));
    return s.CurrentUser->lumoraclasses().clsPatientSearch;
}

constexpr auto kNotSaved = "The discharge order typed is not saved";
constexpr auto kStoredOrder =
    "select OrderedDate, BillUpTo, OperationDate, FinalDiagnosis, Procedures, MedicalFees, Remarks, RecordStatus "
    "from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?";

// The stay's order as it is stored now, in the boxes' terms; none when there is none.
std::optional<discharge::DischargeOrderSend> storedOrder(const QString& idNum) {
    // The id is bound as a parameter and trimmed, so padding carried over from the workspace box
    // does not reach the comparison.
    const db::Recordset rs = session::db().query(QString::fromLatin1(kStoredOrder), {idNum.trimmed()});
    if (rs.Eof()) return std::nullopt;
    // The id, patient name, user and sending time stay unset. That is enough for
    // refuseChangedElsewhere, because triedOf compares none of them.
    discharge::DischargeOrderSend o;
    o.orderedAt = rs.dateTime("OrderedDate");
    o.billUpTo = rs.dateTime("BillUpTo");
    o.operationAt = rs.dateTime("OperationDate");
    o.diagnosis = rs.text("FinalDiagnosis");
    o.operation = rs.text("Procedures");
    o.medicalFees = rs.text("MedicalFees");
    o.remarks = rs.text("Remarks");
    o.status = rs.text("RecordStatus").trimmed();
    return o;
}

} // namespace

namespace discharge {

void showDischargeOrder(frmFinal& workspace) {
    // The kind is derived from the visit id alone: a numeric id such as 12345 gives "I", any other
    // gives "O". ReloadDischargeOrder later picks its source of print values by this letter.
    DischargeOrderPatient patient{workspace.txtId->text(), workspace.txtPno->text(), workspace.txtPatient->text(),
                                  workspace.txtStatus->text(),
                                  text::IsNumeric(workspace.txtId->text().trimmed()) ? QStringLiteral("I") : QStringLiteral("O")};
    frmHBPS order(patient, &workspace);
    frmFinal::keepHeaderInView(order);
    // Blocks until the window closes, so the order can live on the stack and the workspace
    // outlives it.
    order.exec();
}

// The values are positional: their order here is what the receiver of the list depends on, so a
// new field needs the same place on both sides. An invalid date goes as a null value, which is how
// a blank box is stored as no date.
QVariantList DischargeOrderSend::values() const {
    const auto orNull = [](const QDateTime& at) { return at.isValid() ? QVariant(at) : QVariant(); };
    return {idNum,           patientName, user,    sentAt,      orNull(orderedAt), orNull(billUpTo),
            orNull(operationAt), diagnosis, operation, medicalFees, remarks,          status};
}

// Turns an order into labelled texts, the form in which two orders are compared and their
// differences named to the nurse. Times are cut to the minute, so 10:15:20 and 10:15:50 both read
// 10:15 AM and count as equal; the bill date is compared by day only. User, sending time and
// status are left out, so a difference in those alone is no change.
session::Tried triedOf(const DischargeOrderSend& order) {
    const auto at = [](const QDateTime& t) {
        return t.isValid() ? QLocale::c().toString(t, QStringLiteral("MM/dd/yyyy hh:mm AP")) : QString();
    };
    const auto day = [](const QDateTime& t) { return t.isValid() ? t.toString(QStringLiteral("MM/dd/yyyy")) : QString(); };
    return {{{QStringLiteral("the ordered date"), at(order.orderedAt)},
             {QStringLiteral("the bill up to date"), day(order.billUpTo)},
             {QStringLiteral("the operation date"), at(order.operationAt)},
             {QStringLiteral("the medical diagnosis"), order.diagnosis},
             {QStringLiteral("the operation procedure"), order.operation},
             {QStringLiteral("the medical fees"), order.medicalFees},
             {QStringLiteral("the remarks"), order.remarks}},
            {}};
}

} // namespace discharge

// Builds the window in dependency order: m_save first, since sending and closing both go through
// it, then the boxes and buttons, then the key handling, and Form_Load last because it writes into
// the finished boxes.
frmHBPS::frmHBPS(const discharge::DischargeOrderPatient& patient, QWidget* parent) : QDialog(parent), m_patient(patient) {
    setObjectName(QStringLiteral("frmHBPS"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Discharge Order"));
    setFixedSize(ui::twips(11595), ui::twips(4875));
    m_save = new session::SaveOf<discharge::DischargeOrderSend>(
        this, QStringLiteral("the discharge order"),
        [](const discharge::DischargeOrderSend& sent) { return discharge::triedOf(sent); });
    // The stay has one order: the one the stored send wrote is what the next send changes.
    m_save->setStoredSince([this](const QString&, const discharge::DischargeOrderSend& sent) { return storedSince(sent); });

    auto label = [](QWidget* parent, const char* text, int left, int top, int width) {
        auto* l = new QLabel(QLatin1String(text), parent);
        l->setGeometry(ui::twipsRect(left, top, width, 480));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return l;
    };
    // All three date boxes come from here and so share one mask, which lets isBlank and boxDate
    // work on any of them.
    auto dateBox = [](QWidget* parent, const char* name, int left, int top) {
        auto* box = ui::make<QLineEdit>(parent, QLatin1String(name), left, top, 1575, 315);
        box->setInputMask(QLatin1String(kDateMask));
        ui::typeFromFirstPart(box);
        return box;
    };
    auto textBox = [](QWidget* parent, const char* name, int left, int top, int width, int height) {
        auto* box = ui::make<ui::TextBox>(parent, QLatin1String(name), left, top, width, height);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Capitals, as the key-press component gives them, typed or pasted.
        box->setKeyPress([](int& keyAscii) { keyAscii = components::KeyPressHelper().AllUppers(keyAscii); });
        return box;
    };

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 3615, 1935);
    Frame1->setTitle(QStringLiteral("Discharge Information"));
    label(Frame1, "Ordered Date", 120, 360, 1500);
    dtpOrder = dateBox(Frame1, "dtpOrder", 1800, 330);
    label(Frame1, "Ordered Time ", 120, 840, 1500);
    // The time boxes have no mask. timeKeyPress filters single characters, and checkTimes judges
    // the whole text when the order is sent.
    dtpOrderTime = ui::make<QLineEdit>(Frame1, QStringLiteral("dtpOrderTime"), 1800, 810, 1575, 315);
    label(Frame1, "Bill Up To", 120, 1320, 1500);
    dtpBill = dateBox(Frame1, "dtpBill", 1800, 1290);

    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 3840, 60, 3615, 1935);
    Frame2->setTitle(QStringLiteral("Operation Information"));
    label(Frame2, "Operation Date", 120, 360, 1500);
    dtpOperation = dateBox(Frame2, "dtpOperation", 1800, 330);
    label(Frame2, "Operation Time", 120, 840, 1500);
    dtpOperTime = ui::make<QLineEdit>(Frame2, QStringLiteral("dtpOperTime"), 1800, 810, 1575, 315);
    label(Frame2, "Operation Procedure ", 120, 1200, 1600)->setWordWrap(true);
    txtOperation = textBox(Frame2, "txtOperation", 1800, 1200, 1695, 615);
    txtOperation->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    Frame3 = ui::make<QGroupBox>(this, QStringLiteral("Frame3"), 7560, 60, 3915, 1935);
    Frame3->setTitle(QStringLiteral("Medical Diagnosis"));
    txtMedDiagnosis = textBox(Frame3, "txtMedDiagnosis", 120, 300, 3675, 1515);

    Frame4 = ui::make<QGroupBox>(this, QStringLiteral("Frame4"), 120, 2100, 5655, 2055);
    Frame4->setTitle(QStringLiteral("Medical Fees"));
    lblMed = ui::make<QLabel>(Frame4, QStringLiteral("lblMed"), 120, 270, 5415, 255);
    lblMed->setText(QStringLiteral("Doctor' Name                                   Amount"));
    txtMedicalFees = textBox(Frame4, "txtMedicalFees", 120, 540, 5415, 1395);

    Frame5 = ui::make<QGroupBox>(this, QStringLiteral("Frame5"), 5880, 2100, 5595, 2055);
    Frame5->setTitle(QStringLiteral("Remarks"));
    txtRemarks = textBox(Frame5, "txtRemarks", 120, 300, 5355, 1635);

    // Final Printing stands beside Save: below the window's edge it could be reached only by Tab, unseen.
    const struct { const char* caption; int left, top; } kButtons[] = {{"Save", 8400, 4260}, {"Final Printing", 6840, 4260}, {"", 9960, 4260}};
    // The position in kButtons is the index SendDischargeOrder receives: 0 saves, 1 sends as final
    // and prints, 2 closes. Reordering the entries changes what the buttons do.
    for (int i = 0; i < 3; ++i) {
        auto* b = ui::make<QPushButton>(this, ui::indexedName("Command1", i), kButtons[i].left, kButtons[i].top, 1455, 495);
        b->setText(QLatin1String(kButtons[i].caption));
        b->setAutoDefault(false);   // Enter in a box checks the box; it never sends the order
        Command1[size_t(i)] = b;
        // The index is captured by value because the loop variable is gone by the time a button is
        // clicked.
        connect(b, &QPushButton::clicked, this, [this, i] { ui::runShowingErrors([this, i] { SendDischargeOrder(i); }); });
    }
    Command1[2]->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    Command1[2]->setToolTip(QStringLiteral("Close"));

    // The order and operation dates are checked on Enter, through dateKeyCheck, and on leaving the
    // box, through eventFilter. dtpBill has neither check and is first judged by checkDates.
    for (QLineEdit* box : {dtpOrder, dtpOperation}) {
        box->installEventFilter(this);
        ui::routeBoxKeys(box, nullptr, [this, box](int& keyAscii) {
            if (keyAscii == 13)
                dateKeyCheck(box);
        });
    }
    for (QLineEdit* box : {dtpOrderTime, dtpOperTime}) {
        ui::routeBoxKeys(box, nullptr, [this](int& keyAscii) { timeKeyPress(keyAscii); });
        ui::typeTimeFromFirstPart(box, QStringLiteral("hh:mm AP"));
    }

    // Kept to the end: it fills the boxes and enables or disables the buttons created above.
    ui::runShowingErrors([this] { Form_Load(); });
}

// Two forms of the same state: displayText shows the blanks as underscores, while text drops them
// and keeps only the separators. A half-typed date such as 01/__/____ matches neither, so it is
// not blank and has to pass the date check.
bool frmHBPS::isBlank(const QLineEdit* box) { return box->displayText() == QLatin1String(kBlankDate) || box->text() == QLatin1String("//"); }

// Fills the window in layers, each overwriting the one before: print values for the stay, then
// today's date and time as defaults, then the stored notice. Changing the order would let the
// defaults replace stored values.
void frmHBPS::Form_Load() {
    session::State& s = session::state();
    // Must come before the defaults below, which are taken from ServerDateTime.
    session::LoadServerDate();
    // Clear first: the print values of the last patient must not pass for this one's.
    s.DischargeOrderFields = {};
    const db::Recordset order = session::db().call(kSearchOrder, {m_patient.IdNum});
    if (!order.Eof()) {
        // The admission record is filled by this call, so loadAdmissionFields may only follow when
        // it succeeds.
        if (patientSearch().ValidateAdmission(m_patient.IdNum)) {
            loadAdmissionFields(false);
            s.DischargeOrderFields.NoticeDate = dateText(order.dateTime("noticedate"));
            s.DischargeOrderFields.NoticeTime = timeText(order.dateTime("noticedate"));
            s.DischargeOrderFields.Billupto = dateText(order.dateTime("billupto"));
        }
        // Tried for every stay with an order; it returns without touching anything when the id
        // opens no outpatient visit.
        loadOutpatientFields();
    }

    const QString today = dateText(s.ServerDateTime);
    dtpOrder->setText(today);
    dtpOperation->setText(today);
    dtpOrderTime->setText(timeText(s.ServerDateTime));
    dtpOperTime->setText(timeText(s.ServerDateTime));
    dtpBill->setText(today);

    // Comes after the defaults so that a stored notice replaces them. With no notice the defaults
    // remain and NoticeRecordStatus stays as it was.
    Check_Notice();
    // A second pass over the notice adds the ordered date, which Check_Notice does not set. It
    // also writes the operation date when that is null, so an order stored without an operation
    // shows a blank date instead of today's.
    const db::Recordset notice = session::db().call(kCheckNotice, {m_patient.IdNum});
    if (!notice.Eof()) {
        txtMedDiagnosis->setPlainText(notice.text("FinalDiagnosis"));
        txtOperation->setPlainText(notice.text("Procedures"));
        dtpOrder->setText(dateText(notice.dateTime("OrderedDate")));
        dtpOperation->setText(dateText(notice.dateTime("OperationDate")));
    }
    // A stored status of "F" marks a final order, which may be read but not sent again, so only
    // the close button stays enabled. Without a notice the status is empty and both sends are
    // open.
    const bool final = NoticeRecordStatus == QLatin1String("F");
    Command1[0]->setEnabled(!final);
    Command1[1]->setEnabled(!final);
    Command1[2]->setEnabled(true);
    NoticeRecordStatus.clear();
    // Remembers the order as the database has it at opening. send passes it along, so an order
    // sent meanwhile from another workstation can be noticed.
    m_opened = discharge::readDischargeOrder(session::db(), m_patient.IdNum);
}

// The print values of an admission; the order's dates from the boxes after a send.
void frmHBPS::loadAdmissionFields(bool fromBoxes) {
    session::State& s = session::state();
    // Valid only after ValidateAdmission has succeeded for this stay; the reference points into
    // the shared search object.
    const auto& a = patientSearch().Admission;
    auto& f = s.DischargeOrderFields;
    f.RoomNum = a.Room.RoomID;
    f.Lastname = a.Patient.LastName;
    f.Firstname = a.Patient.FirstName;
    f.Middlename = a.Patient.MiddleName;
    // The admission as every paper prints it.
    const QDateTime admitted = hospitaldb::stayAdmittedAt(session::db(), a.IDNumber, a.AdmissionDate);
    f.AdmissionDate = dateText(admitted);
    f.AdmissionTime = timeText(admitted);
    f.Hospnum = a.HospitalNumber;
    f.Status = a.Patient.CivilStatus.Description;
    f.Idnum = a.IDNumber;
    // The discharge date and time printed are the server's, as last loaded, not a value typed in
    // this window.
    f.DischargeDate = dateText(s.ServerDateTime);
    f.DischargeTime = timeText(s.ServerDateTime);
    f.Doctor1 = doctorName(a.AttendingDoctor1.completename);
    f.Diagnosis = a.History.FinalDiagnosis;
    f.Operation = a.History.Procedures;
    s.CurrentPatientSex = a.Patient.Sex == QLatin1String("M") ? QStringLiteral("male") : QStringLiteral("Female");
    s.CurrentPatientAge = a.Patient.Age;
    // After a send the boxes hold what was just stored, so the order's dates come from them. On
    // opening they are not filled yet, and Form_Load takes these three values from the order it
    // has read.
    if (fromBoxes) {
        f.Billupto = isBlank(dtpBill) ? QString() : dtpBill->text();
        f.NoticeDate = isBlank(dtpOrder) ? QString() : dtpOrder->text();
        f.NoticeTime = dtpOrderTime->text();
    }
}

// Fills the print values in two steps, the visit and then the patient. If the visit does not open
// nothing changes; if only the patient fails to load, the numbers and room are kept and the name
// fields stay as they were.
void frmHBPS::loadOutpatientFields() {
    session::State& s = session::state();
    auto& visit = patientSearch().PatientClass.clsOutPatient;
    if (!visit.OpenOutPatient(m_patient.IdNum, m_patient.HospNum))
        return;
    s.CurrentRoomClass = QStringLiteral("A");
    s.CurrentAdmissionDate = text::serverDateTime(visit.AdmissionDate);
    s.CurrentDischargeDate = text::serverDateTime(visit.dischargeDate);
    // Set before the print fields below, which copy the room from here.
    s.CurrentRoom = QStringLiteral("OPD");
    // The visit's own numbers and room: emptied above, they would print blank.
    auto& f = s.DischargeOrderFields;
    f.Hospnum = m_patient.HospNum;
    f.Idnum = m_patient.IdNum;
    f.RoomNum = s.CurrentRoom;
    if (!visit.Patient.LoadPatient(m_patient.HospNum))
        return;
    f.Lastname = visit.Patient.LastName.trimmed();
    f.Firstname = visit.Patient.FirstName.trimmed();
    f.Middlename = visit.Patient.MiddleName.trimmed();
    s.CurrentPatientSex = visit.Patient.Sex;
    f.Status = visit.Patient.CivilStatus.Description;
    s.CurrentPatientAge = visit.Patient.Age;
}

// Copies the stored notice into the boxes and its status into NoticeRecordStatus, which Form_Load
// uses to enable the sends and then clears. Returns false, changing nothing, when the stay has no
// notice.
bool frmHBPS::Check_Notice() {
    const db::Recordset rs = session::db().call(kCheckNotice, {m_patient.IdNum});
    if (rs.Eof())
        return false;
    dtpBill->setText(dateText(rs.dateTime("billupto")));
    const QDateTime operation = rs.dateTime("OperationDate");
    // A null operation date leaves the default time in its box. That does no harm to the order,
    // since typedOrder drops the time when the date is blank.
    if (operation.isValid()) {
        dtpOperation->setText(dateText(operation));
        dtpOperTime->setText(longTimeText(operation));
    }
    dtpOrderTime->setText(longTimeText(rs.dateTime("OrderedDate")));
    txtMedicalFees->setPlainText(rs.text("MedicalFees"));
    txtRemarks->setPlainText(rs.text("Remarks"));
    txtMedDiagnosis->setPlainText(rs.text("FinalDiagnosis"));
    txtOperation->setPlainText(rs.text("Procedures"));
    NoticeRecordStatus = rs.text("Recordstatus");
    return true;
}

// Every filled date must be a real date; a blank one sends nothing.
bool frmHBPS::checkDates() {
    const struct { QLineEdit* box; QString message; } kChecks[] = {
        {dtpOrder, QStringLiteral("Invalid ORDER DATE -> ") + dtpOrder->displayText() + QLatin1Char(' ') + QLatin1String(kExample)},
        {dtpOperation, QStringLiteral("Invalid OPERATION DATE") + dtpOperation->displayText() + QLatin1Char(' ') + QLatin1String(kExample)},
        {dtpBill, QStringLiteral("Invalid BILL UP TO DATE -> ") + dtpBill->displayText() + QLatin1Char(' ') + QLatin1String(kExample)},
    };
    // Stops at the first bad box and puts the focus there, so the nurse gets one message at a
    // time. A half-typed or impossible date, such as 02/30/2002, is neither blank nor valid and is
    // refused.
    for (const auto& check : kChecks) {
        if (isBlank(check.box) || boxDate(check.box).isValid())
            continue;
        ui::MsgBox(check.message, ui::OkOnly, QStringLiteral("Notification"));
        check.box->setFocus();
        return false;
    }
    return true;
}

// The time of each filled date must be a time of day.
bool frmHBPS::checkTimes() {
    // A time beside a blank date is skipped, because typedOrder sends neither of them.
    for (auto [date, time] : {std::pair{dtpOrder, dtpOrderTime}, std::pair{dtpOperation, dtpOperTime}}) {
        if (isBlank(date) || text::readTypedTime(time->text()).isValid())
            continue;
        ui::MsgBox(QStringLiteral("Invalid Time..."), ui::IconCritical, timeText(session::state().ServerDateTime));
        time->setFocus();
        return false;
    }
    return true;
}

// Handles all three buttons by index. Both sends share the checks and differ in the status, "S" or
// "F"; only the final one goes on to print. Any early return leaves the window open with the
// typing intact.
void frmHBPS::SendDischargeOrder(int index) {
    // Runs ahead of the index test, so it applies to closing too: an invalid date must be
    // corrected or blanked first.
    if (!checkDates())
        return;
    if (index == 0 || index == 1) {
        if (!checkTimes())
            return;
        // Only a final order demands the bill date; a plain save may leave it blank.
        if (index == 1 && isBlank(dtpBill)) {
            ui::MsgBox(QStringLiteral("You Must fill up 'Bill Up To' textbox first..."), ui::OkOnly);
            dtpBill->setFocus();
            return;
        }
        if (!send(index == 1 ? QStringLiteral("F") : QStringLiteral("S")))
            return;
        if (index == 1) {
            // Reloading has to come before printing, since the report takes its values from the
            // session state and not from the boxes. Both follow a successful send, so nothing is
            // printed for an order that was not stored.
            ReloadDischargeOrder();
            PrintDischargeOrder();
        }
        accept();
        return;
    }
    if (ui::askClosing(m_save->closing(ui::typedNotSaved(this, 0, {}, kNotSaved)), QStringLiteral("Are you sure to close this program?"),
                       ui::OkCancel + ui::IconQuestion, QStringLiteral("OPD Registration System"))) {
        // Set before reject, which leads into done: without it the nurse would be asked about the
        // same unsaved typing a second time.
        m_dropAgreed = true;
        reject();
    }
}

// The order as typed, sent at `now` by the validated user.
discharge::DischargeOrderSend frmHBPS::typedOrder(const QDateTime& now, const QString& status) const {
    // The date decides for the pair. A blank date gives an invalid QDateTime whatever the time box
    // says, and values() then sends it as null.
    auto at = [](const QLineEdit* date, const QLineEdit* time) {
        return isBlank(date) ? QDateTime() : QDateTime(boxDate(date), text::readTypedTime(time->text()));
    };
    // Filled by position, so the order must match the fields of DischargeOrderSend. The user is
    // whoever was validated last, which is why send builds the order only after the validation
    // dialog. The bill date has no time box and is taken at midnight.
    return {m_patient.IdNum,
            m_patient.PatientName,
            session::state().ValidatedUserID,
            now,
            at(dtpOrder, dtpOrderTime),
            isBlank(dtpBill) ? QDateTime() : QDateTime(boxDate(dtpBill), QTime(0, 0)),
            at(dtpOperation, dtpOperTime),
            txtMedDiagnosis->toPlainText(),
            txtOperation->toPlainText(),
            txtMedicalFees->toPlainText(),
            txtRemarks->toPlainText(),
            status};
}

// A send found stored after the order changed: what differs is named, and left to
// change that order, unless the stored send made it final (a final order is not
// changed again).
session::WindowSave::StoredSince frmHBPS::storedSince(const discharge::DischargeOrderSend& sent) const {
    // The sending time is left empty and the status borrowed from the stored send; triedOf looks
    // at neither, so only the typed fields can differ.
    const session::Tried now = discharge::triedOf(typedOrder({}, sent.status));
    const session::Matched m = session::match(m_save->held(), now);
    const bool isFinal = sent.status == QLatin1String("F");
    const QString stored = QStringLiteral("the %1discharge order of visit %2")
                               .arg(isFinal ? QStringLiteral("final ") : QString(), m_patient.IdNum.trimmed());
    // Nothing typed since: the stored order is named and there is nothing left to send.
    if (m.headerChanged.isEmpty()) return {stored, {}};
    const QString changes = session::changesSaid(m_save->held().header(), now.header, m.headerChanged);
    if (isFinal)
        return {stored + QStringLiteral("; ") + changes + QStringLiteral(" cannot be sent: a final order is not changed again"),
                {}};
    return {stored, changes + QStringLiteral(", which Save changes on that order")};
}

// Compares the order this window last stored with the one in the database now, and throws
// ChangedElsewhere if they differ or the order is gone. If the window stored the remarks "A" and
// the table now says "B", the send stops before m_save runs it. With nothing held yet there is
// nothing to compare, and m_opened serves for that first send.
void frmHBPS::refuseChangedElsewhere() const {
    // Over a send in doubt its receipt answers first: a stored one is held then.
    if (m_save->held().empty() || m_save->inDoubt()) return;
    const std::optional<discharge::DischargeOrderSend> now = storedOrder(m_patient.IdNum);
    if (!now || session::match(m_save->held(), discharge::triedOf(*now)).anyChange())
        throw session::ChangedElsewhere(QStringLiteral("The discharge order of visit %1").arg(m_patient.IdNum.trimmed()));
}

// Both sends: the validated user, then the order and its audit line in one transaction.
bool frmHBPS::send(const QString& status) {
    session::State& s = session::state();
    m_save->askFirst();   // over a send in doubt: nothing asked of the nurse while the server cannot say
    {
        // The inner scope destroys the dialog before the send begins. Its outcome is read from
        // UserValidated in the session state, not from what exec returns.
        frmUserValidation validation(this);
        validation.exec();
    }
    if (!s.UserValidated)
        return false;
    try {
        db::Connection& c = session::db();
        // Stamped with the time the database connection gives, not the workstation's clock, and
        // built after validation so that it carries the validated user.
        const discharge::DischargeOrderSend order = typedOrder(c.now(), status);
        // Another workstation's order sent since this window read it is not replaced without a word.
        return discharge::sendDischargeOrder(
            c, order.values(), m_opened, s.ValidatedUserID, m_patient.PatientName,
            [this, user = s.ValidatedUserID, &order](const std::function<void()>& once) {
                // Must stay ahead of run: its exception leaves the callback before the order is
                // handed to m_save. The order is captured by reference, so the callback may be
                // used only during this call.
                refuseChangedElsewhere();
                return m_save->run(user, once, order);
            });
    } catch (const session::ChangedElsewhere& e) {
        // That order is no longer as the stored send left it: what is typed stays, and
        // Save again sends it over the order as it is now.
        m_save->forgetHeld();
        // With the held send forgotten and m_opened read afresh, the next Save starts from the
        // order as it is now. The read has its own error handling because an exception thrown
        // inside this handler would not reach the db::Error handler below it.
        ui::runShowingErrors([this] { m_opened = discharge::readDischargeOrder(session::db(), m_patient.IdNum); });
        ui::MsgBox(e.message(), ui::IconWarning);
        return false;
    } catch (const db::Error& e) {
        // The error is shown and false returned, so SendDischargeOrder neither prints nor closes
        // and the nurse can try again.
        ui::MsgBox(e.message(), ui::IconCritical);
        return false;
    }
}

// Brings the shared print values up to date after a final send. An outpatient's come from the
// visit, the patient record and the boxes; an admitted patient's from the admission record, with
// the order's dates from the boxes.
void frmHBPS::ReloadDischargeOrder() {
    session::State& s = session::state();
    auto& f = s.DischargeOrderFields;
    // The chart patient's own kind decides, not another window's option.
    if (m_patient.PatientType == QLatin1String("O")) {
        const db::Recordset rs = session::db().call(kOutpatient, {m_patient.HospNum});
        s.CurrentRoomClass = QStringLiteral("A");
        s.CurrentRoom = QStringLiteral("OPD");
        f.Hospnum = m_patient.HospNum;
        f.Idnum = m_patient.IdNum;
        f.RoomNum = s.CurrentRoom;
        // Without a row the names already loaded are kept instead of being blanked.
        if (!rs.Eof()) {
            f.Lastname = rs.text("LastName");
            f.Firstname = rs.text("FirstName");
            f.Middlename = rs.text("MiddleName");
        }
        // The visit's own admission (the patient's latest visit may be another
        // one), as every paper prints it.
        auto& visit = patientSearch().PatientClass.clsOutPatient;
        // The visit's admission date is used when this visit opens, otherwise the date in the
        // outpatient row. The conditional opens the visit before its date is read, so the two must
        // not be separated or swapped.
        const QDateTime admitted = hospitaldb::stayAdmittedAt(
            session::db(), m_patient.IdNum,
            visit.OpenOutPatient(m_patient.IdNum, m_patient.HospNum) ? visit.AdmissionDate : rs.dateTime("admission date"));
        f.AdmissionDate = dateText(admitted);
        f.AdmissionTime = timeText(admitted);
        // For an outpatient the doctor's line is the text of the fees box, which lists doctors
        // with their amounts. An admission prints its attending doctor instead.
        f.Doctor1 = txtMedicalFees->toPlainText();
        f.Operation = txtOperation->toPlainText();
        f.Diagnosis = txtMedDiagnosis->toPlainText();
        f.DischargeDate = dateText(s.ServerDateTime);
        f.DischargeTime = timeText(s.ServerDateTime);
        if (patientSearch().PatientClass.clsOutPatient.Patient.LoadPatient(m_patient.HospNum)) {
            const auto& p = patientSearch().PatientClass.clsOutPatient.Patient;
            s.CurrentPatientSex = p.Sex;
            s.CurrentPatientAge = p.Age;
            f.Status = m_patient.CivilStatus;
            f.Billupto = isBlank(dtpBill) ? QString() : dtpBill->text();
            f.NoticeDate = isBlank(dtpOrder) ? QString() : dtpOrder->text();
            f.NoticeTime = dtpOrderTime->text();
        }
        return;
    }
    if (patientSearch().ValidateAdmission(m_patient.IdNum))
        loadAdmissionFields(true);
}

// Fills the report from the session state alone, so loadAdmissionFields, loadOutpatientFields or
// ReloadDischargeOrder must have run for this patient before it.
void frmHBPS::PrintDischargeOrder() {
    session::State& s = session::state();
    // If the report does not open, nothing is shown. The order is already stored by then, and the
    // window still closes.
    if (!OpenReport(ReportFilePath(QStringLiteral("hbps.rpt")), {}))
        return;
    for (reporting::DatabaseTable* table : s.CurrentReport->DatabaseTables())
        LogOnReportTable(*table, QStringLiteral("Station"));
    const auto& f = s.DischargeOrderFields;
    const QString nurse = s.CurrentUser ? s.CurrentUser->EmployeeCode() : s.SignedInEmployeeCode;
    const QList<QPair<QString, QString>> values{
        {"RoomNum", f.RoomNum}, {"Lastname", f.Lastname}, {"Firstname", f.Firstname}, {"Middlename", f.Middlename},
        {"Hospnum", f.Hospnum}, {"Sex", s.CurrentPatientSex}, {"Status", f.Status}, {"Age", s.CurrentPatientAge},
        {"Idnum", f.Idnum}, {"Billupto", f.Billupto}, {"AdmissionDate", f.AdmissionDate}, {"AdmissionTime", f.AdmissionTime},
        {"NoticeDate", f.NoticeDate}, {"NoticeTime", f.NoticeTime}, {"DischargeDate", f.DischargeDate},
        {"DischargeTime", f.DischargeTime}, {"Doctor1", f.Doctor1}, {"Remarks", QString()}, {"Diagnosis", f.Diagnosis},
        {"Operation", f.Operation}, {"Nurse", nurse}, {"HospAdd", QString()}};
    // Values are matched to the report's parameters by name without regard to case, so ROOMNUM
    // takes RoomNum. A name the report lacks is passed over, and a parameter not listed here gets
    // no value, so a new one must be added to the list above.
    for (reporting::ParameterField* field : s.CurrentReport->ParameterFields())
        for (const auto& [name, value] : values)
            if (field->Name().compare(name, Qt::CaseInsensitive) == 0)
                field->AddCurrentValue(value);
    ShowInReportWindow(QStringLiteral("PATIENT'S LEDGER"), false);
}

// Only warns: the focus is not pulled back, unlike in dateKeyCheck, and the event always goes on
// to QDialog. An invalid date left standing is stopped later by checkDates.
bool frmHBPS::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == dtpOrder || watched == dtpOperation)) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Only the nurse leaving the box: a message box taking the focus is no leaving.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) {
            auto* box = static_cast<QLineEdit*>(watched);
            // A blank ordered date is warned about here, while a blank operation date is accepted,
            // since there may have been no operation.
            if (!boxDate(box).isValid() && !(box == dtpOperation && isBlank(box)))
                ui::MsgBox(box == dtpOrder ? QStringLiteral("Invalid ORDER DATE -> ") + box->displayText() + QLatin1Char(' ')
                                                 + QLatin1String(kExample)
                                           : QStringLiteral("Invalid OPERATION DATE"),
                           ui::OkOnly, QStringLiteral("Notification"));
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Called on Enter in the order and operation date boxes. A bad date brings a message and the focus
// returns to the box, so the nurse can correct it there.
void frmHBPS::dateKeyCheck(QLineEdit* box) {
    // No operation: the operation date may stay blank, and the order then stores none.
    if (boxDate(box).isValid() || (box == dtpOperation && isBlank(box)))
        return;
    ui::MsgBox(box == dtpOrder ? QStringLiteral("Invalid ORDER DATE -> ") + box->displayText() + QLatin1Char(' ') + QLatin1String(kExample)
                               : QStringLiteral("Invalid OPERATION DATE"),
               ui::OkOnly, QStringLiteral("Notification"));
    box->setFocus();
}

// The key code is passed by reference, and setting it to 0 drops the key. Allowed keys leave it
// untouched.
void frmHBPS::timeKeyPress(int& keyAscii) {
    // Backspace, and the control keys (Ctrl+A, Ctrl+V), are no characters typed.
    if (keyAscii > 0 && keyAscii < 32 && keyAscii != 13)
        return;
    // The upper bound guards the cast to char: code 305 would be cut to 49, the digit 1, and pass
    // as a time character.
    if (keyAscii > 0 && keyAscii < 128 && QLatin1String(kTimeKeys).contains(QLatin1Char(char(keyAscii))))
        return;
    keyAscii = 0;
    ui::MsgBox(QStringLiteral("Invalid Time..."), ui::IconCritical, timeText(session::state().ServerDateTime));
}

// Closed by its button or the title bar, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmHBPS::done(int result) {
    // Accepting, rejecting and the title bar all end here, so this one test covers every way of
    // closing. A drop already agreed to skips the question; otherwise mayClose decides, and when
    // it refuses, QDialog::done is not called and the window stays open.
    if (m_dropAgreed || m_save->mayClose(result, kNotSaved)) QDialog::done(result);
}

/*
 * Takes a dialysis patient's discharge from the nurse and sends it to the server. Form_Load fills
 * the admission, the server's date and time and the two choice lists; change handlers keep each
 * code list in step with its description list and show the death details when needed.
 * DischargePatient runs the checks in order, asks for confirmation and a validated user, gathers
 * the boxes into one DischargeTry and writes it through m_save. If an earlier try turns out to be
 * stored, storedSince keeps it in m_stored, and the next save changes that discharge instead of
 * adding one. triedOf turns a try into readable fields for that comparison.
 */
#include "frmDischargeMenu.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

#include "patients/SearchSupport.h"
#include "patients/frmHemoPatients.h"
#include "platform/db/Connection.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/ListChoice.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "session/WritesInDoubt.h"
#include "session/frmUserValidation.h"

namespace {

// Only rows with Status 1 are offered. The codes are cast to integers for the order, so 10 comes
// after 2 and not before it as text would sort; a null code is listed as 0.
constexpr auto kResults =
    "Select coalesce(ResultID, '0') as ResultID, coalesce(Result, '') as Result From Patient_Data..tbAdmResult "
    "Where Status = 1 Order By Cast(coalesce(ResultID, '0') As Integer)";
// A null code is listed here as an empty text, yet still sorts as 0.
constexpr auto kDispositions =
    "Select coalesce(DispositionID, '') as DispositionID, coalesce(Disposition, '') as Disposition "
    "From Patient_Data..tbAdmDisposition Where Status = 1 Order By Cast(coalesce(DispositionID, '0') As Integer)";
constexpr auto kPendingRequests = "STATION..List_PendingRequest";

// The order is part of the data: dischargeValues sends position + 1 as the manner code, so
// "Ambulatory" at position 3 goes out as 4. Add new manners at the end, and raise the 6 in the
// loops and in OptMDischarge with them.
const char* const kManners[] = {"Wheel Chair", "Strecher", "With Doctor's Permission", "Ambulatory", "In Arms",
                                "Release Against Advice of Doctor"};

QLabel* label(QWidget* parent, const QString& text, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(ui::twipsRect(left, top, width, 255));
    return l;
}

// A description list and its code list, filled in one loop so that position i
// of both describes the same row; nothing chosen.
void fillLists(QComboBox* descriptions, QComboBox* codes, const char* sql, const char* text, const char* code) {
    // The change handlers are connected before the lists are filled, so they also run while this
    // clears and adds. They cope with a code list still shorter than its description list, and the
    // resets at the end settle both.
    descriptions->clear();
    codes->clear();
    const db::Recordset rs = session::db().query(QLatin1String(sql));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        descriptions->addItem(rs.value(r, rs.fieldIndex(QLatin1String(text))).toString());
        codes->addItem(rs.value(r, rs.fieldIndex(QLatin1String(code))).toString());
    }
    // Qt makes the first item added to an empty combo box the current one. Without these resets
    // the window would open with the first result and disposition chosen, and the "is Required"
    // checks would pass on a choice nobody made.
    descriptions->setCurrentIndex(-1);
    codes->setCurrentIndex(-1);
}

// The position of the typed text in the description list; -1 when it is not one of its entries.
int listPosition(const QComboBox* box) { return box->currentText().isEmpty() ? -1 : box->findText(box->currentText()); }

} // namespace

// Keeps its own copy of the patient, so the checks and the save work on the stay as it was when
// the window opened. The widgets and connections come first, because Form_Load at the end writes
// to the boxes and sets off their handlers.
frmDischargeMenu::frmDischargeMenu(const discharge::DischargePatient& patient, QWidget* parent)
    : QDialog(parent), m_patient(patient) {
    setObjectName(QStringLiteral("frmDischargeMenu"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Discharge Menu (Hemodialysis)"));
    // Its title comes to name the patient: the records of its saves name the window by this instead.
    session::setRecordName(this, windowTitle());
    setFixedSize(ui::twips(7800), ui::twips(6900));
    m_save = new session::SaveOf<discharge::DischargeTry>(
        this, QStringLiteral("the discharge"), [](const discharge::DischargeTry& sent) { return discharge::triedOf(sent); });
    m_save->setStoredSince([this](const QString&, const discharge::DischargeTry& sent) { return storedSince(sent); });

    SSTab1 = ui::make<QTabWidget>(this, QStringLiteral("SSTab1"), 60, 60, 7680, 6240);
    auto* tab = new QWidget;
    SSTab1->addTab(tab, QStringLiteral("Discharge Patient"));

    auto* info = ui::make<QGroupBox>(tab, QStringLiteral("Frame1"), 120, 60, 7320, 2520);
    info->setTitle(QStringLiteral("Discharge Information"));
    label(info, QStringLiteral("Admission Date"), 120, 300, 1500);
    txtAdmDate = ui::make<QLineEdit>(info, QStringLiteral("txtAdmDate"), 1680, 270, 1800, 315);
    label(info, QStringLiteral("Admission Time"), 3720, 300, 1500);
    txtADMTime = ui::make<QLineEdit>(info, QStringLiteral("txtADMTime"), 5160, 270, 1980, 315);
    label(info, QStringLiteral("Discharge Date"), 120, 720, 1500);
    auto* date = ui::make<QDateEdit>(info, QStringLiteral("dtpDCR(0)"), 1680, 690, 1800, 315);
    date->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    date->setCalendarPopup(true);
    // Both editors are held as QDateTimeEdit, but only the date of [0] and only the time of [1]
    // are read; the discharge moment is put together from the two.
    dtpDCR[0] = date;
    label(info, QStringLiteral("Discharge Time"), 3720, 720, 1500);
    auto* time = ui::make<QTimeEdit>(info, QStringLiteral("dtpDCR(1)"), 5160, 690, 1980, 315);
    time->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    dtpDCR[1] = time;
    label(info, QStringLiteral("Result"), 120, 1140, 1500);
    cmbResult = ui::make<QComboBox>(info, QStringLiteral("cmbResult"), 1680, 1110, 3600, 315);
    cmbResultID = ui::make<QComboBox>(info, QStringLiteral("cmbResultID"), 5400, 1110, 1740, 315);
    label(info, QStringLiteral("Disposition"), 120, 1560, 1500);
    cmbDisposition = ui::make<QComboBox>(info, QStringLiteral("cmbDisposition"), 1680, 1530, 3600, 315);
    cmbDispositionID = ui::make<QComboBox>(info, QStringLiteral("cmbDispositionID"), 5400, 1530, 1740, 315);
    // What each list shows is the entry stored: typed text chooses an entry or is refused.
    for (QComboBox* box : {cmbResult, cmbResultID, cmbDisposition, cmbDispositionID}) ui::holdToList(box);
    txtResultID = ui::make<QLineEdit>(info, QStringLiteral("txtResultID"));
    txtDispositionID = ui::make<QLineEdit>(info, QStringLiteral("txtDispositionID"));
    txtResultID->hide();
    txtDispositionID->hide();
    label(info, QStringLiteral("Transfer To"), 120, 1980, 1500);
    txtTransferID = ui::make<QLineEdit>(info, QStringLiteral("txtTransferID"), 1680, 1950, 5460, 315);
    txtTransferID->setReadOnly(true);
    txtAdmDate->setReadOnly(true);
    txtADMTime->setReadOnly(true);

    auto* manner = ui::make<QGroupBox>(tab, QStringLiteral("Frame2"), 120, 2640, 3600, 2160);
    manner->setTitle(QStringLiteral("How Patient is Discharged?"));
    for (int i = 0; i < 6; ++i) {
        // The buttons sit 300 twips apart: the last, i = 5, starts at 300 + 1500 = 1800 and ends
        // at 2085, inside the frame's 2160. Sharing one parent makes them exclusive, so at most
        // one is checked.
        OptMDischarge[size_t(i)] = ui::make<QRadioButton>(manner, ui::indexedName("OptMDischarge", i), 120, 300 + i * 300, 3360, 285);
        OptMDischarge[size_t(i)]->setText(QLatin1String(kManners[i]));
    }

    Frame7 = ui::make<QGroupBox>(tab, QStringLiteral("Frame7"), 3840, 2640, 3600, 1200);
    Frame7->setTitle(QStringLiteral("Expired Details"));
    label(Frame7, QStringLiteral("Date of Death"), 120, 330, 1380);
    dtpDOD = ui::make<QDateEdit>(Frame7, QStringLiteral("dtpDOD"), 1560, 300, 1920, 315);
    dtpDOD->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    dtpDOD->setCalendarPopup(true);
    label(Frame7, QStringLiteral("Time Of Death"), 120, 750, 1380);
    dtpTOD = ui::make<QTimeEdit>(Frame7, QStringLiteral("dtpTOD"), 1560, 720, 1920, 315);
    dtpTOD->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));
    // Being hidden is also the record that no death applies: dischargeValues sends a time of death
    // only while this frame is not hidden.
    Frame7->hide();

    auto* remarks = ui::make<QGroupBox>(tab, QStringLiteral("Frame3"), 120, 4860, 7320, 900);
    remarks->setTitle(QStringLiteral("Remarks / Reason of Transfer ( if Transferred )"));
    txtRemarks = ui::make<QLineEdit>(remarks, QStringLiteral("txtRemarks"), 120, 360, 7080, 375);

    const char* const captions[] = {"&Save", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        cmdOptions[size_t(i)] = ui::make<QPushButton>(this, ui::indexedName("cmdOptions", i), 4800 + i * 1500, 6360, 1380, 420);
        cmdOptions[size_t(i)]->setText(QLatin1String(captions[i]));
        // i is captured by value, so each button passes its own index after the loop has ended.
        connect(cmdOptions[size_t(i)], &QPushButton::clicked, this, ui::guarded([this, i] { cmdOptions_Click(i); }));
    }
    connect(cmbResult, &QComboBox::currentTextChanged, this, ui::guarded([this] { cmbResult_Change(); }));
    connect(cmbDisposition, &QComboBox::currentTextChanged, this, ui::guarded([this] { cmbDisposition_Change(); }));

    ui::runShowingErrors([this] { Form_Load(); });
}

void frmDischargeMenu::Form_Load() {
    session::State& s = session::state();
    // The opener's patient alone: its stay's admission fills both boxes and bounds the discharge date.
    txtAdmDate->setText(m_patient.AdmissionTime.toString(QStringLiteral("MM/dd/yyyy")));
    // The C locale keeps AM and PM in English whatever the workstation's language.
    txtADMTime->setText(QLocale::c().toString(m_patient.AdmissionTime.time(), QStringLiteral("hh:mm:ss AP")));
    // Has to come before ServerDateTime is read: the date limits and the proposed discharge and
    // death times all start from it, not from the workstation's clock.
    session::LoadServerDate();
    const QDate today = s.ServerDateTime.date();
    // qMin keeps the range in order when the admission lies after the server's date. Admitted on 2
    // May with the server at 1 May, the range is 1 May to 1 May, and DischargePatient then refuses
    // that date as earlier than the admission.
    dtpDCR[0]->setDateRange(qMin(m_patient.AdmissionTime.date(), today), today);
    dtpDCR[0]->setDate(today);
    dtpDOD->setDate(today);
    dtpTOD->setTime(s.ServerDateTime.time());
    LoadDischargeResults();
    LoadDisposition();
    setWindowTitle(QStringLiteral("Name: ") + m_patient.PatientName);
    dtpDCR[1]->setTime(s.ServerDateTime.time());
}

void frmDischargeMenu::LoadDischargeResults() { fillLists(cmbResult, cmbResultID, kResults, "Result", "ResultID"); }

void frmDischargeMenu::LoadDisposition() {
    fillLists(cmbDisposition, cmbDispositionID, kDispositions, "Disposition", "DispositionID");
}

// The code list follows the description list; a typed description has no code.
void frmDischargeMenu::cmbResult_Change() {
    // Position 2 in the descriptions selects position 2 in the codes, which is why fillLists has
    // to add to both in the same loop. Where two rows share a description, findText gives the
    // first one, and so its code.
    cmbResultID->setCurrentIndex(listPosition(cmbResult));
    // Emptied when nothing matches, so the code of a former choice does not linger.
    txtResultID->setText(cmbResultID->currentIndex() < 0 ? QString() : cmbResultID->currentText());
    showExpiredDetails();
}

void frmDischargeMenu::cmbDisposition_Change() {
    cmbDispositionID->setCurrentIndex(listPosition(cmbDisposition));
    txtDispositionID->setText(cmbDispositionID->currentIndex() < 0 ? QString() : cmbDispositionID->currentText());
    showExpiredDetails();
}

void frmDischargeMenu::showExpiredDetails() {
    // Compares whole texts with case, so these words have to agree with the descriptions in the
    // tables: an entry reading "died" would not show the frame. Either list is enough to show it.
    const bool died = cmbResult->currentText() == QLatin1String("Died") || cmbResult->currentText() == QLatin1String("Expired")
                      || cmbDisposition->currentText() == QLatin1String("Died")
                      || cmbDisposition->currentText() == QLatin1String("Expired");
    // Hiding the frame leaves its date and time as they were, but they are no longer sent.
    Frame7->setVisible(died);
}

bool frmDischargeMenu::Check_Dcr(const QDate& dcr) const {
    return dcr >= m_patient.AdmissionTime.date() && dcr <= session::state().ServerDateTime.date();
}

void frmDischargeMenu::cmdOptions_Click(int index) {
    if (index == 1) {
        reject();
        return;
    }
    if (index == 0)
        DischargePatient();
}

// Only shows the message and gives false; it does not stop the caller, so each use in
// DischargePatient is followed by its own return.
bool frmDischargeMenu::refuse(const QString& text) {
    ui::MsgBox(text, ui::IconWarning, QStringLiteral("Message"));
    return false;
}

// The order matters: a try still in doubt is settled first, then pending requests, the dates, the
// two required choices and the time are checked, and only then is the nurse asked to confirm and
// validate. Each refusal on the way leaves the window open with its typing.
void frmDischargeMenu::DischargePatient() {
    if (m_save->unknownYet()) return;
    if (!ui::heldDatesTaken(this, QStringLiteral("Message"))) return;
    session::State& s = session::state();
    const QString idNum = m_patient.IdNum;
    try {
        // One returned row is enough to block the discharge. An error here also stops it, so a
        // failed lookup is not taken as having no requests.
        if (!session::db().call(kPendingRequests, {idNum}).Eof()) {
            refuse(QStringLiteral("Patient Has Pending Request(s)! Can't Discharge this Patient..."));
            return;
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("Error While Discharging Patient  ") + e.message(), ui::OkOnly);
        return;
    }
    const QDate dischargeDate = dtpDCR[0]->date();
    // Dates alone are compared, so a discharge on the day of admission passes.
    if (m_patient.AdmissionTime.date() > dischargeDate) {
        refuse(QStringLiteral("Patient cannot be Discharged before their Admission Date."));
        return;
    }
    // Only an entry of the lists passes: a typed text has no code to send.
    const int result = listPosition(cmbResult);
    if (result < 0) {
        refuse(QStringLiteral("Result is Required."));
        return;
    }
    const int disposition = listPosition(cmbDisposition);
    if (disposition < 0) {
        refuse(QStringLiteral("Disposition is Required."));
        return;
    }
    // A discharge is recorded once it has happened: a time still to come is a mistyped one.
    const QDateTime discharged(dischargeDate, dtpDCR[1]->time());
    // Asked again instead of using the time Form_Load took, since the window may have been open
    // for a while. Opened at 10:00 and saved at 10:20, a discharge typed as 10:15 is accepted.
    const QDateTime now = session::db().now();
    if (discharged > now) {
        refuse(QStringLiteral("Discharge Time must not be later than the time now, %1.")
                   .arg(QLocale::c().toString(now.time(), QStringLiteral("hh:mm:ss AP"))));
        dtpDCR[1]->setFocus();
        return;
    }
    // Any answer but Yes gives up the window, not just this save; reject() goes through done,
    // which can still ask about the typing.
    if (ui::MsgBox(QStringLiteral("The Patient is about to be discharged. Do you want to proceed?"),
                   ui::YesNo + ui::IconCritical, QStringLiteral("WARNING"))
        != ui::AnswerYes) {
        reject();
        return;
    }
    {
        frmUserValidation validation(this);
        validation.exec();
    }
    if (!s.UserValidated)
        return;

    const QString user = s.ValidatedUserID.trimmed();
    // One snapshot serves both the write and the record m_save holds of the try, so a later
    // comparison is against what was really sent. It uses the moment already checked above.
    const discharge::DischargeTry sent = dischargeValues(discharged, user);
    try {
        // The acting user is the one who validated: a discharge is the nurses' work,
        // her right read by the save with the stay.
        discharge::DischargeSaved saved = discharge::DischargeSaved::Discharged;
        // A false result returns before m_stored is reset, so a discharge that storedSince has
        // just recorded there is still known to the next Save.
        if (!m_save->run(user,
                         [&] {
                             // With m_stored set, the earlier values go along with the new ones,
                             // so the change can be refused with ChangedElsewhere if the discharge
                             // no longer matches them. Otherwise a new discharge is written. The
                             // outcome leaves the lambda through saved, captured by reference.
                             saved = m_stored ? discharge::changeDischarge(session::db(), m_patient, sent.values(),
                                                                           discharged, s.ValidatedUserID, m_stored->values())
                                              : discharge::saveDischarge(session::db(), m_patient, sent.values(),
                                                                         discharged, s.ValidatedUserID);
                         },
                         sent))
            return;
        m_stored.reset();
        // A missing right and a stay already discharged come back as values, not as errors, so
        // they need their own tests before the success message.
        if (saved == discharge::DischargeSaved::NoRight) {
            session::ShowNoRightMessage();
            return;
        }
        if (saved == discharge::DischargeSaved::AlreadyDischarged) {
            // Another window discharged the stay since this one opened: that discharge stands.
            ui::MsgBox(QStringLiteral("Patient is already Discharge."), ui::IconInformation, QStringLiteral("Message"));
            return;
        }
    } catch (const session::ChangedElsewhere& e) {
        // That discharge is no longer as the stored save left it: what is typed stays,
        // for a discharge of its own, should the stay be open again.
        m_stored.reset();
        // Both memories have to go together: with m_stored empty the next Save takes the
        // saveDischarge path, and m_save no longer holds the old try to compare with.
        m_save->forgetHeld();
        ui::MsgBox(e.message(), ui::IconWarning);
        return;
    } catch (const db::Error& e) {
        // m_stored is left alone here, so trying again after a database error still changes the
        // stored discharge if there was one.
        ui::MsgBox(ui::saveRefusal(QStringLiteral("Error While Discharging Patient  "), e), ui::OkOnly);
        return;
    }
    ui::MsgBox(QStringLiteral("Patient Successfully Discharged !"), ui::IconInformation, QStringLiteral("Message"));
    // The discharge is already stored, so the list is only refreshed. Either the main window or
    // the patient list may be absent, and a failing refresh is handled on its own so that the
    // window still closes.
    if (QWidget* main = session::mainWindow())
        if (auto* list = main->findChild<frmHemoPatients*>())
            ui::runShowingErrors([list] { list->Load_Patient(); });
    accept();
}

// The stay's discharge is stored as that try sent it: the window stays with the
// changes, named, and its next save changes that discharge, never writes a second.
session::WindowSave::StoredSince frmDischargeMenu::storedSince(const discharge::DischargeTry& sent) {
    // This assignment is what turns the next Save into a change of the stored discharge.
    m_stored = sent;
    // Nobody has been validated for the boxes as they stand now, so the earlier user fills the
    // place; triedOf does not read it.
    const session::Tried now =
        discharge::triedOf(dischargeValues(QDateTime(dtpDCR[0]->date(), dtpDCR[1]->time()), sent.user));
    const session::Matched m = session::match(m_save->held(), now);
    const QString stored = QStringLiteral("the discharge of %1").arg(m_patient.IdNum.trimmed());
    if (m.headerChanged.isEmpty()) return {stored, {}};
    return {stored, session::changesSaid(m_save->held().header(), now.header, m.headerChanged) +
                        QStringLiteral(", which Save changes on that discharge")};
}

// The discharge as the save sends it.
discharge::DischargeTry frmDischargeMenu::dischargeValues(const QDateTime& discharged, const QString& user) const {
    discharge::DischargeTry t;
    // With no manner chosen, both the code and its name stay empty; nothing in DischargePatient
    // requires one.
    for (int i = 0; i < 6; ++i)
        if (OptMDischarge[size_t(i)]->isChecked()) {
            t.mannerCode = QString::number(i + 1);
            // Keeps the keyboard accelerator mark out of the words shown to the nurse.
            t.manner = OptMDischarge[size_t(i)]->text().remove(QLatin1Char('&'));
            break;
        }
    t.hospNum = m_patient.HospNum;
    t.idNum = m_patient.IdNum;
    t.admitted = m_patient.AdmissionTime;
    // For other client codes hemoNum stays unset, which shortens the list that values() builds.
    if (session::state().ClientCode == QLatin1String("PKWDT"))
        t.hemoNum = m_patient.HemoNum;   // the stay's own registration
    t.discharged = discharged;
    t.user = user;
    // Looked up again here because storedSince calls this without the checks of DischargePatient.
    // When nothing matches, the position is -1, itemText gives an empty text for it, and both code
    // and name come out empty.
    const int result = listPosition(cmbResult), disposition = listPosition(cmbDisposition);
    t.resultId = cmbResultID->itemText(result);
    t.dispositionId = cmbDispositionID->itemText(disposition);
    t.result = result < 0 ? QString() : cmbResult->itemText(result);
    t.disposition = disposition < 0 ? QString() : cmbDisposition->itemText(disposition);
    t.remarks = txtRemarks->text();
    t.transfer = txtTransferID->text();
    // isHidden tells whether the frame itself was hidden. isVisible would also be false while its
    // tab or window is not on screen, and a time of death would then be lost.
    if (!Frame7->isHidden()) t.died = QDateTime(dtpDOD->date(), dtpTOD->time());
    return t;
}

namespace discharge {

// The order is positional and has to agree with what saveDischarge and changeDischarge expect.
// There are 11 values, or 12 with hemoNum, which goes fourth and moves the discharge moment from
// fourth to fifth place.
QVariantList DischargeTry::values() const {
    QVariantList v{hospNum, idNum, admitted};
    if (hemoNum) v << *hemoNum;
    // A missing time of death still takes the last place, as a null, so the length depends on
    // hemoNum alone.
    v << discharged << user << resultId << dispositionId << mannerCode << remarks << transfer
      << (died.isValid() ? QVariant(died) : QVariant());
    return v;
}

// Lists only what the nurse can change in the window; patient, admission and user are left out.
// The names here also appear in the message about changes, so they are worded for reading.
session::Tried triedOf(const DischargeTry& sent) {
    // Written to the minute: 10:15:05 and 10:15:40 both read 10:15 AM. An unset moment gives an
    // empty text, as for a patient who did not die.
    const auto when = [](const QDateTime& t) {
        return t.isValid() ? QLocale::c().toString(t, QStringLiteral("MM/dd/yyyy hh:mm AP")) : QString();
    };
    return {{{QStringLiteral("the discharge date and time"), when(sent.discharged)},
             {QStringLiteral("the result"), sent.result},
             {QStringLiteral("the disposition"), sent.disposition},
             {QStringLiteral("the manner of discharge"), sent.manner},
             {QStringLiteral("the remarks"), sent.remarks},
             {QStringLiteral("the transfer"), sent.transfer},
             {QStringLiteral("the date and time of death"), when(sent.died)}},
            {}};
}

} // namespace discharge

// Closed by its button or the title bar, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmDischargeMenu::done(int result) {
    // Both Cancel and a declined confirmation reach this through reject(), so a No to mayClose
    // brings the nurse back to the typed discharge.
    if (m_save->mayClose(result, QStringLiteral("The discharge typed is not saved"))) QDialog::done(result);
}

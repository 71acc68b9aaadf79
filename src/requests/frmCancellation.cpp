/*
 * Shows one charged request with its patient and, on confirmation by a validated user, cancels it
 * and reverses its charge. Form_Load reads the request and keeps its patient type, revenue, item
 * and quantity in members, since cmdSave_Click needs them for the reversal. The patient type
 * decides which reversal is run, and m_loaded guards against cancelling a request that was not
 * read. Closing by any route passes through done, which may ask before the entry is abandoned.
 */
#include "frmCancellation.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Money.h"
#include "platform/text/Val.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "platform/ui/CloseBox.h"
#include "session/CommandStrings.h"
#include "session/Session.h"
#include "session/UserRights.h"
#include "session/frmUserValidation.h"

namespace requests {

namespace {

// Makes a caption and, 1320 twips to its right, a read-only box: a left of 120 puts the box at
// 1440. The user cannot edit these boxes, which matters because cmdSave_Click reads the slip,
// numbers, room and amount back from them.
QLineEdit* box(QWidget* parent, const char* name, const char* caption, int left, int top, int width) {
    ui::make<QLabel>(parent, QStringLiteral("lbl") + QLatin1String(name), left, top + 30, 1300, 255)
        ->setText(QLatin1String(caption));
    auto* b = ui::make<QLineEdit>(parent, QLatin1String(name), left + 1320, top, width, 315);
    b->setReadOnly(true);
    return b;
}

// Runs a prepared call on the session's connection, the same source cmdSave_Click uses for its
// transaction.
db::Recordset run(const session::ProcedureCall& call) { return session::db().call(call.procedure, call.values); }

} // namespace

frmCancellation::frmCancellation(const QString& requestNum, QWidget* parent) : QDialog(parent), m_requestNum(requestNum) {
    setObjectName(QStringLiteral("frmCancellation"));
    setWindowTitle(QStringLiteral("Request Cancellation Entry"));
    ui::withoutCloseBox(this);
    setFixedSize(ui::twips(9000), ui::twips(5700));
    auto* adm = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 120, 8760, 1500);
    adm->setTitle(QStringLiteral("Admission Information"));
    txtAdmNo = box(adm, "txtAdmNo", "Admission No.", 120, 300, 1500);
    txtHospNo = box(adm, "txtHospNo", "Hospital No.", 120, 720, 1500);
    txtRoomNo = box(adm, "txtRoomNo", "Room No.", 4400, 300, 1500);
    auto* name = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 1680, 8760, 1500);
    name->setTitle(QStringLiteral("Patient's Name"));
    txtSname = box(name, "txtSname", "Last Name ", 120, 300, 2400);
    txtFname = box(name, "txtFname", "First Name  ", 120, 720, 2400);
    txtMname = box(name, "txtMname", "Middle Name ", 4400, 300, 2400);
    auto* exam = ui::make<QGroupBox>(this, QStringLiteral("Frame3"), 120, 3240, 8760, 1500);
    exam->setTitle(QStringLiteral("Examination"));
    txtRefNum = box(exam, "txtRefNum", "Charge Slip:", 120, 300, 1800);
    txtExam = box(exam, "txtExam", "Exam:", 120, 720, 5600);
    txtAmount = box(exam, "txtAmount", "Amount:", 4400, 300, 1500);
    cmdSave = ui::make<QPushButton>(this, QStringLiteral("cmdSave"), 5880, 4920, 1600, 495);
    cmdSave->setText(QStringLiteral("&Cancel Request"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 7560, 4920, 1320, 495);
    cmdClose->setText(QStringLiteral("Close"));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded([this] { cmdSave_Click(); }));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    Form_Load();
}

void frmCancellation::Form_Load() {
    try {
        const db::Recordset rs = run(session::SqlLoadRequest(m_requestNum));
        if (!rs.Eof()) {
            m_loaded = true;
            m_patientType = rs.text("PatientType");
            m_revenueID = rs.text("RevenueID");
            m_itemID = rs.text("ItemID");
            m_quantity = rs.text("Quantity");
            txtAdmNo->setText(rs.text("IdNum"));
            txtHospNo->setText(rs.text("HospNum"));
            txtRefNum->setText(rs.text("RefNum"));
            txtExam->setText(rs.text("Exam"));
            // The amount is shown with two decimals and no thousands separator, and this text is
            // what cmdSave_Click later negates.
            txtAmount->setText(text::Format(text::Money::fromDouble(rs.number("Amount")), QStringLiteral("0.00")));
            // A slip number starting with OR overrides the stored patient type with C, so the
            // cancellation takes the SqlCashUpdate branch instead of writing a negative charge.
            if (txtRefNum->text().left(2) == QLatin1String("OR")) m_patientType = QStringLiteral("C");
            const QString idNum = txtAdmNo->text().trimmed();
            session::State& s = session::state();
            // A numeric number is looked up as an admission. Any other goes to SqlOutMaster with
            // the patient type, which must therefore be settled before this point, and its room is
            // shown as OPD.
            if (text::IsNumeric(idNum)) {
                // The signed-in user's patient search reads the admission's patient and room.
                if (s.CurrentUser) {
                    LUMORA_User::clsPatientSearch& search = s.CurrentUser->lumoraclasses().clsPatientSearch;
                    if (search.ValidateAdmission(idNum)) {
                        txtSname->setText(search.Admission.Patient.LastName);
                        txtFname->setText(search.Admission.Patient.FirstName);
                        txtMname->setText(search.Admission.Patient.MiddleName);
                        txtRoomNo->setText(search.Admission.Room.RoomID);
                    }
                }
                // The request's own room fills in when there is no signed-in user, the admission
                // is not validated or its room is blank.
                if (txtRoomNo->text().isEmpty()) txtRoomNo->setText(rs.text("RoomID"));
            } else {
                const db::Recordset name = run(session::SqlOutMaster(m_patientType, idNum));
                if (!name.Eof()) {
                    txtSname->setText(name.text("LastName"));
                    txtFname->setText(name.text("FirstName"));
                    txtMname->setText(name.text("MiddleName"));
                }
                txtRoomNo->setText(QStringLiteral("OPD"));
            }
        }
    } catch (const db::Error& e) {
        ui::MsgBox(QStringLiteral("The request could not be read: ") + e.message(), ui::IconWarning);
    }
    // Nothing found: nothing to cancel.
    cmdSave->setEnabled(m_loaded);
}

bool frmCancellation::cmdSave_Click() {
    if (!m_loaded) return false;
    session::State& s = session::state();
    // Set before the validation window opens, because that window runs on the shared session
    // state; the reason is read back from CancelReason for the log entry below.
    s.ReasonRequired = true;
    frmUserValidation validation(this);
    validation.setFixedHeight(ui::twips(4020));
    validation.exec();
    // The window's return value is not used: the outcome is taken from the session state, and both
    // the flag and a user ID are needed to go on.
    if (!s.UserValidated || s.ValidatedUserID.isEmpty()) return false;
    // The right is checked for the user who has just been validated, who need not be the one
    // signed in.
    if (!session::LoadUserRights(s.ValidatedUserID).isCancelCharges) {
        ui::MsgBox(QStringLiteral("You don't have enough rights to perform this operation."), ui::IconInformation,
                   QStringLiteral("Information"));
        return false;
    }
    db::Connection& c = session::db();
    try {
        // The cancellation, the reversal and the log entry belong together. An error in any of
        // them jumps past the commit to the catch, which reports it and leaves the window open.
        db::Transaction tx(c);
        c.call(QStringLiteral("Hemodialysis..spKidney_CancelRequest"), {m_requestNum, s.ValidatedUserID});
        if (m_patientType != QLatin1String("C")) {
            // The reversal is a charge with the opposite sign: a box showing 350.00 is sent as
            // -350.00, with the quantity as it was loaded.
            const text::Money amount = -text::Money::fromText(txtAmount->text());
            run(session::SqlSaveCharges(m_patientType, txtAdmNo->text(), txtHospNo->text(), txtRefNum->text(),
                                        m_revenueID, m_itemID, m_quantity, amount.toString(), QString(),
                                        txtRoomNo->text()));
        } else {
            // Type C writes no negative charge; the slip's entry for this revenue and item is
            // updated instead.
            run(session::SqlCashUpdate(txtRefNum->text(), m_revenueID, m_itemID, QString()));
        }
        c.call(QStringLiteral("Clinical_Area..spSaveUserLogs"),
               {QStringLiteral("HD"), s.ValidatedUserID,
                QStringLiteral("Cancel Request : %1 - %2 ").arg(txtRefNum->text().trimmed(), m_itemID) + s.CancelReason});
        tx.commit();
    } catch (const db::Error& e) {
        ui::MsgBox(ui::saveRefusal(QStringLiteral("The request was not cancelled: "), e), ui::IconWarning,
                   QStringLiteral("Message"));
        return false;
    }
    txtSname->clear();   // nothing left to abandon
    accept();
    return true;
}

// Both accept and reject arrive here. The question is asked only for a rejection while a last name
// is shown and typedWorkDropped returns false; the tests run in that order, so the message box
// comes up last. Answering No returns without calling the base class, which keeps the window open.
void frmCancellation::done(int result) {
    if (result == QDialog::Rejected && !txtSname->text().isEmpty() && !ui::typedWorkDropped(this) &&
        ui::MsgBox(QStringLiteral("Abandon current entry?"), ui::YesNo + ui::IconQuestion) == ui::AnswerNo)
        return;
    QDialog::done(result);
}

} // namespace requests

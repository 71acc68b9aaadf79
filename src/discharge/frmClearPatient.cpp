/*
 * Shows one discharge notice in a fixed-size dialog and lets a validated user clear it with
 * remarks. The constructor builds the boxes, prepares the save and then calls Form_Load, which
 * reads the notice by admission number and decides from its clear date whether the window is open
 * for clearing or read-only. Save validates a user, then sends the admission number, the user and
 * the remarks in one transaction through m_save. When m_save reports an earlier try as stored, the
 * same Form_Load refills the window. Closing goes through done, where m_save may hold the window
 * open.
 */
#include "frmClearPatient.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Keys.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"

namespace {

constexpr auto kNotice = "Hemodialysis..spkidney_LoadDischargeNoticePatient";
constexpr auto kClear = "Hemodialysis..spKidney_ClearPatientForDischarge";

// Gives an empty text when toDateAndTime reports failure, so the box stays blank instead of
// showing an unset date and time.
QString dateTimeText(const db::Recordset& rs, const char* column) {
    QDate date;
    QTime time;
    return db::toDateAndTime(rs.Fields(QLatin1String(column)), date, time) ? text::GeneralDate(date, time) : QString();
}

} // namespace

frmClearPatient::frmClearPatient(const QString& idNum, QWidget* parent) : QDialog(parent), IdNum(idNum) {
    setObjectName(QStringLiteral("frmClearPatient"));
    ui::keepOpenOnEscape(this);   // Escape drops nothing typed: the window closes by its own buttons
    setWindowTitle(QStringLiteral("Clear Patient"));
    // Positions are in twips, 1440 to the inch. The frames stack 60 apart: the first ends at 480 +
    // 1020 = 1500 and the next starts at 1560. The last ends at 6360 and the buttons span 6480 to
    // 6900, so a taller frame means moving what lies below it and raising this 7020.
    setFixedSize(ui::twips(9360), ui::twips(7020));

    auto* heading = new QLabel(QStringLiteral("Clear Patient for Discharge"), this);
    heading->setGeometry(ui::twipsRect(120, 60, 9000, 375));
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 3);
    heading->setFont(bold);

    auto frame = [this](const char* name, const char* title, int left, int top, int width, int height) {
        auto* f = ui::make<QGroupBox>(this, QLatin1String(name), left, top, width, height);
        f->setTitle(QLatin1String(title));
        return f;
    };
    // The caption takes the 255 twips from top and the box the 315 below it: with top 300 the box
    // spans 555 to 870, inside a frame 1020 high. The offset stays even when no caption is made.
    // Boxes come out read-only, so one meant for typing has to be opened afterwards.
    auto box = [](QWidget* parent, const char* name, const char* caption, int left, int top, int width) {
        if (*caption) {
            auto* l = new QLabel(QLatin1String(caption), parent);
            l->setGeometry(ui::twipsRect(left, top, width, 255));
        }
        auto* b = ui::make<QLineEdit>(parent, QLatin1String(name), left, top + 255, width, 315);
        b->setReadOnly(true);
        return b;
    };
    auto* hospital = frame("Frame1", "Hospital Information", 120, 480, 9120, 1020);
    txtHospNo = box(hospital, "txtHospNo", "Hospital No.", 120, 300, 1500);
    txtAdmNo = box(hospital, "txtAdmNo", "Admission No.", 1740, 300, 1500);
    txtAdmDate = box(hospital, "txtAdmDate", "Admission Date", 3360, 300, 2100);
    txtRoomNo = box(hospital, "txtRoomNo", "Room No.", 5580, 300, 1000);
    txtDoctor = box(hospital, "txtDoctor", "Attending Doctor", 6700, 300, 2300);

    auto* name = frame("Frame2", "Patient's Name", 120, 1560, 9120, 720);
    txtSname = box(name, "txtSname", "", 120, 60, 2900);
    txtFname = box(name, "txtFname", "", 3120, 60, 2900);
    txtMname = box(name, "txtMname", "", 6120, 60, 2880);
    txtSname->setReadOnly(false);   // typed in freely; nothing reads it back
    ui::setNotWork(txtSname);

    auto* notice = frame("Frame3", "Notice Information", 120, 2340, 9120, 1980);
    txtNoticeDate = box(notice, "txtNoticeDate", "Notice Date", 120, 300, 2400);
    txtOrderDate = box(notice, "txtOrderDate", "Order Date", 2640, 300, 2400);
    txtDischargeNurse = box(notice, "txtDischargeNurse", "Discharge Nurse", 5160, 300, 3840);
    auto* remarksLabel = new QLabel(QStringLiteral("Remarks"), notice);
    remarksLabel->setGeometry(ui::twipsRect(120, 960, 1000, 255));
    txtRemarks = ui::make<QPlainTextEdit>(notice, QStringLiteral("txtRemarks"), 120, 1215, 8880, 660);
    txtRemarks->setReadOnly(true);

    auto* clearing = frame("Frame4", "Clearing Information", 120, 4380, 9120, 1980);
    txtClearDate = box(clearing, "txtClearDate", "Cleared Date:", 120, 300, 2400);
    txtClearedBy = box(clearing, "txtClearedBy", "Cleared by:", 2640, 300, 6360);
    auto* clearLabel = new QLabel(QStringLiteral("Remarks"), clearing);
    clearLabel->setGeometry(ui::twipsRect(120, 960, 1000, 255));
    txtClearRemarks = ui::make<QPlainTextEdit>(clearing, QStringLiteral("txtClearRemarks"), 120, 1215, 8880, 660);
    txtClearRemarks->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    cmdSave = ui::make<QPushButton>(this, QStringLiteral("cmdSave"), 6360, 6480, 1335, 420);
    cmdSave->setText(QStringLiteral("&Save"));
    cmdIgnore = ui::make<QPushButton>(this, QStringLiteral("cmdIgnore"), 7800, 6480, 1335, 420);
    cmdIgnore->setText(QStringLiteral("&Ignore"));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmClearPatient::cmdSave_Click));
    connect(cmdIgnore, &QPushButton::clicked, this, ui::guarded(this, &frmClearPatient::cmdIgnore_Click));

    // A try sends the clearing's remarks.
    m_save = new session::SaveOf<QString>(this, QStringLiteral("the clearing"));
    // Found stored after its remarks were changed: the notice shows the clearing as stored.
    m_save->setStoredSince([this](const QString&, const QString&) {
        // The reload finds the clearing stored, puts the stored remarks over the typed ones and
        // leaves Save disabled, so the notice is not cleared a second time from here.
        ui::runShowingErrors([this] { Form_Load(); });
        ui::forgetTypedWork(this);
        // The second text is for changes still waiting to be saved; it is empty because the reload
        // has replaced them.
        return session::WindowSave::StoredSince{QStringLiteral("the clearing for discharge, its remarks as typed then"),
                                                QString()};
    });
    ui::runShowingErrors([this] { Form_Load(); });
    // The caret opens in the box the nurse types in: the clearing's remarks, or, on a
    // notice already cleared, the name (the one box left open).
    (txtClearRemarks->isReadOnly() ? static_cast<QWidget*>(txtSname) : txtClearRemarks)->setFocus();
}

void frmClearPatient::Form_Load() {
    // Nothing to clear until an open notice is shown.
    cmdSave->setEnabled(false);
    // Save is already off at this point, so a failing call or an empty answer leaves a window that
    // cannot clear anything.
    const db::Recordset rs = session::db().call(kNotice, {IdNum});
    if (rs.Eof())
        return;
    // Pairs each box with its column. txtAdmNo matters beyond display: the save sends its text as
    // the admission number, so it has to stay read-only and filled from the notice.
    const struct { QLineEdit* box; const char* column; } kTexts[] = {
        {txtSname, "LastName"}, {txtFname, "FirstName"}, {txtMname, "MiddleName"}, {txtHospNo, "HospNum"},
        {txtAdmNo, "IdNum"}, {txtDoctor, "Doctor"}, {txtRoomNo, "RoomID"}, {txtDischargeNurse, "DischargeNurse"}};
    for (const auto& t : kTexts)
        t.box->setText(rs.text(QLatin1String(t.column)));
    txtAdmDate->setText(dateTimeText(rs, "AdmDate"));
    txtNoticeDate->setText(dateTimeText(rs, "noticedate"));
    txtOrderDate->setText(dateTimeText(rs, "OrderedDate"));
    txtRemarks->setPlainText(rs.text(QStringLiteral("Remarks")));

    // With no user stored, the box previews the signed-in one as "(code) name"; without a
    // CurrentUser only the code is known and the name part stays empty. This is display only: the
    // save sends the user validated at that moment, who may be someone else.
    if (rs.isNull(QStringLiteral("UserId"))) {
        const session::State& s = session::state();
        const QString code = s.CurrentUser ? s.CurrentUser->EmployeeCode() : s.SignedInEmployeeCode;
        const QString name = s.CurrentUser ? s.CurrentUser->EmployeeName() : QString();
        txtClearedBy->setText(QStringLiteral("(") + code + QStringLiteral(") ") + name);
    } else {
        txtClearedBy->setText(rs.text(QStringLiteral("UserId")));
    }
    // The clear date alone decides between open and cleared; the user column above affects only
    // the text shown.
    if (rs.isNull(QStringLiteral("ClearDate"))) {
        txtClearDate->setText(QStringLiteral("For clearing"));
        txtClearRemarks->clear();
        txtClearRemarks->setReadOnly(false);
        cmdSave->setEnabled(true);
    } else {
        txtClearDate->setText(dateTimeText(rs, "ClearDate"));
        txtClearRemarks->setPlainText(rs.text(QStringLiteral("ClearRemarks")));
        txtClearRemarks->setReadOnly(true);
        // Only the caption changes: the button still rejects the dialog.
        cmdIgnore->setText(QStringLiteral("&Close"));
    }
}

void frmClearPatient::cmdSave_Click() { ClearPatientForDischarge(); }

void frmClearPatient::ClearPatientForDischarge() {
    session::State& s = session::state();
    // Over a clearing in doubt the server is asked first: while it cannot say, nothing is asked.
    if (m_save->unknownYet()) return;
    {
        // The outcome is read from the session state, not from exec(). The block destroys the
        // dialog before the save starts.
        frmUserValidation validation(this);
        validation.exec();
    }
    // Without a validated user nothing is sent, and the window stays open with the remarks as
    // typed.
    if (!s.UserValidated)
        return;
    setCursor(Qt::WaitCursor);
    bool same = true;
    try {
        // Read once, so that the text written and the text handed to m_save for this try are the
        // same.
        const QString remarks = txtClearRemarks->toPlainText();
        same = m_save->run(
            s.ValidatedUserID,
            [this, &s, &remarks] {
                db::Connection& c = session::db();
                // The commit is reached only when the call did not throw; an error skips it.
                db::Transaction tx(c);
                // The remarks are kept as typed.
                c.call(kClear, {txtAdmNo->text(), s.ValidatedUserID.trimmed(), remarks});
                tx.commit();
            },
            remarks);
    } catch (const db::Error& e) {
        // The wait cursor goes first, or it would stay while the message waits for an answer. The
        // window remains open with its remarks and Save enabled, so the nurse can try again.
        unsetCursor();
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    unsetCursor();
    if (!same) return;   // stored as typed before: told, and shown so
    ui::MsgBox(QStringLiteral("Patient has been cleared for discharge."), ui::IconInformation);
    accept();
}

// Closed by its button or the title bar, the window first names what was typed and
// not saved; No keeps it open with the typing. A save closes without asking.
void frmClearPatient::done(int result) {
    // In Qt accept, reject and the title bar's close all arrive here, so one test covers them.
    // When mayClose says no, the base done is not called and the dialog goes on running.
    if (m_save->mayClose(result, QStringLiteral("The clearing typed is not saved"))) QDialog::done(result);
}

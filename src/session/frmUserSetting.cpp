/*
 * Edits the fourteen rights of one employee as check boxes and stores them together with an audit
 * line. The employee search fills txtEmpID, and that box decides whose rights are loaded, compared
 * and saved. Form_Activate loads them when the dialog shows and after each search; cmdSave_Click
 * saves through m_save, reloads what was stored and reapplies the signed-in user's rights. The
 * boxes in m_rights and the members in kRightOf share one index, which loading, saving and
 * comparing all rely on. m_stored remembers an earlier try found to be stored, so that the next
 * save can notice a change made elsewhere.
 */
#include "frmUserSetting.h"

#include <QCheckBox>
#include <QDataStream>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/AuditTrail.h"
#include "session/Session.h"
#include "session/UserRights.h"
#include "session/WindowSave.h"
#include "session/frmUserSearching.h"

namespace {

// Takes the employee code first, then fourteen values of 1 or 0 in the order of kRightOf.
constexpr auto kSaveUserSetting = "Hemodialysis..sp_Hemo_SaveUserSetting";

// The rights in the order of the boxes, the order in which they are saved.
constexpr bool session::UserRights::*kRightOf[14] = {
    &session::UserRights::isRegister,        &session::UserRights::isCashAssessment,
    &session::UserRights::isNurseActivity,   &session::UserRights::isPostCharge,
    &session::UserRights::isCSRReqeust,      &session::UserRights::isPHRequest,
    &session::UserRights::isMaintenance,     &session::UserRights::isReports,
    &session::UserRights::isReceivableEntry, &session::UserRights::isRevokeRegister,
    &session::UserRights::isPatientLedger,   &session::UserRights::isCancelCharges,
    &session::UserRights::isEditRegister,    &session::UserRights::isAllowReturnPostMedicineSupplies,
};

} // namespace

frmUserSetting::frmUserSetting(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUserSetting"));
    setWindowTitle(QStringLiteral("  User Setting"));
    setModal(true);
    setFixedSize(ui::twips(6675), ui::twips(6180));

    Label1 = ui::make<QLabel>(this, QStringLiteral("Label1"), 240, 300, 1575, 255);
    Label1->setText(QStringLiteral("Search Employee "));
    txtSeach = ui::make<QLineEdit>(this, QStringLiteral("txtSeach"), 1860, 240, 3135, 375);
    ui::setNotWork(txtSeach);   // the employee searched for
    cmdSearch = ui::make<QPushButton>(this, QStringLiteral("cmdSearch"), 5115, 210, 1215, 435);
    cmdSearch->setText(QStringLiteral("Search"));
    cmdSearch->setAutoDefault(false);
    // Filled by the employee search, not typed.
    txtEmpID = ui::make<QLineEdit>(this, QStringLiteral("txtEmpID"), 240, 780, 1575, 375);
    txtEmpID->setReadOnly(true);
    txtEmpName = ui::make<QLineEdit>(this, QStringLiteral("txtEmpName"), 1860, 780, 4470, 375);
    txtEmpName->setReadOnly(true);

    vkFrame1 = ui::make<QGroupBox>(this, QStringLiteral("vkFrame1"), 240, 1320, 6090, 3960);
    vkFrame1->setTitle(QStringLiteral("Options"));
    // The rows must stand in the order of kRightOf, as the loop below puts row i into m_rights[i].
    // Row 4, for example, is chkCsr and goes with isCSRReqeust; swapping two rows here alone would
    // save one right as the other. The captions also serve as the names of the rights in the audit
    // line.
    const struct { QCheckBox** box; const char* name; const char* caption; } rights[14] = {
        {&chkRegister, "chkRegister", "Patient Register"},
        {&chkCashAssessment, "chkCashAssessment", "Cash Assessment"},
        {&chkNurseActivity, "chkNurseActivity", "Nursing Activity"},
        {&chkPostCharge, "chkPostCharge", "Post Charge"},
        {&chkCsr, "chkCsr", "CSR Request"},
        {&chkPh, "chkPh", "Pharmacy Request"},
        {&chkMaintenance, "chkMaintenance", "Maintenance"},
        {&chkReports, "chkReports", "Reports"},
        {&chkReceivable, "chkReceivable", "Receivable Entry"},
        {&chkRevokeRegister, "chkRevokeRegister", "Revoke Registration"},
        {&chkPatientLedger, "chkPatientLedger", "Patient Ledger"},
        {&chkCancelCharges, "chkCancelCharges", "Cancel Charges"},
        {&chkEditREgister, "chkEditREgister", "Edit Register"},
        {&chkReturnMedSup, "chkReturnMedSup", "Post Returned Medicines/Supplies"},
    };
    for (int i = 0; i < 14; ++i) {
        // Two columns of seven.
        const int left = i < 7 ? 240 : 3060;
        // Box 9 is the third of the right column: 9 % 7 = 2, so its top is 360 + 2 * 465 = 1290.
        // Box 6 ends the left column at 360 + 6 * 465 = 3150.
        const int top = 360 + (i % 7) * 465;
        auto* box = ui::make<QCheckBox>(vkFrame1, QLatin1String(rights[i].name), left, top, i < 7 ? 2700 : 2940, 375);
        box->setText(QLatin1String(rights[i].caption));
        *rights[i].box = box;
        m_rights[size_t(i)] = box;
    }
    // Disabling the frame disables the boxes in it. Form_Activate enables it together with Save
    // once an employee is chosen.
    vkFrame1->setEnabled(false);

    chkAll = ui::make<QCheckBox>(this, QStringLiteral("chkAll"), 240, 5430, 1815, 375);
    chkAll->setText(QStringLiteral("Select All"));
    cmdSave = ui::make<QPushButton>(this, QStringLiteral("cmdSave"), 3855, 5370, 1215, 495);
    cmdSave->setText(QStringLiteral("&Save"));
    cmdSave->setAutoDefault(false);
    cmdSave->setEnabled(false);
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 5115, 5370, 1215, 495);
    cmdClose->setText(QStringLiteral("&Close"));
    cmdClose->setAutoDefault(false);

    connect(txtSeach, &QLineEdit::returnPressed, this, ui::guarded(this, &frmUserSetting::txtSeach_KeyPress));
    connect(txtSeach, &QLineEdit::editingFinished, this, ui::guarded([this] { txtSeach->setText(txtSeach->text().trimmed()); }));
    connect(cmdSearch, &QPushButton::clicked, this, ui::guarded(this, &frmUserSetting::cmdSearch_Click));
    // Connected to clicked, which only a user's click sends. When ClearUserSetting unticks this
    // box by code, chkAll_Click does not run.
    connect(chkAll, &QCheckBox::clicked, this, ui::guarded(this, &frmUserSetting::chkAll_Click));
    connect(cmdSave, &QPushButton::clicked, this, ui::guarded(this, &frmUserSetting::cmdSave_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));

    setTabOrder(txtSeach, cmdSearch);
    setTabOrder(cmdSearch, chkRegister);
    // Starts at 1 because the first box was linked to the search button above; the last one,
    // chkReturnMedSup, leads on to Select All.
    for (size_t i = 1; i < m_rights.size(); ++i)
        setTabOrder(m_rights[i - 1], m_rights[i]);
    setTabOrder(chkReturnMedSup, chkAll);
    setTabOrder(chkAll, cmdSave);
    setTabOrder(cmdSave, cmdClose);

    // The work is one employee's rights: the boxes, and whose they are.
    m_save = new session::SaveOf<UserSettingTry>(this, QStringLiteral("the user settings"),
                                                 [this](const UserSettingTry& t) { return triedOf(t); });
    // The employee code goes in before the ticks, so the same ticks for another employee give
    // different bytes. The search text and Select All are left out, as they are not part of what
    // is saved.
    m_save->setWork([this] {
        QByteArray work;
        QDataStream out(&work, QIODevice::WriteOnly);
        out << txtEmpID->text();
        for (const QCheckBox* box : m_rights)
            out << box->isChecked();
        return work;
    });
    m_save->setStoredSince([this](const QString&, const UserSettingTry& sent) { return storedSince(sent); });
}

void frmUserSetting::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Loading then would overwrite ticks not yet saved.
    if (!event->spontaneous())
        ui::runHandler([this] { Form_Activate(); });
}

// On opening and again when the employee search closes: show the chosen
// employee's rights; they can be saved only once an employee is chosen.
void frmUserSetting::Form_Activate() {
    try {
        LoadUserSetting(txtEmpID->text());
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
    }
    const bool chosen = !txtEmpID->text().isEmpty();
    cmdSave->setEnabled(chosen);
    vkFrame1->setEnabled(chosen);
}

void frmUserSetting::txtSeach_KeyPress() { cmdSearch_Click(); }

void frmUserSetting::cmdSearch_Click() {
    txtSeach->setText(txtSeach->text().trimmed());
    {
        frmUserSearching search(*this);
        search.exec();
    }
    // Runs whatever exec() returned, since the choice is already in txtEmpID. A search closed
    // without a choice therefore also reads the current employee's rights again.
    Form_Activate();
}

void frmUserSetting::chkAll_Click() {
    for (QCheckBox* box : m_rights)
        box->setChecked(chkAll->isChecked());
}

// Clear first: an employee without a row must not show, and then be saved
// with, the boxes of the employee chosen before.
void frmUserSetting::LoadUserSetting(const QString& employeeCode) {
    clearRights();
    // If this throws, the boxes are already unticked and the caller shows the message.
    const session::UserRights rights = session::LoadUserRights(employeeCode);
    if (!rights.found)
        return;
    // kRightOf[i] is a pointer to a member, so rights.*kRightOf[i] reads the right that belongs to
    // box i.
    for (size_t i = 0; i < m_rights.size(); ++i)
        m_rights[i]->setChecked(rights.*kRightOf[i]);
}

void frmUserSetting::cmdSave_Click() {
    if (txtEmpID->text().isEmpty() || m_save->unknownYet())
        return;
    if (SaveUserSetting()) {
        ui::MsgBox(QStringLiteral("User Settings Successfully Saved! "), ui::IconInformation, QStringLiteral("Message"));
        // Leaves txtEmpID filled, which the reload below needs to know whose rights to show.
        ClearUserSetting();
        // Show what is stored now, so a second Save keeps these rights.
        try {
            LoadUserSetting(txtEmpID->text());
        } catch (const db::Error& e) {
            ui::MsgBox(e.message(), ui::IconCritical);
        }
        // A supervisor who changed their own rights sees the effect at once.
        try {
            // Has its own try, so a failed reload above does not keep the new rights from being
            // applied. The rights are save results by now, already committed.
            const auto& user = session::state().CurrentUser;
            session::ApplyUserRights(user ? user->EmployeeCode() : QString());
        } catch (const db::Error& e) {
            ui::MsgBox(e.message(), ui::IconCritical);
        }
    }
}

// Writes the boxes as the employee's rights, with an audit line naming the
// employee and the rights given and taken, in one transaction; a failure is
// shown, nothing is written and the boxes stay as they were.
bool frmUserSetting::SaveUserSetting() {
    const QString employee = txtEmpID->text();
    // Ends up with fifteen values: the code, then 1 or 0 for each box.
    db::Params values{employee};
    for (QCheckBox* box : m_rights)
        values << (box->isChecked() ? 1 : 0);
    const auto& user = session::state().CurrentUser;
    // Without a current user object, the code kept from the sign-in names the editor in the audit
    // line.
    const QString editor = user ? user->EmployeeCode() : session::state().SignedInEmployeeCode;
    try {
        UserSettingTry sent{employee, {}};
        for (const QCheckBox* box : m_rights) sent.rights << box->isChecked();
        const bool saved = m_save->run(editor, [&] {
            // The old rights are read inside the transaction that replaces them, so the audit line
            // compares against the row being overwritten. An exception before commit() leaves the
            // transaction uncommitted.
            db::Transaction tx(session::db());
            const session::UserRights before = session::LoadUserRights(employee);
            // The rights a stored try saved, changed or removed elsewhere since: refused in words.
            if (m_stored && m_stored->employee == employee && !m_save->inDoubt()) {
                // Starts from found, so a row deleted in the meantime counts as a change even when
                // the remembered rights were all unticked.
                bool same = before.found;
                for (size_t i = 0; same && i < m_rights.size(); ++i)
                    same = before.*kRightOf[i] == m_stored->rights.value(qsizetype(i));
                if (!same) throw session::ChangedElsewhere(QStringLiteral("The rights of employee %1").arg(employee));
            }
            QStringList given, taken;
            for (size_t i = 0; i < m_rights.size(); ++i) {
                const bool had = before.*kRightOf[i];
                const bool has = m_rights[i]->isChecked();
                // Only differences are listed. With Reports newly ticked for employee 1234 and
                // nothing else changed, the line reads "User Setting : 1234 given: Reports; taken:
                // none".
                if (had != has)
                    (has ? given : taken) << m_rights[i]->text();
            }
            session::db().call(QString::fromLatin1(kSaveUserSetting), values);
            session::db().noteSaveReference(employee);   // the employee's one row of rights
            const QString none = QStringLiteral("none");
            // Written before the commit, so that the rights and their audit line are stored
            // together or not at all.
            session::SaveAuditTrail_UserLogFile(
                QStringLiteral("HD"), editor,
                QStringLiteral("User Setting : %1 given: %2; taken: %3")
                    .arg(employee, given.isEmpty() ? none : given.join(QStringLiteral(", ")),
                         taken.isEmpty() ? none : taken.join(QStringLiteral(", "))));
            tx.commit();
        }, sent);
        // After a completed save the remembered try is out of date; kept, it could make the next
        // save look like a conflict.
        if (saved) m_stored.reset();
        return saved;
    } catch (const session::ChangedElsewhere& e) {
        // The boxes stay as typed; Save again saves them over the rights as they are now.
        m_stored.reset();
        // With m_stored emptied, the next Save skips the comparison that raised this.
        m_save->forgetHeld();
        ui::MsgBox(e.message(), ui::IconWarning);
        return false;
    } catch (const db::Error& e) {
        ui::MsgBox(e.message());
        return false;
    }
}

// The rights are one row per employee: the boxes stay as they are, and the next
// save changes that row; the words name the boxes changed since.
session::WindowSave::StoredSince frmUserSetting::storedSince(const UserSettingTry& sent) {
    const QString stored = QStringLiteral("the rights of employee %1").arg(sent.employee);
    // The stored try belongs to an employee no longer on screen. It is dropped, and the second
    // text names the employee whose rights the boxes show now.
    if (txtEmpID->text() != sent.employee) {
        m_stored.reset();
        return {stored, QStringLiteral("the rights of employee %1").arg(txtEmpID->text())};
    }
    // From here on, SaveUserSetting checks the row against this try before it overwrites it.
    m_stored = sent;
    UserSettingTry now{txtEmpID->text(), {}};
    for (const QCheckBox* box : m_rights) now.rights << box->isChecked();
    const session::Tried onScreen = triedOf(now);
    const session::Matched m = session::match(m_save->held(), onScreen);
    // An empty second text means that the boxes still match what was stored.
    if (m.headerChanged.isEmpty()) return {stored, {}};
    return {stored, session::changesSaid(m_save->held().header(), onScreen.header, m.headerChanged) +
                        QStringLiteral(", which Save changes on those rights")};
}

session::Tried frmUserSetting::triedOf(const UserSettingTry& sent) const {
    session::Tried t;
    // The employee is not among the fields, so a match covers the ticks alone; storedSince
    // compares the codes itself beforehand. text() returns a copy, so removing the ampersand
    // leaves the caption as it is. A value absent from the list reads as false, thus "not ticked".
    for (size_t i = 0; i < m_rights.size(); ++i)
        t.header << session::Field{QStringLiteral("the box %1").arg(m_rights[i]->text().remove(QLatin1Char('&'))),
                                   sent.rights.value(qsizetype(i)) ? QStringLiteral("ticked") : QStringLiteral("not ticked")};
    return t;
}

// Empties the search text, the name and the ticks, but not txtEmpID, so the employee stays chosen
// after a save.
void frmUserSetting::ClearUserSetting() {
    txtSeach->clear();
    txtEmpName->clear();
    clearRights();
    chkAll->setChecked(false);
}

// Shared by loading and clearing. Select All is left alone here; ClearUserSetting unticks it
// separately.
void frmUserSetting::clearRights() {
    for (QCheckBox* box : m_rights)
        box->setChecked(false);
}

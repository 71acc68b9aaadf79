#pragma once
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/db/Connection.h"

namespace session {

/// An employee's rights in the unit: the row of HEMODIALYSIS..tbHemoUserSetting.
/// A right holds only when its column holds 1; Null and any other value deny,
/// and an employee without a row has none.
struct UserRights {
    bool found = false;   ///< the employee has a row
    bool isRegister = false;
    bool isCashAssessment = false;
    bool isNurseActivity = false;
    bool isPostCharge = false;
    bool isCSRReqeust = false;
    bool isPHRequest = false;
    bool isMaintenance = false;
    bool isReports = false;
    bool isReceivableEntry = false;
    bool isRevokeRegister = false;
    bool isPatientLedger = false;
    bool isCancelCharges = false;
    bool isEditRegister = false;
    bool isAllowReturnPostMedicineSupplies = false;
};

/// The employee's rights, read afresh on every call.
UserRights LoadUserRights(const QString& employeeCode);
/// The read behind it, for a window that reads it with its other reads, and
/// the rights that read gave.
db::Statement UserRightsQuery(const QString& employeeCode);
UserRights userRightsOf(const db::Recordset& row);

/// True when the signed-in employee holds the right; otherwise the user is told
/// ("You don't have enough rights to perform this operation.") and it is false.
bool CheckSignedInRight(bool UserRights::*right);
/// The refusal of an action the user has no right to.
void ShowNoRightMessage();

/// Enables or disables the main window's rights-bound controls (cmdRegister,
/// cmdCash, cmdResultEntry, cmdPostCharge, cmdCSRRequest, cmdPharmacy, the
/// Maintenance items but Lock (the action group mnuMaintenanceItems), the menu
/// mnuReport, both ledger items mnuLedger and mnuMLedger, and the Results items
/// mnuResultEntry and mnuResultInquiry)
/// by the employee's rights, and shows the items mnuMachine and mnuSysUpdates only
/// with the maintenance right, mnuMonthTrans and mnuHemoPriceList only with the
/// reports right and mnuReceivableEntryList only with the receivable entry right. Finds the
/// top-level window named "frmMain"; without one it does nothing. A database error
/// reaches the caller and leaves the controls as they were.
void ApplyUserRights(const QString& employeeCode);
void ApplyUserRights(QWidget* mainWindow, const QString& employeeCode);
/// The same with the rights read already.
void ApplyUserRights(const UserRights& rights);
void ApplyUserRights(QWidget* mainWindow, const UserRights& rights);

/// The main window (the top-level window named "frmMain"); null when there is none.
QWidget* mainWindow();
/// Enables or disables every control of that name under the window: a widget, a
/// menu (its entry in the menu bar too), a menu item or a group of items.
void setEnabledByName(QWidget* window, const QString& name, bool enabled);

/// The working windows among the top-level windows given (those shown, or those the
/// lock screen hid): each of them and each MDI child shown in it, except the patient
/// list (frmHemoPatients) and the main window (frmMain).
QList<QPointer<QWidget>> PatientForms(const QList<QWidget*>& windows);
/// Closes every open window of the program, MDI children included, except the
/// patient list (frmHemoPatients) and the main window (frmMain).
void UnloadPatientForms();
/// The working windows shown now, and those the lock screen hides (PatientForms).
QList<QPointer<QWidget>> OpenPatientForms();
/// The captions of the windows among `windows` that hold typed work not saved, in
/// their order (a window's boxes take in the windows it owns: the owner is named).
QStringList WindowsWithTypedWork(const QList<QPointer<QWidget>>& windows);
/// The windows WindowsWithTypedWork names, each as the widget whose boxes hold its
/// work (an MDI child's own widget).
QList<QWidget*> WindowsHoldingTypedWork(const QList<QPointer<QWidget>>& windows);
/// Closes each window as its own exit closes it, its typed work given up (the user
/// agreed to lose it), and deletes it later; one shown modally is left to the code
/// that shows it. A failure of a window's closing step is shown and the others close.
void CloseGivingUpWork(const QList<QPointer<QWidget>>& windows);

/// Gives the window's title label lblHeader(0) a raised look with three offset
/// copies, lblHeader(1) to lblHeader(3). Throws std::logic_error when the window
/// has no lblHeader(0) or already has the copies.
void EmbossHeader(QWidget* window);

} // namespace session

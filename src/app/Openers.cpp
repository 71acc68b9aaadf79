/*
 * Opens the program's working windows on behalf of the main window, which serves as parent and
 * often supplies the patient's numbers from its own boxes. Most functions build a dialog on the
 * stack, fill it and run exec(), so they return only once it has closed and what it hands back
 * must be copied out first. The patient search and the receivable list live instead as sub windows
 * of the main window's MDI area. The workspace and the report range are shared instances, which
 * can carry values from one opening to the next. The workspace and the CF4 entry also depend on
 * the session state being filled beforehand.
 */
#include "Openers.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "app/frmMain.h"
#include "app/frmSystemUpdates.h"
#include "assessment/frmAssessStatus.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/frmCharge.h"
#include "charging/frmChargeSlipVerification.h"
#include "dialysis/frmBuildMachine.h"
#include "discharge/frmClearPatient.h"
#include "discharge/frmDischargeNotice.h"
#include "dialysis/frmHemoResultEntry.h"
#include "ledger/frmLedger.h"
#include "ledger/frmReceivableEntry.h"
#include "reports/frmReportRange.h"
#include "requests/frmCancelList.h"
#include "requests/frmCancellation.h"
#include "requests/frmPendingList.h"
#include "requests/frmPharmacyRequest.h"
#include "requests/frmRequestEntry.h"
#include "patients/frmPreviousPatient.h"
#include "patients/frmSearchPatient.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/UserRights.h"
#include "workspace/frmFinal.h"

namespace app {

// One instance, maximised inside the main window, without a close box of its own.
void showSearchPatient(frmMain& main) {
    // addSubWindow makes the sub window the parent of the search window. A parent of that type
    // therefore means it is already placed, and a further call only brings it forward.
    frmSearchPatient& search = frmSearchPatient::instance();
    auto* sub = qobject_cast<QMdiSubWindow*>(search.parentWidget());
    if (!sub) {
        sub = main.mdiArea->addSubWindow(&search, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // The search window is a child of the sub window, so closing the sub window deletes both.
        sub->setAttribute(Qt::WA_DeleteOnClose);
    }
    sub->showMaximized();
    main.mdiArea->setActiveSubWindow(sub);
}

void closeSearchPatient(frmMain&) { frmSearchPatient::unload(); }

void showCharge(frmMain& main, const QString& patientName, const QString& hospNum, const QString& idNum,
                bool outpatient) {
    // The constructor reads the main window's boxes, while the fields below take the caller's
    // arguments. They must be filled before exec(), which blocks until the window closes.
    frmCharge charge(main.txtPatInOut->text(), main.txtIDnum->text(), &main);
    charge.txtPxName->setText(patientName);
    charge.txtHospNum->setText(hospNum);
    charge.txtIDnum->setText(idNum);
    if (outpatient) charge.txtRoomid->setText(QStringLiteral("OPD"));
    charge.exec();
}

void showAssessmentEntry(frmMain& main) {
    frmAssessmentEntry entry(&main);
    entry.exec();
}

// The patient comes from the session's current numbers, not from the main window, so the caller
// must have set them.
void showFinal(frmMain&, bool modal) { frmFinal::instance().openForCurrentPatient(modal); }

void showCSREntry(frmMain& main) {
    // The hospital number goes first, then the admission's number; both are strings, so the
    // compiler would not notice a swap.
    requests::frmCSREntry entry({main.txtHospNum->text(), main.txtIDnum->text()}, &main);
    entry.exec();
}

void showPHEntry(frmMain& main) {
    requests::frmPHEntry entry({main.txtHospNum->text(), main.txtIDnum->text()}, &main);
    entry.exec();
}

void showCSRRequest(frmMain& main) {
    requests::frmCSRRequest menu({main.txtHospNum->text(), main.txtIDnum->text()}, &main);
    menu.exec();
}

void showPendingList(frmMain& main) {
    requests::frmPendingList pending(&main);
    pending.exec();
}

void OpenCancelList(frmMain& main) {
    requests::frmCancelList list(&main);
    list.exec();
    // Closed without a choice, the list leaves nothing to cancel, and ResultCode is not read.
    if (!list.Valid) return;
    // Allocated on the heap because it is shown without blocking and outlives this function. It is
    // deleted on closing, or with the main window as its parent.
    auto* cancellation = new requests::frmCancellation(list.ResultCode, &main);
    cancellation->setAttribute(Qt::WA_DeleteOnClose);
    cancellation->move(main.mapToGlobal(QPoint(0, 0)));
    cancellation->show();
}

void showLedger(frmMain& main, bool modal) { ledger::showLedger(&main, modal); }

void showReceivableEntry(frmMain& main) {
    // An open list is found by its type and restored, even from minimised. Once closed it is
    // deleted, so the next call builds a new one.
    for (QMdiSubWindow* sub : main.mdiArea->subWindowList())
        if (qobject_cast<ledger::frmReceivableEntry*>(sub->widget())) {
            sub->showNormal();
            main.mdiArea->setActiveSubWindow(sub);
            return;
        }
    auto* list = new ledger::frmReceivableEntry;
    QMdiSubWindow* sub = main.mdiArea->addSubWindow(list);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->show();
    // Placed after showing: the area places a new window itself when it first shows it.
    sub->move(ui::twips(1000), ui::twips(1000));
    main.mdiArea->setActiveSubWindow(sub);
}

void showHemoResultEntry(frmMain& main, bool inquiry) {
    frmHemoResultEntry picker(&main);
    if (inquiry) picker.layOutForInquiry();
    picker.exec();
}

void showReportRange(frmMain&, int reportType, const QString& whatReport, bool modal) {
    frmReportRange* range = frmReportRange::instance();
    // The instance is shared, so a null text leaves the WhatReport of an earlier opening in place;
    // an empty text that is not null replaces it.
    if (!whatReport.isNull())
        range->WhatReport = whatReport;
    range->setReportType(reportType);
    if (modal)
        range->exec();
    else
        range->show();
}

void showAssessStatus(frmMain& main) {
    frmAssessStatus status(&main);
    status.exec();
}

void showChargeSlipVerification(frmMain& main) {
    frmChargeSlipVerification verification(&main);
    verification.exec();
}

// The machine file is for users with the maintenance right, however it is reached.
void showBuildMachine(frmMain& main) {
    if (!session::CheckSignedInRight(&session::UserRights::isMaintenance)) return;
    frmBuildMachine machines(&main);
    machines.exec();
}

DischargeNoticeChoice showDischargeNotice(frmMain& main) {
    frmDischargeNotice notices(&main);
    notices.exec();
    // Copied out before the dialog is destroyed. IdNum is meant to be read only when Valid is
    // true.
    return {notices.Valid(), notices.IdNum()};
}

void showClearPatient(frmMain& main, const QString& idNum) {
    frmClearPatient clear(idNum, &main);
    clear.exec();
}

void showPreviousPatient(frmMain& main) {
    frmPreviousPatient previous(&main);
    previous.exec();
}

void showSystemUpdates(frmMain& main) {
    frmSystemUpdates updates(&main);
    updates.exec();
}

void showCF4Entry(frmMain& main, const QString& idNum, const QString& stationID, const QString& title) {
    session::State& s = session::state();
    if (!s.CurrentUser) return;
    // A reference, because the entry works on the user's own object, which outlives this call.
    // With nonmodal set, the window may still be open after the function returns.
    lumoraclasses::clsCF4& cf4 = s.CurrentUser->lumoraclasses().clsCF4;
    cf4.IdNum = idNum;
    cf4.StationID = stationID;
    cf4.Title = title;
    cf4.nonmodal = true;
    cf4.showEntry(&main);
}

} // namespace app

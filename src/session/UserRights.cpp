#include "UserRights.h"

#include <QAction>
#include <QDialog>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <stdexcept>

#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/frmStandBy.h"

namespace session {

namespace {

const QString kRights =
    QStringLiteral("select isRegister, isCashAssessment, isNurseActivity, isPostCharge, isCSRReqeust, isPHRequest, "
                   "isMaintenance, isReports, isReceivableEntry, isRevokeRegister, isPatientLedger, isCancelCharges, "
                   "isEditRegister, isAllowReturnPostMedicineSupplies "
                   "from HEMODIALYSIS..tbHemoUserSetting where ")
    + hospitaldb::employeeCodeIs(QStringLiteral("EmpID"));

// A right is granted only by a 1; Null, 0 and anything else deny it.
bool granted(const db::Recordset& rs, const char* column) {
    const QVariant& v = rs.Fields(QLatin1String(column));
    bool ok = false;
    return !v.isNull() && v.toDouble(&ok) == 1.0 && ok;
}

bool keptOpen(const QString& name) {
    return name == QLatin1String("frmHemoPatients") || name == QLatin1String("frmMain");
}

} // namespace

// Every control of that name under the window: a button or other widget, a menu
// (its entry in the menu bar too) or a menu item.
void setEnabledByName(QWidget* window, const QString& name, bool enabled) {
    for (QObject* o : window->findChildren<QObject*>(name)) {
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            menu->setEnabled(enabled);
            menu->menuAction()->setEnabled(enabled);
        } else if (auto* group = qobject_cast<QActionGroup*>(o)) {
            group->setEnabled(enabled);
        } else if (auto* widget = qobject_cast<QWidget*>(o)) {
            widget->setEnabled(enabled);
        } else if (auto* action = qobject_cast<QAction*>(o)) {
            action->setEnabled(enabled);
        }
    }
}

QWidget* mainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmMain"))
            return w;
    return nullptr;
}

UserRights LoadUserRights(const QString& employeeCode) { return userRightsOf(db().query(kRights, {employeeCode})); }

db::Statement UserRightsQuery(const QString& employeeCode) { return {kRights, {employeeCode}}; }

UserRights userRightsOf(const db::Recordset& rs) {
    UserRights r;
    if (rs.Eof())
        return r;
    // The employee code is the table's key; should it ever repeat, the first row counts.
    r.found = true;
    r.isRegister = granted(rs, "isRegister");
    r.isCashAssessment = granted(rs, "isCashAssessment");
    r.isNurseActivity = granted(rs, "isNurseActivity");
    r.isPostCharge = granted(rs, "isPostCharge");
    r.isCSRReqeust = granted(rs, "isCSRReqeust");
    r.isPHRequest = granted(rs, "isPHRequest");
    r.isMaintenance = granted(rs, "isMaintenance");
    r.isReports = granted(rs, "isReports");
    r.isReceivableEntry = granted(rs, "isReceivableEntry");
    r.isRevokeRegister = granted(rs, "isRevokeRegister");
    r.isPatientLedger = granted(rs, "isPatientLedger");
    r.isCancelCharges = granted(rs, "isCancelCharges");
    r.isEditRegister = granted(rs, "isEditRegister");
    r.isAllowReturnPostMedicineSupplies = granted(rs, "isAllowReturnPostMedicineSupplies");
    return r;
}

bool CheckSignedInRight(bool UserRights::*right) {
    if (LoadUserRights(state().SignedInEmployeeCode).*right)
        return true;
    ShowNoRightMessage();
    return false;
}

void ShowNoRightMessage() {
    ui::MsgBox(QStringLiteral("You don't have enough rights to perform this operation."), ui::IconInformation,
               QStringLiteral("Information"));
}

void ApplyUserRights(const QString& employeeCode) {
    if (QWidget* w = mainWindow())
        ApplyUserRights(w, employeeCode);
}

void ApplyUserRights(QWidget* window, const QString& employeeCode) {
    if (!window)
        return;
    // Read first: when the database fails, the controls keep their state.
    ApplyUserRights(window, LoadUserRights(employeeCode));
}

void ApplyUserRights(const UserRights& r) {
    if (QWidget* w = mainWindow())
        ApplyUserRights(w, r);
}

void ApplyUserRights(QWidget* window, const UserRights& r) {
    const struct { const char* control; bool enabled; } controls[] = {
        {"cmdRegister", r.isRegister},
        {"cmdCash", r.isCashAssessment},
        {"cmdResultEntry", r.isNurseActivity},
        {"cmdPostCharge", r.isPostCharge},
        {"cmdCSRRequest", r.isCSRReqeust},
        {"cmdPharmacy", r.isPHRequest},
        // The Maintenance menu itself opens for everyone: its Lock is for whoever signed in.
        {"mnuMaintenanceItems", r.isMaintenance},
        {"mnuChange", r.isMaintenance},   // the charge-slip tool is a maintenance task
        {"mnuReport", r.isReports},
        {"mnuLedger", r.isPatientLedger},
        {"mnuMLedger", r.isPatientLedger},   // the menu bar's door to the same ledger
        {"mnuNursePending", r.isPostCharge},
        {"mnuRequestCancel", r.isCancelCharges},
        {"mnuCSRMenu", r.isCSRReqeust},
        // A dialysis sheet is the nurses' record of a session: entry and inquiry
        // (which updates a stored sheet) are theirs, as the workspace is.
        {"mnuResultEntry", r.isNurseActivity},
        {"mnuResultInquiry", r.isNurseActivity},
    };
    for (const auto& c : controls)
        setEnabledByName(window, QLatin1String(c.control), c.enabled);
    // Items that are the only door to their window are shown and enabled with the
    // right: the machine file and the system updates (maintenance), the monthly
    // transaction report and the price list (reports), the class-rate receivable
    // entry and the receivable entry list.
    const struct { const char* item; bool granted; } doors[] = {
        {"mnuMachine", r.isMaintenance},
        {"mnuSysUpdates", r.isMaintenance},
        {"mnuMonthTrans", r.isReports},
        {"mnuHemoPriceList", r.isReports},
        {"mnuReceivableEntry", r.isReceivableEntry},
        {"mnuReceivableEntryList", r.isReceivableEntry},
    };
    for (const auto& d : doors)
        for (QAction* item : window->findChildren<QAction*>(QLatin1String(d.item))) {
            item->setVisible(d.granted);
            item->setEnabled(d.granted);
        }
}

QList<QPointer<QWidget>> PatientForms(const QList<QWidget*>& windows) {
    QList<QPointer<QWidget>> forms;
    for (QWidget* top : windows) {
        for (QMdiSubWindow* sub : top->findChildren<QMdiSubWindow*>()) {
            const QString inner = sub->widget() ? sub->widget()->objectName() : QString();
            if (sub->isVisibleTo(top) && !keptOpen(inner) && !keptOpen(sub->objectName()))
                forms << sub;
        }
    }
    for (QWidget* top : windows) {
        const Qt::WindowType type = top->windowType();
        if ((type != Qt::Window && type != Qt::Dialog) || qobject_cast<QMenu*>(top))
            continue;
        if (!keptOpen(top->objectName()))
            forms << top;
    }
    return forms;
}

void UnloadPatientForms() {
    QList<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            shown << top;
    // Gathered first: closing one window may delete others.
    for (const QPointer<QWidget>& w : PatientForms(shown))
        if (w)
            w->close();
}

QList<QPointer<QWidget>> OpenPatientForms() {
    QList<QWidget*> open;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            open << top;
    for (QWidget* hidden : frmStandBy::windowsHiddenNow())
        if (!open.contains(hidden))
            open << hidden;
    return PatientForms(open);
}

namespace {

// The window whose boxes hold the work: an MDI child's own widget, else the window.
QWidget* workWindow(QWidget* w) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->widget())
        return sub->widget();
    return w;
}

} // namespace

QList<QWidget*> WindowsHoldingTypedWork(const QList<QPointer<QWidget>>& windows) {
    QList<QWidget*> holding;
    for (const QPointer<QWidget>& w : windows)
        if (w && ui::holdsWorkNotSaved(workWindow(w)))
            holding << w;
    const auto owns = [](const QWidget* owner, const QWidget* w) {
        for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
            if (p == owner) return true;
        return false;
    };
    QList<QWidget*> named;
    for (QWidget* w : std::as_const(holding))
        if (std::none_of(holding.cbegin(), holding.cend(), [&](const QWidget* other) { return owns(w, other); }))
            named << workWindow(w);
    return named;
}

QStringList WindowsWithTypedWork(const QList<QPointer<QWidget>>& windows) {
    QStringList captions;
    for (const QWidget* w : WindowsHoldingTypedWork(windows))
        captions << ui::windowNamed(w);
    return captions;
}

void CloseGivingUpWork(const QList<QPointer<QWidget>>& windows) {
    for (const QPointer<QWidget>& w : windows) {
        if (!w)
            continue;
        // A window shown modally lives in the frame of the code that shows it, which
        // goes on when it closes and deletes it if it is its own.
        const bool modal = w->isModal() || workWindow(w)->isModal();
        ui::runShowingErrors([&w] {
            QWidget* work = workWindow(w);
            ui::dropTypedWork(work);
            if (auto* dialog = qobject_cast<QDialog*>(work))
                dialog->done(QDialog::Rejected);
            if (w)
                w->close();
        });
        if (w && !modal)
            w->deleteLater();
    }
}

void EmbossHeader(QWidget* window) {
    auto element = [window](int i) {
        return window ? window->findChild<QLabel*>(QStringLiteral("lblHeader(%1)").arg(i)) : nullptr;
    };
    QLabel* header = element(0);
    if (!header)
        throw std::logic_error("EmbossHeader: the window has no lblHeader(0)");
    for (int i = 1; i <= 3; ++i)
        if (element(i))
            throw std::logic_error(QStringLiteral("EmbossHeader: lblHeader(%1) already exists").arg(i).toStdString());

    const QPalette& palette = header->palette();
    const struct { int index; int offsetTwips; QColor colour; } copies[] = {
        {1, -10, palette.color(QPalette::Base)},          // window background
        {2, 10, ui::colourFromBgr(0xC0C0C0)},                   // light grey
        {3, 20, palette.color(QPalette::ButtonText)},     // button text
    };
    for (const auto& c : copies) {
        auto* label = new QLabel(header->parentWidget());
        label->setObjectName(QStringLiteral("lblHeader(%1)").arg(c.index));
        label->setText(header->text());
        label->setFont(header->font());
        label->setAlignment(header->alignment());
        label->setWordWrap(header->wordWrap());
        label->setAutoFillBackground(header->autoFillBackground());
        const int offset = ui::twips(c.offsetTwips);
        label->setGeometry(header->geometry().translated(offset, offset));
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, c.colour);
        label->setPalette(p);
        // The copies lie beneath the caption itself, which gives the raised look.
        label->stackUnder(header);
        label->setVisible(true);
    }
}

} // namespace session

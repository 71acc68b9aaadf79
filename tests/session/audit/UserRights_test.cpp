/*
 * Checks how an employee's row in tbHemoUserSetting turns into enabled and disabled controls on
 * the main window, and tests two window helpers: one closes patient forms, the other embosses a
 * header caption. The rights tests write a row, call ApplyUserRights and read each control's state
 * back. Controls are matched by object name, so the names in kGoverned and FakeMain must agree
 * with those the session code looks for. A changed row is picked up by the next ApplyUserRights
 * call, and the same window is often used for several calls in one test.
 */
#include "session/UserRights.h"

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/SessionDb.h"
#include "session/Session.h"

namespace {

// Each rights column and the main window control it governs.
const struct { const char* column; const char* control; } kGoverned[] = {
    {"isRegister", "cmdRegister"},       {"isCashAssessment", "cmdCash"},
    {"isNurseActivity", "cmdResultEntry"}, {"isPostCharge", "cmdPostCharge"},
    {"isCSRReqeust", "cmdCSRRequest"},   {"isPHRequest", "cmdPharmacy"},
    {"isMaintenance", "mnuMaintenanceItems"}, {"isReports", "mnuReport"},
    {"isPatientLedger", "mnuLedger"},
};

// A main window with just the rights-bound controls: six buttons, two menus in
// the menu bar and the ledger item of the File menu.
struct FakeMain {
    QMainWindow window;
    FakeMain() {
        window.setObjectName("frmMain");
        auto* central = new QWidget(&window);
        window.setCentralWidget(central);
        // cmdPatientList has no entry in kGoverned; it is there to show that a control without a
        // right is left alone.
        for (const char* name : {"cmdRegister", "cmdCash", "cmdResultEntry", "cmdPostCharge", "cmdCSRRequest",
                                 "cmdPharmacy", "cmdPatientList"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), central);
            b->setObjectName(name);
        }
        QMenu* file = window.menuBar()->addMenu("File");
        file->setObjectName("mnuFile");
        file->addAction("Patient's Ledger")->setObjectName("mnuLedger");
        window.menuBar()->addMenu("Re&ports")->setObjectName("mnuReport");
        QMenu* maintenance = window.menuBar()->addMenu("Maintenance");
        maintenance->setObjectName("mnuMaintenance");
        // Only Discharge Notice joins the group. Lock stays outside it, so disabling the group
        // greys the one item and leaves the other usable in the same menu.
        auto* items = new QActionGroup(&window);
        items->setObjectName("mnuMaintenanceItems");
        items->addAction(maintenance->addAction("Discharge Notice"))->setObjectName("mnuDischargeNotice");
        maintenance->addAction("Lock")->setObjectName("mnuLock");
    }

    // A menu counts as enabled only when its menu-bar entry is enabled too.
    bool enabled(const QString& name) {
        // Throws on an unknown name, so that a misspelt control fails the test and is not taken
        // for a disabled one.
        QObject* o = window.findChild<QObject*>(name);
        if (!o) throw std::runtime_error("no control " + name.toStdString());
        // A QMenu is also a QWidget, so it has to be caught before the last line, which would look
        // at the menu alone and miss its menu-bar entry. Actions and groups are not widgets and
        // need casts of their own.
        if (auto* m = qobject_cast<QMenu*>(o)) return m->isEnabled() && m->menuAction()->isEnabled();
        if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
        if (auto* g = qobject_cast<QActionGroup*>(o)) return g->isEnabled();
        return qobject_cast<QWidget*>(o)->isEnabled();
    }
};

struct UserRightsTest : ::testing::Test {
    testsupport::SessionDb db;
    // Built anew for each test, with its controls enabled as Qt creates them.
    FakeMain main;

    // A rights row whose named columns hold the given values; the others stay at their default 0.
    void rights(const QString& employee, const QList<QPair<QString, QVariant>>& values) {
        // Deleting first makes each call replace the employee's row, so rights granted in an
        // earlier round do not carry over. An empty list leaves a row with just the defaults.
        db.exec("delete from Hemodialysis..tbHemoUserSetting where EmpID = ?", {employee});
        db.exec("insert into Hemodialysis..tbHemoUserSetting (EmpID) values (?)", {employee});
        // A column name cannot be bound as a parameter, so it is joined into the statement; the
        // value and the employee are bound.
        for (const auto& [column, value] : values)
            db.exec("update Hemodialysis..tbHemoUserSetting set " + column + " = ? where EmpID = ?",
                    {value, employee});
    }
    // Sets the nine columns of kGoverned only; other rights in the row keep their default.
    void allRights(const QString& employee, int value) {
        QList<QPair<QString, QVariant>> v;
        for (const auto& g : kGoverned) v.append({g.column, value});
        rights(employee, v);
    }
};

TEST_F(UserRightsTest, NoRowDisablesAllNine) {
    // No row was written for 4040. The controls start out enabled, so each one found disabled
    // below was switched off by this call.
    session::ApplyUserRights(&main.window, "4040");
    for (const auto& g : kGoverned) {
        SCOPED_TRACE(g.control);
        EXPECT_FALSE(main.enabled(g.control));
    }
    EXPECT_TRUE(main.enabled("cmdPatientList")) << "controls without a right are left alone";
    // Whoever signed in may lock the workstation: the menu opens, its other items do not.
    EXPECT_TRUE(main.enabled("mnuMaintenance"));
    EXPECT_TRUE(main.enabled("mnuLock"));
    EXPECT_FALSE(main.enabled("mnuDischargeNotice"));
}

// Grants one right at a time and checks all nine controls, 81 checks in all. The window is kept
// between rounds, so the control granted in the round before must also be switched off again.
TEST_F(UserRightsTest, EachColumnGovernsItsOwnControl) {
    for (const auto& granted : kGoverned) {
        SCOPED_TRACE(granted.column);
        rights("1001", {{granted.column, 1}});
        session::ApplyUserRights(&main.window, "1001");
        // Comparing the control pointers is enough here, because both references walk the same
        // table.
        for (const auto& g : kGoverned)
            EXPECT_EQ(main.enabled(g.control), g.control == granted.control) << g.control;
    }
}

TEST_F(UserRightsTest, OnlyAOneEnables) {
    // Starts with everything enabled, so that a false below is a real change. After that only a
    // stored 1 may enable: 2, -1 and null count as no right, just as 0 does.
    allRights("1001", 1);
    session::ApplyUserRights(&main.window, "1001");
    const struct { const char* column; QVariant value; bool enabled; } cases[] = {
        {"isRegister", 1, true},
        {"isCashAssessment", 0, false},
        {"isNurseActivity", QVariant(QMetaType(QMetaType::Int)), false},   // Null
        {"isPostCharge", 2, false},
        {"isReports", QVariant(QMetaType(QMetaType::Int)), false},         // Null
        {"isPatientLedger", -1, false},
    };
    QList<QPair<QString, QVariant>> values;
    for (const auto& c : cases) values.append({c.column, c.value});
    rights("1001", values);
    session::ApplyUserRights(&main.window, "1001");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        for (const auto& g : kGoverned) {
            // The column names come from two different tables, so their text is compared and not
            // their pointers.
            if (QLatin1String(g.column) == QLatin1String(c.column)) {
                EXPECT_EQ(main.enabled(g.control), c.enabled);
            }
        }
    }
}

TEST_F(UserRightsTest, RemovedRightShowsAtOnceAndComesBack) {
    allRights("1001", 1);
    session::ApplyUserRights(&main.window, "1001");
    EXPECT_TRUE(main.enabled("cmdPostCharge"));

    // Changes the row only; the control follows when the next call reads the row again.
    db.exec("update Hemodialysis..tbHemoUserSetting set isPostCharge = 0 where EmpID = ?", {"1001"});
    session::ApplyUserRights(&main.window, "1001");
    EXPECT_FALSE(main.enabled("cmdPostCharge"));
    EXPECT_TRUE(main.enabled("cmdRegister"));
    EXPECT_TRUE(main.enabled("mnuReport"));

    db.exec("update Hemodialysis..tbHemoUserSetting set isPostCharge = 1 where EmpID = ?", {"1001"});
    session::ApplyUserRights(&main.window, "1001");
    EXPECT_TRUE(main.enabled("cmdPostCharge"));
}

TEST_F(UserRightsTest, FindsTheMainWindowByItsName) {
    rights("1002", {{"isReports", 1}});
    // This overload is given no window and has to find the one named frmMain itself.
    session::ApplyUserRights("1002");
    EXPECT_TRUE(main.enabled("mnuReport"));
    EXPECT_FALSE(main.enabled("cmdRegister"));

    main.window.setObjectName("someOtherWindow");
    // With this row mnuReport would be disabled if the window were still found, so its staying
    // enabled proves that nothing was touched.
    rights("1002", {});
    EXPECT_NO_THROW(session::ApplyUserRights("1002"));
    EXPECT_TRUE(main.enabled("mnuReport")) << "no window named frmMain: nothing changes";
}

TEST_F(UserRightsTest, DatabaseErrorLeavesTheControlsAsTheyWere) {
    allRights("1001", 1);
    session::ApplyUserRights(&main.window, "1001");
    db::Connection* connection = session::state().HemoConnection;
    // Without a connection the rights cannot be read. The call must throw before it changes a
    // control, or the window would be left half switched.
    session::state().HemoConnection = nullptr;
    EXPECT_THROW(session::ApplyUserRights(&main.window, "1001"), db::Error);
    // EXPECT_THROW lets the test go on after a failure, so the connection is put back either way.
    session::state().HemoConnection = connection;
    for (const auto& g : kGoverned) EXPECT_TRUE(main.enabled(g.control)) << g.control;
}

TEST_F(UserRightsTest, LoadUserRightsReadsEveryColumn) {
    using R = session::UserRights;
    // Pairs each column with the member it fills. Five of the fourteen have no control in
    // kGoverned: isReceivableEntry, isRevokeRegister, isCancelCharges, isEditRegister and
    // isAllowReturnPostMedicineSupplies. ApplyUserRights tests cannot cover those, so they are
    // checked here.
    const struct { const char* column; bool R::*member; } columns[] = {
        {"isRegister", &R::isRegister},
        {"isCashAssessment", &R::isCashAssessment},
        {"isNurseActivity", &R::isNurseActivity},
        {"isPostCharge", &R::isPostCharge},
        {"isCSRReqeust", &R::isCSRReqeust},
        {"isPHRequest", &R::isPHRequest},
        {"isMaintenance", &R::isMaintenance},
        {"isReports", &R::isReports},
        {"isReceivableEntry", &R::isReceivableEntry},
        {"isRevokeRegister", &R::isRevokeRegister},
        {"isPatientLedger", &R::isPatientLedger},
        {"isCancelCharges", &R::isCancelCharges},
        {"isEditRegister", &R::isEditRegister},
        {"isAllowReturnPostMedicineSupplies", &R::isAllowReturnPostMedicineSupplies},
    };
    // Without a row every right is false, the same as for a row of zeros; found is what tells the
    // two apart.
    const R none = session::LoadUserRights("1001");
    EXPECT_FALSE(none.found);
    for (const auto& c : columns) EXPECT_FALSE(none.*c.member) << c.column;

    for (const auto& granted : columns) {
        SCOPED_TRACE(granted.column);
        rights("1001", {{granted.column, 1}});
        const R r = session::LoadUserRights("1001");
        EXPECT_TRUE(r.found);
        // Member pointers are equal only for the same member, so a column read into the wrong
        // field fails twice: once where it is missing and once where it turns up.
        for (const auto& c : columns) EXPECT_EQ(r.*c.member, c.member == granted.member) << c.column;
    }
}

TEST_F(UserRightsTest, EmployeeCodeIsFoundInAnyCase) {
    rights("RN0123", {{"isReports", 1}});
    for (const char* typed : {"RN0123", "rn0123", "Rn0123"}) {
        SCOPED_TRACE(typed);
        const session::UserRights r = session::LoadUserRights(QString::fromLatin1(typed));
        EXPECT_TRUE(r.found);
        EXPECT_TRUE(r.isReports);
        EXPECT_FALSE(r.isRegister);
    }
    // A code that is only the beginning of a stored one must not match.
    EXPECT_FALSE(session::LoadUserRights("RN012").found);
}

TEST(UnloadPatientForms, LeavesOnlyThePatientListAndTheMainWindow) {
    QMainWindow main;
    main.setObjectName("frmMain");
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto* patients = new QWidget;
    patients->setObjectName("frmHemoPatients");
    QMdiSubWindow* patientsWindow = area->addSubWindow(patients);
    auto* charge = new QWidget;
    charge->setObjectName("frmCharge");
    // The QPointer turns null if the subwindow is deleted, so the check below can accept either a
    // deleted or a hidden window.
    QPointer<QMdiSubWindow> chargeWindow = area->addSubWindow(charge);
    // Lives on the stack, so unloading may close it but must not delete it.
    QDialog workspace;
    workspace.setObjectName("frmFinal");
    QPointer<QWidget> request = new QWidget;
    request->setObjectName("frmCSREntry");
    // Closing this window should also destroy it, which the null check on the QPointer confirms.
    request->setAttribute(Qt::WA_DeleteOnClose);
    // The windows are shown first, since one that was never visible would pass the closed checks
    // without being closed.
    main.show();
    patientsWindow->show();
    chargeWindow->show();
    workspace.show();
    request->show();

    session::UnloadPatientForms();
    // Delete-on-close only posts the deletion, and no event loop runs here to carry it out, so it
    // is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(patientsWindow->isVisible());
    EXPECT_TRUE(!chargeWindow || !chargeWindow->isVisible());
    EXPECT_FALSE(workspace.isVisible());
    EXPECT_TRUE(request.isNull());
}

TEST(EmbossHeader, AddsThreeOffsetCopiesBeneathTheCaption) {
    QWidget window;
    auto* header = new QLabel("Pending Requests", &window);
    header->setObjectName("lblHeader(0)");
    QFont font = header->font();
    font.setPointSize(18);
    font.setBold(true);
    header->setFont(font);
    // The copies are measured from this place: offset -1 puts one at 99, 49 and offset 1 puts two
    // at 101, 51, all still 300 by 30.
    header->setGeometry(100, 50, 300, 30);

    session::EmbossHeader(&window);

    const struct { int index; int offset; QColor colour; } expected[] = {
        {1, -1, window.palette().color(QPalette::Base)},
        {2, 1, QColor(0xC0, 0xC0, 0xC0)},
        {3, 1, window.palette().color(QPalette::ButtonText)},   // 20 twips round to one pixel
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.index);
        auto* copy = window.findChild<QLabel*>(QStringLiteral("lblHeader(%1)").arg(e.index));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), "Pending Requests");
        EXPECT_EQ(copy->font(), font);
        EXPECT_EQ(copy->geometry(), header->geometry().translated(e.offset, e.offset));
        EXPECT_EQ(copy->palette().color(QPalette::WindowText), e.colour);
        // The window is never shown, so isVisible would be false for any child. isHidden tells
        // whether the copy itself would appear along with the window.
        EXPECT_FALSE(copy->isHidden());
    }
    // Qt paints later siblings over earlier ones, so the original caption has to be the last child
    // once the copies are added.
    EXPECT_EQ(window.children().last(), header) << "the caption stays on top";

    // A second call on the same window, which already has its copies, is refused, and so is a
    // window with no header label.
    EXPECT_THROW(session::EmbossHeader(&window), std::logic_error);
    QWidget bare;
    EXPECT_THROW(session::EmbossHeader(&bare), std::logic_error);
}

} // namespace

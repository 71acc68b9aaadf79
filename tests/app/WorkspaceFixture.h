#pragma once
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include "MainWindowFixture.h"
#include "session/Session.h"
#include "workspace/frmFinal.h"

namespace apptest {

/// The main window with a nurse's workspace open beside it, as the patient search's
/// results link opens it (not modal), on the outpatient visit 240102B.
struct WorkspaceOpenTest : MainWindowTest {
    QPointer<frmFinal> ws;

    void startWithTheWorkspace(const QString& employee, const QString& accessCode) {
        w.reset();   // (one program at a time: the previous case's window goes first)
        startSignedIn(employee, accessCode);
        ASSERT_FALSE(HasFatalFailure());
        session::State& s = session::state();
        s.CurrentHospNum = QStringLiteral("00012346");
        s.CurrentIdNum = QStringLiteral("240102B");
        s.CurrentPatientType = QStringLiteral("O");
        ws = &frmFinal::instance();
        ws->openForCurrentPatient(false);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ws));
    }

    // Vital signs typed as a nurse types them: Alt+L to the blood pressure, Enter after each box.
    void typeVitalSigns(const char* bloodPressure, const char* temperature) {
        ws->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ws));
        QTest::keyClick(ws, Qt::Key_L, Qt::AltModifier);   // "Vita&L Signs"
        ASSERT_EQ(QApplication::focusWidget(), ws->mskBloodP);
        for (const char* typed : {bloodPressure, temperature}) {
            QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
    }
};

} // namespace apptest

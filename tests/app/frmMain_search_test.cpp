// The main window's way into the patient searches and back.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include "MainWindowFixture.h"
#include "patients/frmPreviousPatient.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "workspace/frmFinal.h"

using apptest::MainWindowTest;
using testsupport::prompts;

// The staff nurse lacks one right on purpose: if closing the search simply enabled everything,
// cmdCash would come back too.
TEST_F(MainWindowTest, RegisterOpensTheSearchAndThePatientListGivesTheButtonsBackByRights) {
    startSignedIn(QStringLiteral("1002"), QStringLiteral("nurse2"));   // a staff nurse: no cash assessment
    ui::MsgBoxScript boxes;
    w->cmdRegister->click();
    frmSearchPatient* search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    // A widget placed in an MDI area has its subwindow as parent, so a failed cast means that the
    // search was opened some other way.
    auto* sub = qobject_cast<QMdiSubWindow*>(search->parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_FALSE(w->cmdPostCharge->isEnabled());
    w->cmdRegister->click();
    EXPECT_EQ(w->mdiArea->subWindowList().count(sub), 1) << "one instance";

    w->cmdPatientList->click();
    // A deletion asked for with deleteLater waits for the event loop, which does not run here;
    // sending the posted events carries it out before existing() is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSearchPatient::existing(), nullptr);
    EXPECT_TRUE(w->cmdPostCharge->isEnabled());
    EXPECT_FALSE(w->cmdCash->isEnabled()) << "closing the search does not grant what the rights deny";
    EXPECT_TRUE(w->mnuMLedger->isEnabled()) << "the staff nurse's ledger right";
    EXPECT_TRUE(prompts(boxes).isEmpty());
}

// "View Results" is given back whenever the search closes, as often as Register is used:
// by the patient list's button or by the workspace's exit, a patient chosen in between.
TEST_F(MainWindowTest, ViewResultsComesBackEachTimeTheSearchCloses) {
    startSignedIn();
    ui::MsgBoxScript boxes;
    // The second round catches a menu item that is given back only once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        testsupport::click(w->cmdRegister);
        ASSERT_TRUE(frmSearchPatient::existing());
        EXPECT_FALSE(w->mnuViewResults->isEnabled()) << "while the search is open";
        testsupport::click(w->cmdPatientList);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(frmSearchPatient::existing(), nullptr);
        EXPECT_TRUE(w->mnuViewResults->isEnabled());
        EXPECT_TRUE(w->cmdPostCharge->isEnabled());
    }
    // A patient's results opened from the search; the workspace's exit closes the search.
    testsupport::click(w->cmdRegister);
    frmSearchPatient* search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    testsupport::click(search->vkCommand1);
    ASSERT_GT(search->ListView1->itemCount(), 0);
    search->ListView1->setSelectedItem(search->ListView1->item(0));
    // The row is selected first, then the signal is sent by hand, since selecting from code is not
    // a user's click.
    emit search->ListView1->Click();
    testsupport::clickLink(search->Label7[1]);
    frmFinal* workspace = frmFinal::openInstance();
    ASSERT_TRUE(workspace);
    testsupport::click(workspace->cmdExit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSearchPatient::existing(), nullptr);
    EXPECT_TRUE(w->mnuViewResults->isEnabled());
    // The script spans the whole test, so the two rounds above must have shown no box; the one
    // question comes from the workspace's exit.
    EXPECT_EQ(prompts(boxes), QStringList{"Do you want to cancel?"});
}

TEST_F(MainWindowTest, LedgerMenuNeedsThePatientLedgerRight) {
    startSignedIn();
    // Withdrawn after the sign-in, so the refusal shows that the right is read again when the menu
    // is used.
    db.exec("update Hemodialysis..tbHemoUserSetting set isPatientLedger = 0 where EmpID = '1001'");
    ui::MsgBoxScript boxes;
    // Enabling the item keeps its own state out of the test and leaves the refusal to its handler.
    w->mnuMLedger->setEnabled(true);
    w->mnuMLedger->trigger();
    EXPECT_EQ(prompts(boxes), QStringList{"You don't have enough rights to perform this operation."});
}

// A new patient on a personal account reaches the dialysis sheet the way the
// hospital takes his money: registered, assessed at the unit, paid and posted at
// the cashier (the admin tool's post-assessment stands in for the cashier's
// program), then waiting in "Result &Entry", whose sheet opens on him.
#include <QLabel>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "NewPerson.h"
#include "assessment/frmAssessmentEntry.h"
#include "dialysis/frmHemoResultEntry.h"
#include "dialysis/frmHemoSheet.h"
#include "dialysis/frmTreatmentSheet.h"
#include "patients/RegistrationRequest.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmRegistration.h"
#include "platform/ui/ListView.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"

using apptest::MainWindowTest;
using testsupport::find;
using testsupport::whenModal;

namespace {

struct PersonalPatientRoad : MainWindowTest {
    // Opens "Result &Entry" and runs fn on its patient list; the picker is closed afterwards.
    void inResultEntry(const std::function<void(frmHemoResultEntry*)>& fn) {
        bool opened = false;
        whenModal([&](QWidget* modal) {
            auto* picker = qobject_cast<frmHemoResultEntry*>(modal);
            ASSERT_TRUE(picker) << modal->objectName().toStdString();
            opened = true;
            fn(picker);
            picker->close();
        });
        w->mnuResultEntry->trigger();
        EXPECT_TRUE(opened);
    }
    static int rowOf(ui::FlexGrid* list, const QString& idNum) {
        for (int r = 1; r < list->Rows(); ++r)
            if (list->TextMatrix(r, 2) == idNum) return r;
        return -1;
    }
};

} // namespace

TEST_F(PersonalPatientRoad, RegisteredAssessedAndPostedThenTheSheetOpensOnHim) {
    startSignedIn();
    patients::RegistrationRequest r = apptest::newPersonFromMaster();
    {
        frmRegistration registration(r);
        ui::MsgBoxScript boxes;   // the time question: Yes
        apptest::whenValidated("1001", "nurse1");
        registration.vkCmdSave_Click();
        ASSERT_EQ(testsupport::prompts(boxes).last(), "Successfully registered as Hemodialysis patient.");
    }
    const QString idNum = session::state().CurrentIdNum;
    const QString hospNum = db.scalar("select HospNum from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toString();
    ASSERT_FALSE(hospNum.isEmpty());

    // A personal account has no charge at the unit: nothing of his waits for a sheet.
    inResultEntry([&](frmHemoResultEntry* picker) { EXPECT_EQ(rowOf(picker->MSHKidneyPatient, idNum), -1); });

    // The session assessed for the cashier.
    session::State& s = session::state();
    s.ChargeIdNum = idNum;
    s.ChargeHospNum = hospNum;
    frmAssessmentEntry assessment;
    assessment.Timer1->stop();
    assessment.txtDoctorID->setText(QStringLiteral("D0101"));
    assessment.cmdDoctor_Click();
    for (const char* typed : {"HD", "HD001", "1"}) {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        assessment.txtEntry->setText(QLatin1String(typed));
        int enter = 13;
        assessment.entry().keyDown(enter);
        EXPECT_TRUE(testsupport::prompts(boxes).isEmpty()) << typed;
    }
    QString number;
    apptest::whenValidated("1002", "nurse2");
    whenModal([&number](QWidget* slip) {
        number = find<QLabel>(slip, "lblChargeSlip")->text();
        testsupport::modalAs<QDialog>(slip)->accept();
    });
    assessment.cmdSave_Click();
    ASSERT_TRUE(number.startsWith("KS")) << number.toStdString();

    // Unpaid, it waits at the cashier, not at the unit.
    inResultEntry([&](frmHemoResultEntry* picker) { EXPECT_EQ(rowOf(picker->MSHKidneyPatient, idNum), -1); });

    // The cashier's posting, as "hemodialysis-admin post-assessment" runs it.
    EXPECT_EQ(db->call("Billing..spCashier_PostAssessment", {number, "CASHIER"}).number("Posted"), 1);

    inResultEntry([&](frmHemoResultEntry* picker) {
        ui::FlexGrid* list = picker->MSHKidneyPatient;
        const int row = rowOf(list, idNum);
        ASSERT_GT(row, 0);
        EXPECT_EQ(list->TextMatrix(row, 1), hospNum);
        EXPECT_EQ(list->TextMatrix(row, 3), number);
        list->setRow(row);
        bool sheetOpened = false;
        whenModal([&](QWidget* sheet) {
            sheetOpened = true;
            if (auto* hemo = qobject_cast<frmHemoSheet*>(sheet)) {
                EXPECT_EQ(hemo->txtName[0]->text(), "MAGBANUA");
                EXPECT_EQ(hemo->txtHospital[1]->text(), idNum);
            } else if (auto* treatment = qobject_cast<frmTreatmentSheet*>(sheet)) {
                EXPECT_TRUE(treatment->txtName->text().startsWith("MAGBANUA, ROSARIO"));
                EXPECT_EQ(treatment->txtRefnum->text(), number);
            } else {
                ADD_FAILURE() << "not a dialysis sheet: " << sheet->objectName().toStdString();
            }
            sheet->close();
        });
        emit list->DblClick();
        EXPECT_TRUE(sheetOpened);
    });
}

// The list was last searched for another stay's admission number: after the
// registration it shows the new visit and has it chosen, whatever it was filtered by.
TEST_F(PersonalPatientRoad, ARegistrationShowsTheNewVisitInTheListWhateverItWasSearchedFor) {
    startSignedIn();
    frmHemoPatients* list = frmHemoPatients::existing();
    ASSERT_NE(list, nullptr);
    testsupport::typeInto(find<QLineEdit>(list, "txtSearch(2)"), QStringLiteral("245001"));
    list->Command2_Click();
    ASSERT_EQ(list->ListView1->itemCount(), 1);
    {
        frmRegistration registration(apptest::newPersonFromMaster());
        ui::MsgBoxScript boxes;   // the time question: Yes
        apptest::whenValidated("1001", "nurse1");
        registration.vkCmdSave_Click();
        ASSERT_EQ(testsupport::prompts(boxes).last(), "Successfully registered as Hemodialysis patient.");
    }
    const QString idNum = session::state().CurrentIdNum;
    ASSERT_FALSE(idNum.isEmpty());
    const ui::ListItem chosen = list->ListView1->SelectedItem();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen.SubItems(1), idNum);
    EXPECT_EQ(find<QLineEdit>(list, "txtSearch(2)")->text(), "");
    EXPECT_GT(list->ListView1->itemCount(), 1);
}

// Windows' saves on a shared server a network away (see SaveRoads.h): the connection
// cut at the save's commit, after the server committed (its answer lost on the way
// back) and before the commit reached it, and what comes between such a save and its
// next try. Each save is read back (stored once, or not at all), and the window is
// looked at and listened to: as after its save when the save went through, with the
// typed work still there when it did not.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "MainWindowFixture.h"
#include "assessment/frmAssessmentEntry.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/frmCharge.h"
#include "patients/RegistrationRequest.h"
#include "patients/frmRegistration.h"
#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Error.h"
#include "platform/ui/EntryGrid.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "requests/frmReturn.h"
#include "session/Session.h"
#include "SaveRoads.h"
#include "support/ModalAnswers.h"
#include "support/SessionOverRelay.h"
#include "workspace/frmFinal.h"

// (Named: the test files of a folder are compiled together.)
namespace overthenetwork {

using saveroads::SaveRoad;
using saveroads::SavesOverTheNetwork;
using testsupport::ModalAnswers;
using testsupport::Relay;

// ---------------------------------------------------------------------------
// Vital signs in the nurse's workspace, on the visit 240102B

struct VitalSignsOverTheNetwork : SavesOverTheNetwork {
    QPointer<frmFinal> ws;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session::State& s = session::state();
        s.CurrentHospNum = QStringLiteral("00012346");
        s.CurrentIdNum = QStringLiteral("240102B");
        s.CurrentPatientType = QStringLiteral("O");
        road.entry = QStringLiteral("the vital signs");
        road.open = [this] {
            if (!ws || !ws->isVisible()) {
                ws = &frmFinal::instance();
                ws->openForCurrentPatient(false);
                ASSERT_TRUE(QTest::qWaitForWindowExposed(ws));
            }
            ASSERT_TRUE(activate(ws));
            QTest::keyClick(ws, Qt::Key_L, Qt::AltModifier);   // "Vita&L Signs"
            ASSERT_EQ(QApplication::focusWidget(), ws->mskBloodP);
            for (const char* typed : {"130080", "3710"}) {
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(typed));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
        };
        road.press = [this] { QTest::mouseClick(ws->cmdSaveVitalSign, Qt::LeftButton); };
        road.ask = [](ModalAnswers&, const std::function<void()>& arm) { arm(); };
        road.tellSaved = [](ModalAnswers&) {};
        road.rows = [this] {
            return db.scalar("select count(*) from Station..tbNurseVitalSigns where IdNum = '240102B' and "
                             "BloodPressure = '130/080' and Temperature = '37.10' and UserID = '1001'").toInt();
        };
        road.expectTyped = [this] {
            EXPECT_EQ(ws->mskBloodP->displayText(), "130/080");
            EXPECT_EQ(ws->mskTemp->displayText(), "37.10");
        };
        road.expectSaved = [this] {
            EXPECT_EQ(ws->mskBloodP->displayText(), "   /   ") << "the boxes are emptied after the save";
            EXPECT_EQ(ws->mshflexProcessed3->TextMatrix(1, 2), "130/080") << "the saved signs head the list";
        };
        road.close = [this] {
            // The exit names the vital signs typed as lost; Yes.
            ModalAnswers question;
            question.click(QStringLiteral("The vital signs typed are not saved and will be lost."), QStringLiteral("Yes"));
            QTest::mouseClick(ws->cmdVitalExit[0], Qt::LeftButton);
            EXPECT_TRUE(QTest::qWaitFor([&question] { return question.done(); }, 10000));
        };
        road.drop = [this] {
            if (!ws) return;   // closed by another employee's sign-in
            // What a refusal left typed goes, as a nurse empties the boxes.
            ws->mskBloodP->clear();
            ws->mskTemp->clear();
            // And on to another tab: the next Alt+L comes back to the blood pressure.
            ws->tabSSTab1->setCurrentIndex(0);
        };
    }
    void TearDown() override {
        if (ws) {
            ui::forgetTypedWork(ws);
            ws->Unload();
        }
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(VitalSignsOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

TEST_F(VitalSignsOverTheNetwork, ASaveInDoubtOutlivesTheLockAndIsToldWhenAnotherEmployeeSignsIn) {
    unlockedBetween(road);
}

// ---------------------------------------------------------------------------
// Post Charge: a one-line slip, Print/Save with the access validation, on 240101B

struct PostChargeOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmCharge> w;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db.exec("update Patient_Data..tbOutPatient set BillingDate = null, DcrDate = null where IdNum = '240101B'");
        db.exec("delete from Billing..tbBills where IdNum = '240101B'");
        session::State& s = session::state();
        s.isAllowPostChargePersonalAccount = false;   // a personal account may be charged
        s.ChargeIdNum = QStringLiteral("240101B");
        s.ChargeHospNum = QStringLiteral("00012345");
        s.CurrentRoomClass = QStringLiteral("A");
        road.open = [this] {
            w = std::make_unique<frmCharge>("O", "240101B");
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            charging::appendLines(*w->mshflexEntry, {chargetest::line("CS", "21004", "3", "640", "1920", "N")});
        };
        road.press = [this] { QTest::mouseClick(w->vkCommand1[5], Qt::LeftButton); };
        road.ask = validating("1002", "nurse2");
        road.tellSaved = [](ModalAnswers& a) {
            a.drive(QStringLiteral("Print ChargeSlip"), [](QWidget* viewer) { viewer->close(); });
        };
        road.rows = [this] {
            return db.scalar("select count(*) from Hemodialysis..tbKidneyChargeSlipNumber where IdNum = '240101B'").toInt();
        };
        road.expectTyped = [this] {
            ASSERT_EQ(w->mshflexEntry->Rows(), 3) << "the line and the empty row";
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "21004");
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 5), "3");
        };
        road.expectSaved = [this] {
            EXPECT_EQ(w->mshflexEntry->Rows(), 2) << "the entries start over";
            EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "");
        };
        road.drop = [this] { w.reset(); };
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(PostChargeOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// ---------------------------------------------------------------------------
// A registration from a visit: a person of the hospital with a visit not yet
// registered, one for each save

const QString kTimeQuestion = QStringLiteral("Verify the Admission Time of the Patient. Is the TIME, correct?");
const QString kRegistered = QStringLiteral("Successfully registered as Hemodialysis patient.");
const QString kNotRegistered = QStringLiteral("Patient is not successfully registered.");

struct RegistrationOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmRegistration> w;
    int visits = 0;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        road.open = [this] {
            const QString hosp = QStringLiteral("000770%1").arg(++visits, 2, 10, QLatin1Char('0'));
            const QString id = QStringLiteral("7700%1B").arg(visits, 2, 10, QLatin1Char('0'));
            db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, "
                    "BirthDate, Age, ZipCode, AccountNum) values (?, 'SANTOS', 'MARIA', 'CRUZ', 'F', '1', ?, '45', '1400', ?)",
                    {hosp, QDate(1980, 2, 3), hosp});
            db.exec("insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID) "
                    "values (?, 'HILLSIDE', '01', '01')", {hosp});
            db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, OPDStatus, DoctorID1) "
                    "values (?, ?, ?, ?, 'H', 'D0101')", {id, hosp, hosp, QDateTime(QDate(2026, 12, 12), QTime(8, 0))});
            patients::RegistrationRequest r;
            r.mode = patients::RegistrationMode::FromAdmission;
            r.hospNum = hosp;
            r.idNum = id;
            r.hemoNum = patients::kAutoNumber;
            r.patientType = QStringLiteral("O");
            w = std::make_unique<frmRegistration>(r);
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        };
        road.press = [this] { QTest::mouseClick(w->vkCmdSave, Qt::LeftButton); };
        road.ask = [](ModalAnswers& a, std::function<void()> arm) {
            a.click(kTimeQuestion, QStringLiteral("Yes"));
            validating("1001", "nurse1")(a, std::move(arm));
        };
        road.tellSaved = [](ModalAnswers& a) { a.click(kRegistered, QStringLiteral("OK")); };
        road.tellNotSaved = [](ModalAnswers& a, const QString& told) {
            // What may have been stored is not said to be missing.
            if (told == db::serverUnreachableMessage()) a.click(kNotRegistered, QStringLiteral("OK"));
        };
        road.rows = [this] { return db.scalar("select count(*) from Hemodialysis..tbHemoMaster").toInt(); };
        road.expectTyped = [this] {
            EXPECT_TRUE(w->isVisible());
            EXPECT_FALSE(w->saved());
            EXPECT_EQ(w->txtIDnum->text(), QStringLiteral("7700%1B").arg(visits, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(w->txtLastName->text(), "SANTOS");
        };
        road.expectSaved = [this] {
            EXPECT_TRUE(w->saved());
            EXPECT_FALSE(w->isVisible()) << "the window closes after its save";
        };
        road.drop = [this] { w.reset(); };
    }
    void TearDown() override {
        w.reset();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(RegistrationOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// ---------------------------------------------------------------------------
// A return of one unit of calcium carbonate from the admitted patient 245001's slip
// K000201, sent with the transaction's validation

struct ReturnOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmReturn> w;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        session::state().UnitStationID = QStringLiteral("HD");
        road.open = [this] {
            // The last case's return is no longer pending: the unit is free to go back again.
            db.exec("delete from Inventory..tbPharmaCommunication where IdNum = '245001' and ItemID = '20005' and "
                    "Reason = 'DOSE CHANGED'");
            w = std::make_unique<frmReturn>();
            w->setIsCSRMode(false);
            w->setPatientID(QStringLiteral("245001"));
            w->setReturnOrAdjustment(1);
            w->Form_Load();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            ui::FlexGrid* g = w->flexMSEntry;
            g->setTextMatrix(1, 0, QStringLiteral("K000201"));
            g->setRow(1);
            g->setCol(1);
            g->editor()->setText(QStringLiteral("20005"));
            w->Pick();
            g->setCol(4);
            g->editor()->setText(QStringLiteral("1"));
            w->Commit();
        };
        road.press = [this] { QTest::mouseClick(w->cmdPrintSave, Qt::LeftButton); };
        road.ask = [](ModalAnswers& a, std::function<void()> arm) {
            a.drive(QStringLiteral("frmTransaction_UserValidation"), [arm](QWidget* dialog) {
                using testsupport::find;
                testsupport::typeInto(find<QLineEdit>(dialog, "txtUserID"), QStringLiteral("1001"));
                testsupport::typeInto(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
                find<QPlainTextEdit>(dialog, "txtRemarks")->setPlainText(QStringLiteral("DOSE CHANGED"));
                testsupport::click(find<QPushButton>(dialog, "cmdOK"));
                arm();
            });
        };
        road.tellSaved = [](ModalAnswers& a) {
            a.click(QStringLiteral("The returned items were sent under credit memo"), QStringLiteral("OK"));
        };
        road.rows = [this] {
            return db.scalar("select count(*) from Inventory..tbPharmaCommunication where IdNum = '245001' and "
                             "ItemID = '20005' and Reason = 'DOSE CHANGED'").toInt();
        };
        road.expectTyped = [this] {
            EXPECT_EQ(w->flexMSEntry->TextMatrix(1, 1), "20005");
            EXPECT_EQ(w->flexMSEntry->TextMatrix(1, 4), "1");
            EXPECT_TRUE(w->cmdPrintSave->isEnabled()) << "the window stays usable";
        };
        road.expectSaved = [this] { EXPECT_EQ(w->flexMSEntry->TextMatrix(1, 1), "") << "the window is empty again"; };
        road.drop = [this] {
            // Closed without the unsaved-entry question.
            for (int r = 1; r < w->flexMSEntry->Rows(); ++r) w->flexMSEntry->setTextMatrix(r, 4, QString());
            w.reset();
        };
    }
    void TearDown() override {
        if (w) road.drop();
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(ReturnOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

// ---------------------------------------------------------------------------
// A cash assessment of one laboratory exam for the visit 240101B

struct CashAssessmentOverTheNetwork : SavesOverTheNetwork {
    std::unique_ptr<frmAssessmentEntry> w;
    std::optional<Brenmark::clsCodeSearch::Picker> previousPicker;
    SaveRoad road;

    void SetUp() override {
        SavesOverTheNetwork::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        previousPicker = Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return 0; });
        session::State& s = session::state();
        s.CurrentHospNum = s.ChargeHospNum = QStringLiteral("00012345");
        s.ChargeIdNum = QStringLiteral("240101B");
        s.AllowZeroOnHand = QStringLiteral("False");
        road.open = [this] {
            w = std::make_unique<frmAssessmentEntry>();
            w->Timer1->stop();
            w->txtDoctorID->setText(QStringLiteral("D0101"));
            w->cmdDoctor_Click();
            w->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
            ui::MsgBoxScript boxes;
            for (const char* typed : {"LB", "LB20", "1"}) {
                w->txtEntry->setText(QLatin1String(typed));
                int enter = 13;
                w->entry().keyDown(enter);
            }
            ASSERT_TRUE(testsupport::prompts(boxes).isEmpty()) << testsupport::prompts(boxes).join('\n').toStdString();
        };
        road.press = [this] { QTest::mouseClick(w->cmdSave, Qt::LeftButton); };
        road.ask = validating("1002", "nurse2");
        road.tellSaved = [](ModalAnswers& a) {
            a.drive(QStringLiteral("frmChargeSlipNo"), [](QWidget* slip) { slip->close(); });
        };
        road.rows = [this] {
            return db.scalar("select count(distinct RefNum) from Billing..tbCashAssessment where IdNum = '240101B'").toInt();
        };
        road.expectTyped = [this] {
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->grdTable->TextMatrix(1, 2), "LB20");
        };
        road.expectSaved = [this] {
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_FALSE(w->isVisible()) << "the window closes after its save";
        };
        road.drop = [this] { w.reset(); };
    }
    void TearDown() override {
        w.reset();
        if (previousPicker) Brenmark::clsCodeSearch::setPicker(*previousPicker);
        SavesOverTheNetwork::TearDown();
    }
};

TEST_F(CashAssessmentOverTheNetwork, EachSaveIsToldAsTheServerDidAndStoredOnceWhateverComesBetween) {
    everyScenario(road);
}

} // namespace overthenetwork

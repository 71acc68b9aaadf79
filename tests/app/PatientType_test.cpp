// The kind of stay (in- or outpatient) that travels with the chosen patient: every
// road that puts a patient on the main window's panel writes the row's own letter,
// numbers and name, and every window that reads the letter prices and lists an
// admission chosen through the search as an inpatient.
#include <QComboBox>
#include <QRadioButton>
#include <QtTest/QTest>

#include "MainWindowFixture.h"
#include "charging/frmCharge.h"
#include "platform/ui/FlexGrid.h"
#include "ledger/frmLedger.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmPreviousPatient.h"
#include "patients/frmRegistration.h"
#include "patients/frmSearchPatient.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "reports/frmReportviewer.h"
#include "requests/frmRequestEntry.h"
#include "workspace/frmFinal.h"

using apptest::MainWindowTest;
using testsupport::prompts;

namespace {

struct Chosen {
    QString hospNum, idNum, name, letter;
};

struct PatientTypeTest : MainWindowTest {
    Chosen panel() const {
        return {w->txtHospNum->text(), w->txtIDnum->text(), w->txtPatName->text(), w->txtPatInOut->text()};
    }
    static int rowOf(ui::ListView* list, const QString& idNum) {
        for (int r = 0; r < list->itemCount(); ++r)
            if (list->item(r).SubItems(1) == idNum)
                return r;
        return -1;
    }
    // A nurse's click on the row of the stay; what the row holds.
    static Chosen clickRow(ui::ListView* list, const QString& idNum) {
        const int r = rowOf(list, idNum);
        EXPECT_GE(r, 0) << idNum.toStdString() << " is not listed";
        if (r < 0)
            return {};
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(r, 0)).center());
        const ui::ListItem row = list->item(r);
        return {row.Text(), row.SubItems(1), row.SubItems(2), {}};
    }
    frmSearchPatient* registerSearch() {
        testsupport::click(w->cmdRegister);
        return frmSearchPatient::existing();
    }
    // The previous-registrations window, its outpatients listed, then closed: it
    // leaves the session's type at "O" behind the search.
    void listPreviousOutpatients() {
        const Chosen before = panel();
        testsupport::whenModal([](QWidget* d) {
            auto* previous = qobject_cast<frmPreviousPatient*>(d);
            ASSERT_TRUE(previous);
            testsupport::click(previous->optPatientType[1]);
            testsupport::click(previous->Command1[0]);
            d->close();
        });
        w->mnuPrevious->trigger();
        EXPECT_EQ(session::state().CurrentPatientType, "O") << "the previous registrations' type stays behind";
        const Chosen after = panel();
        EXPECT_EQ(after.hospNum + after.idNum + after.name + after.letter,
                  before.hospNum + before.idNum + before.name + before.letter) << "the panel is not that window's";
    }
};

} // namespace

// Each road that writes the panel, with the row it was given: the panel's letter,
// numbers and name are that row's, and the session's type agrees with the letter.
TEST_F(PatientTypeTest, EveryRoadPutsTheChosenRowsOwnLetterOnThePanel) {
    startSignedIn();
    ui::MsgBoxScript boxes;
    auto& s = session::state();
    const struct {
        const char* road;
        int option;            // the search's option; -1 for the patient list
        const char* search;    // a last name typed with Enter in the search; empty for none
        bool previousFirst;    // the previous-registrations window listed outpatients in between
        const char* idNum;
        const char* letter;
    } kRoads[] = {
        {"patient list: admission", -1, "", false, "245001", "I"},
        {"patient list: visit", -1, "", false, "240102B", "O"},
        {"search, In Patient: RAMOS", 0, "", false, "245001", "I"},
        {"search, In Patient: AQUINO", 0, "", false, "246005", "I"},
        {"search, In Patient, after another window listed outpatients", 0, "", true, "245001", "I"},
        {"search, In Patient, by name with Enter after another window", 0, "AQUINO", true, "246005", "I"},
        {"search, Out Patient: AQUINO's visit", 1, "", false, "240104B", "O"},
        {"search, Out Patient, after the In Patient list", 1, "", false, "240102B", "O"},
    };
    for (const auto& c : kRoads) {
        SCOPED_TRACE(c.road);
        testsupport::click(w->cmdPatientList);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::ListView* list = w->patientList()->ListView1;
        if (c.option >= 0) {
            frmSearchPatient* search = registerSearch();
            ASSERT_TRUE(search);
            testsupport::click(search->optPatientType[size_t(c.option)]);
            if (c.previousFirst)
                listPreviousOutpatients();
            if (*c.search) {
                auto* name = testsupport::find<QLineEdit>(search, "txtSearch(0)");
                testsupport::typeInto(name, QLatin1String(c.search));
                testsupport::pressKey(name, Qt::Key_Return);
            }
            list = search->ListView1;
        }
        Chosen row = clickRow(list, QLatin1String(c.idNum));
        row.letter = QLatin1String(c.letter);
        const Chosen shown = panel();
        EXPECT_EQ(shown.hospNum, row.hospNum);
        EXPECT_EQ(shown.idNum, row.idNum);
        EXPECT_EQ(shown.name, row.name);
        EXPECT_EQ(shown.letter, row.letter);
        EXPECT_TRUE(w->fraPat->isVisible());
        EXPECT_EQ(s.CurrentHospNum, row.hospNum);
        EXPECT_EQ(s.CurrentIdNum, row.idNum);
        if (c.option >= 0) {
            EXPECT_EQ(s.CurrentPatientType, row.letter) << "the session's type is the chosen row's";
        }
    }

    // The third option's cash visits are outpatients on the panel.
    frmSearchPatient* search = frmSearchPatient::existing();
    ASSERT_TRUE(search);
    testsupport::click(search->optPatientType[2]);
    ASSERT_GT(search->ListView1->itemCount(), 0);
    const Chosen cash = clickRow(search->ListView1, search->ListView1->item(0).SubItems(1));
    EXPECT_EQ(panel().idNum, cash.idNum);
    EXPECT_EQ(panel().letter, "O");

    // The roads that put nobody on the panel empty the letter with the numbers.
    clickRow(search->ListView1, cash.idNum);
    w->cmdClosePatient->click();
    EXPECT_EQ(panel().hospNum + panel().idNum + panel().name + panel().letter, "") << "Close Patient";
    clickRow(w->patientList()->ListView1, QStringLiteral("245001"));
    testsupport::click(w->cmdPatientList);
    EXPECT_EQ(panel().hospNum + panel().idNum + panel().name + panel().letter, "") << "Patient List";
    EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join(" | ").toStdString();
}

// An admission chosen through the search, one the patient list does not show: the
// windows that read the panel's letter take it as the inpatient it is.
TEST_F(PatientTypeTest, AnAdmissionChosenInTheSearchIsAnInpatientToEveryReader) {
    startSignedIn();
    auto& s = session::state();
    s.isAllowPostChargePersonalAccount = false;   // every reader opens, whatever the account
    ui::MsgBoxScript boxes;
    frmSearchPatient* search = registerSearch();
    ASSERT_TRUE(search);
    listPreviousOutpatients();   // a session type of "O" left behind by another window
    clickRow(search->ListView1, QStringLiteral("246003"));   // NAVARRO, in ICU-1 (class D)
    ASSERT_EQ(rowOf(w->patientList()->ListView1, QStringLiteral("246003")), -1) << "not on the patient list";
    EXPECT_EQ(w->txtPatInOut->text(), "I");

    // The ledger, reached from the search, shows the admission.
    w->mnuMLedger->trigger();
    auto* ledger = w->findChild<frmLedger*>();
    ASSERT_TRUE(ledger);
    EXPECT_FALSE(s.LedgerIsOutpatient);
    EXPECT_EQ(ledger->cmbPatientCode->currentIndex(), 0) << "listed as an admission";
    EXPECT_EQ(ledger->LedgerIdNum(), "246003") << "the admission found, its statements to view";
    EXPECT_EQ(ledger->txtLastName->text(), "NAVARRO");
    ledger->close();

    // The link's workspace reads the admission; its exit closes the search and gives the buttons back.
    testsupport::clickLink(search->Label7[0]);
    EXPECT_EQ(s.CurrentPatientType, "I");
    frmFinal* workspace = frmFinal::openInstance();
    ASSERT_TRUE(workspace);
    testsupport::click(workspace->cmdExit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frmSearchPatient::existing(), nullptr);
    ASSERT_EQ(w->txtIDnum->text(), "246003");

    // Post Charge charges to the admission's room at the inpatient's price (the
    // dialyzer is 1450.00 to an inpatient, 1350.00 to an outpatient).
    QString room, price;
    testsupport::whenModal([&](QWidget* d) {
        auto* charge = qobject_cast<frmCharge*>(d);
        ASSERT_TRUE(charge) << d->objectName().toStdString();
        room = charge->txtRoomid->text();
        for (const char* typed : {"CS", "21001"}) {
            testsupport::typeText(charge->txtEntry, QLatin1String(typed));
            testsupport::pressKey(charge->txtEntry, Qt::Key_Return);
        }
        price = charge->mshflexEntry->TextMatrix(1, 6);
        boxes.answer(ui::AnswerYes);   // the exit's question, the typed line dropped
        testsupport::click(charge->vkCommand1[2]);
    });
    testsupport::click(w->cmdPostCharge);
    EXPECT_EQ(room, "ICU-1");
    EXPECT_EQ(price.toDouble(), 1450.0) << price.toStdString();
    EXPECT_EQ(s.CurrentRoomClass, "D");

    // The nurse's workspace, the cash assessment and the two request entries.
    const struct { const char* what; QPushButton* button; } kReaders[] = {
        {"Nurse Activity", w->cmdResultEntry},
        {"Cash Assess.", w->cmdCash},
        {"CSR Request", w->cmdCSRRequest},
        {"Pharmacy", w->cmdPharmacy},
    };
    for (const auto& r : kReaders) {
        SCOPED_TRACE(r.what);
        s.CurrentPatientType = QStringLiteral("O");
        s.CurrentRoomClass = QStringLiteral("A");
        QString opened;
        testsupport::whenModal([&](QWidget* d) {
            opened = d->objectName();
            if (auto* final = qobject_cast<frmFinal*>(d))
                final->Unload();
            else
                d->close();
        });
        emit r.button->clicked();
        EXPECT_FALSE(opened.isEmpty());
        EXPECT_EQ(s.CurrentPatientType, "I");
        if (r.button == w->cmdCSRRequest || r.button == w->cmdPharmacy) {
            EXPECT_EQ(s.CurrentRoomClass, "D") << "the admission's room class, not the cash class";
        }
    }
    EXPECT_EQ(prompts(boxes), (QStringList{"Do you want to cancel?", "1 charge line typed is not saved and will be lost.\r\n"
                                                                    "Are you sure to close this program?"}))
        << "the workspace's and the charge window's exits; no reader refused";
}

// AQUINO's admission, one the unit never registered, chosen under In Patient:
// the ledger's statement prints the admission's patient, hospital number,
// address and room in its heading.
TEST_F(PatientTypeTest, TheLedgerOfAnAdmissionChosenInTheSearchPrintsItsHeading) {
    copyReports();
    startSignedIn();
    ui::MsgBoxScript boxes;
    frmSearchPatient* search = registerSearch();
    ASSERT_TRUE(search);
    testsupport::click(search->optPatientType[0]);
    clickRow(search->ListView1, QStringLiteral("246005"));
    ASSERT_EQ(w->txtPatInOut->text(), "I");
    w->mnuMLedger->trigger();
    auto* ledger = w->findChild<frmLedger*>();
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->txtHospNum->text(), "00012348");
    QVariantList values;
    testsupport::whenModal([&values](QWidget* modal) {
        auto* viewer = qobject_cast<frmReportviewer*>(modal);
        ASSERT_TRUE(viewer) << modal->objectName().toStdString();
        for (reporting::ParameterField* field : viewer->CRViewer1->ReportSource()->ParameterFields())
            values << field->CurrentValue();
        viewer->close();
    });
    testsupport::click(ledger->cmdView);
    ASSERT_EQ(values.size(), 16);
    const struct { int value; const char* printed; } kHeading[] = {
        {1, "246005"}, {4, "AQUINO, TERESA DIZON"}, {5, "101 Bonifacio Road, Bagong Silang Riverside City, Riverside"},
        {7, "00012348"}, {10, "301-A"},
    };
    for (const auto& h : kHeading)
        EXPECT_EQ(values[h.value - 1].toString(), QLatin1String(h.printed)) << "value " << h.value;
    EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join(" | ").toStdString();
}

// A registration's save chooses the saved stay: an admission registered from the
// search, after another window left "O" in the session, is registered, shown and
// listed as an inpatient.
TEST_F(PatientTypeTest, AnAdmissionRegisteredFromTheSearchIsSavedAndChosenAsAnInpatient) {
    startSignedIn();
    frmSearchPatient* search = registerSearch();
    ASSERT_TRUE(search);
    listPreviousOutpatients();
    ui::ListView* found = search->ListView1;
    const int r = rowOf(found, QStringLiteral("246003"));
    ASSERT_GE(r, 0);
    const QPoint at = found->visualRect(found->model()->index(r, 0)).center();
    QTest::mouseClick(found->viewport(), Qt::LeftButton, {}, at);
    ui::MsgBoxScript opening;
    QTest::mouseDClick(found->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(prompts(opening).isEmpty()) << prompts(opening).join('|').toStdString();
    const QPointer<frmRegistration> registration = testsupport::findWindow<frmRegistration>("frmRegistration");
    ASSERT_TRUE(registration);
    EXPECT_EQ(registration->txtLastName->text(), "NAVARRO") << "the admission's own data";

    ui::MsgBoxScript boxes;
    apptest::whenValidated("1001", "nurse1");
    testsupport::click(registration->vkCmdSave);
    EXPECT_EQ(prompts(boxes).last(), "Successfully registered as Hemodialysis patient.");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(db.scalar("select PatientType from Hemodialysis..tbHemoMaster where IdNum = '246003'").toString(), "I");
    EXPECT_EQ(w->txtIDnum->text(), "246003");
    EXPECT_EQ(w->txtPatInOut->text(), "I");
    const ui::ListItem row = w->patientList()->ListView1->SelectedItem();
    ASSERT_TRUE(row);
    EXPECT_EQ(row.SubItems(1), "246003");
    EXPECT_EQ(row.SubItems(6), "I") << "listed as an inpatient";
}

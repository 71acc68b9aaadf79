// One patient's whole day at the unit, as the clerk and the nurses meet it, on
// the demo unit: registered, charged (a package, supplies, a doctor picked by
// name with his fee, a discount) and the slip printed, the dialysis sheet, the
// requests, the vital signs, a return, the discharge order printed, the
// discharge once Billing has billed the stay, and the ledger's papers. Every
// printed figure and field is read back from its PDF and compared with what was
// typed. Where another department's program writes (the door's weight, Billing,
// Radiology, the pharmacy's posting of a credit memo), one statement stands in for it.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include "MainWindowFixture.h"
#include "NewPerson.h"
#include "hospitaldb/AccessCodes.h"
#include "hospitaldb/Employees.h"
#include "hospitaldb/ward/UnitSwitches.h"
#include "hospitaldb/ward/WardCsv.h"
#include "hospitaldb/ward/WardLoad.h"
#include "support/Readme.h"
#include "assessment/frmAssessmentEntry.h"
#include "support/ModalAnswers.h"
#include "support/PatientListTimer.h"
#include "ReportOutput.h"
#include "charging/frmCharge.h"
#include "charging/frmListPackage.h"
#include "dialysis/frmHemoSheet.h"
#include "discharge/DischargePatient.h"
#include "discharge/frmDischargeMenu.h"
#include "discharge/frmHBPS.h"
#include "ledger/frmLedger.h"
#include "patients/frmHemoPatients.h"
#include "patients/frmSearchPatient.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Look.h"
#include "platform/ui/MsgBox.h"
#include "reports/frmReport.h"
#include "reports/frmReportRange.h"
#include "reports/frmReportviewer.h"
#include "requests/RequestEntryGrid.h"
#include "requests/frmRequestEntry.h"
#include "requests/frmReturn.h"
#include "session/Tirranel_clshemomain.h"
#include "workspace/frmFinal.h"
#include "workspace/orders/frmRequest.h"
#include "workspace/results/ResultsTabs.h"

using namespace apptest;
using testsupport::click;
using testsupport::find;
using testsupport::pressKey;
using testsupport::prompts;
using testsupport::typeInto;
using testsupport::typeText;
using testsupport::whenModal;

namespace {

const QDate kDay(2024, 5, 10);

struct UnitDayWalk : MainWindowTest {
    using MainWindowTest::MainWindowTest;
    QString hospNum, idNum;

    void clock(int hour, int minute = 0) { session::db().pinClock(QDateTime(kDay, QTime(hour, minute))); }

    // A printed report's text, one line per printed line.
    QString printed(const std::shared_ptr<reporting::Report>& report, const QString& name) {
        if (!report) return QStringLiteral("<nothing printed>");
        const QString pdf = root.filePath(name + QStringLiteral(".pdf"));
        report->render()->writePdf(pdf);
        return reporttest::lines(reporttest::pdfPages(pdf).join(QLatin1Char('\n'))).join(QLatin1Char('\n'));
    }

    // The patient list's highlighted stay and the panel's, which must be one.
    frmHemoPatients* list() { return w->patientList(); }
    QString highlighted() {
        const ui::ListItem row = list()->ListView1->SelectedItem();
        return row ? row.SubItems(1) : QString();
    }
    void expectListAndPanelAgree(const char* after) {
        SCOPED_TRACE(after);
        EXPECT_EQ(highlighted(), w->txtIDnum->text()) << "the highlighted row and the selected patient part";
    }
    void clickRowOf(const QString& stay) {
        for (int i = 0; i < list()->ListView1->itemCount(); ++i)
            if (list()->ListView1->item(i).SubItems(1) == stay) {
                list()->ListView1->setSelectedItem(list()->ListView1->item(i));
                emit list()->ListView1->Click();
                return;
            }
        ADD_FAILURE() << "the list does not show " << stay.toStdString();
    }
    void fireRefreshTimer() {
        EXPECT_TRUE(testsupport::fireRefreshTimer(*list())) << "the timer did not refresh the list";
    }

    // A new person registered by the road a nurse takes: Register, the search's
    // "( New Registration )", the master search and the registration, every window
    // real and answered with clicks and keys; the address code 1410 (the town and
    // province are the code's) and `fill` typing the registration's other boxes.
    void registerByTheRoad(const std::function<void(QWidget*)>& fill, QPointer<frmSearchPatient>& search) {
        RegistrationCodes demo;
        demo.zipCode = QStringLiteral("1410");
        registerByTheRoad(demo, fill, search);
    }
    void registerByTheRoad(const RegistrationCodes& codes, const std::function<void(QWidget*)>& fill,
                           QPointer<frmSearchPatient>& search) {
        click(w->cmdRegister);
        search = frmSearchPatient::existing();
        ASSERT_TRUE(search);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(search));
        testsupport::ModalAnswers road;
        newRegistrationRoad(road, codes, fill);
        QTest::mouseClick(search->lblEdit, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 60000))
            << road.answered().join(QLatin1String(" | ")).toStdString();
    }

    // Keys typed where the focus is, as the nurse's keys go, then Enter; the
    // charge window's editor is where they must land.
    static void enter(frmCharge* charge, const QString& typed = {}) {
        QApplication::processEvents();   // what the window does between two keys
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, charge->txtEntry) << "the keys go to " << (focus ? focus->objectName().toStdString() : "nowhere");
        if (!focus) return;
        if (!typed.isEmpty()) QTest::keyClicks(focus, typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }

    // The open workspace's header box.
    static QString header(frmFinal& ws, const char* name) { return find<QLineEdit>(&ws, name)->text(); }
    static void openWorkspace(frmFinal& ws, const QString& hosp, const QString& stay) {
        session::State& s = session::state();
        s.CurrentIdNum = stay;
        s.CurrentHospNum = hosp;
        s.CurrentPatientType = QStringLiteral("O");
        ws.openForCurrentPatient(false);
        for (int i = 0; i < 5 && ws.Timer1->isActive(); ++i)
            QCoreApplication::processEvents();
    }

    // The text of the order the report window shows.
    QString printedOrder() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* print = qobject_cast<frmReport*>(top); print && print->isVisible()) {
                const QString text = printed(print->crvReport->ReportSource(), QStringLiteral("order"));
                print->close();
                return text;
            }
        return QStringLiteral("<no print>");
    }

    // Presses the ledger's View and reads what the report viewer shows.
    QString viewStatement(frmLedger& ledger, const QString& name) {
        QString text = QStringLiteral("<no viewer>");
        whenModal([&](QWidget* modal) {
            auto* viewer = qobject_cast<frmReportviewer*>(modal);
            ASSERT_TRUE(viewer) << modal->objectName().toStdString();
            text = printed(viewer->CRViewer1->ReportSource(), name);
            viewer->close();
        });
        click(ledger.cmdView);
        return text;
    }

    // Presses the ledger's View in its certificate mode, gives the report range
    // its period, and reads the certificate the viewer shows.
    QString viewCertificate(frmLedger& ledger, const QDate& from, const QDate& to) {
        QString text = QStringLiteral("<no certificate>");
        whenModal([&](QWidget* modal) {
            auto* range = qobject_cast<frmReportRange*>(modal);
            ASSERT_TRUE(range) << modal->objectName().toStdString();
            range->dtpStartDate->setDate(from);
            range->dtpEndDate->setDate(to);
            whenModal([&](QWidget* shown) {
                auto* viewer = qobject_cast<frmReportviewer*>(shown);
                ASSERT_TRUE(viewer) << shown->objectName().toStdString();
                text = printed(viewer->CRViewer1->ReportSource(), QStringLiteral("certificate"));
                viewer->close();
            });
            click(range->cmdView);
            range->close();
        });
        click(ledger.cmdView);
        return text;
    }
};

QString figure(const QString& text, const QString& label) {
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (l.startsWith(label)) return l.section(QLatin1Char(' '), -1);
    return QStringLiteral("(no line \"%1\")").arg(label);
}

// Supplies requested from the central supply for the patient's stay: the item and its
// quantity typed in the request's grid, each taken without a word, and the request saved
// under the employee's validation.
void requestSupplies(const QString& hospNum, const QString& idNum, const char* item, const char* quantity,
                     const QString& employee, const QString& accessCode) {
    requests::frmCSREntry request({hospNum, idNum});
    request.show();
    requests::RequestEntryGrid& g = request.entry();
    for (const char* typed : {item, quantity, ""}) {
        ui::MsgBoxScript boxes;
        g.editor()->setText(QLatin1String(typed));
        int key = 13;
        g.keyDown(key);
        EXPECT_TRUE(prompts(boxes).isEmpty()) << typed << prompts(boxes).join('|').toStdString();
    }
    ui::MsgBoxScript boxes;
    whenValidated(employee, accessCode);
    if (session::state().AllowPrintRequestForm) whenModal([](QWidget* viewer) { viewer->close(); });
    EXPECT_TRUE(request.save());
    EXPECT_EQ(prompts(boxes), QStringList{"Successfully Saved..."});
}

} // namespace

TEST_F(UnitDayWalk, OnePatientsDayThroughTheWindowsAndEveryPaperReadBack) {
    copyReports();
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    session::State& s = session::state();
    ui::MsgBoxScript anyBox;   // the questions of the day answered with their defaults, unless a step says otherwise

    // 07:30 The clerk registers a new person on his company's account, the attending doctor typed by code,
    // by the road a nurse takes: Register, the search's "( New Registration )", the master search and the
    // registration, every window and box real and answered with clicks and keys.
    clock(7, 30);
    {
        testsupport::RealMessageBoxes real;
        QPointer<frmSearchPatient> search;
        registerByTheRoad(
            [](QWidget* reg) {
                typeText(find<QLineEdit>(reg, "txtHouseStreet"), QStringLiteral("12 RIZAL ST"));
                typeText(find<QLineEdit>(reg, "txtBarangay"), QStringLiteral("SAN ROQUE"));
                click(find<QRadioButton>(reg, "optHospPlan(1)"));
                typeCode(reg, "txtAccountID", QStringLiteral("HMO-001"));
                typeCode(reg, "txtDoctorID", QStringLiteral("D0101"));
            },
            search);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_TRUE(QTest::qWaitFor([&search] { return search.isNull(); }, 5000)) << "the search window stayed";
        ASSERT_TRUE(w->isVisible());
        EXPECT_TRUE(w->mnuViewResults->isEnabled()) << "the search's close gives View Results back";
    }
    idNum = db.scalar("select max(IdNum) from Hemodialysis..tbHemoMaster where HospNum in "
                      "(select HospNum from Patient_Data..tbMaster where LastName = 'MAGBANUA')").toString();
    hospNum = db.scalar("select HospNum from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toString();
    ASSERT_FALSE(idNum.isEmpty());
    ASSERT_FALSE(hospNum.isEmpty());
    EXPECT_EQ(db.scalar("select AccountNum from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toString(), "HMO-001");

    // The list after the save, after the nurse picks him, after a search and the refresh timer.
    expectListAndPanelAgree("the registration's save");
    clickRowOf(idNum);
    EXPECT_EQ(w->txtIDnum->text(), idNum);
    expectListAndPanelAgree("his row clicked");
    click(list()->vkcmdSearch);
    expectListAndPanelAgree("the Search button");
    fireRefreshTimer();
    expectListAndPanelAgree("the refresh timer");
    ASSERT_EQ(w->txtIDnum->text(), idNum);

    // 08:00 Post Charge: supplies, the doctor picked by name with his fee, a discount, the package; the slip printed.
    clock(8);
    QString slip, slipText, total, gross;
    {
        ui::MsgBoxScript boxes{ui::AnswerOk};   // the exit question
        whenModal([&](QWidget* window) {
            auto* charge = qobject_cast<frmCharge*>(window);
            ASSERT_TRUE(charge) << window->objectName().toStdString();
            charge->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(charge));
            QTest::mouseClick(charge->txtEntry, Qt::LeftButton);   // into the first cell
            enter(charge, "CS");
            enter(charge, "21004");   // bicarbonate concentrate, by its code
            enter(charge);
            enter(charge, "2");
            enter(charge, "MD");
            whenModal([](QWidget* pickList) {   // "0" lists the doctors; the nurse picks him by his name
                auto* codes = find<ui::FlexGrid>(pickList, "grdCodes");
                for (int row = 1; row < codes->Rows(); ++row)
                    if (codes->TextMatrix(row, 1).contains(QLatin1String("SANTOS"))) codes->setRow(row);
                click(find<QPushButton>(pickList, "cmdSelect"));
            });
            enter(charge, "0");
            enter(charge);           // no dosage
            enter(charge);           // one
            enter(charge, "1500");   // the fee
            enter(charge, "SM");
            enter(charge);
            enter(charge, "250");    // the discount
            whenModal([&](QWidget* dialog) {
                auto* picker = qobject_cast<frmListPackage*>(dialog);
                ASSERT_TRUE(picker) << dialog->objectName().toStdString();
                for (int row = 1; row < picker->mshflexPackage->Rows(); ++row)
                    if (picker->mshflexPackage->TextMatrix(row, 1) == "PK01") picker->mshflexPackage->setRow(row);
                emit picker->mshflexPackage->Click();
                gross = picker->lblInfo[2]->text();
                click(picker->cmdOption[1]);
            });
            click(charge->vkbtnHemoPckge);
            total = charge->txtTotal->text();
            // Fee, discount and package as the grid holds them.
            ui::FlexGrid* g = charge->mshflexEntry;
            for (int row = 1; row < g->Rows(); ++row) {
                if (g->TextMatrix(row, 1) == "MD") {
                    EXPECT_EQ(g->TextMatrix(row, 2), "D0101");
                    EXPECT_EQ(g->TextMatrix(row, 4), "") << "the fee is no dosage";
                    EXPECT_EQ(g->TextMatrix(row, 6), "1500");
                    EXPECT_EQ(g->TextMatrix(row, 7), "1500");
                }
                if (g->TextMatrix(row, 1) == "SM") {
                    EXPECT_EQ(g->TextMatrix(row, 7), "-250");
                }
            }
            whenModal([&](QWidget* validation) {
                typeText(find<QLineEdit>(validation, "txtUserID"), "1002");
                pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
                typeText(find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
                whenModal([&](QWidget* viewer) {
                    slipText = printed(session::state().CurrentReport, QStringLiteral("slip"));
                    viewer->close();
                });
                pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
            });
            click(charge->vkCommand1[5]);
            slip = session::state().PostingReferenceNum;
            click(charge->vkCommand1[2]);
        });
        click(w->cmdPostCharge);
        EXPECT_FALSE(slip.isEmpty()) << prompts(boxes).join('|').toStdString();
    }
    ASSERT_FALSE(slip.isEmpty()) << prompts(anyBox).join('|').toStdString();
    EXPECT_EQ(gross, "Gross: 6,230.00") << "the picker's gross is what it checked";
    EXPECT_EQ(total, "8760.00") << "2 x 640 + 1500 - 250 + 6230";
    EXPECT_EQ(figure(slipText, "TOTAL"), "8,760.00") << slipText.toStdString();
    EXPECT_TRUE(slipText.contains("ChargeSlip Number : " + slip)) << slipText.toStdString();

    // 08:30 The dialysis sheet of his session: the dialyzer, the weights and an event longer than twenty letters.
    clock(8, 30);
    const QString event = QStringLiteral("Mild hypotension, NS 200 mL bolus; BP rechecked after 15 minutes");
    {
        Tirranel::clshemomain& hemo = session::HemoSessionObject();
        hemo.setDialysis(true);
        hemo.setStrGlobalPatientType(QStringLiteral("O"));
        hemo.setStrGlobalHospnum(hospNum);
        hemo.setStrGlobalIdnum(idNum);
        hemo.setStrRequestNumber(slip);
        ui::MsgBoxScript boxes;
        frmHemoSheet sheet;
        sheet.show();
        typeInto(find<QLineEdit>(&sheet, "txtPreDialysis(39)"), "8801");
        typeInto(find<QLineEdit>(&sheet, "txtHemodialysis(17)"), "F8 HPS");
        typeInto(find<QLineEdit>(&sheet, "txtHemodialysis(3)"), "57.5");
        typeInto(find<QLineEdit>(&sheet, "txtHemodialysis(4)"), "55.3");
        find<QTabWidget>(&sheet, "SSTab1")->setCurrentIndex(2);
        auto* events = find<ui::FlexGrid>(&sheet, "flxDialysis2");
        events->setRow(1);
        events->setCol(1);
        events->setFocus();
        for (const QChar ch : event) QTest::keyClick(sheet.focusWidget(), ch.toLatin1());
        QTest::keyClick(sheet.focusWidget(), Qt::Key_Return);
        EXPECT_EQ(events->TextMatrix(1, 1), event) << "the event is typed whole";
        click(find<QPushButton>(&sheet, "cmdDialysis(1)"));
        EXPECT_EQ(prompts(boxes), QStringList{"Successfully Saved..."});
    }
    EXPECT_EQ(db.scalar("select IntraDialyticEvent1 from Hemodialysis..tbHemodialysisResultEntry where RequestNum = ?",
                        {slip}).toString(),
              event);

    // 09:00 In his workspace: an x-ray requested, the door's weight, the vital signs in the header.
    clock(9);
    db.exec("update Patient_Data..tbOutPatientHistory set Weight = '57.9' where IdNum = ?", {idNum});   // the door
    {
        frmFinal ws;
        openWorkspace(ws, hospNum, idNum);
        {
            frmRequest entry(ws);
            entry.txtDept->setText(QStringLiteral("XR"));
            entry.show();
            typeText(entry.txtEntry, "2002");
            pressKey(entry.txtEntry, Qt::Key_Return);
            EXPECT_EQ(entry.mshflexEntry->TextMatrix(1, 2), "CHEST X-RAY, PA AND LATERAL");
            click(entry.cmdOption[0]);
        }
        {
            ui::MsgBoxScript boxes;
            whenValidated("1002", "nurse2");
            click(ws.cmdSave);
            EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join('|').toStdString();
        }
        EXPECT_EQ(db.scalar("select count(*) from Station..tbNurseCommunicationFile where IDNum = ? and ItemID = '2002'",
                            {idNum}).toInt(), 1);

        ws.tabSSTab1->setCurrentIndex(3);
        typeInto(ws.mskBloodP, QStringLiteral("130085"));
        typeInto(ws.mskTemp, QStringLiteral("3720"));
        click(ws.cmdSaveVitalSign);
        EXPECT_EQ(header(ws, "txtBp"), "130/085");
        EXPECT_EQ(header(ws, "txtATemp"), "37.20");
        EXPECT_EQ(header(ws, "txtAWt"), "57.9");
        ws.Unload();
    }

    // 09:15 Supplies requested for the next session.
    clock(9, 15);
    requestSupplies(hospNum, idNum, "21003", "3", QStringLiteral("1002"), QStringLiteral("nurse2"));
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook where IdNum = ? and ItemID = '21003' "
                        "and RequestNum <> ?", {idNum, slip}).toInt(), 1);

    // 11:00 Radiology reads the x-ray; the nurse sees its words in the list, not its codes.
    clock(11);
    db.exec("insert into Radiology..tbRadioResult (RevenueID, TransNum, HospNum, IdNum, ItemID, ExamName, TransDate, "
            "ResultDate, RadiologistID, FilmCount, Interpretation, UserID) values ('XR', 'XR24-00901', ?, ?, '2002', "
            "'CHEST X-RAY, PA AND LATERAL', ?, ?, 'RD001', 2, ?, 'RAD01')",
            {hospNum, idNum, QDateTime(kDay, QTime(9, 30)), QDateTime(kDay, QTime(11, 0)),
             QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 {\\b CHEST PA:}\\par "
                            "Clear lung fields.\\par}")});
    db.exec("update Station..tbNurseCommunicationFile set RecordStatus = 'R' where IDNum = ? and ItemID = '2002'", {idNum});
    {
        frmFinal ws;
        openWorkspace(ws, hospNum, idNum);
        ws.tabSSTab1->setCurrentIndex(2);
        ws.tabSSTab2->setCurrentIndex(workspace::ResultsTabs::XRay);
        const QString listed = find<ui::FlexGrid>(&ws, "mshflexXray")->TextMatrix(1, 8);
        EXPECT_TRUE(listed.startsWith("CHEST PA:")) << listed.toStdString();
        EXPECT_FALSE(listed.contains(QLatin1String("{\\rtf1"))) << listed.toStdString();
        EXPECT_EQ(header(ws, "txtBp"), "130/085") << "and again on reopening";
        ws.Unload();
    }

    // 12:00 One bicarbonate comes back unused; the pharmacy posts the credit memo.
    clock(12);
    QStringList sent;   // what the send said
    {
        frmReturn ret;
        ret.setIsCSRMode(true);
        ret.setPatientID(idNum);
        ret.setReturnOrAdjustment(1);
        ret.Form_Load();
        ret.show();
        ret.flexMSEntry->setTextMatrix(1, 0, slip);
        ret.flexMSEntry->setRow(1);
        ret.flexMSEntry->setCol(1);
        ret.flexMSEntry->editor()->setText(QStringLiteral("21004"));
        ret.Pick();
        ret.flexMSEntry->setRow(1);
        ret.flexMSEntry->setCol(4);
        ret.flexMSEntry->editor()->setText(QStringLiteral("1"));
        ret.Commit();
        ui::MsgBoxScript boxes;
        testsupport::whenTransactionValidated("1001", "nurse1", "NOT USED");
        ret.cmdPrintSave_Click();
        sent = prompts(boxes);
    }
    const QString memo = db.scalar("select max(CreditMemo) from Inventory..tbPharmaCommunication where IdNum = ? "
                                   "and ItemID = '21004'", {idNum}).toString();
    ASSERT_FALSE(memo.isEmpty());
    EXPECT_EQ(sent, QStringList{"The returned items were sent under credit memo " + memo + "."});
    db->call("INVENTORY..Pharma_PostCreditMemo", {memo, "1001"});

    // 13:00 The discharge order sent and printed (Final Printing): the order, not a discharge.
    clock(13);
    {
        frmHBPS order({idNum, hospNum, QStringLiteral("MAGBANUA ,ROSARIO"), QStringLiteral("Married"), QStringLiteral("O")});
        order.show();
        order.txtMedicalFees->setPlainText(QStringLiteral("DR. SANTOS, MIGUEL 1500.00"));
        ui::MsgBoxScript boxes;
        whenValidated("1001", "nurse1");
        order.SendDischargeOrder(1);
        EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join('|').toStdString();
    }
    {
        const QString text = printedOrder();
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains("DISCHARGE ORDER / PROCESSING SHEET"));
        EXPECT_TRUE(text.contains("Hospital # " + hospNum + " Admission # " + idNum));
        EXPECT_TRUE(text.contains("Room OPD"));
        EXPECT_TRUE(text.contains("Doctor / Fee DR. SANTOS, MIGUEL 1500.00"));
        EXPECT_FALSE(text.contains("Attending DR. SANTOS, MIGUEL 1500.00")) << "a fee line is no attending doctor";
        EXPECT_FALSE(text.contains("Discharged")) << "he is not discharged";
    }

    // 14:00 The discharge: refused until Billing bills the stay, then written.
    clock(14);
    const auto stay = [&] { return discharge::LoadDischargePatient(hospNum, idNum, QStringLiteral("MAGBANUA ,ROSARIO")); };
    {
        ui::MsgBoxScript boxes;
        discharge::showDischargeMenu(nullptr, stay());
        EXPECT_EQ(prompts(boxes), QStringList{"Unable to proceed, Patient not yet clear from Billing Department."});
    }
    db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = ?", {QDateTime(kDay, QTime(13, 45)), idNum});
    {
        bool opened = false;
        whenModal([&](QWidget* window) {
            auto* menu = qobject_cast<frmDischargeMenu*>(window);
            ASSERT_TRUE(menu) << window->objectName().toStdString();
            opened = true;
            menu->cmbResult->setCurrentIndex(menu->cmbResult->findText("Improved"));
            menu->cmbDisposition->setCurrentIndex(menu->cmbDisposition->findText("Discharged"));
            menu->OptMDischarge[3]->setChecked(true);
            whenValidated("1001", "nurse1");
            menu->cmdOptions_Click(0);
        });
        ui::MsgBoxScript boxes{ui::AnswerYes};
        discharge::showDischargeMenu(nullptr, stay());
        EXPECT_TRUE(opened);
        EXPECT_EQ(prompts(boxes), (QStringList{"The Patient is about to be discharged. Do you want to proceed?",
                                               "Patient Successfully Discharged !"}));
    }
    EXPECT_FALSE(db.scalar("select DcrDate from Hemodialysis..tbHemoMaster where IdNum = ?", {idNum}).isNull());

    // 15:00 The ledger's two statements and the medical certificate.
    clock(15);
    const double net =
        db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {hospNum, idNum, "KS"}).number("Amount");
    EXPECT_EQ(net, 8760 - 640) << "one bicarbonate returned";
    const struct { int mode; const char* label; const char* amount; } kStatements[] = {
        {0, "TOTAL CHARGES", "8,120.00"},
        {1, "TOTAL HOSPITAL CHARGES", "6,620.00"},
        {1, "TOTAL PROFESSIONAL FEES", "1,500.00"},
    };
    for (const auto& st : kStatements) {
        SCOPED_TRACE(st.label);
        s.CurrentIdNum = idNum;
        frmLedger ledger;
        ledger.show();
        click(ledger.optMode[size_t(st.mode)]);
        const QString text = viewStatement(ledger, QStringLiteral("statement"));
        EXPECT_EQ(figure(text, QLatin1String(st.label)), QLatin1String(st.amount)) << text.toStdString();
    }
    {
        s.CurrentIdNum = idNum;
        frmLedger ledger;
        ledger.show();
        click(ledger.optMode[3]);
        const QString text = viewCertificate(ledger, kDay, kDay);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains("MAGBANUA"));
        EXPECT_TRUE(text.contains("underwent 1 hemodialysis session(s)"));
        EXPECT_TRUE(text.simplified().contains("of 12 RIZAL ST, SAN ROQUE, Hillside, Riverside, hospital no."))
            << "the address with the town and province of its code";
        EXPECT_TRUE(text.contains(idNum + " 8801 F8 HPS 57.5 55.3")) << "the dialyzer and both weights of the sheet";
    }
}

// What the nurse types is what the papers print: a registration saved at 06:33
// PM whose admission time was typed 07:30 AM, and a session whose sheet, saved
// two days later, was dated by hand the day after the registration. The
// statement says "Admitted" at the time typed, the certificate dates the session
// by the sheet's date: neither by when the nurse pressed Save.
TEST_F(UnitDayWalk, TheStatementAndTheCertificatePrintTheTimeAndDateTypedNotTheSaves) {
    copyReports();
    startSignedIn();
    ASSERT_FALSE(HasFatalFailure());
    session::State& s = session::state();
    ui::MsgBoxScript anyBox;

    clock(18, 33);
    {
        testsupport::RealMessageBoxes real;
        QPointer<frmSearchPatient> search;
        registerByTheRoad(
            [](QWidget* reg) {
                auto* time = find<QLineEdit>(reg, "txtTimeManual");
                time->setFocus();
                time->selectAll();
                QTest::keyClicks(time, QStringLiteral("07:30:00 AM"));
            },
            search);
        ASSERT_FALSE(HasFatalFailure());
    }
    idNum = db.scalar("select max(IdNum) from Hemodialysis..tbHemoMaster where HospNum in "
                      "(select HospNum from Patient_Data..tbMaster where LastName = 'MAGBANUA')").toString();
    hospNum = db.scalar("select HospNum from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toString();
    ASSERT_FALSE(idNum.isEmpty());
    // The visit's own row keeps the moment of the save; the registration the time typed.
    EXPECT_EQ(db.scalar("select AdmDate from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toDateTime(),
              QDateTime(kDay, QTime(18, 33)));

    // Two days on, the sheet of the session held the day after the registration,
    // its date typed after a click in its day.
    session::db().pinClock(QDateTime(kDay.addDays(2), QTime(8, 0)));
    {
        Tirranel::clshemomain& hemo = session::HemoSessionObject();
        hemo.setDialysis(true);
        hemo.setStrGlobalPatientType(QStringLiteral("O"));
        hemo.setStrGlobalHospnum(hospNum);
        hemo.setStrGlobalIdnum(idNum);
        hemo.setStrRequestNumber(QStringLiteral("KS9101"));
        testsupport::RealMessageBoxes real;
        frmHemoSheet sheet;
        sheet.show();
        sheet.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        auto* date = find<QDateEdit>(&sheet, "dtpDate(0)");
        EXPECT_EQ(date->date(), kDay) << "the sheet opens on the stay's day";
        testsupport::clickInPart(date, 1);
        QTest::keyClicks(date, kDay.addDays(1).toString(QStringLiteral("MMddyyyy")));
        EXPECT_EQ(date->date(), kDay.addDays(1));
        typeInto(find<QLineEdit>(&sheet, "txtPreDialysis(39)"), "9101");
        typeInto(find<QLineEdit>(&sheet, "txtHemodialysis(3)"), "57.5");
        testsupport::ClickWhenShown saved(QStringLiteral("Successfully Saved..."), QStringLiteral("OK"));
        click(find<QPushButton>(&sheet, "cmdDialysis(1)"));
        ASSERT_TRUE(QTest::qWaitFor([&saved] { return saved.done(); }, 30000)) << saved.answered().join('|').toStdString();
    }

    // The statement by department, from the ledger.
    s.CurrentIdNum = idNum;
    {
        frmLedger ledger;
        ledger.show();
        click(ledger.optMode[0]);
        const QString text = viewStatement(ledger, QStringLiteral("statement"));
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains("Admitted " + kDay.toString(QStringLiteral("MM/dd/yyyy")) + " 07:30 AM"));
        EXPECT_FALSE(text.contains(QLatin1String("06:33 PM")));
    }
    // The certificate of the three days, from the ledger through the report range.
    {
        frmLedger ledger;
        ledger.show();
        click(ledger.optMode[3]);
        const QString text = viewCertificate(ledger, kDay, kDay.addDays(2));
        SCOPED_TRACE(text.toStdString());
        QStringList rows;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.contains(idNum)) rows << line;
        ASSERT_EQ(rows.size(), 1) << "one session";
        EXPECT_TRUE(rows[0].startsWith(kDay.addDays(1).toString(QStringLiteral("MM/dd/yyyy")) + " " + idNum + " "))
            << "dated by its sheet: " << rows[0].toStdString();
        EXPECT_TRUE(rows[0].endsWith(QLatin1String(" 57.5"))) << rows[0].toStdString();
    }
}

// The clerk's day on the same unit: what is not hers is refused before anyone
// is asked for a code, her cash assessment is written under her code, and she
// locks the workstation when she steps away and unlocks it on her return.
TEST_F(UnitDayWalk, TheClerksDayHerRefusalsHerAssessmentAndTheLock) {
    clock(7, 30);
    startSignedIn(QStringLiteral("1003"), QStringLiteral("clerk3"));
    ASSERT_FALSE(HasFatalFailure());
    const auto answered = [](const testsupport::ModalAnswers& road) {
        return QTest::qWaitFor([&road] { return road.done(); }, 60000);
    };

    // 07:30 What is a nurse's is not offered to her: nothing opens, nobody is asked for a code.
    {
        testsupport::ModalAnswers nothingOpens(1000);
        for (QPushButton* button : {w->cmdRegister, w->cmdPostCharge, w->cmdResultEntry}) {
            EXPECT_FALSE(button->isEnabled()) << button->objectName().toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        }
        for (QAction* item : {w->mnuResultEntry, w->mnuResultInquiry, w->mnuDischargeNotice, w->mnuUserLogs})
            EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();
        QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);   // Result Entry's shortcut
        for (QLabel* link : {list()->lblEdit, list()->lblRevoke, list()->lblDischarge})
            EXPECT_FALSE(link->isVisible()) << link->text().toStdString() << " is offered to her";
        EXPECT_TRUE(list()->lblReceivableEntry->isVisible()) << "receivable entry is hers";
        QTest::qWait(50);
        EXPECT_TRUE(nothingOpens.answered().isEmpty());
    }
    // A company account's session is refused by its account, before any code is asked.
    clickRowOf(QStringLiteral("240102B"));
    {
        testsupport::ModalAnswers road;
        road.click(QStringLiteral("This patient is with HMO/Company account. Please update account if necessary."),
                   QStringLiteral("OK"));
        click(w->cmdCash);
        EXPECT_TRUE(answered(road)) << road.answered().join(QLatin1String(" | ")).toStdString();
    }

    // 08:00 Her cash assessment of a personal account's session: the doctor by code, a creatinine.
    // Each window's own windows are answered by a road of their own while it waits for them.
    clock(8);
    clickRowOf(QStringLiteral("240101B"));
    const int before = db.scalar("select count(*) from Billing..tbCashAssessment").toInt();
    QString slipShown;
    {
        testsupport::ModalAnswers road;
        road.drive(QStringLiteral("frmAssessmentEntry"), [&](QWidget* window) {
            auto* entry = qobject_cast<frmAssessmentEntry*>(window);
            ASSERT_TRUE(entry);
            entry->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(entry));
            typeText(entry->txtDoctorID, QStringLiteral("D0101"));
            pressKey(entry->txtDoctorID, Qt::Key_Return);
            for (const char* typed : {"LB", "LB20", "1", "N"}) {
                QWidget* focus = QApplication::focusWidget();
                ASSERT_EQ(focus, entry->txtEntry) << "the keys go to "
                                                  << (focus ? focus->objectName().toStdString() : "nowhere");
                QTest::keyClicks(focus, QLatin1String(typed));
                QTest::keyClick(focus, Qt::Key_Return);
            }
            EXPECT_EQ(entry->txtGross->text(), "250.00");
            testsupport::ModalAnswers save;
            save.validate(QStringLiteral("1003"), QStringLiteral("clerk3"))
                .drive(QStringLiteral("frmChargeSlipNo"), [&slipShown](QWidget* slip) {
                    slipShown = find<QLabel>(slip, "lblChargeSlip")->text();
                    testsupport::modalAs<QDialog>(slip)->accept();
                });
            click(entry->cmdSave);
            EXPECT_TRUE(save.done()) << save.answered().join(QLatin1String(" | ")).toStdString();
        });
        click(w->cmdCash);
        ASSERT_TRUE(answered(road)) << road.answered().join(QLatin1String(" | ")).toStdString();
    }
    EXPECT_EQ(db.scalar("select count(*) from Billing..tbCashAssessment").toInt(), before + 1);
    const db::Recordset assessment =
        db.query("select RefNum, IdNum, UserID, Amount from Billing..tbCashAssessment where RefNum = ?", {slipShown});
    ASSERT_FALSE(assessment.Eof()) << "the slip shown is not the assessment written: " << slipShown.toStdString();
    EXPECT_EQ(assessment.text("IdNum"), "240101B");
    EXPECT_EQ(assessment.text("UserID"), "1003") << "the assessment is hers";
    EXPECT_EQ(assessment.number("Amount"), 250);

    // 10:00 She steps away: Ctrl+L locks the workstation and hides every patient;
    // a cancelled sign-in leaves it locked; her own sign-in unlocks it.
    clock(10);
    const int logins = loginRows(QStringLiteral("1003"));
    {
        testsupport::ModalAnswers road;
        road.drive(QStringLiteral("frmStandBy"), [this](QWidget* lock) {
            EXPECT_FALSE(w->isVisible()) << "the patient list shows around the lock";
            auto* unlock = find<QPushButton>(lock, "vkCmdOK");
            {
                testsupport::ModalAnswers signIn;
                signIn.drive(QStringLiteral("Sign In"),
                             [](QWidget* dialog) { click(find<QPushButton>(dialog, "cmdCancel")); });
                click(unlock);
                EXPECT_TRUE(signIn.done());
            }
            EXPECT_TRUE(lock->isVisible()) << "a cancelled sign-in unlocked the workstation";
            EXPECT_FALSE(w->isVisible());
            testsupport::ModalAnswers signIn;
            signIn.drive(QStringLiteral("Sign In"), [](QWidget* dialog) {
                EXPECT_GE(dialog->width(), ui::titleBarWidth(dialog->windowTitle()))
                    << "the title bar cuts \"" << dialog->windowTitle().toStdString() << "\"";
                typeInto(find<QLineEdit>(dialog, "txtEmployeeCode"), QStringLiteral("1003"));
                typeInto(find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("clerk3"));
                click(find<QPushButton>(dialog, "cmdOK"));
            });
            click(unlock);
            EXPECT_TRUE(signIn.done());
        });
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        QTest::keyClick(w.get(), Qt::Key_L, Qt::ControlModifier);
        ASSERT_TRUE(answered(road)) << road.answered().join(QLatin1String(" | ")).toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([this] { return w->isVisible(); }, 5000)) << "the program stayed hidden";
    EXPECT_EQ(session::state().SignedInEmployeeCode, "1003");
    EXPECT_EQ(loginRows(QStringLiteral("1003")), logins) << "the same employee goes on under her login record";
    EXPECT_FALSE(w->cmdPostCharge->isEnabled()) << "her rights are as before";
    EXPECT_TRUE(w->cmdCash->isEnabled());
    EXPECT_EQ(w->txtIDnum->text(), "240101B") << "her patient is still chosen";
}

namespace {

// A ward put into service as the README writes it, with no demo: the hospital and
// the first employee of its shared-server steps, the example files of ward-example/
// loaded and the unit's switches set by its set-unit lines. The walk takes its codes
// (an address, a nationality, a religion, a doctor) from those files.
struct WardDayOnARealDisplay : UnitDayWalk {
    const QString folder = QStringLiteral(HEMO_SOURCE_DIR "/../ward-example");
    const QString accessCode = QStringLiteral("ward-first-1");
    QString employee;

    WardDayOnARealDisplay() : UnitDayWalk(Unit::None) {}

    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (qEnvironmentVariableIsSet("HEMO_TEST_REAL_DISPLAY")) FAIL() << "no X display";
            GTEST_SKIP() << "a real display";
        }
        QStringList steps;
        for (const char* part : {"A shared PostgreSQL server", "A ward's own data"})
            for (const QStringList& block : testsupport::fencedBlocks(testsupport::readmePart(QLatin1String(part)), "sh"))
                for (const QString& line : block)
                    if (line.startsWith(QLatin1String("build/bin/hemodialysis-admin "))) steps << line;
        for (const QString& line : steps) {
            const QStringList words = testsupport::shellWords(line).mid(3);   // the tool and its --pg target
            const QString command = words.value(0);
            if (command == QLatin1String("set-hospital")) {
                db.exec("insert into Patient_Data..tbHospitalInfo (Company, Address1) values (?, ?)",
                        {words.value(1), words.value(2)});
            } else if (command == QLatin1String("add-user") && employee.isEmpty()) {
                employee = words.value(1);
                hospitaldb::addEmployee(db.conn(), employee, words.value(2), words.value(3), {},
                                        hospitaldb::hashAccessCode(accessCode,
                                                                   QString::fromLatin1(hospitaldb::kDefaultAccessCodeKey)),
                                        hospitaldb::rightsColumns());
                db.exec("insert into Password..tbPasswordDepartment (EmployeeID, DepartmentCode) values (?, 'HD')",
                        {employee});
            } else if (command == QLatin1String("import")) {
                hospitaldb::loadWardFiles(db.conn(), hospitaldb::wardFolder(folder));
            } else if (command == QLatin1String("set-unit")) {
                hospitaldb::setUnitSwitch(db.conn(), words.value(1), words.value(2));
            }
        }
        ASSERT_FALSE(employee.isEmpty()) << steps.join(u'\n').toStdString();
        ASSERT_EQ(hospitaldb::wardGaps(db.conn()), QStringList());
        ASSERT_EQ(db.scalar("select count(*) from Patient_Data..tbMaster").toInt(), 0) << "no demo patient";
    }

    // The ward's first patient registered from the search with the ward's codes,
    // and chosen in the patient list.
    void registerWardPatient() {
        const QString doctor = firstOf(QStringLiteral("tbCoDoctor"), QStringLiteral("DoctorID"));
        RegistrationCodes codes{firstOf(QStringLiteral("tbCoAddress"), QStringLiteral("ZipCode")),
                                firstOf(QStringLiteral("tbCoNationality"), QStringLiteral("NationalityID")),
                                firstOf(QStringLiteral("tbCoReligion"), QStringLiteral("ReligionID")), employee, accessCode};
        {
            testsupport::RealMessageBoxes real;
            QPointer<frmSearchPatient> search;
            registerByTheRoad(codes, [&doctor](QWidget* reg) { typeCode(reg, "txtDoctorID", doctor); }, search);
            ASSERT_FALSE(HasFatalFailure());
            EXPECT_TRUE(QTest::qWaitFor([&search] { return search.isNull(); }, 5000)) << "the search window stayed";
        }
        idNum = db.scalar("select max(IdNum) from Hemodialysis..tbHemoMaster").toString();
        hospNum = db.scalar("select HospNum from Patient_Data..tbOutPatient where IdNum = ?", {idNum}).toString();
        ASSERT_FALSE(idNum.isEmpty());
        ASSERT_EQ(w->txtIDnum->text(), idNum) << "the new patient is the one chosen";
    }

    // The first row's `column` of the ward's file of `table`.
    QString firstOf(const QString& table, const QString& column) const {
        QFile f(folder + u'/' + table + QStringLiteral(".csv"));
        if (!f.open(QIODevice::ReadOnly)) return {};
        const QList<hospitaldb::CsvRecord> rows = hospitaldb::parseCsv(f.readAll(), f.fileName());
        return rows.size() < 2 ? QString() : rows[1].fields.value(rows[0].fields.indexOf(column));
    }
};

} // namespace

// The first patient of a ward with its own data and no demo, on the real display:
// registered from the search with the ward's codes and chosen in the patient list,
// a supply charged and its slip printed, supplies requested, and the day's
// transaction report showing the charge.
TEST_F(WardDayOnARealDisplay, TheFirstPatientIsRegisteredChargedRequestedAndReported) {
    copyReports();
    clock(7, 30);
    startSignedIn(employee, accessCode);
    ASSERT_FALSE(HasFatalFailure());
    ui::MsgBoxScript anyBox;
    registerWardPatient();
    ASSERT_FALSE(HasFatalFailure());
    const QString counter = db.scalar("select opdID from Patient_Data..tbAdmLastNumber").toString();
    EXPECT_EQ(idNum, counter + u'B') << "the visit drawn from the hospital's counter the README sets";
    EXPECT_EQ(counter.toLongLong(), 4521);
    EXPECT_TRUE(prompts(anyBox).isEmpty()) << prompts(anyBox).join('|').toStdString();

    // 08:00 A supply of the ward's own items charged by its code, posted and its slip printed.
    clock(8);
    QString slip, slipText, total;
    {
        ui::MsgBoxScript boxes{ui::AnswerOk};
        whenModal([&](QWidget* window) {
            auto* charge = qobject_cast<frmCharge*>(window);
            ASSERT_TRUE(charge) << window->objectName().toStdString();
            charge->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(charge));
            QTest::mouseClick(charge->txtEntry, Qt::LeftButton);
            enter(charge, "CS");
            enter(charge, "21001");
            ASSERT_EQ(charge->mshflexEntry->TextMatrix(1, 2), "21001") << prompts(boxes).join('|').toStdString();
            enter(charge);
            enter(charge, "2");
            total = charge->txtTotal->text();
            whenModal([&](QWidget* validation) {
                typeText(find<QLineEdit>(validation, "txtUserID"), employee);
                pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
                typeText(find<QLineEdit>(validation, "txtAccessCode"), accessCode);
                whenModal([&](QWidget* viewer) {
                    slipText = printed(session::state().CurrentReport, QStringLiteral("slip"));
                    viewer->close();
                });
                pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
            });
            click(charge->vkCommand1[5]);
            slip = session::state().PostingReferenceNum;
            click(charge->vkCommand1[2]);
        });
        click(w->cmdPostCharge);
        EXPECT_FALSE(slip.isEmpty()) << prompts(boxes).join('|').toStdString();
        EXPECT_EQ(prompts(boxes), QStringList{"Are you sure to close this program?"}) << "nothing refused on the way";
    }
    ASSERT_FALSE(slip.isEmpty()) << prompts(anyBox).join('|').toStdString();
    EXPECT_EQ(db.scalar("select OnHand from Inventory..tbinvent where ItemID = '21001' and LocationID = '21'").toDouble(), 38)
        << "the two taken from the central supply's stock";
    EXPECT_EQ(total, "2700.00") << "2 x 1350, the outpatient's price";
    EXPECT_TRUE(slipText.contains("ChargeSlip Number : " + slip)) << slipText.toStdString();
    EXPECT_EQ(figure(slipText, "TOTAL"), "2,700.00") << slipText.toStdString();

    // 09:15 Supplies requested for the next session from the ward's central supply.
    clock(9, 15);
    requestSupplies(hospNum, idNum, "21003", "2", employee, accessCode);
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook where IdNum = ? and ItemID = '21003' "
                        "and Quantity = 2", {idNum}).toInt(), 1);

    // 16:00 The day's transaction report from the Report menu shows the charge.
    clock(16);
    {
        w->mnuReportDailyTrans->trigger();
        const QPointer<frmReportRange> range = frmReportRange::instance();
        ASSERT_TRUE(range && range->isVisible());
        range->dtpStartDate->setDate(kDay);
        range->dtpEndDate->setDate(kDay);
        QString text = QStringLiteral("<no viewer>");
        whenModal([&](QWidget* viewer) {
            text = printed(session::state().CurrentReport, QStringLiteral("daily"));
            viewer->close();
        });
        click(range->cmdView);
        EXPECT_TRUE(text.contains(slip)) << text.toStdString();
        EXPECT_EQ(figure(text, "GRAND TOTAL"), "2,700.00") << text.toStdString();
        range->close();
    }
    EXPECT_TRUE(prompts(anyBox).isEmpty()) << prompts(anyBox).join('|').toStdString();
}

// The discharge order on the demo unit: what it loads (and never keeps of the
// last patient), the date checks before any send, both sends behind the access
// validation with their audit line, the final order locked and printed.
#include "discharge/frmHBPS.h"

#include <QTest>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "DischargeFixture.h"
#include "discharge/DischargePatient.h"
#include "ReportOutput.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/Look.h"
#include "reports/frmReport.h"
#include "support/ModalAnswers.h"
#include "support/NumberDrawers.h"
#include "HemoPaths.h"

using namespace testsupport;

namespace {

const discharge::DischargeOrderPatient kInpatient{"245001", "00012349", "RAMOS ,PEDRO GARCIA", "Married", "I"};
const discharge::DischargeOrderPatient kVisit{"240103B", "00012347", "NAVARRO ,JOSE PASCUAL", "Single", "O"};
const discharge::DischargeOrderPatient kFinal{"240102B", "00012346", "BAUTISTA ,ELENA SORIANO", "WIDOW/ER", "O"};

struct DischargeOrderTest : DischargeTest {
    db::Recordset notice(const QString& idNum) {
        return db.conn().query("select RecordStatus, NoticeDate, OrderedDate, BillUpTo, OperationDate, FinalDiagnosis, "
                               "Procedures, MedicalFees, Remarks, DischargeNurse from Hemodialysis..tbKidneyDischargeNotice "
                               "where IdNum = ?", {idNum});
    }
    static void closeReportWindows() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmReport"))
                w->close();
    }
    ~DischargeOrderTest() override { closeReportWindows(); }

    // The text of the printed order that the report window shows, read back from its PDF.
    static QString printedOrder() {
        frmReport* print = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmReport") && w->isVisible())
                print = qobject_cast<frmReport*>(w);
        if (!print)
            return QStringLiteral("<no print>");
        EXPECT_EQ(print->windowTitle(), "PATIENT'S LEDGER");
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("hbps.pdf"));
        print->crvReport->ReportSource()->render()->writePdf(pdf);
        return reporttest::lines(reporttest::pdfPages(pdf).join(QLatin1Char('\n'))).join(QLatin1Char('\n'));
    }
};

} // namespace

TEST_F(DischargeOrderTest, LoadsEachStaysOwnOrderAndNothingOfTheLastPatient) {
    session::state().DischargeOrderFields.Lastname = QStringLiteral("STALE");
    db.exec("update Patient_Data..tbPatient set AdmDate = ? where IdNum = ?",
            {QDateTime(QDate(2024, 5, 3), QTime(14, 20)), "245001"});
    {
        frmHBPS w(kInpatient);
        EXPECT_EQ(w.dtpOrder->displayText(), "05/08/2024");
        EXPECT_EQ(w.dtpOrderTime->text(), "09:45:00 AM");
        EXPECT_EQ(w.dtpBill->displayText(), "05/09/2024");
        EXPECT_EQ(w.dtpOperation->displayText(), "__/__/____") << "no operation stored";
        EXPECT_EQ(w.dtpOperTime->text(), "09:00 AM") << "the time of opening stays";
        EXPECT_EQ(w.txtOperation->toPlainText(), "INSERTION OF TEMPORARY DIALYSIS CATHETER");
        EXPECT_TRUE(w.txtMedicalFees->toPlainText().startsWith("DR. SANTOS, MIGUEL"));
        EXPECT_TRUE(w.Command1[0]->isEnabled());
        EXPECT_TRUE(w.Command1[1]->isEnabled());
        const auto& f = session::state().DischargeOrderFields;
        EXPECT_EQ(f.Lastname, "RAMOS");
        EXPECT_EQ(f.Idnum, "245001");
        EXPECT_EQ(f.Billupto, "05/09/2024");
        EXPECT_EQ(f.AdmissionDate, "05/03/2024");
        EXPECT_EQ(f.AdmissionTime, "02:20 PM") << "the admission as the stay's papers print it";
        EXPECT_EQ(session::state().CurrentPatientSex, "male");
    }
    {
        frmHBPS w(kVisit);
        for (QLineEdit* date : {w.dtpOrder, w.dtpBill, w.dtpOperation})
            EXPECT_EQ(date->displayText(), "05/10/2024");
        EXPECT_EQ(w.dtpOrderTime->text(), "09:00 AM");
        EXPECT_EQ(w.txtRemarks->toPlainText(), "");
        EXPECT_EQ(session::state().DischargeOrderFields.Lastname, "") << "no order: the last patient's values are gone";
    }
    frmHBPS w(kFinal);
    EXPECT_FALSE(w.Command1[0]->isEnabled());
    EXPECT_FALSE(w.Command1[1]->isEnabled());
    EXPECT_TRUE(w.Command1[2]->isEnabled());
}

TEST_F(DischargeOrderTest, DatesAndTimesAreCheckedBeforeAnythingIsSent) {
    const QString order = QStringLiteral("Invalid ORDER DATE -> 02/30/2002 e.g (01/18/2002)");
    const struct {
        const char* why; int button; const char* orderDate; const char* orderTime; const char* operation; const char* bill;
        QString message;
    } kCases[] = {
        {"Save, a date that is none", 0, "02/30/2002", "09:00 AM", "05/10/2024", "05/10/2024", order},
        {"Final Printing, the same", 1, "02/30/2002", "09:00 AM", "05/10/2024", "05/10/2024", order},
        {"the close button, the same", 2, "02/30/2002", "09:00 AM", "05/10/2024", "05/10/2024", order},
        {"a blank order no longer lets a bad operation pass", 0, "", "09:00 AM", "13/45/2020", "05/10/2024",
         "Invalid OPERATION DATE13/45/2020 e.g (01/18/2002)"},
        {"a bad bill-up-to date", 0, "05/10/2024", "09:00 AM", "", "13/45/2020",
         "Invalid BILL UP TO DATE -> 13/45/2020 e.g (01/18/2002)"},
        {"a half-typed bill-up-to date", 1, "05/10/2024", "09:00 AM", "", "01/__/2002",
         "Invalid BILL UP TO DATE -> 01/__/2002 e.g (01/18/2002)"},
        {"Final Printing without a bill-up-to date", 1, "05/10/2024", "09:00 AM", "", "",
         "You Must fill up 'Bill Up To' textbox first..."},
        {"an ordered time that is none", 0, "05/10/2024", "25:99", "", "05/10/2024", "Invalid Time..."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        frmHBPS w(kVisit);
        w.show();
        w.dtpOrder->setText(QLatin1String(c.orderDate));
        w.dtpOrderTime->setText(QLatin1String(c.orderTime));
        w.dtpOperation->setText(QLatin1String(c.operation));
        w.dtpBill->setText(QLatin1String(c.bill));
        ui::MsgBoxScript boxes;
        w.SendDischargeOrder(c.button);
        EXPECT_EQ(prompts(boxes), QStringList{c.message});
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(notice("240103B").Eof());
        EXPECT_EQ(auditLines("Send Discharge Notice%"), 0);
    }
}

TEST_F(DischargeOrderTest, SaveSendsAfterTheValidationAndTextsComeBackAsTyped) {
    const QString diagnosis = QStringLiteral("O'BRIEN \"QUOTED\" PEÑA; -- ") + QString(10240, QLatin1Char('X'));
    {
        frmHBPS w(kVisit);
        w.show();
        w.txtMedDiagnosis->setPlainText(diagnosis);
        w.txtRemarks->setPlainText(QStringLiteral("PATIENT'S OWN REQUEST"));
        w.dtpOrder->setText(QString());
        w.dtpOperation->setText(QString());
        w.dtpBill->setText(QStringLiteral("01/18/2002"));

        ui::MsgBoxScript boxes;
        validateAs("1001", "wrong", true);
        w.SendDischargeOrder(0);
        EXPECT_TRUE(notice("240103B").Eof()) << "a refused validation sends nothing";
        EXPECT_TRUE(w.isVisible());

        validateAs("1001", "nurse1");
        w.SendDischargeOrder(0);
        EXPECT_FALSE(w.isVisible());
    }
    const db::Recordset rs = notice("240103B");
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.text("RecordStatus"), "S");
    EXPECT_EQ(rs.text("DischargeNurse"), "1001");
    EXPECT_EQ(rs.dateTime("NoticeDate"), QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    EXPECT_EQ(rs.dateTime("BillUpTo"), QDateTime(QDate(2002, 1, 18), QTime(0, 0)));
    EXPECT_TRUE(rs.isNull("OrderedDate")) << "a blank date sends nothing, whatever its time box holds";
    EXPECT_TRUE(rs.isNull("OperationDate"));
    EXPECT_EQ(rs.text("FinalDiagnosis"), diagnosis);
    EXPECT_EQ(rs.text("Remarks"), "PATIENT'S OWN REQUEST");
    EXPECT_EQ(auditLines("Send Discharge Notice / Order to Patient : NAVARRO ,JOSE PASCUAL"), 1);

    frmHBPS again(kVisit);
    EXPECT_EQ(again.txtMedDiagnosis->toPlainText(), diagnosis);
    EXPECT_EQ(again.dtpOrder->displayText(), "__/__/____");
    EXPECT_EQ(again.dtpBill->displayText(), "01/18/2002");
    EXPECT_TRUE(again.Command1[1]->isEnabled()) << "a saved order is still open";
}

TEST_F(DischargeOrderTest, FinalPrintingValidatesSendsPrintsTheOrderAndLocksIt) {
    {
        frmHBPS w(kInpatient);
        w.show();
        w.dtpOperation->setText(QStringLiteral("05/04/2024"));
        w.dtpOperTime->setText(QStringLiteral("2:15 PM"));
        ui::MsgBoxScript boxes;
        validateAs("1001", "nurse1");
        w.SendDischargeOrder(1);
        EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join(" | ").toStdString();
        EXPECT_FALSE(w.isVisible());
    }
    const db::Recordset rs = notice("245001");
    EXPECT_EQ(rs.text("RecordStatus"), "F");
    EXPECT_EQ(rs.dateTime("OperationDate"), QDateTime(QDate(2024, 5, 4), QTime(14, 15)));
    EXPECT_EQ(rs.dateTime("OrderedDate"), QDateTime(QDate(2024, 5, 8), QTime(9, 45)));
    EXPECT_EQ(auditLines("Send Discharge Notice%"), 1);

    // The print of the order, in the report window.
    const QString text = printedOrder();
    EXPECT_TRUE(text.contains("DISCHARGE ORDER / PROCESSING SHEET")) << text.toStdString();
    EXPECT_TRUE(text.contains("RAMOS, PEDRO GARCIA")) << text.toStdString();
    EXPECT_TRUE(text.contains("05/09/2024")) << "bill up to";
    EXPECT_TRUE(text.contains("DR. SANTOS, MIGUEL")) << "the order's fees";
    EXPECT_TRUE(text.contains("Hospital # 00012349")) << text.toStdString();
    EXPECT_TRUE(text.contains("301-A")) << "the room";

    frmHBPS again(kInpatient);
    EXPECT_FALSE(again.Command1[0]->isEnabled());
    EXPECT_FALSE(again.Command1[1]->isEnabled());
    // Another workstation's late send is refused too.
    EXPECT_THROW(session::db().call("Hemodialysis..spKidney_SendDcrNotice",
                                    {"245001", "X", "1001", QVariant(), QVariant(), QVariant(), QVariant(), "", "", "", "", "S"}),
                 db::Error);
    EXPECT_EQ(notice("245001").text("RecordStatus"), "F");
}

// A visit's final order prints the stay's own numbers and room, and every label
// says what is printed beside it: the fee lines typed, the time the order was made.
TEST_F(DischargeOrderTest, VisitsFinalOrderPrintsItsNumbersAndLabelsWhatItPrints) {
    // The visit's own row keeps the moment its registration was saved; the stay was
    // admitted at the time the nurse typed (07:45), which every paper prints.
    db.exec("update Patient_Data..tbOutPatient set AdmDate = ? where IdNum = ?",
            {QDateTime(QDate(2024, 5, 7), QTime(8, 5)), "240103B"});
    {
        frmHBPS w(kVisit);
        w.show();
        w.txtMedicalFees->setPlainText(QStringLiteral("DR. SANTOS, MIGUEL 1500.00"));
        ui::MsgBoxScript boxes;
        validateAs("1001", "nurse1");
        w.SendDischargeOrder(1);
        EXPECT_TRUE(prompts(boxes).isEmpty()) << prompts(boxes).join(" | ").toStdString();
        const auto& f = session::state().DischargeOrderFields;
        EXPECT_EQ(f.AdmissionDate + " " + f.AdmissionTime, "05/07/2024 07:45 AM") << "read again after the send";
    }
    const QString text = printedOrder();
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains("NAVARRO, JOSE PASCUAL Room OPD"));
    EXPECT_TRUE(text.contains("Hospital # 00012347 Admission # 240103B"));
    EXPECT_TRUE(text.contains("Ordered 05/10/2024 09:00 AM"));
    EXPECT_TRUE(text.contains("Civil Status Single Admitted 05/07/2024 07:45 AM")) << "the visit's own admission";
    EXPECT_TRUE(text.contains("Prepared 05/10/2024 09:00 AM Doctor / Fee DR. SANTOS, MIGUEL 1500.00"));
    EXPECT_FALSE(text.contains("Discharged")) << "the visit is not discharged";
    EXPECT_FALSE(text.contains("Attending")) << "a fee line is no attending doctor";
}

TEST_F(DischargeOrderTest, TimeBoxesTakeOnlyTimeKeysAndTextBoxesTypeCapitals) {
    frmHBPS w(kVisit);
    w.show();
    w.dtpOrderTime->clear();
    ui::MsgBoxScript boxes;
    typeText(w.dtpOrderTime, "1x0:3p");
    EXPECT_EQ(w.dtpOrderTime->text(), "10:3p");
    EXPECT_EQ(prompts(boxes), QStringList{"Invalid Time..."});
    EXPECT_EQ(boxes.shown().front().title, "09:00 AM");
    typeText(w.txtRemarks, "home");
    EXPECT_EQ(w.txtRemarks->toPlainText(), "HOME");

    // The remarks typed are named before the window's own question, once; No keeps them.
    boxes.answer(ui::AnswerNo);
    w.SendDischargeOrder(2);
    EXPECT_EQ(prompts(boxes).last(),
              "The discharge order typed is not saved and will be lost.\r\nAre you sure to close this program?");
    EXPECT_TRUE(w.isVisible());
    boxes.answer(ui::AnswerYes);
    const auto asked = prompts(boxes).size();
    w.SendDischargeOrder(2);
    EXPECT_EQ(prompts(boxes).size(), asked + 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(auditLines("Send Discharge Notice%"), 0) << "closing writes no audit line";
}

// A paste into each text box is taken as typing is: in capitals, shown and stored so.
TEST_F(DischargeOrderTest, TextPastedIntoTheTextBoxesIsInCapitalsAsTypedTextIs) {
    {
        frmHBPS w(kVisit);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        for (QPlainTextEdit* box : {w.txtOperation, w.txtMedDiagnosis, w.txtMedicalFees, w.txtRemarks}) {
            SCOPED_TRACE(box->objectName().toStdString());
            QTest::mouseClick(box->viewport(), Qt::LeftButton);
            QTest::keyClicks(box, QStringLiteral("typed "));
            QApplication::clipboard()->setText(QStringLiteral("pasted ckd\nstage 5"));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->toPlainText(), QStringLiteral("TYPED PASTED CKD\nSTAGE 5"));
        }
        validateAs("1001", "nurse1");
        click(w.Command1[0]);
        EXPECT_FALSE(w.isVisible());
    }
    const db::Recordset rs = notice("240103B");
    ASSERT_FALSE(rs.Eof());
    for (const char* column : {"Procedures", "FinalDiagnosis", "MedicalFees", "Remarks"})
        EXPECT_EQ(rs.text(QLatin1String(column)), QStringLiteral("TYPED PASTED CKD\nSTAGE 5")) << column;
}

// Four workstations that opened the stay's order before any of them saved send
// it at the same moment: they queue on the stay, the first one's order is
// stored, and each later one is told another's order came first (and, answering
// No, keeps it) instead of replacing it without a word.
TEST_F(DischargeOrderTest, OrdersSentTogetherTellTheLaterWritersAndReplaceNothingUnasked) {
    ASSERT_TRUE(notice("240103B").Eof());
    const auto out = runDrawersTogether(HEMO_DISCHARGE_DRAWER, db, 4, 1, {QStringLiteral("notice")});
    QStringList outcomes;
    for (const QStringList& lines : out) outcomes << lines;
    outcomes.sort();
    EXPECT_EQ(outcomes, (QStringList{"kept", "kept", "kept", "sent"}));
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyDischargeNotice where IdNum = '240103B'").toInt(), 1);
    EXPECT_TRUE(notice("240103B").text("Remarks").startsWith("from ")) << "the first send, whole";
    EXPECT_EQ(auditLines("Send Discharge Notice / Order to Patient : NAVARRO ,JOSE PASCUAL"), 1)
        << "only the send that was stored is in the audit trail";
}

// The nurse's window was open while another nurse sent the order: Save tells her
// who sent it and when, No keeps the other's order and her entries in the window,
// Yes replaces it. Driven through the real validation and message boxes.
TEST_F(DischargeOrderTest, SavingOverAnOrderSentMeanwhileAsksFirst) {
    frmHBPS w(kVisit);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    {
        // The other workstation's send, a minute later.
        db::Connection& other = session::db();
        other.pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 1, 30)));
        session::SavedRows theirs = discharge::readDischargeOrder(other, "240103B");
        const QDateTime now = other.now();
        ASSERT_TRUE(discharge::sendDischargeOrder(other,
                                                  {"240103B", "NAVARRO ,JOSE PASCUAL", "1002", now, now, now, QVariant(),
                                                   "CKD", "", "", "THEIRS", "S"},
                                                  theirs, "1002", "NAVARRO ,JOSE PASCUAL"));
    }
    w.txtRemarks->setFocus();
    QTest::keyClicks(w.txtRemarks, "MINE");
    const QString question = QStringLiteral("The discharge order was saved by employee 1002 on 05/10/2024 09:01:30 AM, "
                                            "after you opened it. Replace it with your entries?");
    const struct { const char* answer; const char* stored; bool closed; } kAnswers[] = {
        {"No", "THEIRS", false},
        {"Yes", "MINE", true},
    };
    for (const auto& a : kAnswers) {
        SCOPED_TRACE(a.answer);
        ModalAnswers road;
        road.validate("1001", "nurse1").click(question, a.answer);
        QTest::mouseClick(w.Command1[0], Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 30000))
            << road.answered().join(" | ").toStdString();
        EXPECT_EQ(notice("240103B").text("Remarks"), a.stored);
        EXPECT_EQ(w.isVisible(), !a.closed);
        if (!a.closed) {
            EXPECT_EQ(w.txtRemarks->toPlainText(), "MINE") << "her entries stay";
        }
    }
    EXPECT_EQ(notice("240103B").text("DischargeNurse"), "1001");
}

// A send whose answer was lost, found stored at the nurse's next Save after she
// changed the order: the stored order is hers, and the Save she is told to press
// replaces it without asking as over another's, once.
TEST_F(DischargeOrderTest, AnOrderFoundStoredAfterItsChangeIsReplacedByTheNextSendUnasked) {
    db::Connection& c = session::db();
    session::SavedRows opened = discharge::readDischargeOrder(c, "240103B");
    const auto order = [&c](const char* remarks) {
        const QDateTime now = c.now();
        return QVariantList{"240103B", "NAVARRO ,JOSE PASCUAL", "1001", now, now, now, QVariant(), "CKD", "", "",
                            remarks, "S"};
    };
    // The earlier try, stored: its window never heard so and still holds what it opened.
    session::SavedRows sentThen = opened;
    ASSERT_TRUE(discharge::sendDischargeOrder(c, order("FIRST"), sentThen, "1001", "NAVARRO ,JOSE PASCUAL"));
    ui::MsgBoxScript boxes;
    // Her next Save finds it stored, its entries changed since: told so, nothing sent.
    EXPECT_FALSE(discharge::sendDischargeOrder(c, order("CHANGED"), opened, "1001", "NAVARRO ,JOSE PASCUAL",
                                               [](const std::function<void()>&) { return false; }));
    // Save as told.
    EXPECT_TRUE(discharge::sendDischargeOrder(c, order("CHANGED"), opened, "1001", "NAVARRO ,JOSE PASCUAL"));
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().prompt.toStdString();
    EXPECT_EQ(notice("240103B").text("Remarks"), "CHANGED");
    EXPECT_EQ(db.scalar("select count(*) from Hemodialysis..tbKidneyDischargeNotice where IdNum = '240103B'").toInt(), 1);
}

// The close button asks the system's own question under its own title, in a box
// wide enough for the whole title to show; Cancel keeps the window, OK closes it.
TEST_F(DischargeOrderTest, TheCloseQuestionShowsItsWholeTitleAndCancelKeepsTheWindow) {
    frmHBPS w(kVisit);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    for (const char* answer : {"Cancel", "OK"}) {
        SCOPED_TRACE(answer);
        ModalAnswers road;
        road.drive(QStringLiteral("Are you sure to close this program?"), [answer](QWidget* box) {
            EXPECT_EQ(box->windowTitle(), "OPD Registration System");
            EXPECT_GE(box->width(), ui::titleBarWidth(box->windowTitle())) << "the title bar cuts the title";
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == QLatin1String(answer))
                    return click(b);
            ADD_FAILURE() << "no " << answer << " button";
        });
        QTest::mouseClick(w.Command1[2], Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        EXPECT_EQ(w.isVisible(), QLatin1String(answer) == QLatin1String("Cancel"));
    }
}

// With no operation, the operation date is emptied and left with Enter and Tab
// without a word (Enter sends nothing), and the order stores no operation date. In a time box, Ctrl+A
// selects what it holds and the time typed replaces it, read as the nurse wrote it.
TEST_F(DischargeOrderTest, AnOperationDateLeftBlankStoresNoneAndATimeTypedOverCtrlAIsTheOneSent) {
    {
        frmHBPS w(kVisit);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ui::MsgBoxScript boxes;
        clickInPart(w.dtpOperation, 1);
        pressKey(w.dtpOperation, Qt::Key_A, Qt::ControlModifier);
        pressKey(w.dtpOperation, Qt::Key_Backspace);
        pressKey(w.dtpOperation, Qt::Key_Return);
        EXPECT_TRUE(notice("240103B").Eof());
        pressKey(w.dtpOperation, Qt::Key_Tab);
        EXPECT_EQ(w.dtpOperation->displayText(), "__/__/____");
        clickInPart(w.dtpOrderTime, 1);
        pressKey(w.dtpOrderTime, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w.dtpOrderTime, QStringLiteral("0745A"));
        pressKey(w.dtpOrderTime, Qt::Key_Tab);
        EXPECT_EQ(w.dtpOrderTime->text(), "07:45 AM");
        EXPECT_EQ(prompts(boxes), QStringList{}) << "no Invalid OPERATION DATE, no Invalid Time...";
        validateAs("1001", "nurse1");
        click(w.Command1[0]);
        EXPECT_FALSE(w.isVisible());
    }
    const db::Recordset rs = notice("240103B");
    ASSERT_FALSE(rs.Eof());
    EXPECT_TRUE(rs.isNull("OperationDate"));
    EXPECT_EQ(rs.dateTime("OrderedDate"), QDateTime(QDate(2024, 5, 10), QTime(7, 45)));
}

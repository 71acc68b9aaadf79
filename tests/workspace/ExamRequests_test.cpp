// Examination requests of the nurse's workspace: the catalogue items, the account
// gates, the save of the orders grid, the request entry and the requests-sent tab.
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>

#include "charging/ChargeEntryGrid.h"
#include "charging/frmCharge.h"
#include "hospitaldb/Schema.h"
#include "patients/search/SearchFixture.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "platform/text/Val.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/ReportViewer.h"
#include "platform/ui/BoxLength.h"
#include "platform/ui/FlexGrid.h"
#include "reports/frmReportviewer.h"
#include "session/Lookups.h"
#include "session/RequestNumber.h"
#include "support/Legibility.h"
#include "support/ModalAnswers.h"
#include "support/SignIn.h"
#include "workspace/frmFinal.h"
#include "workspace/orders/AccountGates.h"
#include "workspace/orders/ExamItem.h"
#include "workspace/orders/ExamRequestSave.h"
#include "workspace/orders/frmExamPicker.h"
#include "workspace/orders/frmRequest.h"

using namespace testsupport;
using workspace::orders::Column;

namespace {

// Gives a test the demo stays, nurse 1001 signed in, nurse 1002 for the validations and a clock
// that stands still. The request counter starts at 0, which is why the first save expects the
// number HD1. Tests call openFor before they touch the form's lists and grids, and queue their
// dialog answers before the action that opens the dialog.
struct ExamRequestTest : searchtest::SearchTest {
    // Declared before the form on purpose: members are built in this order and destroyed in
    // reverse, so the component is there for the form's whole life.
    testsupport::ComponentOnTestDb component{db};
    frmFinal w;

    // The form is already constructed when this body runs, so the rows seeded here can reach it
    // only through a later load, such as the one openFor starts.
    ExamRequestTest() {
        hospitaldb::seedMainWindowDemo(db.conn());
        hospitaldb::seedWorkspaceDemo(db.conn());
        hospitaldb::seedChargeDemo(db.conn());
        hospitaldb::seedPackageDemo(db.conn());
        hospitaldb::seedExamDemo(db.conn());
        hospitaldb::seedExamRequestDemo(db.conn());
        employee("1001", "nurse1", {});
        employee("1002", "nurse2", {});
        searchtest::signInThroughComponent(QStringLiteral("1001"), QStringLiteral("nurse1"));
        // Pinned, so that the date handed to a report is known: the census report expects
        // 05/10/2024.
        session::db().pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        session::State& s = session::state();
        s.RequestRevenueID = QStringLiteral("HD");
        s.UnitStationID = QStringLiteral("HD");
        s.AllowPrintRequestForm = true;
    }
    // Runs before any member or the base is destroyed, so the form unloads with the component and
    // the test database still in place.
    ~ExamRequestTest() override { w.Unload(); }

    // The form takes its patient from the session, so the three fields are set before it is
    // opened. The type is "I" for an inpatient and "O" for an outpatient.
    void openFor(const char* idNum, const char* hospNum, const char* type) {
        session::State& s = session::state();
        s.CurrentIdNum = QLatin1String(idNum);
        s.CurrentHospNum = QLatin1String(hospNum);
        s.CurrentPatientType = QLatin1String(type);
        w.openForCurrentPatient(false);
        // Lets the form's timer do its work, but for five rounds at most: a timer that stays
        // active cannot hang the test here, and the checks that follow then meet a form that is
        // not filled.
        for (int i = 0; i < 5 && w.Timer1->isActive(); ++i)
            QCoreApplication::processEvents();
    }
    // Compares the code parsed from the item's text, not the text itself. It returns null when the
    // list has no such code, so a test that is not sure of its item asserts it first.
    QListWidgetItem* itemOf(QListWidget* list, const QString& code) {
        for (int i = 0; i < list->count(); ++i)
            if (workspace::examOf(list->item(i)).code == code)
                return list->item(i);
        return nullptr;
    }
    // A user's tick: the list's click runs as the tick changes.
    void tick(QListWidgetItem* item, bool on = true) { item->setCheckState(on ? Qt::Checked : Qt::Unchecked); }
    // Answers the remarks dialog: stat or routine, then Enter.
    static void remarks(bool stat, const QString& text = {}) {
        // Only queues the answer. It must be called before the tick, because the tick does not
        // return until the dialog it opened is closed.
        whenModal([stat, text](QWidget* d) {
            if (stat)
                click(find<QRadioButton>(d, "Option1(1)"));
            // Added after the click on the stat button and behind the text already there, because
            // choosing stat puts " STAT" in the box: with " after dialysis" the remarks become "
            // STAT after dialysis".
            if (!text.isEmpty())
                find<QPlainTextEdit>(d, "txtRemarks")->setPlainText(find<QPlainTextEdit>(d, "txtRemarks")->toPlainText() + text);
            click(find<QPushButton>(d, "Command1"));
        });
    }
    static void validateAs(const QString& user, const QString& code) {
        // Queued before the save or the cancellation that asks for it. Enter in the user's box
        // leads on, and Enter in the code's box completes the validation; no button is pressed.
        whenModal([user, code](QWidget* dialog) {
            typeInto(find<QLineEdit>(dialog, "txtUserID"), user);
            pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
            typeInto(find<QLineEdit>(dialog, "txtAccessCode"), code);
            pressKey(find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
        });
    }
    // For count queries; a Null result would read as 0.
    int count(const QString& sql, const db::Params& p = {}) { return db.scalar(sql, p).toInt(); }
    // The last request number drawn, without its prefix. Tests read it to tell whether a save used
    // up a number.
    qint64 counter() { return db.scalar("select RequestNum from HemoDialysis..tbNurseHemoSlip").toLongLong(); }
    QString cell(int row, int col) { return w.mshflexOrders->TextMatrix(row, col); }
};

// The values a save needs when a test calls it directly, without the form. The patient's name
// holds an apostrophe and an Ñ, so a statement or an encoding that mishandles either shows up. The
// number is drawn through a function in the context, which lets a test put its own in place.
workspace::ExamSaveContext context() {
    workspace::ExamSaveContext ctx;
    ctx.hospNum = QStringLiteral("00012349");
    ctx.idNum = QStringLiteral("245001");
    ctx.patientName = QStringLiteral("O'BRIEN ,PATRICK Ñ");
    ctx.doctorID = QStringLiteral("D0103");
    ctx.user = QStringLiteral("1002");
    ctx.station = QStringLiteral("HD");
    ctx.printRequestForm = true;
    ctx.drawNumber = session::DrawRequestNumber;
    return ctx;
}

} // namespace

// The item's text is also its record: other code reads the department and the code back from their
// places in it. The name is cut to 45 characters and filled with blanks to 50, so the department
// is at 50 whatever the name's length: 3 + 47 for "Cbc", 45 + 5 for the long name.
TEST(ExamItemTest, ItemTextsKeepTheirFieldsAtFixedPlaces) {
    const struct {
        const char* why; const char* name; const char* dept; const char* section; const char* code; QString text;
    } kCases[] = {
        {"a three-letter name in capitals", "CBC", "XR", "", "2001", QStringLiteral("Cbc") + QString(47, ' ') + "XR 2001"},
        {"a name of 50 characters is cut to 45", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJ", "US", "", "3001",
         QStringLiteral("Abcdefghijabcdefghijabcdefghijabcdefghijabcde") + "     US 3001"},
        {"a laboratory item, one-letter section and two-character code", "Creatinine", "LB", "H", "12",
         QStringLiteral("Creatinine") + QString(40, ' ') + "LBH    12"},
        {"an x-ray code of three characters", "Chest", "XR", "", "123", QStringLiteral("Chest") + QString(45, ' ') + "XR  123"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const workspace::ExamItem item = workspace::makeExamItem(c.name, c.dept, c.section, c.code);
        EXPECT_EQ(item.text, c.text);
        EXPECT_EQ(item.text.mid(50, 2), QLatin1String(c.dept));
        // The code is read from the right end because what comes between differs: five characters
        // follow the department in the x-ray case "XR  123", seven in the laboratory case "LBH
        // 12". Trimming takes off the blanks before a short code.
        EXPECT_EQ(item.text.right(4).trimmed(), QLatin1String(c.code));
    }
    // Both arguments come with blanks around them and are trimmed before the 30 blanks are put
    // between them.
    EXPECT_EQ(workspace::departmentItemText(" MRI ", "MR "), QStringLiteral("MRI") + QString(30, ' ') + "MR");
    // An amount is written with one blank before it and no trailing zeros, so 125.50 becomes "
    // 125.5". The amounts expected from the grids further down have the same leading blank.
    EXPECT_EQ(workspace::examAmountText(350), " 350");
    EXPECT_EQ(workspace::examAmountText(125.50), " 125.5");
    EXPECT_EQ(workspace::examAmountText(QVariant()), "") << "a Null amount is no price";
}

// Asks the gates for one stay, department and way of ordering at a time. The same stay can get
// different answers: 245010 is refused for the laboratory and for MRI, yet allowed for x-ray.
// NoRow is an answer apart from Refused, and it comes without a prompt.
TEST_F(ExamRequestTest, GatesAnswerByDepartmentAndWay) {
    using workspace::GateAnswer;
    using workspace::OrderWay;
    // Adds a stay whose flag is 0, for the endoscopy case that must be refused; 245001 is the
    // allowed counterpart.
    db.exec("insert into Patient_Data..tbPatient2 (IdNum, OkeyDI) values ('245098', 0)");
    const struct {
        const char* why; const char* idNum; const char* dept; OrderWay way; GateAnswer answer; const char* prompt;
    } kCases[] = {
        {"an allowed laboratory tick", "245001", "LB", OrderWay::List, GateAnswer::Allowed, nullptr},
        {"a closed bill", "230801", "XR", OrderWay::List, GateAnswer::Refused,
         "The patient's account has already been closed . If you have charges to make, notify the Billing staff "
         "immediateley for further instructions....."},
        {"laboratory on cash basis", "245010", "LB", OrderWay::List, GateAnswer::Refused,
         "The patient's account has been placed under cash basis by the Billing Officer. Please refer to Billing "
         "Department for further instructions."},
        {"its x-ray is allowed", "245010", "XR", OrderWay::SearchButton, GateAnswer::Allowed, nullptr},
        {"MRI on cash basis", "245010", "MR", OrderWay::Others, GateAnswer::Refused,
         "The patient's account has been placed under cash basis \rfor ( MRI Charges ) by the Credit & Collection "
         "Officer. \rPlease refer to Credit & Collection Department for further instructions."},
        {"MRI without an allowance row", "245099", "MR", OrderWay::Others, GateAnswer::NoRow, nullptr},
        {"a department of the procedure, allowed", "245001", "EN", OrderWay::Others, GateAnswer::Allowed, nullptr},
        {"a department of the procedure on cash basis", "245098", "EN", OrderWay::Others, GateAnswer::Refused,
         "The patient's account has been placed under cash basis \rfor ( ENDOSCOPY ) by the Credit & Collection "
         "Officer. \rPlease refer to Credit & Collection Department for further instructions."},
        {"a visit's ultrasound", "240101B", "US", OrderWay::List, GateAnswer::Allowed, nullptr},
        {"a stay without a row: its list flag is skipped, its department flag refuses", "245099", "HS",
         OrderWay::List, GateAnswer::Refused,
         "The patient's account has been placed under cash basis by the Billing Officer. Please refer to Billing "
         "Department for further instructions."},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        // A new script for each case, so the prompts compared below are this case's own.
        ui::MsgBoxScript script;
        EXPECT_EQ(workspace::runAccountGates(QLatin1String(c.idNum), QLatin1String(c.dept), c.way), c.answer);
        // The whole list is compared, so a case without a prompt also fails when a box shows, and
        // a refusal must say its words exactly once.
        EXPECT_EQ(testsupport::prompts(script), c.prompt ? QStringList{QLatin1String(c.prompt)} : QStringList{});
    }
}

// Saves straight through saveExamRequests, without the form, and then reads the tables it writes:
// the requests, the stat requests, the laboratory's form and the user's log. Of the five lines two
// are the laboratory's, and one of those is stat.
TEST_F(ExamRequestTest, SaveSendsEveryLineUnderOneDrawnNumberWithStatRowsSpecimensAndAudit) {
    // 20 characters and 80 more make exactly 100. The quotes, the Ñ, the percent sign and the
    // underscore must all come back as typed, neither escaped nor cut.
    const QString remarks = QStringLiteral("O'Brien's Ñ 100% _x ") + QString(80, 'r');
    ASSERT_EQ(remarks.size(), 100);
    const QList<workspace::ExamOrderLine> lines{
        {"LB", "LB10", "COMPLETE BLOOD COUNT", "350", "HEM", "N", remarks, "Pre-dialysis, 'baseline' %_", "WB"},
        {"XR", "2002", "CHEST X-RAY, PA AND LATERAL", "650", "", "N", "", "", ""},
        {"LB", "LB21", "POTASSIUM", "250", "CHM", "Y", " STAT", "", "SR"},
        {"PT", "5001", "PHYSICAL THERAPY SESSION", "600", "", "N", "", "", ""},
        {"MR", "MR01", "MRI OF THE BRAIN, PLAIN", "9500", "", "N", "", "", ""},
    };
    const workspace::ExamSaveResult saved = workspace::saveExamRequests(db.conn(), context(), lines);
    EXPECT_EQ(saved.requestNum, "HD1");
    // Five lines, but the counter moved by one: the number is drawn once for the save, not once
    // for a line.
    EXPECT_EQ(counter(), 1);
    EXPECT_EQ(count("select count(*) from Station..tbNurseCommunicationFile where RequestNum = 'HD1' and IDNum = '245001'"), 5);
    const db::Recordset first = db.query("select Remarks, Reason, SpecimenID, SectionID, Stat, UserID from "
                                         "Station..tbNurseCommunicationFile where RequestNum = 'HD1' and ItemID = 'LB10'");
    EXPECT_EQ(first.text("Remarks"), remarks) << "kept as typed";
    EXPECT_EQ(first.text("Reason"), "Pre-dialysis, 'baseline' %_");
    EXPECT_EQ(first.text("SpecimenID"), "WB");
    EXPECT_EQ(first.text("UserID"), "1002");
    // Two rows are expected although only LB21 is marked Y; they are found by the specimens of the
    // two laboratory lines.
    EXPECT_EQ(count("select count(*) from Station..tbNurse_StatRequest where UserID = '1002' and RequestNum = 'HD1' "
                    "and SpecimenID in ('WB', 'SR')"),
              2);
    EXPECT_EQ(count("select count(*) from Laboratory..tbLabRequestForm where UserID = '1002' and RequestNum = 'HD1'"), 2);
    // The Y in the line's stat field arrives on the laboratory's form as the word STAT.
    EXPECT_EQ(db.scalar("select Priority from Laboratory..tbLabRequestForm where ExamID = 'LB21'").toString(), "STAT");
    EXPECT_EQ(count("select count(*) from Station..tbNurseCommunicationFile where RequestNum = 'HD1' and PrintGroup is not null"), 2);
    // The name goes in as a parameter, so its apostrophe needs no doubling here. The text ends in
    // a blank, which is part of what is compared.
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where UserID = '1002' and Remarks = ?",
                    {"Request Exam to Department for Patient : O'BRIEN ,PATRICK Ñ ( XR - 2002 ) "}),
              1);
    EXPECT_TRUE(saved.anyStat);
    // The last section is that of LB21, the last line that has one: the two lines after it have an
    // empty section and do not overwrite it.
    EXPECT_EQ(saved.lastSection, "CHM");
    EXPECT_EQ(saved.formRows, 2);

    // The next save draws the next number; its form shows its own lines only.
    EXPECT_EQ(workspace::saveExamRequests(db.conn(), context(), {lines[0]}).requestNum, "HD2");
    // Counts without a request number on purpose: the result is 1 only if the two form rows of HD1
    // are gone and the new line's row alone is left.
    EXPECT_EQ(count("select count(*) from Laboratory..tbLabRequestForm where UserID = '1002'"), 1);
}

// The first two lines are sound and the third has a price that is no number, so the error comes
// when there is already something to undo. The number, the requests, the stat rows and the log
// must all go back together.
TEST_F(ExamRequestTest, SaveThatFailsMidwayWritesNothingAndGivesTheNumberBack) {
    // The demo data already hold requests, so the count before the save is the measure, not zero.
    const int requests = count("select count(*) from Station..tbNurseCommunicationFile");
    const QList<workspace::ExamOrderLine> lines{
        {"LB", "LB10", "COMPLETE BLOOD COUNT", "350", "HEM", "N", "", "", "WB"},
        {"XR", "2002", "CHEST X-RAY", "650", "", "N", "", "", ""},
        {"LB", "LB21", "POTASSIUM", "not a price", "CHM", "Y", "", "", "SR"},
    };
    EXPECT_THROW(workspace::saveExamRequests(db.conn(), context(), lines), db::Error);
    // The counter is back at 0 only if the number was drawn in the same transaction as the rows;
    // drawn outside it, a failed save would leave a gap.
    EXPECT_EQ(counter(), 0);
    EXPECT_EQ(count("select count(*) from Station..tbNurseCommunicationFile"), requests);
    EXPECT_EQ(count("select count(*) from Station..tbNurse_StatRequest"), 0);
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where UserID = '1002'"), 0);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbhemodialysisLogbook where IdNum = '245001'"), 0);
}

// Four saves run at the same time, each on its own connection. Two that read the same counter
// value would give the same number twice, and the list compared at the end would show it.
TEST_F(ExamRequestTest, ConcurrentSavesOnPostgresGetDistinctNumbers) {
    if (!TestDb::onPostgres())
        GTEST_SKIP() << "two workstations need the shared server";
    // Sized before the threads start, and each thread writes its own element only, so the vector
    // needs no lock.
    std::vector<QString> numbers(4);
    std::vector<std::thread> saves;
    // The index is captured by value: the loop changes it while the threads are already running.
    for (size_t i = 0; i < numbers.size(); ++i)
        saves.emplace_back([&, i] {
            auto c = db::Connection::open(db.settings());
            // Procedures are registered on a connection, and this one is new, so it needs them
            // before the save.
            hospitaldb::registerProcedures(c->procedures());
            workspace::ExamSaveContext ctx = context();
            // Draws on the connection the save hands in, so that the counter moves in that save's
            // own transaction, and the threads stay off the session's connection.
            ctx.drawNumber = [](db::Connection& conn) {
                return QStringLiteral("HD") + QString::number(conn.increment(QStringLiteral("HemoDialysis..tbNurseHemoSlip"),
                                                                            QStringLiteral("RequestNum")));
            };
            numbers[i] = workspace::saveExamRequests(*c, ctx, {{"XR", "2002", "CHEST X-RAY", "650", "", "N", "", "", ""}})
                             .requestNum;
        });
    for (auto& t : saves)
        t.join();
    // Which thread gets which number is open, so the numbers are sorted first. Sorting as text is
    // enough up to nine saves; HD10 would come before HD2.
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<QString>{"HD1", "HD2", "HD3", "HD4"}));
}

// Follows the orders grid through one visit: a stat order, a second order, an untick, the delete
// button and a refused item. The ticks in the lists and the lines in the grid must agree after
// each step.
TEST_F(ExamRequestTest, ListsFillFromTheCataloguesAndATickWritesItsLineAnUntickRemovesIt) {
    openFor("245001", "00012349", "I");
    EXPECT_EQ(w.lstListLaboratory->count(), 4) << "the laboratory's active common exams";
    EXPECT_EQ(w.lstListXray->count(), 2);
    EXPECT_EQ(w.lstListOthers->count(), 9);
    EXPECT_EQ(w.picker("HS")->list->count(), 2);
    EXPECT_EQ(w.mshflexOrders->Cols(), 21);
    // Of columns 1 to 20 only 1 to 4, 7, 8 and 12 are shown. The others have no width but still
    // hold data, such as the list an order came from, which the tests read by column.
    for (int col = 1; col < 21; ++col)
        EXPECT_EQ(w.mshflexOrders->ColWidth(col) > 0, col <= 4 || col == 7 || col == 8 || col == 12) << col;

    QListWidgetItem* cbc = itemOf(w.lstListLaboratory, "LB10");
    ASSERT_TRUE(cbc);
    remarks(true, QStringLiteral(" after dialysis"));
    tick(cbc);
    EXPECT_EQ(cell(1, Column::Dept), "LB");
    EXPECT_EQ(cell(1, Column::Code), "LB10");
    EXPECT_EQ(cell(1, Column::Stat), "Y");
    EXPECT_EQ(cell(1, Column::Remarks), " STAT after dialysis");
    EXPECT_EQ(cell(1, Column::Section), "HEM");
    EXPECT_FALSE(cell(1, Column::Amount).isEmpty());
    // The line remembers which list it was ticked in; the delete further down must find the item
    // again to untick it.
    EXPECT_EQ(cell(1, Column::List), "lstListLaboratory");

    // The second order gets its own line; a tick of an item already ordered adds none.
    remarks(false);
    tick(itemOf(w.lstListXray, "2002"));
    // The heading row counts too, so two orders make three rows.
    EXPECT_EQ(w.mshflexOrders->Rows(), 3);
    EXPECT_EQ(cell(2, Column::Code), "2002");
    EXPECT_EQ(cell(2, Column::Section), "");

    // Unticking removes the line; the last line is emptied, not removed.
    tick(cbc, false);
    EXPECT_EQ(w.mshflexOrders->Rows(), 2);
    EXPECT_EQ(cell(1, Column::Code), "2002");
    // The delete works on the current row, so it is set first.
    w.mshflexOrders->setRow(1);
    click(w.cmdDelete);
    // Still two rows: the heading and one emptied line. An empty grid is therefore told by
    // isEmpty, not by its row count.
    EXPECT_EQ(w.mshflexOrders->Rows(), 2);
    EXPECT_TRUE(workspace::orders::isEmpty(*w.mshflexOrders));
    EXPECT_EQ(itemOf(w.lstListXray, "2002")->checkState(), Qt::Unchecked) << "the delete unticks its item";

    // A pending examination is refused and unticked.
    tick(itemOf(w.lstListLaboratory, "LB20"));
    // No answer to the remarks dialog was queued for this tick: the refusal has to come before
    // that dialog would open.
    EXPECT_EQ(prompts().last(), "The same exam had been requested at...05/04/2024 06:15:00 AM   and it is Pending...");
    EXPECT_EQ(itemOf(w.lstListLaboratory, "LB20")->checkState(), Qt::Unchecked);
    EXPECT_TRUE(workspace::orders::isEmpty(*w.mshflexOrders));
}

// Orders ticked and not sent are named before the exit's own question; No keeps
// the workspace and every order, Yes closes it. With none, the question alone.
TEST_F(ExamRequestTest, TheExitNamesTheOrdersNotSentBeforeItsQuestion) {
    openFor("245001", "00012349", "I");
    // Shown for real, because the test tells a closed workspace from a kept one by its visibility.
    w.show();
    remarks(false);
    tick(itemOf(w.lstListLaboratory, "LB10"));
    remarks(false);
    tick(itemOf(w.lstListXray, "2002"));
    ASSERT_EQ(workspace::orders::lineCount(*w.mshflexOrders), 2);
    // From here the message boxes are real windows with buttons to click, where the other tests
    // answer them from a script.
    RealMessageBoxes real;
    // No comes first because it leaves the workspace and its two orders in place for the second
    // pass; Yes closes it.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        ModalAnswers road;
        // The text names the notice about the lost lines, while the check below wants the same box
        // to end in the exit's question: one box says both.
        road.click(QStringLiteral("2 examination order lines typed are not saved and will be lost."), QLatin1String(answer));
        QTest::mouseClick(w.cmdExit, Qt::LeftButton);
        // Waits for the box to be answered, ten seconds at most, and on failure prints what was
        // answered so far.
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
        EXPECT_TRUE(road.answered().first().endsWith(QStringLiteral("Do you want to cancel?")));
        EXPECT_EQ(w.isVisible(), QLatin1String(answer) == QLatin1String("No"));
        if (w.isVisible()) {
            EXPECT_EQ(workspace::orders::lineCount(*w.mshflexOrders), 2);
        }
    }
}

// 245010 is the stay on cash basis for the laboratory. No remarks are queued, as the gate must
// refuse before the dialog; the tick the user already made is then taken back.
TEST_F(ExamRequestTest, RefusedTickGoesBackUntickedWithoutALine) {
    openFor("245010", "00012352", "I");
    QListWidgetItem* cbc = itemOf(w.lstListLaboratory, "LB10");
    tick(cbc);
    EXPECT_EQ(prompts().last(), "The patient's account has been placed under cash basis by the Billing Officer. Please "
                                "refer to Billing Department for further instructions.");
    EXPECT_EQ(cbc->checkState(), Qt::Unchecked);
    EXPECT_TRUE(workspace::orders::isEmpty(*w.mshflexOrders));
}

// A tick on a department in the "other" list is not an order but opens that department's picker.
// What is ticked there becomes the order line, and the department's own tick goes away when the
// picker is left.
TEST_F(ExamRequestTest, PickerOrdersItsDepartmentAndExitUnticksTheDepartment) {
    openFor("245001", "00012349", "I");
    frmExamPicker* heart = w.picker("HS");
    // The department is found by the code at the end of its text, since the name comes first and
    // blanks fill the space between.
    QListWidgetItem* hsItem = nullptr;
    for (int i = 0; i < w.lstListOthers->count(); ++i)
        if (w.lstListOthers->item(i)->text().endsWith("HS"))
            hsItem = w.lstListOthers->item(i);
    ASSERT_TRUE(hsItem);
    // Queued before the tick below. The captures by reference hold because that tick returns only
    // after the picker is closed.
    whenModal([&](QWidget* picker) {
        EXPECT_EQ(picker->objectName(), "frmHeart");
        EXPECT_EQ(find<QLineEdit>(picker, "txtHSDept")->text(), hsItem->text());
        // The remarks dialog opens above the picker, so its answer is queued from inside the
        // picker's, just before the tick that needs it. Queued earlier, it could meet the picker
        // instead.
        remarks(false);
        tick(itemOf(heart->list, "8002"));
        click(find<QPushButton>(picker, "cmdHSexit"));
    });
    tick(hsItem);
    EXPECT_EQ(cell(1, Column::Dept), "HS");
    EXPECT_EQ(cell(1, Column::Code), "8002");
    EXPECT_EQ(cell(1, Column::Description), "2d echocardiography");
    // Picker orders name their list as well, so a removal can find the item there.
    EXPECT_EQ(cell(1, Column::List), "lstListHS");
    EXPECT_EQ(hsItem->checkState(), Qt::Unchecked);
}

// Works through the entry grid by keys alone: a lookup, the moves between columns, a duplicate and
// an unknown code. It then accepts and checks that only the line that was looked up reaches the
// workspace.
TEST_F(ExamRequestTest, RequestEntryLooksUpKeepsTheCursorInItsColumnsAndAcceptsOnlyFoundLines) {
    openFor("245001", "00012349", "I");
    frmRequest entry(w);
    // The department decides which catalogue a typed code is looked up in, so it is set before the
    // window shows.
    entry.txtDept->setText(QStringLiteral("XR"));
    entry.show();
    ui::FlexGrid& g = *entry.mshflexEntry;
    QLineEdit* box = entry.txtEntry;

    pressKey(box, Qt::Key_Return);
    EXPECT_EQ(prompts().last(), "Type the Examination Code or First Letter(s) of the Examination name then Press the <Enter> Key");

    typeText(box, "2002");
    pressKey(box, Qt::Key_Return);
    EXPECT_EQ(g.TextMatrix(1, 2), "CHEST X-RAY, PA AND LATERAL");
    EXPECT_EQ(g.TextMatrix(1, 3), "1");
    EXPECT_EQ(g.TextMatrix(1, 6), "N");
    EXPECT_FALSE(g.TextMatrix(1, 4).isEmpty());
    // After a lookup Enter jumps over the columns the lookup filled, from 1 to 6.
    EXPECT_EQ(g.Col(), 6) << "Enter leads from CODE to STAT";
    pressKey(box, Qt::Key_End);
    EXPECT_EQ(g.Col(), 7);
    pressKey(box, Qt::Key_End);
    EXPECT_EQ(g.Col(), 7) << "the cursor stays within CODE to REMARKS";
    // Enter in the last column starts the next line at its code column.
    pressKey(box, Qt::Key_Return);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 1);

    // The same examination again is refused and its line emptied.
    typeText(box, "2002");
    pressKey(box, Qt::Key_Return);
    EXPECT_EQ(prompts().last(), "Can't request the same examination.");
    EXPECT_EQ(g.TextMatrix(2, 1), "");

    // A code that was never found is typed but not sent.
    typeText(box, "9999");
    // Leaves the cell by the arrow, not by Enter, so no lookup runs and the line has a code but no
    // description.
    pressKey(box, Qt::Key_Up);
    EXPECT_EQ(g.TextMatrix(2, 1), "9999");
    click(entry.cmdOption[0]);
    // Heading and one line: the typed 9999 was left out, because accepting takes only lines that a
    // lookup has filled.
    EXPECT_EQ(w.mshflexOrders->Rows(), 2);
    EXPECT_EQ(cell(1, Column::Dept), "XR");
    EXPECT_EQ(cell(1, Column::Code), "2002");
    EXPECT_EQ(cell(1, Column::Stat), "N");
}

// Takes one request through its life: ordered, saved, listed as pending, cancelled. A second one
// is processed by someone else between the listing and the cancellation, and must be left alone.
TEST_F(ExamRequestTest, SavedRequestsListByKindAndOnlyAStillPendingOneIsCancelled) {
    openFor("245001", "00012349", "I");
    EXPECT_EQ(w.mshflexProcessed[1]->Rows(), 3) << "heading and the two pending requests";
    EXPECT_EQ(w.mshflexProcessed[0]->TextMatrix(1, 1), "SERUM POTASSIUM");
    EXPECT_EQ(w.mshflexProcessed[2]->TextMatrix(1, 1), "KUB ULTRASOUND");
    EXPECT_EQ(w.mshflexProcessed[2]->TextMatrix(1, 10), "DR. REYES");

    // Order and save an x-ray: the grid empties and the pending list shows it.
    remarks(false);
    tick(itemOf(w.lstListXray, "2002"));
    validateAs("1002", "nurse2");
    click(w.cmdSave);
    EXPECT_TRUE(workspace::orders::isEmpty(*w.mshflexOrders));
    // The heading, the two requests of the demo data and the new one. The list was read again by
    // the save itself; the test does not open the patient anew.
    EXPECT_EQ(w.mshflexProcessed[1]->Rows(), 4);
    EXPECT_EQ(count("select count(*) from Station..tbNurseCommunicationFile where RequestNum = 'HD1' and UserID = '1002'"), 1);

    // Cancelled while still pending, with the audit line naming the item.
    ui::FlexGrid& pending = *w.mshflexProcessed[1];
    int row = 1;
    // The row is looked for by its code, since the new request may have moved the older ones. The
    // loop ends at the last row, and the assertion after it tells when nothing was found.
    while (row < pending.Rows() && pending.TextMatrix(row, 5) != "2001")
        ++row;
    ASSERT_LT(row, pending.Rows());
    pending.setRow(row);
    // The cancellation asks twice: first the question answered here, then for a user's code.
    boxes.answer(ui::AnswerYes);
    validateAs("1002", "nurse2");
    w.mshflexProcessed_DblClick(1);
    EXPECT_EQ(db.scalar("select RecordStatus from Station..tbNurseCommunicationFile where RequestNum = 'HD000003'").toString(), "R");
    EXPECT_EQ(db.scalar("select CancelledBy from Station..tbNurseCommunicationFile where RequestNum = 'HD000003'").toString(), "1002");
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where Remarks like 'Cancel Requested Exam%CHEST X-RAY, PA VIEW%'"), 1);
    EXPECT_EQ(w.mshflexProcessed[1]->Rows(), 3);

    // Processed meanwhile: nothing is written.
    db.exec("update Station..tbNurseCommunicationFile set RecordStatus = 'P' where RequestNum = 'HD000001'");
    // The grid was not read again after the update, so it still shows the request as pending, as
    // it would when another workstation has just processed it.
    w.mshflexProcessed[1]->setRow(1);
    ASSERT_EQ(w.mshflexProcessed[1]->TextMatrix(1, 5), "LB20");
    boxes.answer(ui::AnswerYes);
    validateAs("1002", "nurse2");
    // Counted before the double click, so that a log line for a cancellation that did not happen
    // would show.
    const int logs = count("select count(*) from Clinical_Area..tbUserLogs");
    w.mshflexProcessed_DblClick(1);
    EXPECT_EQ(prompts().last(), "The request is no longer pending; it was not cancelled.");
    // The status must still be P: the cancellation has to look at the row in the database, not at
    // the grid, before it writes R.
    EXPECT_EQ(db.scalar("select RecordStatus from Station..tbNurseCommunicationFile where RequestNum = 'HD000001'").toString(), "P");
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs"), logs);
}

TEST_F(ExamRequestTest, FailedSaveKeepsTheLinesAndTicks) {
    openFor("245001", "00012349", "I");
    remarks(false);
    QListWidgetItem* xray = itemOf(w.lstListXray, "2002");
    tick(xray);
    // Written straight into the grid, past the lookup that normally fills the price, to make the
    // save fail in the database.
    w.mshflexOrders->setTextMatrix(1, Column::Amount, QStringLiteral("abc"));
    validateAs("1002", "nurse2");
    click(w.cmdSave);
    // Only the beginning is compared; the database's own words follow it and may differ from one
    // server to another.
    EXPECT_TRUE(prompts().last().startsWith("Error While Saving Request  "));
    EXPECT_EQ(cell(1, Column::Code), "2002");
    EXPECT_EQ(xray->checkState(), Qt::Checked);
    // The nurse can correct and save again, and the number that the failed attempt drew is free
    // for that save.
    EXPECT_EQ(counter(), 0);
}

// Orders one examination in each of three departments, every time in a new entry window. The
// accepted lines gather in the workspace's one grid, in the order of the cases, and are saved
// together at the end.
TEST_F(ExamRequestTest, RequestEntryPricesByDepartmentAndTakesTheLaboratorysRemarksAndSpecimen) {
    openFor("245001", "00012349", "I");
    const struct { const char* dept; const char* typed; const char* description; const char* amount; const char* stat; } kCases[] = {
        {"LB", "LB10", "COMPLETE BLOOD COUNT", " 420", "Y"},
        {"MR", "MR01", "MRI OF THE BRAIN, PLAIN", " 11400", "N"},
        {"US", "3001", "KUB ULTRASOUND", " 1440", "N"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.dept);
        frmRequest entry(w);
        entry.txtDept->setText(QLatin1String(c.dept));
        entry.show();
        // Every demo code fits the four characters of the code box: it is found as typed, no pick list.
        EXPECT_EQ(ui::maxCharacters(entry.txtEntry), 4);
        // Of these three departments only the laboratory opens the remarks dialog. An answer
        // queued for the others would stay waiting and fail the test at its end.
        if (QLatin1String(c.dept) == QLatin1String("LB"))
            whenModal([](QWidget* d) {
                // The text is set before stat is chosen, because setting it replaces the whole
                // box; in this order " STAT" lands at the end, and the saved text is "fasting
                // since 10 pm STAT".
                find<QPlainTextEdit>(d, "txtRemarks")->setPlainText(QStringLiteral("fasting\r\nsince 10 pm"));
                click(find<QRadioButton>(d, "Option1(1)"));
                click(find<QPushButton>(d, "cmdSpecimen"));
                auto* specimens = find<ui::FlexGrid>(d, "mshflexSpecimen");
                specimens->setRow(2);
                // The signal is emitted by hand because setting the row does not count as a click,
                // and it is the click that picks the specimen.
                emit specimens->Click();
                EXPECT_EQ(find<QLabel>(d, "lblSpecimen(1)")->text(), "WHOLE BLOOD (EDTA)");
                find<QPlainTextEdit>(d, "txtReason")->setPlainText(QStringLiteral("Anemia work-up"));
                click(find<QPushButton>(d, "Command1"));
            });
        typeText(entry.txtEntry, QLatin1String(c.typed));
        pressKey(entry.txtEntry, Qt::Key_Return);
        const ui::FlexGrid& g = *entry.mshflexEntry;
        EXPECT_EQ(g.TextMatrix(1, 2), QLatin1String(c.description));
        EXPECT_EQ(g.TextMatrix(1, 4), QLatin1String(c.amount));
        EXPECT_EQ(g.TextMatrix(1, 6), QLatin1String(c.stat));
        click(entry.cmdOption[0]);
    }
    EXPECT_EQ(cell(1, Column::Remarks), "fasting since 10 pm STAT") << "a line break becomes a blank";
    EXPECT_EQ(cell(1, Column::Section), "HEM");
    EXPECT_EQ(cell(1, Column::Specimen17), "WB");
    EXPECT_EQ(cell(1, Column::Reasons), "Anemia work-up");
    EXPECT_EQ(cell(2, Column::Dept), "MR");
    EXPECT_EQ(cell(3, Column::Dept), "US");

    // The three lines are saved under one number, the specimen with the laboratory's.
    whenModal([](QWidget* validation) {
        // Queued from inside the validation: the form's viewer opens after it, and a wait for the
        // viewer set up earlier could take the validation window for it.
        whenModal([](QWidget* viewer) {
            EXPECT_EQ(viewer->windowTitle(), "LABORATORY REQUEST FORM");
            viewer->close();
        });
        typeInto(find<QLineEdit>(validation, "txtUserID"), "1002");
        pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
        typeInto(find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
        pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
    });
    click(w.cmdSave);
    // All three lines have the one number, although they come from three entry windows.
    EXPECT_EQ(count("select count(*) from Station..tbNurseCommunicationFile where RequestNum = 'HD1'"), 3);
    EXPECT_EQ(db.scalar("select SpecimenID from Station..tbNurseCommunicationFile where RequestNum = 'HD1' and ItemID = "
                        "'LB10'").toString(),
              "WB");
    EXPECT_EQ(db.scalar("select SpecimenID from Laboratory..tbLabRequestForm where RequestNum = 'HD1'").toString(), "WB");
}

// An outpatient's laboratory request, ticked and saved as the nurse does: the
// form she is shown prints the visit's room and its accommodation each under its
// own label, and the name as the workspace's header writes it.
TEST_F(ExamRequestTest, AnOutpatientsLaboratoryFormNamesTheRoomAndAccommodationApart) {
    openFor("240101B", "00012345", "O");
    w.show();
    w.tabSSTab1->setCurrentIndex(0);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.txtPatient->text(), "DELOS REYES ,MARIO CRUZ");
    QListWidgetItem* cbc = itemOf(w.lstListLaboratory, "LB10");
    ASSERT_TRUE(cbc);
    {
        // A block of its own, so these answers are finished and gone before the ones for the save
        // are set up.
        ModalAnswers road;
        road.drive(QStringLiteral("frmRemarks"), [](QWidget* d) { click(find<QPushButton>(d, "Command1")); });
        w.lstListLaboratory->setCurrentItem(cbc);
        w.lstListLaboratory->setFocus();
        // The space key ticks the current item as a user would, so the item must be current and
        // the list must have the focus first.
        QTest::keyClick(w.lstListLaboratory, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << prompts().join('|').toStdString();
    }
    ASSERT_EQ(cell(1, Column::Code), "LB10");

    QString printed;
    ModalAnswers road;
    // The answers are given in this order: the validation first, then the viewer that opens once
    // the request is saved.
    road.validate(QStringLiteral("1002"), QStringLiteral("nurse2"))
        .drive(QStringLiteral("frmReportviewer"), [&printed](QWidget* viewer) {
            EXPECT_EQ(viewer->windowTitle(), "LABORATORY REQUEST FORM");
            // Runs of blanks and line breaks become single blanks, so a label and its value can be
            // looked for as one phrase wherever the page places them. The text is taken before the
            // viewer closes.
            printed = testsupport::modalAs<frmReportviewer>(viewer)->CRViewer1->pages()->bodyText().simplified();
            viewer->close();
        });
    click(w.cmdSave);
    ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 30000)) << prompts().join('|').toStdString();
    EXPECT_TRUE(printed.contains("Room OPD Accommodation OPD/HEMODIALYSIS")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Patient Type Out-Patient")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("Patient DELOS REYES ,MARIO CRUZ")) << printed.toStdString();
    // Fails when the two values stand side by side under one label, a case the check for the right
    // phrase alone would not name.
    EXPECT_FALSE(printed.contains("OPD OPD/HEMODIALYSIS")) << "the room and the accommodation read as one";
}

TEST_F(ExamRequestTest, MovedPatientsOrdersAreDroppedAfterTheValidationWithAWord) {
    // Read as the workstation's next statement: the remarks go with it.
    auto loginRemarks = [] {
        // Reads the open record of nurse 1001. With no such record the result is an empty text, in
        // which the check for the remark finds nothing.
        return session::db().scalar("select coalesce(max(Remarks), '') from Hemodialysis..tbHemo_UserLogin "
                                    "where EmployeeID = '1001' and LogOutDate is null").toString();
    };
    // The signed-in nurse's open login record, as the main window writes it at sign-in.
    session::db().call(QStringLiteral("Hemodialysis..SP_Hemo_UserLogin"),
                       {session::GetNextLogSequence(), QStringLiteral("1001"), QStringLiteral("LogIn:"), QString(), QString()});
    openFor("245001", "00012349", "I");
    // Kept so the patient can be moved back later without writing the room's name into the test.
    const QString room = db.scalar("select RoomID from Patient_Data..tbPatient where IdNum = '245001'").toString();
    remarks(false);
    tick(itemOf(w.lstListXray, "2002"));
    // The room changes in the database while the open workspace still shows the old one, as when
    // another station moves the patient.
    db.exec("update Patient_Data..tbPatient set RoomID = '302-D' where IdNum = '245001'");
    validateAs("1002", "nurse2");
    click(w.cmdSave);
    const QStringList said = prompts();
    ASSERT_GE(said.size(), 2);
    // Two messages in this order: that the patient was moved, then that the orders were not sent.
    // The earlier prompts do not matter, so the list is read from its end.
    EXPECT_EQ(said[said.size() - 2], "Patient is transfered to room 302-D  -3NS");
    EXPECT_EQ(said.last(), "The examination requests were not sent: the patient is now in room 302-D  -3NS. "
                           "Open the patient again and request the examinations anew.");
    EXPECT_TRUE(workspace::orders::isEmpty(*w.mshflexOrders));
    EXPECT_EQ(counter(), 0);
    // Five requests belong to the demo data, so this count means that nothing was added.
    EXPECT_EQ(count("select count(*) from Station..tbNurseCommunicationFile where IDNum = '245001'"), 5);
    EXPECT_FALSE(loginRemarks().contains("Click Save Button On Requesting Entry;")) << "nothing was sent";

    // Back in the room the header shows: the orders go out and the login record says so.
    db.exec("update Patient_Data..tbPatient set RoomID = ? where IdNum = '245001'", {room});
    remarks(false);
    // Works again only because the dropped order was unticked as well: setting a tick that is
    // already there changes nothing and would order nothing.
    tick(itemOf(w.lstListXray, "2002"));
    validateAs("1002", "nurse2");
    click(w.cmdSave);   // an x-ray line alone prints no laboratory form
    // The five from before and the one x-ray just sent.
    EXPECT_EQ(count("select count(*) from Station..tbNurseCommunicationFile where IDNum = '245001'"), 6);
    EXPECT_TRUE(loginRemarks().contains("Click Save Button On Requesting Entry;"));
}

// Clicks each link, lets its viewer open and close, and compares the window's title and the
// report's first parameter. Along the way the highlight must follow the pointer, also after a
// viewer has been open in between.
TEST_F(ExamRequestTest, WardReportLinksOpenTheirReportsWithTheStayAndTheServersDate) {
    openFor("245001", "00012349", "I");
    // Begins with a blank on purpose: the discharged list expects the title without it.
    session::state().ProgramTitle = QStringLiteral(" Visual Lumora - Hemodialysis");
    const struct { int index; const char* caption; QVariant first; } kCases[] = {
        {0, "Diet List", QString()},
        {1, "Census Report by Station", QDate(2024, 5, 10)},
        {2, "Discharged List", QStringLiteral("Visual Lumora - Hemodialysis")},
        // Opened without a caption of their own: the window names its report.
        {3, "LIST OF REQUESTS / ORDERS", QStringLiteral("245001")},
        {4, "LIST OF MEDICINES POSTED", QStringLiteral("245001")},
        {5, "LIST OF SUPPLIES POSTED", QStringLiteral("245001")},
    };
    const auto yellow = [this](int index) { return w.lblReports[size_t(index)]->styleSheet().contains("255, 255, 0"); };
    // Each link clicked as the nurse clicks it; its viewer is a real window, closed by her.
    w.show();
    w.tabSSTab1->setCurrentIndex(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // A place on the links' page away from every link.
    QWidget* page = w.lblReports[0]->parentWidget();
    // Near the lower right corner of the page. The loop below makes sure that no link lies there,
    // else moving the pointer to it would not mean leaving the links.
    const QPoint away(page->width() - 5, page->height() - 5);
    for (QLabel* link : w.lblReports)
        ASSERT_FALSE(link->geometry().contains(link->parentWidget()->mapFrom(page, away)));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.index);
        QString caption;
        QVariant first;
        ModalAnswers road;
        road.drive(QStringLiteral("frmReportviewer"), [&](QWidget* viewer) {
            caption = viewer->windowTitle();
            // The parameter is read while the viewer is open. A report without parameters leaves
            // the value invalid, which as a text is empty, as the diet list expects.
            if (session::state().CurrentReport && !session::state().CurrentReport->ParameterFields().empty())
                first = session::state().CurrentReport->ParameterFields().front()->CurrentValue();
            viewer->close();
        });
        // Moving over the link comes before the click, so the yellow can be checked while the
        // pointer is there.
        QTest::mouseMove(w.lblReports[size_t(c.index)], QPoint(5, 5));
        ASSERT_TRUE(yellow(c.index)) << "the link under the pointer";
        QTest::mouseClick(w.lblReports[size_t(c.index)], Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << prompts().join('|').toStdString();
        EXPECT_EQ(caption, QLatin1String(c.caption)) << prompts().join('|').toStdString();
        // Back from its report, the pointer moves on: the link waits in its own colour for its next pass.
        QTest::mouseMove(page, away);
        EXPECT_FALSE(yellow(c.index));
        // The date is compared as a date, so a time of day in the parameter makes no difference;
        // the other values are compared as text.
        if (c.first.typeId() == QMetaType::QDate)
            EXPECT_EQ(first.toDate(), c.first.toDate());
        else
            EXPECT_EQ(first.toString(), c.first.toString());
    }
    // The last label the pointer touched is the one highlighted, in yellow, and
    // it stays readable: its text stands out from what is behind it.
    ASSERT_TRUE(w.lblReports[0]->isVisible());
    // From the second link directly to the first, with no free place between them: entering one
    // must put out the other.
    QTest::mouseMove(w.lblReports[1], QPoint(5, 5));
    QTest::mouseMove(w.lblReports[0], QPoint(5, 5));
    EXPECT_TRUE(yellow(0));
    EXPECT_FALSE(yellow(1));
    // Checks one highlighted link and one plain link, so neither of the two colours may be hard to
    // read.
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        EXPECT_GE(textContrast(*w.lblReports[size_t(i)]), 4.5) << w.lblReports[size_t(i)]->styleSheet().toStdString();
    }
    // The pointer moved off the links leaves none of them yellow.
    QTest::mouseMove(page, away);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(yellow(i)) << i;
}

// With this client code laboratory requests cannot be cancelled from the workspace, while those of
// other departments go the usual way. Both are tried on the same pending list.
TEST_F(ExamRequestTest, AtTheLaboratorysOwnSiteItsRequestsAreCancelledThereAndOthersStillLeaveAnAuditLine) {
    // Set before the workspace opens, so the form has it from its first load.
    session::state().ClientCodeAtStart = QStringLiteral("KOVEJ");
    openFor("245001", "00012349", "I");
    ui::FlexGrid& pending = *w.mshflexProcessed[1];
    auto rowOf = [&](const char* code) {
        for (int r = 1; r < pending.Rows(); ++r)
            if (pending.TextMatrix(r, 5) == QLatin1String(code))
                return r;
        // Row 0 is the heading, so a code that is not listed leads to a row that holds no request.
        return 0;
    };
    // Row and end of selection are set to the same line, so exactly one request is selected.
    pending.setRow(rowOf("LB20"));
    pending.setRowSel(rowOf("LB20"));
    w.mshflexProcessed_DblClick(1);
    // Neither a Yes nor a validation was queued, so the refusal must come before both. The empty
    // status checked next is that of a request still pending.
    EXPECT_EQ(prompts().last(), "Unable to Cancel Request, please call Laboratory department to cancel Request");
    EXPECT_EQ(db.scalar("select RecordStatus from Station..tbNurseCommunicationFile where RequestNum = 'HD000001'").toString(), "");

    pending.setRow(rowOf("2001"));
    pending.setRowSel(rowOf("2001"));
    boxes.answer(ui::AnswerYes);
    validateAs("1002", "nurse2");
    w.mshflexProcessed_DblClick(1);
    EXPECT_EQ(db.scalar("select RecordStatus from Station..tbNurseCommunicationFile where RequestNum = 'HD000003'").toString(), "R");
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where UserID = '1002' and Remarks like 'Cancel Requested Exam%'"), 1);
}

// "Other Departments" holds the departments' names, blanks, then their codes,
// wider than the list. Scrolled sideways by the nurse, it shows codes alone; the
// workspace opened again (the same patient or another) shows the names again.
TEST_F(ExamRequestTest, EveryOpeningShowsTheOtherDepartmentsByName) {
    // The same form object is opened three times in this test, so a scroll position left from one
    // opening would show in the next.
    openFor("245001", "00012349", "I");
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QListWidget* list = w.lstListOthers;
    QScrollBar* sideways = list->horizontalScrollBar();
    // Without something to scroll the test would pass whatever the form does.
    ASSERT_GT(sideways->maximum(), 0) << "the items are wider than the list";
    // Two signs together: the bar is at its start, and the first item's left edge is not outside
    // the view.
    const auto namesShow = [list] {
        return list->horizontalScrollBar()->value() == 0 && list->visualItemRect(list->item(0)).left() >= 0;
    };
    EXPECT_TRUE(namesShow());
    // The nurse's clicks on the scroll bar, right of its slider, to its end.
    for (int i = 0; i < 10 && sideways->value() < sideways->maximum(); ++i)
        QTest::mouseClick(sideways, Qt::LeftButton, {}, QPoint(sideways->width() - 20, sideways->height() / 2));
    // Makes sure that the clicks did move the list, so the check after the next opening proves
    // something.
    ASSERT_EQ(sideways->value(), sideways->maximum());
    ASSERT_FALSE(namesShow());

    w.Unload();
    openFor("245001", "00012349", "I");
    EXPECT_TRUE(namesShow()) << "the same patient opened again";
    // Scrolled away again, this time directly, since the last opening has put the list back to its
    // start.
    sideways->setValue(sideways->maximum());
    w.Unload();
    openFor("245010", "00012352", "I");
    EXPECT_TRUE(namesShow()) << "another patient";
    EXPECT_TRUE(w.lstListOthers->item(0)->text().startsWith("AUDIOMETRY"));
}

namespace {

// The workspace open for RAMOS's admission (room 301-A, class C), then the main
// window's Post Charge, Cash or request for another patient, an outpatient: each
// hands the session her type and class A, and the panel shows her.
struct WorkspaceBesideAnotherPatient : ExamRequestTest {
    searchtest::MainWindowStandIn main;

    // The order matters: the workspace opens for its own stay first, and the session is changed
    // afterwards. CurrentIdNum and CurrentHospNum stay those of 245001, so only the type, the
    // class and the charge's patient disagree with the open workspace.
    WorkspaceBesideAnotherPatient() {
        openFor("245001", "00012349", "I");
        for (const auto& [name, value] : {std::pair{"txtHospNum", "00012346"}, std::pair{"txtIDnum", "240102B"},
                                          std::pair{"txtPatInOut", "O"}})
            main.findChild<QLineEdit*>(QLatin1String(name))->setText(QLatin1String(value));
        session::State& s = session::state();
        s.CurrentPatientType = QStringLiteral("O");
        s.CurrentRoomClass = QStringLiteral("A");
        s.ChargeIdNum = QStringLiteral("240102B");
        s.ChargeHospNum = QStringLiteral("00012346");
    }
    QString orderedAmount(const char* code) {
        for (int row = 1; row < w.mshflexOrders->Rows(); ++row)
            if (cell(row, Column::Code).trimmed() == QLatin1String(code))
                return cell(row, Column::Amount);
        // A text that cannot be an amount, so a failure tells a missing line from a line without a
        // price.
        return QStringLiteral("(not ordered)");
    }
    // The request entry's line for the code typed in that department: its amount.
    QString requestEntryAmount(const char* dept, const char* code) {
        // The window is never accepted, so its line stays out of the workspace's grid and the
        // cases do not disturb each other.
        frmRequest entry(w);
        entry.txtDept->setText(QLatin1String(dept));
        entry.show();
        // The laboratory's lookup opens the remarks dialog, so its answer has to wait for it; for
        // another department it would be left over.
        if (QLatin1String(dept) == QLatin1String("LB"))
            remarks(false);
        typeText(entry.txtEntry, QLatin1String(code));
        pressKey(entry.txtEntry, Qt::Key_Return);
        return entry.mshflexEntry->TextMatrix(1, 4);
    }
};

} // namespace

// Each way of ordering an examination prices it at the class of the workspace's
// own stay, never at the class of the patient the session was handed since.
TEST_F(WorkspaceBesideAnotherPatient, ExamOrdersArePricedAtTheClassOfTheWorkspacesOwnStay) {
    // Each case carries its own way of ordering as a function and is compared by the amount alone.
    // 420 for LB10 and 11400 for MR01 are also what the request entry gives for this stay when no
    // other patient has been handed to the session.
    const struct { const char* why; std::function<QString()> order; const char* amount; } kCases[] = {
        {"a tick in the laboratory's list",
         [this] {
             remarks(false);
             tick(itemOf(w.lstListLaboratory, "LB10"));
             return orderedAmount("LB10");
         },
         " 420"},
        {"a tick in the heart station's picker",
         [this] {
             QListWidgetItem* heart = nullptr;
             for (int i = 0; i < w.lstListOthers->count(); ++i)
                 if (w.lstListOthers->item(i)->text().endsWith("HS")) heart = w.lstListOthers->item(i);
             // The picker's answers wait before the department is ticked; the remarks for the item
             // are queued once the picker is open.
             whenModal([this](QWidget* picker) {
                 remarks(false);
                 tick(itemOf(w.picker("HS")->list, "8002"));
                 click(find<QPushButton>(picker, "cmdHSexit"));
             });
             tick(heart);
             return orderedAmount("8002");
         },
         " 4200"},
        {"the request entry, the laboratory", [this] { return requestEntryAmount("LB", "LB30"); }, " 360"},
        {"the request entry, another department", [this] { return requestEntryAmount("MR", "MR01"); }, " 11400"},
    };
    // All four run in the same open workspace, one after another, so the later ones find the
    // orders of the first two already in the grid; each looks up a code of its own.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.order(), QLatin1String(c.amount));
    }
}

// Post Charge opened from the workspace is the workspace's stay's, as the main
// window's own opens its patient's: priced as an inpatient by her class, her
// attending doctor, her formulary, whatever patient the panel shows.
TEST_F(WorkspaceBesideAnotherPatient, PostChargeOpensWithTheTypeAndClassOfTheWorkspacesOwnStay) {
    // These settings make the price depend on the class: the stay gets a health plan, and the item
    // a plan rate of 1000 for class A and 3000 for class C. The price at the end then tells which
    // patient's class was used.
    db.exec("insert into Hemodialysis..tbHemo_settings (allowhmosocializedpricing, IsAllowHmoPriceToAllpatients) values (1, 0)");
    db.exec("insert into Build_File..tbCoCompany (AccountNum, Company, MarkupIn, MarkupOut, IsHMO) "
            "values ('HMO-090', 'RIVERSIDE HEALTH PLAN', 0, 0, 1)");
    db.exec("update Patient_Data..tbPatient set AccountNum = 'HMO-090' where IdNum = '245001'");
    db.exec("update Build_File..tbCoOtherRevenue set HMORateA = 1000, HMORateC = 3000 "
            "where OtherSectionID = 'HD' and OtherRevenueID = 'HD001'");
    w.cmdNextPatient_Click(5);
    frmCharge* charge = nullptr;
    // The charge window is opened without a handle for the test, so it is looked for among the
    // visible top-level windows.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* c = qobject_cast<frmCharge*>(top); c && c->isVisible()) charge = c;
    ASSERT_NE(charge, nullptr) << prompts().join(" | ").toStdString();
    // Closes the window however the test ends, also when a check throws or returns early. It is
    // set up after the null check, so it has a window to close.
    const std::unique_ptr<QWidget, void (*)(QWidget*)> closed(charge, [](QWidget* c) { c->close(); });
    EXPECT_EQ(charge->txtIDnum->text(), "245001");
    EXPECT_EQ(charge->MainPatInOut, "I");
    EXPECT_EQ(charge->MainIdNum, "245001");
    // The outpatient on the panel would bring OPD here; the stay's own room must not.
    EXPECT_NE(charge->txtRoomid->text(), "OPD");
    // Stands in front of the fixture's script of the same name and answers Yes to what the entry
    // asks; its prompts are printed if the price is wrong.
    ui::MsgBoxScript boxes{ui::AnswerYes};
    // First the section, then the item in it, each followed by Enter as a user would type them.
    for (const char* typed : {"HD", "HD001"}) {
        charge->txtEntry->setText(QLatin1String(typed));
        // Set anew for each key and passed as a variable, so a change the handler makes to it does
        // not carry over to the next.
        int enter = 13;
        charge->entry().keyDown(enter);
    }
    // 3000 is the class C rate of the workspace's own stay; 1000 would mean that the class of the
    // patient on the panel was taken.
    EXPECT_EQ(text::Val(charge->mshflexEntry->TextMatrix(1, 6)), 3000) << testsupport::prompts(boxes).join(" | ").toStdString();
}

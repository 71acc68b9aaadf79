/*
 * Drives the receivable entry window against a seeded session database and checks what it shows,
 * what it asks and what it writes. Most tests choose a stay through the picker, put charge lines
 * in the entry grid by typing or by appendLines, click a command button, then read back widgets
 * and tables. The last tests leave the window aside and call the posting, cancellation and pricing
 * functions on a context built by stay(). A dialog holds up the call that opens it, so its handler
 * or answer has to be set up before that click or key.
 */
#include "charging/frmPostReceivable.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "hospitaldb/Schema.h"

#include "charging/ChargeEntryGrid.h"
#include "charging/ChargeTestData.h"
#include "charging/ChargePosting.h"
#include "charging/Pricing.h"
#include "charging/Receivable.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/GridCells.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "HemoPaths.h"

using charging::ChargeLine;
using namespace testsupport;

namespace {

// Quantity, price and amount are separate texts and nothing is multiplied here: a line of 2 at
// 1450 has to be given its 2900 by the caller. The last argument is fixed at "N", so none of these
// lines asks for the stat surcharge.
ChargeLine line(const char* dept, const char* item, const char* qty, const char* price, const char* amount) {
    return chargetest::line(dept, item, qty, price, amount, "N");
}

// Members are destroyed in reverse order, so the window goes before the database session it reads
// from. Keep db declared above w.
struct ReceivableWindowTest : ::testing::Test {
    testsupport::SessionDb db;
    std::unique_ptr<frmPostReceivable> w;

    // The window is built in the body, after the seed, so that whatever it reads on opening is
    // already there.
    ReceivableWindowTest() {
        chargetest::seedReceivableUnit(db);
        w = std::make_unique<frmPostReceivable>();
    }

    // A null value reads as 0 here, so this serves for counts and for the slip counter but cannot
    // tell null from zero. The tests that need a billing mark to be absent ask db.scalar for
    // isNull instead.
    int count(const QString& sql, const db::Params& params = {}) { return db.scalar(sql, params).toInt(); }
    // A stay's context in the receivable mode, as the window hands it to a posting.
    static charging::ChargeContext stay(const char* hospNum, const char* idNum, const char* name) {
        // The mode is set after the fields are filled. The context returned carries an afterLines
        // step, which the concurrency test calls by itself and the killed-posting test wraps.
        charging::ChargeContext ctx;
        ctx.hospNum = hospNum, ctx.idNum = idNum, ctx.patientName = name, ctx.doctorId = "D0101";
        charging::setReceivableMode(ctx);
        return ctx;
    }
    QString cell(int row, int col) const { return w->mshflexEntry->TextMatrix(row, col); }
    // Types into the cell editor and presses Enter; the messages shown.
    QStringList key(const QString& typed) {
        // A question that comes up is answered Yes. The text replaces what the editor held and
        // goes in without key events, so this works on a window that is not shown; an empty text
        // stands for Enter on an empty cell.
        ui::MsgBoxScript boxes{ui::AnswerYes};
        w->txtEntry->setText(typed);
        int enter = 13;
        w->entry().keyDown(enter);
        return testsupport::prompts(boxes);
    }

    // Types the stay's number in the name box under the kind given and picks the
    // first listed stay (or closes the picker); the messages shown.
    QStringList choose(const char* idNum, int kind, bool pick = true) {
        // kind is the index of the option button: 0 for a visit, 1 for an admission. It is checked
        // before Enter because without a kind the window asks for one instead of searching. The
        // picker's handler is set before the key, since pressKey does not come back until the
        // picker is closed.
        ui::MsgBoxScript boxes;
        w->optType[size_t(kind)]->setChecked(true);
        w->txtPxName->clear();
        typeText(w->txtPxName, QString::fromLatin1(idNum));
        whenModal([pick](QWidget* picker) {
            if (pick) click(find<QPushButton>(picker, "cmdSelect"));
            else picker->close();
        });
        pressKey(w->txtPxName, Qt::Key_Return);
        return testsupport::prompts(boxes);
    }
    // The window shown and active on a discharged admission, a line's department and item typed.
    void typeALineOnAShownStay() {
        // A failed ASSERT leaves this helper but not the test that called it, so callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE. The line is left without a quantity; a test that needs
        // a whole line types the rest itself.
        ASSERT_TRUE(choose("246001", 1).isEmpty());
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        key("HD");
        key("HD001");
    }
};

TEST_F(ReceivableWindowTest, OpensOnNoPatientInItsOwnLayout) {
    EXPECT_EQ(w->windowTitle(), "Receivable Entry");
    // Row 0 is not a charge line: lines start at row 1, and the first column holds the line number
    // with a space before it. A grid of two rows is therefore one empty line.
    EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 0), " 1");
    EXPECT_TRUE(w->txtIDnum->text().isEmpty());
    EXPECT_TRUE(w->txtDoctorID->text().isEmpty());   // no default doctor
    EXPECT_FALSE(w->optType[0]->isChecked() || w->optType[1]->isChecked());
    EXPECT_TRUE(w->txtDoctorID2->isHidden());
}

namespace {

// Typed ahead as a nurse types: each key goes, from the event loop, to whatever holds
// the focus when it comes; the next key comes whatever this one opens (a message box
// shown in between takes the keys after it).
void typeAhead(const QString& keys) {
    // The lambda keeps its own copy of the keys, because the function has returned by the time the
    // event loop runs it. An empty text ends the chain.
    QTimer::singleShot(0, qApp, [keys] {
        if (keys.isEmpty()) return;
        // The next key is queued before this one is sent. If this key opens a message box,
        // keyClick does not return until the box is closed, and a key queued after it would come
        // too late to reach the box.
        typeAhead(keys.mid(1));
        QWidget* focus = QApplication::focusWidget();
        // A key that comes while nothing holds the focus is dropped; those after it are already on
        // their way.
        if (!focus) return;
        if (keys.front() == u'\r') QTest::keyClick(focus, Qt::Key_Return);
        else QTest::keyClick(focus, keys.front().toLatin1());
    });
}

} // namespace

// Kept open by No to its close question, however it was closed, the window
// gives the caret back to the cell the nurse was typing in: the doctor's fee
// typed next is the line's.
TEST_F(ReceivableWindowTest, AfterNoToTheCloseQuestionTheFeeTypedNextIsTheLines) {
    // Both ways of closing have to reach the same question and, after No, the same cell. Exit is a
    // button that can take the focus itself, while the title bar's close leaves the focus where it
    // was.
    const struct { const char* how; std::function<void(frmPostReceivable&)> close; } kCases[] = {
        {"Exit clicked", [](frmPostReceivable& r) { click(r.vkCommand1[2]); }},
        {"the title bar's close", [](frmPostReceivable& r) { r.close(); }},
    };
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.how);
        // Both rounds use the same window, and the first leaves a finished fee of 1200 in row 1.
        // The entry is set up anew so that row 1 is again the line being typed.
        w->entry().setUp();
        key("MD");
        key("D0101");
        ASSERT_EQ(w->mshflexEntry->Col(), 4) << "the caret where the fee is typed";
        {
            // The block limits the real message boxes to the closing question. They have to be
            // gone before the next round, where key() scripts its own answers.
            testsupport::RealMessageBoxes real;
            ModalAnswers road;
            road.click("1 charge line typed is not saved", "&No");
            c.close(*w);
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000));
        }
        ASSERT_TRUE(w->isVisible());
        // The keys below are sent straight to txtEntry and would arrive there whatever held the
        // focus. This wait is what proves that a nurse's own typing would reach the cell.
        ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == w->txtEntry; }, 3000));
        QTest::keyClicks(w->txtEntry, "1200");
        QTest::keyClick(w->txtEntry, Qt::Key_Return);
        // The fee is typed with the cursor in column 4 but shows as the price in column 6 and as
        // the amount in column 7.
        EXPECT_EQ(cell(1, 6), "1200");
        EXPECT_EQ(cell(1, 7), "1200");
    }
}

TEST_F(ReceivableWindowTest, ANumberTypedBeforeAKindIsChosenStaysAndEnterAsksForTheKind) {
    testsupport::RealMessageBoxes real;
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    ASSERT_EQ(QApplication::focusWidget(), w->txtPxName) << "the window opens in the box that chooses the stay";
    ModalAnswers road;
    road.click("Select Patient Type option first.", "OK");
    // Six digits and Enter go one by one through the event loop. Enter is the last of them, so no
    // later key can answer the message box in place of the prepared OK.
    typeAhead(QStringLiteral("245001\r"));
    EXPECT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 5000));
    EXPECT_EQ(w->txtPxName->text(), "245001") << "every key in the box it was typed into";
    // This asks the window for its own focus child, which it remembers even while it is not the
    // active window, unlike QApplication::focusWidget.
    EXPECT_EQ(w->focusWidget(), w->txtPxName) << "the caret back in the box";
    EXPECT_TRUE(w->txtIDnum->text().isEmpty()) << "nothing searched without a kind";

    // Letters come in capitals.
    typeText(w->txtPxName, "de");
    EXPECT_EQ(w->txtPxName->text(), "245001DE");
}

TEST_F(ReceivableWindowTest, AStayIsLoadedWithItsRoomUnlessClosedToLateCharges) {
    const QString closed = charging::lateChargesClosedMessage();
    // The steps run in order on one window and depend on each other: a step that loads nothing
    // expects the stay loaded before it. After 246001 is loaded, the refused 246002 still shows ID
    // 246001 and room 202-S. The visit that follows has to empty the room box, or 202-S would
    // stand beside the wrong patient.
    const struct {
        const char* why; const char* idNum; int kind; bool pick;
        QStringList prompts; const char* name; const char* shownId; const char* hosp; const char* room;
    } kSteps[] = {
        {"discharged admission open to late charges", "246001", 1, true, {}, "DELOS REYES,MARIO CRUZ", "246001", "00012345", "202-S"},
        {"admission closed to late charges: nothing changes", "246002", 1, true, {closed}, "246002", "246001", "00012345", "202-S"},
        {"picker closed: nothing checked or loaded", "246003", 1, false, {}, "246003", "246001", "00012345", "202-S"},
        {"a visit: no room", "246004B", 0, true, {}, "BAUTISTA,ELENA SORIANO", "246004B", "00012346", ""},
        {"Latecharges unset still takes charges", "246003", 1, true, {}, "NAVARRO,JOSE PASCUAL", "246003", "00012347", "ICU-1"},
        {"a visit of the unit's own, open and unbilled, but never opened to late charges (Latecharges 0)", "240102B", 0,
         true, {closed}, "240102B", "246003", "00012347", "ICU-1"},
        {"a visit open to late charges", "246006B", 0, true, {}, "RAMOS,PEDRO GARCIA", "246006B", "00012349", ""},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.why);
        EXPECT_EQ(choose(s.idNum, s.kind, s.pick), s.prompts);
        EXPECT_EQ(w->txtIDnum->text(), s.shownId);
        EXPECT_EQ(w->txtHospNum->text(), s.hosp);
        EXPECT_EQ(w->txtRoomid->text(), s.room);
        // The name is compared only where a stay was loaded. After a refusal or a closed picker
        // the table's name column is not checked.
        if (s.pick && s.prompts.isEmpty()) {
            EXPECT_EQ(w->txtPxName->text(), s.name);
        }
    }
}

// The engine's line entry, for the chosen stay: a stat line set back to "N"
// loses its surcharge, and a discount ends with its amount.
TEST_F(ReceivableWindowTest, LinesAreEnteredAndRecomputedForTheChosenStay) {
    // With a rate of 10, a stat line of 2 at 3500 goes from 7000 to 7700. The rate is set before
    // the stay is chosen and the lines are typed.
    db.exec("update Hemodialysis..tbHemo_settings set HemoStatRate = 10");
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    key("HD");
    key("HD001");
    EXPECT_EQ(cell(1, 6), "3500");
    // Enter on the empty cell after the item moves on to the quantity. The 0 typed there is
    // refused, leaves the amount blank and keeps the cursor in place, so the 2 typed next is taken
    // as the quantity of the same line.
    key(QString());
    EXPECT_EQ(key("0"), QStringList{"Quantity should be greater than Zero!"});
    EXPECT_EQ(cell(1, 7), "");
    key("2");
    EXPECT_EQ(cell(1, 7), "7000");
    const struct { const char* stat; const char* amount; } kStats[] = {{"Y", "7700.00"}, {"N", "7000.00"}};
    for (const auto& st : kStats) {
        SCOPED_TRACE(st.stat);
        // The cursor is put back by hand before each letter, because entry moves it on. The letter
        // is typed at column 7 but kept in column 8. Going back to "N" has to give 7000 again,
        // worked out from quantity and price rather than from the 7700 shown.
        w->mshflexEntry->setRow(1);
        w->mshflexEntry->setCol(7);
        EXPECT_TRUE(key(QString::fromLatin1(st.stat)).isEmpty());
        EXPECT_EQ(cell(1, 8), st.stat);
        EXPECT_EQ(cell(1, 7), st.amount);
    }
    w->mshflexEntry->setRow(2);
    w->mshflexEntry->setCol(1);
    key("SM");
    key(QString());
    // The discount is typed as a plain 250 and the entry turns it negative: 7000 less 250 leaves
    // the total of 6750. It also ends the line, so the cursor lands at the start of row 3.
    EXPECT_TRUE(key("250").isEmpty());
    EXPECT_EQ(cell(2, 7), "-250") << "a discount shows its minus sign";
    EXPECT_EQ(w->mshflexEntry->Row(), 3);
    EXPECT_EQ(w->mshflexEntry->Col(), 1);
    EXPECT_EQ(cell(3, 5), "");
    EXPECT_EQ(cell(3, 0), " 3");
    EXPECT_EQ(w->txtTotal->text(), "6750.00") << "and the grand total goes down by it";
}

TEST_F(ReceivableWindowTest, EveryKindOfLinePostsUnderOneSlipWithTheStaysOwnTypeLetter) {
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    w->txtDoctorID->setText("D0101");
    // Five of the six lines are complete. The XR line has a price and amount of 0, so it is left
    // out of the posting and named in the message, without stopping the others.
    charging::appendLines(*w->mshflexEntry,
                          {line("HD", "HD001", "1", "3500", "3500"), line("CS", "21001", "2", "1450", "2900"),
                           line("MD", "D0102", "1", "1000", "1000"), line("LB", "LB10", "1", "350", "350"),
                           line("HDPKG01", "PKG001", "1", "9000", "9000"), line("XR", "XR001", "1", "0", "0")});
    // The counter holds the number the next posting will take, not the last one used. If it reads
    // 41, the slip is C41K and the counter stands at 42 afterwards.
    const int slipBefore = count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'");
    ui::MsgBoxScript boxes;
    chargetest::validateWhenAsked("1002", "nurse2");
    click(w->vkCommand1[0]);

    const QString slip = QStringLiteral("C%1K").arg(slipBefore);
    EXPECT_EQ(testsupport::prompts(boxes).join(QLatin1Char('\n')).toStdString(), "These incomplete lines were not saved: XR XR001.");
    // The five posted lines are split over two tables, four rows here and one in the logbook, all
    // under one slip, and the audit log gets one entry per line. UserID is the person who gave the
    // access code for this posting.
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001' and RefNum = ? "
                    "and PatientType = 'I' and UserID = '1002' and RoomID = '202-S'", {slip}), 4);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbhemodialysisLogbook where IdNum = '246001' and RefNum = ? "
                    "and PatientType = 'I'", {slip}), 1);
    EXPECT_EQ(count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'"), slipBefore + 1);
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where Remarks like 'Save Receivable Charges for Patient: %'"), 5);
    // The mark is the text "0", not null; a stay with no posting has null here. The tests of
    // refused and failed postings rely on that difference.
    EXPECT_EQ(db.scalar("select LateChargesStatus from Patient_Data..tbPatient where IdNum = '246001'").toString(), "0");
    EXPECT_FALSE(db.scalar("select LateChargesDate from Patient_Data..tbPatient where IdNum = '246001'").isNull());
    EXPECT_EQ(w->mshflexEntry->Rows(), 2);   // ready for the next slip of the same stay
    EXPECT_EQ(w->txtIDnum->text(), "246001");
    EXPECT_TRUE(w->optType[1]->isChecked()) << "the kind of the stay still shown";
    EXPECT_FALSE(w->optType[0]->isChecked());
    EXPECT_GT(w->mshflexList->Rows(), 2);
    EXPECT_EQ(w->mshflexPackage->TextMatrix(1, 1), "PKG001") << "the package line shows on its tab at once";

    // Another stay chosen: its own lists, no line of the stay before.
    ASSERT_TRUE(choose("246003", 1).isEmpty());
    // Column 6 of the individual list holds the slip number, so no row may still carry the slip
    // just posted for 246001.
    for (int r = 1; r < w->mshflexList->Rows(); ++r) EXPECT_NE(w->mshflexList->TextMatrix(r, 6), slip);
    EXPECT_EQ(w->mshflexPackage->TextMatrix(1, 1), "");
}

// Re-print ChargeSlip prints the slip of the line shown chosen: a package line chosen
// on the Package Charges tab, then a line of the individual list, prints that line's
// slip (and says so in the log), whatever the package boxes still hold; and so it does
// again with the package line chosen once more and the Individual Charges tab opened
// again without a click, the individual line still shown chosen.
TEST_F(ReceivableWindowTest, ReprintPrintsTheSlipOfTheLineShownChosen) {
    // The program folder decides where the report templates are found and is not part of the
    // fixture. It is set back to empty at the end so that it does not carry over to other tests.
    SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    w->txtDoctorID->setText("D0101");
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    QStringList slips;
    // The two lines are posted separately so that they get different slips: slips[0] is the
    // individual line's and slips[1] the package's. With one shared slip the test could not tell
    // which line was printed.
    for (const ChargeLine& l : {line("HD", "HD001", "1", "3500", "3500"), line("HDPKG01", "PKG001", "1", "9000", "9000")}) {
        charging::appendLines(*w->mshflexEntry, {l});
        ui::MsgBoxScript boxes;
        chargetest::validateWhenAsked("1002", "nurse2");
        click(w->vkCommand1[0]);
        slips << session::state().PostingReferenceNum.trimmed();
    }
    ASSERT_NE(slips[0], slips[1]);
    // The package, then its line, on the Package Charges tab.
    w->SSTab1->setCurrentIndex(1);
    ASSERT_EQ(w->mshflexPackage->TextMatrix(1, 1), "PKG001");
    // The order of clicks matters: the package chosen here fills the list of its lines, and the
    // line clicked there puts its slip in txtPackRefNum.
    testsupport::clickCell(w->mshflexPackage, 1, 1);
    ASSERT_GT(w->mshflexPackageList->Rows(), 1);
    testsupport::clickCell(w->mshflexPackageList, 1, 2);
    ASSERT_EQ(w->txtPackRefNum->text().trimmed(), slips[1]);
    // Then the individual line of the first slip.
    w->SSTab1->setCurrentIndex(0);
    int row = 0;
    // The search stops at the first match. Row 0 holds no charge, so a row still at 0 means the
    // slip was not found.
    for (int r = 1; r < w->mshflexList->Rows() && !row; ++r)
        if (w->mshflexList->TextMatrix(r, 6).trimmed() == slips[0]) row = r;
    ASSERT_GT(row, 0);
    testsupport::clickCell(w->mshflexList, row, 2);
    for (const char* road : {"the individual line clicked last", "the Individual Charges tab opened again"}) {
        SCOPED_TRACE(road);
        // On the second road the package line is clicked again and the individual tab is opened
        // without a click in its list. txtPackRefNum then holds slips[1] while the list's current
        // row is still that of slips[0], and the row has to win.
        if (QLatin1String(road) == QLatin1String("the Individual Charges tab opened again")) {
            w->SSTab1->setCurrentIndex(1);
            testsupport::clickCell(w->mshflexPackageList, 1, 2);
            ASSERT_EQ(w->txtPackRefNum->text().trimmed(), slips[1]);
            w->SSTab1->setCurrentIndex(0);
            ASSERT_EQ(w->mshflexList->Row(), row) << "the individual line still shown chosen";
        }
        QString shown, body;
        // The report is read while its viewer is open, and closing the viewer lets the click below
        // return. The captured locals outlive the handler because that click waits for it.
        whenModal([&](QWidget* viewer) {
            const auto& report = session::state().CurrentReport;
            shown = QFileInfo(report->fileName()).fileName();
            body = report->render()->bodyText();
            viewer->close();
        });
        click(w->vkcmdOption[0]);
        EXPECT_EQ(shown, "Chargeslip.RPT");
        EXPECT_TRUE(body.contains(slips[0]) && !body.contains(slips[1])) << body.toStdString();
    }
    // Two re-prints of the individual slip, one for each road, and none of the package's.
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?",
                    {QStringLiteral("Re-Print Chargeslip : ") + slips[0]}), 2);
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?",
                    {QStringLiteral("Re-Print Chargeslip : ") + slips[1]}), 0);
    SetProgramFolder(QString());
}

// "&Clear" removes the line under the cursor: a line typed is named first, No keeps
// it; the grid is left with the one empty line to type in, which closes the window
// without a question.
TEST_F(ReceivableWindowTest, ClearAsksOverATypedLineAndLeavesOneEmptyLine) {
    ASSERT_NO_FATAL_FAILURE(typeALineOnAShownStay());
    // The empty Enter passes on to the quantity and the 1 completes the line, which adds the next
    // empty row. That makes three rows: the row above the lines, the typed line and the new one.
    key(QString());
    key("1");
    ASSERT_EQ(cell(1, 2), "HD001");
    ASSERT_EQ(w->mshflexEntry->Rows(), 3) << "a whole line and the next to type in";
    // Entry has moved on to the new row, and Clear works on the line under the cursor. A real
    // click in the middle of a cell of row 1 brings the cursor back to the typed line.
    QTest::mouseClick(w->mshflexEntry->viewport(), Qt::LeftButton, {},
                      w->mshflexEntry->visualRect(w->mshflexEntry->model()->index(1, 3)).center());
    ASSERT_EQ(w->mshflexEntry->Row(), 1);
    RealMessageBoxes real;
    // No has to come first: it keeps the line, so the second round is asked about the same one
    // line, and Yes then removes it.
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        ModalAnswers road;
        road.click(QStringLiteral("1 charge line typed is not saved and will be lost. Clear it anyway?"),
                   QLatin1String(answer));
        QTest::mouseClick(w->vkCommand1[1], Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
    }
    EXPECT_EQ(w->mshflexEntry->Rows(), 2) << "one line to type in, not two";
    // Column 0 is skipped because it holds the line number even on an empty line.
    for (int c = 1; c < w->mshflexEntry->Cols(); ++c) EXPECT_EQ(cell(1, c), "") << c;
    EXPECT_EQ(w->txtTotal->text(), "0.00");
    // Nothing typed is left: Clear asks nothing, and Exit only its own question.
    QTest::mouseClick(w->vkCommand1[1], Qt::LeftButton);
    EXPECT_EQ(w->mshflexEntry->Rows(), 2);
    ModalAnswers road;
    road.click(QStringLiteral("Are you sure to close this program?"), QStringLiteral("OK"));
    QTest::mouseClick(w->vkCommand1[2], Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !w->isVisible(); }, 5000)) << "asked over an empty grid";
}

// The receivable window deletes with F3 as the post-charge window does: only
// while the window itself holds the focus, never from the entry grid, the
// doctor's code box or "&Exit".
TEST_F(ReceivableWindowTest, F3DeletesTheLineOnlyWhileTheWindowHoldsTheFocus) {
    // A department and an item are enough for a line to delete. The window has to be active for
    // this, because the outcome depends on which widget holds the focus.
    ASSERT_NO_FATAL_FAILURE(typeALineOnAShownStay());
    chargetest::expectF3DeletesOnlyFromTheWindow(*w);
}

// "&Print/Save" chooses the slip by the package picked: none, the charge slip;
// a numeric package identifier, the package slip; any other, no slip.
TEST_F(ReceivableWindowTest, PrintSaveShowsTheSlipOfThePickedPackageKind) {
    SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
    ASSERT_TRUE(choose("246004B", 0).isEmpty());
    w->txtDoctorID->setText("D0101");
    // The identifier is put straight into the box: empty gives the charge slip, "15" reads as a
    // number and gives the package slip, and "PKG" does not, so the line is posted and nothing is
    // shown.
    const struct { const char* packageId; QString report; } kCases[] = {
        {"", "Chargeslip.RPT"}, {"15", "ChargeSlipPKWDT.RPT"}, {"PKG", QString()}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.packageId);
        w->txtPackageID->setText(QString::fromLatin1(c.packageId));
        charging::appendLines(*w->mshflexEntry, {line("HD", "HD001", "1", "3500", "3500")});
        QString shown, slipText;
        whenModal([&](QWidget* validation) {
            // The viewer opens once the access code is accepted, while this handler is still
            // running, so its own handler is set before any key is typed here. For "PKG" none is
            // set, since there would be no viewer for it to close.
            if (!c.report.isEmpty())
                whenModal([&](QWidget* viewer) {
                    const auto& report = session::state().CurrentReport;
                    shown = QFileInfo(report->fileName()).fileName();
                    slipText = report->render()->bodyText();
                    viewer->close();
                });
            typeText(find<QLineEdit>(validation, "txtUserID"), "1002");
            pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
            typeText(find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
            pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
        });
        click(w->vkCommand1[5]);
        const QString slip = session::state().PostingReferenceNum;
        // One row under the new slip also shows that the grid was emptied by the round before; a
        // line left over would have been posted again.
        EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where RefNum = ? and IdNum = '246004B'", {slip}), 1);
        EXPECT_EQ(shown, c.report);
        if (!c.report.isEmpty()) {
            // The printed slip writes the name with a space after the comma, while the log entry
            // checked below has it without one.
            for (const QString& t : {slip, QStringLiteral("HD001"),
                                     QStringLiteral("BAUTISTA, ELENA SORIANO"), QStringLiteral("ORIGINAL COPY")})
                EXPECT_TRUE(slipText.contains(t)) << t.toStdString() << "\n" << slipText.toStdString();
        }
        EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?",
                        {QStringLiteral("Save / Print Charges for Patient: BAUTISTA,ELENA SORIANO ( %1 ) ").arg(slip)}), 1);
    }
    SetProgramFolder(QString());
}

TEST_F(ReceivableWindowTest, AStayClosedSinceItWasChosenIsRefusedWithNothingWritten) {
    ASSERT_TRUE(choose("246001", 1).isEmpty());
    w->txtDoctorID->setText("D0101");
    charging::appendLines(*w->mshflexEntry, {line("HD", "HD001", "1", "3500", "3500")});
    // The stay is closed in the database behind the window's back, as another workstation would
    // do. The window still shows it as chosen, so the refusal has to come from a fresh check at
    // posting.
    db.exec("update Patient_Data..tbPatient set Latecharges = 0 where IdNum = '246001'");
    // The login row's remarks and the number of log entries are taken beforehand, so that a
    // refused posting can be shown to leave even these as they were.
    const QString remarks = db.scalar("select Remarks from Hemodialysis..tbHemo_UserLogin where EmployeeID = '1001' "
                                      "and LogOutDate is null").toString();
    const int auditLines = count("select count(*) from Clinical_Area..tbUserLogs");
    ui::MsgBoxScript boxes;
    chargetest::validateWhenAsked("1002", "nurse2");
    click(w->vkCommand1[0]);
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{charging::lateChargesClosedMessage()});
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001'"), 0);
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs"), auditLines);
    EXPECT_TRUE(db.scalar("select LateChargesStatus from Patient_Data..tbPatient where IdNum = '246001'").isNull());
    EXPECT_EQ(db.scalar("select Remarks from Hemodialysis..tbHemo_UserLogin where EmployeeID = '1001' "
                        "and LogOutDate is null").toString(), remarks);
    EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "HD001");   // the lines stay for another try
}

// A stay billed and not yet discharged is refused where it is picked, with the
// message the posting would give after the lines were typed; the posting still
// refuses it, with nothing written.
TEST_F(ReceivableWindowTest, AClosedBillIsRefusedAtThePickAndAtPosting) {
    const QString billClosed = "Patient's bill has been closed.  Please verify with Billing section.";
    EXPECT_EQ(choose("246005", 1), QStringList{billClosed});
    EXPECT_EQ(w->txtIDnum->text(), "");

    // The posting is called directly because the window no longer lets this stay be chosen. It has
    // to keep its own check for a bill closed between the pick and the posting.
    EXPECT_THROW(charging::post(stay("00012348", "246005", "SANTOS, MARIA"), {line("HD", "HD001", "1", "3500", "3500")},
                                "1002"),
                 charging::Refused);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246005'"), 0);
    EXPECT_TRUE(db.scalar("select LateChargesStatus from Patient_Data..tbPatient where IdNum = '246005'").isNull());
}

// Lines are typed for a chosen stay: a click in the entry box without one says
// so, and a posting without one is refused before anyone is asked for an access
// code and before a number is drawn.
TEST_F(ReceivableWindowTest, NoLineIsTypedOrPostedWithoutAChosenStay) {
    const QString empty = "Patient Name is Empty. Search for a patient to proceed.";
    // The steps share one window, so the chosen stay comes last: it would still be there for a
    // step after it. The closed picker leaves the number in the name box, and text alone must not
    // count as a chosen stay.
    const struct { const char* why; std::function<void()> before; QStringList prompts; } kSteps[] = {
        {"nothing chosen", [] {}, {empty}},
        {"a name typed, the picker closed", [this] { choose("246003", 1, false); }, {empty}},
        {"a stay chosen", [this] { choose("246003", 1); }, {}},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.why);
        s.before();
        // The script starts after the step's setup, because choose() runs one of its own.
        ui::MsgBoxScript boxes;
        QTest::mouseClick(w->txtEntry, Qt::LeftButton);
        EXPECT_EQ(testsupport::prompts(boxes), s.prompts);
    }

    // A new window is needed, since the last step left a stay chosen in the old one.
    w = std::make_unique<frmPostReceivable>();
    w->txtDoctorID->setText("D0101");
    charging::appendLines(*w->mshflexEntry, {line("HD", "HD001", "1", "3500", "3500")});
    const int slip = count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip");
    ui::MsgBoxScript boxes;
    // No access code is prepared here: the refusal has to come before anyone is asked for one.
    click(w->vkCommand1[0]);
    EXPECT_EQ(testsupport::prompts(boxes), QStringList{empty});
    EXPECT_EQ(count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip"), slip);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where coalesce(IdNum, '') = ''"), 0);
    EXPECT_EQ(w->mshflexEntry->TextMatrix(1, 2), "HD001") << "the lines typed are kept";
}

// Another workstation takes its slip and marks its stay while this posting runs:
// each gets its own number, and both marks stand.
TEST_F(ReceivableWindowTest, ConcurrentPostingsNeverShareASlip) {
    charging::ChargeContext ctx = stay("00012345", "246001", "DELOS REYES, MARIO");
    charging::ChargeContext other = stay("00012347", "246003", "NAVARRO, JOSE");
    QString otherSlip, error;
    // The second workstation has its own connection, with the procedures registered on it, and its
    // own transaction. It draws a slip and marks its stay as a posting would, then holds the
    // transaction open for 200 ms so that the main thread's posting runs into it.
    std::thread workstation([&] {
        try {
            auto b = db::Connection::open(db.settings());
            hospitaldb::registerProcedures(b->procedures());
            db::Transaction t(*b);
            otherSlip = charging::drawChargeSlip(*b, false, "I", "K");
            other.afterLines(*b, otherSlip);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            t.commit();
        } catch (const db::Error& e) {
            // An exception that left the thread function would end the whole program, so the error
            // is kept as text. It is read after join(), when the thread can no longer be writing
            // to it.
            error = e.message();
        }
    });
    // A head start of 50 ms lets the other side draw its slip first, well inside the time it holds
    // its transaction open.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto posted = charging::post(ctx, {line("HD", "HD001", "1", "3500", "3500")}, "1002");
    workstation.join();
    EXPECT_EQ(error, "");
    EXPECT_FALSE(otherSlip.isEmpty());
    EXPECT_NE(posted.slip, otherSlip);
    EXPECT_EQ(count("select count(*) from Patient_Data..tbPatient where IdNum in ('246001', '246003') "
                    "and LateChargesStatus = '0'"), 2);
}

// A posting that dies after its last write leaves nothing: no line, no counter
// step, no billing mark.
TEST_F(ReceivableWindowTest, AKilledPostingLeavesNothing) {
    charging::ChargeContext ctx = stay("00012345", "246001", "DELOS REYES, MARIO");
    // The step is copied before it is replaced. The new one has to call this copy, as a call
    // through ctx.afterLines would call itself without end.
    const auto mark = ctx.afterLines;
    ctx.afterLines = [mark](db::Connection& c, const QString& slip) {
        mark(c, slip);
        // The failure comes after the mark is written, when the lines and the counter step are
        // already in the transaction. The rollback therefore has to undo all of them together.
        throw db::Error(QStringLiteral("connection lost"));
    };
    const int slipBefore = count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'");
    EXPECT_THROW(charging::post(ctx, {line("HD", "HD001", "1", "3500", "3500"), line("CS", "21001", "1", "1450", "1450")}, "1002"),
                 db::Error);
    EXPECT_EQ(count("select ChargeSlip from Hemodialysis..tbKidneyChargeSlip where CounterID = 'UNIT'"), slipBefore);
    EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246001'"), 0);
    EXPECT_EQ(count("select count(*) from Inventory..tbInvStockCard where IdNum = '246001'"), 0);
    EXPECT_TRUE(db.scalar("select LateChargesStatus from Patient_Data..tbPatient where IdNum = '246001'").isNull());
}

TEST_F(ReceivableWindowTest, HostileTextsArePostedAsTypedOrRefusedWhole) {
    charging::ChargeContext ctx = stay("00012346", "246004B", "O'HARA, 100% _NIÑA_");
    // The first text has quotes, pattern characters and a letter outside ASCII; the second is
    // 10240 characters long. Either result passes: the text stored exactly as given, or an error
    // with nothing kept. A text cut short would fail.
    const QString texts[] = {QStringLiteral("O'BRIEN \"QUOTED\" 100% _X_ PEÑA"), QString(10240, QLatin1Char('x'))};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.left(20).toStdString());
        ChargeLine l = line("HD", "HD001", "1", "3500", "3500");
        l.description = text;
        // Both texts go to the same stay, so rows from the first may already be there. The check
        // after an error compares with this number, not with zero.
        const int before = count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246004B'");
        try {
            const auto result = charging::post(ctx, {l}, "1002");
            EXPECT_EQ(db.scalar("select Description from Hemodialysis..tbKidneyChargePrint where ChargeSlip = ?",
                                {result.slip}).toString(), text);
            // The remark is compared with "=", so % and _ in the name match only themselves. The
            // "100% " also passes through arg() unchanged, because a % followed by a space is not
            // a place marker.
            EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where Remarks = ?",
                            {QStringLiteral("Save Receivable Charges for Patient: O'HARA, 100% _NIÑA_ ( %1 - HD001 ) ")
                                 .arg(result.slip)}), 1);
        } catch (const db::Error&) {
            EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyChargePrint where Description = ?", {text}), 0);
            EXPECT_EQ(count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '246004B'"), before);
        }
    }
}

TEST_F(ReceivableWindowTest, CancellationRefusesPaidFeesAndReversals) {
    charging::ChargeContext ctx = stay("00012345", "246001", "DELOS REYES, MARIO");
    const auto posted = charging::post(ctx, {line("MD", "D0103", "1", "800", "800"), line("MD", "D0102", "1", "500", "500")},
                                       "1002");
    // The amount is overwritten on the listed line, so a reversal of -500 can be checked without
    // posting one. The slip and item still come from the posting above.
    auto listed = [&](const char* item, const char* amount) {
        charging::ListedCharge l = chargetest::listedLine(ctx, posted.slip, item);
        l.amount = amount;
        return l;
    };
    // The last two cases are the same fee and differ only in the amount, so the refusal of -500
    // comes from its sign. The third also shows that an unpaid fee gives no refusal, which reads
    // as an empty text.
    const struct { const char* why; charging::ListedCharge line; QString refusal; } kCases[] = {
        {"a paid professional fee", listed("D0103", "800"), "Cannot Cancel Paid Professional Fee!"},
        {"a reversal line", listed("D0102", "-500"), "Can't Cancel this Charges. The Total Amount is already Zero!"},
        {"an unpaid fee", listed("D0102", "500"), QString()},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const auto refusal = charging::checkCancel(ctx, c.line);
        EXPECT_EQ(refusal ? refusal->text : QString(), c.refusal);
    }
}

TEST_F(ReceivableWindowTest, TheReceivableRuleFindsTheAccountOfADischargedStay) {
    // The same visit is loaded twice: the receivable rule finds account VA with its markup of 8,
    // while the default rule below finds no account. A caller that leaves out the rule would price
    // a discharged stay without its account.
    const auto receivable = charging::loadPatientFacts("246006B", false, "A", charging::PriceRule::Receivable);
    EXPECT_EQ(receivable.accountNum, "VA");
    EXPECT_EQ(receivable.accountMarkup, 8);
    EXPECT_TRUE(receivable.hmo);
    EXPECT_EQ(charging::loadPatientFacts("246006B", false, "A").accountNum, "");
    EXPECT_TRUE(charging::loadPatientFacts("246003", true, "A", charging::PriceRule::Receivable).icu);
}

} // namespace

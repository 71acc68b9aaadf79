#include "requests/frmRequestEntry.h"

#include "RequestFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/components/Brenmark_clsCodeSearch.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "requests/RequestEntryGrid.h"
#include "requests/frmReprintRequestForm.h"
#include "session/Session.h"
#include "support/ModalAnswers.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

using namespace testsupport;
using requests::RequestEntryGrid;

namespace {

constexpr int kEnter = 13;
const QDateTime kNow(QDate(2024, 5, 6), QTime(10, 30));
const requests::Patient kVisit{"00012345", "240101B"};

// The demo unit with an open visit, request forms printed under "HD", and the
// staff nurse 1001 signed in.
struct RequestWindowTest : requesttest::RequestTest {
    RequestWindowTest() : RequestTest(kNow) {
        db.exec("update HemoDialysis..tbNurseHemoSlip set RequestNum = 40");
        session::State& s = session::state();
        s.UnitStationID = "HD";
        s.RequestRevenueID = "HD";
        s.AllowPrintRequestForm = true;
        s.AllowZeroOnHand = "True";
        baseLines = logLines();
        baseSupplyAudits = auditLines("Request Supply :");
    }
    int baseLines = 0;
    int baseSupplyAudits = 0;
    static QStringList key(RequestEntryGrid& g, const QString& typed, int code = kEnter,
                           std::initializer_list<int> answers = {}) {
        ui::MsgBoxScript boxes(answers);
        if (!typed.isNull()) g.editor()->setText(typed);
        g.keyDown(code);
        return prompts(boxes);
    }
    static void fill(ui::FlexGrid* g, int row, const QStringList& cells) {
        if (g->Rows() <= row) g->setRows(row + 1);
        for (int c = 0; c < cells.size(); ++c) g->setTextMatrix(row, c + 1, cells[c]);
    }
    int logLines() { return db.scalar("select count(*) from Hemodialysis..tbhemodialysisLogbook "
                                      "where RevenueID in ('CS', 'PH')").toInt(); }
    int auditLines(const char* prefix) {
        return db.scalar("select count(*) from Clinical_Area..tbUserLogs where Remarks like ?",
                         {QString::fromLatin1(prefix) + "%"}).toInt();
    }
    qint64 counter() { return db.scalar("select RequestNum from HemoDialysis..tbNurseHemoSlip").toLongLong(); }
};

} // namespace

TEST_F(RequestWindowTest, SupplyItemsAreLookedUpPricedForTheVisitAndStockChecked) {
    requests::frmCSREntry w(kVisit);
    RequestEntryGrid& g = w.entry();
    ui::FlexGrid* grid = w.mshflexEntry;
    EXPECT_EQ(w.windowTitle(), "Central Supply Request Entry");
    EXPECT_EQ(grid->TextMatrix(1, 0), " 1");
    EXPECT_EQ(grid->ColWidth(RequestEntryGrid::kDosage), 0);
    EXPECT_TRUE(w.cmdRePrint->isVisibleTo(&w));

    EXPECT_EQ(key(g, "99999"), QStringList{"Code Not Exists!"});
    EXPECT_EQ(grid->TextMatrix(1, 1), "99999");   // the typed code stays
    grid->setTextMatrix(1, 1, QString());
    EXPECT_TRUE(key(g, "21003").isEmpty());
    EXPECT_EQ(grid->TextMatrix(1, 2), "AV FISTULA NEEDLE 16G");
    EXPECT_EQ(grid->TextMatrix(1, 5), "80");   // a visit takes the outpatient price
    EXPECT_EQ(grid->Col(), RequestEntryGrid::kQuantity);
    EXPECT_EQ(key(g, "0"), QStringList{"Quantity should be greater than zero!"});
    // Above the stock: the quantity becomes 1 and the amount follows it.
    EXPECT_EQ(key(g, "250"), QStringList{"Available stockOnhand for this item is : (200) \r\n Please enter quantity "
                                         "not greater than the stock onhand"});
    EXPECT_EQ(grid->TextMatrix(1, 4), "1");
    EXPECT_EQ(grid->TextMatrix(1, 5), "80");
    EXPECT_TRUE(key(g, "3").isEmpty());
    EXPECT_EQ(grid->TextMatrix(1, 5), "240");
    EXPECT_EQ(grid->Rows(), 3);   // the row is complete: a new open row
    EXPECT_TRUE(key(g, "STERILE 'A' 50%_").isEmpty());
    EXPECT_EQ(grid->TextMatrix(1, 6), "STERILE 'A' 50%_");
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_EQ(grid->Col(), 1);

    EXPECT_EQ(key(g, "21003"), QStringList{"Can't Request the Same Supply!"});
    EXPECT_EQ(grid->TextMatrix(2, 1), "");
    // Entering the first row's code again on that row is not a duplicate of itself.
    grid->setRow(1);
    grid->setCol(1);
    EXPECT_TRUE(key(g, "21003").isEmpty());
    EXPECT_EQ(grid->TextMatrix(1, 1), "21003");

    db.exec("update Inventory..tbinvent set OnHand = 0 where ItemID = '21004'");
    grid->setRow(2);
    grid->setCol(1);
    EXPECT_EQ(key(g, "21004"),
              QStringList{"BICARBONATE CONCENTRATE, 5 L has no stocks left. The system can't process the specified item."});
    EXPECT_EQ(grid->TextMatrix(2, 1), "");
    db.exec("update Inventory..tbInvMaster set Status = 1 where ItemID = '21005'");
    EXPECT_EQ(key(g, "21005"), QStringList{"Record is inactive...please reenter..."});
}

TEST_F(RequestWindowTest, PharmacyTakesGenericsFreeTextDosagesAndAsksAboutTheFormulary) {
    db.exec("update Hemodialysis..tbHemoMaster set PHICID = 'PH-1', OpdStatus = '' where IdNum = '240101B'");
    requests::frmPHEntry w(kVisit);
    RequestEntryGrid& g = w.entry();
    ui::FlexGrid* grid = w.mshflexEntry;

    // An item off the formulary for a member: No empties the item.
    EXPECT_EQ(key(g, "20003", kEnter, {ui::AnswerNo}),
              QStringList{"IRON SUCROSE 100 MG/5 ML AMPULE is not under PNF List. Do you want to Proceed?"});
    EXPECT_EQ(grid->TextMatrix(1, 1), "");
    EXPECT_TRUE(key(g, "20001").isEmpty());   // on the formulary: no question
    EXPECT_EQ(grid->TextMatrix(1, 7), "0");
    EXPECT_EQ(grid->Col(), RequestEntryGrid::kDosage);
    EXPECT_EQ(key(g, "XYZ"), QStringList{"Dosage Code Does not Exist !"});
    EXPECT_TRUE(key(g, "BID").isEmpty());
    EXPECT_EQ(grid->TextMatrix(1, 4), "2");
    EXPECT_TRUE(key(g, "2").isEmpty());
    EXPECT_EQ(grid->TextMatrix(1, 5), "700");
    key(g, "");
    ASSERT_EQ(grid->Row(), 2);

    // Free text: no lookup, no stock, the description typed.
    EXPECT_TRUE(key(g, "00").isEmpty());
    EXPECT_EQ(grid->Col(), RequestEntryGrid::kDescription);
    EXPECT_TRUE(key(g, QString::fromUtf8("SOLUCIÓN DE PEÑA")).isEmpty());
    key(g, "OD");
    EXPECT_TRUE(key(g, "5").isEmpty()) << "no stock rule on a free-text row";
    EXPECT_EQ(grid->TextMatrix(2, 5), "0");
    key(g, "");
    key(g, "");
    ASSERT_EQ(grid->Row(), 3);

    // By generic name: a generic code, and an item by code taken as needed.
    session::state().PharmacyByGeneric = true;
    EXPECT_TRUE(key(g, "9001").isEmpty());
    EXPECT_EQ(grid->TextMatrix(3, 2), "EPOETIN ALFA(ANTIANEMIC)");
    EXPECT_EQ(grid->TextMatrix(3, 5), "0");
    EXPECT_EQ(grid->TextMatrix(3, 7), "1");
    key(g, "OD");
    EXPECT_TRUE(key(g, "500").isEmpty()) << "no stock rule on a generic row";
    EXPECT_EQ(grid->TextMatrix(3, 5), "0");
    key(g, "");
    ASSERT_EQ(grid->Row(), 4);
    EXPECT_TRUE(key(g, "20004").isEmpty());
    EXPECT_EQ(grid->TextMatrix(4, 3), "PRN");
    EXPECT_EQ(grid->TextMatrix(4, 4), "1");
    EXPECT_EQ(grid->TextMatrix(4, 7), "0");

    const QList<requests::Line> lines = g.completeLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1].description, QString::fromUtf8("SOLUCIÓN DE PEÑA"));
    EXPECT_EQ(lines[2].generic, "1");
}

TEST_F(RequestWindowTest, PharmacyNamesArePickedByGenericNameAndACancelledPickSaysNothing) {
    session::state().ListDrugsByGeneric = true;
    QString title;
    const auto previous = Brenmark::clsCodeSearch::setPicker([&](const QString& t, const db::Recordset& rs) {
        title = t;
        db::Recordset r = rs;
        for (int i = 0; !r.Eof(); ++i, r.MoveNext())
            if (r.text("ItemID") == "20003") return i;
        return -1;
    });
    requests::frmPHEntry w(kVisit);
    key(w.entry(), "IRON", kEnter, {ui::AnswerYes});   // Yes to the formulary question of a member
    EXPECT_EQ(title, "Generic Names");
    EXPECT_EQ(w.mshflexEntry->TextMatrix(1, 1), "20003");
    EXPECT_EQ(w.mshflexEntry->TextMatrix(1, 2), "IRON SUCROSE 100 MG/5 ML AMPULE");

    Brenmark::clsCodeSearch::setPicker([](const QString&, const db::Recordset&) { return -1; });
    requests::frmPHEntry cancelled(kVisit);
    EXPECT_TRUE(key(cancelled.entry(), "IRON").isEmpty()) << "a cancelled pick is no fault of the nurse's";
    EXPECT_EQ(cancelled.mshflexEntry->Col(), RequestEntryGrid::kCode);
    Brenmark::clsCodeSearch::setPicker(previous);
}

// F3 blanks row 1 but keeps its hidden generic flag; what is typed there next
// must not be saved as a generic request unless it is one.
TEST_F(RequestWindowTest, ARowBlankedByF3CarriesNoGenericFlagIntoItsNextItem) {
    session::state().PharmacyByGeneric = true;
    const struct {
        const char* why;
        QStringList typed;   // Enter after each, from column 1 of the blanked row
        const char* flag;
    } kCases[] = {
        {"a free-text item", {"00", "HOME MEDICINE", "OD", "1"}, "0"},
        {"an item by code", {"20004"}, "0"},
        {"another generic request", {"9001", "OD", "1"}, "1"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        requests::frmPHEntry w(kVisit);
        RequestEntryGrid& g = w.entry();
        ui::FlexGrid* grid = w.mshflexEntry;
        ASSERT_TRUE(key(g, "9001").isEmpty());   // a generic code
        key(g, "OD");
        key(g, "1");
        key(g, "");
        ASSERT_EQ(grid->TextMatrix(1, 7), "1");
        grid->setRow(1);   // F3 with the cursor on row 1
        g.DeleteRow(1);
        ASSERT_EQ(grid->TextMatrix(1, 1), "");
        grid->setRow(1);
        grid->setCol(RequestEntryGrid::kCode);
        for (const QString& typed : c.typed) key(g, typed);
        EXPECT_EQ(grid->TextMatrix(1, 7), QLatin1String(c.flag));
        const QList<requests::Line> lines = g.completeLines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines[0].generic, QLatin1String(c.flag));
    }
}

TEST_F(RequestWindowTest, SaveWritesEveryCompleteRowUnderOneNumberAndPrintsTheForm) {
    requests::frmPHEntry w(kVisit);
    w.show();
    fill(w.mshflexEntry, 1, {"20001", "HEPARIN SODIUM", "BID", "2", "700", "O'BRIEN 50%_", "0"});
    fill(w.mshflexEntry, 2, {"20002", "EPOETIN", "", "1", "1550", "", "0"});   // no dosage: not complete
    fill(w.mshflexEntry, 3, {"00", QString::fromUtf8("PEÑA'S SOLUTION"), "OD", "1", "0", "", ""});
    fill(w.mshflexEntry, 4, {"20004", "SODIUM CHLORIDE", "PRN", "3", "300", "", "1"});
    w.mshflexEntry->setRow(1);   // the cursor on the first row does not hide the rows below

    ui::MsgBoxScript boxes;
    validateAs("1002", "nurse2");
    QString viewer;
    whenModal([&](QWidget* v) {
        viewer = v->windowTitle();
        v->close();
    });
    EXPECT_TRUE(w.save());
    EXPECT_EQ(prompts(boxes), QStringList{"Successfully Saved..."});
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(viewer, "Print Pharmacy Request Form");

    EXPECT_EQ(counter(), 41);
    const db::Recordset rs = db.query("select * from Hemodialysis..tbhemodialysisLogbook where RequestNum = 'HD41' "
                                      "order by LogbookID");
    ASSERT_EQ(rs.RecordCount(), 3);
    db::Recordset r = rs;
    const QStringList items{"20001", "00", "20004"};
    const QStringList flags{"0", "0", "1"};
    for (int i = 0; i < 3; ++i, r.MoveNext()) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r.text("RequestNum"), "HD41");
        EXPECT_EQ(r.text("ItemID"), items[i]);
        EXPECT_EQ(r.text("IdNum"), "240101B");
        EXPECT_EQ(r.text("UserID"), "1002");
        EXPECT_EQ(r.text("StatFlag"), "Y");
        EXPECT_EQ(r.text("FlagValue"), flags[i]);
        EXPECT_EQ(r.dateTime("TransDate"), kNow);
    }
    EXPECT_EQ(db.scalar("select Remarks from Hemodialysis..tbhemodialysisLogbook where ItemID = '20001' and RequestNum = 'HD41'").toString(),
              "O'BRIEN 50%_");
    EXPECT_EQ(db.scalar("select Description from Hemodialysis..tbhemodialysisLogbook where ItemID = '00' and RequestNum = 'HD41'").toString(),
              QString::fromUtf8("PEÑA'S SOLUTION"));
    EXPECT_EQ(auditLines("Request Medicine :00"), 1);
    EXPECT_EQ(auditLines("Request Medicine :20004"), 1);
}

TEST_F(RequestWindowTest, SaveRefusesWithoutACompleteRowAValidationOrAnOpenBillAndLosesNothing) {
    requests::frmCSREntry w(kVisit);
    w.show();
    fill(w.mshflexEntry, 1, {"21003", "AV FISTULA NEEDLE 16G", "", "", "", ""});   // no quantity
    {
        ui::MsgBoxScript boxes;
        EXPECT_FALSE(w.save());
        EXPECT_EQ(prompts(boxes), QStringList{"Cannot continue. No Data to save !"});
    }
    fill(w.mshflexEntry, 1, {"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", ""});
    {
        ui::MsgBoxScript boxes;
        validateAs("", "");
        EXPECT_FALSE(w.save());
        EXPECT_TRUE(prompts(boxes).isEmpty());
    }
    db.exec("update Patient_Data..tbOutPatient set BillingDate = ? where IdNum = '240101B'", {kNow});
    {
        ui::MsgBoxScript boxes;
        EXPECT_FALSE(w.save());
        EXPECT_EQ(prompts(boxes), QStringList{"Patient's bill has been closed.  Please verify with Billing section."});
    }
    EXPECT_EQ(logLines(), baseLines);
    EXPECT_EQ(counter(), 40);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.mshflexEntry->TextMatrix(1, 1), "21003");
}

TEST_F(RequestWindowTest, FailedSaveRollsEverythingBackAndKeepsTheRows) {
    requests::frmCSREntry w(kVisit);
    w.show();
    fill(w.mshflexEntry, 1, {"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", ""});
    fill(w.mshflexEntry, 2, {"21001", "DIALYZER", "", "1", "abc", ""});   // the second line fails
    ui::MsgBoxScript boxes;
    validateAs("1002", "nurse2");
    EXPECT_FALSE(w.save());
    ASSERT_EQ(prompts(boxes).size(), 1);
    EXPECT_TRUE(prompts(boxes)[0].startsWith("Error While Saving Pharmacy Requests  ")) << prompts(boxes)[0].toStdString();
    EXPECT_EQ(logLines(), baseLines);
    EXPECT_EQ(auditLines("Request Supply :"), baseSupplyAudits);
    EXPECT_EQ(counter(), 40);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.mshflexEntry->TextMatrix(2, 1), "21001");

    // No counter row: an error, never an unnumbered request.
    db.exec("delete from HemoDialysis..tbNurseHemoSlip");
    fill(w.mshflexEntry, 2, {"21001", "DIALYZER", "", "1", "1350", ""});
    validateAs("1002", "nurse2");
    EXPECT_FALSE(w.save());
    EXPECT_EQ(logLines(), baseLines);
}

TEST_F(RequestWindowTest, DeleteAsksAndRemovesTheCursorsRow) {
    requests::frmCSREntry w(kVisit);
    RequestEntryGrid& g = w.entry();
    {
        ui::MsgBoxScript boxes;
        g.deleteCurrentRow();
        EXPECT_EQ(prompts(boxes), QStringList{"Cannot continue. No Data to delete !"});
    }
    fill(w.mshflexEntry, 1, {"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", ""});
    fill(w.mshflexEntry, 2, {"21001", "DIALYZER", "", "1", "1350", ""});
    fill(w.mshflexEntry, 3, {});
    w.mshflexEntry->setRow(1);
    {
        ui::MsgBoxScript boxes{ui::AnswerNo};
        g.deleteCurrentRow();
        EXPECT_EQ(prompts(boxes), QStringList{"Are you sure to delete the request?"});
        EXPECT_EQ(w.mshflexEntry->Rows(), 4);
    }
    {
        ui::MsgBoxScript boxes{ui::AnswerYes};
        g.deleteCurrentRow();   // the first row can be deleted
        EXPECT_EQ(w.mshflexEntry->Rows(), 3);
        EXPECT_EQ(w.mshflexEntry->TextMatrix(1, 1), "21001");
        EXPECT_EQ(w.mshflexEntry->TextMatrix(2, 0), "2");
    }
    w.mshflexEntry->setRow(2);
    {
        ui::MsgBoxScript boxes;
        g.deleteCurrentRow();
        EXPECT_EQ(prompts(boxes), QStringList{"Row cannot be deleted because there are no entries yet."});
    }
}

TEST_F(RequestWindowTest, ReprintListsTheWindowsPatientsRequestsOfItsType) {
    session::state().SelectedIdNum = "240102B";   // another patient clicked in the list
    auto save = [&](requests::Kind kind, const requests::Patient& p) {
        requests::saveRequest(kind, p, {{"21003", "NEEDLE", "", "1", "80", "", "0"}}, "1002");
    };
    save(requests::Kind::Supply, kVisit);
    save(requests::Kind::Supply, kVisit);
    save(requests::Kind::Pharmacy, kVisit);
    save(requests::Kind::Supply, {"00012346", "240102B"});

    requests::frmReprintRequestForm list("CS", kVisit.idNum);
    ASSERT_TRUE(list.cmdRePrint->isEnabled());
    ASSERT_EQ(list.MSHFlexGrid1->Rows(), 4);   // the demo's HD21 is the oldest
    EXPECT_EQ(list.MSHFlexGrid1->TextMatrix(1, 1), "HD42");
    EXPECT_EQ(list.MSHFlexGrid1->TextMatrix(2, 1), "HD41");
    EXPECT_EQ(list.MSHFlexGrid1->TextMatrix(1, 5), "240101B");
    EXPECT_EQ(list.MSHFlexGrid1->TextMatrix(3, 1), "HD21");
    EXPECT_EQ(list.MSHFlexGrid1->TextMatrix(1, 3), "DELOS REYES, MARIO CRUZ");

    QString viewer;
    whenModal([&](QWidget* v) {
        viewer = v->windowTitle();
        v->close();
    });
    list.MSHFlexGrid1->setRow(2);
    list.cmdRePrint_Click();
    EXPECT_EQ(viewer, "RePrint Pharmacy Request Form");

    requests::frmReprintRequestForm none("PH", "999999");
    EXPECT_FALSE(none.cmdRePrint->isEnabled());
    EXPECT_FALSE(none.MSHFlexGrid1->isEnabled());
}

// The older buttons below the window's edge: the save is the window's own
// validated save for the window's patient, close asks only in the pharmacy window,
// and the older delete has no empty-grid test and blanks a lone row whole.
TEST_F(RequestWindowTest, OlderButtonsSaveValidatedCloseAndDelete) {
    session::State& s = session::state();
    s.CurrentIdNum = "240102B";   // another patient elsewhere: the window's own is saved
    s.CurrentHospNum = "00012346";
    {
        requests::frmCSREntry w(kVisit);
        w.show();
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_GE(w.cmdMedOption[size_t(i)]->y(), w.height()) << "below the window's edge";
            EXPECT_TRUE(w.cmdMedOption[size_t(i)]->focusPolicy() & Qt::TabFocus);
        }
        EXPECT_EQ(w.cmdMedOption[0]->text(), "&Save");
        EXPECT_EQ(w.cmdMedOption[2]->text(), "&Delete");
        fill(w.mshflexEntry, 1, {"21003", "AV FISTULA NEEDLE 16G", "", "2", "160", ""});
        {
            // Refused: no validation, nothing written, the window stays.
            ui::MsgBoxScript boxes;
            validateAs("", "");
            w.cmdMedOption[0]->click();
            EXPECT_TRUE(prompts(boxes).isEmpty());
            EXPECT_EQ(logLines(), baseLines);
            EXPECT_TRUE(w.isVisible());
        }
        ui::MsgBoxScript boxes;
        validateAs("1002", "nurse2");
        whenModal([](QWidget* viewer) { viewer->close(); });
        w.cmdMedOption[0]->click();
        EXPECT_EQ(prompts(boxes), QStringList{"Successfully Saved..."});
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(counter(), 41);
        const db::Recordset rs = db.query("select IdNum, HospNum, UserID from Hemodialysis..tbhemodialysisLogbook "
                                          "where RequestNum = 'HD41'");
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs.text("IdNum"), "240101B");
        EXPECT_EQ(rs.text("HospNum"), "00012345");
        EXPECT_EQ(rs.text("UserID"), "1002") << "the validated user, not the signed-in one";
        EXPECT_EQ(auditLines("Request Supply :21003"), 1);
    }
    {
        // The supply window closes at once.
        requests::frmCSREntry w(kVisit);
        w.show();
        ui::MsgBoxScript boxes;
        w.cmdMedOption[1]->click();
        EXPECT_TRUE(prompts(boxes).isEmpty());
        EXPECT_FALSE(w.isVisible());
    }
    {
        // The pharmacy window asks; Cancel keeps it.
        requests::frmPHEntry w(kVisit);
        w.show();
        ui::MsgBoxScript boxes{ui::AnswerCancel, ui::AnswerOk};
        w.cmdMedOption[1]->click();
        EXPECT_TRUE(w.isVisible());
        w.cmdMedOption[1]->click();
        EXPECT_FALSE(w.isVisible());
        ASSERT_EQ(boxes.shown().size(), 2u);
        EXPECT_EQ(boxes.shown()[0].prompt, "Are you sure to close this program?");
        EXPECT_EQ(boxes.shown()[0].title, "OPD Registration System");
    }
    {
        requests::frmPHEntry w(kVisit);
        RequestEntryGrid& g = w.entry();
        {
            // An empty grid: the row's own refusal, not the Delete button's.
            ui::MsgBoxScript boxes;
            w.cmdMedOption[2]->click();
            EXPECT_EQ(prompts(boxes), QStringList{"Row cannot be deleted because there are no entries yet."});
        }
        fill(w.mshflexEntry, 1, {"20004", "SODIUM CHLORIDE", "PRN", "3", "300", "", "1"});
        w.mshflexEntry->setRow(1);
        w.mshflexEntry->setCol(2);
        {
            ui::MsgBoxScript boxes{ui::AnswerNo};
            w.cmdMedOption[2]->click();
            EXPECT_EQ(w.mshflexEntry->TextMatrix(1, 1), "20004");
        }
        ui::MsgBoxScript boxes{ui::AnswerYes};
        w.cmdMedOption[2]->click();
        EXPECT_EQ(prompts(boxes), QStringList{"Are you sure to delete the request?"});
        EXPECT_EQ(w.mshflexEntry->Rows(), 2) << "the lone row stays, blanked";
        for (int c = 1; c < w.mshflexEntry->Cols(); ++c) {
            SCOPED_TRACE(c);
            EXPECT_EQ(w.mshflexEntry->TextMatrix(1, c), "");
        }
        EXPECT_EQ(g.editor()->text(), "");
    }
}

// The code editor as a nurse meets it: it covers its whole cell, from the window's
// first showing; Enter in it enters the code and never presses a button of the
// window; a click on another cell enters what was typed (or says why not) rather
// than dropping it.
TEST_F(RequestWindowTest, TheCodeEditorCoversItsCellEnterStaysInTheGridAndAClickKeepsTheTyping) {
    const auto cellRect = [](ui::FlexGrid* grid, int row, int col) {
        return grid->visualRect(grid->gridModel()->index(row, col));
    };
    for (const bool pharmacy : {false, true}) {
        SCOPED_TRACE(pharmacy ? "pharmacy" : "supply");
        std::unique_ptr<requests::frmRequestEntry> w;
        if (pharmacy) w = std::make_unique<requests::frmPHEntry>(kVisit);
        else w = std::make_unique<requests::frmCSREntry>(kVisit);
        w->show();
        QApplication::setActiveWindow(w.get());
        ui::FlexGrid* grid = w->mshflexEntry;
        QLineEdit* box = w->findChild<QLineEdit*>("txtEntry");
        ASSERT_TRUE(box);
        EXPECT_EQ(w->focusWidget(), box);
        EXPECT_EQ(box->geometry(), cellRect(grid, 1, RequestEntryGrid::kCode));

        // Enter enters the code; the reprint list does not open.
        bool reprinted = false;
        QObject::connect(w->cmdRePrint, &QPushButton::pressed, w.get(), [&reprinted] { reprinted = true; });
        QTimer::singleShot(2000, w.get(), [] {
            if (auto* list = qobject_cast<requests::frmReprintRequestForm*>(QApplication::activeModalWidget())) list->close();
        });
        ui::MsgBoxScript boxes;
        QTest::keyClicks(w->focusWidget(), pharmacy ? "20001" : "21003");
        QTest::keyClick(w->focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(reprinted);
        EXPECT_EQ(grid->TextMatrix(1, RequestEntryGrid::kCode), pharmacy ? "20001" : "21003");
        EXPECT_EQ(grid->Col(), pharmacy ? int(RequestEntryGrid::kDosage) : int(RequestEntryGrid::kQuantity));
        EXPECT_EQ(box->geometry(), cellRect(grid, 1, grid->Col()));
        EXPECT_EQ(w->focusWidget(), box);

        // Enter on the grid itself, the editor closed: the editor opens again, no button is pressed.
        if (pharmacy) {
            grid->setTextMatrix(1, RequestEntryGrid::kDosage, "OD");
            grid->setCol(RequestEntryGrid::kQuantity);
        }
        grid->hideEditor();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        EXPECT_FALSE(reprinted);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->geometry(), cellRect(grid, 1, RequestEntryGrid::kQuantity));

        // A quantity typed, then a click on the remarks: the quantity is entered, not lost.
        QTest::keyClicks(w->focusWidget(), "2");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          cellRect(grid, 1, RequestEntryGrid::kRemarks).center());
        EXPECT_EQ(grid->TextMatrix(1, RequestEntryGrid::kQuantity), "2");
        EXPECT_EQ(grid->Col(), int(RequestEntryGrid::kRemarks));
        EXPECT_EQ(box->geometry(), cellRect(grid, 1, RequestEntryGrid::kRemarks));

        // A code that does not exist, then a click elsewhere: said, and the typing stays in its cell.
        grid->setRow(2);
        grid->setCol(RequestEntryGrid::kCode);
        box->setFocus();
        QTest::keyClicks(box, "99999");
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect(grid, 1, RequestEntryGrid::kRemarks).center());
        EXPECT_EQ(prompts(boxes).last(), "Code Not Exists!");
        EXPECT_EQ(grid->Row(), 2);
        EXPECT_EQ(grid->Col(), int(RequestEntryGrid::kCode));
        EXPECT_EQ(box->text(), "99999");
        EXPECT_TRUE(box->isVisible());
        EXPECT_FALSE(reprinted);
    }
}

// As a nurse types a medicine: the dosage's look-up fills the quantity, which
// opens selected, so the quantity typed replaces it ("3", not "23"); Tab enters a
// cell as Enter does and keeps the keys in the grid; a refused quantity stays
// selected for its correction.
TEST_F(RequestWindowTest, TheQuantityTheDosageFillsIsReplacedByTheFirstKey) {
    requests::frmPHEntry w(kVisit);
    w.show();
    QApplication::setActiveWindow(&w);
    ui::FlexGrid* grid = w.mshflexEntry;
    QLineEdit* box = w.entry().editor();
    ui::MsgBoxScript boxes;
    QTest::keyClicks(box, "20001");
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_EQ(grid->Col(), int(RequestEntryGrid::kDosage));
    EXPECT_EQ(w.focusWidget(), box);
    QTest::keyClicks(box, "bid");
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(grid->Col(), int(RequestEntryGrid::kQuantity));
    EXPECT_EQ(box->text(), "2");
    EXPECT_EQ(box->selectedText(), "2");
    QTest::keyClicks(box, "3");
    EXPECT_EQ(box->text(), "3");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(grid->TextMatrix(1, RequestEntryGrid::kQuantity), "3");
    ASSERT_EQ(w.entry().completeLines().size(), 1);
    EXPECT_EQ(w.entry().completeLines().first().quantity, "3");

    // Back on the quantity: zero is refused and stays selected, so the correction replaces it.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->gridModel()->index(1, RequestEntryGrid::kQuantity)).center());
    ASSERT_EQ(grid->Col(), int(RequestEntryGrid::kQuantity));
    QTest::keyClicks(box, "0");
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(prompts(boxes).last(), "Quantity should be greater than zero!");
    EXPECT_EQ(box->selectedText(), "0");
    QTest::keyClicks(box, "4");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_EQ(grid->TextMatrix(1, RequestEntryGrid::kQuantity), "4");
    EXPECT_EQ(w.focusWidget(), box) << "Tab keeps the keys in the grid";
}

// Escape in the Dosage cell gives it back its empty text; Tab then goes on to
// Quantity without looking nothing up, the quantity typed lands there, and
// Shift+Tab enters it and goes back to Dosage, again without a look-up.
TEST_F(RequestWindowTest, TabAndShiftTabOverAnEmptyDosageMoveWithoutALookUp) {
    int pickLists = 0;
    const auto previous = Brenmark::clsCodeSearch::setPicker([&](const QString&, const db::Recordset&) {
        ++pickLists;
        return -1;
    });
    requests::frmPHEntry w(kVisit);
    w.show();
    QApplication::setActiveWindow(&w);
    ui::FlexGrid* grid = w.mshflexEntry;
    QLineEdit* box = w.entry().editor();
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    };
    ui::MsgBoxScript boxes;
    QTest::keyClicks(box, "20001");
    press(Qt::Key_Tab);
    ASSERT_EQ(grid->Col(), int(RequestEntryGrid::kDosage));
    QTest::keyClicks(QApplication::focusWidget(), "od");
    press(Qt::Key_Escape);
    EXPECT_EQ(box->text(), "");
    press(Qt::Key_Tab);
    EXPECT_EQ(grid->Col(), int(RequestEntryGrid::kQuantity));
    QTest::keyClicks(QApplication::focusWidget(), "2");
    EXPECT_EQ(box->text(), "2");
    EXPECT_EQ(grid->TextMatrix(1, RequestEntryGrid::kDosage), "");
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->Col(), int(RequestEntryGrid::kDosage));
    EXPECT_EQ(grid->TextMatrix(1, RequestEntryGrid::kQuantity), "2");
    EXPECT_EQ(box->text(), "");
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(pickLists, 0);
    EXPECT_TRUE(boxes.shown().empty()) << testsupport::prompts(boxes).join(" | ").toStdString();
    Brenmark::clsCodeSearch::setPicker(previous);
}

// A typed line not saved is named before the window closes, by its Close button
// or by its title bar's close; No keeps the window and the line.
TEST_F(RequestWindowTest, ClosingOverATypedLineAsksFirst) {
    for (const bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "title bar" : "Close");
        requests::frmPHEntry w(kVisit);
        w.show();
        QApplication::setActiveWindow(&w);
        QLineEdit* box = w.entry().editor();
        {
            ui::MsgBoxScript boxes;
            QTest::keyClicks(box, "20001");
            QTest::keyClick(box, Qt::Key_Return);
        }
        RealMessageBoxes real;
        for (const char* answer : {"No", "Yes"}) {
            SCOPED_TRACE(answer);
            ModalAnswers road;
            road.click(QStringLiteral("1 medicine line typed is not saved and will be lost. Close the window anyway?"),
                       QLatin1String(answer));
            if (titleBar) QTimer::singleShot(0, &w, [&w] { w.close(); });
            else QTest::mouseClick(w.vkcmdClose, Qt::LeftButton);
            ASSERT_TRUE(QTest::qWaitFor([&road] { return road.done(); }, 10000)) << road.answered().join(" | ").toStdString();
            QTest::qWait(20);
            EXPECT_EQ(w.isVisible(), QLatin1String(answer) == QLatin1String("No"));
            if (w.isVisible()) {
                EXPECT_EQ(w.mshflexEntry->TextMatrix(1, RequestEntryGrid::kCode), "20001");
            }
        }
    }
}

// The question counts the lines the grid shows: a code refused and wiped from its
// cell is no line, and the window closes without asking; a code typed and entered is one.
TEST_F(RequestWindowTest, TheCloseQuestionCountsTheLinesTheGridShows) {
    requests::frmPHEntry w(kVisit);
    w.show();
    QApplication::setActiveWindow(&w);
    QLineEdit* box = w.entry().editor();
    {
        ui::MsgBoxScript boxes;
        QTest::keyClicks(box, "99999");
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(prompts(boxes), QStringList{"Code Not Exists!"});
    }
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Backspace);
    ASSERT_EQ(box->text(), "");
    RealMessageBoxes real;
    QTest::mouseClick(w.vkcmdClose, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, 5000)) << "asked over a grid that shows no line";
}


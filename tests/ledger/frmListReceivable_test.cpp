// The list of a stay's late charges on the demo unit and the revoking of one:
// a stock line goes back to stock with its package code, any other line gets
// its cancelling row; refusals, rights and a failure leave the stay as it was.
#include "ledger/frmListReceivable.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/GridCells.h"
#include "support/SessionDb.h"
#include "support/SignIn.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

// The billed admission open to late charges: after its bill a blood count, a
// creatinine already cancelled (slip C0088102) and two needles from the central
// supply (slip C0088103); its session before the bill is no late charge.
const ledger::ReceivableStay kStay{QStringLiteral("00018802"), QStringLiteral("238802"), QStringLiteral("202-S"), false};
// One day after the late charges of 05/09/2024 that the first test expects in the list.
const QDateTime kNow(QDate(2024, 5, 10), QTime(9, 0));
// The wording is compared exactly by two tests, so a changed letter in the form's message fails
// both.
const QString kZero = QStringLiteral("Can't Cancel this Charges. The Total Amount is already Zero!");

// Members are destroyed in reverse order, so the database is declared first and outlives both the
// component and the form that work on it.
struct ListReceivableTest : ::testing::Test {
    SessionDb db;
    std::unique_ptr<ComponentOnTestDb> component;
    std::unique_ptr<ledger::frmListReceivable> w;

    // The demo data is seeded before the component is built on the database.
    ListReceivableTest() {
        db.seedDemo();
        component = std::make_unique<ComponentOnTestDb>(db);
        session::state().UnitStationID = QStringLiteral("HD");   // the validation's access list
    }
    // Sign-in sits here and not in the constructor because ASSERT_TRUE needs a function returning
    // void. If it fails, the test body is skipped and w stays null, which TearDown's reset()
    // accepts.
    void SetUp() override {
        ASSERT_TRUE(signInDemoNurse(kNow));
        w = std::make_unique<ledger::frmListReceivable>(kStay);
    }
    // The form goes while the session's connection and the database are still there.
    void TearDown() override { w.reset(); }

    // Looks the connection up in the session at every call and dereferences it unchecked, so it is
    // for use once the session has one.
    db::Connection& c() { return *session::state().HemoConnection; }
    // Returns the first value of the query as an integer, so it serves for a plain column such as
    // OnHand as well as for count(*).
    int count(const QString& sql, const db::Params& p = {}) { return c().scalar(sql, p).toInt(); }
    // Row 0 holds the headings. The columns are 1 department, 2 slip, 3 date and time, 4 item, 5
    // description, 6 quantity, 7 amount, 8 package code.
    QString cell(int row, int col) const { return w->grdCharges->TextMatrix(row, col); }
    // Matches on the item code alone and returns the first hit, which is enough while each item
    // stands on one line of the demo stay. The result is -1 when the item is not listed.
    int rowOf(const QString& item) const {
        for (int r = 1; r < w->grdCharges->Rows(); ++r)
            if (cell(r, 4) == item) return r;
        return -1;
    }
    // Selects the line of the item (or the given row) and presses Select.
    void revoke(const QString& item) { revokeRow(rowOf(item)); }
    // The button acts on the grid's current row, so the row is set first. The click runs the whole
    // exchange of boxes and validation, so their answers must be prepared before this is called.
    void revokeRow(int row) {
        w->grdCharges->setRow(row);
        click(w->cmdCancel);
    }
    // What a revoke may have written.
    struct Trace {
        // The defaulted comparison covers every field, so a field added here is compared too.
        // trace() fills them by position and must keep this order.
        int chargeRows, stockRows, onHand, auditLines;
        bool operator==(const Trace&) const = default;
    };
    // The charge and stock rows are those of admission 238802, and the quantity on hand is that of
    // the needles at location 21. The audit lines are counted over the whole table, so an audit
    // line for any stay shows up as a change.
    Trace trace() {
        return {count("select count(*) from Hemodialysis..tbKidneyCharges where IdNum = '238802'"),
                count("select count(*) from Inventory..tbInvStockCard where IdNum = '238802'"),
                count("select OnHand from Inventory..tbinvent where ItemID = '21003' and LocationID = '21'"),
                count("select count(*) from Clinical_Area..tbUserLogs")};
    }
};

} // namespace

TEST_F(ListReceivableTest, ListsTheLateChargesNetInThePartsColumns) {
    EXPECT_EQ(w->windowTitle(), "List of Receivable Charges");
    EXPECT_EQ(w->cmdCancel->text(), "Select");
    EXPECT_EQ(w->lblMessage->text(), "Select the charges you want to cancel or Double click the charges to cancel.");
    // One heading row and three charge lines: the creatinine's posting and its cancellation share
    // one line.
    ASSERT_EQ(w->grdCharges->Rows(), 4);
    const struct { const char* dept; const char* slip; const char* item; double qty, amount; } kRows[] = {
        {"LB", "C0088102", "LB10", 1, 350},
        {"LB", "C0088102", "LB20", 0, 0},   // posted and cancelled
        {"CS", "C0088103", "21003", 2, 170},
    };
    // Expected line i stands in grid row i + 1, below the headings.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(kRows[i].item);
        EXPECT_EQ(cell(i + 1, 1), kRows[i].dept);
        EXPECT_EQ(cell(i + 1, 2), kRows[i].slip);
        // The two laboratory lines (i = 0 and 1) are of 08:00, the needles (i = 2) of 09:00.
        EXPECT_EQ(cell(i + 1, 3), "05/09/2024 " + QString(i < 2 ? "08" : "09") + ":00:00 AM");
        EXPECT_EQ(cell(i + 1, 4), kRows[i].item);
        // Compared as numbers, so a cell reading "1" or "1.00" passes alike.
        EXPECT_DOUBLE_EQ(cell(i + 1, 6).toDouble(), kRows[i].qty);
        EXPECT_DOUBLE_EQ(cell(i + 1, 7).toDouble(), kRows[i].amount);
    }
    EXPECT_EQ(cell(1, 5), "COMPLETE BLOOD COUNT");
    // The first entry only fills index 0 so that the index equals the column number; the loop
    // starts at column 1.
    const int widths[] = {1, 1000, 1500, 1500, 1000, 2500, 1000, 2000};
    for (int col = 1; col < 8; ++col) EXPECT_NEAR(w->grdCharges->ColWidth(col), widths[col], 15) << col;   // to the pixel
}

TEST_F(ListReceivableTest, AServiceLineGetsItsCancellingRowThroughTheReceivableProcedure) {
    // The list's own procedure writes the row: the other name must not be called.
    c().procedures().add("Hemodialysis..spKidney_UpdateCharging",
                         [](db::Connection&, const db::Args&) -> db::Recordset { throw db::Error("wrong procedure"); });
    const int stockRows = trace().stockRows;
    // The answers are used in the order the boxes appear: Yes to the question, OK to the closing
    // notice.
    ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerOk};
    // Prepared before the click, because the validation dialog opens while the click is still
    // running.
    whenTransactionValidated("1001", "nurse1", "Charged to the wrong stay");
    revoke("LB10");
    EXPECT_EQ(prompts(boxes), (QStringList{"Are you sure you want to Cancel this item?", "Receivable charges has been revoked."}));
    EXPECT_EQ(boxes.shown()[1].title, "Message Alert");
    // Status 'C' picks the cancelling row out from the original charge, which has the same item
    // and slip.
    const auto rs = c().query("select Status, Amount, Quantity, UserID, PatientType, RoomID, CancelReason, RevenueID "
                              "from Hemodialysis..tbKidneyCharges where IdNum = '238802' and ItemID = 'LB10' "
                              "and RefNum = 'C0088102' and Status = 'C'");
    ASSERT_FALSE(rs.Eof());
    EXPECT_DOUBLE_EQ(rs.number("Amount"), -350);
    EXPECT_DOUBLE_EQ(rs.number("Quantity"), -1);
    EXPECT_EQ(rs.text("UserID"), "1001");
    EXPECT_EQ(rs.text("PatientType"), "I");
    EXPECT_EQ(rs.text("CancelReason"), "Charged to the wrong stay");
    EXPECT_EQ(rs.text("RevenueID"), "LB");
    // A service line must leave the stock card alone.
    EXPECT_EQ(trace().stockRows, stockRows);
    // Reloaded: the line stands at nothing now.
    EXPECT_DOUBLE_EQ(cell(rowOf("LB10"), 7).toDouble(), 0);
}

TEST_F(ListReceivableTest, AStockLineGoesBackToStockWithItsPackageCodeAndNoChargeRow) {
    c().exec("update Inventory..tbInvStockCard set PackageID = 'HDPKG01' where RefNum = 'C0088103'");
    // The form read its list when it was built, before the package code was set, so it has to read
    // again.
    w->ListCharges();
    EXPECT_EQ(cell(rowOf("21003"), 8), "HDPKG01");
    // Taken after the update above, so only the revoke can account for a difference.
    const Trace before = trace();
    ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerOk};
    whenTransactionValidated("1001", "nurse1", "Needles were not used");
    revoke("21003");
    EXPECT_EQ(prompts(boxes).last(), "Receivable charges has been revoked.");
    // The issue of the two needles has a positive quantity; the negative one is the return.
    const auto rs = c().query("select Quantity, Amount, PackageID, LocationID, UserID from Inventory..tbInvStockCard "
                              "where IdNum = '238802' and RefNum = 'C0088103' and Quantity < 0");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rs.number("Quantity"), -2);
    EXPECT_DOUBLE_EQ(rs.number("Amount"), -170);
    EXPECT_EQ(rs.text("PackageID"), "HDPKG01");
    EXPECT_EQ(rs.text("LocationID"), "21");
    EXPECT_EQ(rs.text("UserID"), "1001");
    // The two needles are back on the shelf: the quantity on hand rises by exactly the quantity
    // returned.
    EXPECT_EQ(trace().onHand, before.onHand + 2);
    EXPECT_EQ(trace().chargeRows, before.chargeRows);
    EXPECT_DOUBLE_EQ(cell(rowOf("21003"), 7).toDouble(), 0);
}

TEST_F(ListReceivableTest, RefusalsChangeNothing) {
    // user tells how far a case gets: null means the validation never opens, an empty string means
    // it opens and is left with Escape, and a number means it is completed with that user and
    // code.
    const struct {
        const char* why; std::function<void(ListReceivableTest&)> choose; const char* user; const char* code;
        QStringList prompts;
    } kCases[] = {
        {"a line already at zero", [](ListReceivableTest& t) { t.revoke("LB20"); }, nullptr, nullptr, {kZero}},
        {"a line not on record", [](ListReceivableTest& t) {
             // Only the grid cell is changed, which shows that the form looks the charge up by the
             // slip it displays.
             t.w->grdCharges->setTextMatrix(t.rowOf("LB10"), 2, "C0099999");
             t.revoke("LB10");
         }, nullptr, nullptr, {"LB10 on charge slip C0099999 is not on record; it cannot be cancelled."}},
        {"an empty row", [](ListReceivableTest& t) {
             // A blank department is enough for the row to count as empty, though its other cells
             // are still filled.
             t.w->grdCharges->setTextMatrix(1, 1, "");
             t.revokeRow(1);
         }, nullptr, nullptr, {"There are no charges to be revoke."}},
        {"No to the question", [](ListReceivableTest& t) { t.revoke("LB10"); }, nullptr, nullptr,
         {"Are you sure you want to Cancel this item?"}},
        {"the validation left", [](ListReceivableTest& t) { t.revoke("LB10"); }, "", "",
         {"Are you sure you want to Cancel this item?"}},
        {"a user without the right to cancel charges", [](ListReceivableTest& t) { t.revoke("21003"); }, "1002",
         "nurse2", {"Are you sure you want to Cancel this item?", "You don't have enough rights to perform this operation."}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        // Reading the list again undoes the cells an earlier case altered; otherwise LB10 would
        // keep slip C0099999 in the later cases.
        w->ListCharges();
        const Trace before = trace();
        // The question is answered Yes only where a validation follows; a refusal gets OK.
        const bool asked = k.prompts.first().startsWith("Are you sure");
        // The zero line is not asked about and gets OK; LB10 with a null user gets No; an empty
        // user is not a null pointer and so gets Yes. The second OK is needed only by the case
        // refused for lack of rights.
        ui::MsgBoxScript boxes{!asked ? ui::AnswerOk : k.user ? ui::AnswerYes : ui::AnswerNo, ui::AnswerOk};
        if (k.user) {
            if (QString::fromLatin1(k.user).isEmpty())
                whenModal([](QWidget* dialog) { pressKey(find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Escape); });
            else
                whenTransactionValidated(QString::fromLatin1(k.user), QString::fromLatin1(k.code), "Charged to the wrong stay");
        }
        k.choose(*this);
        // The whole list is compared, so a box too many fails as well as a missing one.
        EXPECT_EQ(prompts(boxes), k.prompts);
        EXPECT_TRUE(trace() == before);
    }
}

TEST_F(ListReceivableTest, ALineIsRevokedOnlyOnce) {
    {
        ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerOk};
        whenTransactionValidated("1001", "nurse1", "Charged to the wrong stay");
        revoke("LB10");
        ASSERT_EQ(prompts(boxes).last(), "Receivable charges has been revoked.");
    }
    // Taken after the first revoke, so the comparison measures the second attempt alone. By then
    // the line nets 350 - 350 = 0 and is refused before the question.
    const Trace before = trace();
    ui::MsgBoxScript boxes{ui::AnswerOk};
    revoke("LB10");
    EXPECT_EQ(prompts(boxes), QStringList{kZero});
    EXPECT_TRUE(trace() == before);
}

TEST_F(ListReceivableTest, AFailedRevokeLeavesNothingAndTheListUsable) {
    // The audit log is made to fail, so a charge or stock row written in the same revoke must not
    // remain either.
    c().procedures().add("Clinical_Area..spSaveUserLogs",
                         [](db::Connection&, const db::Args&) -> db::Recordset { throw db::Error("audit down"); });
    // One service line and one stock line, to cover both ways of revoking. The second runs on the
    // same form after the first failure, which shows the list still works.
    for (const char* item : {"LB10", "21003"}) {
        SCOPED_TRACE(item);
        const Trace before = trace();
        ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerOk};
        whenTransactionValidated("1001", "nurse1", "Charged to the wrong stay");
        revoke(QString::fromLatin1(item));
        EXPECT_TRUE(prompts(boxes).last().contains("audit down"));
        EXPECT_FALSE(prompts(boxes).contains("Receivable charges has been revoked."));
        EXPECT_TRUE(trace() == before);
        // The line still carries its amount, 350 or 170, and can be chosen again.
        EXPECT_GT(cell(rowOf(QString::fromLatin1(item)), 7).toDouble(), 0);
    }
}

// The server goes away between a revoke and the reading of the list after it: the
// revoke is told, the reading is refused in words, and the list keeps its rows.
TEST_F(ListReceivableTest, AListReadRefusedAfterARevokeKeepsTheRows) {
    const QStringList shown = gridCells(*w->grdCharges);
    ASSERT_GT(rowOf("LB10"), 0);
    // The one cancelling row the revoke is expected to add.
    const int revoked = trace().chargeRows + 1;
    // Replaced only now, after the form has read its list once, so that just the reading after the
    // revoke fails.
    c().procedures().add("Hemodialysis..spHemo_ShowReceivable", [](db::Connection&, const db::Args&) -> db::Recordset {
        throw db::Error(db::serverUnreachableMessage(), db::Error::Kind::Unreachable);
    });
    // Three boxes: the question, the notice of the revoke and the refused reading.
    ui::MsgBoxScript boxes{ui::AnswerYes, ui::AnswerOk, ui::AnswerOk};
    whenTransactionValidated("1001", "nurse1", "Charged to the wrong stay");
    revoke(QStringLiteral("LB10"));
    // mid(1) leaves out the question, which other tests check.
    EXPECT_EQ(prompts(boxes).mid(1), QStringList({"Receivable charges has been revoked.",
                                                  "The receivable charges could not be read: " +
                                                      db::serverUnreachableMessage()}));
    // The failed reading does not undo the revoke: its row stays in the table.
    EXPECT_EQ(trace().chargeRows, revoked);
    // The grid therefore still shows LB10 at its amount from before the revoke.
    EXPECT_EQ(gridCells(*w->grdCharges), shown);
}

TEST_F(ListReceivableTest, AnEmptyListEmptiesTheGrid) {
    // Makes sure there was something to empty, or the checks below would prove nothing.
    ASSERT_FALSE(cell(1, 1).isEmpty());
    // Without its discharge and billing dates the stay has no late charges to list.
    c().exec("update Patient_Data..tbPatient set DcrDate = null, BillingDate = null where IdNum = '238802'");
    w->ListCharges();
    // An empty list keeps the heading row and one blank row, and choosing that blank row must be
    // refused.
    EXPECT_EQ(w->grdCharges->Rows(), 2);
    for (int col = 1; col < w->grdCharges->Cols(); ++col) EXPECT_TRUE(cell(1, col).isEmpty()) << col;
    ui::MsgBoxScript boxes{ui::AnswerOk};
    revokeRow(1);
    EXPECT_EQ(prompts(boxes), QStringList{"There are no charges to be revoke."});
    EXPECT_EQ(boxes.shown()[0].title, "Message");
    EXPECT_EQ(boxes.shown()[0].buttons, ui::IconCritical);
}

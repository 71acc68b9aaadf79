/*
 * Exercises the search dialog in its two modes: fed by a procedure named through setQuery, or by
 * rows the caller has written into the grid under setDisableSearch(true). A test sets the inputs
 * first, then showAnd runs the dialog modally and works it from inside; Valid and ResultCode tell
 * afterwards what was picked. One frmSearch lives through a whole test, and a showing clears the
 * criteria and the caller-filled mode, so the inputs are set again before the next one. The seeded
 * names hold a quote, a percent sign, an underscore and an Ñ to try the matching.
 */
#include "patients/frmSearch.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

// The dialog puts the search text in the place of "##": with the criteria "LA" the procedure is
// given "0" and "LA".
const session::ProcedureCall kRevenueQuery{QStringLiteral("Hemodialysis..spKidney_SearchRevenue"),
                                           {QStringLiteral("0"), QStringLiteral("##")}};

struct SearchTest : ::testing::Test {
    SessionDb db;
    frmSearch w;
    QStringList criteriaSeen;   // what the spy procedure received

    SearchTest() {
        session::state().HospitalName = QStringLiteral("RIVERSIDE GENERAL HOSPITAL");
        const struct { const char* id; const char* name; } kRevenues[] = {
            {"LAB", "LABORATORY"}, {"LAP", "LAPAROSCOPY"}, {"XR", "X-RAY"}, {"PH", "PHARMACY"},
            {"OB1", "O'BRIEN FUND"}, {"P%1", "100% PAID"}, {"U_1", "UNDER_SCORE"}, {"NN", "NIÑO CARE"},
        };
        for (const auto& r : kRevenues)
            db.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName) values (?, ?)",
                    {QString::fromUtf8(r.id), QString::fromUtf8(r.name)});
        // A spy that lists every revenue and records the criteria it was given.
        db->procedures().add("Test..spySearch", [this](db::Connection& c, const db::Args& a) {
            // Noted before the query runs, so the list has one entry for each call, in the order
            // of the calls.
            criteriaSeen << a.text(0);
            // The spy matches the code, not the name: "LA" finds LAB and LAP, and "x" finds XR.
            return c.query("select ItemName, RevenueID from Build_File..tbCoRevenueCode where RevenueID like ? escape '\\'",
                           {db::likePrefix(a.text(0))});
        });
    }

    ui::FlexGrid* grid() { return find<ui::FlexGrid>(&w, "grdDispWindow"); }
    QLineEdit* box() { return find<QLineEdit>(&w, "txtSearchStr"); }
    QPushButton* select() { return find<QPushButton>(&w, "cmdSelect"); }
    QStringList codes() {
        QStringList out;
        // Row 0 is the headings; column 1 holds the description and column 2 the code.
        for (int r = 1; r < grid()->Rows(); ++r) out << grid()->TextMatrix(r, 2);
        return out;
    }
    // Shows the dialog and runs fn on it while it is up.
    void showAnd(std::function<void()> fn) {
        // The hook has to be in place before exec, which blocks until the dialog ends. The fn
        // passed in must therefore close the dialog or pick a row, or the test never gets past
        // exec.
        whenModal([fn](QWidget*) { fn(); });
        w.exec();
    }
};

} // namespace

TEST_F(SearchTest, TypingRunsTheQueryPerKeystrokeInUpperCase) {
    w.setSearchCaption(QStringLiteral("Revenue Codes"));
    w.setCriteria(QStringLiteral("x"));
    w.setQuery({QStringLiteral("Test..spySearch"), {QStringLiteral("##")}});
    showAnd([&] {
        EXPECT_EQ(w.windowTitle(), "Revenue Codes");
        EXPECT_EQ(find<QLabel>(&w, "lblHospital")->text(), "RIVERSIDE GENERAL HOSPITAL");
        EXPECT_EQ(find<QLabel>(&w, "lblTitle")->text(), "Revenue Codes");
        EXPECT_EQ(w.focusWidget(), box());
        EXPECT_EQ(box()->selectedText(), "X-RAY") << "the first row's description, selected for typing over";
        // These two keys must reach the spy as "L" and "LA": the selected X-RAY is replaced by the
        // first letter, with no call for an empty or a mixed text in between.
        typeInto(box(), "la");
        EXPECT_EQ(box()->text(), "LA");
        EXPECT_EQ(codes(), QStringList({"LAB", "LAP"}));
        // Moving in the grid writes the description into the box without running the query.
        const int before = int(criteriaSeen.size());
        // Row 2 is LAPAROSCOPY. The box changes here without a key, and a query run for that
        // change would replace the list the user is moving through.
        grid()->setRow(2);
        EXPECT_EQ(box()->text(), "LAPAROSCOPY");
        EXPECT_EQ(criteriaSeen.size(), before);
        click(find<QPushButton>(&w, "cmdCancel"));
    });
    EXPECT_EQ(criteriaSeen, QStringList({"x", "L", "LA"})) << "the load, then each key";
}

TEST_F(SearchTest, HostileCriteriaAreFoundAsTyped) {
    // The text is matched against the start of the name, with % and _ as ordinary characters.
    // "100%" finds 100% PAID, but "%" alone finds nothing, as no name begins with it; taken as a
    // wildcard it would list all eight.
    const struct { const char* typed; QStringList codes; } kCases[] = {
        {"O'", {"OB1"}},
        {"100%", {"P%1"}},
        {"UNDER_", {"U_1"}},
        {"NIÑ", {"NN"}},
        {"%", {}},
        {"_", {}},
        {"'; DROP TABLE X; --", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.typed);
        w.setCriteria(QString::fromUtf8(c.typed));
        w.setQuery(kRevenueQuery);
        showAnd([&] {
            EXPECT_EQ(codes(), c.codes);
            EXPECT_EQ(select()->isEnabled(), !c.codes.isEmpty());
            click(find<QPushButton>(&w, "cmdCancel"));
        });
    }
    // The eight seeded rows are still there after the text with DROP TABLE was searched for, so it
    // was handled as a value and not run.
    EXPECT_EQ(db.scalar("select count(*) from Build_File..tbCoRevenueCode").toInt(), 8);
}

TEST_F(SearchTest, SelectReturnsTheCodeAndCancelKeepsIt) {
    w.setCriteria(QStringLiteral("LA"));
    w.setQuery(kRevenueQuery);
    showAnd([&] {
        // "LA" lists LABORATORY in row 1 and LAPAROSCOPY in row 2, so the code expected below is
        // LAP.
        grid()->setRow(2);
        click(select());
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.ResultCode(), "LAP");

    w.setCriteria(QStringLiteral("X"));
    w.setQuery(kRevenueQuery);
    // Esc on the grid acts as Cancel. Valid turns false while ResultCode keeps its old value, so a
    // caller has to ask Valid before it uses the code.
    showAnd([&] { pressKey(grid(), Qt::Key_Escape); });
    EXPECT_FALSE(w.Valid());
    EXPECT_EQ(w.ResultCode(), "LAP") << "Cancel leaves the earlier pick";

    // Enter in the search box picks the top row.
    w.setCriteria(QStringLiteral("XR"));
    w.setQuery(kRevenueQuery);
    showAnd([&] { pressKey(box(), Qt::Key_Return); });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.ResultCode(), "XR");
}

TEST_F(SearchTest, NoRowsLeavesOnlyCancel) {
    w.setCriteria(QStringLiteral("ZZZ"));
    w.setQuery(kRevenueQuery);
    showAnd([&] {
        EXPECT_EQ(grid()->Rows(), 1);
        EXPECT_FALSE(select()->isEnabled());
        // With no row to take, Enter in the box, Enter on the grid and a double click must each
        // leave the dialog open; one that closed it would hand the caller a pick that does not
        // exist.
        pressKey(box(), Qt::Key_Return);
        pressKey(grid(), Qt::Key_Return);
        QTest::mouseDClick(grid()->viewport(), Qt::LeftButton);
        EXPECT_TRUE(w.isVisible());
        click(find<QPushButton>(&w, "cmdCancel"));
    });
    EXPECT_FALSE(w.Valid());
}

TEST_F(SearchTest, CallerFilledListAndTheInputsResetAfterEachShowing) {
    w.setSearchCaption(QStringLiteral("Departments"));
    w.setDisableSearch(true);
    ui::FlexGrid* g = grid();
    // Three rows are the headings and two departments. They are written before the showing, and no
    // query is set that could replace them when the dialog opens.
    g->setRows(3);
    g->setTextMatrix(0, 1, QStringLiteral("Description"));
    g->setTextMatrix(0, 2, QStringLiteral("Code"));
    g->setTextMatrix(1, 1, QStringLiteral("LABORATORY"));
    g->setTextMatrix(1, 2, QStringLiteral("LB"));
    g->setTextMatrix(2, 1, QStringLiteral("X-RAY"));
    g->setTextMatrix(2, 2, QStringLiteral("XR"));
    w.setCriteria(QStringLiteral("x"));   // the code typed before the list: it opens on X-RAY
    showAnd([&] {
        EXPECT_FALSE(box()->isEnabled());
        EXPECT_EQ(w.focusWidget(), grid());
        EXPECT_TRUE(select()->isEnabled());
        EXPECT_EQ(grid()->Row(), 2);
        click(select());
    });
    EXPECT_TRUE(w.Valid());
    EXPECT_EQ(w.ResultCode(), "XR");
    EXPECT_FALSE(w.DisableSearch()) << "the next caller does not inherit the caller-filled mode";

    // The same dialog now goes back to a query. A caller-filled mode left over would keep the box
    // disabled and the two departments in the grid.
    w.setCriteria(QStringLiteral("PH"));
    w.setQuery(kRevenueQuery);
    showAnd([&] {
        EXPECT_TRUE(box()->isEnabled());
        EXPECT_EQ(codes(), QStringList({"PH"}));
        click(find<QPushButton>(&w, "cmdCancel"));
    });
    EXPECT_EQ(w.Criteria(), "");
}

TEST_F(SearchTest, AFailingQueryIsReportedAndLeavesAnEmptyList) {
    ui::MsgBoxScript boxes;
    // With "9" as the first argument the procedure fails. The dialog handles the error itself: one
    // critical message is shown, exec goes on, and Select stays disabled over the empty list.
    w.setQuery({QStringLiteral("Hemodialysis..spKidney_SearchRevenue"), {QStringLiteral("9"), QStringLiteral("##")}});
    showAnd([&] {
        EXPECT_FALSE(select()->isEnabled());
        click(find<QPushButton>(&w, "cmdCancel"));
    });
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].buttons, ui::IconCritical);
}

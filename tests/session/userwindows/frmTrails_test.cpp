/*
 * Drives the audit trail window through its own widgets against the test database and checks which
 * log lines it lists, in what form and order, and what it does with nulls and database errors. The
 * fixture's constructor writes the same six lines for each test, search() sets range and user and
 * presses the button, and rows() reads the list back as text. Tests that need odd data or a
 * failure register their own LoadUserLogs before they search.
 */
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "UserWindowsFixture.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/frmTrails.h"

using namespace testsupport;
using userwindows::UserWindowsTest;

namespace {

struct TrailsTest : UserWindowsTest {
    frmTrails trails;

    TrailsTest() {
        // The times sit on the edges of a day: 23:59:59 on March 9 and midnight on March 11 drop
        // out of a range that does not cover both end days in full.
        line("HD", "1001", "Save Charges for Patient: 100", {2026, 3, 9}, {23, 59, 59});
        line("HD", "1001", "Re-Print Chargeslip : K-7", {2026, 3, 10}, {8, 5, 0});
        line("HD", "1002", "Revoke Registration : 200", {2026, 3, 10}, {14, 30, 15});
        line("HD", "1002", QVariant(), {2026, 3, 11}, {0, 0, 0});
        line("HD", "1001", "Cancel Request : 55", {2026, 3, 12}, {9, 0, 0});
        // Shares user 1001 and the date March 10 with lines that are expected, so only its
        // department keeps it out of the results.
        line("LAB", "1001", "not the unit's line", {2026, 3, 10}, {10, 0, 0});
        trails.show();
    }

    // Values are bound as parameters, so an empty QVariant is stored as a null remark and not as
    // text.
    void line(const char* dept, const char* user, const QVariant& remarks, QDate day, QTime time) {
        db.exec("insert into Clinical_Area..tbUserLogs (Department, UserID, Remarks, TransDate) values (?, ?, ?, ?)",
                {dept, user, remarks, QDateTime(day, time)});
    }

    // An empty user means everyone. The user box is typed again on each call, so a code from an
    // earlier search does not narrow the next one.
    void search(QDate from, QDate to, const QString& user = {}) {
        find<QDateEdit>(&trails, "dptStart")->setDate(from);
        find<QDateEdit>(&trails, "dptEnd")->setDate(to);
        typeInto(find<QLineEdit>(&trails, "txtUserID"), user);
        click(find<QPushButton>(&trails, "cmdPrint"));
    }

    ui::ListView* list() { return find<ui::ListView>(&trails, "ListView1"); }

    // The item's own text is the date column and SubItems(1) the remark. A null remark leaves the
    // right side blank, as in "03/11/2026 12:00:00 AM | ".
    QStringList rows() {
        QStringList out;
        for (int i = 0; i < list()->itemCount(); ++i)
            out << list()->item(i).Text() + " | " + list()->item(i).SubItems(1);
        return out;
    }
};

} // namespace

TEST_F(TrailsTest, OpensOnTodayWithItsCaptions) {
    EXPECT_EQ(trails.windowTitle(), "User Audit Trails");
    EXPECT_EQ(find<QDateEdit>(&trails, "dptStart")->date(), QDate::currentDate());
    EXPECT_EQ(find<QDateEdit>(&trails, "dptEnd")->date(), QDate::currentDate());
    EXPECT_EQ(find<QLabel>(&trails, "Label1")->text(), "User ID :");
    EXPECT_EQ(find<QLabel>(&trails, "Label2")->text(), "From                        To");
    EXPECT_EQ(find<QPushButton>(&trails, "cmdPrint")->text(), "&Search Logs");
    EXPECT_EQ(find<QGroupBox>(&trails, "Frame1")->title(), "   User Log Details");
}

TEST_F(TrailsTest, ListsTheUnitsLinesOfTheRangeAndUser) {
    // The cases run in turn on one window, so rows left over from the case before would fail the
    // next. Blanks around a user code are ignored, while a quote or a percent sign counts as part
    // of the code, which matches no stored user and gives an empty list.
    const struct {
        const char* why;
        QDate from, to;
        const char* user;
        QStringList rows;
    } kCases[] = {
        {"one day, everyone", {2026, 3, 10}, {2026, 3, 10}, "",
         {"03/10/2026 08:05:00 AM | Re-Print Chargeslip : K-7", "03/10/2026 02:30:15 PM | Revoke Registration : 200"}},
        {"whole days at both ends", {2026, 3, 9}, {2026, 3, 11}, "",
         {"03/09/2026 11:59:59 PM | Save Charges for Patient: 100", "03/10/2026 08:05:00 AM | Re-Print Chargeslip : K-7",
          "03/10/2026 02:30:15 PM | Revoke Registration : 200", "03/11/2026 12:00:00 AM | "}},
        {"one user, typed with blanks", {2026, 3, 9}, {2026, 3, 12}, " 1001 ",
         {"03/09/2026 11:59:59 PM | Save Charges for Patient: 100", "03/10/2026 08:05:00 AM | Re-Print Chargeslip : K-7",
          "03/12/2026 09:00:00 AM | Cancel Request : 55"}},
        {"a quote trick finds nobody", {2026, 3, 9}, {2026, 3, 12}, "1001' or '1'='1", {}},
        {"a wildcard is no user", {2026, 3, 9}, {2026, 3, 12}, "%", {}},
        {"nothing in the range", {2026, 4, 1}, {2026, 4, 30}, "", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        search(c.from, c.to, QString::fromLatin1(c.user));
        ASSERT_EQ(list()->columnHeaderCount(), 2);
        EXPECT_EQ(list()->columnHeaderText(0), "Trans. Date #");
        // The expected widths are in twips; a difference of up to one pixel's worth is accepted
        // for rounding.
        EXPECT_NEAR(list()->columnHeaderWidth(0), 3000, ui::kTwipsPerPixel);
        EXPECT_EQ(list()->columnHeaderText(1), "Remarks #");
        EXPECT_NEAR(list()->columnHeaderWidth(1), 10000, ui::kTwipsPerPixel);
        EXPECT_EQ(rows(), c.rows) << "each search shows only its own lines";
    }
}

TEST_F(TrailsTest, RepeatedSearchDoesNotPileUpRows) {
    for (int i = 0; i < 3; ++i)
        search({2026, 3, 10}, {2026, 3, 10});
    // March 10 holds two HD lines, so three searches that added to the list instead of refilling
    // it would show six.
    EXPECT_EQ(list()->itemCount(), 2);
    EXPECT_EQ(list()->columnHeaderCount(), 2);
}

TEST_F(TrailsTest, NullValuesShowAsEmptyCells) {
    db->procedures().add("Clinical_area..LoadUserLogs", [](db::Connection&, const db::Args&) {
        // The values fill the two columns row by row: first a null date with a remark, then a date
        // with a null remark.
        return db::Recordset({"TransDate", "Remarks"}, {QVariant(), "Remarks without a date",
                                                        QDateTime({2026, 3, 10}, {7, 0, 0}), QVariant()});
    });
    search({2026, 3, 10}, {2026, 3, 10});
    EXPECT_EQ(rows(), (QStringList{" | Remarks without a date", "03/10/2026 07:00:00 AM | "}));
}

TEST_F(TrailsTest, DatabaseErrorIsShown) {
    db->procedures().add("Clinical_area..LoadUserLogs", [](db::Connection&, const db::Args&) -> db::Recordset {
        throw db::Error(QStringLiteral("audit database offline"));
    });
    // Has to exist before the search, because the error box comes up while the button click is
    // still being handled.
    ui::MsgBoxScript answers;
    search({2026, 3, 10}, {2026, 3, 10});
    EXPECT_EQ(prompts(answers), QStringList{"audit database offline"});
    EXPECT_EQ(list()->itemCount(), 0);
    EXPECT_TRUE(trails.isVisible());
}

TEST_F(TrailsTest, HeadingClickSortsAndTheNextClickReverses) {
    search({2026, 3, 9}, {2026, 3, 12});
    ASSERT_EQ(list()->itemCount(), 5);
    // The first click on a heading sorts descending, so "Save..." comes before "Revoke...",
    // "Re-Print...", "Cancel..." and the empty remark. The second click turns this round and puts
    // the empty remark first.
    emit list()->ColumnClick(1);
    EXPECT_EQ(list()->SortKey(), 1);
    EXPECT_EQ(list()->SortOrder(), ui::lvwDescending);
    EXPECT_EQ(list()->item(0).SubItems(1), "Save Charges for Patient: 100");
    emit list()->ColumnClick(1);
    EXPECT_EQ(list()->SortOrder(), ui::lvwAscending);
    EXPECT_EQ(list()->item(0).SubItems(1), "");
    EXPECT_EQ(list()->item(1).SubItems(1), "Cancel Request : 55");
}

// Sorting the shown text would fail here: "12/31/2025" comes after "01/01/2026" as text, and
// "01:00:00 PM" before "09:00:00 AM". The expected order holds only if the real date and time are
// compared.
TEST_F(TrailsTest, DateHeadingSortsByTheMomentAcrossYearsAndHalvesOfTheDay) {
    line("HD", "1001", "last of the year", {2025, 12, 31}, {23, 0, 0});
    line("HD", "1001", "new year, after noon", {2026, 1, 1}, {13, 0, 0});
    line("HD", "1001", "new year, before noon", {2026, 1, 1}, {9, 0, 0});
    // The range ends in January, which keeps the fixture's March lines out of the comparison.
    search({2025, 12, 1}, {2026, 1, 31});
    emit list()->ColumnClick(0);   // descending first, as the heading's first click gives
    emit list()->ColumnClick(0);
    EXPECT_EQ(rows(), (QStringList{"12/31/2025 11:00:00 PM | last of the year",
                                   "01/01/2026 09:00:00 AM | new year, before noon",
                                   "01/01/2026 01:00:00 PM | new year, after noon"}));
}

TEST_F(TrailsTest, UserCodeIsFoundInAnyCase) {
    line("HD", "RN0123", "Save Charges for Patient: 300", {2026, 3, 10}, {10, 0, 0});
    // The range also covers the five HD lines of the fixture, so the single expected row shows
    // that the user filter still applies when the case differs.
    search({2026, 3, 9}, {2026, 3, 12}, "rn0123");
    EXPECT_EQ(rows(), QStringList{"03/10/2026 10:00:00 AM | Save Charges for Patient: 300"});
}

TEST_F(TrailsTest, EscCloses) {
    // The key goes to the user box, so Esc has to close the window while an input field has the
    // focus.
    pressKey(find<QLineEdit>(&trails, "txtUserID"), Qt::Key_Escape);
    EXPECT_FALSE(trails.isVisible());
}

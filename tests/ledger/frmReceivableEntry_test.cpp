// The receivable entry list: its three procedures on the demo unit with typed
// texts that are no patterns, and the list as a child of the main window: the
// receivable mode it holds, a pick, and every way of closing it.
#include "ledger/frmReceivableEntry.h"

#include <QFrame>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>

#include "MainWindowFixture.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "support/GridCells.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"

using apptest::MainWindowTest;
using namespace testsupport;

namespace {

// Takes no argument and returns the whole list, while the two procedures below take the typed text
// as their single parameter.
constexpr auto kLoadAll = "Hemodialysis..spHemo_LoadReceivable_Patient";
constexpr auto kByLastName = "Hemodialysis..spHemo_LoadReceivable_Patient_Seach";
constexpr auto kByIdNum = "Hemodialysis..spHemo_LoadReceivable_Patient_SeachbyIdnum";

// Billed stays open to late charges whose last names hold a quote, "%", "_" and
// "Ñ", and the names that "%" or "_" would match were they patterns.
void addNamedStays(testsupport::TestDb& db) {
    // The names come in pairs that differ in one character: read as a pattern, "san%" would also
    // return SANXJOSE (299003) and "del_" would also return DELXROSARIO (299005), so a search
    // finding one stay shows the sign was taken literally. A number ending in "B" makes the stay a
    // visit.
    const struct { const char* hosp; const char* last; const char* idNum; } kStays[] = {
        {"00019901", "O'BRIEN", "299001"},  {"00019902", "SAN%JOSE", "299002"},
        {"00019903", "SANXJOSE", "299003"}, {"00019904", "DEL_ROSARIO", "299004"},
        {"00019905", "DELXROSARIO", "299005"}, {"00019906", "PEÑA", "299006B"},
    };
    // One moment serves as both discharge and billing date, and the admission falls five days
    // earlier, on 27 May 2024.
    const QDateTime billed(QDate(2024, 6, 1), QTime(10, 0));
    for (const auto& s : kStays) {
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName) values (?, ?, 'TEST')",
                {s.hosp, QString::fromUtf8(s.last)});
        // The trailing "B" picks the table, and both statements take the same five parameters in
        // the same order. The visit's Latecharges is null and the admissions' is 1; the tests
        // expect both kinds to be listed, so null on a visit must count as open.
        db.exec(QString::fromUtf8(s.idNum).endsWith('B')
                    ? "insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, "
                      "DoctorID1, OPDStatus, Latecharges) values (?, ?, ?, ?, ?, 'D0102', '', null)"
                    : "insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, "
                      "AttendingDr1, RecordStatus, Latecharges) values (?, ?, ?, ?, ?, 'D0101', '', 1)",
                {s.idNum, s.hosp, billed.addDays(-5), billed, billed});
    }
}

// Reads column 0, the stay's number, and sorts it, so comparisons don't depend on the order in
// which a procedure returns its rows. Expected lists must therefore be written in sorted order; no
// rows give an empty list.
QStringList stays(const db::Recordset& rs) {
    QStringList out;
    for (int r = 0; r < rs.RecordCount(); ++r) out << rs.value(r, 0).toString();
    out.sort();
    return out;
}

struct ReceivableProceduresTest : ::testing::Test {
    testsupport::SessionDb db;
    // The named stays are added on top of the demo unit, so the full load can be checked against
    // both sets.
    ReceivableProceduresTest() {
        db.seedDemo();
        addNamedStays(db);
    }
};

// The window as a child of the signed-in main window, opened from its menu.
struct ReceivableEntryTest : MainWindowTest {
    // Not owned here: it is a child widget inside the main window's MDI area and goes with it, so
    // the pointer is stale after w.reset() until open() looks it up again.
    ledger::frmReceivableEntry* list = nullptr;

    // The base fixture's database exists by now, and the stays must be in it before open(),
    // because the list is read when the window opens.
    ReceivableEntryTest() { addNamedStays(db); }

    void open(const QString& employee = QStringLiteral("1001"), const QString& code = QStringLiteral("nurse1")) {
        startSignedIn(employee, code);
        w->mnuReceivableEntryList->trigger();
        // The search goes down through the children, since the list sits inside an MDI subwindow
        // and not directly under the area.
        list = w->mdiArea->findChild<ledger::frmReceivableEntry*>();
        ASSERT_NE(list, nullptr);
    }
    QMdiSubWindow* frame() const { return qobject_cast<QMdiSubWindow*>(list->parentWidget()); }
    QString cell(int row, int col) const { return list->mshflexList->TextMatrix(row, col); }
    // Row 0 is the header and column 0 has no width, so the search starts at row 1 and reads
    // column 1. Callers test for a result above 0, as a missing stay gives -1.
    int rowOf(const QString& idNum) const {
        for (int r = 1; r < list->mshflexList->Rows(); ++r)
            if (cell(r, 1) == idNum) return r;
        return -1;
    }
    // The signal carries no row, so the current row has to be set before it is emitted.
    void pick(int row) {
        list->mshflexList->setRow(row);
        emit list->mshflexList->Click();
    }
    // The main window's buttons that are disabled while the list is open. Their order is also that
    // of the array enabledStates() returns, so expected arrays must follow it.
    std::array<QPushButton*, 5> held() const {
        return {w->cmdPatientList, w->cmdRegister, w->cmdPharmacy, w->cmdCSRRequest, w->cmdResultEntry};
    }
    std::array<bool, 5> enabledStates() const {
        std::array<bool, 5> out{};
        for (size_t i = 0; i < 5; ++i) out[i] = held()[i]->isEnabled();
        return out;
    }
};

} // namespace

TEST_F(ReceivableProceduresTest, ListAndSearchesFindTheTextAsTyped) {
    const QStringList named{"299001", "299002", "299003", "299004", "299005", "299006B"};
    // Searches match from the start of the text and ignore case, as "o'b" finding O'BRIEN shows.
    // Were "_" a wildcard, "2990_1" would find 299001; here it must find nothing.
    const struct { const char* why; const char* procedure; const char* text; QStringList expected; } kCases[] = {
        {"a quote", kByLastName, "o'b", {"299001"}},
        {"a percent sign", kByLastName, "san%", {"299002"}},
        {"an underscore", kByLastName, "del_", {"299004"}},
        {"an Ñ, typed lower case", kByLastName, "peña", {"299006B"}},
        {"an Ñ, typed upper case", kByLastName, "PEÑA", {"299006B"}},
        {"a number's start", kByIdNum, "29900", named},
        {"a visit's number", kByIdNum, "299006b", {"299006B"}},
        {"a pattern sign in a number", kByIdNum, "2990_1", {}},
        {"nothing found", kByLastName, "ZZZ", {}},
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        EXPECT_EQ(stays(session::db().call(k.procedure, {QString::fromUtf8(k.text)})), k.expected);
    }

    const db::Recordset all = session::db().call(kLoadAll);
    ASSERT_EQ(all.FieldCount(), 9);
    const QStringList listed = stays(all);
    // A stay is listed only if it is billed and also open to late charges. The two refused below
    // each meet just one of these conditions.
    for (const char* open : {"238802", "238803B", "246005"}) EXPECT_TRUE(listed.contains(open)) << open;
    for (const QString& n : named) EXPECT_TRUE(listed.contains(n)) << n.toStdString();
    EXPECT_FALSE(listed.contains("238801")) << "billed, closed to late charges";
    EXPECT_FALSE(listed.contains("246001")) << "open to late charges, not billed";

    // The columns in their order, for an admission and a visit.
    const auto row = [&](const char* idNum) {
        for (int r = 0; r < all.RecordCount(); ++r)
            if (all.value(r, 0).toString() == idNum) return r;
        return -1;
    };
    const int adm = row("238802"), visit = row("238803B");
    // Field n of the recordset is shown in grid column n + 1, so field 5 here, the patient type,
    // is column 6 in the window.
    EXPECT_EQ(all.value(adm, 1).toString(), "00018802");
    EXPECT_EQ(all.value(adm, 2).toString(), "VILLANUEVA, ROSARIO MENDOZA");
    EXPECT_EQ(all.value(adm, 5).toString(), "I");
    EXPECT_EQ(all.value(adm, 7).toString(), "D0101");
    EXPECT_FALSE(all.value(adm, 8).toString().isEmpty());
    EXPECT_EQ(all.value(visit, 5).toString(), "O");
    EXPECT_EQ(all.value(visit, 7).toString(), "D0102");
    EXPECT_FALSE(all.value(visit, 6).isNull());
}

TEST_F(ReceivableEntryTest, OpensOnTheWholeListInReceivableMode) {
    open();
    EXPECT_EQ(list->windowTitle(), "Receivable Entry List");
    EXPECT_TRUE(session::state().ReceivableEntryMode);
    for (QPushButton* b : held()) EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Post Charge stays usable, because it is the button that charges the stay picked from the
    // list.
    EXPECT_TRUE(w->cmdPostCharge->isEnabled());
    EXPECT_EQ(frame()->pos(), QPoint(ui::twips(1000), ui::twips(1000)));

    const QStringList headers{"Idnum.# ", "Hospnum #", " PatientName    ", "AdmDate ", "DcrDate ", "PatientType ",
                              "BillingDate ", " DoctorID ", " DoctorName "};
    // Ten columns for nine fields: column 0 is hidden by its zero width, which is why the header
    // check reads headers[c - 1]. A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips, the
    // tolerance allowed below.
    const int widths[] = {0, 1200, 1300, 4500, 2500, 2500, 2500, 2500, 2500, 2500};
    ASSERT_EQ(list->mshflexList->Cols(), 10);
    for (int c = 0; c < 10; ++c) EXPECT_NEAR(list->mshflexList->ColWidth(c), widths[c], 15) << c;   // to the pixel
    for (int c = 1; c < 10; ++c) EXPECT_EQ(cell(0, c), headers[c - 1]) << c;
    const int r = rowOf("238802");
    // Stops here if the stay is missing, since the next check would otherwise read row -1.
    ASSERT_GT(r, 0);
    EXPECT_EQ(cell(r, 7), "05/08/2024 11:00:00 AM");
    EXPECT_GT(rowOf("238803B"), 0);

    // One instance.
    w->mnuReceivableEntryList->trigger();
    EXPECT_EQ(w->mdiArea->findChildren<ledger::frmReceivableEntry*>().size(), 1);
}

TEST_F(ReceivableEntryTest, SearchesByEnterAndAnEmptyResultLeavesOnlyTheHeader) {
    open();
    typeText(list->txtSearch, QStringLiteral("san%"));
    pressKey(list->txtSearch, Qt::Key_Return);
    EXPECT_EQ(list->mshflexList->Rows(), 2);
    EXPECT_EQ(cell(1, 1), "299002");

    // The name box still holds "san%", so this row can only come from the number box's own search.
    typeText(list->txtSearchbyIdnum, QStringLiteral("238803B"));
    pressKey(list->txtSearchbyIdnum, Qt::Key_Return);
    EXPECT_EQ(cell(1, 1), "238803B");

    list->txtSearch->setText(QStringLiteral("ZZZ"));
    // The button searches by the name box: the number box still holds 238803B, which would have
    // found a stay.
    click(list->cmdSearch);
    // An empty result keeps one blank row under the header, so the row count is 2 for one hit and
    // for none; only the cells tell them apart.
    EXPECT_EQ(list->mshflexList->Rows(), 2);
    for (int c = 1; c < 10; ++c) EXPECT_TRUE(cell(1, c).isEmpty()) << c;
    EXPECT_EQ(cell(0, 1), "Idnum.# ");
}

// The server goes away under the list: the same search is refused in words and
// the list keeps its rows; a search for another name is refused with the list
// emptied under its header, so no stay of the last search is picked for it. Once
// the server is back the search reads.
TEST_F(ReceivableEntryTest, ASearchRefusedByALostServerKeepsTheListOnlyForTheSameSearch) {
    open();
    typeText(list->txtSearch, QStringLiteral("san%"));
    pressKey(list->txtSearch, Qt::Key_Return);
    ASSERT_EQ(cell(1, 1), "299002");
    const QStringList found = gridCells(*list->mshflexList);

    LostServer away(db);
    ASSERT_TRUE(away.away());
    // The order matters: "san%" repeats the search that filled the grid and must come first,
    // because the refused "o'b" empties it.
    const struct { const char* search; bool kept; } kSearches[] = {{"san%", true}, {"o'b", false}};
    for (const auto& c : kSearches) {
        SCOPED_TRACE(c.search);
        list->txtSearch->setText(QString::fromUtf8(c.search));
        RealMessageBoxes real;
        // The clicker must be waiting before the search is pressed, as the refusal is a real
        // message box that needs its OK.
        ClickWhenShown refused{QStringLiteral("The list could not be read: ") + away.readRefusal(), "OK"};
        click(list->cmdSearch);
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
        if (c.kept) {
            EXPECT_EQ(gridCells(*list->mshflexList), found);
        } else {
            EXPECT_EQ(list->mshflexList->Rows(), 2);
            for (int col = 1; col < 10; ++col) EXPECT_TRUE(cell(1, col).isEmpty()) << col;
            EXPECT_EQ(cell(0, 1), "Idnum.# ");
        }
    }

    away.back();
    // The box still holds "o'b" from the last refused search, so the stay now found is O'BRIEN's,
    // 299001.
    click(list->cmdSearch);
    EXPECT_EQ(list->mshflexList->Rows(), 2);
    EXPECT_EQ(cell(1, 1), "299001");
}

TEST_F(ReceivableEntryTest, APickMakesTheStayTheMainWindowsPatientAndARowlessClickNothing) {
    open();
    session::State& s = session::state();
    // A click on an empty list changes nothing.
    list->txtSearch->setText(QStringLiteral("ZZZ"));
    click(list->cmdSearch);
    // Row 1 exists even in an empty list, as the blank row, so the click does arrive and has to be
    // ignored for want of a stay.
    pick(1);
    EXPECT_FALSE(w->fraPat->isVisible());
    EXPECT_TRUE(w->txtHospNum->text().isEmpty());
    EXPECT_EQ(w->cmdPostCharge->text(), "Post &Charge");

    // Searching with an empty box brings the whole list back, which makes 238802 available to
    // pick.
    list->txtSearch->clear();
    click(list->cmdSearch);
    pick(rowOf("238802"));
    EXPECT_TRUE(w->fraPat->isVisible());
    EXPECT_EQ(w->txtHospNum->text(), "00018802");
    EXPECT_EQ(w->txtIDnum->text(), "238802");
    EXPECT_EQ(w->txtPatName->text(), "VILLANUEVA, ROSARIO MENDOZA");
    EXPECT_EQ(w->txtPatInOut->text(), "I");
    EXPECT_FALSE(w->txtBillingDate->text().isEmpty());
    EXPECT_EQ(w->cmdPostCharge->text(), "Receivable Entry");
    EXPECT_EQ(s.CurrentHospNum, "00018802");
    EXPECT_EQ(s.CurrentIdNum, "238802");
    EXPECT_EQ(s.CurrentPatientType, "I");

    // A second pick replaces the patient; the caption stays.
    pick(rowOf("238803B"));
    EXPECT_EQ(w->txtIDnum->text(), "238803B");
    EXPECT_EQ(w->txtPatInOut->text(), "O");
    EXPECT_EQ(s.CurrentIdNum, "238803B");
    EXPECT_EQ(s.CurrentPatientType, "O");
    EXPECT_EQ(w->cmdPostCharge->text(), "Receivable Entry");

    // The billed admission's post-charge opens the charge window in receivable mode, without the
    // closed-account warning.
    pick(rowOf("238802"));
    ui::MsgBoxScript boxes;
    QString opened;
    // Set up before the click, which does not return while the charge window is open; the handler
    // notes its title and closes it.
    whenModal([&](QWidget* d) {
        opened = d->windowTitle();
        d->close();
    });
    click(w->cmdPostCharge);
    EXPECT_EQ(opened, "Receivable Entry");
    EXPECT_TRUE(prompts(boxes).isEmpty());
}

TEST_F(ReceivableEntryTest, EveryWayOfClosingEndsReceivableMode) {
    // The third way leaves the main window object alive but closed, while the fourth destroys it,
    // so the mode must also end when the list is merely deleted with its parent.
    const struct { const char* why; std::function<void(ReceivableEntryTest&)> close; } kWays[] = {
        {"its Close button", [](ReceivableEntryTest& t) { click(t.list->cmdClose); }},
        {"its window frame", [](ReceivableEntryTest& t) { t.frame()->close(); }},
        {"the main window closing", [](ReceivableEntryTest& t) { t.w->close(); }},
        {"the main window going away", [](ReceivableEntryTest& t) { t.w.reset(); }},
    };
    for (const auto& way : kWays) {
        SCOPED_TRACE(way.why);
        // The clerk holds no right to register, to the nurse's activity or to the requests.
        open(QStringLiteral("1003"), QStringLiteral("clerk3"));
        // In the order of held(): this clerk may use only the patient list. Closing must give back
        // these rights and not simply enable the five buttons.
        const std::array<bool, 5> before{true, false, false, false, false};
        list->txtSearch->clear();
        click(list->cmdSearch);
        // The pick changes the charge button's caption, so the check after closing has something
        // to see restored.
        pick(rowOf("238802"));
        ASSERT_TRUE(session::state().ReceivableEntryMode);
        // Becomes null when the list is destroyed, where the plain pointer would dangle; a list
        // that is closed may be either deleted or just hidden.
        QPointer<QWidget> window = list;
        way.close(*this);
        EXPECT_FALSE(session::state().ReceivableEntryMode);
        // After the fourth way there is no main window left to inspect, only the session's mode.
        if (w) {
            EXPECT_EQ(enabledStates(), before);
            EXPECT_EQ(w->cmdPostCharge->text(), "Post Charge");
        }
        EXPECT_TRUE(!window || !window->isVisible());
        w.reset();
    }
}

TEST_F(ReceivableEntryTest, TheMenuItemFollowsTheReceivableRight) {
    const struct { const char* user; const char* code; bool shown; } kUsers[] = {
        {"1001", "nurse1", true}, {"1003", "clerk3", true}, {"1002", "nurse2", false},
    };
    for (const auto& u : kUsers) {
        SCOPED_TRACE(u.user);
        startSignedIn(u.user, u.code);
        EXPECT_EQ(w->mnuReceivableEntryList->isVisible(), u.shown);
        EXPECT_EQ(w->mnuReceivableEntryList->isEnabled(), u.shown);
        // In the File menu after the receivable entry, before the user settings.
        const QList<QAction*> items = w->mnuFile->actions();
        // A menu's actions() includes hidden items, so the position is checked for the user
        // without the right too.
        EXPECT_GT(items.indexOf(w->mnuReceivableEntryList), items.indexOf(w->mnuReceivable));
        EXPECT_LT(items.indexOf(w->mnuReceivableEntryList), items.indexOf(w->mnuUserSetting));
        // The next user signs in to a main window built afresh, so no menu state carries over.
        w.reset();
    }
}

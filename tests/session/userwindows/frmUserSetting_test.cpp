/*
 * Tests the window that edits an employee's rights together with the employee search it opens. A
 * code and Enter in the editor bring up the search; taking a row there hands code and name back,
 * and the editor loads that employee's rights into fourteen check boxes. Save stores the boxes
 * along with an audit line and then shows what is stored. RightsEditorTest walks this whole path,
 * while EmployeeSearchTest builds the search window directly on an editor. Rights are compared as
 * vectors of 0 and 1 in the order of kBoxes.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "UserWindowsFixture.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/MsgBox.h"
#include "session/frmUserSearching.h"
#include "session/frmUserSetting.h"

using namespace testsupport;
using userwindows::UserWindowsTest;

namespace {

// The position in this array is the index used throughout: the captions, rightBoxes(), kReyes and
// the result of storedRights() follow the same order. A right added or moved here has to be added
// or moved there too. The strings are used to look the boxes up, so their spelling must match the
// widgets' names exactly.
const char* const kBoxes[14] = {"chkRegister",   "chkCashAssessment", "chkNurseActivity", "chkPostCharge",
                                "chkCsr",        "chkPh",             "chkMaintenance",   "chkReports",
                                "chkReceivable", "chkRevokeRegister", "chkPatientLedger", "chkCancelCharges",
                                "chkEditREgister", "chkReturnMedSup"};

// The base class is constructed before the editor, so the test database is there when the window
// is created and shown.
struct RightsEditorTest : UserWindowsTest {
    frmUserSetting editor;

    RightsEditorTest() { editor.show(); }

    QCheckBox* box(int i) { return find<QCheckBox>(&editor, QLatin1String(kBoxes[i])); }

    // Turns the boxes into 1 and 0 by kBoxes index, so the result can be compared directly with
    // storedRights() and the constants below.
    std::vector<int> shownRights() {
        std::vector<int> out;
        for (int i = 0; i < 14; ++i)
            out.push_back(box(i)->isChecked() ? 1 : 0);
        return out;
    }

    /// Chooses the employee as the user does: the code in the search box, Enter,
    /// then Save (take) in the employee search.
    void choose(const QString& code) {
        // Has to be set up before Enter is pressed: the search is modal, so the key press returns
        // only after that window has closed. The handler takes the row the search opened on, which
        // for a code is the employee found.
        whenModal([](QWidget* search) { click(find<QPushButton>(search, "cmdSelect")); });
        typeInto(find<QLineEdit>(&editor, "txtSeach"), code);
        pressKey(find<QLineEdit>(&editor, "txtSeach"), Qt::Key_Return);
    }

    void save() { click(find<QPushButton>(&editor, "cmdSave")); }

    QStringList auditLines() {
        QStringList out;
        // Sorting by LogID keeps the lines in the order they were written, so value(1) is the line
        // of the second save.
        for (auto rs = db.query("select Department, UserID, Remarks from Clinical_Area..tbUserLogs order by LogID");
             !rs.Eof(); rs.MoveNext())
            out << rs.text("Department") + '|' + rs.text("UserID") + '|' + rs.text("Remarks");
        return out;
    }
};

// The parentheses matter: (14, 1) makes fourteen elements of value 1, while braces would make a
// vector of just the two numbers 14 and 1.
const std::vector<int> kAll(14, 1);
const std::vector<int> kNone(14, 0);
// 1002: isRegister, isPostCharge, isReports, isPatientLedger.
const std::vector<int> kReyes{1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0};

} // namespace

TEST_F(RightsEditorTest, ShowsTheBoxesWithTheirCaptionsAndWaitsForAnEmployee) {
    EXPECT_EQ(editor.windowTitle(), "  User Setting");
    const char* const captions[14] = {"Patient Register", "Cash Assessment",   "Nursing Activity", "Post Charge",
                                      "CSR Request",      "Pharmacy Request",  "Maintenance",      "Reports",
                                      "Receivable Entry", "Revoke Registration", "Patient Ledger", "Cancel Charges",
                                      "Edit Register",    "Post Returned Medicines/Supplies"};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(box(i)->text(), QLatin1String(captions[i]));
        // rightBoxes() must give the boxes in kBoxes order; a swapped pair would put one right's
        // value under another's caption.
        EXPECT_EQ(editor.rightBoxes()[size_t(i)], box(i));
    }
    EXPECT_EQ(find<QGroupBox>(&editor, "vkFrame1")->title(), "Options");
    EXPECT_FALSE(find<QPushButton>(&editor, "cmdSave")->isEnabled());
    EXPECT_FALSE(find<QGroupBox>(&editor, "vkFrame1")->isEnabled());
    EXPECT_TRUE(find<QLineEdit>(&editor, "txtEmpID")->isReadOnly());
}

TEST_F(RightsEditorTest, ChoosingAnEmployeeLoadsTheirRights) {
    choose("1002");
    EXPECT_EQ(find<QLineEdit>(&editor, "txtEmpID")->text(), "1002");
    EXPECT_EQ(find<QLineEdit>(&editor, "txtEmpName")->text(), "REYES , JOSEPH");
    EXPECT_EQ(shownRights(), kReyes);
    EXPECT_TRUE(find<QPushButton>(&editor, "cmdSave")->isEnabled());
    EXPECT_TRUE(find<QGroupBox>(&editor, "vkFrame1")->isEnabled());

    // The second choice goes through the same open editor, so it also shows that new rights
    // replace those of the employee before.
    choose("1001");
    EXPECT_EQ(shownRights(), kAll);
}

TEST_F(RightsEditorTest, EmployeeWithoutARowShowsNoRightsAndSavesOnlyWhatIsTicked) {
    // Ticks all the boxes first. Otherwise a load that left the boxes alone for an employee
    // without a row would pass unnoticed.
    choose("1001");
    ASSERT_EQ(shownRights(), kAll);
    choose("1004");
    EXPECT_EQ(find<QLineEdit>(&editor, "txtEmpID")->text(), "1004");
    EXPECT_EQ(shownRights(), kNone) << "the previous employee's boxes must not stay";

    ui::MsgBoxScript answers;
    box(7)->click();   // Reports
    save();
    std::vector<int> expected = kNone;
    expected[7] = 1;
    // Index 7 is the only 1 in the stored row, so saving for an employee who had none creates it
    // from the boxes alone.
    EXPECT_EQ(storedRights("1004"), expected);
}

TEST_F(RightsEditorTest, SaveStoresTheBoxesAndShowsWhatIsStored) {
    // Starting from kReyes, one right is taken away and two are given. That leaves 1 only at
    // indexes 1, 3, 7, 10 and 13, and gives the audit line something to list on both sides.
    choose("1002");
    box(0)->click();    // Patient Register off
    box(1)->click();    // Cash Assessment on
    box(13)->click();   // Post Returned Medicines/Supplies on
    std::vector<int> expected = kReyes;
    expected[0] = 0;
    expected[1] = 1;
    expected[13] = 1;

    // The signed-in user differs from the edited employee, so the audit line shows which is which:
    // 1001 in its UserID and 1002 in its remark.
    session::state().SignedInEmployeeCode = QStringLiteral("1001");
    ui::MsgBoxScript answers;
    save();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt, "User Settings Successfully Saved! ");
    // The remark names only the boxes that changed, by caption and in box order. Rights that stay
    // as they were, such as Post Charge, are not mentioned.
    EXPECT_EQ(auditLines(), QStringList{"HD|1001|User Setting : 1002 given: " + box(1)->text() + ", " + box(13)->text()
                                        + "; taken: " + box(0)->text()});
    EXPECT_EQ(answers.shown()[0].title, "Message");
    EXPECT_EQ(answers.shown()[0].buttons, ui::IconInformation);
    EXPECT_EQ(storedRights("1002"), expected);

    // The code stays while name and search text are cleared, so a further Save still has an
    // employee to act on. That is why the boxes must hold the stored rights again and not be
    // emptied.
    EXPECT_EQ(find<QLineEdit>(&editor, "txtEmpID")->text(), "1002");
    EXPECT_EQ(find<QLineEdit>(&editor, "txtEmpName")->text(), "");
    EXPECT_EQ(find<QLineEdit>(&editor, "txtSeach")->text(), "");
    EXPECT_EQ(shownRights(), expected) << "reloaded after the save";

    save();
    EXPECT_EQ(storedRights("1002"), expected) << "a second Save must not revoke everything";
    // Nothing changed between the two saves, yet the second one still writes its own audit line,
    // with "none" on both sides.
    EXPECT_EQ(auditLines().value(1), "HD|1001|User Setting : 1002 given: none; taken: none");
}

TEST_F(RightsEditorTest, SelectAllTicksAndClearsEveryBox) {
    choose("1003");
    auto* all = find<QCheckBox>(&editor, "chkAll");
    EXPECT_EQ(all->text(), "Select All");
    all->click();
    EXPECT_EQ(shownRights(), kAll);
    all->click();
    EXPECT_EQ(shownRights(), kNone);
    // The third click ticks everything again, since the second had cleared it and the save is
    // meant to store all fourteen rights.
    all->click();
    ui::MsgBoxScript answers;
    save();
    EXPECT_EQ(storedRights("1003"), kAll);
    // Select All itself goes back to unticked after the save, although every right was stored.
    EXPECT_FALSE(all->isChecked());
}

TEST_F(RightsEditorTest, FailedSaveShowsTheErrorAndKeepsTheBoxes) {
    choose("1002");
    box(2)->click();
    // Taken after the click, so it differs from kReyes at index 2. The later check can therefore
    // tell boxes that were kept from boxes that were loaded again.
    const std::vector<int> edited = shownRights();
    // Registered only after the employee was chosen, so loading works as usual and just the save
    // runs into the error.
    db->procedures().add("Hemodialysis..sp_Hemo_SaveUserSetting",
                         [](db::Connection&, const db::Args&) -> db::Recordset {
                             throw db::Error(QStringLiteral("the rights table is locked"));
                         });
    ui::MsgBoxScript answers;
    save();
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].prompt, "the rights table is locked");
    EXPECT_EQ(answers.shown()[0].buttons, ui::OkOnly);
    EXPECT_EQ(shownRights(), edited);
    EXPECT_EQ(find<QLineEdit>(&editor, "txtEmpName")->text(), "REYES , JOSEPH");
    EXPECT_EQ(storedRights("1002"), kReyes);
}

TEST_F(RightsEditorTest, RightsAreNotSavedWithoutTheirAuditLine) {
    choose("1002");
    box(2)->click();
    // Here the audit procedure fails, not the one that saves the rights. The stored rights must
    // still equal kReyes, so the two writes stand or fall together.
    db->procedures().add("Clinical_Area..spSaveUserLogs", [](db::Connection&, const db::Args&) -> db::Recordset {
        throw db::Error(QStringLiteral("the audit trail is full"));
    });
    ui::MsgBoxScript answers;
    save();
    EXPECT_EQ(prompts(answers), QStringList{"the audit trail is full"});
    EXPECT_EQ(storedRights("1002"), kReyes);
    EXPECT_TRUE(box(2)->isChecked()) << "the boxes stay for another try";
}

TEST_F(RightsEditorTest, SavingOnesOwnRightsAppliesThemAtOnce) {
    userwindows::ComponentOnTestDb component(db);
    // Signs in as the employee who is edited below, which is the condition for a save to reach the
    // main window's buttons.
    userwindows::signInAtStart("1002", "nurse2");
    userwindows::MainWindowStandIn main;
    // Switched on by hand, so that the check after the save sees it change and does not just find
    // a button that was off from the start.
    main.cmdPostCharge->setEnabled(true);

    choose("1002");
    box(3)->click();   // Post Charge off
    box(1)->click();   // Cash Assessment on
    ui::MsgBoxScript answers;
    save();
    EXPECT_FALSE(main.cmdPostCharge->isEnabled());
    EXPECT_TRUE(main.cmdCash->isEnabled());
    // The box for this right was not touched: 1002 holds it at index 0 of kReyes, so its button
    // has to be enabled after the save.
    EXPECT_TRUE(main.cmdRegister->isEnabled());

    // Another employee's rights leave the signed-in user's buttons as they are.
    choose("1003");
    box(3)->click();
    save();
    EXPECT_FALSE(main.cmdPostCharge->isEnabled());
}

TEST_F(RightsEditorTest, CloseAndEscLeaveTheWindow) {
    click(find<QPushButton>(&editor, "cmdClose"));
    EXPECT_FALSE(editor.isVisible());
    // The window is shown again so that Esc is tested on an open window; after the button it was
    // already hidden.
    editor.show();
    pressKey(find<QLineEdit>(&editor, "txtSeach"), Qt::Key_Escape);
    EXPECT_FALSE(editor.isVisible());
}

// --- employee search ---------------------------------------------------------

namespace {

// Adds five employees whose names begin with O and contain characters that mean something in SQL:
// a quote, a percent sign and a double dash. The last argument is the department. The name search
// covers only 00 and 9, so 3003 in department 5 can be found by code but not by name.
struct EmployeeSearchTest : UserWindowsTest {
    frmUserSetting editor;

    EmployeeSearchTest() {
        addPasswordRows("3001", "O'NEIL", "MARY", "9");
        addPasswordRows("3002", "ONG", "PETER", "00");
        addPasswordRows("3003", "OCHOA", "RAMON", "5");
        addPasswordRows("3004", "O%HARA", "JANE", "9");
        addPasswordRows("3005", "OXFORD--SMITH", "LEE", "9");
    }

    static QStringList listed(frmUserSearching& w) {
        auto* grid = find<ui::FlexGrid>(&w, "mshflexList");
        QStringList codes;
        // Starts below the header row and skips rows without a code, because a search that finds
        // nothing leaves one blank row in the grid. Such a result comes back as an empty list.
        for (int r = 1; r < grid->Rows(); ++r)
            if (!grid->TextMatrix(r, 1).isEmpty())
                codes << grid->TextMatrix(r, 1);
        return codes;
    }
};

} // namespace

TEST_F(EmployeeSearchTest, OpensWithTheEditorsSearchTextAsCode) {
    editor.txtSeach->setText(QStringLiteral("3003"));
    // The search text must be set before this line: the window reads it and runs its first search
    // while it is constructed, without being shown.
    frmUserSearching w(editor);
    EXPECT_EQ(w.windowTitle(), "  User Searching");
    EXPECT_EQ(find<QLineEdit>(&w, "txtSearchID")->text(), "3003");
    auto* grid = find<ui::FlexGrid>(&w, "mshflexList");
    EXPECT_EQ(grid->Cols(), 3);
    EXPECT_EQ(grid->TextMatrix(0, 1), "EMPLOYEEID.# ");
    EXPECT_EQ(grid->TextMatrix(0, 2), "EMPLOYEE NAME  ");
    EXPECT_EQ(grid->ColWidth(0), 0);
    EXPECT_EQ(grid->ColWidth(1), 1500);
    EXPECT_EQ(grid->ColWidth(2), 6000);
    EXPECT_EQ(listed(w), QStringList{"3003"}) << "a code search finds an employee of any department";
    EXPECT_EQ(grid->TextMatrix(1, 2), "OCHOA , RAMON");
}

TEST_F(EmployeeSearchTest, TypedTextOnlyChangesTheResult) {
    // Name results are ordered by name, not by code: "o" gives O%HARA, O'NEIL, ONG and
    // OXFORD--SMITH, hence 3004, 3001, 3002, 3005. Percent and underscore match only themselves,
    // so "O%" finds just O%HARA, and "O_" finds nobody, though as a wildcard it would fit every
    // one of them. An empty name lists eight of the nine employees, with 3003 left out because of
    // its department.
    const struct {
        const char* why;
        const char* box;
        const char* typed;
        QStringList codes;
    } kCases[] = {
        {"code", "txtSearchID", "1002", {"1002"}},
        {"code with blanks", "txtSearchID", " 3001 ", {"3001"}},
        {"code with a quote trick", "txtSearchID", "1001' or '1'='1", {}},
        {"code as a wildcard", "txtSearchID", "%", {}},
        {"code with a comment", "txtSearchID", "1001'--", {}},
        {"code as a comment", "txtSearchID", "--", {}},
        {"name start, departments 00 and 9 only", "txtSearchName", "o", {"3004", "3001", "3002", "3005"}},
        {"name in any case", "txtSearchName", "reyes", {"1002"}},
        {"name with a quote", "txtSearchName", "O'", {"3001"}},
        {"name with a quote trick", "txtSearchName", "x' or '1'='1", {}},
        {"percent is a letter", "txtSearchName", "O%", {"3004"}},
        {"percent alone", "txtSearchName", "%", {}},
        {"underscore is a letter", "txtSearchName", "O_", {}},
        {"double dash", "txtSearchName", "--", {}},
        {"double dash inside", "txtSearchName", "OXFORD--", {"3005"}},
        {"empty name lists the unit", "txtSearchName", "", {"1001", "1003", "3004", "3001", "3002", "3005", "1002", "1004"}},
    };
    frmUserSearching w(editor);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        auto* box = find<QLineEdit>(&w, QLatin1String(c.box));
        typeInto(box, QString::fromLatin1(c.typed));
        pressKey(box, Qt::Key_Return);
        EXPECT_EQ(listed(w), c.codes);
        // The grid keeps its header and at least one row below it, even for the cases that find
        // nobody.
        EXPECT_GE(find<ui::FlexGrid>(&w, "mshflexList")->Rows(), 2);
    }
    // Nine is the fixture's four employees, 1001 to 1004, plus the five added here.
    EXPECT_EQ(db.scalar("select count(*) from Password..tbPasswordMain").toInt(), 9) << "nothing was changed";
}

TEST_F(EmployeeSearchTest, SearchWithoutRowsLeavesOneEmptyRowThatCannotBeTaken) {
    editor.txtSeach->setText(QStringLiteral("1002"));
    // Filled in beforehand so that taking the blank row would show, by overwriting this code.
    editor.txtEmpID->setText(QStringLiteral("1002"));
    frmUserSearching w(editor);
    // The window has to be visible first; only then does isVisible() after the click mean that
    // Select refused to close it.
    w.show();
    ASSERT_EQ(listed(w), QStringList{"1002"});
    typeInto(find<QLineEdit>(&w, "txtSearchName"), QStringLiteral("ZZZ"));
    pressKey(find<QLineEdit>(&w, "txtSearchName"), Qt::Key_Return);
    auto* grid = find<ui::FlexGrid>(&w, "mshflexList");
    EXPECT_EQ(grid->Rows(), 2) << "the earlier result is gone";
    EXPECT_EQ(grid->TextMatrix(1, 1), "");
    click(find<QPushButton>(&w, "cmdSelect"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(editor.txtEmpID->text(), "1002");
}

TEST_F(EmployeeSearchTest, TakingARowFillsTheEditor) {
    frmUserSearching w(editor);
    w.show();
    typeInto(find<QLineEdit>(&w, "txtSearchName"), QStringLiteral("o"));
    pressKey(find<QLineEdit>(&w, "txtSearchName"), Qt::Key_Return);
    auto* grid = find<ui::FlexGrid>(&w, "mshflexList");
    // Row 1 holds 3004, so 3001 in row 2 is not the row the list opens on. Taking it shows that
    // the current row counts and not simply the first result.
    ASSERT_EQ(grid->TextMatrix(2, 1), "3001");
    grid->setRow(2);
    // The signal is emitted directly, with no mouse position involved, so the row to take has to
    // be set on the line before.
    emit grid->DblClick();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(editor.txtSeach->text(), "3001");
    EXPECT_EQ(editor.txtEmpID->text(), "3001");
    EXPECT_EQ(editor.txtEmpName->text(), "O'NEIL , MARY");
}

// A search opens the list on the first employee it found; the whole unit, listed
// for an empty name, offers none to Select.
TEST_F(EmployeeSearchTest, TheListOpensOnTheFirstFoundAndOnNoneForTheWholeUnit) {
    frmUserSearching w(editor);
    w.show();
    auto* name = find<QLineEdit>(&w, "txtSearchName");
    auto* grid = find<ui::FlexGrid>(&w, "mshflexList");
    typeInto(name, QStringLiteral("o"));
    pressKey(name, Qt::Key_Return);
    // Row 0 is the header and row 1 the first employee. A current row of 0 therefore means that no
    // employee is chosen.
    EXPECT_EQ(grid->Row(), 1);
    typeInto(name, QString());
    pressKey(name, Qt::Key_Return);
    // Makes sure that employees are listed, so that the row 0 checked next comes from the missing
    // choice and not from an empty result.
    ASSERT_GT(grid->Rows(), 2);
    EXPECT_EQ(grid->Row(), 0);
    click(find<QPushButton>(&w, "cmdSelect"));
    EXPECT_TRUE(w.isVisible()) << "nothing highlighted, nothing taken";
    EXPECT_EQ(editor.txtEmpID->text(), "");
}

TEST_F(EmployeeSearchTest, CloseTakesNothing) {
    // This code finds an employee as the window opens, so there is a row that could be taken, and
    // Close must still leave the editor's employee code empty.
    editor.txtSeach->setText(QStringLiteral("1001"));
    frmUserSearching w(editor);
    w.show();
    click(find<QPushButton>(&w, "cmdClose"));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(editor.txtEmpID->text(), "");
}

/*
 * Drives frmTransaction_UserValidation as a user would and checks what it publishes in the
 * session, which message boxes it raises and what it writes to the audit trail. With
 * post-or-cancel set, the dialog asks for a remark besides the two codes; with 0 it asks for the
 * codes alone. Refused codes close the dialog, whereas a remark that is too short keeps it open.
 * Both leave ValidatedUserID empty. One dialog object serves all showings of a test, so the cases
 * also cover what one showing leaves for the next.
 */
#include "ValidationFixture.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest/QTest>

#include "platform/ui/FlexGrid.h"
#include "session/frmTransaction_UserValidation.h"

using namespace testsupport;

namespace {

// Built from the fixture's UnitStationID and ProgramTitle. The title is set there with a leading
// blank, which must not appear after "HD-".
const QString kUnauthorizedForDepartment = QStringLiteral("Unauthorized user for this department(HD-Visual Lumora - Hemodialysis)");
const QString kTooShort = QStringLiteral("Please enter more than 5 letters.");

// The base fixture runs first, so the employees and the session state exist before w is
// constructed. The two remarks are inserted after that, so the pick list has to read them when it
// opens.
struct TransactionValidationTest : validationtest::ValidationTest {
    frmTransaction_UserValidation w;

    TransactionValidationTest() {
        for (const auto& [code, remark] : {std::pair{"CM01", "Unused medicine returned"},
                                           std::pair{"CM02", "Wrong item charged"}})
            db.exec("insert into Station..tbNurseCMRemarks (RemarksType, RemarksCode, Remarks) values (?, ?, ?)",
                    {7, code, remark});
    }

    QLineEdit* box(const char* name) { return find<QLineEdit>(&w, QString::fromLatin1(name)); }
    QPlainTextEdit* remarks() { return find<QPlainTextEdit>(&w, "txtRemarks"); }

    // The post-or-cancel value is back at 0 once the dialog has closed, so it must be set before
    // each show(). The wait is needed because hasFocus() holds only in the active window.
    void showDialog(int postOrCancel = 1) {
        w.setPostOrCancel(postOrCancel);
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Presses Enter after the user code but not after the access code, so that each test chooses
    // how to finish: Enter, OK or Esc.
    void typeCodes(const QString& user, const QString& code) {
        typeInto(box("txtUserID"), user);
        pressKey(box("txtUserID"), Qt::Key_Return);
        typeInto(box("txtAccessCode"), code);
    }
    // Line breaks are sent as real Enter presses, so they pass through the box's own key handling;
    // the text between them is inserted without key events. "Wrong item\ncharged" becomes an
    // insert, an Enter and another insert.
    void setRemark(const QString& text) {
        remarks()->clear();
        remarks()->setFocus();
        const QStringList lines = text.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                pressKey(remarks(), Qt::Key_Return);
            remarks()->insertPlainText(lines[i]);
        }
    }
    // Picks the remark of the given grid row in the pick list that Command1 opens.
    void pickRemark(int row) {
        // Registered before the click, because the click opens a modal list and returns only when
        // that list has closed. Row 0 is the heading, so row 1 is CM01 and row 2 is CM02.
        whenModal([row](QWidget* pickList) {
            auto* grid = find<ui::FlexGrid>(pickList, "mshFlexCMRemarks");
            grid->setRow(row);
            pressKey(grid, Qt::Key_Return);
        });
        click(find<QPushButton>(&w, "Command1"));
    }
};

} // namespace

TEST_F(TransactionValidationTest, RightCodeAndRemarkValidate) {
    showDialog();
    EXPECT_EQ(w.Height(), 4155);
    EXPECT_TRUE(find<QGroupBox>(&w, "fraRemarks")->isEnabled());
    EXPECT_EQ(find<QGroupBox>(&w, "fraRemarks")->title(), "Reason for this transaction");
    EXPECT_TRUE(box("txtUserID")->hasFocus());

    typeCodes(QStringLiteral("1001"), QStringLiteral("nurse1"));
    EXPECT_TRUE(box("txtAccessCode")->hasFocus()) << "Enter in the user code moves on to the access code";
    setRemark(QStringLiteral("  Unused medicine returned  "));
    click(find<QPushButton>(&w, "cmdOK"));

    const session::State& s = session::state();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(s.ValidatedUserID, "1001");
    // The blanks typed on both sides of the remark are trimmed before it is stored.
    EXPECT_EQ(s.TransactionRemarks, "Unused medicine returned");
    EXPECT_EQ(w.PostOrCancel(), 0) << "set again before every showing";
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(TransactionValidationTest, CodeInAnotherCaseValidatesAsStored) {
    // Needs the extra HD row: this dialog checks the station, and addEmployee() alone leaves an
    // employee where 3003 is, with the unit's department only.
    hospitaldb::addEmployee(db.conn(), "RN0123", "LIM", "ROSA", "", validationtest::hashOf("nurse5"), {});
    db.exec("insert into Password..tbPasswordDepartment (EmployeeID, DepartmentCode) values (?, ?)", {"RN0123", "HD"});
    showDialog(0);
    typeCodes(QStringLiteral("rn0123"), QStringLiteral("nurse5"));
    pressKey(box("txtAccessCode"), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // The stored spelling is published, not the "rn0123" that was typed.
    EXPECT_EQ(session::state().ValidatedUserID, "RN0123");
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(TransactionValidationTest, WithoutPostOrCancelNoRemarkIsAsked) {
    showDialog(0);
    EXPECT_EQ(w.Height(), 2505);
    EXPECT_FALSE(find<QGroupBox>(&w, "fraRemarks")->isEnabled());
    EXPECT_LT(w.height(), find<QGroupBox>(&w, "fraRemarks")->geometry().top()) << "the frame is out of view";
    typeCodes(QStringLiteral("1001"), QStringLiteral("nurse1"));
    pressKey(box("txtAccessCode"), Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(session::state().ValidatedUserID, "1001");
    EXPECT_EQ(session::state().TransactionRemarks, "");
}

TEST_F(TransactionValidationTest, RemarkNeedsMoreThanFiveLetters) {
    // A null stored text marks a refusal. Only letters from A to Z in either case count, and there
    // must be at least six: "abc12" has three and "abcde" five. The fourth case shows six letters
    // but only four of them count, while "a b c d e f" has exactly six and passes with its blanks
    // kept.
    const struct { const char* why; const char* typed; const char* stored; } kCases[] = {
        {"three letters and two digits", "abc12", nullptr},
        {"exactly five letters", "abcde", nullptr},
        {"blanks only", "      ", nullptr},
        {"letters outside A to Z do not count", "abcd\xc3\xb1\xc3\xa9", nullptr},
        {"six single letters", "a b c d e f", "a b c d e f"},
        {"one line per line break, two blanks each", "Wrong item\ncharged", "Wrong item  charged"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        session::state().ValidatedUserID = QStringLiteral("1001");   // as an earlier acceptance left it
        showDialog();
        typeCodes(QStringLiteral("1001"), QStringLiteral("nurse1"));
        setRemark(QString::fromUtf8(c.typed));
        // The script keeps the boxes of earlier cases, so each case compares with the count taken
        // just before its own key press.
        const auto before = boxes.shown().size();
        pressKey(box("txtAccessCode"), Qt::Key_Return);
        if (c.stored) {
            EXPECT_FALSE(w.isVisible());
            EXPECT_EQ(boxes.shown().size(), before);
            EXPECT_EQ(session::state().ValidatedUserID, "1001");
            EXPECT_EQ(session::state().TransactionRemarks, QString::fromUtf8(c.stored));
            continue;
        }
        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().back().prompt, kTooShort);
        EXPECT_EQ(boxes.shown().back().title, "Notification");
        EXPECT_EQ(boxes.shown().back().buttons, ui::IconCritical);
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(remarks()->hasFocus());
        EXPECT_EQ(session::state().ValidatedUserID, "") << "the user is published only on full acceptance";
        // The refused dialog is still open here. Esc ends this showing so that the next case
        // starts a new one, and it must not publish the user whose codes were right.
        pressKey(remarks(), Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(session::state().ValidatedUserID, "");
        EXPECT_EQ(session::state().TransactionRemarks, "");
    }
}

// A user code that names nobody is on the audit trail without its text.
TEST_F(TransactionValidationTest, RefusedCodeClosesUnvalidatedAndIsAudited) {
    const char* unknown = "(unknown employee code)";
    // Employee 3003 types the right access code, so that refusal comes from the missing HD row
    // alone.
    const struct { const char* why; const char* user; const char* code; const char* audited; } kCases[] = {
        {"wrong access code", "1001", "nurse2", "1001"},
        {"employee without the station", "3003", "clerk3", "3003"},
        {"empty fields", "", "", unknown},
        {"comment and wildcard in the user code", "1001%--", "nurse1", unknown},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        session::state().ValidatedUserID = QStringLiteral("1001");   // as an earlier acceptance left it
        showDialog();
        typeCodes(QString::fromLatin1(c.user), QString::fromLatin1(c.code));
        // Long enough to pass the remark check, so the box that follows can only be about the
        // codes.
        setRemark(QStringLiteral("Unused medicine returned"));
        const auto before = boxes.shown().size();
        click(find<QPushButton>(&w, "cmdOK"));

        ASSERT_EQ(boxes.shown().size(), before + 1);
        EXPECT_EQ(boxes.shown().back().prompt, kUnauthorizedForDepartment);
        EXPECT_EQ(boxes.shown().back().title, "Notification");
        EXPECT_EQ(boxes.shown().back().buttons, ui::IconInformation);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(session::state().ValidatedUserID, "");
        EXPECT_EQ(session::state().TransactionRemarks, "");
        const QStringList audit = auditLines();
        ASSERT_FALSE(audit.isEmpty());
        EXPECT_EQ(audit.back(), QString::fromLatin1(c.audited) + "|Failed User Validation : Station HD");
        // QString::contains() is true for an empty text, so the check would fail for the case
        // without an access code.
        if (*c.code) {
            EXPECT_FALSE(audit.back().contains(QString::fromLatin1(c.code)));
        }
    }
}

TEST_F(TransactionValidationTest, ApostropheIsDroppedInEveryBox) {
    showDialog();
    typeText(box("txtUserID"), QStringLiteral("10'01"));
    typeText(box("txtAccessCode"), QStringLiteral("nur'se1"));
    // Typed rather than passed to setRemark(), whose inserted text would skip the key handling
    // that drops the apostrophe. The dashes and the percent sign must stay.
    typeText(remarks(), QStringLiteral("patient's own -- 100% unused"));
    EXPECT_EQ(box("txtUserID")->text(), "1001");
    EXPECT_EQ(box("txtAccessCode")->text(), "nurse1");
    EXPECT_EQ(remarks()->toPlainText(), "patients own -- 100% unused");
    click(find<QPushButton>(&w, "cmdOK"));
    EXPECT_EQ(session::state().ValidatedUserID, "1001");
    EXPECT_EQ(session::state().TransactionRemarks, "patients own -- 100% unused");
}

// Both codes are right in every round, so nothing but the Esc key stands between the user and an
// acceptance. It must work from each of the three boxes and raise no message.
TEST_F(TransactionValidationTest, EscLeavesNobodyValidated) {
    for (const char* where : {"txtUserID", "txtAccessCode", "txtRemarks"}) {
        SCOPED_TRACE(where);
        session::state().ValidatedUserID = QStringLiteral("1001");
        showDialog();
        typeCodes(QStringLiteral("1001"), QStringLiteral("nurse1"));
        pressKey(find<QWidget>(&w, QString::fromLatin1(where)), Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(session::state().ValidatedUserID, "");
        EXPECT_EQ(w.PostOrCancel(), 0);
    }
    EXPECT_TRUE(prompts().isEmpty());
}

TEST_F(TransactionValidationTest, SecondShowingStartsCleared) {
    showDialog();
    typeCodes(QStringLiteral("1001"), QStringLiteral("nurse1"));
    setRemark(QStringLiteral("Unused medicine returned"));
    pressKey(box("txtAccessCode"), Qt::Key_Return);
    // The result has to outlast the closing, since the caller reads it afterwards. Clearing is
    // therefore the work of the next showing, which the checks below cover.
    ASSERT_EQ(session::state().ValidatedUserID, "1001");

    showDialog();
    EXPECT_EQ(session::state().ValidatedUserID, "");
    EXPECT_EQ(session::state().TransactionRemarks, "");
    EXPECT_EQ(box("txtUserID")->text(), "");
    EXPECT_EQ(box("txtAccessCode")->text(), "");
    EXPECT_EQ(remarks()->toPlainText(), "");
}

// A pick is appended after ", " unless the box is empty or already holds that remark. Picking rows
// 1, 1 and 2 therefore gives one copy of the first text followed by the second.
TEST_F(TransactionValidationTest, PickedRemarksAreAddedOnce) {
    showDialog();
    pickRemark(1);
    EXPECT_EQ(remarks()->toPlainText(), "Unused medicine returned") << "no leading comma in an empty box";
    pickRemark(1);
    EXPECT_EQ(remarks()->toPlainText(), "Unused medicine returned") << "the same remark is added once";
    pickRemark(2);
    EXPECT_EQ(remarks()->toPlainText(), "Unused medicine returned, Wrong item charged");

    // Closing the list without a pick adds nothing, not even the last pick.
    remarks()->setPlainText(QStringLiteral("Returned"));
    // "Wrong item charged" was picked last and is no longer in the box, so a pick kept from the
    // earlier opening would be added here and show up.
    whenModal([](QWidget* pickList) { click(find<QAbstractButton>(pickList, "imgLegend")); });
    click(find<QPushButton>(&w, "Command1"));
    EXPECT_EQ(remarks()->toPlainText(), "Returned");
}

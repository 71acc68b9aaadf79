/*
 * Exercises the master search window on the way from a typed name to the registration. A last name
 * and a gender run the search, and Enter on a found row checks the person for a recorded death, an
 * open stay and an unpaid bill before a request goes to the registration opener. The fixture's
 * recorder takes the place of the registration window, so the tests read requests, which stays
 * empty when a check has stopped the person. A card number and the button for a new person are the
 * other ways to a request.
 */
#include "SearchFixture.h"

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QtTest/QTest>

#include "patients/NameKeys.h"
#include "patients/frmMasterSearch.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Keys.h"

using namespace testsupport;

namespace {

struct MasterSearchTest : searchtest::SearchTest {
    frmMasterSearch w;

    // Shown at once, because the tests read the window's visibility as an outcome: it hides when
    // the search has ended and stays when the user may try again.
    MasterSearchTest() { w.show(); }

    // The object names carry their index in brackets: txtName(0) is the last name and txtName(1)
    // the first name.
    QLineEdit* name(int i) { return find<QLineEdit>(&w, QStringLiteral("txtName(%1)").arg(i)); }
    QPushButton* button(const char* n) { return find<QPushButton>(&w, QLatin1String(n)); }
    ui::FlexGrid* grid() { return find<ui::FlexGrid>(&w, "grdPatient"); }

    // Types the last name and clicks the gender, which runs the search.
    void search(const QString& last, bool male) {
        typeInto(name(0), last);
        // A click on the gender already chosen runs nothing, so this helper searches only when it
        // changes the gender. Later searches for the same gender go through vkCommand1(0).
        click(find<QRadioButton>(&w, male ? "Option1(0)" : "Option1(1)"));
    }
    // The row of the hospital number, picked with Enter.
    void pick(const QString& hospNum) {
        // Row 0 is the headings and column 3 the hospital number.
        for (int row = 1; row < grid()->Rows(); ++row)
            if (grid()->TextMatrix(row, 3) == hospNum) {
                grid()->setRow(row);
                // The key press runs the whole pick, with the windows it opens, before it returns.
                // A test that expects a notice or a balance check must set its hook before it
                // calls pick.
                pressKey(grid(), Qt::Key_Return);
                return;
            }
        // FAIL leaves only this helper, and the test goes on after the call, so the checks that
        // follow a missed pick may fail as well.
        FAIL() << "no row for " << hospNum.toStdString();
    }
    int logRows() { return db.scalar("select count(*) from Patient_Data..tbAdmitWithBalanceLogs").toInt(); }
};

} // namespace

TEST_F(MasterSearchTest, ChecksComeFirstAndTheButtonsFollowTheSearch) {
    EXPECT_FALSE(button("vkCommand1(0)")->isEnabled());
    EXPECT_FALSE(button("vkCommand1(3)")->isEnabled());
    // A first name alone is enough to enable the search button, although the search itself then
    // asks for the last name.
    typeText(name(1), "a");
    EXPECT_TRUE(button("vkCommand1(0)")->isEnabled()) << "a name typed enables the search";
    EXPECT_FALSE(button("vkCommand1(3)")->isEnabled());

    // Only a first name is typed so far, so this click starts a search that stops at the last name
    // and gives the first of the two prompts expected below.
    click(find<QRadioButton>(&w, "Option1(0)"));
    click(find<QRadioButton>(&w, "Option1(0)"));   // the same gender again runs nothing
    typeInto(name(0), "SANTIAGO");
    // Qt does not let the checked button of an exclusive group be unchecked, so the exclusiveness
    // is turned off first. That gives a last name without a gender, the state behind the second
    // prompt.
    find<QRadioButton>(&w, "Option1(0)")->setAutoExclusive(false);
    find<QRadioButton>(&w, "Option1(0)")->setChecked(false);
    click(button("vkCommand1(0)"));
    EXPECT_EQ(prompts(), (QStringList{"Please fill up the LastName!", "Please fill up the Gender!"}));
    EXPECT_EQ(boxes.shown()[0].buttons, ui::IconCritical);
    // Neither search got past its checks, so registering a new person is still not offered.
    EXPECT_TRUE(button("vkCommand1(3)")->isEnabled() == false);
}

TEST_F(MasterSearchTest, TypedTextIsUpperCasedWithoutApostrophesAndFindsTheStoredName) {
    search(QStringLiteral("o'brien"), true);
    // The apostrophe is dropped from the typed name but not from the stored one, so the search has
    // to find O'BRIEN by OBRIEN.
    EXPECT_EQ(name(0)->text(), "OBRIEN");
    ASSERT_EQ(grid()->Rows(), 2);
    EXPECT_EQ(grid()->TextMatrix(0, 0), "Last Name ");
    EXPECT_EQ(grid()->TextMatrix(1, 0), "O'BRIEN");
    EXPECT_EQ(grid()->TextMatrix(1, 3), "00012350");
    EXPECT_EQ(grid()->TextMatrix(1, 4), "03/17/1958");
    EXPECT_TRUE(grid()->isEnabled());
    EXPECT_FALSE(find<QProgressBar>(&w, "Animation1")->isVisible()) << "the busy indicator stops";
    EXPECT_TRUE(button("vkCommand1(3)")->isEnabled());

    // Nothing found: the grid is disabled; hostile text never breaks the search.
    for (const QString& typed : {QStringLiteral("%"), QStringLiteral("_"), QStringLiteral("ZZ\"Q"),
                                 QString(10240, QLatin1Char('X'))}) {
        // Only ten characters go into the trace, as the last case is 10240 letters long.
        SCOPED_TRACE(typed.left(10).toStdString());
        name(0)->setText(typed);
        // The gender is still chosen from the first search, so the button is what runs these.
        click(button("vkCommand1(0)"));
        EXPECT_FALSE(grid()->isEnabled());
        EXPECT_TRUE(prompts().isEmpty());
    }
    typeInto(name(0), "pe");
    // "ñ" has no key of its own on the test's keyboard: send the character.
    QTest::sendKeyEvent(QTest::Click, name(0), Qt::Key_unknown, QString::fromUtf8("ñ"), Qt::NoModifier);
    typeText(name(0), "a");
    // The gender changes from male to female here, so the click itself runs the search.
    click(find<QRadioButton>(&w, "Option1(1)"));
    EXPECT_EQ(name(0)->text(), QString::fromUtf8("PEÑA"));
    EXPECT_EQ(grid()->TextMatrix(1, 3), "00012351");
}

// The name boxes keep every letter typed, accented ones included, upper-cased,
// and refuse the rest with the tip; a name typed without its marks finds the
// marked one, and the marked one finds it too.
TEST_F(MasterSearchTest, NameBoxesKeepEveryLetterAndFindANameWithOrWithoutItsMarks) {
    for (int i = 0; i < 3; ++i) {
        for (const namekeys::NameKey& k : namekeys::kNameKeys) {
            SCOPED_TRACE(QStringLiteral("txtName(%1): %2").arg(i).arg(QLatin1String(k.why)).toStdString());
            name(i)->clear();
            name(i)->setFocus();
            // Read once beforehand, so that a tip left by the key before is not counted for this
            // one.
            ui::takeLastRefusal();
            namekeys::typeKey(name(i), k);
            EXPECT_EQ(name(i)->text(), QString::fromUtf8(k.shows));
            // An empty shows marks a key the box refuses: the box stays empty and the tip is
            // given. An accepted key must give no tip.
            EXPECT_EQ(ui::takeLastRefusal(), *k.shows ? QString() : namekeys::kTip);
        }
        // Leaves the box blank, so that no leftover first or middle name narrows the searches
        // below.
        name(i)->clear();
    }
    // The last name is blank, so this click only chooses the gender; the searches in the loop are
    // run from the button.
    click(find<QRadioButton>(&w, "Option1(1)"));
    // "peñ" is only the beginning of the name, so the last case also shows that the first letters
    // are enough to find it.
    for (const char* typed : {"pena", "PEÑA", "peñ"}) {
        SCOPED_TRACE(typed);
        name(0)->clear();
        typeHalves(name(0), QString::fromUtf8(typed));
        click(button("vkCommand1(0)"));
        ASSERT_EQ(grid()->Rows(), 2);
        EXPECT_EQ(grid()->TextMatrix(1, 0), QString::fromUtf8("PEÑA"));
        EXPECT_EQ(grid()->TextMatrix(1, 3), "00012351");
    }
}

// A name pasted, dropped or committed by an input method into a name box goes
// through the box's filter as typed letters do: composed, upper-cased, a digit
// refused with the tip; and the name so put finds the stored one.
TEST_F(MasterSearchTest, ANamePutInByAnotherRoadThanTheKeysIsFilteredAsTypedLettersAre) {
    // The stored name ends in the single composed letter U+00C9, so a name put into the box must
    // end up in that form, or be matched without its mark, to find this row.
    db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex) "
            "values ('00012399', ?, 'MARIA', 'REYES', 'F')",
            {QStringLiteral("JOS\u00c9")});
    for (const namekeys::Road road : namekeys::kRoads)
        for (const namekeys::PutName& p : namekeys::kPutNames) {
            SCOPED_TRACE(std::string(namekeys::roadName(road)) + ": " + p.why);
            name(0)->clear();
            ui::takeLastRefusal();
            namekeys::putName(name(0), p.given, road);
            EXPECT_EQ(name(0)->text(), p.shows);
            EXPECT_EQ(ui::takeLastRefusal(), p.refused ? namekeys::kTip : QString());
        }
    // The box still holds the last name of the table, and the change of gender searches for it.
    click(find<QRadioButton>(&w, "Option1(1)"));
    QStringList found;
    for (int row = 1; row < grid()->Rows(); ++row) found << grid()->TextMatrix(row, 3);
    // Other people may match the name as well, so the new number only has to be among those found.
    EXPECT_TRUE(found.contains("00012399")) << found.join(", ").toStdString();
}

TEST_F(MasterSearchTest, APickedPersonGoesToTheRegistrationWithTheMasterFilesParticulars) {
    db.exec("update Patient_Data..tbMaster set PWDID = 'PWD-2021-0777' where HospNum = '00012354'");
    search(QStringLiteral("SANTIAGO"), true);
    pick(QStringLiteral("00012354"));
    EXPECT_TRUE(prompts().isEmpty());
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(requests.size(), 1u);
    const patients::RegistrationRequest& r = requests[0];
    EXPECT_EQ(r.mode, patients::RegistrationMode::FromMaster);
    EXPECT_EQ(r.hospNum, "00012354");
    // The person keeps the hospital number, while the visit and hemodialysis numbers are still to
    // be given. The two marks differ by a blank: one at the end of idNum, two at the end of
    // hemoNum, and the comparison is exact.
    EXPECT_EQ(r.idNum, " A U T O ");
    EXPECT_EQ(r.hemoNum, " A U T O  ");
    EXPECT_EQ(r.lastName, "SANTIAGO");
    EXPECT_EQ(r.firstName, "CARLO");
    EXPECT_EQ(r.middleName, "MAGNO");
    EXPECT_EQ(r.birthDate, QDate(1990, 12, 1));
    EXPECT_EQ(r.civilStatus, patients::CivilStatus::Single);
    EXPECT_EQ(r.town, "Hillside");
    EXPECT_EQ(r.pwdID, "PWD-2021-0777") << "the PWD number goes along without an unpaid bill too";
    EXPECT_EQ(r.sex, patients::Sex::Male);
    EXPECT_TRUE(r.personalAccount);
    EXPECT_TRUE(r.editable);
    EXPECT_EQ(r.status, "NEW");
    // The time comes from the connection's clock, which the fixture pins to 2024-05-10 09:00.
    EXPECT_EQ(r.registeredAt, QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    // The number also goes into the session, where the balance check looks for its patient.
    EXPECT_EQ(session::state().CurrentHospNum, "00012354");
    EXPECT_FALSE(session::state().RegisterFromAdmission);
}

TEST_F(MasterSearchTest, DeceasedPersonIsRefusedWithTheNotice) {
    QString shownName;
    search(QString::fromUtf8("PEÑA"), false);
    whenModal([&](QWidget* notice) {
        // Copied while the notice is open and checked after it has closed.
        shownName = find<QLabel>(notice, "lblPatientName")->text();
        click(find<QPushButton>(notice, "cmdClose"));
    });
    pick(QStringLiteral("00012351"));
    EXPECT_EQ(shownName, QString::fromUtf8("PEÑA , ROSARIO L"));
    EXPECT_TRUE(requests.empty());
    // A refusal leaves the search open for another try, whereas a person who passes the checks
    // closes it.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(grid()->TextMatrix(1, 0), "") << "the grid is reset when the search is active again";
}

TEST_F(MasterSearchTest, OpenStaysAreRefusedOrQuestionedByTheSetting) {
    const QString question = QStringLiteral("The Patient is currently registered. Do you want to proceed?");
    const QString refusal = QStringLiteral("This patient is already register please verify at the list of patient ");
    // With the setting off, an open stay is refused by a message that offers no choice. With it
    // on, the same stay brings up a question, and only the case answered Yes hands over a request.
    const struct { const char* why; bool allowExisting; const char* last; bool male; const char* hospNum;
                   std::vector<int> answers; QStringList prompts; bool registers; } cases[] = {
        {"admitted, setting off", false, "DELA CRUZ", true, "00012352", {}, {refusal}, false},
        {"at a visit, setting off", false, "MENDOZA", false, "00012353", {}, {refusal}, false},
        {"admitted, setting on, No", true, "DELA CRUZ", true, "00012352", {ui::AnswerNo}, {question}, false},
        {"admitted, setting on, Yes", true, "DELA CRUZ", true, "00012352", {ui::AnswerYes}, {question}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case has a script of its own, so the answers and prompts of one case do not run
        // into the next.
        ui::MsgBoxScript answers;
        for (int a : c.answers)
            answers.answer(a);
        // Emptied so that the count below is this case's alone.
        requests.clear();
        frmMasterSearch search;
        search.show();
        // Set after the window is shown and still obeyed, so it is not read when the window is
        // built.
        session::state().AllowRegisterExistingPatient = c.allowExisting;
        typeInto(find<QLineEdit>(&search, "txtName(0)"), QLatin1String(c.last));
        click(find<QRadioButton>(&search, c.male ? "Option1(0)" : "Option1(1)"));
        auto* g = find<ui::FlexGrid>(&search, "grdPatient");
        g->setRow(1);
        ASSERT_EQ(g->TextMatrix(1, 3), QLatin1String(c.hospNum));
        pressKey(g, Qt::Key_Return);
        EXPECT_EQ(testsupport::prompts(answers), c.prompts);
        EXPECT_EQ(requests.size(), c.registers ? 1u : 0u);
        if (!c.prompts.isEmpty() && c.prompts[0] == question) {
            EXPECT_EQ(answers.shown()[0].title, "WARNING");
            EXPECT_EQ(answers.shown()[0].buttons, ui::YesNo + ui::IconCritical);
        }
    }
}

TEST_F(MasterSearchTest, BlankCellOfTheReturnColumnIsNotAChoice) {
    db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex) "
            "values ('00099001', 'ZAMORA', 'LEO', '', 'M')");
    frmMasterSearch search;
    // The cell in the return column decides whether a row counts as a choice. Column 2 is blank
    // for this person, whose middle name is stored empty, so Enter on the filled row 1 is answered
    // as if nothing had been chosen.
    search.setReturnColumn(2);
    search.show();
    typeInto(find<QLineEdit>(&search, "txtName(0)"), "ZAMORA");
    click(find<QRadioButton>(&search, "Option1(0)"));
    auto* g = find<ui::FlexGrid>(&search, "grdPatient");
    g->setRow(1);
    pressKey(g, Qt::Key_Return);
    EXPECT_EQ(prompts(), QStringList{"You must choose a name from the list"});
    EXPECT_EQ(boxes.shown()[0].title, "Notification");
    EXPECT_TRUE(requests.empty());
    EXPECT_TRUE(search.isVisible());
}

TEST_F(MasterSearchTest, UnpaidBillDeclinedEndsWithNothingOpened) {
    search(QStringLiteral("OBRIEN"), true);
    bool checkShown = false;
    whenModal([&](QWidget* check) {
        checkShown = check->objectName() == "frmBalanceCheck";
        // Command2 declines the registration in the balance check.
        click(find<QPushButton>(check, "Command2"));
    });
    pick(QStringLiteral("00012350"));
    EXPECT_TRUE(checkShown);
    // Unlike the refusal of a deceased person, declining the unpaid bill closes the search too.
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(session::state().RegisterWithBalanceAllowed);
    EXPECT_EQ(logRows(), 0);
}

TEST_F(MasterSearchTest, CardStepTakesThePersonByCardOrSaysTheCardIsMissing) {
    auto* card = find<QLineEdit>(&w, "txtHospNum");
    // The number is that of a person in the master file, but no card is found for it, so being on
    // file is not enough for this step.
    typeInto(card, "00012354");
    // Typing into the card box already marks a registration by card, before Enter is pressed.
    EXPECT_TRUE(session::state().RegisterFromCard);
    pressKey(card, Qt::Key_Return);
    EXPECT_EQ(prompts(), QStringList{"Patient Card Does Not Exists!"});
    EXPECT_EQ(boxes.shown()[0].title, "MESSAGE");
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(requests.empty());

    // The blank in front must not count: the request below carries the number without it.
    typeInto(card, " 00012353");
    pressKey(card, Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].mode, patients::RegistrationMode::FromCard);
    EXPECT_EQ(requests[0].hospNum, "00012353");
    EXPECT_TRUE(requests[0].editable);
}

TEST_F(MasterSearchTest, RegisterPatientAsksWhenTheSearchFoundSomeone) {
    search(QStringLiteral("SANTIAGO"), true);
    boxes.answer(ui::AnswerCancel);
    click(button("vkCommand1(3)"));
    ASSERT_EQ(prompts().size(), 1);
    EXPECT_EQ(boxes.shown()[0].title, "Verification");
    // The third button, Cancel, is the default, so an Enter pressed without reading the question
    // registers nobody.
    EXPECT_EQ(boxes.shown()[0].buttons, ui::YesNoCancel + ui::IconWarning + ui::ThirdButtonDefault);
    EXPECT_TRUE(prompts()[0].startsWith("There is at least one record that matches your search criteria.\r\n"));
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(requests.empty());

    typeInto(name(0), "NOBODY");
    typeInto(name(1), "JUANA");
    // The gender chosen for SANTIAGO still stands, so this search runs as male and the request
    // below carries Male.
    click(button("vkCommand1(0)"));
    click(button("vkCommand1(3)"));
    EXPECT_EQ(prompts().size(), 1) << "nobody found: no question";
    ASSERT_EQ(requests.size(), 1u);
    const patients::RegistrationRequest& r = requests[0];
    // A person not on file has no number yet, so the hospital number is a mark too, where a picked
    // person keeps the real one.
    EXPECT_EQ(r.hospNum, " A U T O ");
    EXPECT_EQ(r.idNum, " A U T O ");
    EXPECT_EQ(r.hemoNum, " A U T O  ");
    EXPECT_EQ(r.lastName, "NOBODY");
    EXPECT_EQ(r.firstName, "JUANA");
    EXPECT_EQ(r.sex, patients::Sex::Male);
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MasterSearchTest, PreviousRecordsShowTheRowsPersonWhateverTheReturnColumn) {
    search(QStringLiteral("MENDOZA"), false);
    // Making the row current is enough for the button; Enter would start a registration instead.
    grid()->setRow(1);
    QString shown;
    whenModal([&](QWidget* info) {
        shown = find<QLineEdit>(info, "txtHospNum")->text();
        info->close();
    });
    click(button("vkCommand2"));
    EXPECT_EQ(shown, "00012353") << "the hospital number, not the last name of column 0";
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MasterSearchTest, EscClosesWithoutACardRegistration) {
    // Typing here sets RegisterFromCard, which gives Esc something to clear.
    typeInto(find<QLineEdit>(&w, "txtHospNum"), "00012353");
    pressKey(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(session::state().RegisterFromCard);
    EXPECT_TRUE(requests.empty());
}

TEST_F(MasterSearchTest, UnpaidBillAllowedByAValidatedUserGoesOnToTheRegistration) {
    // The employee has no special rights, so belonging to the department and giving the right code
    // are enough to pass the validation.
    employee("1002", "nurse2", {});
    search(QStringLiteral("OBRIEN"), true);
    boxes.answer(ui::AnswerYes);
    // The hooks are nested because the windows are: the click on Command1 opens the validation on
    // top of the check. Setting the inner hook once the check is up makes it meet the validation
    // and not the check itself.
    whenModal([](QWidget* check) {
        whenModal([](QWidget* validation) {
            typeInto(find<QLineEdit>(validation, "txtUserID"), "1002");
            pressKey(find<QLineEdit>(validation, "txtUserID"), Qt::Key_Return);
            typeInto(find<QLineEdit>(validation, "txtAccessCode"), "nurse2");
            pressKey(find<QLineEdit>(validation, "txtAccessCode"), Qt::Key_Return);
        });
        click(find<QPushButton>(check, "Command1"));
    });
    pick(QStringLiteral("00012350"));
    EXPECT_EQ(db.scalar("select UserID from Patient_Data..tbAdmitWithBalanceLogs").toString(), "1002");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].hospNum, "00012350");
    // After the detour through the balance check, the request still carries the particulars of the
    // master file.
    EXPECT_EQ(requests[0].pwdID, "PWD-2019-0112");
    EXPECT_EQ(requests[0].nationality, "AMERICAN");
    EXPECT_EQ(requests[0].civilStatus, patients::CivilStatus::Married);
}

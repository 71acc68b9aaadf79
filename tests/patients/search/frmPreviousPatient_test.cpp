/*
 * Drives the previous-patient window with clicks and keys and checks what lands in the grid, the
 * record label and the shared session state. A search fills the grid and makes its first
 * registration the current patient; Return on a row then reads that registration's details into
 * the session. The tests plant old values or change the data between these steps to show which
 * values are replaced, emptied or kept. A second fixture signs in through the current-user
 * component for picks of admissions.
 */
#include "SearchFixture.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QtTest/QTest>

#include "ledger/frmLedger.h"
#include "patients/frmPreviousPatient.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/ui/FlexGrid.h"
#include "support/GridCells.h"
#include "support/LostServer.h"
#include "support/ModalAnswers.h"
#include "support/SignIn.h"

using namespace testsupport;

namespace {

// The window is a member, so it is constructed before this constructor's body runs; only show()
// comes after the employee and the signed-in code are in place.
struct PreviousPatientTest : searchtest::SearchTest {
    PreviousPatientTest() {
        hospitaldb::addEmployee(db.conn(), "1001", "DELA CRUZ", "ANA", "", QString(), {"isPatientLedger"});
        session::state().SignedInEmployeeCode = QStringLiteral("1001");
        w.show();
    }
    frmPreviousPatient w;

    void searchOutpatients() {
        click(w.optPatientType[1]);
        click(w.Command1[1]);
    }
    // Row 0 holds the headings, so the scan starts at 1 and compares column 8, the Hemo number.
    // The first match wins, and -1 means the number is not listed.
    int rowOf(const QString& hemoNum) {
        for (int row = 1; row < w.mshflexList->Rows(); ++row)
            if (w.mshflexList->TextMatrix(row, 8) == hemoNum)
                return row;
        return -1;
    }
    // The key acts on the grid's current row, so the row has to be set before Return is sent.
    void pick(int row) {
        w.mshflexList->setRow(row);
        pressKey(w.mshflexList, Qt::Key_Return);
    }
};

} // namespace

TEST_F(PreviousPatientTest, SearchListsEndedRegistrationsAndEntersTheFirst) {
    EXPECT_FALSE(w.mshflexList->isEnabled());
    EXPECT_EQ(w.dtpDateRegistered->date(), QDate(2024, 5, 10));
    searchOutpatients();
    // Rows() counts the heading row: 3 rows are two registrations, which is why the label below
    // reads "out of  2".
    ASSERT_EQ(w.mshflexList->Rows(), 3);
    EXPECT_TRUE(w.mshflexList->isEnabled());
    EXPECT_EQ(w.mshflexList->TextMatrix(0, 8), "Hemo No.");
    EXPECT_EQ(w.lblRecNum->text(), "1  out of  2");
    // A reference, not a copy: the later checks through s see what each new search writes.
    const session::State& s = session::state();
    EXPECT_EQ(s.CurrentHospNum, w.mshflexList->TextMatrix(1, 1));
    EXPECT_EQ(s.CurrentIdNum, w.mshflexList->TextMatrix(1, 2));
    EXPECT_EQ(s.CurrentPatientType, "O");
    EXPECT_EQ(s.PreviousPatientValue, 1);

    // The date filter narrows the list but never becomes the patient's admission date.
    session::state().CurrentAdmissionDate = QStringLiteral("01/01/2000");
    w.chkAdmDate->click();
    // Only one of the two registrations matches this date, leaving the heading and row 0902.
    w.dtpDateRegistered->setDate(QDate(2023, 10, 5));
    click(w.Command1[1]);
    ASSERT_EQ(w.mshflexList->Rows(), 2);
    EXPECT_EQ(w.mshflexList->TextMatrix(1, 8), "0902");
    EXPECT_EQ(s.CurrentAdmissionDate, "");

    // No registration matches this date, so the search must also take away the patient that the
    // previous one had entered.
    w.dtpDateRegistered->setDate(QDate(2020, 1, 1));
    click(w.Command1[1]);
    EXPECT_FALSE(w.mshflexList->isEnabled());
    EXPECT_EQ(s.CurrentHospNum, "");
    EXPECT_EQ(w.lblRecNum->text(), "");
}

TEST_F(PreviousPatientTest, PickOfACashRegistrationTakesTheCashInformation) {
    searchOutpatients();
    pick(rowOf("0903"));
    const session::State& s = session::state();
    // The hospital number is on the row itself; the room, class and other details have to be read
    // by the pick.
    EXPECT_EQ(s.CurrentHospNum, "00012355");
    EXPECT_EQ(s.CurrentRoom, "OPD");
    EXPECT_EQ(s.CurrentRoomClass, "A");
    EXPECT_EQ(s.CurrentAdmissionDate, "12/01/2023");
    EXPECT_EQ(s.CurrentPatientSex, "F");
    EXPECT_EQ(w.txtHospNum->text(), "00012355");
}

TEST_F(PreviousPatientTest, APickThatFindsNothingLeavesNoEarlierPatientBehind) {
    // No cash registration to read: nothing of the last patient may stay.
    db.exec("update Hemodialysis..tbHemoMaster set PatientType = 'O' where HemoNum = '0903'");
    // These values stand for an earlier patient. They are planted before the search, so a pick
    // that wrote the session only on success would leave them there.
    session::State& s = session::state();
    s.CurrentRoom = QStringLiteral("301-A");
    s.CurrentRoomClass = QStringLiteral("C");
    s.CurrentAccountNum = QStringLiteral("HMO-001");
    s.CurrentPatientAge = QStringLiteral("74");
    searchOutpatients();
    pick(rowOf("0903"));
    // The row's own number is still entered even though the lookup finds nothing.
    EXPECT_EQ(s.CurrentHospNum, "00012355");
    EXPECT_EQ(s.CurrentRoom, "");
    EXPECT_EQ(s.CurrentRoomClass, "");
    EXPECT_EQ(s.CurrentAccountNum, "");
    EXPECT_EQ(s.CurrentPatientAge, "");
}

TEST_F(PreviousPatientTest, TheLedgerNeedsThePatientLedgerRight) {
    session::state().SignedInEmployeeCode = QStringLiteral("9999");
    searchOutpatients();
    // The double-click and the menu entry are two ways to the same ledger, so each must give its
    // own refusal: two identical prompts.
    QTest::mouseDClick(w.mshflexList->viewport(), Qt::LeftButton, {},
                       w.mshflexList->visualRect(w.mshflexList->model()->index(1, 3)).center());
    w.mnuPL->trigger();
    EXPECT_EQ(prompts(), (QStringList{"You don't have enough rights to perform this operation.",
                                      "You don't have enough rights to perform this operation."}));
    EXPECT_FALSE(session::state().CurrentReport);

    session::state().SignedInEmployeeCode = QStringLiteral("1001");
    QString shown;
    // The handler is set up before the trigger because a modal window holds the call until it
    // closes. It copies what it needs into shown, then closes the ledger so that the test can go
    // on.
    whenModal([&shown](QWidget* ledger) {
        shown = ledger->objectName() + QLatin1Char(' ') + testsupport::modalAs<frmLedger>(ledger)->txtIDnum->text();
        ledger->close();
    });
    w.mnuPL->trigger();
    EXPECT_EQ(shown, "frmLedger " + session::state().CurrentIdNum) << "the ledger opens on the registration picked";
}

TEST_F(PreviousPatientTest, LastNameBoxTakesNoDigitsAndWritesCapitals) {
    click(w.optPatientType[1]);
    // The 7 is dropped while typing and the rest is raised to capitals, so "san7tiago" becomes
    // "SANTIAGO".
    typeText(w.txtSearch[0], "san7tiago");
    EXPECT_EQ(w.txtSearch[0]->text(), "SANTIAGO");
    EXPECT_TRUE(w.Command1[0]->isEnabled());
    pressKey(w.txtSearch[0], Qt::Key_Return);
    ASSERT_EQ(w.mshflexList->Rows(), 2);
    EXPECT_EQ(w.mshflexList->TextMatrix(1, 3), "SANTIAGO, CARLO MAGNO");
}

// The server goes away under the list: Refresh is refused in words and the list,
// its highlighted registration and the current patient stay; a search for another
// name is refused with the list emptied and no current patient, so nothing of the
// last search stays under it. Once the server is back the search reads.
TEST_F(PreviousPatientTest, ARefreshRefusedByALostServerKeepsTheListAndAnotherSearchEmptiesIt) {
    searchOutpatients();
    ASSERT_EQ(w.mshflexList->Rows(), 3);
    // Moves off the first row, so that a refresh which went back to row 1 would be noticed.
    pressKey(w.mshflexList, Qt::Key_Down);
    ASSERT_EQ(w.lblRecNum->text(), "2  out of  2");
    const QStringList listed = gridCells(*w.mshflexList);
    const session::State& s = session::state();
    // Copied by value, since s changes with the session and could not serve as the "before" value.
    const QString hospNum = s.CurrentHospNum;
    ASSERT_EQ(hospNum, w.mshflexList->TextMatrix(2, 1));

    LostServer away(db);
    ASSERT_TRUE(away.away());
    // The clicker is set up before the button is pressed, so it is ready when the refusal appears,
    // and the wait ends after ten seconds at the latest. A failed ASSERT in here leaves only the
    // lambda, not the test.
    const auto refusedOn = [&](QAbstractButton* button) {
        RealMessageBoxes real;
        ClickWhenShown refused{away.readRefusal(), "OK"};
        click(button);
        ASSERT_TRUE(QTest::qWaitFor([&refused] { return refused.done(); }, 10000));
        EXPECT_EQ(refused.answered(), QStringList{away.readRefusal()});
    };
    // The criteria are unchanged, so the rows on screen still answer the question and stay.
    refusedOn(w.Command1[1]);
    EXPECT_EQ(gridCells(*w.mshflexList), listed);
    EXPECT_EQ(w.mshflexList->Row(), 2);
    EXPECT_TRUE(w.mshflexList->isEnabled());
    EXPECT_EQ(s.CurrentHospNum, hospNum);
    EXPECT_EQ(w.lblRecNum->text(), "2  out of  2");

    typeText(w.txtSearch[0], "santiago");
    refusedOn(w.Command1[0]);
    // An emptied grid keeps one blank row under the headings, hence 2 rows and not 1.
    EXPECT_EQ(w.mshflexList->Rows(), 2);
    for (int col = 1; col < w.mshflexList->Cols(); ++col)
        EXPECT_EQ(w.mshflexList->TextMatrix(1, col), "") << "column " << col;
    EXPECT_FALSE(w.mshflexList->isEnabled());
    EXPECT_EQ(s.CurrentHospNum, "");
    EXPECT_EQ(w.lblRecNum->text(), "");

    away.back();
    // The name is still in the box, so pressing the button again is enough to repeat the refused
    // search.
    click(w.Command1[0]);
    ASSERT_EQ(w.mshflexList->Rows(), 2);
    EXPECT_EQ(w.mshflexList->TextMatrix(1, 3), "SANTIAGO, CARLO MAGNO");
    EXPECT_EQ(s.CurrentHospNum, w.mshflexList->TextMatrix(1, 1));
}

namespace {

// Signed in through the current-user component, whose patient search reads
// the hospital's patient and admission records.
struct PreviousPatientSignedInTest : searchtest::SearchTest {
    testsupport::ComponentOnTestDb component{db};

    // The employee must exist before the sign-in that uses the same code and user name.
    PreviousPatientSignedInTest() {
        employee("1001", "nurse1", {"isPatientLedger"});
        searchtest::signInThroughComponent(QStringLiteral("1001"), QStringLiteral("nurse1"));
    }
};

} // namespace

TEST_F(PreviousPatientSignedInTest, PickOfAnAdmissionCompletesThePatientOrSaysItIsGone) {
    ASSERT_TRUE(session::state().CurrentUser->Connected());
    // Created here and not as a fixture member, so that the window is built after the sign-in.
    frmPreviousPatient w;
    w.show();
    click(w.Command1[0]);
    ASSERT_EQ(w.mshflexList->TextMatrix(1, 8), "0901");
    w.mshflexList->setRow(1);
    pressKey(w.mshflexList, Qt::Key_Return);
    const session::State& s = session::state();
    EXPECT_EQ(s.CurrentPatientType, "I");
    EXPECT_EQ(s.CurrentRoom, "202-S");
    EXPECT_EQ(s.CurrentRoomClass, "B");
    EXPECT_EQ(s.CurrentAdmissionDate, "08/01/2023");
    EXPECT_EQ(s.CurrentDischargeDate, "08/10/2023");
    EXPECT_EQ(s.CurrentPatientSex, "M");
    EXPECT_EQ(s.CurrentPatientAge, "66");

    // The grid still shows the row, so the second Return picks an admission whose record has gone
    // since the search.
    db.exec("delete from Patient_Data..tbPatient where IdNum = '230801'");
    pressKey(w.mshflexList, Qt::Key_Return);
    EXPECT_EQ(prompts(), QStringList{"No Records Found!"});
    // The number comes from the row and stays; the details that the first pick filled in must be
    // emptied.
    EXPECT_EQ(s.CurrentIdNum, "230801");
    EXPECT_EQ(s.CurrentRoom, "") << "the admission that is gone leaves no room behind";
    EXPECT_EQ(s.CurrentAdmissionDate, "");
}

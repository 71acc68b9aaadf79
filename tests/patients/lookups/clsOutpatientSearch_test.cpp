/*
 * Runs the outpatient look-up against seeded tables and checks the values it exposes after a
 * number is validated. A number with one matching registration fills them directly; one without a
 * match opens a modal pick list, which the tests drive through a callback armed before the
 * validation starts. Failures show up as a false result plus a recorded message box. After a
 * failure or a closed list, the tests compare the whole value list with the earlier one, since a
 * failed validation must leave the last good values in place.
 */
#include "patients/clsOutpatientSearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include "patients/frmRegisteredOPD.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"

using namespace testsupport;

namespace {

// GoogleTest builds a new fixture for each test, so the search object starts empty and no earlier
// message is counted. The database is declared first and therefore outlives the search that reads
// it.
struct OutpatientSearchTest : ::testing::Test {
    SessionDb db;
    ui::MsgBoxScript boxes;
    clsOutpatientSearch search;

    OutpatientSearchTest() {
        db.exec("insert into Build_File..tbCoCompany (AccountNum, Company) values ('HMO-1', 'MEDICARD')");
        // The doubled quote is SQL escaping and stores O'BRIEN. The second patient leaves the
        // personal columns null, to show how nulls are read.
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age, "
                "HouseStreet, Barangay, Town, Province, CivilStatus) values "
                "('00000001', 'O''BRIEN', 'ANNA', 'CRUZ', 'F', '1970-03-04', '54', '1 Main St', 'San Roque', "
                "'Riverside', 'Metro', '2'), "
                "('00000002', 'SANTOS', 'BEN', '', 'M', null, null, null, null, null, null, null)");
        // Only 240001B is discharged, so the other three form the current list. 240002B has a null
        // account and 240003B an empty one; 240009B points to hospital number 00000099, which has
        // no master row.
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate) values "
                "('240001B', '00000001', 'HMO-1', '2024-06-14 14:05:00', '2024-06-14 17:30:00', '2024-06-15 00:00:00'), "
                "('240002B', '00000002', null, '2024-06-15 08:00:00', null, null), "
                "('240003B', '00000002', '', '2024-06-16 09:10:00', null, null), "
                "('240009B', '00000099', '', '2024-06-16 09:10:00', null, null)");
    }

    // The values in the order of the class's members.
    QStringList values() const {
        // The tests pick values by position, so a change in this order must also be made in
        // kFirstVisit and in the indexes used below, such as 5 for the account and 19 for the
        // civil status.
        return {search.IDNumber(), search.HospitalNumber(), search.LastName(), search.FirstName(),
                search.MiddleName(), search.AccountNum(), search.Company(), search.AdmDate(), search.AdmTime(),
                search.DcrDate(), search.DcrTime(), search.BillingDate(), search.Sex(), search.BirthDate(),
                search.Age(), search.HouseStreet(), search.Barangay(), search.Town(), search.Province(),
                search.CivilStatus()};
    }
};

// One stored moment gives two values: 2024-06-14 14:05:00 becomes 06/14/2024 and 02:05PM. The
// birth date has its own form without leading zeros, 3/4/1970.
const QStringList kFirstVisit = {"240001B", "00000001", "O'BRIEN", "ANNA", "CRUZ", "HMO-1", "MEDICARD",
                                 "06/14/2024", "02:05PM", "06/14/2024", "05:30PM", "06/15/2024", "F",
                                 "3/4/1970", "54", "1 Main St", "San Roque", "Riverside", "Metro", "2"};

} // namespace

TEST_F(OutpatientSearchTest, OneRegistrationFillsEveryValueWithoutThePickList) {
    EXPECT_EQ(values(), QStringList(20, QString())) << "empty before the first validation";
    ASSERT_TRUE(search.ValidatePatient("240001B"));
    EXPECT_EQ(values(), kFirstVisit);

    // Reusing the filled object matters here: the empty values below also prove that the first
    // visit's account, discharge and bill were cleared.
    ASSERT_TRUE(search.ValidatePatient("240002B"));
    const QStringList open = values();
    EXPECT_EQ(open[5], "") << "no account";
    EXPECT_EQ(open[6], "") << "no company";
    // The joined text is empty only if all three parts are.
    EXPECT_EQ(open[9] + open[10] + open[11], "") << "no discharge, no bill";
    EXPECT_EQ(open[13] + open[14], "") << "no birth date, no age";
    // Unlike the other null columns, a null civil status reads as 1 and not as empty text.
    EXPECT_EQ(open[19], "1") << "no civil status";
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(OutpatientSearchTest, AnUnknownNumberIsPickedFromTheListByNumber) {
    whenModal([](QWidget* dialog) {
        auto* box = find<QLineEdit>(dialog, "txtSearch");
        auto* mode = find<QComboBox>(dialog, "cmbSearch");
        EXPECT_EQ(box->text(), "2400");
        EXPECT_EQ(mode->currentText(), "Admission #") << "a part of a number lists the visits it begins";
        EXPECT_TRUE(find<QCheckBox>(dialog, "chkCurrent")->isChecked());
        auto* grid = find<ui::FlexGrid>(dialog, "grdTable");
        // Three undischarged registrations plus the heading row make 4.
        ASSERT_EQ(grid->Rows(), 4) << "the current registrations only";
        EXPECT_EQ(grid->Row(), 1) << "opened on the first of them";

        typeInto(box, "24000");
        pressKey(box, Qt::Key_Return);
        ASSERT_EQ(grid->Rows(), 4);
        EXPECT_EQ(grid->TextMatrix(0, 1), "Adm #");
        EXPECT_EQ(grid->TextMatrix(0, 5), "Adm. Date");
        EXPECT_EQ(grid->Cols(), 6);
        // The first Down moves from the box to the list on row 1, the second to row 2. 240003B is
        // the middle of the three numbers.
        pressKey(box, Qt::Key_Down);
        pressKey(grid, Qt::Key_Down);
        EXPECT_EQ(grid->TextMatrix(grid->Row(), 1), "240003B");
        pressKey(grid, Qt::Key_Return);
    });
    ASSERT_TRUE(search.ValidatePatient("2400"));
    // The picked number replaces the partial one that was passed in.
    EXPECT_EQ(search.IDNumber(), "240003B");
    EXPECT_EQ(search.AdmTime(), "09:10AM");
}

TEST_F(OutpatientSearchTest, ClosingThePickListKeepsTheLastValues) {
    ASSERT_TRUE(search.ValidatePatient("240001B"));
    whenModal([](QWidget* dialog) {
        // The whole list, and a last name with a quote in it, are found as typed.
        auto* box = find<QLineEdit>(dialog, "txtSearch");
        find<QComboBox>(dialog, "cmbSearch")->setCurrentIndex(0);   // by last name
        typeInto(box, "o'b");
        EXPECT_EQ(box->text(), "O'B");
        // The box starts ticked, so this click unticks it. O'BRIEN's only visit is discharged and
        // would not be listed otherwise.
        find<QCheckBox>(dialog, "chkCurrent")->click();
        pressKey(box, Qt::Key_Return);
        auto* grid = find<ui::FlexGrid>(dialog, "grdTable");
        ASSERT_EQ(grid->Rows(), 2);
        EXPECT_EQ(grid->TextMatrix(1, 2), "O'BRIEN");
        pressKey(grid, Qt::Key_Escape);
    });
    // No registration starts with 99, so the list opens. Escape then gives false without a
    // message, because closing the list is a choice and not an error.
    EXPECT_FALSE(search.ValidatePatient("99"));
    EXPECT_EQ(values(), kFirstVisit);
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_F(OutpatientSearchTest, ARegistrationWithoutItsPatientOrAFailedLookUpIsRefusedWithAMessage) {
    ASSERT_TRUE(search.ValidatePatient("240001B"));
    EXPECT_FALSE(search.ValidatePatient("240009B")) << "no master row: no last name";
    // The count is asserted before the first message is read, so a missing box ends the test
    // instead of indexing past the end.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(boxes.shown()[0].prompt.contains("LastName"));
    EXPECT_EQ(values(), kFirstVisit) << "nothing of the refused registration is kept";

    // The look-up is made to fail by a procedure handler that throws. 240002B is otherwise a valid
    // number, so the false result comes from the error alone, and its text must reach the message
    // box unchanged.
    db->procedures().add("BILLING..spGlobal_RegisteredOPD", [](db::Connection&, const db::Args&) -> db::Recordset {
        throw db::Error(QStringLiteral("The billing database cannot be reached."));
    });
    EXPECT_FALSE(search.ValidatePatient("240002B")) << "a failed look-up is a False, not an error for the caller";
    // The recorded boxes add up over the test: the first is the missing last name, the second this
    // error.
    ASSERT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(boxes.shown()[1].prompt, "The billing database cannot be reached.");
    EXPECT_EQ(values(), kFirstVisit);
}

TEST_F(OutpatientSearchTest, TheSharedInstanceLivesForTheSession) {
    clsOutpatientSearch& shared = SharedOutpatientSearch();
    EXPECT_EQ(&shared, &SharedOutpatientSearch());
    ASSERT_TRUE(shared.ValidatePatient("240002B"));
    // A separate call sees the number validated through the first reference, so callers share one
    // set of values.
    EXPECT_EQ(SharedOutpatientSearch().IDNumber(), "240002B");
}

/*
 * Checks the lookup of patients, admissions and outpatient visits against a small hospital
 * database. The fixture fills the tables and pins the clock, and a test then validates a number
 * and reads the fields that the search object holds afterwards. Those fields are state shared
 * between calls, so many checks make a good lookup first and a failing or sparser one second, to
 * show that nothing of the former stays. Refresh reads the held record again under its own number,
 * and does nothing when none is held.
 */
#include "platform/components/clsPatientSearch.h"

#include <gtest/gtest.h>

#include "support/TestDb.h"

using LUMORA_User::clsPatientSearch;

namespace {

struct PatientSearchTest : ::testing::Test {
    testsupport::TestDb db;
    // Takes a function that returns the connection and not the connection itself, which is what
    // lets the test without a connection hand in null.
    clsPatientSearch search{[this] { return &db.conn(); }};

    PatientSearchTest() {
        // Ages are worked out against this clock, so it is pinned to a date on which a seeded
        // patient has a birthday.
        db->pinClock(QDateTime(QDate(2024, 6, 15), QTime(9, 0)));
        db.exec("insert into Build_File..tbCoRoom (RoomID, RoomClassID, StationID) values ('301-A', 'C', 'HD')");
        // The first patient's stored age of 63 is one less than the age her birth date gives, so a
        // test can tell which was used. The second has no birth date and leaves only the stored
        // 41.
        db.exec("insert into Patient_Data..tbMaster (HospNum, LastName, Sex, BirthDate, Age) values "
                "('00000001', 'REYES', 'F', '1960-06-15', '63'), ('00000002', 'CRUZ', 'M', null, '41')");
        // 5001 is still admitted, with a room and no bill; 5002 is discharged and billed, with no
        // room. Together they cover both states of each optional column.
        db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, DcrDate, BillingDate, RoomID) values "
                "('5001', '00000001', '2024-06-01 08:30:00', null, null, '301-A'), "
                "('5002', '00000002', '2024-05-01 10:00:00', '2024-05-05 11:00:00', '2024-05-05 12:00:00', null)");
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, DcrDate) values "
                "('240001B', '00000002', '2024-06-14 14:05:00', null)");
    }
};

} // namespace

TEST_F(PatientSearchTest, ValidatePatientGivesCalendarAgeAndSex) {
    // The number is padded with blanks and must still be found. Born on 1960-06-15 and seen on
    // 2024-06-15, the patient is 2024 - 1960 = 64; a day earlier it would be 63.
    ASSERT_TRUE(search.ValidatePatient(" 00000001 "));
    EXPECT_EQ(search.PatientMaster.Age, "64") << "the birthday itself counts";
    EXPECT_EQ(search.PatientMaster.Sex, "F");

    ASSERT_TRUE(search.ValidatePatient("00000002"));
    EXPECT_EQ(search.PatientMaster.Age, "41") << "without a birth date the master file's age";

    EXPECT_FALSE(search.ValidatePatient("00000009"));
    EXPECT_EQ(search.PatientMaster.Age, "");
    EXPECT_EQ(search.PatientMaster.Sex, "") << "an unknown number leaves nothing of the last patient";
}

TEST_F(PatientSearchTest, ValidateAdmissionHoldsRoomDatesAndBill) {
    ASSERT_TRUE(search.ValidateAdmission("5001"));
    EXPECT_EQ(search.Admission.Room.RoomID, "301-A");
    EXPECT_EQ(search.Admission.Room.RoomClassID, "C");
    EXPECT_EQ(search.Admission.AdmissionDate, QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    EXPECT_FALSE(search.Admission.dischargeDate.isValid());
    EXPECT_TRUE(search.Admission.BillingDate.isNull());

    ASSERT_TRUE(search.ValidateAdmission("5002"));
    EXPECT_EQ(search.Admission.dischargeDate, QDateTime(QDate(2024, 5, 5), QTime(11, 0)));
    EXPECT_FALSE(search.Admission.BillingDate.isNull());

    EXPECT_FALSE(search.ValidateAdmission("5999"));
    EXPECT_EQ(search.Admission.Room.RoomID, "");
    EXPECT_TRUE(search.Admission.BillingDate.isNull()) << "a missing admission must not keep the last one's bill";
}

TEST_F(PatientSearchTest, RefreshReadsTheHeldAdmissionAgain) {
    search.Admission.Refresh();   // nothing held: nothing read
    EXPECT_TRUE(search.Admission.BillingDate.isNull());

    ASSERT_TRUE(search.ValidateAdmission("5001"));
    db.exec("update Patient_Data..tbPatient set BillingDate = '2024-06-15 08:00:00' where IdNum = '5001'");
    // The object holds what it read at validation, so a change in the table stays unseen until
    // Refresh.
    EXPECT_TRUE(search.Admission.BillingDate.isNull());
    search.Admission.Refresh();
    EXPECT_FALSE(search.Admission.BillingDate.isNull()) << "the bill closed since the validation";
}

TEST_F(PatientSearchTest, OpenOutPatientNeedsTheVisitOfThatPatient) {
    // A reference to the member inside search, so each call below changes the same object that is
    // checked.
    auto& visit = search.PatientClass.clsOutPatient;
    ASSERT_TRUE(visit.OpenOutPatient("240001B", "00000002"));
    EXPECT_EQ(visit.AdmissionDate, QDateTime(QDate(2024, 6, 14), QTime(14, 5)));
    EXPECT_FALSE(visit.dischargeDate.isValid());

    // The visit exists but belongs to 00000002. A mismatch counts as not found and also clears the
    // dates of the visit opened before.
    EXPECT_FALSE(visit.OpenOutPatient("240001B", "00000001"));
    EXPECT_FALSE(visit.AdmissionDate.isValid());
}

// Runs without the fixture, since no database is needed: a null connection must surface as
// db::Error before any lookup is tried.
TEST(PatientSearchNoConnection, IsAnErrorNotACrash) {
    clsPatientSearch search{[] { return nullptr; }};
    EXPECT_THROW(search.ValidatePatient("1"), db::Error);
    EXPECT_THROW(search.ValidateAdmission("1"), db::Error);
}

TEST_F(PatientSearchTest, AdmissionHoldsDischargeNotesDoctorsAndThePersonsParticulars) {
    db.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName) values ('D1', 'SANTOS', 'MIGUEL'), "
            "('D2', 'TAN', 'ROBERTO')");
    db.exec("insert into Build_File..tbCoNationality (NationalityID, Nationality) values ('01', 'FILIPINO')");
    db.exec("insert into Build_File..tbCoReligion (ReligionID, Religion) values ('02', 'ISLAM')");
    db.exec("update Patient_Data..tbMaster set FirstName = 'ANA', HouseStreet = '12 Mabini St.', Town = 'ANGELES', "
            "Province = 'PAMPANGA' where HospNum = '00000001'");
    // These particulars sit in a second table keyed by hospital number. 00000002 gets no row in
    // it, which the second half of the test relies on.
    db.exec("insert into Patient_Data..tbMaster2 (HospNum, BirthPlace, NationalityID, ReligionID, SpouseName, "
            "FatherName, MotherName) values ('00000001', 'TARLAC', '01', '02', 'JOSE REYES', 'PEDRO DIAZ', 'MARIA DIAZ')");
    // The admitting and attending doctors differ, so a mix-up of the two columns would show in the
    // names.
    db.exec("update Patient_Data..tbPatient set AttendingDr1 = 'D2', AdmittingDr = 'D1', FinalDiagnosis = 'CKD 5', "
            "Procedures = 'Catheter insertion' where IdNum = '5001'");

    ASSERT_TRUE(search.ValidateAdmission("5001"));
    const auto& a = search.Admission;
    EXPECT_EQ(a.History.FinalDiagnosis, "CKD 5");
    EXPECT_EQ(a.History.Procedures, "Catheter insertion");
    EXPECT_EQ(a.AdmittingDoctor.completename, "SANTOS, MIGUEL");
    EXPECT_EQ(a.AttendingDoctor1.FirstName, "ROBERTO");
    EXPECT_EQ(a.AttendingDoctor1.LastName, "TAN");
    const auto& p = a.Patient;
    EXPECT_EQ(p.Address.CompleteAddress, "12 Mabini St., ANGELES, PAMPANGA") << "the missing barangay leaves no gap";
    EXPECT_EQ(p.Address.Town, "ANGELES");
    EXPECT_EQ(p.BirthPlace, "TARLAC");
    EXPECT_EQ(p.Nationality.Description, "FILIPINO");
    EXPECT_EQ(p.Religion.Description, "ISLAM");
    EXPECT_EQ(p.Spouse.SpouseName, "JOSE REYES");
    EXPECT_EQ(p.Father.FatherName, "PEDRO DIAZ");
    EXPECT_EQ(p.Mother.MotherName, "MARIA DIAZ");

    // This admission has no diagnosis, no doctors and no second master row, so each of these
    // fields must come back empty and not keep the values of 5001.
    ASSERT_TRUE(search.ValidateAdmission("5002"));
    EXPECT_EQ(search.Admission.History.FinalDiagnosis, "");
    EXPECT_EQ(search.Admission.AdmittingDoctor.completename, "");
    EXPECT_EQ(search.Admission.Patient.Spouse.SpouseName, "") << "nothing of the last person stays";
}

TEST_F(PatientSearchTest, VisitKnowsItsNumbersAndBillAndRefreshReadsItAgain) {
    auto& visit = search.PatientClass.clsOutPatient;
    ASSERT_TRUE(visit.OpenOutPatient(" 240001B ", "00000002"));
    // The number is held without the blanks it was given with, and it is what Refresh looks up
    // later.
    EXPECT_EQ(visit.IDNumber, "240001B");
    EXPECT_EQ(visit.HospitalNumber, "00000002");
    EXPECT_TRUE(visit.BillingDate.isNull());
    db.exec("update Patient_Data..tbOutPatient set BillingDate = '2024-06-14 16:00:00' where IdNum = '240001B'");
    visit.Refresh();
    EXPECT_FALSE(visit.BillingDate.isNull()) << "the bill closed since the visit was opened";
    EXPECT_EQ(visit.IDNumber, "240001B");

    EXPECT_FALSE(visit.OpenOutPatient("240001B", "00000001"));
    EXPECT_EQ(visit.IDNumber, "");
    // The failed opening has dropped the number, so Refresh must not bring back the visit that was
    // held before it.
    visit.Refresh();
    EXPECT_EQ(visit.IDNumber, "") << "no visit held, none read";
}

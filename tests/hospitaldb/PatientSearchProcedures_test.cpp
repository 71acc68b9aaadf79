// The procedures behind the patient searches, on the demo unit's people and
// stays: which registrations each kind of search lists, how the master search
// matches what is typed, and what the statement of account and the unpaid-bill
// check read.
#include "hospitaldb/demo/Demo.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/TestDb.h"

namespace {

// Google Test builds a new fixture for each test, so rows that one test inserts or changes are not
// seen by the next.
struct PatientSearchDb : ::testing::Test {
    testsupport::TestDb t;

    PatientSearchDb() {
        db::Connection& c = t.conn();
        // Pinned before the seeding and before any call, because ages and the time of a log entry
        // are checked against this moment.
        c.pinClock(QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
        hospitaldb::seedReportsDemo(c);
        hospitaldb::seedLookupsDemo(c);
        hospitaldb::seedRegistrationDemo(c);
        hospitaldb::seedPatientSearchDemo(c);
    }

    // The arguments are bound by position, so each call must give them in the procedure's own
    // order, with an empty string for a condition that is not used.
    db::Recordset call(const char* name, const db::Params& args) { return t->call(QLatin1String(name), args); }

    // One column of every row, in order.
    static QStringList column(const db::Recordset& rs, const char* name) {
        // A null value becomes an empty string here, and a recordset without rows gives an empty
        // list, which is what the cases expecting nobody compare with.
        QStringList out;
        for (int row = 0; row < rs.RecordCount(); ++row)
            out << rs.value(row, QLatin1String(name)).toString();
        return out;
    }
};

} // namespace

// The first argument picks the kind of registration, the second is the start of the last name and
// the fourth the start of the admission number.
TEST_F(PatientSearchDb, GetPatientListsTheRegistrationsOfEachKind) {
    const struct { const char* letter; QStringList stays; } cases[] = {
        {"I", {"245010", "245001"}},                  // open admissions, by name
        {"T", {"230801", "230915"}},                  // discharged ones
        {"O", {"240101B", "240102B", "240150B", "240103B", "240104B"}},
        {"C", {"240160B", "231201B"}},                // walk-in visits, open or not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.letter);
        const auto rs = call("Hemodialysis..spKidney_GetPatient", {c.letter, "", "", ""});
        const QStringList found = column(rs, "Admission #");
        // Compared as sets, so neither the order of the rows nor a row listed twice makes this
        // fail.
        EXPECT_EQ(QSet<QString>(c.stays.begin(), c.stays.end()), QSet<QString>(found.begin(), found.end()));
        for (const char* name : {"Hospital #", "Admission #", "Patient Name", "admission date", "Billing Date",
                                 "Discharged Date"})
            EXPECT_TRUE(rs.hasField(QLatin1String(name))) << name;
    }
    // The earlier visits are checked for one stay that must be there and one that must not, since
    // the list may hold others.
    const auto earlier = call("Hemodialysis..spKidney_GetPatient", {"D", "", "", ""});
    EXPECT_TRUE(column(earlier, "Admission #").contains("231005B"));
    EXPECT_FALSE(column(earlier, "Admission #").contains("231201B")) << "walk-in visits belong to the cash search";

    // Lower case and a trailing blank still find DELA CRUZ.
    const auto byName = call("Hemodialysis..spKidney_GetPatient", {"I", "dela ", "", ""});
    EXPECT_EQ(column(byName, "Patient Name"), QStringList{"DELA CRUZ, JUAN SANTOS"});
    // 23091 is the start of 230915 but not of 230801, so one of the two discharged stays is left,
    // and its patient is 00012351.
    const auto byNumber = call("Hemodialysis..spKidney_GetPatient", {"T", "", "", "23091"});
    EXPECT_EQ(column(byNumber, "Hospital #"), QStringList{"00012351"});
}

// The procedure takes last name, first name, a third argument left empty throughout, sex, hospital
// number, birth date, and the lowest and highest age.
TEST_F(PatientSearchDb, MasterSearchFindsWhatIsTypedAndNothingElse) {
    // The names are chosen to expose wildcards: if the underscore stood for any letter, UNDER_
    // would find UNDERXSCORE as well as UNDER_SCORE.
    t.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex) values "
           "('00099001', '100% PURE', 'ANA', '', 'F'), ('00099002', 'UNDER_SCORE', 'BEN', '', 'M'), "
           "('00099003', 'UNDERXSCORE', 'CARL', '', 'M')");
    // Ten characters repeated 1024 times make 10,240, with an apostrophe and both wildcard
    // characters in each repeat. The search must answer with an empty list and not with an error.
    const QString tenKb = QString(QStringLiteral("O'BRIEN %_")).repeated(1024);
    const struct { const char* why; QString last, first, sex; QStringList found; } cases[] = {
        {"stored apostrophe, typed without", "OBRIEN", "", "M", {"00012350"}},
        {"stored apostrophe, typed with", "O'BRIEN", "", "M", {"00012350"}},
        {"lower case", "o'brien", "pat", "", {"00012350"}},
        {"enye", QString::fromUtf8("PEÑA"), "", "F", {"00012351"}},
        {"start of the name only", "BRIEN", "", "", {}},
        {"percent is a letter", "100%", "", "", {"00099001"}},
        {"a lone percent matches no one", "%", "", "", {}},
        {"underscore is a letter", "UNDER_", "", "", {"00099002"}},
        {"first name narrows", "DELA CRUZ", "JUAN", "M", {"00012352"}},
        {"sex narrows", "OBRIEN", "", "F", {}},
        {"ten kilobytes", tenKb, tenKb, "M", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // An age range of 0 to 0 sets no limit on the age.
        const auto rs = call("Patient_Data..sp_Adm_MasterPatientSearch", {c.last, c.first, "", c.sex, "", "", "0", "0"});
        // The whole list is compared, so one person too many fails as surely as one missing.
        EXPECT_EQ(column(rs, "Hosp. No."), c.found);
    }

    // The birth date may be typed in part, as year and month with a dot between, and then matches
    // any day of that month.
    const auto rs = call("Patient_Data..sp_Adm_MasterPatientSearch", {"O'BRIEN", "", "", "M", "", "1958.03", "0", "0"});
    ASSERT_EQ(rs.RecordCount(), 1);
    // Names and order of the columns are both fixed here, including the small b of the birth date.
    EXPECT_EQ(rs.columns(), (QStringList{"Last Name", "First Name", "Middle Name", "Hosp. No.", "birth Date", "Age",
                                         "Address"}));
    EXPECT_EQ(rs.text("Last Name"), "O'BRIEN");
    EXPECT_EQ(rs.date("birth Date"), QDate(1958, 3, 17));
    // Born on 17 March 1958, he has had his birthday by the pinned 10 May 2024: 2024 - 1958 = 66.
    EXPECT_EQ(rs.text("Age"), "66");
    EXPECT_EQ(rs.text("Address"), "8 Acacia Lane, San Roque, Riverside City, Riverside");

    // Each row changes one condition for the same man. Both ends of an age range are included, so
    // 66 to 66 finds him and 67 to 80 does not.
    const struct { const char* why; const char* birth; const char* from; const char* to; int rows; } filters[] = {
        {"another birth month", "1958.04", "0", "0", 0},
        {"birth day", "1958.03.17", "0", "0", 1},
        {"age equal", "", "66", "66", 1},
        {"age range without him", "", "67", "80", 0},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.why);
        EXPECT_EQ(call("Patient_Data..sp_Adm_MasterPatientSearch", {"OBRIEN", "", "", "M", "", f.birth, f.from, f.to})
                      .RecordCount(),
                  f.rows);
    }
    // The clinical information asks by hospital number alone.
    const auto byNumber = call("Patient_Data..sp_Adm_MasterPatientSearch", {"", "", "", "", "00012353", "", "", ""});
    // Empty ages are accepted like zeros, and an empty name does not narrow the search.
    EXPECT_EQ(column(byNumber, "Last Name"), QStringList{"MENDOZA"});
}

// A name is found with or without its marks, as it is without regard to case:
// most keyboards at a registration desk have no Ñ.
TEST_F(PatientSearchDb, MasterSearchFindsANameWithOrWithoutItsMarks) {
    // The numbers share the start 00098, by which these people are told from the demo's own
    // further down. JOSÉ is a first name in one row and a last name in another, so a search that
    // mixed up the two columns would list both.
    const struct { const char* hosp; const char* last; const char* first; } kPeople[] = {
        {"00098001", "PEÑA", "JOSÉ"}, {"00098002", "MUÑOZ", "ANA"}, {"00098003", "JOSÉ", "LUIS"},
        {"00098004", "ÁNGELES", "MARIA"}, {"00098005", "NIÑO", "PEDRO"}, {"00098006", "MUNOZ", "BEN"},
        {"00098007", "ALBA", "ROSA"},
    };
    // The marked names go through fromUtf8 because the literals are UTF-8 bytes; read as Latin-1,
    // an Ñ would be stored as two wrong characters.
    for (const auto& p : kPeople)
        t.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex) values (?, ?, ?, '', 'M')",
               {p.hosp, QString::fromUtf8(p.last), QString::fromUtf8(p.first)});
    // Marks are ignored on both sides, in what is typed and in what is stored: MUNOZ and muñoz
    // each find the marked and the plain name. The letters themselves must still agree, so NIÑA
    // does not find NIÑO.
    const struct { const char* last; const char* first; QStringList found; } kCases[] = {
        {"PENA", "", {"00098001"}},
        {"pen", "", {"00098001"}},
        {"PEÑ", "", {"00098001"}},
        {"peña", "jose", {"00098001"}},
        {"PENA", "JOSÉ", {"00098001"}},
        {"MUNOZ", "", {"00098002", "00098006"}},    // the marked name and the plain one alike
        {"muñoz", "", {"00098002", "00098006"}},
        {"JOSE", "", {"00098003"}},
        {"josé", "l", {"00098003"}},
        {"ANGELES", "", {"00098004"}},
        {"ángel", "", {"00098004"}},
        {"a", "", {"00098004", "00098007"}},        // a plain first letter reaches the marked one
        {"Á", "", {"00098004", "00098007"}},
        {"NINO", "", {"00098005"}},
        {"NIÑO", "PEDRO", {"00098005"}},
        {"NIÑA", "", {}},                            // a mark never makes another letter match
        {"PEÑAS", "", {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.last) + " / " + c.first);
        const auto rs = call("Patient_Data..sp_Adm_MasterPatientSearch",
                             {QString::fromUtf8(c.last), QString::fromUtf8(c.first), "", "", "", "", "0", "0"});
        // A short entry such as a single letter may reach demo people too, so the list is cut down
        // to the rows inserted above.
        QStringList found = column(rs, "Hosp. No.").filter(QRegularExpression(QStringLiteral("^00098")));
        // The expected numbers are written in ascending order; the order in which the procedure
        // lists people is not checked here.
        found.sort();
        EXPECT_EQ(found, c.found);
    }
    // The demo's PEÑA too: the plain query found nothing before.
    EXPECT_TRUE(column(call("Patient_Data..sp_Adm_MasterPatientSearch", {"pena", "rosario", "", "F", "", "", "0", "0"}),
                       "Hosp. No.")
                    .contains("00012351"));
}

// Every list that a nurse searches by last name finds the name typed without
// its marks: PEÑA's admission by "PENA", "pen" and "PEÑ".
TEST_F(PatientSearchDb, EveryListSearchedByLastNameFindsItWithoutItsMarks) {
    // PEÑA's ended admission, registered in the unit (and not yet ended there).
    t.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, AccountType, "
           "PatientType, UserID, DoctorID, isHemoRegister, OpdStatus) "
           "values ('0990', '00012351', '230915', ?, '', 'C', 'I', '1001', 'D0101', 'Y', '')",
           {QDateTime(QDate(2023, 9, 16), QTime(8, 0))});
    t.exec("update Patient_Data..tbPatient set Latecharges = 1 where IdNum = '230915'");   // open to late charges
    // The typed name stands at a different position in each procedure, so the arguments before and
    // after it are kept apart. The column with the admission number also has a different heading
    // from list to list.
    const struct { const char* procedure; QStringList before, after; const char* column; } kLists[] = {
        {"Hemodialysis..spKidney_GetPatient", {"T"}, {"", ""}, "Admission #"},
        {"Hemodialysis..spKidney_SearchPatient", {"I"}, {}, "Adm. Num"},
        {"Hemodialysis..spHemo_LoadReceivable_Patient_Seach", {}, {}, "Idnum.#"},
        {"HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"I"}, {"", "", ""}, "Admission #"},
        {"Hemodialysis..spHemo_LoadPatientList", {}, {"", ""}, "Admission #"},
        {"RADIOLOGY..spGlobal_ConfinedPatients", {"0", "0"}, {}, "IdNum"},
    };
    for (const auto& l : kLists) {
        for (const char* typed : {"PENA", "pen", "PEÑ"}) {
            SCOPED_TRACE(std::string(l.procedure) + " " + typed);
            // For sp_ListPrevious_HemoPatient and PENA this gives I, PENA and three empty strings.
            db::Params args;
            for (const QString& v : l.before) args << v;
            args << QString::fromUtf8(typed);
            for (const QString& v : l.after) args << v;
            // Other patients may be listed as well; what matters is that PEÑA's admission is among
            // them.
            EXPECT_TRUE(column(call(l.procedure, args), l.column).contains("230915"));
        }
    }
}

TEST_F(PatientSearchDb, LoadPatientGivesTheMasterFilesParticulars) {
    // The blanks around the hospital number are ignored, and the row is found all the same.
    const auto rs = call("HemoDialysis..sp_Adm_LoadPatient", {" 00012350 "});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.date("BirthDate"), QDate(1958, 3, 17));
    EXPECT_EQ(rs.text("BirthPlace"), "DUBLIN, IRELAND");
    // The civil status comes both as its stored code and, in the next column, as the name that
    // belongs to the code.
    EXPECT_EQ(rs.text("CivilStatus"), "2");
    EXPECT_EQ(rs.text("CivilStatusName"), "Married");
    EXPECT_EQ(rs.text("NationalityName"), "AMERICAN");
    EXPECT_EQ(rs.text("ReligionName"), "ROMAN CATHOLIC");
    EXPECT_EQ(rs.text("pwdid"), "PWD-2019-0112");
    // An unknown number gives no row at all, unlike sp_Adm_GetPatientNameAddress, which answers
    // with one row of nulls.
    EXPECT_EQ(call("HemoDialysis..sp_Adm_LoadPatient", {"00000000"}).RecordCount(), 0);
}

// The first argument separates admissions from outpatient stays, the second is the start of the
// last name and the last one a day written month first.
TEST_F(PatientSearchDb, PreviousRegistrationsAreTheUnitsEndedStays) {
    const auto in = call("HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"I", "", "", "", ""});
    EXPECT_EQ(column(in, "HemoNum"), QStringList{"0901"});
    EXPECT_EQ(column(in, "OPDStatus"), QStringList{"H"});
    EXPECT_EQ(column(in, "Class"), QStringList{"B"});

    const auto out = call("HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"O", "", "", "", ""});
    // Here the order counts: 0903 comes before 0902, and the statuses checked next stand in the
    // same order.
    EXPECT_EQ(column(out, "HemoNum"), (QStringList{"0903", "0902"}));
    EXPECT_EQ(column(out, "OPDStatus"), (QStringList{"C", "H"})) << "a walk-in stay takes the cash path";

    // The date picks a single day. 5 October finds one of the two stays and 6 October finds none,
    // so it is neither the start nor the end of a range.
    EXPECT_EQ(call("HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"O", "", "", "", "10/05/2023"}).RecordCount(), 1);
    EXPECT_EQ(call("HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"O", "", "", "", "10/06/2023"}).RecordCount(), 0);
    EXPECT_EQ(call("HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"O", "SANT", "", "", ""}).RecordCount(), 1);
    // As wildcards, the percent would list both stays and _ANT would find the name that SANT
    // finds. O'B finds nobody because O'BRIEN's ended stay is an admission, which the last check
    // of this test looks up under I.
    for (const QString& typed : {QStringLiteral("%"), QStringLiteral("_ANT"), QStringLiteral("O'B"), QString(10240, 'S')})
        EXPECT_EQ(call("HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"O", typed, "", "", ""}).RecordCount(), 0)
            << typed.left(8).toStdString();
    EXPECT_EQ(call("HEMODIALYSIS..sp_ListPrevious_HemoPatient", {"I", "O'BRIEN", "", "", ""}).RecordCount(), 1);
}

// The heading is asked for by hospital number and stay together. Dates, times and the room rate
// come as finished text, month first, with a twelve-hour clock and a comma for the thousands, so a
// change of format shows up here.
TEST_F(PatientSearchDb, StatementHeadingAndNameAddressOfAPatient) {
    const auto soa = call("HEMODIALYSIS..sp_Hemo_PatientInfoForSOA", {"00012350", "230801"});
    ASSERT_EQ(soa.RecordCount(), 1);
    EXPECT_EQ(soa.text("PatientName"), "O'BRIEN, PATRICK LYNCH");
    // The address is split over two lines, street and barangay on the first, town and province on
    // the second.
    EXPECT_EQ(soa.text("Address1"), "8 Acacia Lane, San Roque");
    EXPECT_EQ(soa.text("Address2"), "Riverside City, Riverside");
    EXPECT_EQ(soa.text("Company"), "PERSONAL");
    EXPECT_EQ(soa.text("HospNum"), "00012350");
    EXPECT_EQ(soa.text("AdmDate"), "08/01/2023");
    EXPECT_EQ(soa.text("AdmTime"), "09:15 AM");
    EXPECT_EQ(soa.text("DcrDate"), "08/10/2023");
    EXPECT_EQ(soa.text("RoomID"), "202-S");
    EXPECT_EQ(soa.text("RoomRate"), "1,500.00");
    EXPECT_EQ(soa.text("BillDate"), "08/10/2023");
    EXPECT_EQ(soa.text("billTime"), "10:30 AM");
    // A patient who exists but has no such stay gets no heading.
    EXPECT_EQ(call("HEMODIALYSIS..sp_Hemo_PatientInfoForSOA", {"00012350", "999999"}).RecordCount(), 0);

    const auto known = call("Patient_Data..sp_Adm_GetPatientNameAddress", {"00012351"});
    EXPECT_EQ(known.text("PxName"), QString::fromUtf8("PEÑA, ROSARIO LIM"));
    // This procedure writes the address on one line and adds the address code at its end.
    EXPECT_EQ(known.text("PxAddress"), "22 Sampaguita Street, Poblacion, Hillside, Riverside, 1411");
    const auto unknown = call("Patient_Data..sp_Adm_GetPatientNameAddress", {"00000000"});
    ASSERT_EQ(unknown.RecordCount(), 1) << "always one row";
    // The row for an unknown patient has to be told by its null name, since counting rows does not
    // show that nobody was found.
    EXPECT_TRUE(unknown.isNull("PxName"));
}

// One stay, one admission on every paper: a visit's is the time the nurse typed
// on its registration (not the moment she saved it, which the visit's own row
// keeps), and not a revoked registration's; an inpatient's is the admitting
// department's, whatever time the unit registered him (230801 above: 09:15 AM).
TEST_F(PatientSearchDb, AVisitIsAdmittedAtTheTimeTypedOnItsRegistration) {
    // The two times lie hours apart, so each check below shows which of them was read: 07:30 AM is
    // the typed one, 06:33 PM the saved one.
    const QDateTime saved(QDate(2026, 12, 14), QTime(18, 33)), typed(QDate(2026, 12, 14), QTime(7, 30));
    t.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate) values ('261214B', '00012350', ?)", {saved});
    // The revoked registration has the earlier time, 06:00. A reader that took the earliest or the
    // last registration without looking at its status would give that time instead of 07:30.
    t.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, PatientType, AdmDate, OpdStatus) values "
           "('0998', '00012350', '261214B', 'O', ?, ''), ('0999', '00012350', '261214B', 'O', ?, 'R')",
           {typed, QDateTime(QDate(2026, 12, 14), QTime(6, 0))});
    const auto soa = call("HEMODIALYSIS..sp_Hemo_PatientInfoForSOA", {"00012350", "261214B"});
    EXPECT_EQ(soa.text("AdmDate"), "12/14/2026");
    EXPECT_EQ(soa.text("AdmTime"), "07:30 AM");
    EXPECT_EQ(call("Hemodialysis..spGetHemoAdmDetails", {"261214B"}).dateTime("AdmDate"), typed);
    EXPECT_EQ(t.scalar("select AdmDate from Hemodialysis..vwStayAdmission where IdNum = '261214B'").toDateTime(), typed);
    // The visit's own row still has the time of saving: the readers choose the typed time, and
    // nothing is copied back.
    EXPECT_EQ(t.scalar("select AdmDate from Patient_Data..tbOutPatient where IdNum = '261214B'").toDateTime(), saved);

    // Its only registration revoked, a visit is admitted when its own row says.
    t.exec("update Hemodialysis..tbHemoMaster set OpdStatus = 'R' where IdNum = '261214B'");
    // With both registrations revoked there is no typed time left, so the heading falls back to
    // the visit's own row, 18:33.
    EXPECT_EQ(call("HEMODIALYSIS..sp_Hemo_PatientInfoForSOA", {"00012350", "261214B"}).text("AdmTime"), "06:33 PM");
    // The same procedure, asked for an admission, gives the time that the statement of account
    // prints for that stay.
    EXPECT_EQ(call("Hemodialysis..spGetHemoAdmDetails", {"230801"}).dateTime("AdmDate"),
              QDateTime(QDate(2023, 8, 1), QTime(9, 15)));
}

// The call passes the patient and the user but no time: the time of the entry comes from the
// clock, which the fixture has pinned.
TEST_F(PatientSearchDb, AdmitWithBalanceLogRecordsTheUserAndRefusesBlanks) {
    call("Patient_data..sp_Adm_SaveAdmitWithBalanceLogs", {"00012350", "1002"});
    const auto rs = t.query("select HospNum, UserID, LogDate from Patient_Data..tbAdmitWithBalanceLogs");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.text("UserID"), "1002");
    EXPECT_EQ(rs.dateTime("LogDate"), QDateTime(QDate(2024, 5, 10), QTime(9, 0)));
    // A user made of a blank counts as missing, and the refusal reaches the caller as a db::Error,
    // not as an empty result.
    EXPECT_THROW(call("Patient_data..sp_Adm_SaveAdmitWithBalanceLogs", {"00012350", " "}), db::Error);
}

// A registration stores the address code, never its town: every reader of an
// address takes the town and province of the code, and keeps what the
// hospital's other programs wrote into the master row only for a code that
// names no address.
TEST_F(PatientSearchDb, EveryAddressReaderTakesTheTownAndProvinceOfTheAddressCode) {
    // Four states of the master row: a known code with no town stored, a known code with a
    // different town stored, a code that names no address, and no code at all. The code wins in
    // the first two, the stored town is used in the third, and the fourth has none.
    const struct {
        const char* hosp; const char* zip; const char* storedTown; const char* storedProvince;
        const char* town; const char* province; const char* address;
    } cases[] = {
        {"00077001", "2000", nullptr, nullptr, "San Fernando", "Pampanga", "12 RIZAL ST, SAN ROQUE, San Fernando, Pampanga"},
        {"00077002", "4000", "WRONG TOWN", "WRONG PROVINCE", "Santa Cruz", "Laguna",
         "12 RIZAL ST, SAN ROQUE, Santa Cruz, Laguna"},
        {"00077003", "9999", "Old Town", "Old Province", "Old Town", "Old Province",
         "12 RIZAL ST, SAN ROQUE, Old Town, Old Province"},
        {"00077004", nullptr, nullptr, nullptr, "", "", "12 RIZAL ST, SAN ROQUE"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hosp);
        // Gives the stays 771B to 774B, one for each case, because all the cases share one
        // database.
        const QString stay = QStringLiteral("77%1B").arg(++n);
        // A null pointer is bound as a null value and not as an empty string, so the cases cover
        // columns that were never filled.
        t.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, HouseStreet, Barangay, ZipCode, Town, "
               "Province) values (?, 'ADDRESSCASE', 'ANA', '12 RIZAL ST', 'SAN ROQUE', ?, ?, ?)",
               {c.hosp, c.zip ? QVariant(c.zip) : QVariant(), c.storedTown ? QVariant(c.storedTown) : QVariant(),
                c.storedProvince ? QVariant(c.storedProvince) : QVariant()});
        t.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate) values (?, ?, ?)",
               {stay, c.hosp, QDateTime(QDate(2024, 5, 10), QTime(8, 0))});
        // The patient needs both a visit and a registration in the unit, as the statement heading
        // and the list of registered outpatients below are asked for by stay.
        t.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, PatientType, AdmDate) "
               "values (?, ?, ?, 'O', ?)",
               {QStringLiteral("77%1").arg(n), c.hosp, stay, QDateTime(QDate(2024, 5, 10), QTime(8, 0))});

        const auto view = t.query("select Town, Province, Address from Patient_Data..vwPatientAddress where HospNum = ?",
                                  {c.hosp});
        EXPECT_EQ(view.text("Town"), c.town);
        EXPECT_EQ(view.text("Province"), c.province);
        EXPECT_EQ(view.text("Address"), c.address);
        // The code is added even if it names no address, so 00077003 ends in Old Town, Old
        // Province, 9999. Without a code there is no trailing comma either.
        const QString withZip = c.zip ? QString::fromLatin1(c.address) + QStringLiteral(", ") + c.zip
                                      : QString::fromLatin1(c.address);
        EXPECT_EQ(call("Patient_Data..sp_Adm_GetPatientNameAddress", {c.hosp}).text("PxAddress"), withZip);
        EXPECT_EQ(call("HemoDialysis..sp_Adm_LoadPatient", {c.hosp}).text("Town"), c.town);
        EXPECT_EQ(column(call("Patient_Data..sp_Adm_MasterPatientSearch", {"", "", "", "", c.hosp, "", "", ""}),
                         "Address"),
                  QStringList{c.address});
        const auto soa = call("HEMODIALYSIS..sp_Hemo_PatientInfoForSOA", {c.hosp, stay});
        EXPECT_EQ(soa.text("Address1"), "12 RIZAL ST, SAN ROQUE");
        // The filter drops empty parts before joining, so a patient without town and province is
        // expected to have an empty second line and not a lone comma.
        EXPECT_EQ(soa.text("Address2"),
                  QStringList({c.town, c.province}).filter(QRegularExpression(".")).join(QStringLiteral(", ")));
        const auto visit = call("RADIOLOGY..spGlobal_RegisteredOPD", {"0", "1", stay});
        ASSERT_EQ(visit.RecordCount(), 1);
        EXPECT_EQ(visit.text("Town"), c.town);
        EXPECT_EQ(visit.text("Province"), c.province);
    }
}

// The other lists searched by a name find it with or without its marks, on both
// engines: on the demo unit, the person behind one row of each list is given a
// marked name, and each way a nurse may type it finds that row. A list searched
// by a clicked cell as well is first listed by the list that shows the cell.
TEST(NameSearches, EveryOtherListSearchedByNameFindsItWithOrWithoutItsMarks) {
    // The whole demo unit is seeded here instead of the fixture's four parts, and one database
    // serves all the searches.
    testsupport::TestDb t;
    t.seedDemo();
    const auto call = [&t](const char* name, const db::Params& args) { return t->call(QLatin1String(name), args); };
    // The helpers from here on build the arguments for the different signatures: the name alone, a
    // flag and then the name, or the name, a flag and the clicked cell. All take the same two
    // parameters, so the loop can call them without knowing which one it has.
    const auto typedOnly = [](const QString& typed, const QString&) { return db::Params{typed}; };
    const auto after = [](const char* first) {
        return [first](const QString& typed, const QString&) { return db::Params{QLatin1String(first), typed}; };
    };
    const auto byCell = [](const char* flag) {
        return [flag](const QString& typed, const QString& cell) { return db::Params{typed, QLatin1String(flag), cell}; };
    };
    // Shared by the searches whose key is a hospital number. The others bring their own statement,
    // with the new name as first parameter and the key as second.
    const char* const patient = "update Patient_Data..tbMaster set LastName = ? where HospNum = ?";
    const struct {
        const char* procedure;
        std::function<db::Params(const QString& typed, const QString& cell)> args;
        // It need not be a patient's number. For spKidney_CancelList the value in RequestNum is
        // looked up as the log book's LogbookID, and the patient is reached through that row.
        const char* key;          // the column naming the row's person (or the row)
        const char* rename;       // gives that person the name (?, key)
        const char* name;
        std::vector<const char*> typed;
        const char* listedBy;     // the list whose first row is taken; nullptr: the search itself
    } kSearches[] = {
        {"Hemodialysis..spHemo_NurseRequest", after("0"), "HospNum", patient, "PEÑAFLOR", {"penaf", "PEÑA", "Peñaflor"}, nullptr},
        {"Hemodialysis..spHemo_NurseRequest", after("1"), "HospNum", patient, "PEÑAFLOR", {"PENAF", "peña"}, nullptr},
        {"Hemodialysis..spKidney_CancelList", after("0"), "RequestNum",
         "update Patient_Data..tbMaster set LastName = ? where HospNum = "
         "(select HospNum from Hemodialysis..tbhemodialysisLogbook where LogbookID = cast(? as integer))",
         "JOSÉ", {"jose", "JOSÉ", "Jos"}, nullptr},
        {"Hemodialysis..spKidney_ListKidneyPatient", after("1"), "HospNum", patient, "MUÑOZ", {"munoz", "MUÑ"}, nullptr},
        {"Hemodialysis..spSearchPatientsWithResult", typedOnly, "HospNum", patient, "ÍÑIGUEZ", {"iniguez", "Íñi"}, nullptr},
        {"Hemodialysis..spKidney_SearchHemodialysisPatient", byCell("1"), "HospNum", patient, "MUÑOZ", {"munoz", "MUÑ"},
         "Hemodialysis..spKidney_ListKidneyPatient"},
        {"Hemodialysis..spKidney_SearchHemodialysisPatient", byCell("0"), "HospNum", patient, "ÍÑIGUEZ",
         {"iniguez", "Íñi"}, "Hemodialysis..spSearchPatientsWithResult"},
        {"Hemodialysis..spKidney_HemodialysisPatient", typedOnly, "HospNum", patient, "PEÑAFLOR", {"penaf", "PEÑ"}, nullptr},
        {"Hemodialysis..spKidney_AssessmentStatusNew",
         [](const QString& typed, const QString&) { return db::Params{typed, QStringLiteral("Y")}; }, "Assessment #",
         "update Billing..tbCashAssessment set PatientName = ? where RefNum = ?", "ÁLVAREZ, ROSA", {"alvarez", "ÁLV"},
         nullptr},
        {"Password..spSearchEmployeeByName", typedOnly, "EmployeeID",
         "update Password..tbPasswordMain set LastName = ? where EmployeeID = ?", "IBÁÑEZ", {"ibanez", "IBÁÑ", "Ibá"},
         nullptr},
    };
    // Renamed people stay renamed for the searches that follow, so each round lists afresh and
    // takes its key from what it finds.
    for (const auto& s : kSearches) {
        SCOPED_TRACE(s.procedure);
        const char* lister = s.listedBy ? s.listedBy : s.procedure;
        // An empty name lists everybody, which gives a row to work on without fixing a demo number
        // in the test.
        const db::Recordset all = s.listedBy ? call(lister, {QString()}) : call(lister, s.args(QString(), QString()));
        // Stops the test here, because the next line reads the first row.
        ASSERT_GT(all.RecordCount(), 0) << lister << " lists nobody on the demo unit";
        const QString key = all.value(0, QLatin1String(s.key)).toString();
        // A statement that changed no row would leave the old name in place, and the searches
        // below would then fail for a reason that has nothing to do with marks.
        ASSERT_GE(t.exec(QLatin1String(s.rename), {QString::fromUtf8(s.name), key}), 1) << "renames " << key.toStdString();
        for (const char* typed : s.typed) {
            SCOPED_TRACE(typed);
            // The key is passed as the clicked cell too. The builders that have no cell ignore it.
            const db::Recordset found = call(s.procedure, s.args(QString::fromUtf8(typed), key));
            QStringList keys;
            for (int row = 0; row < found.RecordCount(); ++row)
                keys << found.value(row, QLatin1String(s.key)).toString();
            // Others on the unit may match the same few letters, so the renamed row only has to be
            // among those found.
            EXPECT_TRUE(keys.contains(key)) << key.toStdString() << " among " << keys.join(' ').toStdString();
        }
    }
}

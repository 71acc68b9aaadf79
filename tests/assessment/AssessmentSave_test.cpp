/*
 * Checks the saving of a cash assessment against a seeded test database: the checks made before
 * it, the number it draws, the rows and audit lines it writes, and what is left when it fails. The
 * fixture's tests start from one prepared assessment, save it as it is or changed, and read the
 * tables back. The isForBIR setting chooses the number series: KS from a single counter, or HO and
 * HI from a series for each patient type. The last test sets two processes on one database, so
 * that their draws can overlap.
 */
#include "assessment/AssessmentSave.h"

#include <QSet>

#include <gtest/gtest.h>

#include "platform/db/Connection.h"
#include "platform/db/Procedures.h"
#include "session/Session.h"
#include "support/NumberDrawers.h"
#include "support/SessionDb.h"
#include "HemoPaths.h"

namespace {

using assessment::Assessment;
using assessment::AssessmentLine;

struct AssessmentSaveTest : ::testing::Test {
    testsupport::SessionDb db;
    Assessment a;

    AssessmentSaveTest() {
        db.seedDemo();
        db->pinClock(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
        // The counter holds the number to be given next: a save that returns KS1024 leaves 1025
        // here.
        db.exec("update Billing..tbAssessmentNum set AssessmentNum = 1024");
        // The blanks at both ends, like the one after the doctor's name, are there for the save to
        // trim.
        a.patientName = QStringLiteral(" DELOS REYES, MARIO CRUZ ");
        a.idNum = QStringLiteral("240101B");
        a.hospNum = QStringLiteral("00012345");
        a.doctorID = QStringLiteral("D0101");
        a.doctorName = QStringLiteral("DR. SANTOS, MIGUEL ");
        a.lines = {AssessmentLine{"LB", "LB20", "CREATININE", "1", "250.00", "SR"},
                   AssessmentLine{"XR", "2001", "CHEST X-RAY, PA VIEW", "2", "1,000.00", ""},
                   AssessmentLine{"", "", "", "", "", ""}};
    }
    int count(const char* sql, const db::Params& p = {}) { return db.scalar(sql, p).toInt(); }
};

TEST_F(AssessmentSaveTest, SavesEveryLineUnderOneKsNumberWithItsRemark) {
    a.remarks = QStringLiteral("  Pay at window 2  ");
    a.packageCode = QStringLiteral("PK01");
    EXPECT_EQ(assessment::saveAssessment(a, " 1002 "), "KS1024");
    EXPECT_EQ(db.scalar("select AssessmentNum from Billing..tbAssessmentNum").toInt(), 1025);
    // Ordered by the row's own id, so the first record is LB20 and the one after MoveNext() is
    // 2001, as in the assessment.
    auto rs = db.query("select PatientName, ItemID, RevenueID, Quantity, Amount, SlipType, UserID, IdNum, HospNum, "
                       "DoctorID, DoctorName, SpecimenID, PackageCode, Remarks, TransDate "
                       "from Billing..tbCashAssessment where RefNum = 'KS1024' order by AssessmentID");
    ASSERT_EQ(rs.RecordCount(), 2);   // the row without a department is not written
    EXPECT_EQ(rs.text("PatientName"), "DELOS REYES, MARIO CRUZ");
    EXPECT_EQ(rs.text("SpecimenID"), "SR");
    EXPECT_EQ(rs.text("UserID"), "1002");
    EXPECT_EQ(rs.text("DoctorName"), "DR. SANTOS, MIGUEL");
    EXPECT_EQ(rs.text("PackageCode"), "PK01");
    EXPECT_EQ(rs.text("Remarks"), "Pay at window 2");
    EXPECT_EQ(rs.value(0, "TransDate").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    rs.MoveNext();
    EXPECT_DOUBLE_EQ(rs.number("Quantity"), 2);
    EXPECT_DOUBLE_EQ(rs.number("Amount"), 1000);   // digit grouping read, not cut at the comma
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs where Remarks like '%KS1024 - 2001%'"), 1);
}

// After an assessment whose save's answer was lost was found stored, its lines changed
// since change its rows (never a second row) while the cashier has not taken it, and
// the lines added since take a number of their own; taken or revoked, nothing is written.
TEST_F(AssessmentSaveTest, LinesChangedSinceChangeTheStoredAssessmentWhileItIsOpen) {
    // The line stored on KS1024, changed since: the save changes it there.
    const AssessmentLine lb20Twice{"LB", "LB20", "CREATININE", "2", "500.00", "SR", 1, "KS1024"};
    const AssessmentLine lb30{"LB", "LB30", "SODIUM", "1", "300.00", "SR"};
    // A save that adds a line returns the new number, KS1025; one that only changes stored lines
    // returns theirs. Item 2001 is in none of the lists and still stands in every expected result:
    // a stored row is not removed because the list leaves it out.
    const struct {
        const char* why;
        QList<AssessmentLine> lines;
        const char* meanwhile;   // what became of the stored assessment since (none: open)
        const char* number;      // the number given; none: refused
        QStringList stored;      // its lines read back after
        QStringList added;       // the lines under the number of its own
    } kCases[] = {
        {"a line changed and one added", {lb20Twice, lb30}, nullptr, "KS1025", {"2001 x 2 = 1000", "LB20 x 2 = 500"},
         {"LB30 x 1 = 300"}},
        {"a line changed alone: the stored number", {lb20Twice}, nullptr, "KS1024", {"2001 x 2 = 1000", "LB20 x 2 = 500"},
         {}},
        {"taken by the cashier", {lb20Twice, lb30},
         "insert into Billing..tbCashCommunication (RefNum, IdNum, Amount, Status) values ('KS1024', '240101B', 1250, '')",
         nullptr, {"2001 x 2 = 1000", "LB20 x 1 = 250"}, {}},
        {"revoked", {lb20Twice}, "update Billing..tbCashAssessment set Status = 'R' where RefNum = 'KS1024'", nullptr,
         {"2001 x 2 = 1000", "LB20 x 1 = 250"}, {}},
    };
    // Gives the rows of a number as text such as "LB20 x 2 = 500", ordered by item so that 2001
    // comes before LB20.
    const auto linesOf = [this](const QString& number) {
        QStringList out;
        const auto rs = db.query("select ItemID, Quantity, Amount from Billing..tbCashAssessment where RefNum = ? "
                                 "order by ItemID", {number});
        for (int r = 0; r < rs.RecordCount(); ++r)
            out << QStringLiteral("%1 x %2 = %3").arg(rs.value(r, 0).toString()).arg(rs.value(r, 1).toDouble())
                       .arg(rs.value(r, 2).toDouble());
        return out;
    };
    for (const auto& k : kCases) {
        SCOPED_TRACE(k.why);
        db.exec("delete from Billing..tbCashAssessment");
        // A cashier's row left from the case before would make the next one refuse for the wrong
        // reason.
        db.exec("delete from Billing..tbCashCommunication where RefNum = 'KS1024'");
        db.exec("update Billing..tbAssessmentNum set AssessmentNum = 1024");
        ASSERT_EQ(assessment::saveAssessment(a, "1002"), "KS1024");
        if (k.meanwhile) db.exec(QString::fromLatin1(k.meanwhile));
        Assessment changed = a;
        changed.lines = k.lines;
        if (k.number) {
            EXPECT_EQ(assessment::saveAssessment(changed, "1002"), QLatin1String(k.number));
        } else {
            // A refusal comes as a db::Error whose text is checked, so it is caught here; a call
            // that returns normally is reported as a failure.
            try {
                assessment::saveAssessment(changed, "1002");
                ADD_FAILURE() << "saved";
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().startsWith("Assessment KS1024 was revoked or taken by the cashier since"))
                    << e.message().toStdString();
            }
        }
        // Read after refusals too: LB20 must still be 1 at 250, and the new LB30 must not have
        // been stored.
        EXPECT_EQ(linesOf("KS1024"), k.stored);
        EXPECT_EQ(linesOf("KS1025"), k.added);
        // The first save moves 1024 to 1025. Only an added line draws once more, to 1026; the save
        // refused because of the cashier also had a new line in it and must leave 1025.
        EXPECT_EQ(db.scalar("select AssessmentNum from Billing..tbAssessmentNum").toInt(), k.added.isEmpty() ? 1025 : 1026);
    }
}

TEST_F(AssessmentSaveTest, HostileAndLongTextsAreKeptAsTyped) {
    // 20 characters with a quote, a percent sign, underscores and a letter outside ASCII, then
    // 10240 times x: 10260 in all, to be stored uncut.
    const QString remark = QStringLiteral("O'Brien 100% _ok_ Ñ ") + QString(10 * 1024, QLatin1Char('x'));
    a.patientName = QStringLiteral("PEÑA, JOSE O'NEIL");
    a.doctorName = QStringLiteral("DR. D'ANGELO, 50%_");
    a.remarks = remark;
    const QString number = assessment::saveAssessment(a, "1002");
    // The save writes patient, doctor and remark on both of its rows; max() brings them down to
    // one value to compare.
    EXPECT_EQ(db.scalar("select max(PatientName) from Billing..tbCashAssessment where RefNum = ?", {number}).toString(),
              "PEÑA, JOSE O'NEIL");
    EXPECT_EQ(db.scalar("select max(DoctorName) from Billing..tbCashAssessment where RefNum = ?", {number}).toString(),
              "DR. D'ANGELO, 50%_");
    EXPECT_EQ(db.scalar("select max(Remarks) from Billing..tbCashAssessment where RefNum = ?", {number}).toString(),
              remark.trimmed());
}

TEST_F(AssessmentSaveTest, ChecksRefuseInTheirOrder) {
    // Each case spoils at most one field, so the message tells which check spoke. A name of only a
    // comma and blanks has no last name. Doctor 0 stands for one typed by name and passes, while
    // the unknown ZZ9 does not. A zero amount is answered by asking for the quantity, naming the
    // line's description.
    const struct { const char* why; const char* name; const char* doctor; const char* amount; const char* message; } kCases[] = {
        {"name from empty parts", " , ", "D0101", "250", "Please enter the patient's lastname."},
        {"unknown doctor", "A, B", "ZZ9", "250", "Please enter patient's requesting doctor"},
        {"zero amount", "A, B", "D0101", "0.00", "Please enter the quantity for the exam CREATININE."},
        {"doctor typed by name", "A, B", "0", "250", nullptr},
        {"known doctor", "A, B", "D0101", "250", nullptr},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        Assessment x = a;
        x.patientName = QString::fromLatin1(c.name);
        x.doctorID = QString::fromLatin1(c.doctor);
        x.lines[0].amount = QString::fromLatin1(c.amount);
        const auto refusal = assessment::checkAssessment(x);
        if (c.message) EXPECT_EQ(refusal.value_or(QString()), QString::fromLatin1(c.message));
        else EXPECT_FALSE(refusal.has_value());
    }
    Assessment blank = a;
    // A code and a description do not make a line complete without a department.
    blank.lines = {AssessmentLine{}, AssessmentLine{"", "LB20", "TEXT ONLY", "", "", ""}};
    EXPECT_FALSE(assessment::hasCompleteLine(blank));
    EXPECT_TRUE(assessment::hasCompleteLine(a));
}

TEST_F(AssessmentSaveTest, AFailedSaveLeavesNoRowRemarkAuditOrCounterStep) {
    const int logs = count("select count(*) from Clinical_Area..tbUserLogs");
    int calls = 0;
    // Takes the place of the procedure that saves a line. The first call really writes a row, so
    // there is something to take back when the call for the second line throws; failing at once
    // would not show the rollback.
    db->procedures().add("Patient_Data..spPatient_data_Assessment", [&calls](db::Connection& c, const db::Args& args) {
        if (++calls == 2) throw db::Error(QStringLiteral("the server went away"));
        c.exec("insert into Billing..tbCashAssessment (RefNum, ItemID) values (?, ?)", {args.text(0), args.text(2)});
        return db::Recordset();
    });
    EXPECT_THROW(assessment::saveAssessment(a, "1002"), db::Error);
    // Number and rows stand or fall together: the procedure had already been given a number, yet
    // the counter must read 1024 again.
    EXPECT_EQ(db.scalar("select AssessmentNum from Billing..tbAssessmentNum").toInt(), 1024);
    EXPECT_EQ(count("select count(*) from Billing..tbCashAssessment where RefNum = 'KS1024'"), 0);
    EXPECT_EQ(count("select count(*) from Clinical_Area..tbUserLogs"), logs);

    db.exec("delete from Billing..tbAssessmentNum");
    EXPECT_THROW(assessment::drawAssessmentNumber("240101B"), db::Error);   // no counter: no number
}

TEST_F(AssessmentSaveTest, TaxRegisteredNumbersAdvanceOnlyTheirPatientTypesSeries) {
    db.exec("update Hemodialysis..tbHemo_settings set isForBIR = 1");
    const auto last = [this](const char* type) {
        return db.scalar("select LastNumber from Clinical_Area..tbChargeSlipSeries where StationID = 'HD' and PatientType = ?",
                         {type}).toInt();
    };
    // Both series are read before the first save, because the test compares steps and not fixed
    // numbers.
    const int in = last("I"), out = last("O");
    const QString number = assessment::saveAssessment(a, "1002");
    EXPECT_TRUE(number.startsWith("HO")) << number.toStdString();
    EXPECT_EQ(last("O"), out + 1);   // one step: the draw is the step
    EXPECT_EQ(last("I"), in);
    EXPECT_EQ(session::state().BIRSlipPatientType, "O");
    EXPECT_EQ(db.scalar("select AssessmentNum from Billing..tbAssessmentNum").toInt(), 1024);
    a.hospNum = QStringLiteral("00012349");   // the admission's patient
    a.idNum = QStringLiteral("245001");
    EXPECT_TRUE(assessment::saveAssessment(a, "1002").startsWith("HI"));
    EXPECT_EQ(last("I"), in + 1);
}

// Two workstations saving at once never share a number, in either series.
TEST(AssessmentSaveProcesses, TwoProcessesNeverShareANumber) {
    for (const bool bir : {false, true}) {
        SCOPED_TRACE(bir ? "tax-registered" : "KS");
        // A new database for each kind of number, so the count at the end holds only the saves of
        // this pass.
        testsupport::TestDb db;
        db.seedDemo();
        db.exec("update Hemodialysis..tbHemo_settings set isForBIR = ?", {bir ? 1 : 0});
        constexpr int kEach = 40;
        // Both programs wait for a line on standard input before saving, so they can be started
        // first and then draw at the same time. The extra argument only names the kind expected;
        // the setting updated above decides it.
        const auto drawn = testsupport::runDrawersTogether(HEMO_ASSESSMENT_DRAWER, db, 2, kEach,
                                                           bir ? QStringList{"bir"} : QStringList{});
        QSet<QString> seen;
        for (const QStringList& numbers : drawn) {
            EXPECT_EQ(numbers.size(), kEach);
            for (const QString& n : numbers) {
                EXPECT_FALSE(seen.contains(n)) << "given twice: " << n.toStdString();
                seen.insert(n);
            }
        }
        EXPECT_EQ(seen.size(), 2 * kEach);
        // The numbers printed could all differ while stored rows share one, so the distinct
        // numbers in the table must come to 2 x 40 = 80 as well.
        EXPECT_EQ(db.scalar("select count(distinct RefNum) from Billing..tbCashAssessment where PatientName = 'DRAWN, PATIENT'")
                      .toInt(),
                  2 * kEach);
    }
}

} // namespace

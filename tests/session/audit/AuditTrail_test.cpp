/*
 * Checks the two records kept of what a user does: lines in tbUserLogs, and the running remarks
 * text on the user's tbHemo_UserLogin row. Each test has its own SessionDb, puts rows in place
 * with plain SQL through the fixture helpers, calls the session function and reads the tables
 * back, so the check does not lean on the function being tested. Most calls take no connection and
 * use the session's; appendLoginRemarks is handed one, which lets two threads append through
 * separate connections. Tests that compare stamps pin the database clock before the call.
 */
#include "session/AuditTrail.h"

#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "support/SessionDb.h"
#include "hospitaldb/Schema.h"
#include "session/Session.h"
#include "session/clsUserLogs.h"

namespace {

// A typed null, so that binding it stores NULL. The empty string is a separate case in the tests
// below.
const QVariant kNull = QVariant(QMetaType(QMetaType::QString));

// "A07;": what workstation A appends the seventh time.
QString piece(char workstation, int i) {
    // Padding to two digits makes each piece exactly four characters for i from 0 to 99. The
    // length check in the two-workstation test counts on that width.
    return QStringLiteral("%1%2;").arg(workstation).arg(i, 2, 10, QChar('0'));
}

struct AuditTest : ::testing::Test {
    testsupport::SessionDb db;

    // Returns the new row's logsequence, which the tests use as its key. All rows get the same
    // LoginDate, 8:00 on 10 May 2024, so two logins of one employee tie on it and only logsequence
    // tells which came later. With open false the row also gets a LogOutDate one hour on, 9:00.
    qint64 login(const QString& employee, const QVariant& remarks, bool open = true) {
        const QDateTime at(QDate(2024, 5, 10), QTime(8, 0));
        return open ? db.query("insert into Hemodialysis..tbHemo_UserLogin (EmployeeID, LoginDate, Remarks) "
                               "values (?, ?, ?) returning logsequence",
                               {employee, at, remarks}).integer("logsequence")
                    : db.query("insert into Hemodialysis..tbHemo_UserLogin (EmployeeID, LoginDate, LogOutDate, "
                               "Remarks) values (?, ?, ?, ?) returning logsequence",
                               {employee, at, at.addSecs(3600), remarks}).integer("logsequence");
    }
    // Stays a QVariant so that a test can tell null remarks from empty ones.
    QVariant remarks(qint64 row) {
        return db.scalar("select Remarks from Hemodialysis..tbHemo_UserLogin where logsequence = ?", {row});
    }
    // A row that was never stamped gives an invalid QDateTime, which is what the tests look for.
    QDateTime lastActivity(qint64 row) {
        return db::toDateTime(
            db.scalar("select LastActivity from Hemodialysis..tbHemo_UserLogin where logsequence = ?", {row}));
    }
    // Takes the time from the caller instead of the clock, so a line can be put on either side of
    // midnight. The default department is the one loadUserLogs asks for.
    void auditLine(const QString& user, const QDateTime& at, const QString& text, const QString& dept = "HD") {
        db.exec("insert into Clinical_Area..tbUserLogs (Department, UserID, Remarks, TransDate) values (?, ?, ?, ?)",
                {dept, user, text, at});
    }
    // Keeps the remarks in the order the procedure returns them, so comparing the list checks the
    // order as well as the selection. The dates are QVariant because the tests pass text as well
    // as QDate.
    QStringList loadUserLogs(const QVariant& start, const QVariant& end, const QString& user,
                             const QString& dept = "HD") {
        db::Recordset rs = session::db().call("Clinical_area..LoadUserLogs", {start, end, dept, user});
        QStringList out;
        for (; !rs.Eof(); rs.MoveNext()) out << rs.text("Remarks");
        return out;
    }
};

TEST_F(AuditTest, AuditLineArrivesExactlyAsGiven) {
    const QDateTime clock(QDate(2024, 5, 10), QTime(9, 15, 30));
    // Without a pinned clock TransDate could not be compared for equality.
    db->pinClock(clock);
    const struct { const char* why; QString department, user, remarks; } cases[] = {
        {"plain", "HD", "1001", "Re-Print Chargeslip : C000123K"},
        {"quotes", "HD", "O'NEIL", "Revoke Registration : DELA CRUZ, JUAN 'JR' \"BOY\""},
        {"percent and dashes", "HD", "1002", "Request Medicine :50% DEXTROSE -- 10 ML _x_"},
        {"statement text", "HD", "1001", "x'); delete from Clinical_Area..tbUserLogs; --"},
        {"blanks and accents", "HD", " 1003 ", "  Register Patient : PEÑA, SANTIAGO  "},
        {"empty remarks", "HD", "1001", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        session::SaveAuditTrail_UserLogFile(c.department, c.user, c.remarks);
        // Rows of earlier cases stay in the table, so the highest LogID picks the line just
        // written.
        const db::Recordset rs = db.query("select Department, UserID, Remarks, TransDate "
                                          "from Clinical_Area..tbUserLogs order by LogID desc limit 1");
        EXPECT_EQ(rs.text("Department"), c.department);
        EXPECT_EQ(rs.text("UserID"), c.user);
        EXPECT_EQ(rs.text("Remarks"), c.remarks);
        EXPECT_EQ(rs.dateTime("TransDate"), clock);
    }
    // Six calls must leave six rows. This also shows that the remark holding a delete statement
    // was stored as text and not run.
    EXPECT_EQ(db.scalar("select count(*) from Clinical_Area..tbUserLogs").toInt(), int(std::size(cases)));
}

TEST_F(AuditTest, LoginRemarksAppendWithNothingBetween) {
    const struct { const char* why; QVariant stored; QString added, expected; } cases[] = {
        {"after an earlier remark", "Open Charge Entry; ", "Exit program;", "Open Charge Entry; Exit program;"},
        {"on null remarks", kNull, "Click Save Button On Charge-Entry;", "Click Save Button On Charge-Entry;"},
        {"on empty remarks", "", "Click Revoke Button;", "Click Revoke Button;"},
        {"quotes and percent", "LogIn:", "Click 'Accept' 100%;", "LogIn:Click 'Accept' 100%;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case needs its own row to be the only login of 1001; a row left by the case before
        // would be a second open one.
        db.exec("delete from Hemodialysis..tbHemo_UserLogin");
        const qint64 row = login("1001", c.stored);
        session::SharedUserLogs().Update_LogFile("1001", c.added);
        // In SQL, joining text to NULL gives NULL, so the null case fails unless the append treats
        // null remarks as empty.
        EXPECT_EQ(remarks(row).toString(), c.expected);
    }
}

// Both rows of 1001 are open and share a LoginDate, so the one with the higher logsequence has to
// be taken. The older row and the other employee's row must keep their text.
TEST_F(AuditTest, WithTwoOpenRowsTheCurrentLoginGrows) {
    const qint64 older = login("1001", "LogIn:Open Charge Entry; ");
    const qint64 current = login("1001", "LogIn:");
    const qint64 other = login("1002", "LogIn:");
    session::SharedUserLogs().Update_LogFile("1001", "Click Save Button On Registration Entry;");
    EXPECT_EQ(remarks(current).toString(), "LogIn:Click Save Button On Registration Entry;");
    EXPECT_EQ(remarks(older).toString(), "LogIn:Open Charge Entry; ");
    EXPECT_EQ(remarks(other).toString(), "LogIn:");
}

// Covers an employee whose only login is closed and one with no login at all. Neither call may
// throw, reopen the closed row or fall back on another employee's row, whose remarks must stay
// null and not become empty.
TEST_F(AuditTest, NoOpenRowChangesNothing) {
    const qint64 closed = login("1001", "LogIn:Exit program;", false);
    const qint64 other = login("1002", kNull);
    session::SharedUserLogs().Update_LogFile("1001", "Click Save Button On Charge-Entry;");
    session::SharedUserLogs().Update_LogFile("9999", "Click Save Button On Charge-Entry;");
    EXPECT_EQ(remarks(closed).toString(), "LogIn:Exit program;");
    EXPECT_TRUE(remarks(other).isNull());
}

// UpdateLoginRemarks does what Update_LogFile does and also sets LastActivity from the database
// clock. Both changes must land on the same row, the later of the two open ones.
TEST_F(AuditTest, RemarksAndStampGoToTheCurrentLogin) {
    const QDateTime clock(QDate(2024, 5, 10), QTime(14, 2, 9));
    db->pinClock(clock);
    const qint64 older = login("1001", "LogIn:");
    const qint64 current = login("1001", "LogIn:");
    const qint64 closed = login("1002", "LogIn:", false);
    session::UpdateLoginRemarks("1001", "Click Accept Button On List Package;");
    EXPECT_EQ(remarks(current).toString(), "LogIn:Click Accept Button On List Package;");
    EXPECT_EQ(lastActivity(current), clock);
    EXPECT_FALSE(lastActivity(older).isValid());

    // No open row: the stamp changes nothing either.
    session::UpdateLoginRemarks("1002", "Click Revoke Button;");
    EXPECT_FALSE(lastActivity(closed).isValid());
    EXPECT_EQ(remarks(closed).toString(), "LogIn:");
}

TEST_F(AuditTest, TwoWorkstationsAppendingAtOnceLoseNothing) {
    const qint64 row = login("1001", "LogIn:");
    constexpr int kEach = 40;
    std::atomic<int> failures{0};
    std::vector<QThread*> workstations;
    for (const char tag : {'A', 'B'}) {
        // The tag is captured by value because the loop variable is gone while the thread still
        // runs. The locals captured by reference outlive the threads, which are waited for below.
        workstations.push_back(QThread::create([&, tag] {
            try {
                auto c = db::Connection::open(db.settings());
                // Procedures are registered per connection, so the one opened here needs its own
                // registration.
                hospitaldb::registerProcedures(c->procedures());
                for (int i = 0; i < kEach; ++i)
                    session::appendLoginRemarks(*c, "1001", piece(tag, i));
            } catch (const db::Error&) {
                // An exception leaving the thread function would end the whole program, so it is
                // counted here and asserted on the main thread.
                ++failures;
            }
        }));
        workstations.back()->start();
    }
    // A QThread must have finished before it is deleted, and the remarks are complete only once
    // both have.
    for (QThread* w : workstations) {
        w->wait();
        delete w;
    }
    ASSERT_EQ(failures.load(), 0);
    const QString text = remarks(row).toString();
    // "LogIn:" is 6 characters and 2 x 40 pieces of 4 make 320, so 326 in all. One append
    // overwriting another would leave the text shorter.
    EXPECT_EQ(text.size(), 6 + 2 * kEach * 4);
    for (const char tag : {'A', 'B'}) {
        qsizetype last = -1;
        for (int i = 0; i < kEach; ++i) {
            const qsizetype at = text.indexOf(piece(tag, i));
            // The two workstations may interleave freely; only the order within each is fixed. A
            // missing piece gives -1, which fails even for the first one because last also starts
            // at -1.
            ASSERT_GT(at, last) << piece(tag, i).toStdString() << " missing or out of order";
            last = at;
        }
    }
}

TEST_F(AuditTest, LoadUserLogsTakesWholeDaysAndFiltersByUser) {
    const QDate may10(2024, 5, 10), may12(2024, 5, 12);
    // The lines sit at the very edges: 23:59:59 the day before and 0:00:00 the day after must stay
    // out, while 0:00:00 on the first day and 23:59:59 on the last must come in.
    auditLine("1001", QDateTime(may10.addDays(-1), QTime(23, 59, 59)), "day before");
    auditLine("1001", QDateTime(may10, QTime(0, 0, 0)), "first moment");
    auditLine("1002", QDateTime(may10, QTime(13, 30)), "other user");
    auditLine("1001", QDateTime(may12, QTime(23, 59, 59)), "last moment");
    auditLine("1001", QDateTime(may12.addDays(1), QTime(0, 0, 0)), "day after");
    auditLine("1001", QDateTime(may10, QTime(10, 0)), "other department", "ER");

    const struct { const char* why; QVariant start, end; QString user; QStringList expected; } cases[] = {
        {"every user", may10, may12, "", {"first moment", "other user", "last moment"}},
        {"one user", may10, may12, "1001", {"first moment", "last moment"}},
        {"user typed with blanks", may10, may12, "  1002 ", {"other user"}},
        {"one day", may10, may10, "", {"first moment", "other user"}},
        {"dates as the workstation writes them", "05/12/2024", "05/12/2024", "1001", {"last moment"}},
        {"end before start", may12, may10, "", {}},
        {"unknown user", may10, may12, "7777", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(loadUserLogs(c.start, c.end, c.user), c.expected);
    }
    // Text that is no date raises an error, unlike a reversed range, which just gives an empty
    // list.
    EXPECT_THROW(loadUserLogs("not a date", may10, ""), db::Error);

    // Fixes the column names and their order, and that TransDate keeps its time of day.
    const db::Recordset rs = session::db().call("Clinical_area..LoadUserLogs", {may12, may12, "HD", ""});
    EXPECT_EQ(rs.columns(), (QStringList{"TransDate", "Remarks"}));
    EXPECT_EQ(rs.dateTime("TransDate"), QDateTime(may12, QTime(23, 59, 59)));
}

TEST_F(AuditTest, DemoUnitHasAuditLinesForToday) {
    // Pinned before seeding so that the demo lines and today() fall on the same day, even when the
    // test runs across midnight.
    db->pinClock(QDateTime(QDate(2024, 5, 10), QTime(15, 0)));
    db.seedDemo();
    const QDate today = db->today();
    EXPECT_FALSE(loadUserLogs(today, today, "").isEmpty());
}

} // namespace

#include "platform/db/Recordset.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace {

db::Recordset twoRows() {
    return db::Recordset({"HospNum", "PatientName", "Balance"},
                         {QVariant("1001"), QVariant("DELA CRUZ"), QVariant(12.5),
                          QVariant("1002"), QVariant(), QVariant("7")});
}

TEST(Recordset, WalksRowsLikeAClientCursor) {
    db::Recordset rs = twoRows();
    EXPECT_EQ(rs.RecordCount(), 2);
    EXPECT_FALSE(rs.Eof());
    EXPECT_FALSE(rs.Bof());
    EXPECT_EQ(rs.text("hospnum"), "1001");   // names compare without regard to case
    rs.MoveNext();
    EXPECT_EQ(rs.text("HOSPNUM"), "1002");
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_THROW(rs.Fields("HospNum"), db::Error);
    rs.MoveFirst();
    EXPECT_EQ(rs.text("HospNum"), "1001");
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
}

TEST(Recordset, NullIsNotEmptyText) {
    db::Recordset rs = twoRows();
    rs.MoveNext();
    EXPECT_TRUE(rs.isNull("PatientName"));
    EXPECT_EQ(rs.text("PatientName"), "");
    EXPECT_TRUE(rs.Fields("PatientName").isNull());
    EXPECT_EQ(rs.integer("Balance"), 7);
}

TEST(Recordset, EmptyResultIsAtBothEnds) {
    db::Recordset rs({"a"}, {});
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    EXPECT_THROW(rs.Fields("a"), db::Error);
}

TEST(Recordset, UnknownFieldIsAnError) {
    db::Recordset rs = twoRows();
    EXPECT_FALSE(rs.hasField("Missing"));
    EXPECT_THROW(rs.Fields("Missing"), db::Error);
}

TEST(Recordset, ConvertsFlagsAndDates) {
    const struct { const char* why; QVariant v; bool flag; } kFlags[] = {
        {"null", QVariant(), false}, {"zero", QVariant(0), false}, {"two", QVariant(2), true},
        {"text True", QVariant("True"), true}, {"text false", QVariant("false"), false},
        {"text 1", QVariant("1"), true}, {"empty text", QVariant(""), false},
    };
    for (const auto& c : kFlags) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(db::toFlag(c.v), c.flag);
    }
    EXPECT_EQ(db::toDateTime(QVariant("2026-03-01 17:00:01")), QDateTime(QDate(2026, 3, 1), QTime(17, 0, 1)));
    EXPECT_EQ(db::toDate(QVariant("2026-03-01")), QDate(2026, 3, 1));
    EXPECT_FALSE(db::toDateTime(QVariant("not a date")).isValid());
}

TEST(Recordset, ReadsTheEnginesDateFormsAndRefusesOthers) {
    const QDateTime noon(QDate(2026, 3, 1), QTime(12, 5, 9));
    const struct { const char* why; QVariant v; QDateTime at; } kCases[] = {
        {"date and time", QVariant("2026-03-01 12:05:09"), noon},
        {"with a T", QVariant("2026-03-01T12:05:09"), noon},
        {"with milliseconds", QVariant("2026-03-01 12:05:09.250"), noon.addMSecs(250)},
        {"date only", QVariant("2026-03-01"), QDateTime(QDate(2026, 3, 1), QTime(0, 0))},
        {"a date-time value", QVariant(noon), noon},
        {"no such day", QVariant("2026-02-30 12:00:00"), {}},
        {"a letter in it", QVariant("2026-03-0x 12:05:09"), {}},
        {"regional text", QVariant("03/01/2026"), {}},
        {"null", QVariant(), {}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(db::toDateTime(c.v), c.at);
        QDate date;
        QTime time;
        EXPECT_EQ(db::toDateAndTime(c.v, date, time), c.at.isValid());
        if (c.at.isValid()) {
            EXPECT_EQ(date, c.at.date());
            EXPECT_EQ(time, c.at.time());
        }
    }
}

} // namespace

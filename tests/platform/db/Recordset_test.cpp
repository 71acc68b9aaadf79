/*
 * Checks how a recordset is walked, how it looks up and converts its values, and how it is built
 * cell by cell. The small tests start from a recordset made directly from column names and a flat
 * list of values, then move its cursor and read the current row by field name. The conversion
 * tests call the free functions on bare variants, one table row per case. The last test fills a
 * builder and reads the result by row and column index, which needs no cursor.
 */
#include "platform/db/Recordset.h"
#include "platform/db/Error.h"

#include <gtest/gtest.h>

namespace {

// The values run row after row, so six values under three names make two rows. The second row
// holds a Null name and a balance given as text, which the Null test relies on.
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
    // Stepping past the second row leaves no current row, so reading a field throws until the
    // cursor is moved back.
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
    // Text reads Null as an empty string, so only isNull tells the two apart.
    EXPECT_EQ(rs.text("PatientName"), "");
    EXPECT_TRUE(rs.Fields("PatientName").isNull());
    EXPECT_EQ(rs.integer("Balance"), 7);
}

TEST(Recordset, EmptyResultIsAtBothEnds) {
    // With no row to stand on, even a column that exists cannot be read.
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
    // An empty `at` marks text that must be refused: the result is then an invalid date-time, not
    // a guess.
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

// A large result spans several storage blocks, long texts among short ones;
// every value reads back with its type, empty text stays distinct from Null,
// and a copy keeps its own position over the same rows.
TEST(Recordset, BuilderKeepsEveryValueOfALargeResult) {
    const QString longText = QString(100000, QChar(0x00f1));   // ñ: two UTF-8 bytes each
    db::Recordset::Builder b({"Code", "Name", "Amount", "Picture"});
    constexpr int kRows = 20000;
    for (int i = 0; i < kRows; ++i) {
        b.addInteger(i);
        // Row 5007 is also divisible by 3, so this test must come first here and in the loop that
        // reads back. Each branch adds exactly one cell; otherwise later values would shift to
        // other columns.
        if (i % 5000 == 7) {
            const QByteArray utf8 = longText.toUtf8();
            b.addText(utf8.constData(), int(utf8.size()));
        } else if (i % 3 == 0) {
            b.addText("", 0);
        } else {
            const QByteArray name = QStringLiteral("PEÑA %1").arg(i).toUtf8();
            b.addText(name.constData(), int(name.size()));
        }
        b.addReal(i * 0.5);
        // The length is explicit because the blob begins with a zero byte, which would end a C
        // string.
        if (i % 2) b.addNull(); else b.addBlob("\0x", 2);
    }
    db::Recordset rs = b.finish();
    ASSERT_EQ(rs.RecordCount(), kRows);
    for (int i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(rs.value(i, 0), QVariant(qlonglong(i)));
        const QVariant name = rs.value(i, 1);
        if (i % 5000 == 7) ASSERT_EQ(name.toString(), longText);
        else if (i % 3 == 0) ASSERT_TRUE(!name.isNull() && name.toString().isEmpty());
        else ASSERT_EQ(name.toString(), QStringLiteral("PEÑA %1").arg(i));
        ASSERT_EQ(rs.value(i, 2).toDouble(), i * 0.5);
        if (i % 2) ASSERT_TRUE(rs.value(i, 3).isNull());
        else ASSERT_EQ(rs.value(i, 3).toByteArray(), QByteArray("\0x", 2));
    }
    db::Recordset copy = rs;
    copy.setPosition(kRows - 1);
    EXPECT_EQ(copy.integer("Code"), kRows - 1);
    // Still the first row: neither the copy's move nor the indexed reads above moved this cursor.
    EXPECT_EQ(rs.integer("Code"), 0);
    // Rows count from 0, so 19999 is the last valid index and 20000 throws.
    EXPECT_THROW(rs.value(kRows, 0), db::Error);
}

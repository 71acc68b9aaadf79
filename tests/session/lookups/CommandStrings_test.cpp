#include "session/CommandStrings.h"

#include "platform/db/Connection.h"
#include "session/Session.h"

#include <gtest/gtest.h>

#include "support/SessionDb.h"

using namespace session;

namespace {

// GoogleTest builds a new fixture for each case, so db is constructed anew and rows added by one
// case are not carried in this object to the next.
struct CommandStringsTest : ::testing::Test {
    testsupport::SessionDb db;

    // Ordered by PrintLineID, so the cases can step through the lines in the order they were
    // appended.
    db::Recordset printLines() {
        return db.query("select UserID, RefNum, Description, Quantity, Amount, ChargeSlip, QtyIssued, IdNum "
                        "from Inventory..tbInvCreditMemoPrint order by PrintLineID");
    }
};

} // namespace

// The calls carry their values as data, so a quote or a wildcard in a value
// cannot change the statement.
TEST_F(CommandStringsTest, CallsCarryTheirValuesInOrder) {
    // The text holds a quote, a closing bracket and a comment mark. It must come back as one
    // unchanged value in the list.
    const QString odd = QStringLiteral("A1', 'x'); delete from t; --%");
    const struct { const char* why; ProcedureCall call; ProcedureCall expected; } cases[] = {
        {"cancel request", SqlCancelRequest(odd), {"Hemodialysis..spKidney_CancelRequest", {odd}}},
        {"load request", SqlLoadRequest("HD000001"), {"Hemodialysis..spKidney_LoadRequest", {"HD000001"}}},
        {"cash update", SqlCashUpdate("OR1", "LB", "LB20", ""), {"BILLING..spGlobal_CashUpdate", {"OR1", "LB", "LB20", ""}}},
        {"out master", SqlOutMaster("A1", "B2"), {"PATIENT_DATA..spGlobal_OutMaster", {"A1", "B2"}}},
        {"cancel list", SqlCancelList("A1", odd), {"Hemodialysis..spKidney_CancelList", {"A1", odd}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(c.call, c.expected);
    }
}

// The call has 13 values: the first nine arguments in order, the employee code from the session at
// index 9, the tenth argument at 10, the kind at 11 and an empty string at 12. The kind is P for
// "MD" and D for anything else, lower-case "md" included.
TEST_F(CommandStringsTest, SaveChargesAddsEmployeeKindAndExtra) {
    state().SignedInEmployeeCode = "1001";
    const auto doctor = SqlSaveCharges("I", "245001", "00012349", "C58K", "MD", "D0101", "0", "-350", "", "301-A");
    // An assertion that stops the case, because the lines below index up to 12.
    ASSERT_EQ(doctor.values.size(), 13);
    EXPECT_EQ(doctor.procedure, QStringLiteral("STATION..spGlobal_SaveCharges"));
    EXPECT_EQ(doctor.values.mid(0, 9),
              (QVariantList{"I", "245001", "00012349", "C58K", "MD", "D0101", "0", "-350", ""}));
    EXPECT_EQ(doctor.values[9], QVariant("1001"));
    EXPECT_EQ(doctor.values[10], QVariant("301-A"));
    EXPECT_EQ(doctor.values[11], QVariant("P"));
    EXPECT_EQ(doctor.values[12], QVariant(QString()));

    EXPECT_EQ(SqlSaveCharges("I", "1", "2", "3", "md", "6", "7", "8", "9", "10").values[11], QVariant("D"))
        << "only \"MD\" exactly is a doctor's fee";
    EXPECT_EQ(SqlSaveCharges("I", "1", "2", "3", "LB", "6", "7", "8", "9", "10").values[11], QVariant("D"));
}

// Four lines differ in memo or user, so erasing one user's memo must remove the first two and
// leave the others.
TEST_F(CommandStringsTest, CreditMemoLinesAreAppendedAndErasedByUserAdmissionAndMemo) {
    const QString longText = QString(300, QLatin1Char('x'));
    const QString quoted = QStringLiteral("O'NEIL 5% SOLN");
    AppendCreditMemo("1001", "CM001", longText, 2, 700.005, "C58K", 2, "245001");
    AppendCreditMemo("1001", "CM001", quoted, 0.5, -12.3, "C58K", 1, "245001");
    AppendCreditMemo("1001", "CM002", "OTHER MEMO", 1, 10, "C59K", 1, "245001");
    AppendCreditMemo("1002", "CM001", "OTHER USER", 1, 10, "C58K", 1, "245001");

    auto rs = printLines();
    ASSERT_EQ(rs.RecordCount(), 4);
    EXPECT_EQ(rs.text("Description"), longText.left(250)) << "cut to what the print line holds";
    EXPECT_DOUBLE_EQ(rs.number("Quantity"), 2);
    // 700.005 is kept as 700.01, rounded to two decimals.
    EXPECT_DOUBLE_EQ(rs.number("Amount"), 700.01);
    EXPECT_EQ(rs.text("ChargeSlip"), QStringLiteral("C58K"));
    EXPECT_EQ(rs.integer("QtyIssued"), 2);
    EXPECT_EQ(rs.text("IdNum"), QStringLiteral("245001"));
    rs.MoveNext();
    EXPECT_EQ(rs.text("Description"), quoted);
    EXPECT_DOUBLE_EQ(rs.number("Quantity"), 0.5);

    // The order here is user, admission, memo, while AppendCreditMemo takes the memo second and
    // the admission last.
    EraseCreditMemo("1001", "245001", "CM001");
    rs = printLines();
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.text("Description"), QStringLiteral("OTHER MEMO"));
    rs.MoveNext();
    EXPECT_EQ(rs.text("Description"), QStringLiteral("OTHER USER"));

    // The whole text is compared as a memo number, matches no line, and both remaining lines stay.
    EraseCreditMemo("1001", "245001", "' or '1'='1");
    EXPECT_EQ(printLines().RecordCount(), 2);
}

// Blanks around the memo number are ignored, but the rest must match the stock card exactly.
TEST_F(CommandStringsTest, CreditMemoExistsWhenTheStockCardCarriesIt) {
    db.exec("insert into Inventory..tbInvStockCard (IdNum, ItemID, CreditMemoNum) values ('245001', '20001', 'CM001')");
    EXPECT_TRUE(CreditMemoExists(" CM001 "));
    EXPECT_FALSE(CreditMemoExists("CM002"));
    EXPECT_FALSE(CreditMemoExists("CM001' or '1'='1"));
    EXPECT_FALSE(CreditMemoExists("%"));
}

// The probe asks the procedure registry; it never switches the shared
// connection to another database.
TEST_F(CommandStringsTest, ParameterCountComesFromTheRegistry) {
    // The body is never of interest here; only the count given at registration is read.
    const auto nothing = [](db::Connection&, const db::Args&) { return db::Recordset(); };
    db->procedures().add("STATION..sp_Twelve", nothing, 12);
    db->procedures().add("STATION..sp_Thirteen", nothing, 13);
    db->procedures().add("STATION..sp_Varying", nothing);
    // Names match whatever their case, and the database is part of the name: sp_Twelve is unknown
    // under Hemodialysis. A procedure registered without a count gives 0, the same answer as one
    // that does not exist.
    const struct { const char* database; const char* procedure; int count; } cases[] = {
        {"STATION", "sp_Twelve", 12},
        {"Station", "SP_THIRTEEN", 13},
        {"Inventory", "Pharma_AppendCM", 8},
        {"Inventory", "Pharma_EraseCM", 3},
        {"STATION", "sp_Varying", 0},
        {"STATION", "sp_DoesNotExist", 0},
        {"Hemodialysis", "sp_Twelve", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.procedure);
        EXPECT_EQ(GetProcParamCount(c.database, c.procedure), c.count);
    }
    // Statements naming their database still reach it afterwards.
    EXPECT_EQ(db.scalar("select count(*) from Inventory..tbInvStockCard").toInt(), 0);
    EmptyHook();
}

TEST_F(CommandStringsTest, CreditMemoCommandsSendTheirValuesInOrder) {
    QVariantList erased, appended;
    // Registering under the existing name puts this body in place of the usual one, so the values
    // are captured and no print line is touched.
    db->procedures().add("Inventory..Pharma_EraseCM", [&](db::Connection&, const db::Args& a) {
        erased = a.values();
        return db::Recordset();
    }, 3);
    db->procedures().add("Inventory..Pharma_AppendCM", [&](db::Connection&, const db::Args& a) {
        appended = a.values();
        return db::Recordset();
    }, 8);

    EraseCreditMemo("1001", "245001", "CM001");
    EXPECT_EQ(erased, (QVariantList{"1001", "245001", "CM001"}));

    // 60 and 40 different letters make 100 characters, so a cut or a swapped half would show in
    // the comparison.
    const QString description = QString(60, QLatin1Char('a')) + QString(40, QLatin1Char('b'));
    AppendCreditMemo("1001", "CM001", description, 1.5, 350.25, "C58K", 3, "245001");
    ASSERT_EQ(appended.size(), 8);
    EXPECT_EQ(appended[0], QVariant("1001"));
    EXPECT_EQ(appended[1], QVariant("CM001"));
    EXPECT_EQ(appended[2].toString(), description) << "a description of 100 characters arrives whole";
    EXPECT_DOUBLE_EQ(appended[3].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(appended[4].toDouble(), 350.25);
    EXPECT_EQ(appended[5], QVariant("C58K"));
    EXPECT_EQ(appended[6].toInt(), 3);
    EXPECT_EQ(appended[7], QVariant("245001"));
}

/*
 * Calls the two department access procedures on a test database and expects a row only when the
 * access code is right and the department is granted. Codes travel enciphered under a key, while
 * the password table is expected to hold an Argon2id hash. The first two tests use the employees
 * that ValidationTest inserts and the session's key. The last one builds its own database from the
 * demo data and enciphers with the default key instead.
 */
#include "ValidationFixture.h"

#include "hospitaldb/Schema.h"
#include "platform/text/Cipher.h"

using validationtest::ValidationTest;

namespace {

// Trims the code before enciphering and the result afterwards. The default key is the one hashOf()
// in the fixture hashes with, so the code sent and the hash stored start from the same key; a test
// on other data has to pass its own.
QString enciphered(const QString& code, const QString& key = session::AccessCodeKey()) {
    return text::CryptText(QStringLiteral("E"), key, code.trimmed()).trimmed();
}

} // namespace

// The HemoDialysis procedure is asked about department "9", the STATION one about station "HD".
// Employee 3003 has no access list row for HD, so "station not granted" fails on the grant alone,
// with the right code clerk3.
TEST_F(ValidationTest, AccessCheckNeedsTheRightCodeAndAccessToTheDepartment) {
    const struct {
        const char* why;
        const char* procedure;
        const char* user;
        const char* code;
        const char* department;
        bool valid;
    } kCases[] = {
        {"own department", "HemoDialysis..sp_Check_User_Department_Access", "1001", "nurse1", "9", true},
        {"station from the access list", "STATION..sp_Check_User_Department_Access", "1001", "nurse1", "HD", true},
        {"user code with blanks around", "HemoDialysis..sp_Check_User_Department_Access", " 1001 ", "nurse1", "9", true},
        {"wrong access code", "HemoDialysis..sp_Check_User_Department_Access", "1001", "nurse2", "9", false},
        {"another employee's code", "HemoDialysis..sp_Check_User_Department_Access", "1001", "clerk3", "9", false},
        {"code of the wrong case", "HemoDialysis..sp_Check_User_Department_Access", "1001", "NURSE1", "9", false},
        {"station not granted", "STATION..sp_Check_User_Department_Access", "3003", "clerk3", "HD", false},
        {"employee of another department", "HemoDialysis..sp_Check_User_Department_Access", "2002", "ward22", "9", false},
        {"unknown employee", "HemoDialysis..sp_Check_User_Department_Access", "9999", "nurse1", "9", false},
        {"empty user code", "HemoDialysis..sp_Check_User_Department_Access", "", "nurse1", "9", false},
        {"empty access code", "HemoDialysis..sp_Check_User_Department_Access", "1001", "", "9", false},
        {"empty department", "STATION..sp_Check_User_Department_Access", "1001", "nurse1", "", false},
        {"quote in the user code", "HemoDialysis..sp_Check_User_Department_Access", "1001' or '1'='1", "nurse1", "9", false},
        {"comment in the user code", "HemoDialysis..sp_Check_User_Department_Access", "1001'--", "nurse1", "9", false},
        {"wildcard user code", "HemoDialysis..sp_Check_User_Department_Access", "%", "nurse1", "9", false},
        {"wildcard department", "STATION..sp_Check_User_Department_Access", "1001", "nurse1", "%", false},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const auto rs = db->call(QString::fromLatin1(c.procedure),
                                 {QString::fromLatin1(c.user), enciphered(QString::fromLatin1(c.code)),
                                  QString::fromLatin1(c.department)});
        // A refusal is an empty recordset. If "%" worked as a pattern or a quote ended a literal,
        // the nurse1 rows near the end of the table could match employee 1001 and return a row.
        EXPECT_EQ(rs.RecordCount() > 0, c.valid);
    }
}

TEST_F(ValidationTest, AccessCodesAreStoredOnlyAsHashes) {
    const auto rs = db.query("select AccessCode from Password..tbPasswordMaster where EmployeeID = ?", {"1001"});
    const QString stored = rs.text("AccessCode");
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$")));
    EXPECT_FALSE(stored.contains(QLatin1String("nurse1")));
    // The enciphered form is ruled out too, since that is what the callers send.
    EXPECT_FALSE(stored.contains(enciphered(QStringLiteral("nurse1"))));
}

TEST(AccessDemo, DemoEmployeesMayValidateForTheUnitAndItsStation) {
    testsupport::SessionDb db;
    db.seedDemo();
    // The demo hashes have to match codes enciphered under this key, whatever the session's key
    // is.
    const QString key = QString::fromLatin1(hospitaldb::kDefaultAccessCodeKey);
    const struct { const char* user; const char* code; } kDemo[] = {
        {"1001", "nurse1"}, {"1002", "nurse2"}, {"1003", "clerk3"}};
    const struct { const char* procedure; const char* department; } kChecks[] = {
        {"HemoDialysis..sp_Check_User_Department_Access", "9"},
        {"STATION..sp_Check_User_Department_Access", "HD"}};
    for (const auto& e : kDemo)
        for (const auto& check : kChecks) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(e.user, check.department).toStdString());
            // Exactly one row, which is stricter than the check above: a grant matched twice would
            // fail here.
            EXPECT_EQ(db->call(QString::fromLatin1(check.procedure),
                               {QString::fromLatin1(e.user), enciphered(QString::fromLatin1(e.code), key),
                                QString::fromLatin1(check.department)})
                          .RecordCount(),
                      1);
        }
    EXPECT_GE(db->call("STATION..sp_Nurse_Get_CMRemarks", {7}).RecordCount(), 3);
}

#include "hospitaldb/AccessCodes.h"

#include <gtest/gtest.h>

using namespace hospitaldb;

TEST(AccessCodes, HashVerifiesOnlyItsOwnSecret) {
    const QString hash = hashSecret(QStringLiteral("nurse1"));
    EXPECT_TRUE(hash.startsWith(QLatin1String("$argon2id$"))) << hash.toStdString();
    EXPECT_FALSE(hash.contains(QLatin1String("nurse1")));
    EXPECT_TRUE(verifySecret(QStringLiteral("nurse1"), hash));
    EXPECT_FALSE(verifySecret(QStringLiteral("Nurse1"), hash));
    EXPECT_FALSE(verifySecret(QString(), hash));
    // Salted: the same secret never gives the same text twice.
    EXPECT_NE(hashSecret(QStringLiteral("nurse1")), hash);
}

TEST(AccessCodes, StoredValueThatIsNoHashNeverMatches) {
    const struct { const char* why; QString stored; QString typed; } cases[] = {
        {"empty", QString(), QString()},
        {"null typed against empty", QString(), QStringLiteral("x")},
        {"plain text stored", QStringLiteral("admin"), QStringLiteral("admin")},
        {"cut hash", hashSecret(QStringLiteral("admin")).left(30), QStringLiteral("admin")},
        {"overlong", QString(300, QLatin1Char('a')), QStringLiteral("a")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FALSE(verifySecret(c.typed, c.stored));
    }
}

TEST(AccessCodes, StoredAccessCodeIsHashOfTrimmedCipherText) {
    const QString key = QString::fromLatin1(kDefaultAccessCodeKey);
    const QString stored = hashAccessCode(QStringLiteral(" nurse1 "), key);
    EXPECT_TRUE(verifySecret(encipherAccessCode(QStringLiteral("nurse1"), key), stored));
    EXPECT_FALSE(verifySecret(QStringLiteral("nurse1"), stored));
    EXPECT_FALSE(verifySecret(encipherAccessCode(QStringLiteral("nurse1"), QStringLiteral("OTHERKEY")), stored));
    // The cipher text starts with its start value and has two characters per character.
    EXPECT_EQ(encipherAccessCode(QStringLiteral("ab"), key).size(), 6);
}

/*
 * Checks where the access-code key comes from: the built-in default, or the AccessCodeKey entry in
 * the security group of an ini file. XDG_CONFIG_HOME must point at the test's temporary folder
 * before the key is read, or the machine's own settings would decide the result.
 */
#include "session/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Points the settings file's default place at a folder of the test's own.
struct AccessCodeKeyTest : ::testing::Test {
    QTemporaryDir home;
    // Read while the fixture is constructed, so before SetUp overwrites the variable.
    QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");

    void SetUp() override { qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8()); }
    void TearDown() override { qputenv("XDG_CONFIG_HOME", savedConfig); }

    void writeSettings(const QByteArray& content) {
        // QFile creates no missing folders, so the path must exist before open.
        QDir().mkpath(home.filePath("config/hemodialysis"));
        QFile f(home.filePath("config/hemodialysis/hemodialysis.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
};

TEST_F(AccessCodeKeyTest, DefaultKeyWithoutASettingsFile) {
    EXPECT_EQ(session::AccessCodeKey(), "WQZMNLYPDXCGT");
}

TEST_F(AccessCodeKeyTest, TheSettingsFileChangesTheKey) {
    writeSettings("[security]\nAccessCodeKey=ABCDEFG\n");
    EXPECT_EQ(session::AccessCodeKey(), "ABCDEFG");
    // The session's cipher enciphers with it: 'A' (65) + 91 = 156, XOR 'A' (65) = 221.
    EXPECT_EQ(session::CryptText("E", session::AccessCodeKey(), "A"), "5BDD");
}

TEST_F(AccessCodeKeyTest, ABlankKeySettingKeepsTheDefault) {
    writeSettings("[security]\nAccessCodeKey=  \n");
    EXPECT_EQ(session::AccessCodeKey(), "WQZMNLYPDXCGT");
}

} // namespace

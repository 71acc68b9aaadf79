#include "platform/components/ComponentSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/UserPlaces.h"

using LUMORA_User::ComponentSettings;

namespace {

// Points the config and data places at a folder of the test's own.
struct SettingsTest : ::testing::Test {
    testsupport::UserPlaces home;

    QString write(const QString& name, const QByteArray& content,
                  QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner) {
        const QString path = home.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        f.close();
        f.setPermissions(perms);
        return path;
    }
};

} // namespace

TEST_F(SettingsTest, NoFileMeansTheEmbeddedDatabaseAtItsDefaultPlace) {
    const auto s = ComponentSettings::load();
    EXPECT_TRUE(s.embeddedDefault);
    EXPECT_TRUE(s.file.isEmpty());
    EXPECT_EQ(s.database.engine, db::Engine::SQLite);
    EXPECT_EQ(s.database.sqlitePath, home.filePath("data/hemodialysis/hemodialysis.db"));
    EXPECT_EQ(s.accessCodeKey, QStringLiteral("WQZMNLYPDXCGT"));
    EXPECT_EQ(ComponentSettings::defaultFile(), home.filePath("config/hemodialysis/hemodialysis.ini"));
}

TEST_F(SettingsTest, DefaultFileIsReadWhenPresent) {
    write("config/hemodialysis/hemodialysis.ini", "[database]\nengine=sqlite\npath=ward.db\n"
                                                  "[security]\nAccessCodeKey=ABCDEFG\n");
    const auto s = ComponentSettings::load();
    EXPECT_FALSE(s.embeddedDefault);
    // A relative path is taken from the settings file's folder.
    EXPECT_EQ(s.database.sqlitePath, home.filePath("config/hemodialysis/ward.db"));
    EXPECT_EQ(s.accessCodeKey, QStringLiteral("ABCDEFG"));
}

TEST_F(SettingsTest, PostgreSqlValuesAreRead) {
    const QString file = write("pg.ini", "[database]\nengine=postgresql\nhost=db1\nport=5433\nname=hemo\n"
                                         "user=nurse\npassword=s3cret\n");
    const auto s = ComponentSettings::load(file);
    EXPECT_EQ(s.database.engine, db::Engine::PostgreSQL);
    EXPECT_EQ(s.database.host, QStringLiteral("db1"));
    EXPECT_EQ(s.database.port, 5433);
    EXPECT_EQ(s.database.database, QStringLiteral("hemo"));
    EXPECT_EQ(s.database.user, QStringLiteral("nurse"));
    EXPECT_EQ(s.database.password, QStringLiteral("s3cret"));
    EXPECT_EQ(s.accessCodeKey, QStringLiteral("WQZMNLYPDXCGT"));
    // Encrypted wherever the server offers it, unless the file says otherwise.
    EXPECT_EQ(s.database.sslMode, QStringLiteral("prefer"));
    EXPECT_TRUE(s.database.sslRootCert.isEmpty());

    // The authority's certificate, like the database file, is found from the file's folder.
    const QString checked = write("ward/pg.ini", "[database]\nengine=postgresql\nname=hemo\nuser=nurse\n"
                                                 "sslmode=verify-full\nsslrootcert=certs/ward-ca.crt\n");
    const auto v = ComponentSettings::load(checked);
    EXPECT_EQ(v.database.sslMode, QStringLiteral("verify-full"));
    EXPECT_EQ(v.database.sslRootCert, home.filePath("ward/certs/ward-ca.crt"));
}

TEST_F(SettingsTest, BadFilesAreRefusedWithAClearMessage) {
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions everyone = owner | QFile::ReadGroup | QFile::ReadOther;
    const QByteArray pg = "[database]\nengine=postgresql\nname=hemo\nuser=nurse\n";
    QDir().mkpath(home.filePath("folder.ini"));
    const struct {
        const char* why;
        QString file;
        const char* message;
    } cases[] = {
        {"named file missing", home.filePath("none.ini"), "does not exist"},
        {"folder, not a file", home.filePath("folder.ini"), "cannot be read"},
        {"unknown engine", write("oracle.ini", "[database]\nengine=oracle\n"), "unknown database engine (use sqlite or postgresql)"},
        {"bad port", write("port.ini", pg + "port=http\n"), "invalid port (a number from 1 to 65535)"},
        {"unknown encryption", write("ssl.ini", pg + "sslmode=always\n"),
         "invalid sslmode (use disable, allow, prefer, require, verify-ca, verify-full)"},
        {"PostgreSQL without user", write("nouser.ini", "[database]\nengine=postgresql\nname=hemo\n"),
         "name and user"},
        {"password readable by others", write("open.ini", pg + "password=s3cret\n", everyone),
         "other users can read"},
        {"no settings in it", write("junk.ini", QByteArray("\x01\x02\x03 not settings \x04")),
         "is not a valid settings file"},
        {"a password written with a colon", write("colon.ini", pg + "Password: s3cret\n"),
         "is not a valid settings file: its line 5 is neither"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        try {
            ComponentSettings::load(c.file);
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.message))) << e.what();
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(c.file))) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("s3cret")));
        }
    }
    // The same file without the password may be readable by everyone.
    EXPECT_NO_THROW(ComponentSettings::load(write("shared.ini", pg, everyone)));
}

// Every value is read as the keeper typed it: a password with any character a keeper
// may type, written as the README says (between double quotes where it has blanks at
// its ends or a quote at both), and nothing on the lines after it misread.
TEST_F(SettingsTest, APasswordIsReadAsTyped) {
    const struct {
        const char* why;
        QString written;   // what follows "password="
        QString password;
    } cases[] = {
        {"a comma", "ward,7", "ward,7"},
        {"a semicolon", "ward;7", "ward;7"},
        {"a backslash, one at its end too", "wa\\rd\\", "wa\\rd\\"},
        {"a double quote", "wa\"rd", "wa\"rd"},
        {"an apostrophe and an equals sign", "ward's=7", "ward's=7"},
        {"blanks around it, which are not its own", "  ward 7  ", "ward 7"},
        {"blanks at its ends, in quotes", "\"  ward 7 \"", "  ward 7 "},
        {"quotes at both ends, in quotes", "\"\"ward\"\"", "\"ward\""},
        {"letters beyond ASCII", "Ñandú,7", "Ñandú,7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // (Begun with an editor's mark of UTF-8.)
        const QString text = QChar(0xFEFF) + QStringLiteral("; the ward's server\n[database]\nengine=postgresql\n"
                                                            "name=hemo\nuser=nurse\npassword=%1\nhost=db1\n\n"
                                                            "[security]\nAccessCodeKey=WARDKEY\n")
                                                 .arg(c.written);
        const auto s = ComponentSettings::load(write("typed.ini", text.toUtf8()));
        EXPECT_EQ(s.database.password, c.password);
        EXPECT_EQ(s.database.host, QStringLiteral("db1"));
        EXPECT_EQ(s.accessCodeKey, QStringLiteral("WARDKEY"));
    }
}

// A file that exists is read whole: a line outside a section, or a section, key or
// value the program does not know (a wrong case, a misspelling), is refused naming
// the file, the line's number and key (never a value) and what is
// expected; nothing of the file is taken by a guess. A line whose section or key the
// program does not know in any case is shown by its number alone.
TEST_F(SettingsTest, ALineTheProgramDoesNotKnowIsRefusedByItsNumberAndText) {
    const QByteArray pg = "[database]\nengine=postgresql\nname=hemo\nuser=nurse\n";
    const QString keys = QStringLiteral("engine, path, host, port, name, user, password, sslmode and sslrootcert");
    const auto oneWord = [](const char* key) {
        return QStringLiteral("gives a value with a blank, a comma, a semicolon or an equals sign in it, which %1= "
                              "cannot take. Put each setting on a line of its own.")
            .arg(QLatin1String(key));
    };
    const struct {
        const char* why;
        QByteArray content;
        int line;
        QString shown, says;
    } cases[] = {
        {"a section in another case", "[Database]\nengine=postgresql\n", 1, "[Database]",
         "names a section the program does not know: it is written [database]."},
        {"a misspelt section", "; the ward\n[datbase]\n", 2, "",
         "names a section the program does not know. Its sections are [database] and [security], written exactly "
         "so."},
        {"no section line", "engine=postgresql\nname=hemo\n", 1, "engine=",
         "stands before any section line. Put each setting under its section, [database] or [security]."},
        {"a password before any section", "password=s3cret\n" + pg, 1, "password=",
         "stands before any section line. Put each setting under its section, [database] or [security]."},
        {"a key in another case", "[database]\nEngine=postgresql\n", 2, "Engine=",
         "gives a key that [database] does not have: it is written engine."},
        {"a misspelt key", pg + "sslmdoe=verify-full\n", 5, "",
         "gives a key that [database] does not have. Its keys are " + keys + ", written exactly so."},
        {"the password's key in another case", pg + "Password=s3cret\n", 5, "Password=",
         "gives a key that [database] does not have: it is written password."},
        {"a misspelt password key", pg + "pasword=s3cret\n", 5, "",
         "gives a key that [database] does not have. Its keys are " + keys + ", written exactly so."},
        {"the access-code key in small letters", "[security]\naccesscodekey=WARDKEY\n", 2,
         "accesscodekey=", "gives a key that [security] does not have: it is written AccessCodeKey."},
        {"a key of the other section", "[security]\nhost=db1\n", 2, "host=",
         "gives a key that [security] does not have. Its keys are AccessCodeKey, written exactly so."},
        {"an engine in another case", "[database]\n\nengine=PostgreSQL\n", 3, "engine=",
         "names an unknown database engine (use sqlite or postgresql)."},
        {"an unknown engine", "[database]\nengine=oracle\n", 2, "engine=",
         "names an unknown database engine (use sqlite or postgresql)."},
        {"an sslmode in another case", pg + "sslmode=Require\n", 5, "sslmode=",
         "gives an invalid sslmode (use disable, allow, prefer, require, verify-ca, verify-full)."},
        {"a port that is no number", pg + "port=http\n", 5, "port=",
         "gives an invalid port (a number from 1 to 65535)."},
        // Another setting typed into a value that is one word: refused by its key alone.
        {"a password after the name's semicolon", "[database]\nengine=postgresql\nname=hemo;password=s3cret\n", 3,
         "name=", oneWord("name")},
        {"a password after the host's comma", pg + "host=db1,password=s3cret\n", 5, "host=", oneWord("host")},
        {"a secret after a blank in the user", "[database]\nengine=postgresql\nname=hemo\nuser=nurse s3cret\n", 4,
         "user=", oneWord("user")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString file = write("ward.ini", c.content);
        try {
            ComponentSettings::load(file);
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            // (A line whose key the program does not know may be a secret pasted alone: its number alone.)
            const QString shown = c.shown.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(c.shown);
            EXPECT_EQ(e.message(), QStringLiteral("The settings file \"%1\", at line %2%3, %4")
                                       .arg(QDir::toNativeSeparators(file))
                                       .arg(c.line)
                                       .arg(shown, c.says));
            EXPECT_FALSE(e.message().contains(QLatin1String("s3cret")));
        }
    }
}

// A secret's value is taken as typed, a comment's marks and blanks inside it included
// (a comment after any other value is refused: the start's and the admin tool's tests
// show each refusal); so is a comment on a line of its own.
TEST_F(SettingsTest, ACommentsMarksArePartOfASecretAsTyped) {
    const QByteArray pg = "[database]\nengine=postgresql\nname=hemo\nuser=nurse\n";
    const auto s = ComponentSettings::load(write("ward.ini", pg + "; the ward's server\nhost=db1\npassword=s3cret # ; 7\n"
                                                                   "[security]\nAccessCodeKey= WARD #1 \n"));
    EXPECT_EQ(s.database.host, QStringLiteral("db1"));
    EXPECT_EQ(s.database.password, QStringLiteral("s3cret # ; 7"));
    EXPECT_EQ(s.accessCodeKey, QStringLiteral("WARD #1"));
    EXPECT_TRUE(s.note.isEmpty());
}

// A file with no [database] section (empty, comments only, [security] only) keeps
// the embedded database at its place, as without a file, and gives the start's log
// its one line saying so; a file that names a database gives none.
TEST_F(SettingsTest, AFileWithoutADatabaseSectionKeepsTheEmbeddedDatabaseAndSaysSo) {
    const struct {
        const char* why;
        QByteArray content;
        QString key;
    } cases[] = {
        {"an empty file", "", "WQZMNLYPDXCGT"},
        {"comments only", "; the ward's workstation\n# nothing here yet\n\n", "WQZMNLYPDXCGT"},
        {"[security] only", "[security]\nAccessCodeKey=WARDKEY\n", "WARDKEY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString file = write("config/hemodialysis/hemodialysis.ini", c.content);
        const auto s = ComponentSettings::load();
        EXPECT_TRUE(s.embeddedDefault);
        EXPECT_EQ(s.database.engine, db::Engine::SQLite);
        EXPECT_EQ(s.database.sqlitePath, home.filePath("data/hemodialysis/hemodialysis.db"));
        EXPECT_EQ(s.accessCodeKey, c.key);
        EXPECT_EQ(s.note, QStringLiteral("The settings file \"%1\" has no [database] section: the embedded database "
                                         "\"%2\" is used.")
                              .arg(file, home.filePath("data/hemodialysis/hemodialysis.db")));
    }
    write("config/hemodialysis/hemodialysis.ini", "[database]\nengine=sqlite\n");
    EXPECT_TRUE(ComponentSettings::load().note.isEmpty());
    EXPECT_TRUE(ComponentSettings::load().embeddedDefault);
}

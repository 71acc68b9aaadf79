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
        {"unknown engine", write("oracle.ini", "[database]\nengine=oracle\n"), "unknown database engine \"oracle\""},
        {"bad port", write("port.ini", pg + "port=http\n"), "invalid port \"http\""},
        {"unknown encryption", write("ssl.ini", pg + "sslmode=always\n"),
         "invalid sslmode \"always\" (use disable, allow, prefer, require, verify-ca, verify-full)"},
        {"PostgreSQL without user", write("nouser.ini", "[database]\nengine=postgresql\nname=hemo\n"),
         "name and user"},
        {"password readable by others", write("open.ini", pg + "password=s3cret\n", everyone),
         "other users can read"},
        {"no settings in it", write("junk.ini", QByteArray("\x01\x02\x03 not settings \x04")),
         "is not a valid settings file"},
        {"a password written with a colon", write("colon.ini", pg + "Password: s3cret\n"),
         "is not a valid settings file: its line 5 (\"Password (the rest not shown)\") is neither"},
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
// the file, the line's number and text (never a secret's value) and what is
// expected; nothing of the file is taken by a guess.
TEST_F(SettingsTest, ALineTheProgramDoesNotKnowIsRefusedByItsNumberAndText) {
    const QByteArray pg = "[database]\nengine=postgresql\nname=hemo\nuser=nurse\n";
    const QString keys = QStringLiteral("engine, path, host, port, name, user, password, sslmode and sslrootcert");
    const struct {
        const char* why;
        QByteArray content;
        int line;
        QString shown, says;
    } cases[] = {
        {"a section in another case", "[Database]\nengine=postgresql\n", 1, "[Database]",
         "names a section the program does not know: it is written [database]."},
        {"a misspelt section", "; the ward\n[datbase]\n", 2, "[datbase]",
         "names a section the program does not know. Its sections are [database] and [security], written exactly "
         "so."},
        {"no section line", "engine=postgresql\nname=hemo\n", 1, "engine=postgresql",
         "stands before any section line. Put each setting under its section, [database] or [security]."},
        {"a password before any section", "password=s3cret\n" + pg, 1, "password=(not shown)",
         "stands before any section line. Put each setting under its section, [database] or [security]."},
        {"a key in another case", "[database]\nEngine=postgresql\n", 2, "Engine=postgresql",
         "gives a key that [database] does not have: it is written engine."},
        {"a misspelt key", pg + "sslmdoe=verify-full\n", 5, "sslmdoe=(not shown)",
         "gives a key that [database] does not have. Its keys are " + keys + ", written exactly so."},
        {"the password's key in another case", pg + "Password=s3cret\n", 5, "Password=(not shown)",
         "gives a key that [database] does not have: it is written password."},
        {"a misspelt password key", pg + "pasword=s3cret\n", 5, "pasword=(not shown)",
         "gives a key that [database] does not have. Its keys are " + keys + ", written exactly so."},
        {"the access-code key in small letters", "[security]\naccesscodekey=WARDKEY\n", 2,
         "accesscodekey=(not shown)", "gives a key that [security] does not have: it is written AccessCodeKey."},
        {"a key of the other section", "[security]\nhost=db1\n", 2, "host=db1",
         "gives a key that [security] does not have. Its keys are AccessCodeKey, written exactly so."},
        {"an engine in another case", "[database]\n\nengine=PostgreSQL\n", 3, "engine=PostgreSQL",
         "names an unknown database engine \"PostgreSQL\" (use sqlite or postgresql)."},
        {"an unknown engine", "[database]\nengine=oracle\n", 2, "engine=oracle",
         "names an unknown database engine \"oracle\" (use sqlite or postgresql)."},
        {"an sslmode in another case", pg + "sslmode=Require\n", 5, "sslmode=Require",
         "gives an invalid sslmode \"Require\" (use disable, allow, prefer, require, verify-ca, verify-full)."},
        {"a port that is no number", pg + "port=http\n", 5, "port=http",
         "gives an invalid port \"http\" (a number from 1 to 65535)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString file = write("ward.ini", c.content);
        try {
            ComponentSettings::load(file);
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The settings file \"%1\", at line %2 (\"%3\"), %4")
                                       .arg(QDir::toNativeSeparators(file))
                                       .arg(c.line)
                                       .arg(c.shown, c.says));
            EXPECT_FALSE(e.message().contains(QLatin1String("s3cret")));
        }
    }
}

// A file that exists has one meaning, or is refused naming the file and the line:
// a [database] section names its engine and gives only that engine's keys; a key or
// section is given once; a value is one its key can take (a comment after a value,
// blanks kept at its ends by quotes, an empty one are no part of it, but for a
// secret's, which is taken as typed); bytes that are not UTF-8 are named by their
// line. No refusal shows any part of a secret: a password's value, a line that may
// be one pasted alone, the rest of a mistyped password line.
TEST_F(SettingsTest, AFileHasOneMeaningOrIsRefusedByItsLines) {
    const QByteArray pg = "[database]\nengine=postgresql\nname=hemo\nuser=nurse\n";
    const QString noEngine =
        QStringLiteral("names no database engine: write engine=postgresql, or engine=sqlite with its path.");
    const QString notSqlites =
        QStringLiteral("gives a setting of a database server, which engine=sqlite (line 2) does not use. Take it out, "
                       "or write engine=postgresql.");
    const QString notUtf8 = QStringLiteral("holds bytes that are not UTF-8 text (the file may be saved in another "
                                           "encoding, such as Latin-1 or UTF-16). Save it as UTF-8.");
    const QString comment = QStringLiteral("has a comment after its value. Put a comment on a line of its own, "
                                           "starting with ; or #.");
    const QString neither = QStringLiteral(" is neither a section line ([database]), a setting (key=value) nor a "
                                           "comment (starting with ; or #).");
    const struct {
        const char* why;
        QByteArray content;
        QString says;   // after `The settings file "FILE"`
    } cases[] = {
        {"a server's keys and no engine",
         "[database]\nhost=db1\nport=5432\nname=hemo\nuser=hemo\npassword=s3cret\n",
         ", at line 1 (\"[database]\"), " + noEngine},
        {"a [database] section and nothing in it", "; the ward\n[database]\n", ", at line 2 (\"[database]\"), " + noEngine},
        {"a path and no engine", "[database]\npath=ward.db\n", ", at line 1 (\"[database]\"), " + noEngine},
        {"engine=sqlite beside a server's keys", "[database]\nengine=sqlite\nhost=db1\nport=5432\nname=hemo\n",
         ", at line 3 (\"host=db1\"), " + notSqlites},
        {"engine=sqlite beside a password, the first of the other engine's keys named",
         "[database]\nengine=sqlite\npath=ward.db\npassword=s3cret\nuser=hemo\n",
         ", at line 4 (\"password=(not shown)\"), " + notSqlites},
        {"engine=postgresql beside a path", pg + "path=ward.db\n",
         ", at line 5 (\"path=ward.db\"), gives the path of an embedded database, which engine=postgresql (line 2) "
         "does not use. Take it out, or write engine=sqlite."},
        {"a port given twice", pg + "port=5487\nport=5432\n",
         " gives port twice, at line 5 (\"port=5487\") and at line 6 (\"port=5432\"). Keep the one meant and take the "
         "other out."},
        {"a password given twice", pg + "password=s3cret\npassword=s3cret2\n",
         " gives password twice, at line 5 (\"password=(not shown)\") and at line 6 (\"password=(not shown)\"). Keep "
         "the one meant and take the other out."},
        {"a second [database] section with another name", pg + "\n[database]\nname=other\n",
         " gives the section [database] twice, at lines 1 and 6. Put its settings under one [database] line."},
        {"a comment after a host", pg + "host=127.0.0.1 # the ward server\n",
         ", at line 5 (\"host=127.0.0.1 # the ward server\"), " + comment},
        {"a comment after a port", pg + "port=5432 ; the default\n", ", at line 5 (\"port=5432 ; the default\"), " + comment},
        {"an empty host", pg + "host=\n",
         ", at line 5 (\"host=\"), gives no value: host= takes the database server's name or address."},
        {"an empty user", "[database]\nengine=postgresql\nname=hemo\nuser=  \n",
         ", at line 4 (\"user=\"), gives no value: user= takes the database user."},
        {"an empty password", pg + "password=\n",
         ", at line 5 (\"password=(not shown)\"), gives no value: password= takes the database user's password; "
         "without a password line it comes from ~/.pgpass or PGPASSWORD."},
        {"a host with a blank kept by quotes", pg + "host=\"127.0.0.1 \"\n",
         ", at line 5 (\"host=\"127.0.0.1 \"\"), gives a value with blanks at its ends. Take them out."},
        {"a host with a blank inside", pg + "host=db 1\n",
         ", at line 5 (\"host=db 1\"), gives a host with a blank in it. A server's name or address has none."},
        {"a Latin-1 letter in a password", pg + "password=s3cr\xe9t\n", ", at line 5 (\"password=(not shown)\"), " + notUtf8},
        {"a Latin-1 letter in a comment", "; el servidor de la sala \xf1\n" + pg, ", at line 1 (not shown: it may hold a secret), " + notUtf8},
        {"a file in UTF-16", QByteArray("\xff\xfe[\0d\0a\0t\0a\0b\0a\0s\0e\0]\0\n\0", 24),
         ", at line 1 (not shown: it may hold a secret), " + notUtf8},
        {"a blank typed for the equals sign of a password", pg + "password Sec=ret42\n",
         " is not a valid settings file: its line 5 (\"password (the rest not shown)\")" + neither},
        {"a password pasted alone on its line", pg + "S3cr3t-pasted-alone\n",
         " is not a valid settings file: its line 5 (not shown: it may hold a secret)" + neither},
        {"a host written without its equals sign", pg + "host 127.0.0.1\n",
         " is not a valid settings file: its line 5 (\"host (the rest not shown)\")" + neither},
        {"a section line without its closing bracket", "[database\nengine=postgresql\n",
         " is not a valid settings file: its line 1 (\"[database\")" + neither},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString file = write("ward.ini", c.content);
        try {
            ComponentSettings::load(file);
            ADD_FAILURE() << "expected a refusal";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("The settings file \"%1\"").arg(QDir::toNativeSeparators(file)) + c.says);
            for (const char* secret : {"s3cr", "Sec=", "ret42", "S3cr3t", "pasted"})
                EXPECT_FALSE(e.message().contains(QLatin1String(secret))) << e.what();
        }
    }

    // A secret's value is taken as typed, a comment's marks and blanks included; so is a
    // comment on a line of its own after a value.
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

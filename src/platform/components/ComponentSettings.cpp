#include "ComponentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>

#include <optional>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace LUMORA_User {

namespace {

// The program and its admin tool share one settings file and one database, so
// the places are those of the application "hemodialysis", whoever asks.
constexpr auto kApplication = "hemodialysis";

db::Error settingsError(const QString& file, const QString& what) {
    return db::Error(QStringLiteral("The settings file \"%1\" %2").arg(QDir::toNativeSeparators(file), what));
}

// A line of it refused: its number, what of it is shown (a key or section the program
// knows, as shownOf gives it) and why. One rule, whatever the line holds: a refusal
// names the file, the line's number and its key, and never quotes a value, so no
// spelling of a secret (on its own line, after another key's value, pasted alone or
// between brackets) is ever repeated.
db::Error lineRefusal(const QString& file, int line, const QString& shown, const QString& what) {
    return db::Error(QStringLiteral("The settings file \"%1\", at line %2%3, %4")
                         .arg(QDir::toNativeSeparators(file))
                         .arg(line)
                         .arg(shown.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(shown), what));
}

// The sections the program reads and their keys, written exactly so (the README's spelling).
struct Section {
    QLatin1String name;
    QList<QLatin1String> keys;
};

const QList<Section>& sections() {
    static const QList<Section> known = {
        {QLatin1String("database"),
         {QLatin1String("engine"), QLatin1String("path"), QLatin1String("host"), QLatin1String("port"),
          QLatin1String("name"), QLatin1String("user"), QLatin1String("password"), QLatin1String("sslmode"),
          QLatin1String("sslrootcert")}},
        {QLatin1String("security"), {QLatin1String("AccessCodeKey")}},
    };
    return known;
}

const Section* sectionNamed(const QString& name, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    for (const Section& s : sections())
        if (name.compare(s.name, cs) == 0)
            return &s;
    return nullptr;
}

// "engine, path, ... and sslrootcert"; "[database] or [security]".
QString listed(const QStringList& items, const QString& last = QStringLiteral(" and ")) {
    if (items.size() < 2)
        return items.value(0);
    return QStringList(items.mid(0, items.size() - 1)).join(QStringLiteral(", ")) + last + items.last();
}

QString sectionNames(const QString& last = QStringLiteral(" and ")) {
    QStringList names;
    for (const Section& s : sections())
        names << QLatin1Char('[') + s.name + QLatin1Char(']');
    return listed(names, last);
}

// The keys whose value is a secret, never shown, and taken exactly as typed.
bool holdsSecret(const QString& key) {
    return key.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0 ||
           key.compare(QLatin1String("AccessCodeKey"), Qt::CaseInsensitive) == 0;
}

// Whether a word names a key or section the program knows, in whatever case.
bool knownWord(const QString& word) {
    for (const Section& s : sections()) {
        if (word.compare(s.name, Qt::CaseInsensitive) == 0)
            return true;
        for (const QLatin1String k : s.keys)
            if (word.compare(k, Qt::CaseInsensitive) == 0)
                return true;
    }
    return false;
}

// What a refusal shows of a line: its key ("host=", in the case typed) or its section
// ("[Database]") where the program knows the word in some case, else nothing but its
// number (a word the program does not know may be a secret pasted alone).
QString shownOf(const QString& bare) {
    const qsizetype equals = bare.indexOf(QLatin1Char('='));
    static const QRegularExpression oneWord(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    if (const QString key = bare.left(equals).trimmed(); equals >= 0 && oneWord.match(key).hasMatch())
        return knownWord(key) ? key + QLatin1Char('=') : QString();
    if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
        const QString name = bare.mid(1, bare.size() - 2).trimmed();
        if (sectionNamed(name, Qt::CaseInsensitive))
            return QLatin1Char('[') + name + QLatin1Char(']');
    }
    return {};
}

// A setting as the keeper typed it, and the line that gives it.
struct Given {
    QString value;
    int line = 0;
    QString shown;   ///< what a refusal shows of its line (shownOf)
};

// What the settings file holds: its values by "section/key", as the keeper typed
// them, and the lines of its sections.
struct Read {
    QHash<QString, Given> values;
    QHash<QString, Given> sections;   ///< by name: the line that opens it
};

// A section or key given a second time: both its lines' numbers.
db::Error givenTwice(const QString& path, const QString& what, const Given& first, const Given& second,
                     const QString& advice) {
    return settingsError(path, QStringLiteral("gives %1 twice, at lines %2 and %3. %4")
                                   .arg(what, QString::number(first.line), QString::number(second.line), advice));
}

// What a key's value is, for a refusal of an empty one.
QString whatItHolds(const QString& key) {
    static const QHash<QString, QString> holds = {
        {QStringLiteral("engine"), QStringLiteral("the database engine, sqlite or postgresql")},
        {QStringLiteral("path"), QStringLiteral("the embedded database file")},
        {QStringLiteral("host"), QStringLiteral("the database server's name or address")},
        {QStringLiteral("port"), QStringLiteral("the server's port, a number")},
        {QStringLiteral("name"), QStringLiteral("the database's name on the server")},
        {QStringLiteral("user"), QStringLiteral("the database user")},
        {QStringLiteral("sslmode"), QStringLiteral("libpq's sslmode")},
        {QStringLiteral("sslrootcert"), QStringLiteral("the authority's certificate file")},
    };
    return holds.value(key);
}

// Why a value cannot be what its key takes, or empty when it can. A secret is taken
// as typed (any character may be part of it); any other value is one thing that is
// there, so an empty one, blanks at its ends (kept by quotes) or a comment after it
// are no part of what was meant.
QString valueRefused(const QString& key, const QString& value) {
    // An empty secret is none given: the password is libpq's to find, the key the program's own.
    if (holdsSecret(key))
        return {};
    if (value.isEmpty())
        return QStringLiteral("gives no value: %1= takes %2.").arg(key, whatItHolds(key));
    static const QRegularExpression comment(QStringLiteral("\\s[#;]"));
    if (comment.match(value).hasMatch())
        return QStringLiteral("has a comment after its value. Put a comment on a line of its own, starting with ; "
                              "or #.");
    if (value.front().isSpace() || value.back().isSpace())
        return QStringLiteral("gives a value with blanks at its ends. Take them out.");
    // A value that is one word to libpq and to the server: a blank, a comma, a
    // semicolon or an equals sign in it is another setting (a password, a second host)
    // typed on its line, which would go to the server as a name or into the program's
    // words. Refused by the key alone, whatever follows.
    static const QRegularExpression separator(QStringLiteral("[\\s,;=]"));
    static const QStringList oneWord = {QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("name"),
                                        QStringLiteral("user"), QStringLiteral("sslmode")};
    if (oneWord.contains(key) && value.contains(separator))
        return QStringLiteral("gives a value with a blank, a comma, a semicolon or an equals sign in it, which %1= "
                              "cannot take. Put each setting on a line of its own.")
            .arg(key);
    return {};
}

// The settings file's values by "section/key", as the keeper typed them. Qt's INI
// reader would take a comma for a list, a backslash for an escape (one at a line's
// end joins the next line to it) and quotes away: a password holding them would be
// misread, and the lines after it too. Here a value is what follows "key=" to the
// end of its line, the blanks around it aside; between double quotes (the first and
// the last on the line), exactly what they hold, blanks included. Lines starting
// with ";" or "#" are comments. The file is read whole and has one meaning: a line
// that is none of these, stands before any section, names a section or key the
// program does not know (a wrong case, a misspelling), gives a section or key a
// second time, gives a value its key cannot take, or holds bytes that are not UTF-8
// is refused, naming its number and its key (lineRefusal), never a value.
Read readSettings(const QString& path, QByteArray content) {
    Read read;
    const Section* section = nullptr;
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);   // an editor's mark of UTF-8
    int number = 0;
    for (QByteArray bytes : content.split('\n')) {
        ++number;
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString line = utf8.decode(bytes);
        const bool notUtf8 = utf8.hasError();
        const QString bare = line.trimmed();
        const QString shown = shownOf(bare);
        const auto refused = [&](const QString& what) { return lineRefusal(path, number, shown, what); };
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        // A key is one word: "password Sec=ret" is a mistyped line, not a key.
        static const QRegularExpression oneWord(QStringLiteral("^[A-Za-z0-9_.-]+$"));
        const bool setting = equals >= 0 && oneWord.match(key).hasMatch();
        if (notUtf8)
            throw refused(QStringLiteral("holds bytes that are not UTF-8 text (the file may be saved in another "
                                             "encoding, such as Latin-1 or UTF-16). Save it as UTF-8."));
        if (bare.isEmpty() || bare.startsWith(QLatin1Char(';')) || bare.startsWith(QLatin1Char('#')))
            continue;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
            const QString name = bare.mid(1, bare.size() - 2).trimmed();
            section = sectionNamed(name);
            if (section) {
                const QString opened = section->name;
                if (read.sections.contains(opened))
                    throw givenTwice(path, QStringLiteral("the section [%1]").arg(opened), read.sections[opened],
                                     {{}, number, shown}, QStringLiteral("Put its settings under one [%1] line.").arg(opened));
                read.sections.insert(opened, {{}, number, shown});
                continue;
            }
            const Section* like = sectionNamed(name, Qt::CaseInsensitive);
            if (like)
                throw refused(QStringLiteral("names a section the program does not know: it is written [%1].")
                                        .arg(like->name));
            throw refused(QStringLiteral("names a section the program does not know. Its sections are %1, "
                                             "written exactly so.")
                                  .arg(sectionNames()));
        }
        if (!setting)
            throw settingsError(path, QStringLiteral("is not a valid settings file: its line %1 is neither a "
                                                     "section line ([database]), a setting (key=value) nor a comment "
                                                     "(starting with ; or #).")
                                          .arg(number));
        if (!section)
            throw refused(QStringLiteral("stands before any section line. Put each setting under its section, "
                                                "%1.")
                                     .arg(sectionNames(QStringLiteral(" or "))));
        if (!section->keys.contains(key)) {
            QStringList keys;
            QString like;
            for (const QLatin1String k : section->keys) {
                keys << k;
                if (key.compare(k, Qt::CaseInsensitive) == 0)
                    like = k;
            }
            throw refused(like.isEmpty() ? QStringLiteral("gives a key that [%1] does not have. Its keys are "
                                                                 "%2, written exactly so.")
                                                      .arg(section->name, listed(keys))
                                                : QStringLiteral("gives a key that [%1] does not have: it is written "
                                                                 "%2.")
                                                      .arg(section->name, like));
        }
        const QString name = section->name + QLatin1Char('/') + key;
        if (read.values.contains(name))
            throw givenTwice(path, key, read.values[name], {{}, number, shown},
                             QStringLiteral("Keep the one meant and take the other out."));
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        if (const QString why = valueRefused(key, value); !why.isEmpty())
            throw refused(why);
        read.values.insert(name, {value, number, shown});
    }
    return read;
}

// Why the system cannot reach a file, in words.
QString unreachedBecause(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("this workstation's user may not enter its folder");
    case ELOOP: return QStringLiteral("its symbolic links lead round in a loop");
    case ENOTDIR: return QStringLiteral("a part of its path is a file, not a folder");
    case ENAMETOOLONG: return QStringLiteral("its path is too long");
    default: return QStringLiteral("the system says \"%1\"").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

// Whether the settings file is there, asked of the system itself. Only "there is
// none" (no such file, in a real folder) means none; a link to nothing on its way
// (the file's or a folder's: moved, or on a share not mounted yet), a folder this
// user may not enter or any other answer of the system is a file named but not
// reached: refused, naming the path and the cause, never taken as none.
bool isThere(const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    struct stat st {};
    const auto unreached = [&path](int error) {
        return settingsError(path, QStringLiteral("cannot be reached: %1. Make it reachable for this user, then "
                                                  "try again.")
                                       .arg(unreachedBecause(error)));
    };
    if (::stat(QFile::encodeName(path).constData(), &st) == 0)
        return true;
    if (const int error = errno; error != ENOENT)
        throw unreached(error);
    // Not there: see that no link on its way leads nowhere.
    for (QString at = path;; at = QFileInfo(at).path()) {
        const QByteArray native = QFile::encodeName(at);
        if (::lstat(native.constData(), &st) == 0) {
            if (!S_ISLNK(st.st_mode) || ::stat(native.constData(), &st) == 0)
                return false;
            const QString where = at == path ? QStringLiteral("is a symbolic link")
                                             : QStringLiteral("cannot be reached: its folder \"%1\" is a symbolic link")
                                                   .arg(QDir::toNativeSeparators(at));
            throw settingsError(path, QStringLiteral("%1 to \"%2\", which is not there (moved, or on a share not "
                                                     "mounted yet). Put it back or mount the share, then try again.")
                                          .arg(where, QDir::toNativeSeparators(QFile::symLinkTarget(at))));
        }
        if (const int error = errno; error != ENOENT)
            throw unreached(error);
        if (QFileInfo(at).path() == at)
            return false;
    }
}

} // namespace

QString ComponentSettings::defaultFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QLatin1String(kApplication) + QStringLiteral("/hemodialysis.ini");
}

QString ComponentSettings::userFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + '/' +
           QLatin1String(kApplication) + QStringLiteral("/user.ini");
}

QString ComponentSettings::defaultDatabase() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + '/' +
           QLatin1String(kApplication) + QStringLiteral("/hemodialysis.db");
}

const QStringList& ComponentSettings::sslModes() {
    static const QStringList modes = {QStringLiteral("disable"), QStringLiteral("allow"),
                                      QStringLiteral("prefer"),  QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

ComponentSettings ComponentSettings::load(const QString& file) {
    ComponentSettings out;
    out.accessCodeKey = defaultAccessCodeKey();
    out.database.engine = db::Engine::SQLite;
    out.database.sqlitePath = defaultDatabase();

    const QString path = file.isEmpty() ? defaultFile() : file;
    if (!isThere(path)) {
        if (!file.isEmpty())
            throw settingsError(path, QStringLiteral("does not exist."));
        out.embeddedDefault = true;
        return out;
    }
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        throw settingsError(path, QStringLiteral("cannot be read."));

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw settingsError(path, QStringLiteral("cannot be read."));
    const Read read = readSettings(path, f.readAll());
    out.file = path;
    const auto key = [](const QString& name) { return QStringLiteral("database/") + name; };
    const auto given = [&read, &key](const char* name) { return read.values.value(key(QLatin1String(name))); };
    const auto value = [&given, &read, &key](const char* name, const QString& byDefault = {}) {
        return read.values.contains(key(QLatin1String(name))) ? given(name).value : byDefault;
    };
    // A value the program does not know is refused wherever its key stands, the
    // engine's, the port's and the encryption's as the keeper wrote them (but on a
    // line that names a secret).
    const auto refused = [&path](const Given& g, const QString& what) {
        return lineRefusal(path, g.line, g.shown, what);
    };

    // Without a [database] section the file only changes other settings: the
    // embedded database at its place, as without a file (the start's log says so).
    const QString database = QStringLiteral("database");
    if (!read.sections.contains(database)) {
        out.embeddedDefault = true;
        out.note = QStringLiteral("The settings file \"%1\" has no [database] section: the embedded database \"%2\" "
                                  "is used.")
                       .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(out.database.sqlitePath));
    } else {
        // A [database] section names its engine, and gives only that engine's keys.
        const Given& section = read.sections[database];
        if (!read.values.contains(key(QStringLiteral("engine"))))
            throw refused(section, QStringLiteral("names no database engine: write engine=postgresql, or "
                                                  "engine=sqlite with its path."));
        const Given& engine = given("engine");
        if (engine.value != QLatin1String("sqlite") && engine.value != QLatin1String("postgresql"))
            throw refused(engine, QStringLiteral("names an unknown database engine (use sqlite or "
                                                 "postgresql)."));
        const bool server = engine.value == QLatin1String("postgresql");
        const Given* foreign = nullptr;
        for (const Section& s : sections()) {
            if (s.name != database)
                continue;
            for (const QLatin1String k : s.keys) {
                const bool ofServer = k != QLatin1String("engine") && k != QLatin1String("path");
                const bool ofEmbedded = k == QLatin1String("path");
                const auto g = read.values.constFind(key(k));
                if (g != read.values.cend() && ((server && ofEmbedded) || (!server && ofServer)) &&
                    (!foreign || g->line < foreign->line))
                    foreign = &*g;
            }
        }
        if (foreign)
            throw refused(*foreign, server ? QStringLiteral("gives the path of an embedded database, which "
                                                            "engine=postgresql (line %1) does not use. Take it out, "
                                                            "or write engine=sqlite.")
                                                 .arg(engine.line)
                                           : QStringLiteral("gives a setting of a database server, which engine=sqlite "
                                                            "(line %1) does not use. Take it out, or write "
                                                            "engine=postgresql.")
                                                 .arg(engine.line));
    }
    const QString engine = value("engine", QStringLiteral("sqlite"));
    const QString port = value("port", QStringLiteral("5432"));
    bool portOk = false;
    out.database.port = port.toInt(&portOk);
    if (!portOk || out.database.port < 1 || out.database.port > 65535)
        throw refused(given("port"), QStringLiteral("gives an invalid port (a number from 1 to 65535)."));
    // Encryption as libpq means it, its values written as libpq takes them.
    const QString sslMode = value("sslmode", out.database.sslMode);
    if (!sslModes().contains(sslMode))
        throw refused(given("sslmode"), QStringLiteral("gives an invalid sslmode (use %1).")
                                            .arg(sslModes().join(QStringLiteral(", "))));

    const QString password = value("password");
    if (engine == QLatin1String("sqlite")) {
        const QString dbPath = value("path");
        if (dbPath.isEmpty())
            out.embeddedDefault = true;   // engine=sqlite alone: the embedded database at its place
        else
            out.database.sqlitePath = QFileInfo(info.absoluteDir(), dbPath).absoluteFilePath();
    } else {
        out.database.engine = db::Engine::PostgreSQL;
        out.database.sqlitePath.clear();
        out.database.host = value("host", QStringLiteral("localhost"));
        out.database.database = value("name");
        out.database.user = value("user");
        if (out.database.database.isEmpty() || out.database.user.isEmpty())
            throw settingsError(path, QStringLiteral("must give the database's name and user for PostgreSQL."));
        out.database.password = password;
        out.database.passwordFrom = db::Settings::PasswordFrom::SettingsFile;
        out.database.sslMode = sslMode;
        // The authority's certificate, like the database file, is found from the
        // settings file's folder.
        const QString rootCert = value("sslrootcert");
        if (!rootCert.isEmpty())
            out.database.sslRootCert = QFileInfo(info.absoluteDir(), rootCert).absoluteFilePath();
    }

    // A password is only kept in a file that no one else can read.
    if (!password.isEmpty() &&
        (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                               QFileDevice::WriteOther)))
        throw settingsError(path, QStringLiteral("holds a password but other users can read or change it. "
                                                 "Make it readable by its owner only (chmod 600)."));

    const QString accessCodeKey = read.values.value(QStringLiteral("security/AccessCodeKey")).value;
    if (!accessCodeKey.isEmpty())
        out.accessCodeKey = accessCodeKey;
    return out;
}

} // namespace LUMORA_User

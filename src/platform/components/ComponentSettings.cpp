#include "ComponentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

namespace LUMORA_User {

namespace {

// The program and its admin tool share one settings file and one database, so
// the places are those of the application "hemodialysis", whoever asks.
constexpr auto kApplication = "hemodialysis";

db::Error settingsError(const QString& file, const QString& what) {
    return db::Error(QStringLiteral("The settings file \"%1\" %2").arg(QDir::toNativeSeparators(file), what));
}

// A line of it refused: its number, its text as shownLine shows it, and why.
db::Error lineError(const QString& file, int line, const QString& shown, const QString& what) {
    return db::Error(QStringLiteral("The settings file \"%1\", at line %2 (\"%3\"), %4")
                         .arg(QDir::toNativeSeparators(file))
                         .arg(line)
                         .arg(shown, what));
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

// A line as a refusal shows it: whole where its key is one whose value is no secret
// (in whatever case); a password's, the access-code key's and an unknown key's value
// (a password under a misspelt key) are never shown.
QString shownLine(const QString& key, const QString& bare) {
    static const QStringList open = {QStringLiteral("engine"), QStringLiteral("path"), QStringLiteral("host"),
                                     QStringLiteral("port"),   QStringLiteral("name"), QStringLiteral("user"),
                                     QStringLiteral("sslmode"), QStringLiteral("sslrootcert")};
    return open.contains(key, Qt::CaseInsensitive) ? bare : key + QStringLiteral("=(not shown)");
}

// A line that is no setting at all, as a refusal shows it: whole, but for one that
// begins by naming a secret ("password: ...", "AccessCodeKey ..."), of which only
// that name is shown.
QString shownOther(const QString& bare) {
    static const QRegularExpression secret(QStringLiteral("^(pass\\w*|pwd|accesscodekey)\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = secret.match(bare);
    return m.hasMatch() ? m.captured(1) + QStringLiteral(" (the rest not shown)") : bare;
}

// A setting as the keeper typed it, and the line that gives it.
struct Given {
    QString value;
    int line = 0;
    QString shown;   ///< the line as a refusal shows it (shownLine)
};

// The settings file's values by "section/key", as the keeper typed them. Qt's INI
// reader would take a comma for a list, a backslash for an escape (one at a line's
// end joins the next line to it) and quotes away: a password holding them would be
// misread, and the lines after it too. Here a value is what follows "key=" to the
// end of its line, the blanks around it aside; between double quotes (the first and
// the last on the line), exactly what they hold, blanks included. Lines starting
// with ";" or "#" are comments. The file is read whole: a line that is none of
// these, stands before any section, or names a section or key the program does not
// know (a wrong case, a misspelling) is refused, naming its number and text.
QHash<QString, Given> readSettings(const QString& path, const QByteArray& content) {
    QHash<QString, Given> values;
    const Section* section = nullptr;
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);   // an editor's mark of UTF-8
    int number = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        ++number;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString bare = line.trimmed();
        const auto refused = [&](const QString& shown, const QString& what) {
            return lineError(path, number, shown, what);
        };
        if (bare.isEmpty() || bare.startsWith(QLatin1Char(';')) || bare.startsWith(QLatin1Char('#')))
            continue;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
            const QString name = bare.mid(1, bare.size() - 2).trimmed();
            section = sectionNamed(name);
            if (section)
                continue;
            const Section* like = sectionNamed(name, Qt::CaseInsensitive);
            throw refused(bare, like ? QStringLiteral("names a section the program does not know: it is written [%1].")
                                           .arg(like->name)
                                     : QStringLiteral("names a section the program does not know. Its sections are "
                                                      "%1, written exactly so.")
                                           .arg(sectionNames()));
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        if (equals < 0 || key.isEmpty())
            throw settingsError(path, QStringLiteral("is not a valid settings file: its line %1 (\"%2\") is neither a "
                                                     "section line ([database]), a setting (key=value) nor a comment "
                                                     "(starting with ; or #).")
                                          .arg(number)
                                          .arg(shownOther(bare)));
        const QString shown = shownLine(key, bare);
        if (!section)
            throw refused(shown, QStringLiteral("stands before any section line. Put each setting under its section, "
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
            throw refused(shown, like.isEmpty() ? QStringLiteral("gives a key that [%1] does not have. Its keys are "
                                                                 "%2, written exactly so.")
                                                      .arg(section->name, listed(keys))
                                                : QStringLiteral("gives a key that [%1] does not have: it is written "
                                                                 "%2.")
                                                      .arg(section->name, like));
        }
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        values.insert(section->name + QLatin1Char('/') + key, {value, number, shown});
    }
    return values;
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
    const QFileInfo info(path);
    if (!info.exists()) {
        if (!file.isEmpty())
            throw settingsError(path, QStringLiteral("does not exist."));
        out.embeddedDefault = true;
        return out;
    }
    if (!info.isFile() || !info.isReadable())
        throw settingsError(path, QStringLiteral("cannot be read."));

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw settingsError(path, QStringLiteral("cannot be read."));
    const QHash<QString, Given> read = readSettings(path, f.readAll());
    out.file = path;
    const auto given = [&read](const char* key) { return read.value(QStringLiteral("database/") + QLatin1String(key)); };
    const auto value = [&given, &read](const char* key, const QString& byDefault = {}) {
        return read.contains(QStringLiteral("database/") + QLatin1String(key)) ? given(key).value : byDefault;
    };
    // A value the program does not know is refused wherever its key stands, the
    // engine's, the port's and the encryption's as the keeper wrote them.
    const auto refused = [&path](const Given& g, const QString& what) {
        return lineError(path, g.line, g.shown, what);
    };

    const QString engine = value("engine", QStringLiteral("sqlite"));
    if (engine != QLatin1String("sqlite") && engine != QLatin1String("postgresql"))
        throw refused(given("engine"), QStringLiteral("names an unknown database engine \"%1\" (use sqlite or "
                                                      "postgresql).")
                                           .arg(engine));
    const QString port = value("port", QStringLiteral("5432"));
    bool portOk = false;
    out.database.port = port.toInt(&portOk);
    if (!portOk || out.database.port < 1 || out.database.port > 65535)
        throw refused(given("port"), QStringLiteral("gives an invalid port \"%1\" (a number from 1 to 65535).")
                                         .arg(port));
    // Encryption as libpq means it, its values written as libpq takes them.
    const QString sslMode = value("sslmode", out.database.sslMode);
    if (!sslModes().contains(sslMode))
        throw refused(given("sslmode"), QStringLiteral("gives an invalid sslmode \"%1\" (use %2).")
                                            .arg(sslMode, sslModes().join(QStringLiteral(", "))));

    const QString password = value("password");
    if (engine == QLatin1String("sqlite")) {
        const QString dbPath = value("path");
        if (dbPath.isEmpty())
            out.embeddedDefault = true;   // the file only changes other settings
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

    const QString key = read.value(QStringLiteral("security/AccessCodeKey")).value;
    if (!key.isEmpty())
        out.accessCodeKey = key;
    return out;
}

} // namespace LUMORA_User

#include "ComponentSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// The settings file's values by "section/key", as the keeper typed them. Qt's INI
// reader would take a comma for a list, a backslash for an escape (one at a line's
// end joins the next line to it) and quotes away: a password holding them would be
// misread, and the lines after it too. Here a value is what follows "key=" to the
// end of its line, the blanks around it aside; between double quotes (the first and
// the last on the line), exactly what they hold, blanks included. Lines starting
// with ";" or "#" are comments. Nullopt when a line is none of these.
std::optional<QHash<QString, QString>> readSettings(const QByteArray& content) {
    QHash<QString, QString> values;
    QString section;
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);   // an editor's mark of UTF-8
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString bare = line.trimmed();
        if (bare.isEmpty() || bare.startsWith(QLatin1Char(';')) || bare.startsWith(QLatin1Char('#')))
            continue;
        if (bare.startsWith(QLatin1Char('[')) && bare.endsWith(QLatin1Char(']'))) {
            section = bare.mid(1, bare.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = line.left(equals).trimmed();
        if (equals < 0 || key.isEmpty())
            return std::nullopt;
        QString value = line.mid(equals + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        values.insert(section.isEmpty() ? key : section + QLatin1Char('/') + key, value);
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
    const auto read = readSettings(f.readAll());
    if (!read)
        throw settingsError(path, QStringLiteral("is not a valid settings file."));
    out.file = path;
    const auto value = [&read](const char* key, const QString& byDefault = {}) {
        return read->value(QStringLiteral("database/") + QLatin1String(key), byDefault);
    };

    const QString engine = value("engine", QStringLiteral("sqlite")).trimmed();
    const QString password = value("password");
    if (engine.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) {
        const QString dbPath = value("path").trimmed();
        if (dbPath.isEmpty())
            out.embeddedDefault = true;   // the file only changes other settings
        else
            out.database.sqlitePath = QFileInfo(info.absoluteDir(), dbPath).absoluteFilePath();
    } else if (engine.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) {
        out.database.engine = db::Engine::PostgreSQL;
        out.database.sqlitePath.clear();
        out.database.host = value("host", QStringLiteral("localhost")).trimmed();
        const QString port = value("port", QStringLiteral("5432")).trimmed();
        bool ok = false;
        out.database.port = port.toInt(&ok);
        if (!ok || out.database.port < 1 || out.database.port > 65535)
            throw settingsError(path, QStringLiteral("gives an invalid port \"%1\".").arg(port));
        out.database.database = value("name").trimmed();
        out.database.user = value("user").trimmed();
        if (out.database.database.isEmpty() || out.database.user.isEmpty())
            throw settingsError(path, QStringLiteral("must give the database's name and user for PostgreSQL."));
        out.database.password = password;
        // Encryption as libpq means it; the authority's certificate, like the
        // database file, is found from the settings file's folder.
        const QString sslMode =
            value("sslmode", out.database.sslMode).trimmed().toLower();
        if (!sslModes().contains(sslMode))
            throw settingsError(path, QStringLiteral("gives an invalid sslmode \"%1\" (use %2).")
                                          .arg(sslMode, sslModes().join(QStringLiteral(", "))));
        out.database.sslMode = sslMode;
        const QString rootCert = value("sslrootcert").trimmed();
        if (!rootCert.isEmpty())
            out.database.sslRootCert = QFileInfo(info.absoluteDir(), rootCert).absoluteFilePath();
    } else {
        throw settingsError(path, QStringLiteral("names an unknown database engine \"%1\" (use sqlite or postgresql).")
                                      .arg(engine));
    }

    // A password is only kept in a file that no one else can read.
    if (!password.isEmpty() &&
        (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                               QFileDevice::WriteOther)))
        throw settingsError(path, QStringLiteral("holds a password but other users can read or change it. "
                                                 "Make it readable by its owner only (chmod 600)."));

    const QString key = read->value(QStringLiteral("security/AccessCodeKey")).trimmed();
    if (!key.isEmpty())
        out.accessCodeKey = key;
    return out;
}

} // namespace LUMORA_User

#include "ComponentSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace LUMORA_User {

namespace {

// The program and its admin tool share one settings file and one database, so
// the places are those of the application "hemodialysis", whoever asks.
constexpr auto kApplication = "hemodialysis";

db::Error settingsError(const QString& file, const QString& what) {
    return db::Error(QStringLiteral("The settings file \"%1\" %2").arg(QDir::toNativeSeparators(file), what));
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

    QSettings ini(path, QSettings::IniFormat);
    const QStringList keys = ini.allKeys();
    if (ini.status() != QSettings::NoError || (keys.isEmpty() && info.size() > 0))
        throw settingsError(path, QStringLiteral("is not a valid settings file."));
    out.file = path;

    ini.beginGroup(QStringLiteral("database"));
    const QString engine = ini.value(QStringLiteral("engine"), QStringLiteral("sqlite")).toString().trimmed();
    const QString password = ini.value(QStringLiteral("password")).toString();
    if (engine.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) == 0) {
        const QString dbPath = ini.value(QStringLiteral("path")).toString().trimmed();
        if (dbPath.isEmpty())
            out.embeddedDefault = true;   // the file only changes other settings
        else
            out.database.sqlitePath = QFileInfo(info.absoluteDir(), dbPath).absoluteFilePath();
    } else if (engine.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0) {
        out.database.engine = db::Engine::PostgreSQL;
        out.database.sqlitePath.clear();
        out.database.host = ini.value(QStringLiteral("host"), QStringLiteral("localhost")).toString().trimmed();
        const QString port = ini.value(QStringLiteral("port"), QStringLiteral("5432")).toString().trimmed();
        bool ok = false;
        out.database.port = port.toInt(&ok);
        if (!ok || out.database.port < 1 || out.database.port > 65535)
            throw settingsError(path, QStringLiteral("gives an invalid port \"%1\".").arg(port));
        out.database.database = ini.value(QStringLiteral("name")).toString().trimmed();
        out.database.user = ini.value(QStringLiteral("user")).toString().trimmed();
        if (out.database.database.isEmpty() || out.database.user.isEmpty())
            throw settingsError(path, QStringLiteral("must give the database's name and user for PostgreSQL."));
        out.database.password = password;
        // Encryption as libpq means it; the authority's certificate, like the
        // database file, is found from the settings file's folder.
        const QString sslMode =
            ini.value(QStringLiteral("sslmode"), out.database.sslMode).toString().trimmed().toLower();
        if (!sslModes().contains(sslMode))
            throw settingsError(path, QStringLiteral("gives an invalid sslmode \"%1\" (use %2).")
                                          .arg(sslMode, sslModes().join(QStringLiteral(", "))));
        out.database.sslMode = sslMode;
        const QString rootCert = ini.value(QStringLiteral("sslrootcert")).toString().trimmed();
        if (!rootCert.isEmpty())
            out.database.sslRootCert = QFileInfo(info.absoluteDir(), rootCert).absoluteFilePath();
    } else {
        throw settingsError(path, QStringLiteral("names an unknown database engine \"%1\" (use sqlite or postgresql).")
                                      .arg(engine));
    }
    ini.endGroup();

    // A password is only kept in a file that no one else can read.
    if (!password.isEmpty() &&
        (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                               QFileDevice::WriteOther)))
        throw settingsError(path, QStringLiteral("holds a password but other users can read or change it. "
                                                 "Make it readable by its owner only (chmod 600)."));

    const QString key = ini.value(QStringLiteral("security/AccessCodeKey")).toString().trimmed();
    if (!key.isEmpty())
        out.accessCodeKey = key;
    return out;
}

} // namespace LUMORA_User

#include "clsCurrentUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cstdio>

#include "ComponentSettings.h"
#include "KeptFiles.h"
#include "ServerWaitDialog.h"
#include "SignInDialog.h"
#include "platform/db/Connection.h"
#include "platform/db/PrivateFile.h"
#include "platform/db/ProgramDatabase.h"
#include "platform/ui/MsgBox.h"

namespace LUMORA_User {

namespace {

clsCurrentUser::DatabasePreparer& preparer() {
    static clsCurrentUser::DatabasePreparer p;
    return p;
}

} // namespace

void clsCurrentUser::setDatabasePreparer(DatabasePreparer p) {
    preparer() = std::move(p);
}

clsCurrentUser::clsCurrentUser()
    : m_classes(std::make_unique<clsLumoraClasses>([this] { return SQLConnection(); })) {}
clsCurrentUser::~clsCurrentUser() = default;

namespace {

constexpr const char* kSqliteSideFiles[] = {"", "-wal", "-shm", "-journal"};

void removeSqliteFiles(const QString& path) {
    for (const char* suffix : kSqliteSideFiles)
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

// The embedded database is built beside its place under another name and moved
// into place only when it is complete, so a first start that is cut short
// leaves no half-made database behind (the next start builds it again).
void clsCurrentUser::createEmbeddedDatabase(const db::Settings& settings) {
    const QString path = settings.sqlitePath;
    const QString building = path + QStringLiteral(".new");
    removeSqliteFiles(building);
    try {
        // The embedded database holds patients and access-code hashes: its folder and
        // file are for this workstation user only.
        db::createPrivateFile(building, true);
        db::Settings buildSettings = settings;
        buildSettings.sqlitePath = building;
        {
            const auto c = db::Connection::open(buildSettings);
            if (preparer())
                preparer()(*c, true);
        }   // closed, so everything is in the one file
        if (::rename(QFile::encodeName(building).constData(), QFile::encodeName(path).constData()) != 0)
            throw db::Error(QStringLiteral("The database \"%1\" cannot be put in place.")
                                .arg(QDir::toNativeSeparators(path)));
    } catch (const db::Error& e) {
        removeSqliteFiles(building);
        // Told by the name the database is made for: the one it is built under goes with it.
        db::Error told(QString(e.message()).replace(QDir::toNativeSeparators(building), QDir::toNativeSeparators(path)),
                       e.kind());
        throw told.onFullDisk(e.fullDisk(), e.fullDiskOnServer());
    } catch (...) {
        removeSqliteFiles(building);
        throw;
    }
}

namespace {

Q_LOGGING_CATEGORY(settingsLog, "hemo.settings")

} // namespace

// Opens the database named by the settings. The embedded default is created on
// first use; a database file named in the settings file must exist.
void clsCurrentUser::openConnection(const ComponentSettings& settings, bool& opened) {
    m_accessCodeKey = settings.accessCodeKey;
    keepFilesPrivate(settings);

    const QString path = settings.database.sqlitePath;
    if (settings.database.engine == db::Engine::SQLite && !QFileInfo::exists(path)) {
        if (!settings.embeddedDefault)
            throw db::Error(QStringLiteral("The database file \"%1\" named in \"%2\" does not exist.")
                                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(settings.file)));
        createEmbeddedDatabase(settings.database);
    }

    try {
        m_connection = db::Connection::open(settings.database);
        opened = true;
        // (Now that the log is beside the database.)
        if (!settings.note.isEmpty())
            qCInfo(settingsLog).noquote() << settings.note;
        // The program works on the database it started on: another is refused before
        // anything reads or writes it (an unlock after the settings were changed).
        try {
            db::holdToProgramsDatabase(*m_connection);
        } catch (const db::AnotherDatabase&) {
            m_anotherDatabase = true;
            throw;
        } catch (const db::IdentityRefused&) {
            m_identityRefused = true;
            throw;
        }
        if (preparer())
            preparer()(*m_connection, false);
    } catch (...) {
        m_connection.reset();
        throw;
    }
}

namespace {

Q_LOGGING_CATEGORY(signInLog, "hemo.signin")

QString serverPlace(const db::Settings& s) {
    return QStringLiteral("%1:%2").arg(s.host).arg(s.port);
}

} // namespace

// One try at opening the database, told in words. What the client library or the
// server said goes to the program's log, never to the user.
OpenAttempt clsCurrentUser::tryOpen() {
    ComponentSettings settings;
    bool opened = false;
    m_connectionLimit.clear();
    try {
        settings = ComponentSettings::load(m_settingsFile);
        openConnection(settings, opened);
        return {};
    } catch (const db::Error& e) {
        // A server away is waited for; one that would not take the connection is
        // told at once (the database layer tells which). A database that opened
        // and then failed is said as it failed.
        const db::Settings& s = settings.database;
        if (s.engine != db::Engine::PostgreSQL || (opened && !e.unreachable()))
            return {OpenAttempt::Outcome::Failed, db::startMessage(e)};
        qCWarning(signInLog).noquote() << e.message();
        // The connections allowed all in use: waited for too, told as it is.
        if (e.unreachable() && e.atConnectionLimit()) {
            m_connectionLimit = e.message();
            return {OpenAttempt::Outcome::ServerAway, e.message()};
        }
        if (e.unreachable()) {
            return {OpenAttempt::Outcome::ServerAway,
                    QStringLiteral("The database server at %1 cannot be reached yet: it may be starting, or the "
                                   "network may be down.")
                        .arg(serverPlace(s))};
        }
        return {OpenAttempt::Outcome::Refused,
                e.message() + QStringLiteral("\n\nThe connection's settings are in the file \"%1\". Ask whoever "
                                             "looks after the server to set this right.")
                                  .arg(QDir::toNativeSeparators(settings.file))};
    } catch (const std::exception& e) {
        return {OpenAttempt::Outcome::Failed, QString::fromLocal8Bit(e.what())};
    }
}

void clsCurrentUser::ShowMain() {
    m_connected = false;
    m_failed = true;
    m_anotherDatabase = false;
    m_identityRefused = false;
    m_connectionLimit.clear();
    m_employeeCode.clear();
    m_employeeName.clear();
    m_connection.reset();

    // A first try that lasts is shown by the wait's window, whose Exit gives the start up.
    ServerWaitDialog wait([this] { return tryOpen(); }, m_parent);
    const OpenAttempt first = wait.firstTry();
    if (wait.gaveUp())
        return;
    if (first.outcome == OpenAttempt::Outcome::Failed) {
        ui::MsgBox(first.message, ui::IconCritical, QStringLiteral("Sign In"));
        return;
    }
    // The server may come back (or its keeper set the user right): the start waits in sight.
    if (first.outcome != OpenAttempt::Outcome::Opened && wait.waitAfter(first) != QDialog::Accepted)
        return;

    m_failed = false;
    SignInDialog dialog(*m_connection, m_accessCodeKey, m_passwordDeptCode, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        m_failed = dialog.databaseFailed();
        m_connection.reset();
        return;
    }
    m_employeeCode = dialog.employeeCode();
    m_employeeName = dialog.employeeName();
    m_connected = true;
}

bool clsCurrentUser::SignInAgain() {
    if (!m_connected)
        return false;
    SignInDialog dialog(*m_connection, m_accessCodeKey, m_passwordDeptCode, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        m_failed = dialog.databaseFailed();
        return false;
    }
    m_employeeCode = dialog.employeeCode();
    m_employeeName = dialog.employeeName();
    return true;
}

QString clsCurrentUser::ServerName() const {
    if (!m_connected || m_connection->engine() != db::Engine::PostgreSQL)
        return {};
    return m_connection->settings().host;
}

QString clsCurrentUser::Database() const {
    if (!m_connected)
        return {};
    const db::Settings& s = m_connection->settings();
    return s.engine == db::Engine::PostgreSQL ? s.database : s.sqlitePath;
}

QString clsCurrentUser::UserId() const {
    if (!m_connected || m_connection->engine() != db::Engine::PostgreSQL)
        return {};
    return m_connection->settings().user;
}

} // namespace LUMORA_User

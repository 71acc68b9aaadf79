#include "clsCurrentUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "ComponentSettings.h"
#include "SignInDialog.h"
#include "platform/db/Connection.h"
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

// Opens the database named by the settings. The embedded default is created on
// first use (and removed again when preparing it fails, so the next start
// retries); a database file named in the settings file must exist.
void clsCurrentUser::openConnection() {
    const ComponentSettings settings = ComponentSettings::load(m_settingsFile);
    m_accessCodeKey = settings.accessCodeKey;

    bool isNew = false;
    const QString path = settings.database.sqlitePath;
    if (settings.database.engine == db::Engine::SQLite) {
        if (!QFileInfo::exists(path)) {
            if (!settings.embeddedDefault)
                throw db::Error(QStringLiteral("The database file \"%1\" named in \"%2\" does not exist.")
                                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(settings.file)));
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw db::Error(QStringLiteral("The folder of the database \"%1\" cannot be created.")
                                    .arg(QDir::toNativeSeparators(path)));
            isNew = true;
        }
    }

    try {
        m_connection = db::Connection::open(settings.database);
        if (preparer())
            preparer()(*m_connection, isNew);
    } catch (...) {
        m_connection.reset();
        if (isNew) {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(path + QLatin1String(suffix));
        }
        throw;
    }
}

void clsCurrentUser::ShowMain() {
    m_connected = false;
    m_databaseUnreachable = false;
    m_employeeCode.clear();
    m_employeeName.clear();
    m_connection.reset();

    try {
        openConnection();
    } catch (const db::Error& e) {
        m_databaseUnreachable = true;
        ui::MsgBox(e.message(), ui::vbCritical, QStringLiteral("Sign In"));
        return;
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromLocal8Bit(e.what()), ui::vbCritical, QStringLiteral("Sign In"));
        return;
    }

    SignInDialog dialog(*m_connection, m_accessCodeKey, m_passwordDeptCode, m_parent);
    if (dialog.exec() != QDialog::Accepted) {
        m_databaseUnreachable = dialog.databaseFailed();
        m_connection.reset();
        return;
    }
    m_employeeCode = dialog.employeeCode();
    m_employeeName = dialog.employeeName();
    m_connected = true;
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

#pragma once
#include <QTemporaryDir>

namespace testsupport {

/// Points this workstation user's config and data places at a folder of the
/// test's own (<home>/config, <home>/data) and back again when it goes.
class UserPlaces {
public:
    UserPlaces() {
        qputenv("XDG_CONFIG_HOME", filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", filePath(QStringLiteral("data")).toUtf8());
    }
    ~UserPlaces() {
        restore("XDG_CONFIG_HOME", m_savedConfig);
        restore("XDG_DATA_HOME", m_savedData);
    }
    UserPlaces(const UserPlaces&) = delete;
    UserPlaces& operator=(const UserPlaces&) = delete;

    QString path() const { return m_home.path(); }
    QString filePath(const QString& name) const { return m_home.filePath(name); }

private:
    static void restore(const char* name, const QByteArray& value) {
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }

    QTemporaryDir m_home;
    QByteArray m_savedConfig = qgetenv("XDG_CONFIG_HOME");
    QByteArray m_savedData = qgetenv("XDG_DATA_HOME");
};

} // namespace testsupport

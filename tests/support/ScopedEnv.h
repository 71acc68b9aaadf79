#pragma once
#include <QByteArray>
#include <QtGlobal>

namespace testsupport {

/// Sets an environment variable (a null value unsets it) for the scope, and puts
/// back what it held.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name), m_saved(qgetenv(name)) { set(value); }
    ~ScopedEnv() { set(m_saved); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const QByteArray& value) {
        if (value.isNull()) qunsetenv(m_name);
        else qputenv(m_name, value);
    }
    const char* m_name;
    QByteArray m_saved;
};

/// The client library finds no password of its own (PGPASSWORD, a password
/// file): a connection has the one its settings give, or none.
struct NoPasswordFromTheEnvironment {
    ScopedEnv password{"PGPASSWORD", QByteArray()};
    ScopedEnv file{"PGPASSFILE", QByteArrayLiteral("/nonexistent/pgpass")};
};

} // namespace testsupport

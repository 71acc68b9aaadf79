#pragma once
#include <QString>

#include <stdexcept>

namespace db {

/// The one error type of the database layer. It carries the engine's own text
/// (or our explanation of what went wrong) ready to be shown to the user.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace db

#include "Error.h"

namespace db {

Error::Error(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

} // namespace db

#include "Error.h"

#include <QDebug>
#include <QLoggingCategory>

namespace db {

namespace {
Q_LOGGING_CATEGORY(dbLog, "hemo.db")
}

Error::Error(const QString& message, Kind kind)
    : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}

QString serverUnreachableMessage() {
    return QStringLiteral("The database server cannot be reached: nothing was saved. What you typed is still here; "
                          "try again when the server is back.");
}

QString fileUnreachableMessage(const QString& path) {
    return QStringLiteral("The database file \"%1\" cannot be reached (moved, removed or not readable): nothing was "
                          "saved. What you typed is still here; try again when the file is back in its place.")
        .arg(path);
}

QString engineRefusedMessage() {
    return QStringLiteral("The database refused this step: nothing was saved. The details are in the program's log.");
}

Error failure(const QString& message, const QString& engineText, const QString& statement, Error::Kind kind) {
    if (statement.isEmpty())
        qCWarning(dbLog).noquote() << engineText.trimmed();
    else
        qCWarning(dbLog).noquote() << engineText.trimmed() << "(in:" << statement.simplified() + QLatin1Char(')');
    return Error(message, kind);
}

} // namespace db

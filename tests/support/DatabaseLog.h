#pragma once
#include <QRegularExpression>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

namespace testsupport {

// What the database layer writes to the program's log while it lives.
class DatabaseLog {
public:
    DatabaseLog() : m_previous(qInstallMessageHandler(&DatabaseLog::keep)) { lines().clear(); }
    ~DatabaseLog() { qInstallMessageHandler(m_previous); }
    DatabaseLog(const DatabaseLog&) = delete;
    DatabaseLog& operator=(const DatabaseLog&) = delete;
    static QStringList& lines() {
        static QStringList kept;
        return kept;
    }

private:
    static void keep(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (qstrcmp(context.category, "hemo.db") == 0) lines() << message;
    }
    QtMessageHandler m_previous;
};

// A message the user reads: words only, no statement and no engine's error code.
inline ::testing::AssertionResult inWordsOnly(const QString& message) {
    static const QRegularExpression statement(
        QStringLiteral("\\b(select|selec|insert\\s+into|where|savepoint|returning)\\b|\\bvalues\\s*\\(|\\(in:|"
                       "tbnames|tbnosuchtable|__|SQLite code"),
        QRegularExpression::CaseInsensitiveOption);
    // An SQLSTATE ("57P01", "23505"): five capitals and digits, a digit among them.
    static const QRegularExpression code(QStringLiteral("\\b(?=[0-9A-Z]*[0-9])[0-9A-Z]{5}\\b"));
    if (message.trimmed().isEmpty()) return ::testing::AssertionFailure() << "no words at all";
    if (const auto m = statement.match(message); m.hasMatch())
        return ::testing::AssertionFailure() << "shows \"" << m.captured().toStdString() << "\" in: " << message.toStdString();
    if (const auto m = code.match(message); m.hasMatch())
        return ::testing::AssertionFailure() << "shows the code " << m.captured().toStdString() << " in: " << message.toStdString();
    return ::testing::AssertionSuccess();
}

} // namespace testsupport

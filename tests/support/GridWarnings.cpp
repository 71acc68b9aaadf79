/*
 * A process-wide Qt message handler picks out warnings that begin with "FlexGrid:" and hands them
 * to the innermost GridWarningsExpected, or else fails the running test. Other messages, and these
 * too, go on to the handler installed before.
 */
#include "GridWarnings.h"

#include <QtGlobal>

#include <gtest/gtest.h>

namespace testsupport {

void gridWarning(const QString& message);

namespace {
QtMessageHandler g_previousHandler = nullptr;
GridWarningsExpected* g_expected = nullptr;

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(QLatin1String("FlexGrid:")))
        gridWarning(message);
    if (g_previousHandler) g_previousHandler(type, context, message);
}
} // namespace

void gridWarning(const QString& message) {
    if (g_expected)
        g_expected->m_warnings << message;
    else if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << message.toStdString();
}

void failTestsOnGridWarnings() { g_previousHandler = qInstallMessageHandler(handler); }

GridWarningsExpected::GridWarningsExpected() : m_previous(g_expected) { g_expected = this; }

// Restores the enclosing scope, so scopes must end in reverse order of their creation.
GridWarningsExpected::~GridWarningsExpected() { g_expected = m_previous; }

} // namespace testsupport

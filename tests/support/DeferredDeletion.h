#pragma once
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>

namespace testsupport {

/// Whether a window that a handler closes (deleted later, as the program closes a
/// window from its own button) still stands when `underTheHandler`, run by that
/// same handler right after the close, returns. It must: the handler goes on
/// using its window. Code that runs the event loop or flushes the deferred
/// deletions under a handler deletes the window there, and this answers false.
/// The handler is a real event delivered by the event loop; the window is gone
/// once the loop has it back.
inline bool closedWindowSurvives(const std::function<void()>& underTheHandler, int timeoutMs = 5000) {
    QPointer<QDialog> window = new QDialog;
    window->setObjectName(QStringLiteral("closedByItsOwnHandler"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    bool ran = false, survived = false;
    QTimer::singleShot(0, window, [&] {
        window->close();
        underTheHandler();
        survived = !window.isNull();
        ran = true;
    });
    const bool deletedAfter = QTest::qWaitFor([&] { return ran && window.isNull(); }, timeoutMs);
    delete window.data();
    return ran && survived && deletedAfter;
}

} // namespace testsupport

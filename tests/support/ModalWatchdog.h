#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace testsupport {

/// Fails the running test when a modal window (a message box, a dialog shown with
/// exec()) stays open longer than the limit with no driver answering it (whenModal),
/// naming the window by its title, and closes it: a test whose window waits for a
/// user fails at once instead of waiting for one.
class ModalWatchdog : public QObject {
public:
    explicit ModalWatchdog(int limitMs, QObject* parent = nullptr);

    /// The limit of the shared test main: HEMO_TEST_MODAL_SECONDS when set, else the build's.
    static int defaultLimitMs();

private:
    void check();

    int m_limitMs;
    QTimer m_timer;
    QPointer<QWidget> m_watched;
    QElapsedTimer m_since;
};

} // namespace testsupport

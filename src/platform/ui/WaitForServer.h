#pragma once
#include <QDialog>
#include <QElapsedTimer>

#include "platform/db/ServerWait.h"

class QLabel;
class QPushButton;
class QTimer;

namespace ui {

/// The window of a wait for the database server that lasts (see db::WaitWindow):
/// how long the server has not answered, and "Stop Waiting" (Escape, the close
/// box), which gives the step up. Application-modal: no other step starts under
/// it, while every window of the program repaints.
class WaitForServer : public QDialog {
    Q_OBJECT
public:
    WaitForServer(db::Awaiting what, const QElapsedTimer& since);

    QLabel* lblWaiting{};
    QPushButton* cmdStopWaiting{};

    /// The connection stops: says so until the window goes.
    void showStopping();

signals:
    void stopWaiting();

protected:
    void reject() override;

private:
    void showTime();

    db::Awaiting m_what;
    QElapsedTimer m_since;
    QTimer* m_clock{};
    bool m_stopping = false;
};

/// The program shows its lasting waits for the database server in a WaitForServer
/// window. The program and the tests call it once, at their start.
void showServerWaits();

} // namespace ui

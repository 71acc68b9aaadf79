#pragma once
#include <QDialog>
#include <QElapsedTimer>

#include "platform/db/ServerWait.h"

class QLabel;
class QPushButton;
class QTimer;

namespace ui {

/// The window of a wait for the database server that lasts (see db::WaitWindow), or
/// for the print system: how long it has not answered, and "Stop Waiting" (Escape,
/// the close box), which gives the step up. It takes only what is made in it once shown: it
/// does not take the keyboard as it shows, so keys typed on go to the window they
/// are typed in and reach it after the wait (ui::heldByWait), as its clicks do. No
/// other step starts under it, while every window of the program repaints.
/// What a wait for a new connection's first answer says, `%1` the seconds waited.
QString firstAnswerAwaited();

class WaitForServer : public QDialog {
    Q_OBJECT
public:
    WaitForServer(db::Awaiting what, const QElapsedTimer& since, QWidget* parent = nullptr);

    QLabel* lblWaiting{};
    QPushButton* cmdStopWaiting{};

    /// The connection stops: says so until the window goes.
    void showStopping();

signals:
    void stopWaiting();

protected:
    void reject() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showTime();

    QString m_stoppedBy;   // the key pressed in this window that stopped the wait
    db::Awaiting m_what;
    QElapsedTimer m_since;
    QTimer* m_clock{};
    bool m_stopping = false;
};

/// The program shows its lasting waits for the database server (and the print system) in a WaitForServer
/// window. The program and the tests call it once, at their start.
void showServerWaits();

} // namespace ui

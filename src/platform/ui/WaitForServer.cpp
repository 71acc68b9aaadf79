#include "platform/ui/WaitForServer.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/Look.h"

namespace ui {

WaitForServer::WaitForServer(db::Awaiting what, const QElapsedTimer& since, QWidget* parent)
    : QDialog(parent), m_what(what), m_since(since) {
    setObjectName(QStringLiteral("WaitForServer"));
    setWindowTitle(what == db::Awaiting::PrintSystem ? QStringLiteral("Waiting for an answer from the print system")
                                                     : QStringLiteral("Waiting for an answer from the database server"));
    // Not modal, and not taking the keyboard: the keys and clicks made in the program's
    // other windows meanwhile are theirs, kept until the answer comes (ui::heldByWait).
    setAttribute(Qt::WA_ShowWithoutActivating);

    lblWaiting = new QLabel(this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting->setWordWrap(true);
    lblWaiting->setMinimumWidth(420);
    cmdStopWaiting = new QPushButton(QStringLiteral("&Stop Waiting"), this);
    cmdStopWaiting->setObjectName(QStringLiteral("cmdStopWaiting"));
    // Keys typed ahead for the window underneath never press it: a click, Alt+S or Escape does.
    cmdStopWaiting->setAutoDefault(false);
    cmdStopWaiting->setFocusPolicy(Qt::ClickFocus);
    cmdStopWaiting->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdStopWaiting);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblWaiting);
    // Room below the text that gives way first: a desktop at a fractional scale gives a
    // window a pixel less than it asks, and the text's last line is never the one cut.
    layout->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Preferred));
    layout->addLayout(buttons);
    setMinimumWidth(titleBarWidth(windowTitle()));

    connect(cmdStopWaiting, &QPushButton::clicked, this, &WaitForServer::reject);
    m_clock = new QTimer(this);
    m_clock->setInterval(250);
    connect(m_clock, &QTimer::timeout, this, &WaitForServer::showTime);
    m_clock->start();
    showTime();
}

QString firstAnswerAwaited() {
    return QStringLiteral("The database server took the connection but has not answered for %1 s. The program waits "
                          "for its answer: a connection pooler in front of the server holds a new connection until "
                          "one of its server sessions is free (its pool is full), or the server may be busy.");
}

void WaitForServer::showTime() {
    const qint64 seconds = m_since.elapsed() / 1000;
    if (m_what == db::Awaiting::PrintSystem) {
        // A print given up stops at once: nothing is left to stop on the other side.
        lblWaiting->setText(QStringLiteral("The print system has not answered for %1 s. The program waits for its "
                                           "answer: the printer's computer may be busy, or the network may be down."
                                           "\n\nStop Waiting gives this print up.")
                                .arg(seconds));
        return;
    }
    if (m_stopping) {
        const QString by = m_stoppedBy.isEmpty() ? QString()
                                                 : QStringLiteral(" (%1, pressed in this window)").arg(m_stoppedBy);
        lblWaiting->setText(QStringLiteral("Stopping%1: the program asks the database server to stop this step, and "
                                           "gives the connection up if the server does not answer at once. Waited "
                                           "%2 s so far.")
                                .arg(by)
                                .arg(seconds));
        return;
    }
    const QString what =
        m_what == db::Awaiting::Connection
            ? QStringLiteral("The database server has not taken the connection for %1 s. The program waits for it: "
                             "the server may be starting, or the network may be down.")
        : m_what == db::Awaiting::FirstAnswer ? firstAnswerAwaited()
                                              : QStringLiteral("The database server has not answered for %1 s. The "
                                                               "program waits for its answer: the server may be busy, "
                                                               "or the network may be down.");
    lblWaiting->setText(what.arg(seconds) +
                        QStringLiteral("\n\nStop Waiting gives this step up; what you typed stays on screen."));
}

// The keys that stop the wait, named in what the window then says: pressed in it,
// never typed ahead for another window (those are that window's).
bool WaitForServer::event(QEvent* e) {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape && !m_stopping)
        m_stoppedBy = QStringLiteral("Escape");
    return QDialog::event(e);
}

bool WaitForServer::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cmdStopWaiting && e->type() == QEvent::Shortcut && !m_stopping)
        m_stoppedBy = QStringLiteral("Alt+S");
    return QDialog::eventFilter(watched, e);
}

void WaitForServer::showStopping() {
    m_stopping = true;
    cmdStopWaiting->setEnabled(false);
    showTime();
}

// Escape, the close box and Stop Waiting: said at once, and the window stays until the
// connection has stopped; it is closed by the wait it shows.
void WaitForServer::reject() {
    if (m_stopping) return;
    showStopping();
    emit stopWaiting();
}

namespace {

// A lasting wait, in sight while it lasts. The window goes later, outside the event
// that ended the wait.
class WaitInSight : public db::WaitWindow {
public:
    WaitInSight(db::Awaiting what, const QElapsedTimer& since)
        : m_window(new WaitForServer(what, since, overWhich())) {
        own(m_window);
        m_stop = QObject::connect(m_window, &WaitForServer::stopWaiting, m_window, [this] { giveUp(db::Waited::Stop); });
        const QPointer<QWidget> inUse = QApplication::activeWindow();
        m_window->show();
        // A platform that activates every window it shows gives the keyboard back.
        if (inUse && QApplication::activeWindow() != inUse) inUse->activateWindow();
    }
    ~WaitInSight() override {
        QObject::disconnect(m_stop);
        if (!m_window) return;
        m_window->hide();
        m_window->deleteLater();
    }
    void stopping() override {
        if (m_window) m_window->showStopping();
    }

private:
    // Shown over the window in use (a modal one would leave it out of reach).
    static QWidget* overWhich() {
        if (QWidget* modal = QApplication::activeModalWidget()) return modal;
        return QApplication::activeWindow();
    }

    QPointer<WaitForServer> m_window;
    QMetaObject::Connection m_stop;
};

} // namespace

void showServerWaits() {
    db::setWaitWindows([](db::Awaiting what, const QElapsedTimer& since) -> std::unique_ptr<db::WaitWindow> {
        return std::make_unique<WaitInSight>(what, since);
    });
}

} // namespace ui

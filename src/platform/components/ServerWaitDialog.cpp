#include "ServerWaitDialog.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <mutex>

#include "platform/ui/Handlers.h"
#include "platform/db/ServerWait.h"
#include "platform/ui/Look.h"
#include "platform/ui/WaitForServer.h"
#include "platform/ui/MsgBox.h"

namespace LUMORA_User {

namespace {
const QString kTrying = QStringLiteral("Trying to reach the database server...");

std::mutex g_noteMutex;
QString g_note;   // what the try waits for, while the server answers (under g_noteMutex)

QString waitNote() {
    std::lock_guard lock(g_noteMutex);
    return g_note;
}
} // namespace

void ServerWaitDialog::noteWait(const QString& text) {
    std::lock_guard lock(g_noteMutex);
    g_note = text;
}

// A try's wait for the server, once it lasts: the window itself shows it, with the
// time waited, and its Exit (or its close box) gives the try up at once.
class ServerWaitDialog::TryInSight : public db::WaitWindow {
public:
    TryInSight(ServerWaitDialog& dialog, db::Awaiting what, const QElapsedTimer& since)
        : m_dialog(&dialog), m_what(what), m_since(since) {
        own(&dialog);
        own(&m_clock);
        m_leave = QObject::connect(&dialog, &ServerWaitDialog::leaving, &dialog, [this] { giveUp(db::Waited::Leave); });
        m_clock.setInterval(250);
        QObject::connect(&m_clock, &QTimer::timeout, &m_clock, [this] { showTime(); });
        m_clock.start();
        showTime();
        if (!dialog.isVisible()) dialog.show();
    }
    ~TryInSight() override { QObject::disconnect(m_leave); }

private:
    void showTime() {
        if (!m_dialog) return;
        const qint64 seconds = m_since.elapsed() / 1000;
        // The server answers, and the try waits on another's lock: said as it is.
        const QString note = waitNote();
        if (!note.isEmpty())
            m_dialog->say(note + QStringLiteral(". Waited %1 s so far; Exit ends the program.").arg(seconds));
        else if (m_what == db::Awaiting::FirstAnswer)
            m_dialog->say(ui::firstAnswerAwaited().arg(seconds) + QStringLiteral(" Exit ends the program."));
        else
            m_dialog->say(kTrying + QStringLiteral(" No answer for %1 s; Exit ends the program.").arg(seconds));
    }

    QPointer<ServerWaitDialog> m_dialog;
    db::Awaiting m_what;
    QElapsedTimer m_since;
    QTimer m_clock;
    QMetaObject::Connection m_leave;
};

ServerWaitDialog::ServerWaitDialog(Try tryOpen, QWidget* parent) : QDialog(parent), m_tryAgain(std::move(tryOpen)) {
    setObjectName(QStringLiteral("ServerWaitDialog"));
    const QString program = ui::programTitle();
    const QString title = QStringLiteral("Waiting for the database server");
    setWindowTitle(program.isEmpty() ? title : program + QStringLiteral(" - ") + title);
    setModal(true);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMessage->setMinimumWidth(420);
    cmdTryAgain = new QPushButton(QStringLiteral("Try Again"), this);
    cmdTryAgain->setObjectName(QStringLiteral("cmdTryAgain"));
    cmdTryAgain->setDefault(true);
    cmdExit = new QPushButton(QStringLiteral("Exit"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdTryAgain);
    buttons->addWidget(cmdExit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    // A little room below the text that gives way first: a desktop at a fractional scale
    // (150 % text) gives a window a pixel less than it asks, and the text's last line is
    // never the one cut.
    layout->addSpacerItem(new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Preferred));
    layout->addLayout(buttons);
    setMinimumWidth(ui::titleBarWidth(windowTitle()));

    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetrySeconds * 1000);
    connect(m_retry, &QTimer::timeout, this, ui::guarded(this, &ServerWaitDialog::cmdTryAgain_Click));
    connect(cmdTryAgain, &QPushButton::clicked, this, ui::guarded(this, &ServerWaitDialog::cmdTryAgain_Click));
    connect(cmdExit, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
}

bool ServerWaitDialog::retryingByItself() const { return m_retry->isActive(); }

// One try, shown by this window once it lasts.
OpenAttempt ServerWaitDialog::tryOnce() {
    m_trying = true;
    m_retry->stop();
    cmdTryAgain->setEnabled(false);
    say(kTrying);
    if (isVisible())
        lblMessage->repaint();   // the try holds the program for about a second before its wait is in sight
    OpenAttempt attempt;
    {
        const db::WaitWindowsWhile inSight([this](db::Awaiting what, const QElapsedTimer& since) {
            return std::make_unique<TryInSight>(*this, what, since);
        });
        attempt = m_tryAgain();
    }
    m_trying = false;
    cmdTryAgain->setEnabled(true);
    return attempt;
}

OpenAttempt ServerWaitDialog::firstTry() {
    const OpenAttempt attempt = tryOnce();
    if (m_gaveUp || attempt.outcome == OpenAttempt::Outcome::Opened || attempt.outcome == OpenAttempt::Outcome::Failed)
        hide();
    return attempt;
}

int ServerWaitDialog::waitAfter(const OpenAttempt& attempt) {
    showAttempt(attempt);
    return exec();
}

// Exit, Escape and the close box. During a try, the try is given up first; the
// window closes once it has ended.
void ServerWaitDialog::reject() {
    if (!m_trying) {
        QDialog::reject();
        return;
    }
    m_gaveUp = true;
    emit leaving();
}

void ServerWaitDialog::cmdTryAgain_Click() {
    // A try may show windows of its own (the database being upgraded elsewhere):
    // no second try starts under them.
    if (m_trying)
        return;
    const OpenAttempt attempt = tryOnce();
    if (m_gaveUp) {
        QDialog::reject();
        return;
    }
    if (attempt.outcome == OpenAttempt::Outcome::Opened) {
        accept();
        return;
    }
    showAttempt(attempt);
}

void ServerWaitDialog::showAttempt(const OpenAttempt& attempt) {
    const bool byItself = attempt.outcome == OpenAttempt::Outcome::ServerAway;
    say(attempt.message +
                        (byItself ? QStringLiteral("\n\nThe program tries again by itself every few seconds and goes "
                                                   "on as soon as the server answers. Try Again tries at once; Exit "
                                                   "ends the program.")
                                  : QStringLiteral("\n\nTry Again tries once more; Exit ends the program.")));
    if (byItself)
        m_retry->start();
}

// The window grows with its words while it is in sight: a wait's second line (whose
// lock it waits on) shows whole, never the top half of it. (Qt sizes a window to its
// wrapped text only when it first shows.)
void ServerWaitDialog::say(const QString& text) {
    lblMessage->setText(text);
    if (!isVisible())
        return;
    layout()->activate();
    const int needed = layout()->totalHeightForWidth(width());
    if (needed > height())
        resize(width(), needed);
}

} // namespace LUMORA_User

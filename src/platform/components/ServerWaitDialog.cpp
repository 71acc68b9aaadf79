#include "ServerWaitDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "platform/ui/Handlers.h"
#include "platform/ui/Look.h"
#include "platform/ui/MsgBox.h"

namespace LUMORA_User {

ServerWaitDialog::ServerWaitDialog(const OpenAttempt& first, Try tryAgain, QWidget* parent)
    : QDialog(parent), m_tryAgain(std::move(tryAgain)) {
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
    showAttempt(first);
}

bool ServerWaitDialog::retryingByItself() const { return m_retry->isActive(); }

void ServerWaitDialog::cmdTryAgain_Click() {
    // A try may show windows of its own (the database being upgraded elsewhere):
    // no second try starts under them.
    if (m_trying)
        return;
    m_trying = true;
    m_retry->stop();
    cmdTryAgain->setEnabled(false);
    lblMessage->setText(QStringLiteral("Trying to reach the database server..."));
    lblMessage->repaint();   // the try holds the program until the server answers or gives up
    const OpenAttempt attempt = m_tryAgain();
    m_trying = false;
    cmdTryAgain->setEnabled(true);
    if (attempt.outcome == OpenAttempt::Outcome::Opened) {
        accept();
        return;
    }
    showAttempt(attempt);
}

void ServerWaitDialog::showAttempt(const OpenAttempt& attempt) {
    const bool byItself = attempt.outcome == OpenAttempt::Outcome::ServerAway;
    lblMessage->setText(attempt.message +
                        (byItself ? QStringLiteral("\n\nThe program tries again by itself every few seconds and goes "
                                                   "on as soon as the server answers. Try Again tries at once; Exit "
                                                   "ends the program.")
                                  : QStringLiteral("\n\nTry Again tries once more; Exit ends the program.")));
    if (byItself)
        m_retry->start();
}

} // namespace LUMORA_User

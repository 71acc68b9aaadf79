#include "frmUpgradeWait.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/db/Connection.h"

namespace {
int g_pollMs = 500;
}

frmUpgradeWait::frmUpgradeWait(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUpgradeWait"));
    setWindowTitle(QStringLiteral("Waiting for the database"));
    // Nothing else of the program takes input until the database is ready.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    lblWaiting = new QLabel(this);
    lblWaiting->setObjectName(QStringLiteral("lblWaiting"));
    lblWaiting->setWordWrap(true);
    lblWaiting->setMinimumWidth(360);
    layout->addWidget(lblWaiting);
}

int frmUpgradeWait::pollMilliseconds() { return g_pollMs; }

void frmUpgradeWait::setPollMilliseconds(int ms) { g_pollMs = ms; }

void frmUpgradeWait::waitAWhile(const QString& text, int ms) {
    lblWaiting->setText(text);
    if (!isVisible())
        show();
    // The window's own loop runs while the other upgrade works, as a modal window's does.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    connect(this, &QDialog::rejected, &loop, &QEventLoop::quit);
    if (!m_gaveUp)
        loop.exec();
    if (m_gaveUp)
        throw db::Error(QStringLiteral("The program was closed while another workstation upgraded the database. "
                                       "Start it again when the upgrade is done."));
}

void frmUpgradeWait::closeEvent(QCloseEvent* e) {
    m_gaveUp = true;
    QDialog::closeEvent(e);
}

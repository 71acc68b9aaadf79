#include "frmUpgradeWait.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QTimer>

#include "platform/db/Connection.h"
#include "platform/ui/Twips.h"

namespace {
int g_pollMs = 500;
}

frmUpgradeWait::frmUpgradeWait(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmUpgradeWait"));
    setWindowTitle(QStringLiteral("Waiting for the database"));
    // Nothing else of the program takes input until the database is ready.
    setWindowModality(Qt::ApplicationModal);
    lblWaiting = ui::make<QLabel>(this, QStringLiteral("lblWaiting"));
    lblWaiting->setWordWrap(true);
    fitText();
}

// The window is as tall as what it says, which grows as the other upgrade tells how
// far it is. The margin below the text takes the pixel that a desktop at a fractional
// scale (150 % text) takes off a window: the text's last line is never cut.
void frmUpgradeWait::fitText() {
    constexpr int kMargin = 12;
    constexpr int kWidth = 360;
    lblWaiting->setGeometry(kMargin, kMargin, kWidth, lblWaiting->heightForWidth(kWidth));
    setFixedSize(kWidth + 2 * kMargin, lblWaiting->height() + 2 * kMargin);
}

int frmUpgradeWait::pollMilliseconds() { return g_pollMs; }

void frmUpgradeWait::setPollMilliseconds(int ms) { g_pollMs = ms; }

void frmUpgradeWait::waitAWhile(const QString& text, int ms) {
    lblWaiting->setText(text);
    fitText();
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

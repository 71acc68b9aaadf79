#include "ModalWatchdog.h"

#include <QApplication>
#include <QDialog>

#include <gtest/gtest.h>

#include "WidgetDriver.h"

#ifndef HEMO_TEST_MODAL_SECONDS
#define HEMO_TEST_MODAL_SECONDS 20
#endif

namespace testsupport {

int ModalWatchdog::defaultLimitMs() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("HEMO_TEST_MODAL_SECONDS", &ok);
    return (ok && seconds > 0 ? seconds : HEMO_TEST_MODAL_SECONDS) * 1000;
}

ModalWatchdog::ModalWatchdog(int limitMs, QObject* parent) : QObject(parent), m_limitMs(limitMs) {
    // The timer runs inside every modal window's own event loop too.
    m_timer.setInterval(qMin(250, qMax(10, limitMs / 4)));
    connect(&m_timer, &QTimer::timeout, this, &ModalWatchdog::check);
    m_timer.start();
}

void ModalWatchdog::check() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || isBeingAnswered(modal)) {
        m_watched = nullptr;
        return;
    }
    // The clock starts again whenever another window becomes the one in use.
    if (modal != m_watched) {
        m_watched = modal;
        m_since.start();
        return;
    }
    if (m_since.elapsed() < m_limitMs)
        return;
    m_watched = nullptr;
    ADD_FAILURE() << "the modal window " << describeWindow(modal).toStdString() << " stayed open "
                  << m_limitMs / 1000.0 << " s with nobody answering it; it is closed now";
    // Closed without asking it: a window that asks before closing would only open another.
    if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->done(QDialog::Rejected);
    else
        modal->hide();
}

} // namespace testsupport

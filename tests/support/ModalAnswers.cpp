#include "ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include "WidgetDriver.h"
#include "WindowToAnswer.h"
#include "platform/ui/WaitGate.h"

namespace testsupport {

namespace {

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

QString bare(QString caption) { return caption.remove(QLatin1Char('&')).trimmed(); }

bool matches(const QWidget* w, const QString& text) {
    return w->objectName() == text || modalText(w).contains(text) || w->windowTitle().contains(text);
}

// A window closed for the test's sake: a dialog's loop ends whatever its close handler says.
void closeWindow(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w))
        d->done(QDialog::Rejected);
    else
        w->close();
}

} // namespace

QString modalText(const QWidget* window) {
    if (const auto* box = qobject_cast<const QMessageBox*>(window))
        return box->text();
    return window->windowTitle();
}

ModalAnswers::ModalAnswers(int timeoutMs) : m_timeoutMs(timeoutMs) {
    m_timer = new QTimer(qApp);
    m_timer->setInterval(10);
    // The test's hand: it answers the wait window too, while a wait holds the windows' timers.
    ui::runDuringWaits(m_timer);
    QObject::connect(m_timer, &QTimer::timeout, m_timer, [this] { poll(); });
    m_waitingSince = nowMs();
    m_timer->start();
}

ModalAnswers::~ModalAnswers() {
    delete m_timer;
    for (const Step& s : m_steps)
        ADD_FAILURE() << "no modal window showing \"" << s.text.toStdString() << "\" was answered";
}

ModalAnswers& ModalAnswers::add(const QString& text, std::function<void(QWidget*)> act) {
    if (m_steps.empty())
        m_waitingSince = nowMs();
    m_steps.push_back({text, std::move(act)});
    return *this;
}

ModalAnswers& ModalAnswers::click(const QString& text, const QString& button) {
    return add(text, [button](QWidget* w) {
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible() && bare(b->text()).compare(bare(button), Qt::CaseInsensitive) == 0) {
                testsupport::click(b);
                return;
            }
        throw DriverError(QStringLiteral("no button \"%1\" in %2").arg(button, describeWindow(w)));
    });
}

ModalAnswers& ModalAnswers::key(const QString& text, Qt::Key key) {
    return add(text, [key](QWidget* w) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, key);
    });
}

ModalAnswers& ModalAnswers::drive(const QString& text, std::function<void(QWidget*)> fn) { return add(text, std::move(fn)); }

ModalAnswers& ModalAnswers::validate(const QString& user, const QString& code) {
    return add(QStringLiteral("frmUserValidation"), [user, code](QWidget* dialog) {
        auto* id = find<QLineEdit>(dialog, QStringLiteral("txtUserID"));
        typeText(id, user);
        pressKey(id, Qt::Key_Return);
        auto* access = find<QLineEdit>(dialog, QStringLiteral("txtAccessCode"));
        typeText(access, code);
        pressKey(access, Qt::Key_Return);
    });
}

void ModalAnswers::poll() {
    QWidget* modal = windowToAnswer();
    // The window just acted on is answered again only after another has shown above it.
    if (modal && modal != m_lastActed)
        m_lastActed.clear();
    // A window that takes no input yet (a report viewer still reading its report) is
    // answered once it does, as a user would.
    const bool fresh = modal && modal->isVisible() && modal->isEnabled() && modal != m_lastActed;
    if (fresh && !m_steps.empty() && matches(modal, m_steps.front().text)) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        m_lastActed = modal;
        m_answered.append(modalText(modal));
        m_waitingSince = nowMs();
        m_stranger.clear();
        // Acted on from its own call: what the step opens runs its loop there, and
        // this timer (which does not fire again while its handler runs) stays free
        // to answer the windows that follow.
        QMetaObject::invokeMethod(
            qApp,
            [guard = QPointer<QWidget>(modal), act = std::move(step.act)] {
                if (!guard)
                    return;
                try {
                    act(guard);
                } catch (const std::exception& e) {
                    // Nothing may cross the window's own loop: report, close, go on.
                    ADD_FAILURE() << "while answering " << (guard ? describeWindow(guard).toStdString() : std::string("a window"))
                                  << ": " << e.what();
                    if (guard && guard->isVisible())
                        closeWindow(guard);
                }
            },
            Qt::QueuedConnection);
        return;
    }
    if (modal && modal->isVisible() && (fresh || m_steps.empty() || !matches(modal, m_steps.front().text))) {
        // A window no step expects, or one already answered that stays open: failed
        // by its title once it has waited the step's time, and closed.
        if (m_stranger != modal) {
            m_stranger = modal;
            m_strangerSince = nowMs();
        } else if (nowMs() - m_strangerSince > m_timeoutMs) {
            ADD_FAILURE() << "an unexpected modal window stayed open: " << describeWindow(modal).toStdString();
            m_lastActed = modal;
            closeWindow(modal);
        }
        return;
    }
    if (!m_steps.empty() && nowMs() - m_waitingSince > m_timeoutMs) {
        ADD_FAILURE() << "no modal window showing \"" << m_steps.front().text.toStdString() << "\" appeared within "
                      << m_timeoutMs << " ms"
                      << (modal ? " (open: " + describeWindow(modal).toStdString() + ")" : std::string());
        m_steps.pop_front();
        m_waitingSince = nowMs();
    }
}

} // namespace testsupport

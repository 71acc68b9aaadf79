#pragma once
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>

#include "platform/ui/MsgBox.h"

class QTimer;

// Answers the real modal windows a user's action opens, as the user does: each
// window is found when it shows and answered with clicks and keys through the
// event loop, so the nested loops, closings and deferred deletions of the road
// run as they do for a nurse.
namespace testsupport {

/// The steps of one road, in the order its windows show. A window matches a step
/// when its text (a message box's prompt) or its title contains the step's text,
/// or its objectName equals it. A modal window that matches no step, and a step
/// whose window does not show within the time, fail the running test naming the
/// window; the window is closed so the test goes on instead of hanging.
class ModalAnswers {
public:
    explicit ModalAnswers(int timeoutMs = 10000);
    ~ModalAnswers();   ///< steps never answered fail the test
    ModalAnswers(const ModalAnswers&) = delete;
    ModalAnswers& operator=(const ModalAnswers&) = delete;

    /// Clicks the button captioned `button` ("OK", "&Yes": the & may be left out).
    ModalAnswers& click(const QString& text, const QString& button);
    /// Presses a key in the window (on its focused control).
    ModalAnswers& key(const QString& text, Qt::Key key);
    /// Drives the window with fn (typing, clicking its controls).
    ModalAnswers& drive(const QString& text, std::function<void(QWidget*)> fn);
    /// The access validation dialog answered with an employee and access code, by keys.
    ModalAnswers& validate(const QString& user, const QString& code);

    bool done() const { return m_steps.empty(); }
    /// What each answered window showed (its prompt, or its title), in order.
    const QStringList& answered() const { return m_answered; }

private:
    struct Step {
        QString text;
        std::function<void(QWidget*)> act;
    };
    ModalAnswers& add(const QString& text, std::function<void(QWidget*)> act);
    void poll();

    std::deque<Step> m_steps;
    QStringList m_answered;
    QTimer* m_timer = nullptr;
    int m_timeoutMs;
    qint64 m_waitingSince = 0;
    QPointer<QWidget> m_stranger;   ///< a modal window no step matches, and since when
    qint64 m_strangerSince = 0;
    QPointer<QWidget> m_lastActed;
};

/// One message box answered with one click:
/// `ClickWhenShown ok{"Successfully registered as Hemodialysis patient.", "OK"};`
class ClickWhenShown : public ModalAnswers {
public:
    ClickWhenShown(const QString& text, const QString& button, int timeoutMs = 10000) : ModalAnswers(timeoutMs) {
        click(text, button);
    }
};

/// Real message boxes while it lives, under a test that answers its other boxes by
/// script (ui::MsgBoxScript): the steps of one road shown as the user meets them.
class RealMessageBoxes {
public:
    RealMessageBoxes() : m_previous(ui::setMsgBoxPresenter({})) {}
    ~RealMessageBoxes() { ui::setMsgBoxPresenter(m_previous); }
    RealMessageBoxes(const RealMessageBoxes&) = delete;
    RealMessageBoxes& operator=(const RealMessageBoxes&) = delete;

private:
    ui::MsgBoxPresenter m_previous;
};

/// The text a modal window shows: a message box's prompt, or the window's title.
QString modalText(const QWidget* window);

} // namespace testsupport

#pragma once
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace LUMORA_User {

/// One try at opening the database for the sign-in.
struct OpenAttempt {
    enum class Outcome {
        Opened,
        ServerAway,   ///< no server answers yet (down, starting, the network): worth trying again by itself
        Refused,      ///< the server answered but did not let the workstation in: someone must act first
        Failed,       ///< anything else (the settings file, the database file): said as it is
    };
    Outcome outcome = Outcome::Opened;
    QString message;   ///< what the user reads; empty when opened
};

/// Shown at the sign-in while the database cannot be opened: says why in words,
/// tries again on "Try Again" and, while the server is only away, by itself every
/// few seconds; "Exit" gives up the start. A try that lasts about a second (a
/// server that takes the connection and does not answer) shows the window then,
/// with the time it has waited, and Exit gives that try up at once. Accepted once a try opened it.
class ServerWaitDialog : public QDialog {
    Q_OBJECT
public:
    using Try = std::function<OpenAttempt()>;
    explicit ServerWaitDialog(Try tryOpen, QWidget* parent = nullptr);

    QLabel* lblMessage{};
    QPushButton* cmdTryAgain{};
    QPushButton* cmdExit{};

    /// The start's first try; shown only when it lasts. See gaveUp().
    OpenAttempt firstTry();
    /// After a first try that did not open: says why and waits, trying again.
    /// Accepted once a try opened the database.
    int waitAfter(const OpenAttempt& attempt);
    /// Whether the user gave the start up during a try.
    bool gaveUp() const { return m_gaveUp; }

    /// Whether the window is trying again by itself (the server is away).
    bool retryingByItself() const;
    /// Seconds between the tries it makes by itself.
    static constexpr int kRetrySeconds = 5;

    /// What a try waits for while the server answers (another's lock, and whose),
    /// said in place of "no answer" while it lasts; empty when that wait is over.
    /// Any thread may tell it.
    static void noteWait(const QString& text);

signals:
    void leaving();

protected:
    void reject() override;

private:
    class TryInSight;
    OpenAttempt tryOnce();
    void cmdTryAgain_Click();
    void showAttempt(const OpenAttempt& attempt);
    void say(const QString& text);

    Try m_tryAgain;
    QTimer* m_retry{};
    bool m_trying = false;
    bool m_gaveUp = false;
};

} // namespace LUMORA_User

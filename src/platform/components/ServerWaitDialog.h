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
/// few seconds; "Exit" gives up the start. Accepted once a try opened it.
class ServerWaitDialog : public QDialog {
    Q_OBJECT
public:
    using Try = std::function<OpenAttempt()>;
    ServerWaitDialog(const OpenAttempt& first, Try tryAgain, QWidget* parent = nullptr);

    QLabel* lblMessage{};
    QPushButton* cmdTryAgain{};
    QPushButton* cmdExit{};

    /// Whether the window is trying again by itself (the server is away).
    bool retryingByItself() const;
    /// Seconds between the tries it makes by itself.
    static constexpr int kRetrySeconds = 5;

private:
    void cmdTryAgain_Click();
    void showAttempt(const OpenAttempt& attempt);

    Try m_tryAgain;
    QTimer* m_retry{};
    bool m_trying = false;
};

} // namespace LUMORA_User

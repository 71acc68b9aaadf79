#pragma once
#include <QByteArray>
#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;

/// The lock screen. Only a fresh sign-in leaves it: as the same employee work
/// goes on as before, in the windows she left; as another employee the windows
/// still open are the first one's and close first (asked, naming those holding
/// typed work, which is lost; No goes back to the lock), then the whole sign-in
/// runs (new current user, that employee's rights on the main window, a new login
/// record). A sign-in that is cancelled (its Cancel or Escape) or fails keeps the
/// screen locked; when it fails because the database cannot be reached, the user
/// may end the program instead. While locked, the program's other windows are
/// hidden, so that none of the unit's data shows around the lock, and come back
/// where they stood; the program does not end when a window closes with all of
/// them hidden, and the lock cannot be minimised away.
class frmStandBy : public QDialog {
    Q_OBJECT
public:
    explicit frmStandBy(QWidget* parent = nullptr);
    ~frmStandBy() override;

    /// The result of exec() when the user chose to end the program.
    static constexpr int EndProgram = 2;

    QLabel* Label1{};
    QLabel* Label2{};
    QLabel* Image1{};
    QPushButton* vkCmdOK{};

    /// The program's windows that a lock shown now hides; none when nothing is locked.
    static QList<QWidget*> windowsHiddenNow();

    /// Esc and the program's own close do nothing: the screen stays locked (the window
    /// system's close runs Unlock).
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void vkCmdOK_Click();
    /// Another employee signs in: true when the windows still open may close.
    bool mayCloseTheWindowsLeftOpen(const QList<QPointer<QWidget>>& windows) const;
    void closeTheWindowsLeftOpen(const QList<QPointer<QWidget>>& windows);
    QList<QWidget*> hiddenWindows() const;

    void unhide();

    struct Hidden {
        QPointer<QWidget> window;
        QByteArray geometry;   ///< where it stood: shown again, it stands there
    };
    QList<Hidden> m_hidden;
    bool m_locked = false;
    bool m_quitOnLastWindowClosed = true;   ///< the program's own rule, back at the unlock
};

#pragma once
#include <QDialog>
#include <QList>
#include <QPointer>

class QLabel;
class QPushButton;

/// The lock screen. Only a fresh sign-in leaves it: as the same employee work
/// goes on as before; as another employee the whole sign-in runs (new current
/// user, that employee's rights on the main window, a new login record). A
/// sign-in that is cancelled (its Cancel or Escape) or fails keeps the screen
/// locked; when it fails because the database cannot be reached, the user may end
/// the program instead. While locked, the program's other windows are hidden, so
/// that none of the unit's data shows around the lock, and the program does not
/// end when a window closes with all of them hidden.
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

    /// Esc and the window's close do nothing: the screen stays locked.
    void reject() override;
    void done(int result) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void vkCmdOK_Click();

    void unhide();

    QList<QPointer<QWidget>> m_hidden;
    bool m_locked = false;
    bool m_quitOnLastWindowClosed = true;   ///< the program's own rule, back at the unlock
};

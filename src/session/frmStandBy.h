#pragma once
#include <QDialog>

class QLabel;
class QPushButton;

/// The lock screen. Only a fresh sign-in leaves it: as the same employee work
/// goes on as before; as another employee the whole sign-in runs (new current
/// user, that employee's rights on the main window, a new login record). A
/// sign-in that is cancelled or fails keeps the screen locked.
class frmStandBy : public QDialog {
    Q_OBJECT
public:
    explicit frmStandBy(QWidget* parent = nullptr);

    QLabel* Label1{};
    QLabel* Label2{};
    QLabel* Image1{};
    QPushButton* vkCmdOK{};

    /// Esc and the window's close do nothing: the screen stays locked.
    void reject() override;

private:
    void vkCmdOK_Click();
};

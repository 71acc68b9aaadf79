#pragma once
#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
namespace session { class WindowSave; }

// "Charge Slip Sequence Number": sets the unit's next charge slip to the first
// number from the one typed that the laboratory does not hold yet.
class frmChargeSlipVerification : public QDialog {
    Q_OBJECT
public:
    /// Closing over typed, unsaved work asks first, however the window is closed.
    void done(int result) override;
    explicit frmChargeSlipVerification(QWidget* parent = nullptr);

    QLabel* lblheading{};
    QLineEdit* txtChargeSlip{};
    QLineEdit* txtEmployeeID{};
    std::array<QLabel*, 2> lblEmployeeName{};
    std::array<QLabel*, 1> lblStation{};
    std::array<QPushButton*, 2> lblExit{};   ///< 0 "Exit", 1 "Save"

    /// Steps from the typed number past the numbers the laboratory holds, stores
    /// the free one as the unit's next slip and says which it is. False (with a
    /// message) for an empty or non-numeric box, or when no free number is near.
    bool VerifyChargeSlipNumber();

protected:
    bool event(QEvent* e) override;

private:
    void Form_Activate();
    void txtEmployeeID_Enter();
    void lblExit_Click(int index);

    QString m_slipShown;   // the number the last activation put in the box
    session::WindowSave* m_save{};   // the number's save, under a key of its own
};

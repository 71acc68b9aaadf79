#pragma once
#include <QDialog>

#include <array>
#include <optional>

#include "session/WindowSave.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

/// The rights editor: the fourteen rights of one employee in the unit. The
/// employee is chosen with the employee search (frmUserSearching), which writes
/// into txtSeach, txtEmpID and txtEmpName.
class frmUserSetting : public QDialog {
    Q_OBJECT
public:
    explicit frmUserSetting(QWidget* parent = nullptr);

    QLabel* Label1{};
    QLineEdit* txtSeach{};
    QPushButton* cmdSearch{};
    QLineEdit* txtEmpID{};
    QLineEdit* txtEmpName{};
    QGroupBox* vkFrame1{};
    QCheckBox* chkRegister{};
    QCheckBox* chkCashAssessment{};
    QCheckBox* chkNurseActivity{};
    QCheckBox* chkPostCharge{};
    QCheckBox* chkCsr{};
    QCheckBox* chkPh{};
    QCheckBox* chkMaintenance{};
    QCheckBox* chkReports{};
    QCheckBox* chkReceivable{};
    QCheckBox* chkRevokeRegister{};
    QCheckBox* chkPatientLedger{};
    QCheckBox* chkCancelCharges{};
    QCheckBox* chkEditREgister{};
    QCheckBox* chkReturnMedSup{};
    QCheckBox* chkAll{};
    QPushButton* cmdSave{};
    QPushButton* cmdClose{};

    /// The fourteen right boxes in the order they are loaded and saved.
    const std::array<QCheckBox*, 14>& rightBoxes() const { return m_rights; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Activate();
    void txtSeach_KeyPress();
    void cmdSearch_Click();
    void chkAll_Click();
    void cmdSave_Click();

    void LoadUserSetting(const QString& employeeCode);
    bool SaveUserSetting();
    void ClearUserSetting();
    void clearRights();
    // A save in doubt found stored after the boxes were changed since: the next save
    // changes those rights (see session::WindowSave::setStoredSince).
    // What one try of the save sent, kept while it may be stored.
    struct UserSettingTry {
        QString employee;
        QList<bool> rights;
    };
    session::WindowSave::StoredSince storedSince(const UserSettingTry& sent);
    // The boxes as the nurse reads them, each named by its caption, for matching a stored try.
    session::Tried triedOf(const UserSettingTry& sent) const;
    // The employee's rights as a stored try left them: the next save changes them,
    // unless they were changed elsewhere since.
    std::optional<UserSettingTry> m_stored;

    std::array<QCheckBox*, 14> m_rights{};
    session::SaveOf<UserSettingTry>* m_save{};
};

#pragma once
#include <QDialog>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
namespace ui { class FlexGrid; }
namespace patients { struct RegistrationRequest; }

/// "Patient Search": looks a person up in the hospital's patient master file
/// before a dialysis registration. A found person is taken into the
/// registration by a double-click (or Enter) on the list, a person with a
/// hospital card by Enter in the card box, and "Register Patient" asks for a new
/// hospital number. Deceased persons, open stays and unpaid bills are checked
/// first. The caller sets the inputs, then shows it with exec().
class frmMasterSearch : public QDialog {
    Q_OBJECT
public:
    explicit frmMasterSearch(QWidget* parent = nullptr);

    // Inputs, applied when the window loads (at its first showing).
    void setLastName(const QString& v) { m_lastName = v; }
    void setFirstName(const QString& v) { m_firstName = v; }
    void setMiddleName(const QString& v) { m_middleName = v; }
    void setHospNumber(const QString& v) { m_hospNumber = v; }
    void setBirthDate(const QString& v) { m_birthDate = v; }
    void setSex(const QString& v) { m_sex = v; }
    void setReturnColumn(int column) { m_returnColumn = column; }
    void setSearchText(const QString& text);
    /// Whether the registration may go on despite an unpaid bill.
    bool NewRegistration() const;

    // Checks of a hospital number, each on the patient's records.
    bool Validate_PatientRegister_IN(const QString& hospNum);
    bool Validate_PatientRegister_OUT(const QString& hospNum);
    bool CheckCardNumber(const QString& hospNum);
    /// The first half of the card step: true when the card exists (the window is then closed).
    bool loadPatientInfo();

    QLabel* Label5{};
    std::array<QLineEdit*, 3> txtName{};        ///< "txtName(0)" last, (1) first, (2) middle
    std::array<QRadioButton*, 2> Option1{};     ///< "Option1(0)" Male, (1) Female
    QLineEdit* txtBirthYear{};
    QComboBox* cboBirthMonth{};
    QComboBox* cboBirthDay{};
    QLineEdit* txtHospNum{};
    QProgressBar* Animation1{};                 ///< busy while a search runs
    QPushButton* vkCommand1_0{};                ///< "vkCommand1(0)" "&Search"
    QPushButton* vkCommand1_3{};                ///< "vkCommand1(3)" "Register Patient"
    QPushButton* vkCommand2{};                  ///< "&Previous Records"
    QPushButton* cmdClose{};
    ui::FlexGrid* grdPatient{};
    QGroupBox* Frame1{};
    QLabel* lblGuide{};

    /// Esc and "&Close": the window closes without a card registration.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void routeKeys();
    void Form_Load();
    void FormatMasterGrid();
    void txtName_Change();
    void txtHospNum_Change();
    void txtHospNum_KeyPress(int& keyAscii);
    bool txtBirthYear_Validate();
    void Option1_Click(int index);
    void vkCommand1_Click(int index);
    void Search();
    void NewHospitalNumber();
    void cmdClose_Click();
    void vkCommand2_Click();
    void grdPatient_DblClick();
    void grdPatient_KeyPress(int& keyAscii);
    void CardStep();
    bool IsPatientDeceased(const QString& hospNum);
    bool balanceCheckPassed();
    void handOver(const patients::RegistrationRequest& request);

    QString m_lastName, m_firstName, m_middleName, m_hospNumber, m_birthDate, m_sex;
    int m_returnColumn = 0;
    QString m_gender;                    // the gender criterion, "M" or "F"
    QString m_searchKind = QStringLiteral("Name");
    bool m_resultFound = false;
    bool m_loaded = false;
};

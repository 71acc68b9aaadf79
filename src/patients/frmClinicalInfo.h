#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
namespace ui { class FlexGrid; }

/// "Clinical Information": the master data and the consultations of the
/// session's CurrentHospNum, read when the window is shown with exec(). Nothing
/// in it is saved; the window's close box closes it.
class frmClinicalInfo : public QDialog {
    Q_OBJECT
public:
    explicit frmClinicalInfo(QWidget* parent = nullptr);

    int exec() override;

    void LoadMasterFile();
    void LoadCosultation();

    QGroupBox*     Frame1{};
    QLineEdit*     txtLastName{};
    QLineEdit*     txtFirstName{};
    QLineEdit*     txtMiddleName{};
    QLineEdit*     txtBirthDate{};
    QLineEdit*     txtAge{};
    QLineEdit*     txtHospNum{};
    QGroupBox*     Frame2{};
    ui::FlexGrid*  grdConsultation{};

private:
    void Form_Load();

    QString m_consultationsOf;   ///< the hospital number whose consultations the list shows
};

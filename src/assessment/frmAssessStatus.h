#pragma once
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
namespace ui { class FlexGrid; }

// "Assessment Status": a patient's cash assessments by last name with their
// status at the cashier; reprints a slip and revokes an open assessment.
class frmAssessStatus : public QDialog {
    Q_OBJECT
public:
    explicit frmAssessStatus(QWidget* parent = nullptr);

    QLineEdit* txtEntry{};
    QCheckBox* chkShowPrevious{};
    ui::FlexGrid* grdTable{};
    QPushButton* cmdPrint{};
    QPushButton* cmdRevoke{};
    QPushButton* cmdClose{};
    QLabel* lblLabel{};
    QLabel* Label1{};
    QLabel* Picture1{};
    QTimer* Timer1{};

    void LoadAssessmentStatus();
    void chkShowPrevious_Click();
    void cmdPrint_Click();
    void cmdRevoke_Click();
    void Timer1_Timer();

protected:
    void done(int result) override;

private:
    QString column(int col) const;
    int m_picture = 0;
};

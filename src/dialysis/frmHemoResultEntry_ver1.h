#pragma once
#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }
namespace db { class Recordset; }

/// The older dialysis patient list: waiting or stored sessions by the dialysis
/// session component's Dialysis flag, a result list, and "&Select", which opens
/// the hemodialysis sheet for the chosen session. No menu opens it.
class frmHemoResultEntry_ver1 : public QDialog {
    Q_OBJECT
public:
    explicit frmHemoResultEntry_ver1(QWidget* parent = nullptr);

    QGroupBox* fraSearch{};
    QLineEdit* txtSearch{};
    QPushButton* cmdSearch{};
    QGroupBox* fraGuide{};
    QLabel* lblGuide{};
    QGroupBox* fraPT{};
    ui::FlexGrid* MSHKidneyPatient{};
    ui::FlexGrid* MSHFlexKidneyList{};
    std::array<QPushButton*, 2> cmdExit{};   ///< "cmdExit(0)" &Exit, "cmdExit(1)" &Select

private:
    void Form_Load();
    void shapeResultList(bool headings);
    void showResults(const db::Recordset& rs);
    void MSHKidneyPatient_Click();
    void txtSearch_Change();
    void MSHFlexKidneyList_DblClick();
};

#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class frmUserSetting;
namespace ui { class FlexGrid; }

/// The employee search of the rights editor: by employee code (any department)
/// or by the beginning of the last name (the unit's departments 00 and 9). The
/// choice is written straight into the editor's txtSeach, txtEmpID and txtEmpName.
class frmUserSearching : public QDialog {
    Q_OBJECT
public:
    explicit frmUserSearching(frmUserSetting& editor);

    QLabel* Label1{};
    QLineEdit* txtSearchID{};
    QLabel* Label2{};
    QLineEdit* txtSearchName{};
    ui::FlexGrid* mshflexList{};
    QPushButton* cmdSelect{};
    QPushButton* cmdClose{};

private:
    void Form_Load();
    void txtSearchID_KeyPress();
    void txtSearchName_KeyPress();
    void cmdSelect_Click();
    void mshflexList_DblClick();

    void LoadEmployeeByID(const QString& code);
    void SearchEmployeeByID(const QString& code);
    void SearchEmployeeByName(const QString& lastName);
    void search(const char* procedure, const QString& text);
    void clearList();

    frmUserSetting& m_editor;
};

#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace ui { class FlexGrid; }

namespace requests {

/// "Search Request to Cancel": the charged requests found by patient or by
/// charge slip; Select hands back the chosen one.
class frmCancelList : public QDialog {
    Q_OBJECT
public:
    explicit frmCancelList(QWidget* parent = nullptr);

    QComboBox* cmbSearch{};
    QLineEdit* txtSearch{};
    QPushButton* cmdSelect{};
    ui::FlexGrid* grdTable{};
    QPushButton* cmdClose{};

    QString ResultCode;
    bool Valid = false;

    void LoadCancelList();
    void cmdSelect_Click();

private:
    void FormatCancelGrid();
};

} // namespace requests

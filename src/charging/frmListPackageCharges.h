#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;

namespace ui {
class FlexGrid;
}

// "Package Breakdown": the items recorded under one package line of a slip.
class frmListPackageCharges : public QDialog {
    Q_OBJECT
public:
    explicit frmListPackageCharges(QWidget* parent = nullptr);

    QString RefNum;
    QString IdNum;
    QString PackageCode;
    QString PackageName;

    QLabel* lblExam{};
    QLineEdit* txtRefNum{};
    ui::FlexGrid* grdExams{};

    /// Fills the dialog from the four values; the modal show runs it first.
    void Form_Load();
    int exec() override;

private:
    void LoadPackageCharges();
};

#pragma once
#include <QDialog>

class QPushButton;

namespace ui { class FlexGrid; }

namespace requests {

/// The numbered supply or medicine requests of one stay, to print a request form again.
class frmReprintRequestForm : public QDialog {
    Q_OBJECT
public:
    /// whatRevenueID: "CS" or "PH"; idNum: the stay of the request window's patient.
    frmReprintRequestForm(const QString& whatRevenueID, const QString& idNum, QWidget* parent = nullptr);

    ui::FlexGrid* MSHFlexGrid1{};
    QPushButton* cmdRePrint{};
    QPushButton* vkcmdClose{};

    QString WhatRevenueID;

    void cmdRePrint_Click();

private:
    void Form_Load(const QString& idNum);
};

} // namespace requests

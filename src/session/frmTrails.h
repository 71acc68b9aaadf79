#pragma once
#include <QDialog>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class ListView; }

/// "User Audit Trails": the unit's audit-trail lines of a date range, of one
/// user or of everyone.
class frmTrails : public QDialog {
    Q_OBJECT
public:
    explicit frmTrails(QWidget* parent = nullptr);

    QGroupBox* Frame2{};
    QLabel* Label1{};
    QLineEdit* txtUserID{};
    QLabel* Label2{};
    QDateEdit* dptStart{};
    QDateEdit* dptEnd{};
    QPushButton* cmdPrint{};
    QGroupBox* Frame1{};
    ui::ListView* ListView1{};

    /// Closes the viewer.
    void CloseTrails();

private:
    void Form_Load();
    void cmdPrint_Click();
    void FillUserLogList();
    void ListView1_ColumnClick(int column);
};

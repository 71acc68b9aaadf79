#pragma once
#include <QDialog>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }

/// The pick list of the unit's dialysis machines. The caller sets the session's
/// SearcherMachineMode, shows it with exec() and, when Valid, writes Code and
/// Description where it needs them. The list follows the search box as the user
/// types; Enter or a double-click on the list, or Select, picks the row. The
/// mode is cleared on the way out, by a pick or by Cancel.
class frmSearcher : public QDialog {
    Q_OBJECT
public:
    explicit frmSearcher(QWidget* parent = nullptr);

    bool Valid() const { return m_valid; }
    QString Code() const { return m_code; }
    QString Description() const { return m_description; }

    int exec() override;

    QLabel*        lblTitle{};
    QLineEdit*     txtSearchStr{};
    QCheckBox*     chkAutoSearch{};
    QGroupBox*     fraDispWinFrame{};
    ui::FlexGrid*  grdDispWindow{};
    QLabel*        lblHelpTip{};
    QPushButton*   cmdSelect{};
    QPushButton*   cmdCancel{};

public slots:
    void reject() override;   // Esc is Cancel

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Form_Load();
    void LoadDialysisMachines(const QString& filter);
    void txtSearchStr_Change();
    void txtSearchStr_KeyDown(int& keyCode, int shift);
    void grdDispWindow_DblClick();
    void grdDispWindow_KeyPress(int& keyAscii);
    void cmdSelect_Click();
    void cmdCancel_Click();

    bool m_valid = false;
    QString m_code;
    QString m_description;
};

#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QToolButton;
namespace ui { class FlexGrid; }

// The pick list of credit-memo remarks, shown modally. SelectedRemarks is the
// last remark picked in this window: empty until a double-click or Enter picks one.
class frmCMRemarks : public QDialog {
    Q_OBJECT
public:
    explicit frmCMRemarks(QWidget* parent = nullptr);

    QString SelectedRemarks() const { return m_selectedRemarks; }

    QLabel*         lblHeading{};
    ui::FlexGrid*   mshFlexCMRemarks{};
    QToolButton*    picLegend{};

private:
    void Form_Load();
    void mshFlexCMRemarks_DblClick();
    void mshFlexCMRemarks_KeyPress(int& keyAscii);
    void picLegend_Click();
    void pickCurrentRow();

    QString m_selectedRemarks;
};

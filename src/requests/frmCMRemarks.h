#pragma once
#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QToolButton;
namespace ui { class FlexGrid; }

// The pick list of credit-memo remarks, shown modally. SelectedRemarks is the
// remark picked in this showing: empty until a double-click or Enter picks one,
// so a list closed without a pick never hands back an earlier remark.
class frmCMRemarks : public QDialog {
    Q_OBJECT
public:
    explicit frmCMRemarks(QWidget* parent = nullptr);

    QString SelectedRemarks() const { return m_selectedRemarks; }
    void setSelectedRemarks(const QString& value) { m_selectedRemarks = value; }
    QString CMRemarks() const { return m_cmRemarks; }
    void setCMRemarks(const QString& value) { m_cmRemarks = value; }
    QString CMRemarksID() const { return m_cmRemarksID; }
    void setCMRemarksID(const QString& value) { m_cmRemarksID = value; }

    QLabel*         lblDoctor{};
    ui::FlexGrid*   mshFlexCMRemarks{};
    QGroupBox*      fraMessage{};
    QLabel*         lblMsg{};
    QToolButton*    imgLegend{};

private:
    void Form_Load();
    void mshFlexCMRemarks_DblClick();
    void mshFlexCMRemarks_KeyPress(int& keyAscii);
    void imgLegend_Click();
    void pickCurrentRow();

    QString m_selectedRemarks;
    QString m_cmRemarks;
    QString m_cmRemarksID;
};

#pragma once
#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace ui { class FlexGrid; }

// The medicines or supplies posted to one stay (issues, returns, adjustments)
// with their totals; "&Reprint CM" prints the credit-memo slip of a returned line.
class frmListPosted : public QDialog {
    Q_OBJECT
public:
    explicit frmListPosted(QWidget* parent = nullptr);

    void setIsCSRMode(bool supplies) { m_isCSRMode = supplies; }
    QString IdNum() const { return m_idNum; }
    void setIdNum(const QString& id) { m_idNum = id; }

    void Form_Load();
    int exec() override;

    std::array<QLabel*, 8> lblPatInfo{};
    QGroupBox*    fraPatInfo{};
    QGroupBox*    fraList{};
    ui::FlexGrid* flexMSHList{};
    QLabel*       lblTotalPosted{};
    QLabel*       lblTotalReturn{};
    QLabel*       lblAdjusted{};
    QLabel*       lblTotal{};
    QLabel*       lblDiscount{};
    QPushButton*  cmdPrint{};
    QPushButton*  cmdClose{};
    QLineEdit*    txtFind{};
    QPushButton*  cmdFind{};
    QCheckBox*    chkSenior{};
    QPushButton*  cdmPrintPosted{};
    QPushButton*  cmdDrugProfile{};

    void cmdFind_Click();
    void cmdPrint_Click();
    void cdmPrintPosted_Click();
    void cmdDrugProfile_Click();
    void flexMSHList_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormatPostedGrid();
    void ClearPostedPatient();
    void ComputePostedTotals();
    void HighlightPostedCell(bool selected);
    void GetChargeRecords(const QString& idNum, const QString& refNum, int slipKind);
    void updatePrintButtons();

    bool m_isCSRMode = false;
    QString m_idNum;
    QString m_hospNum;   // the listed stay's hospital number, for its prints
    double m_posted = 0, m_returned = 0, m_adjusted = 0;
};

/// A credit-memo line's description: the generic name, the item's description
/// and its brand name, each only where the text does not hold it already.
QString creditMemoDescription(const QString& drugName, const QString& description, const QString& genericName);

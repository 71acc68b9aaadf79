#pragma once
#include <QDialog>

#include <array>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class frmReportRange;

/// The census chooser: one of the census reports, printed for the range chosen
/// in the report range window.
class frmCensus : public QDialog {
    Q_OBJECT
public:
    explicit frmCensus(frmReportRange& range, QWidget* parent = nullptr);

    QGroupBox* Frame1{};
    std::array<QRadioButton*, 4> optCensus{};   ///< "optCensus(0)" .. "optCensus(3)"
    QLabel* Label1{};
    QPushButton* cmdView{};
    QPushButton* cmdClose{};

    /// The older census, which no button reaches: the chosen census of the
    /// moment, without the range, in the older report window (not modal).
    void ShowCensusInReportWindow();

private:
    void Form_Load();
    void cmdView_Click();

    frmReportRange& m_range;
};

#pragma once
#include <QDialog>
#include <QPointer>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimeEdit;

/// "Range": the window behind most of the Reports menu and two prints of the
/// patient ledger. The opener sets the report to make (ReportType, and for some
/// reports WhatReport and WhatIDnum) and shows it; View hands the chosen range
/// to that report's loader, or to the census chooser.
class frmReportRange : public QDialog {
    Q_OBJECT
public:
    /// The one shared instance, created when first asked for; it is deleted
    /// when the user closes it, and the next opening loads a new one.
    static frmReportRange* instance();
    /// The shared instance when one is open, else null.
    static frmReportRange* current();

    explicit frmReportRange(QWidget* parent = nullptr);
    ~frmReportRange() override;

    void setReportType(int reportType) { m_reportType = reportType; }
    int reportType() const { return m_reportType; }
    QString WhatReport;   ///< "A", "I", "O", "C", "D", "E" or "L"
    QString WhatIDnum;    ///< the patient's ID number for "D" and "E"

    // Filled by View, read by the loaders.
    QString RangeStartDate, RangeEndDate;             ///< "mm/dd/yyyy"
    QString RangeStartTime, RangeEndTime;             ///< "hh:mm:ss"
    QString RangeStartDateTime, RangeEndDateTime;     ///< date, one blank, time

    QGroupBox* Frame1{};
    QLabel* lblStartDate{};
    QLabel* lblEndDate{};
    QDateEdit* dtpStartDate{};
    QDateEdit* dtpEndDate{};
    QTimeEdit* dtpTime0{};
    QTimeEdit* dtpTime1{};
    QGroupBox* Frame2{};
    QLineEdit* txtRevenueID{};
    QLineEdit* txtRevenue{};
    QPushButton* cmdRevenueID{};
    QLineEdit* txtItemCode{};
    QLineEdit* txtProcedureName{};
    QPushButton* cmdProcedures{};
    QPushButton* cmdClear{};
    QPushButton* cmdView{};
    QPushButton* cmdClose{};

    // The loaders other windows may call.
    void LoadStockCardTransactionReport();
    void LoadCommissionReport();
    void LoadHemoLogReport();
    // Loaders that no menu reaches: the daily audit through the openers, and the
    // older per-encoder audit opened by hand into the older report window. Both read
    // the range that View last took.
    void LoadDailyAuditReport();
    void LoadStationAuditReport();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Form_Load();
    void cmdView_Click();
    void cmdRevenueID_Click();
    void cmdProcedures_Click();
    bool CheckDepartmentCode();
    void cmdClear_Click();

    void LoadAuditReport();
    void LoadMonthlyReport();
    void LoadUnpaidAssessmentReport();
    void LoadDailyTransactionReport();
    void LoadAdjustmentReport();
    void LoadMonthlyTransactionReport();

    int m_reportType = 0;
    bool m_loaded = false;
    static QPointer<frmReportRange> s_instance;
};

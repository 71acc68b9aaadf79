#pragma once
#include "ReportWindow.h"

/// The report viewer: shows CurrentReport modally (or prints it first), with
/// zoom, page navigation and, when asked for, the group tree. ShowReportViewer
/// creates one for every report.
class frmReportviewer : public ReportWindow {
    Q_OBJECT
public:
    explicit frmReportviewer(QWidget* parent = nullptr);

    reporting::ReportViewer* CRViewer1{};

    /// Loads the report and shows the window modally. A report that cannot be
    /// read is reported in a message; the window is then not shown and
    /// CurrentReport is released.
    int exec() override;

private:
    bool Form_Load();
};

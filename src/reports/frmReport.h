#pragma once
#include "ReportWindow.h"

/// The older report window: its caller drives the viewer control itself
/// (crvReport->setReportSource, setEnableGroupTree, ViewReport, which throws
/// reporting::ReportError when the report cannot be read), shows the window
/// without waiting and releases CurrentReport; the viewer keeps its own hold on
/// the report. Several can be open at once; each deletes itself when closed.
class frmReport : public ReportWindow {
    Q_OBJECT
public:
    explicit frmReport(QWidget* parent = nullptr);

    reporting::ReportViewer* crvReport{};
};

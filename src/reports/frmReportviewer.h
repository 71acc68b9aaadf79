#pragma once
#include "ReportWindow.h"

#include <exception>

/// The report viewer: shows CurrentReport modally (or prints it first), with
/// zoom, page navigation and, when asked for, the group tree. ShowReportViewer
/// creates one for every report.
class frmReportviewer : public ReportWindow {
    Q_OBJECT
public:
    explicit frmReportviewer(QWidget* parent = nullptr);

    reporting::ReportViewer* CRViewer1{};

    /// Shows the window modally at once; the viewer displays the report once the
    /// window is on screen, and the window takes no input until then. A report
    /// that cannot be read is reported in a message once the window has closed,
    /// and CurrentReport is released.
    int exec() override;
    /// The words of that message in place of the read's own: what the paper of a
    /// save just stored says when it cannot be read (the save stands).
    void setUnreadableWords(const QString& words) { m_unreadableWords = words; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Form_Load();
    void loadWhenPainted();

    bool m_loadPending = false;
    QString m_unreadable;           ///< why the report could not be read
    QString m_unreadableWords;      ///< told in its place, when set
    std::exception_ptr m_failure;   ///< what else stopped the load, for exec's caller
};

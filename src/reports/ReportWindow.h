#pragma once
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QToolButton;

namespace reporting {
class CommonDialog;
class ReportViewer;
}

/// What the two report windows share: the viewer control filling the window,
/// "&More" with its panel of print and export images, the file dialog, and
/// the release of CurrentReport when the window closes.
class ReportWindow : public QDialog {
    Q_OBJECT
public:
    // Stored before the window loads.
    void setShowGroupTree(bool show) { m_showGroupTree = show; }
    void setDirectPrint(bool print) { m_directPrint = print; }

    QPushButton* cmdMore{};
    QFrame* pctMore{};
    QToolButton* imgPrint{};
    QToolButton* imgExcel{};
    QToolButton* imgRTF{};
    QToolButton* imgPDF{};
    QLabel* lblPrint{};
    QLabel* lblExcel{};
    QLabel* lblRTF{};
    QLabel* lblPDF{};
    reporting::CommonDialog* dlgOpen1{};

protected:
    ReportWindow(QWidget* parent, const QString& windowName, const QString& viewerName);

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

    reporting::ReportViewer* m_viewer{};
    bool m_showGroupTree = false;
    bool m_directPrint = false;

private:
    void cmdMore_Click();
    void imgPrint_Click();
    void imgExcel_Click();
    void imgRTF_Click();
    void imgPDF_Click();
    void exportReport(const QString& filter, int formatType);
    void placeControls();
};

/*
 * Lets the user pick one of the census lists and opens it for the range set in the report range
 * window. The dialog keeps no dates of its own: it reads that window's date and time pickers when
 * View is clicked. The choice becomes an index into a table of report files, and the opened report
 * passes through the session's CurrentReport to the viewer. A second path shows the census in the
 * older report window, with its own file list and no range.
 */
#include "frmCensus.h"

#include "ReportHelpers.h"
#include "frmReportRange.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimeEdit>

#include "platform/reporting/Report.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"

namespace {

// The row number is also the index of the radio button in optCensus, so rows and buttons must stay
// in the same order.
const struct { const char* caption; const char* file; const char* viewerCaption; } kCensus[4] = {
    {"All patients arranged alphabetically", "CensusAll.rpt", "Report 1"},
    {"All patients grouped by station", "CensusByStation.rpt", "Report 2"},
    {"All patients grouped by Admission Date", "CensusByAdmission.rpt", "Report 3"},
    {"All patients with PhilHealth", "ListOfHemoPatientsWithPHICComputed.rpt", "Report 4"},
};

} // namespace

// The range window is held by reference and must outlive this dialog.
frmCensus::frmCensus(frmReportRange& range, QWidget* parent) : QDialog(parent), m_range(range)
{
    setObjectName(QStringLiteral("frmCensus"));
    setWindowTitle(QStringLiteral("Census Report"));
    setModal(true);
    setFixedSize(ui::twips(4935), ui::twips(2820));

    Label1 = ui::make<QLabel>(this, QStringLiteral("Label1"), 120, 60, 4695, 255);
    Label1->setText(QStringLiteral("Census for the chosen range"));
    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 360, 4695, 1680);
    for (int i = 0; i < 4; ++i) {
        // Positions are in twips, 345 apart: the buttons start at 240, 585, 930 and 1275 inside
        // the frame.
        optCensus[size_t(i)] = ui::make<QRadioButton>(Frame1, QStringLiteral("optCensus(%1)").arg(i), 240, 240 + i * 345,
                                                       4335, 300);
        optCensus[size_t(i)]->setText(QString::fromLatin1(kCensus[i].caption));
    }
    cmdView = ui::make<QPushButton>(this, QStringLiteral("cmdView"), 2280, 2160, 1215, 495);
    cmdView->setText(QStringLiteral("&View"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 3600, 2160, 1215, 495);
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setToolTip(QStringLiteral("Close"));
    // Qt makes a dialog's push buttons auto-default, which would let Enter press one of them.
    for (QPushButton* b : {cmdView, cmdClose})
        b->setAutoDefault(false);

    connect(cmdView, &QPushButton::clicked, this, ui::guarded(this, &frmCensus::cmdView_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::close));
    // Comes last because it works on the radio buttons created above.
    Form_Load();
}

void frmCensus::Form_Load()
{
    optCensus[3]->hide();
    // Chosen at opening: with nothing chosen the hidden PhilHealth list would print.
    optCensus[0]->setChecked(true);
}

void frmCensus::cmdView_Click()
{
    // Month first with a 24-hour time, such as "03/05/2024 19:30:00"; the end of the range has the
    // same form.
    const QString start = m_range.dtpStartDate->date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ')
                          + m_range.dtpTime0->time().toString(QStringLiteral("HH:mm:ss"));
    const QString end = m_range.dtpEndDate->date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ')
                        + m_range.dtpTime1->time().toString(QStringLiteral("HH:mm:ss"));
    // Row 3 is the fallback, and the loop looks only at the three visible buttons.
    int option = 3;
    for (int i = 0; i < 3; ++i) {
        if (optCensus[size_t(i)]->isChecked()) {
            option = i;
            break;
        }
    }
    // The last argument sends the report to the printer before the viewer appears.
    if (OpenReport(ReportFilePath(QString::fromLatin1(kCensus[option].file)), {start, end}))
        ShowReportViewer(true, QString::fromLatin1(kCensus[option].viewerCaption), true);
}

// Passes no values, so the range plays no part here. Any choice other than the first two buttons
// counts as the admission date list.
void frmCensus::ShowCensusInReportWindow()
{
    auto& s = session::state();
    const int option = optCensus[0]->isChecked() ? 0 : optCensus[1]->isChecked() ? 1 : 2;
    const char* const kFiles[3] = {"CensusAll.rpt", "CensusStation.rpt", "CensusByAdmission.rpt"};
    if (!OpenReport(ReportFilePath(QString::fromLatin1(kFiles[option])), {}))
        return;
    // Replaces the database that OpenReport logged the tables on to, and must come before the
    // report is shown.
    for (reporting::DatabaseTable* table : s.CurrentReport->DatabaseTables())
        LogOnReportTable(*table, QStringLiteral("HEMODIALYSIS"));
    // The group tree is enabled only for the list by station, option 1.
    ShowInReportWindow(QStringLiteral("Census Report"), option == 1, true);
}

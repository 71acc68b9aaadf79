// The requests-sent tab of the workspace: the stay's requests by kind, the cancel
// of a pending one, and the ward reports.
#include "frmFinal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "platform/components/Ferrowin_clsRequest.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/LinkKeys.h"
#include "platform/ui/AfterEvent.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/AuditTrail.h"
#include "session/Session.h"
#include "session/frmUserValidation.h"

#include <cmath>

namespace {

// Six columns split by bars: 0 is blank, 1 the item, 2 the quantity, 3 the department, 4 the date
// and 5 the code. The cancel reads columns 1, 3 and 5 by number, so they cannot be moved here
// alone.
constexpr auto kRequestsFormat = " |<ITEM DESCRIPTION                                     |QTY|DEPT|<DATE/TIME                     |<Code";
// Called by the cancel with its values by position; the Cancelled column of its answer tells
// whether a request was changed.
constexpr auto kCancel = "STATION..Nurse_UpdateNurseLogBook";
constexpr int kRawRequestDate = 11;   // the request's stored time, hidden: it names the request for a cancel

// The three grids: place, size, kind and caption.
struct RequestGrid {
    int left, top, width, height;
    const char* kind;
    const char* caption;
};
// The position matters as well as the kind: index 1 is the pending list, and both the loading and
// the double-click rely on that number.
constexpr RequestGrid kGrids[3] = {
    {60, 660, 6675, 2415, "1", "Processed, no result yet"},
    {6780, 660, 6795, 2415, "2", "Pending (double-click to cancel)"},
    {60, 3480, 6675, 2100, "3", "Resulted"},
};

// The position of a caption is the case number in lblReports_Click, so a new order here needs the
// same order there.
const char* kReportCaptions[6] = {"Diet List", "Census Report", "Discharges for the Day", "List of Requests / Orders",
                                  "List of Medicines Posted", "List of Supplies Posted"};

void setWidths(ui::FlexGrid& g, int width) {
    // For a grid 6675 wide a thirteenth is 513 and a fifth 1335. The item column has a fixed 3001
    // and the date column 2001, whatever the width.
    const int thirteenth = int(std::lround(width / 13.0)), fifth = int(std::lround(width / 5.0));
    g.setColWidth(0, 1);
    const int widths[11] = {1, 1 + 3000, thirteenth, thirteenth, 1 + 2000, thirteenth, fifth, 1 + 2000, fifth, 1 + 2000, fifth};
    for (int col = 1; col < 11; ++col)
        g.setColWidth(col, widths[col]);
    // An empty grid has eleven columns, 0 to 10, so column 11 exists only once a recordset has
    // brought more. The check keeps the index in range.
    if (g.Cols() > kRawRequestDate)
        g.setColWidth(kRawRequestDate, 0);
}

void layOut(ui::FlexGrid& g, int width) {
    g.Clear();
    // One heading row and one blank row, which is what an empty list shows.
    g.setRows(2);
    g.setFormatString(QLatin1String(kRequestsFormat));
    // Follows the format string, which describes just six columns, so that all eleven columns
    // setWidths sizes are there.
    g.setCols(11);
    g.setFixedRows(1);
    g.setFixedCols(1);
    setWidths(g, width);
}

} // namespace

void frmFinal::buildRequestStatus(QWidget* tab) {
    for (int i = 0; i < 3; ++i) {
        const RequestGrid& r = kGrids[i];
        lblProcessed[size_t(i)] = ui::make<QLabel>(tab, QStringLiteral("lblProcessed(%1)").arg(i), r.left, r.top - 300, r.width, 255);
        lblProcessed[size_t(i)]->setText(QLatin1String(r.caption));
        auto* grid = ui::make<ui::FlexGrid>(tab, QStringLiteral("mshflexProcessed(%1)").arg(i), r.left, r.top, r.width, r.height);
        grid->setSelectionMode(ui::flexSelectionByRow);
        mshflexProcessed[size_t(i)] = grid;
        connect(grid, &ui::FlexGrid::DblClick, this, ui::guarded([this, i] { mshflexProcessed_DblClick(i); }));
    }
    // This grid is not made here and must exist before this method runs. Its index 3 is not the
    // pending list, so a double-click on it reloads the three lists.
    connect(mshflexProcessed3, &ui::FlexGrid::DblClick, this, ui::guarded([this] { mshflexProcessed_DblClick(3); }));
    for (int i = 0; i < 2; ++i) {
        auto* button = ui::make<QPushButton>(tab, QStringLiteral("cmdView(%1)").arg(i), i == 0 ? 11760 : 12720, 4980, 855, 615);
        button->setText(i == 0 ? QStringLiteral("Refresh") : QStringLiteral("Exit"));
        button->setAutoDefault(false);
        cmdView[i] = button;
        // The refresh reads the database, so its errors are shown from within the handler; the
        // exit is called directly.
        connect(button, &QPushButton::clicked, this, [this, i] {
            if (i == 0)
                ui::runShowingErrors([this] { LoadNurseRequests(); });
            else
                cmdExit_Click();
        });
    }
    for (int i = 0; i < 6; ++i) {
        auto* label = ui::make<QLabel>(tab, QStringLiteral("lblReports(%1)").arg(i), 6900, 3540 + i * 330, 3000, 285);
        label->setText(QLatin1String(kReportCaptions[i]));
        label->setStyleSheet(QStringLiteral("color: rgb(0, 0, 192);"));
        label->setCursor(Qt::PointingHandCursor);
        // Without tracking, a label gets mouse moves only while a button is held, and the
        // highlight would not follow the pointer.
        label->setMouseTracking(true);
        // Mouse events of the label arrive in frmFinal::eventFilter, which finds the label by its
        // place in lblReports; that is why the pointer is stored below.
        label->installEventFilter(this);
        ui::takeKeysAsALink(label);
        lblReports[size_t(i)] = label;
    }
}

QList<db::Statement> frmFinal::nurseRequestQueries() const {
    QList<db::Statement> reads;
    // One statement for each grid in the order of kGrids, so result i belongs to grid i.
    for (const RequestGrid& grid : kGrids) reads << Ferrowin::clsRequest::RequestsQuery(txtId->text(), QLatin1String(grid.kind));
    return reads;
}

void frmFinal::LoadNurseRequests() {
    // The three lists in one round trip.
    LoadNurseRequests(session::db().queryAll(nurseRequestQueries()));
}

// Expects three results in the order of nurseRequestQueries. Every grid is emptied before any is
// filled, so a list without rows does not keep the old ones.
void frmFinal::LoadNurseRequests(const QList<db::Recordset>& read) {
    for (int i = 0; i < 3; ++i)
        layOut(*mshflexProcessed[size_t(i)], kGrids[i].width);
    // Emptied together with the grids, since each entry belongs to one row of the pending list.
    m_pendingRequestTimes.clear();
    for (int i : {1, 0, 2}) {
        ui::FlexGrid& g = *mshflexProcessed[size_t(i)];
        const db::Recordset rs = Ferrowin::clsRequest::RequestsOf(read[i], QLatin1String(kGrids[i].kind));
        // A disabled grid takes no mouse events, so an empty list cannot be double-clicked.
        g.setEnabled(!rs.Eof());
        if (rs.Eof())
            continue;
        // Every record gets its own row, whatever its first field holds.
        g.setRecordset(rs, ui::FlexGrid::Headers::Keep);
        // Set again after the recordset, which can change the columns; this is also where the
        // stored request time gets its width of 0.
        setWidths(g, kGrids[i].width);
        // Kept as the raw values in row order, so the cancel can name the request by its stored
        // time and not by the text shown. Grid row 1 goes with entry 0.
        if (i == 1)
            for (int r = 0; r < rs.RecordCount(); ++r)
                m_pendingRequestTimes << rs.value(r, QStringLiteral("RequestDate"));
        ProgressBarMeter->setValue(100);
    }
}

void frmFinal::mshflexProcessed_DblClick(int index) {
    session::State& s = session::state();
    ui::FlexGrid& g = *mshflexProcessed[1];
    // Puts the same opening words before the text of a database error. Other exceptions are not
    // caught here and pass on to the guarded handler.
    auto failed = [](const QString& message) {
        ui::MsgBox(QStringLiteral("Error While Canceling Request  ") + message, ui::OkOnly);
    };
    try {
        // A double-click on any other grid is simply a refresh.
        if (index != 1) {
            LoadNurseRequests();
            return;
        }
        const int row = g.Row();
        // Row 0 is the heading, and the blank row of an empty list has no code in column 5;
        // neither names a request.
        if (row < 1 || row >= g.Rows() || g.TextMatrix(row, 5).isEmpty())
            return;
        // A rule for one client alone: requests of department "LB" are refused here before any
        // question is asked.
        if (s.ClientCodeAtStart == QLatin1String("KOVEJ") && g.TextMatrix(g.RowSel(), 3) == QLatin1String("LB")) {
            ui::MsgBox(QStringLiteral("Unable to Cancel Request, please call Laboratory department to cancel Request"),
                       ui::OkOnly + ui::IconInformation, QStringLiteral("Message"));
            return;
        }
        if (ui::MsgBox(QStringLiteral("Are you sure you want to Cancel this request?"), ui::YesNo + ui::IconQuestion) !=
            ui::AnswerYes) {
            LoadNurseRequests();
            return;
        }
        // Copied before the sign-in dialog opens, so the cancel and its audit text use the row
        // that was confirmed, even if the grid is filled again meanwhile.
        const QString description = g.TextMatrix(row, 1), dept = g.TextMatrix(row, 3), code = g.TextMatrix(row, 5);
        // The heading takes row 0, so grid row 3 is entry 2. An index outside the list gives an
        // empty value.
        const QVariant requestedAt = m_pendingRequestTimes.value(row - 1);
        {
            // The inner block ends the dialog before the transaction starts. Its outcome is read
            // from the session state, not from the return value of exec.
            frmUserValidation validation(this);
            validation.exec();
        }
        if (!s.UserValidated || s.ValidatedUserID.isEmpty())
            return;
        db::Connection& c = session::db();
        bool cancelled = false;
        {
            db::Transaction tx(c);
            const db::Recordset done = c.call(kCancel, {txtPno->text(), txtId->text(), code, dept, requestedAt,
                                                        QStringLiteral(" "), c.now(), s.ValidatedUserID});
            // No row or a count of 0 means that nothing was cancelled, for instance because the
            // request was processed in the meantime.
            cancelled = !done.Eof() && done.integer("Cancelled") > 0;
            // Every cancel is in the audit trail, naming its item, at every site.
            if (cancelled) {
                session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), s.ValidatedUserID,
                                                    QStringLiteral("Cancel Requested Exam for Patient : ") +
                                                        txtPatient->text() + QStringLiteral(" ( ") + description.trimmed() +
                                                        QStringLiteral(" ) "));
                // Comes after the audit entry, so the cancel and its trace are committed together;
                // if writing the entry throws, this line is not reached.
                tx.commit();
            }
        }
        if (!cancelled)
            ui::MsgBox(QStringLiteral("The request is no longer pending; it was not cancelled."), ui::OkOnly + ui::IconInformation,
                       QStringLiteral("Message"));
        // Runs after either outcome, so a request that is no longer pending also leaves the list.
        LoadNurseRequests();
    } catch (const db::Error& e) {
        failed(e.message());
    }
}

bool frmFinal::eventFilter(QObject* watched, QEvent* event) {
    // The summary grid's keys come first; a key that summaryTabKey has used is swallowed here.
    if (watched == flxSummary && event->type() == QEvent::KeyPress && summaryTabKey(*static_cast<QKeyEvent*>(event)))
        return true;
    for (int i = 0; i < 6; ++i) {
        if (watched != lblReports[size_t(i)])
            continue;
        if (event->type() == QEvent::MouseButtonRelease) {
            // The report opens over the label: the pointer has left it, and the
            // label must not wait yellow for the next pass of the mouse.
            lblReports_MouseMove(-1);
            // Handed over to run later, so the report does not open while the label is still
            // handling its mouse release.
            ui::afterEvent(this, [this, i] { lblReports_Click(i); });
        } else if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            lblReports_MouseMove(i);
        } else if (event->type() == QEvent::Leave) {
            lblReports_MouseMove(-1);
        }
    }
    // Label events are not swallowed above, so they still reach the base class and then the label
    // itself.
    return QDialog::eventFilter(watched, event);
}

// The label under the pointer turns yellow (none for -1); on the tab's white a yellow
// text could not be read, so the yellow lies behind the label's dark blue text.
void frmFinal::lblReports_MouseMove(int index) {
    // All six are restyled each time, so the label lit before goes back to plain without being
    // remembered.
    for (int i = 0; i < 6; ++i)
        lblReports[size_t(i)]->setStyleSheet(
            i == index ? QStringLiteral("color: rgb(0, 0, 192); background-color: rgb(255, 255, 0);")
                       : QStringLiteral("color: rgb(0, 0, 192);"));
}

void frmFinal::lblReports_Click(int index) {
    session::State& s = session::state();
    const QString title = s.ProgramTitle.trimmed();
    const QDate today = session::db().today();   // the server's date now, not the one read at start-up
    const QString station = s.UnitStationID.trimmed();
    // Each report takes its values by position, and the empty texts hold places open: the diet
    // list has the title third, the discharges have it first. The viewer opens only when the
    // report itself could be opened.
    switch (index) {
    case 0:
        if (OpenReport(ReportFilePath(QStringLiteral("DietList.RPT")), {QString(), QString(), title}))
            ShowReportViewer(false, QStringLiteral("Diet List"), false);
        break;
    case 1:
        // The census is opened through OpenReportReportsDB, unlike the other five, and takes the
        // date and then the station.
        if (OpenReportReportsDB(ReportFilePath(QStringLiteral("CensusByStation_HRV.rpt")), {today, station}))
            ShowReportViewer(false, QStringLiteral("Census Report by Station"), false);
        break;
    case 2:
        if (OpenReport(ReportFilePath(QStringLiteral("NurseDischargeReport.rpt")), {title, QString(), QString(), today, station}))
            ShowReportViewer(false, QStringLiteral("Discharged List"), false);
        break;
    case 3:
        if (OpenReport(ReportFilePath(QStringLiteral("Nurse_Request.RPT")), {txtId->text().trimmed()}))
            ShowReportViewer(false, QString(), false);
        break;
    case 4:
        if (OpenReport(ReportFilePath(QStringLiteral("Posted Medicines.RPT")), {txtId->text()}))
            ShowReportViewer(false, QString(), false);
        break;
    case 5:
        if (OpenReport(ReportFilePath(QStringLiteral("Posted Supplies.RPT")), {txtId->text()}))
            ShowReportViewer(false, QString(), false);
        break;
    default:
        break;
    }
}

/*
 * Collects a date range, and for one report and client also times and a procedure, then runs the
 * loader for the report type. The opener sets the type before the first showing, because showEvent
 * runs Form_Load once and the type decides the layout. View checks the dates, stores the range as
 * text in the public Range strings and only then dispatches, so the loaders and the census chooser
 * find it there. The procedure boxes are filled by the shared picker, which is closed along with
 * this window.
 */
#include "frmReportRange.h"

#include "frmCensus.h"
#include "frmProcedures.h"

#include <QApplication>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimeEdit>

#include "platform/ui/Handlers.h"
#include "platform/ui/ListView.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "session/Session.h"
#include "session/Settings.h"

namespace {

// Client heights of the two layouts: the short one of every report, the tall
// one with the time pickers and the procedure filter.
constexpr int kShortHeight = 2670 - 405;
// Each height leaves room for the buttons, which stand lowest: in the tall layout they end at 3060
// + 495 = 3555 of 3690 twips, in the short one at 1560 + 495 = 2055 of 2265.
constexpr int kTallHeight = 4095 - 405;
constexpr int kWidth = 5010;

} // namespace

QPointer<frmReportRange> frmReportRange::s_instance;

// The active window becomes the owner only at creation; later calls return the same window
// whatever is active then. A window created after a close starts with report type 0 and unloaded,
// so the opener has to set the type again.
frmReportRange* frmReportRange::instance()
{
    if (!s_instance) {
        s_instance = new frmReportRange(QApplication::activeWindow());
        s_instance->setAttribute(Qt::WA_DeleteOnClose);
    }
    return s_instance;
}

frmReportRange* frmReportRange::current()
{
    return s_instance;
}

// Builds the tall layout with every control in place; Form_Load later hides and moves what the
// short layout does not use. The report type is not known yet at this point.
frmReportRange::frmReportRange(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmReportRange"));
    setWindowTitle(QStringLiteral("Range"));
    setFixedSize(ui::twips(kWidth), ui::twips(kTallHeight));

    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 4770, 1380);
    Frame1->setTitle(QStringLiteral("Select Range"));
    lblStartDate = ui::make<QLabel>(Frame1, QStringLiteral("lblStartDate"), 120, 360, 900, 255);
    lblStartDate->setText(QStringLiteral("Start Date"));
    dtpStartDate = ui::make<QDateEdit>(Frame1, QStringLiteral("dtpStartDate"), 1080, 300, 1935, 375);
    dtpTime0 = ui::make<QTimeEdit>(Frame1, QStringLiteral("dtpTime0"), 3060, 300, 1410, 375);
    lblEndDate = ui::make<QLabel>(Frame1, QStringLiteral("lblEndDate"), 120, 840, 900, 255);
    lblEndDate->setText(QStringLiteral("End Date"));
    dtpEndDate = ui::make<QDateEdit>(Frame1, QStringLiteral("dtpEndDate"), 1080, 780, 1935, 375);
    dtpTime1 = ui::make<QTimeEdit>(Frame1, QStringLiteral("dtpTime1"), 3060, 780, 1410, 375);
    for (QDateEdit* d : {dtpStartDate, dtpEndDate}) {
        d->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        d->setCalendarPopup(true);
    }
    for (QTimeEdit* t : {dtpTime0, dtpTime1})
        t->setDisplayFormat(QStringLiteral("hh:mm:ss AP"));

    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 1500, 4770, 1440);
    Frame2->setTitle(QStringLiteral("Select Procedure"));
    txtRevenueID = ui::make<QLineEdit>(Frame2, QStringLiteral("txtRevenueID"), 120, 300, 900, 375);
    txtRevenue = ui::make<QLineEdit>(Frame2, QStringLiteral("txtRevenue"), 1080, 300, 3000, 375);
    cmdRevenueID = ui::make<QPushButton>(Frame2, QStringLiteral("cmdRevenueID"), 4140, 300, 495, 375);
    cmdRevenueID->setText(QStringLiteral("..."));
    txtItemCode = ui::make<QLineEdit>(Frame2, QStringLiteral("txtItemCode"), 120, 720, 900, 375);
    txtProcedureName = ui::make<QLineEdit>(Frame2, QStringLiteral("txtProcedureName"), 1080, 720, 3000, 375);
    cmdProcedures = ui::make<QPushButton>(Frame2, QStringLiteral("cmdProcedures"), 4140, 720, 495, 375);
    cmdProcedures->setText(QStringLiteral("..."));
    // Filled by the picker, not typed.
    for (QLineEdit* box : {txtRevenueID, txtRevenue, txtItemCode, txtProcedureName})
        box->setReadOnly(true);
    cmdClear = ui::make<QPushButton>(Frame2, QStringLiteral("cmdClear"), 120, 1140, 1800, 255);
    cmdClear->setText(QStringLiteral("Clear Procedures"));

    cmdView = ui::make<QPushButton>(this, QStringLiteral("cmdView"), 2400, 3060, 1215, 495);
    cmdView->setText(QStringLiteral("&View"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 3675, 3060, 1215, 495);
    cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setToolTip(QStringLiteral("Close"));
    // In a QDialog, Enter presses an auto-default button; with this off, Enter in a date or time
    // box does not start a report or open the picker.
    for (QPushButton* b : {cmdRevenueID, cmdProcedures, cmdClear, cmdView, cmdClose})
        b->setAutoDefault(false);

    connect(cmdView, &QPushButton::clicked, this, ui::guarded(this, &frmReportRange::cmdView_Click));
    connect(cmdRevenueID, &QPushButton::clicked, this, ui::guarded(this, &frmReportRange::cmdRevenueID_Click));
    connect(cmdProcedures, &QPushButton::clicked, this, ui::guarded(this, &frmReportRange::cmdProcedures_Click));
    connect(cmdClear, &QPushButton::clicked, this, ui::guarded(this, &frmReportRange::cmdClear_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::close));
}

frmReportRange::~frmReportRange()
{
    // The picker writes into this window; it goes with it.
    if (frmProcedures* picker = frmProcedures::current())
        picker->close();
}

void frmReportRange::showEvent(QShowEvent* event)
{
    // The layout and the default dates are set when the window loads, not at
    // every showing, so an opener that shows it again keeps the user's range.
    if (!m_loaded) {
        // Set before the load runs, so a load that fails is not tried again at the next showing.
        m_loaded = true;
        ui::runHandler([this] { Form_Load(); });
    }
    QDialog::showEvent(event);
}

void frmReportRange::Form_Load()
{
    auto& s = session::state();
    // Both conditions must hold for the tall layout; type 4 for another client gets the short one,
    // without times or procedure filter.
    const bool full = m_reportType == 4 && s.ClientCode == QLatin1String("VNB");
    if (!full) {
        setFixedSize(ui::twips(kWidth), ui::twips(kShortHeight));
        cmdView->move(cmdView->x(), ui::twips(1560));
        cmdClose->move(cmdClose->x(), ui::twips(1560));
        // Widens the date boxes over the place of the hidden time boxes: 1080 + 3390 = 4470 twips,
        // the same right edge as 3060 + 1410.
        dtpStartDate->resize(ui::twips(3390), dtpStartDate->height());
        dtpEndDate->resize(ui::twips(3390), dtpEndDate->height());
        dtpTime0->hide();
        dtpTime1->hide();
        Frame2->hide();
    } else {
        setFixedSize(ui::twips(kWidth), ui::twips(kTallHeight));
    }
    // Comes before the reads of ServerDateTime, since both dates default to the server's day and
    // not to this computer's.
    session::LoadServerDate();
    dtpStartDate->setDate(s.ServerDateTime.date());
    dtpEndDate->setDate(s.ServerDateTime.date());
    // The short layout hides these boxes but View still reads them, so there a range runs from the
    // first second of the start date to the last second of the end date.
    dtpTime0->setTime(QTime::fromString(QStringLiteral("00:00:00"), QStringLiteral("HH:mm:ss")));
    dtpTime1->setTime(QTime::fromString(QStringLiteral("23:59:59"), QStringLiteral("HH:mm:ss")));
}

void frmReportRange::cmdView_Click()
{
    if (!ui::heldDatesTaken(this, QString())) return;
    // Equal dates pass and give a one-day range. A refusal returns before the Range strings
    // change, so they keep the values of the last accepted View.
    if (dtpStartDate->date() > dtpEndDate->date()) {
        ui::MsgBox(QStringLiteral("End date must be greater than start date."), ui::IconWarning);
        return;
    }
    RangeStartDate = dtpStartDate->date().toString(QStringLiteral("MM/dd/yyyy"));
    RangeEndDate = dtpEndDate->date().toString(QStringLiteral("MM/dd/yyyy"));
    // The text uses the 24-hour clock although the boxes show AM and PM: 03/05/2024 with 02:30:00
    // PM gives "14:30:00" here and "03/05/2024 14:30:00" in RangeStartDateTime.
    RangeStartTime = dtpTime0->time().toString(QStringLiteral("HH:mm:ss"));
    RangeEndTime = dtpTime1->time().toString(QStringLiteral("HH:mm:ss"));
    RangeStartDateTime = RangeStartDate + QLatin1Char(' ') + RangeStartTime;
    RangeEndDateTime = RangeEndDate + QLatin1Char(' ') + RangeEndTime;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor takes the wait cursor off on each way out of the function, also when a loader
    // throws.
    const struct Restore { ~Restore() { QApplication::restoreOverrideCursor(); } } restore;
    // Types 2 and 7 share one loader. Type 0, the initial value, and numbers without a case make
    // no report, though the range has been stored by then.
    switch (m_reportType) {
    case 1: LoadAuditReport(); break;
    case 2: LoadMonthlyReport(); break;
    case 3: LoadUnpaidAssessmentReport(); break;
    case 4:
        // A department alone is refused: revenue ID "12" with no item code stops here. With both
        // boxes empty the report goes ahead, which is also the case in the short layout, where the
        // hidden boxes start empty.
        if (!txtRevenueID->text().isEmpty() && txtItemCode->text().isEmpty()) {
            ui::MsgBox(QStringLiteral("Please Choose Item Code."), ui::IconInformation, QStringLiteral("Message"));
            break;
        }
        LoadDailyTransactionReport();
        break;
    case 5: LoadAdjustmentReport(); break;
    case 6: LoadMonthlyTransactionReport(); break;
    case 7: LoadMonthlyReport(); break;
    case 8: LoadStockCardTransactionReport(); break;
    case 9: {
        // The chooser waits for the user, so the wait cursor comes off while it is open. It is set
        // again afterwards because restore takes one cursor off at the end, and the two must
        // balance.
        QApplication::restoreOverrideCursor();
        frmCensus census(*this, this);
        census.exec();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        break;
    }
    case 10: LoadCommissionReport(); break;
    case 11: LoadHemoLogReport(); break;
    default: break;
    }
}

void frmReportRange::cmdRevenueID_Click()
{
    // A picker open in procedure mode is closed by this call and replaced by a new one, with an
    // empty search box.
    frmProcedures* picker = frmProcedures::open(*this, frmProcedures::Mode::Revenue);
    picker->ListView2->hide();
    picker->ListView1->show();
    picker->setFixedWidth(ui::twips(6150));
    picker->Frame1->resize(ui::twips(5775), picker->Frame1->height());
    picker->txtSearch->resize(ui::twips(4695), picker->txtSearch->height());
    picker->Frame2->resize(ui::twips(5775), picker->Frame2->height());
    picker->ListView1->resize(ui::twips(5460), picker->ListView1->height());
}

void frmReportRange::cmdProcedures_Click()
{
    if (!CheckDepartmentCode())
        return;
    frmProcedures* picker = frmProcedures::open(*this, frmProcedures::Mode::Procedure);
    picker->ListView1->hide();
    picker->ListView2->show();
}

bool frmReportRange::CheckDepartmentCode()
{
    // Refuses only when both boxes are empty; either one filled is enough to go on to the
    // procedure list.
    if (txtRevenueID->text().isEmpty() && txtRevenue->text().isEmpty()) {
        ui::MsgBox(QStringLiteral("Please Choose Department Code."), ui::IconInformation, QStringLiteral("Message"));
        return false;
    }
    return true;
}

void frmReportRange::cmdClear_Click()
{
    // All four boxes go together, so no procedure is left without its department and View's item
    // code check passes.
    txtRevenueID->clear();
    txtRevenue->clear();
    txtItemCode->clear();
    txtProcedureName->clear();
}

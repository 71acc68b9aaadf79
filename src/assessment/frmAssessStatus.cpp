/*
 * Fills a grid from a stored procedure and lets the user reprint or revoke the row that is current
 * in it. The constructor builds the controls, connects their handlers and loads the first list;
 * Enter in the search box loads it again, and so does a revoke that got an answer or was declined
 * at the question. Both commands read the chosen row through column(), so the order of the
 * procedure's result columns matters here: 1 is the name, 5 the number, 7 the status, 8 hospNum
 * and 9 idNum. The status text decides what is allowed: REVOKED bars both commands, and a status
 * beginning with OR bars revoking.
 */
#include "frmAssessStatus.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "platform/db/Connection.h"
#include "platform/ui/BoxKeys.h"
#include "platform/ui/FlexGrid.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/AuditTrail.h"
#include "session/Session.h"
#include "session/UserRights.h"
#include "session/frmUserValidation.h"

namespace {

constexpr auto kList = "Hemodialysis..spKidney_AssessmentStatusNew";
constexpr auto kListAll = "Hemodialysis..spKidney_AssessmentStatus";
constexpr auto kRevoke = "Hemodialysis..spKidney_AssessRevoke";
constexpr auto kSlipReport = "Chargeslip.RPT";

const QString kRevokedRefusal = QStringLiteral("Cannot Reprint Revoked Assessments.");
const QString kProcessedRefusal =
    QStringLiteral("Can't Revoke this Assessment! It is already been PROCESSED BY the CASHIER..");

} // namespace

frmAssessStatus::frmAssessStatus(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAssessStatus"));
    setWindowTitle(QStringLiteral("Assessment Status"));
    setModal(true);
    setFixedSize(ui::twips(14400), ui::twips(7800));
    Label1 = ui::make<QLabel>(this, QStringLiteral("Label1"), 720, 120, 6000, 400);
    Label1->setText(QStringLiteral("Assessment Status     "));
    Picture1 = ui::make<QLabel>(this, QStringLiteral("Picture1"), 120, 120, 480, 480);
    auto* prompt = ui::make<QLabel>(this, QString(), 120, 720, 1600, 285);
    prompt->setText(QStringLiteral("Enter Lastname : "));
    txtEntry = ui::make<QLineEdit>(this, QStringLiteral("txtEntry"), 1760, 720, 3600, 315);
    chkShowPrevious = ui::make<QCheckBox>(this, QStringLiteral("chkShowPrevious"), 5600, 720, 3200, 315);
    chkShowPrevious->setText(QStringLiteral("&Show Previous Assessments"));
    grdTable = ui::make<ui::FlexGrid>(this, QStringLiteral("grdTable"), 120, 1140, 14160, 5400);
    grdTable->setSelectionMode(ui::flexSelectionByRow);
    lblLabel = ui::make<QLabel>(this, QStringLiteral("lblLabel"), 120, 6660, 6000, 285);
    lblLabel->setText(QStringLiteral("Double-click on the entry you want to be revoked."));
    cmdPrint = ui::make<QPushButton>(this, QStringLiteral("cmdPrint"), 9600, 7080, 1400, 495);
    cmdPrint->setText(QStringLiteral("&Print"));
    cmdRevoke = ui::make<QPushButton>(this, QStringLiteral("cmdRevoke"), 11100, 7080, 1400, 495);
    cmdRevoke->setText(QStringLiteral("&Revoke"));
    cmdClose = ui::make<QPushButton>(this, QStringLiteral("cmdClose"), 12600, 7080, 1400, 495);
    cmdClose->setText(QStringLiteral("&Close"));
    // A QDialog presses an auto-default button when Enter is typed, and in this window Enter in
    // the name box starts the search.
    for (QPushButton* b : {cmdPrint, cmdRevoke, cmdClose}) b->setAutoDefault(false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);

    ui::routeBoxKeys(
        txtEntry,
        [this](int& code, int) {
            if (code != 13) return;
            code = 0;
            LoadAssessmentStatus();
        },
        nullptr);
    connect(chkShowPrevious, &QCheckBox::clicked, this, ui::guarded(this, &frmAssessStatus::chkShowPrevious_Click));
    connect(cmdPrint, &QPushButton::clicked, this, ui::guarded(this, &frmAssessStatus::cmdPrint_Click));
    connect(cmdRevoke, &QPushButton::clicked, this, ui::guarded(this, &frmAssessStatus::cmdRevoke_Click));
    connect(cmdClose, &QPushButton::clicked, this, ui::guarded(this, &QDialog::reject));
    connect(Timer1, &QTimer::timeout, this, ui::guarded(this, &frmAssessStatus::Timer1_Timer));
    // The first list is asked for with an empty search text and the flag N, since the check box
    // starts clear.
    LoadAssessmentStatus();
    Timer1->start();
}

// Reads the grid's current row, so a value needed after the list is loaded again must be fetched
// before that.
QString frmAssessStatus::column(int col) const { return grdTable->TextMatrix(grdTable->Row(), col); }

void frmAssessStatus::LoadAssessmentStatus() {
    // The check box is read here, at the moment of the search; ticking it does not itself load the
    // list.
    const QString flag = chkShowPrevious->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
    // Read first: a search that fails leaves the list as it was.
    const auto rs = session::db().call(kList, {txtEntry->text(), flag});
    grdTable->Clear();
    grdTable->setRows(2);
    grdTable->setCols(10);
    grdTable->setFixedCols(1);
    grdTable->setFixedRows(1);
    static const int kWidths[] = {0, 3500, 3500, 0, 3600, 1250, 1000, 1500, 1000};
    for (int c = 0; c < 9; ++c) grdTable->setColWidth(c, kWidths[c]);
    // Without a record the grid keeps its heading and one blank row. The grid, Print and Revoke
    // are then disabled together, so neither command can be clicked for that blank row.
    const bool rows = rs.RecordCount() > 0;
    if (rows) grdTable->setRecordset(rs);
    for (QWidget* w : {static_cast<QWidget*>(grdTable), static_cast<QWidget*>(cmdPrint), static_cast<QWidget*>(cmdRevoke)})
        w->setEnabled(rows);
}

void frmAssessStatus::chkShowPrevious_Click() {
    if (txtEntry->text().trimmed().isEmpty())
        ui::MsgBox(QStringLiteral("Please enter a search text."), ui::IconInformation);
}

void frmAssessStatus::cmdPrint_Click() {
    const session::State& s = session::state();
    const QString number = column(5).trimmed();
    const QString idNum = column(9).trimmed();
    const QString status = column(7).trimmed();
    if (status == QLatin1String("REVOKED")) {
        ui::MsgBox(kRevokedRefusal, ui::IconInformation);
        return;
    }
    // A status such as OR123 gives the caption "OR NUMBER :OR123"; any other gives " Assessment
    // Slip :" and the assessment number. The caption is the first of the report's parameters,
    // which are passed by position.
    const QString caption = status.startsWith(QLatin1String("OR")) ? QStringLiteral("OR NUMBER :") + status
                                                                    : QStringLiteral(" Assessment Slip :") + number;
    // A reprint asks no validation: it is the signed-in employee's.
    session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), s.SignedInEmployeeCode,
                                        QStringLiteral("Re-Print Assessment Slip : ") + number);
    if (OpenReport(ReportFilePath(QString::fromLatin1(kSlipReport)),
                   {caption, number, idNum, s.RequestRevenueID, s.HospitalName, s.HospitalAddress,
                    QStringLiteral("REPRINT COPY")}))
        ShowReportViewer(false, QStringLiteral("Print ChargeSlip"), false);
}

// Goes from the cheapest test to the dearest: the status shown in the list, the question, the
// user's validation, that user's right, and last the server. The status on screen may be old, so
// the procedure's own answer settles whether the assessment was revoked.
void frmAssessStatus::cmdRevoke_Click() {
    session::State& s = session::state();
    const QString status = column(7).trimmed();
    if (status == QLatin1String("REVOKED")) {
        ui::MsgBox(kRevokedRefusal, ui::IconInformation);
        return;
    }
    if (status.startsWith(QLatin1String("OR"))) {
        ui::MsgBox(kProcessedRefusal, ui::IconWarning, QStringLiteral("Message"));
        return;
    }
    if (ui::MsgBox(QStringLiteral("Are you sure to revoke?"), ui::IconQuestion | ui::YesNo) != ui::AnswerYes) {
        LoadAssessmentStatus();
        return;
    }
    // The values are copied before the validation window opens, so the call and the audit line
    // name the same assessment, whatever the grid shows later.
    const QString name = column(1), number = column(5), hospNum = column(8);
    frmUserValidation validation(this);
    validation.exec();
    // ValidatedUserID is checked as well as the flag, because the right, the procedure call and
    // the audit line all need a user to name.
    if (!s.UserValidated || s.ValidatedUserID.isEmpty()) return;
    // The validated user's own right decides, as for revoking a registration.
    if (!session::LoadUserRights(s.ValidatedUserID.trimmed()).isRevokeRegister) {
        ui::MsgBox(QStringLiteral("Unauthorized user"), ui::IconQuestion, QStringLiteral("Information"));
        return;
    }
    QString result;
    try {
        const auto rs = session::db().call(kRevoke, {name, number, hospNum, s.ValidatedUserID.trimmed()});
        result = rs.Eof() ? QString() : rs.text("Result");
    } catch (const db::Error& e) {
        // A database error leaves without loading the list again, so the chosen row stays in view
        // for another try.
        ui::MsgBox(ui::saveRefusal(QStringLiteral("The assessment was not revoked: "), e), ui::IconCritical);
        return;
    }
    // The cashier may have taken it up, or someone revoked it, since the list was read.
    if (result == QLatin1String("P")) {
        ui::MsgBox(kProcessedRefusal, ui::IconWarning, QStringLiteral("Message"));
    } else if (result != QLatin1String("R")) {
        ui::MsgBox(kRevokedRefusal, ui::IconInformation);
    } else {
        // The audit line is written for the answer R alone, after the server has confirmed the
        // revoke; a refused revoke leaves no such line.
        ui::MsgBox(QStringLiteral("Assessment has been revoked."), ui::IconInformation);
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), s.ValidatedUserID,
                                            QStringLiteral("Cancel Assessment : ") + name + QLatin1Char(';'));
    }
    LoadAssessmentStatus();
}

void frmAssessStatus::Timer1_Timer() {
    // m_picture starts at 0, so the ticks give 2, 1, 2, 1: the filled sign first, then the hollow
    // one, changing every 500 ms.
    m_picture = m_picture == 2 ? 1 : 2;
    Picture1->setText(m_picture == 2 ? QStringLiteral("\u25C9") : QStringLiteral("\u25CE"));
}

// QDialog passes accept, reject and the title bar's close through done, so this one question
// covers them all. Any answer but OK returns before the base call, and the window stays open.
void frmAssessStatus::done(int result) {
    if (ui::MsgBox(QStringLiteral("Are you sure to close this program?"), ui::IconQuestion | ui::OkCancel,
                   QStringLiteral("OPD Registration System")) != ui::AnswerOk)
        return;
    QDialog::done(result);
}

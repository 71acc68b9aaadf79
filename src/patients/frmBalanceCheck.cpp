/*
 * Asks whether a patient with an unpaid bill may still be registered, and records the answer. The
 * constructor builds the window, wires the three buttons and reads the name and address of the
 * session's CurrentHospNum, so that number must be set before the window is constructed. Yes
 * passes through a confirmation and a user validation, then logs the allowance, sets the session's
 * two balance flags and accepts. No clears both flags and rejects. Print opens a report from the
 * same name and address and leaves the question standing.
 */
#include "frmBalanceCheck.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include "SearchSupport.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/Twips.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"
#include "session/TextHelpers.h"
#include "session/WindowSave.h"
#include "session/frmUserValidation.h"

namespace {

constexpr auto kNameAndAddress = "Patient_Data..sp_Adm_GetPatientNameAddress";
constexpr auto kSaveAdmitWithBalanceLog = "Patient_data..sp_Adm_SaveAdmitWithBalanceLogs";

} // namespace

frmBalanceCheck::frmBalanceCheck(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmBalanceCheck"));
    setWindowTitle(QStringLiteral("Unpaid Bill Detected"));
    setModal(true);
    setFixedSize(ui::twips(6975), ui::twips(3330));

    // Positions and sizes are left, top, width and height in twips, children being placed within
    // their own frame. Frame1 ends at 60 + 2145 = 2205, just above Frame2 at 2220.
    Frame1 = ui::make<QGroupBox>(this, QStringLiteral("Frame1"), 120, 60, 6735, 2145);
    Label1 = ui::make<QLabel>(Frame1, QStringLiteral("Label1"), 240, 300, 6255, 735);
    Label1->setText(
        QStringLiteral("Computer record shows that the patient has an unpaid bill, Do you wish to continue?."));
    Label1->setWordWrap(true);
    lblPatientName = ui::make<QLabel>(Frame1, QStringLiteral("lblPatientName"), 240, 1200, 6255, 615);
    QFont bold = lblPatientName->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    lblPatientName->setFont(bold);
    lblPatientName->setAlignment(Qt::AlignCenter);

    Frame2 = ui::make<QGroupBox>(this, QStringLiteral("Frame2"), 120, 2220, 6735, 975);
    // The three buttons stand 2160 apart (240, 2400, 4560), each 1935 wide, which leaves gaps of
    // 225; the last ends at 6495, 240 short of the frame's width.
    Command1 = ui::make<QPushButton>(Frame2, QStringLiteral("Command1"), 240, 300, 1935, 495);
    Command1->setText(QStringLiteral("&Yes"));
    Command2 = ui::make<QPushButton>(Frame2, QStringLiteral("Command2"), 2400, 300, 1935, 495);
    Command2->setText(QStringLiteral("&No"));
    Command3 = ui::make<QPushButton>(Frame2, QStringLiteral("Command3"), 4560, 300, 1935, 495);
    Command3->setText(QStringLiteral("&Print Balance"));
    // In a QDialog, Enter presses an auto-default button; with that off, a stray Enter does not
    // answer the question.
    for (QPushButton* b : {Command1, Command2, Command3})
        b->setAutoDefault(false);

    // The allowance is logged under a key of the window's own: a second Yes after a
    // lost answer finds the first stored and logs nothing more.
    m_save = new session::WindowSave(this, QStringLiteral("the registration with an unpaid bill"));

    connect(Command1, &QPushButton::clicked, this, ui::guarded(this, &frmBalanceCheck::Command1_Click));
    connect(Command2, &QPushButton::clicked, this, ui::guarded(this, &frmBalanceCheck::Command2_Click));
    connect(Command3, &QPushButton::clicked, this, [this] { ui::runShowingErrors([this] { Command3_Click(); }); });
    // Runs last because it writes into lblPatientName, which must exist by then.
    Form_Load();
}

void frmBalanceCheck::Form_Load() {
    const auto rs = session::db().call(kNameAndAddress, {session::state().CurrentHospNum});
    // With no row, both members stay empty: the label is blank and the report is handed an empty
    // name and address.
    if (rs.Eof())
        return;
    m_patientName = rs.text(QStringLiteral("PxName"));
    m_patientAddress = rs.text(QStringLiteral("PxAddress"));
    lblPatientName->setText(m_patientName);
}

void frmBalanceCheck::Command1_Click() {
    // Over an allowance in doubt the server is asked first: while it cannot say, nothing is asked.
    if (m_save->unknownYet())
        return;
    if (ui::MsgBox(QStringLiteral("Are you sure you want to allowed this patient to Register?"),
                   ui::YesNo + ui::IconQuestion) != ui::AnswerYes)
        return;
    {
        // The outcome is read from the session, not from exec()'s result; the block destroys the
        // dialog before the save begins.
        frmUserValidation validation(this);
        validation.exec();
    }
    session::State& s = session::state();
    if (!s.UserValidated)
        return;
    // The flags below are set only after run() has returned without a db::Error. On an error the
    // message is shown, the flags keep their values and the window stays open for another Yes or a
    // No.
    try {
        m_save->run(s.ValidatedUserID, [&s] {
            db::Connection& c = session::db();
            db::Transaction tx(c);
            // Logged under the user who has just validated, who need not be the one signed in. If
            // the call throws, the commit is not reached.
            c.call(kSaveAdmitWithBalanceLog, {s.CurrentHospNum, s.ValidatedUserID});
            tx.commit();
        });
    } catch (const db::Error& e) {
        ui::MsgBox(e.message(), ui::IconCritical);
        return;
    }
    s.HasOldBalance = true;
    s.RegisterWithBalanceAllowed = true;
    accept();
}

void frmBalanceCheck::Command2_Click() {
    // Both flags are written here as they are on Yes, so a value left from an earlier patient does
    // not carry over.
    session::State& s = session::state();
    s.HasOldBalance = false;
    s.RegisterWithBalanceAllowed = false;
    reject();
}

void frmBalanceCheck::Command3_Click() {
    const session::State& s = session::state();
    // The order is the contract with the report's parameter fields: name, address, "false",
    // hospital address, hospital number, empty text. A value moved here lands in another field.
    const QVariantList values{m_patientName, m_patientAddress, QStringLiteral("false"), s.HospitalAddress,
                              s.CurrentHospNum, QString(QLatin1String(""))};
    OpenMainFinancialReport(ReportFilePath(QStringLiteral("ConfinementBalances.rpt")), values);
    unsetCursor();
    ShowReportViewer(false, QStringLiteral("Balance Check Report"), false);
}

// The billing opener, titled: the tables read the billing database through the
// session's connection; no password is involved.
void frmBalanceCheck::OpenMainFinancialReport(const QString& reportPath, const QVariantList& values) {
    // CurrentReport is dereferenced only after the opener has reported success.
    if (!OpenReportBilling(reportPath, values))
        return;
    reporting::Report& report = *session::state().CurrentReport;
    report.SetReportTitle(session::ProperCase(session::state().HospitalName));
    for (reporting::DatabaseTable* table : report.DatabaseTables())
        LogOnReportTable(*table, QStringLiteral("Billing"));
}

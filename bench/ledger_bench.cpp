// The patient ledger on a stay of 5,000 charge lines: opening the window on
// the stay (its look-up and the window), and each statement of account read
// from the database, laid out and written to PDF as View prints it.
#include "hospitaldb/Schema.h"
#include "ledger/StatementOfAccount.h"
#include "ledger/frmLedger.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "reports/ReportHelpers.h"
#include "session/Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"
#include "HemoPaths.h"

#include "BenchDatabase.h"

#include "BenchSignIn.h"

#include <cstdio>
#include <memory>

namespace {

// Times opening the ledger window on a very long stay, and producing two kinds of statement of
// account as PDF files. main first calls signIn, which builds the database, writes a settings file
// that names it, goes through the scripted sign-in and fills the session. The window and the
// reports then work from that session state, so main gives up with exit code 1 when the sign-in
// leaves no connection.
constexpr int kLines = 5000;
constexpr auto kHospNum = "00018801";
constexpr auto kIdNum = "238801";

// Points at a local of main and must be set before signIn, which puts the database and the
// settings under it.
QTemporaryDir* g_dir = nullptr;

// The demo unit, with the senior's admission grown to 5,000 charge lines: the
// unit's lines and billing's lines of the stay.
void prepareDatabase(const QString& path) {
    // This connection is local and closes on return, before the sign-in opens the same file with
    // its own.
    auto c = bench::openNewDatabase(path);
    hospitaldb::seedDemo(*c);
    db::Transaction tx(*c);
    // The three arrays are read with the same index, so their entries must stay aligned: index 1
    // is LB, LB10, COMPLETE BLOOD COUNT.
    const char* const revenues[] = {"HD", "LB", "HD", "LB"};
    const char* const items[] = {"HD001", "LB10", "HD003", "LB20"};
    const char* const names[] = {"HEMODIALYSIS SESSION (4 HOURS)", "COMPLETE BLOOD COUNT", "DIALYZER REPROCESSING",
                                 "CREATININE"};
    const QDateTime start(QDate(2024, 4, 20), QTime(8, 0));
    for (int i = 0; i < kLines; ++i) {
        const int k = i % 4;
        const QString slip = QStringLiteral("B%1").arg(i, 7, 10, QLatin1Char('0'));
        const QDateTime at = start.addSecs(i * 60);
        const double amount = 100 + (i % 50) * 10;
        c->exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
                "Status, UserID, Description, PatientType, ChargeType, RoomID, RefNum) "
                "values (?, ?, ?, ?, 1, ?, ?, 'X', '1001', ?, 'I', 'D', '202-S', ?)",
                {kHospNum, kIdNum, items[k], amount, at, revenues[k], names[k], slip});
        // The same slip, item and amount go into billing's table, so each table gets kLines rows.
        // The values are positional, and here IdNum comes before HospNum, the reverse of the
        // insert above.
        c->exec("insert into Billing..tbBillDailyBill (IdNum, HospNum, RevenueID, RefNum, ItemID, Description, Quantity, "
                "Amount, TransDate) values (?, ?, ?, ?, ?, ?, 1, ?, ?)",
                {kIdNum, kHospNum, revenues[k], slip, items[k], names[k], amount, at});
    }
    tx.commit();
}

bool signIn() {
    const QString path = g_dir->filePath(QStringLiteral("hemodialysis.db"));
    prepareDatabase(path);
    const QString config = g_dir->filePath(QStringLiteral("config/hemodialysis"));
    QDir().mkpath(config);
    QFile ini(config + QStringLiteral("/hemodialysis.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write("[database]\nengine=sqlite\npath=" + path.toUtf8() + "\n");
    // QFile buffers what is written; closing puts the text on disk before the sign-in needs it.
    ini.close();
    // Sends the settings look-up to the file just written instead of the user's own configuration.
    // It is set before the current user is created, so it is in place whenever the settings are
    // read.
    qputenv("XDG_CONFIG_HOME", g_dir->filePath(QStringLiteral("config")).toUtf8());
    // The schema and data already exist, so a new connection only needs its procedures; those
    // registered in prepareDatabase went with that connection.
    LUMORA_User::clsCurrentUser::setDatabasePreparer(
        [](db::Connection& c, bool) { hospitaldb::registerProcedures(c.procedures()); });

    session::State& s = session::state();
    s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
    s.CurrentUser->setPasswordDeptCode(QStringLiteral("9"));
    // Starts the timer that waits for the modal dialog. It must be running before ShowMain, which
    // would otherwise wait for someone to type.
    bench::answerSignIn();
    s.CurrentUser->ShowMain();
    s.HemoConnection = s.CurrentUser->SQLConnection();
    s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
    s.HospitalName = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
    s.HospitalAddress = QStringLiteral("1200 Acacia Avenue, Riverside City");
    SetProgramFolder(QStringLiteral(HEMO_REPORTS_DIR "/.."));
    return s.HemoConnection != nullptr;
}

// The main window's panel as a picked inpatient leaves it.
struct PanelStandIn {
    QWidget main;
    // Members are initialized in the order they are declared, so main has to stay above this line,
    // which uses it as the parent. As the parent, main also deletes the field.
    QLineEdit* patInOut = new QLineEdit(&main);
    PanelStandIn() {
        main.setObjectName(QStringLiteral("frmMain"));
        patInOut->setObjectName(QStringLiteral("txtPatInOut"));
        patInOut->setText(QStringLiteral("I"));
    }
};

void BM_LedgerOpensOnTheStay(benchmark::State& state) {
    PanelStandIn panel;
    session::state().CurrentIdNum = QString::fromLatin1(kIdNum);
    for (auto _ : state) {
        // The window is built, shown and destroyed in every iteration, and all of that is timed.
        frmLedger w;
        w.show();
        // Handles the events queued by show, such as painting, so that they count in this
        // iteration.
        QCoreApplication::processEvents();
        // View being enabled is taken as the sign that the stay was found.
        if (!w.cmdView->isEnabled()) {
            state.SkipWithError("the ledger did not find the stay");
            // SkipWithError does not leave a range-based loop by itself, so the break is needed.
            break;
        }
    }
}
// With a fixed count the library does not repeat the function to find a suitable number of
// iterations.
BENCHMARK(BM_LedgerOpensOnTheStay)->Unit(benchmark::kMillisecond)->Iterations(20);

// As View prints it: the statement information, the report with its values
// (and subreports), then the pages written to PDF.
void statementToPdf(benchmark::State& state, const char* file, bool complete) {
    const QString pdf = g_dir->filePath(QStringLiteral("statement.pdf"));
    for (auto _ : state) {
        const ledger::StatementInfo info = ledger::ReadStatementInfo(QString::fromLatin1(kHospNum),
                                                                     QString::fromLatin1(kIdNum));
        const QVariantList subreport{QString::fromLatin1(kIdNum), info.AccountNum};
        bool opened = OpenReportTitled(ReportFilePath(QLatin1String(file)), QStringLiteral("BILLING"),
                                       ledger::StatementValues(QString::fromLatin1(kIdNum), info.AccountNum, info));
        // The complete statement also needs its two subreports, both given the same stay and
        // account number. The first one that fails to open ends the chain.
        if (opened && complete)
            opened = OpenReportBillingSA(QStringLiteral("HospitalBill"), subreport) &&
                     OpenReportBillingSA(QStringLiteral("MedicalFee"), subreport);
        if (!opened) {
            state.SkipWithError("the statement did not open");
            break;
        }
        // The opened report is found in the session rather than returned, so it is rendered from
        // there and then released before the next iteration opens its own.
        session::state().CurrentReport->render()->writePdf(pdf);
        session::state().CurrentReport.reset();
    }
    // The size of the file as the last iteration left it, in units of 1024 bytes: 51200 bytes show
    // as 50. It is 0 when no file was written.
    state.counters["pdf_kB"] = double(QFileInfo(pdf).size()) / 1024;
}

void BM_StatementByDepartmentToPdf(benchmark::State& state) {
    statementToPdf(state, "StatementOfAccountPatientsLedgerByDepartment.rpt", false);
}
BENCHMARK(BM_StatementByDepartmentToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CompleteStatementToPdf(benchmark::State& state) {
    statementToPdf(state, "SOACompleteDetailed.rpt", true);
}
BENCHMARK(BM_CompleteStatementToPdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    if (!signIn()) {
        std::fprintf(stderr, "the sign-in failed\n");
        return 1;
    }
    bench::stopOnMessageBox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Releases the signed-in user while the QApplication and the temporary directory still exist.
    session::reset();
    return 0;
}

// The nurse's workspace opened for an admission with 300 recorded sets of vital
// signs and 1 000 charge lines: from the opener's call until the header timer
// has filled the header (bill total, vital-sign history, profile, account and
// header). Should stay under 300 ms.
#include "hospitaldb/Schema.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "workspace/frmFinal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include "BenchDatabase.h"

#include "BenchSignIn.h"

namespace {

// Points to main's local folder; main sets it before calling prepareDatabase, which builds the
// database and the settings inside it.
QTemporaryDir* g_dir = nullptr;

void prepareDatabase() {
    const QString path = g_dir->filePath(QStringLiteral("hemodialysis.db"));
    {
        auto c = bench::openNewDatabase(path);
        hospitaldb::seedDemo(*c);
        // One transaction for all 1300 inserts, which spares a commit for each row.
        db::Transaction t(*c);
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        // One set an hour from 1 January 2024 08:00; the last, i = 299, falls on 13 January at
        // 19:00.
        for (int i = 0; i < 300; ++i)
            c->exec("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, Temperature, PulseRate, "
                    "RespiratoryRate, UserID) values ('245001', ?, '140/90 ', '36.80', '88', '20', '1001')",
                    {start.addSecs(i * 3600)});
        // One charge every ten minutes, with slips KS0000000 to KS0000999 so that no two lines
        // share a number. Together they add 1000 x 2000.25 = 2,000,250.00 to the admission's bill.
        for (int i = 0; i < 1000; ++i)
            c->exec("insert into Billing..tbBillDailyBill (IdNum, HospNum, RevenueID, RefNum, ItemID, Description, "
                    "Quantity, Amount, TransDate) values ('245001', '00012349', 'PH', ?, 'PH-EPO', 'EPOETIN ALFA', 1, "
                    "2000.25, ?)",
                    {QStringLiteral("KS%1").arg(i, 7, 10, QLatin1Char('0')), start.addSecs(i * 600)});
        t.commit();
    }
    const QString config = g_dir->filePath(QStringLiteral("config/hemodialysis"));
    QDir().mkpath(config);
    QFile ini(config + QStringLiteral("/hemodialysis.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[database]\nengine=sqlite\npath=" + path.toUtf8() + "\n");
    ini.close();
    ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    qputenv("XDG_CONFIG_HOME", g_dir->filePath(QStringLiteral("config")).toUtf8());
    // Only the procedures are registered, on the connection being prepared; the schema and rows
    // were made above, so the flag for a new database is ignored.
    LUMORA_User::clsCurrentUser::setDatabasePreparer(
        [](db::Connection& c, bool) { hospitaldb::registerProcedures(c.procedures()); });
}

void BM_HeaderFilled(benchmark::State& state) {
    session::State& s = session::state();
    s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
    s.CurrentUser->setPasswordDeptCode(QStringLiteral("9"));
    // Must precede ShowMain, which runs the sign-in these answers are for.
    bench::answerSignIn();
    s.CurrentUser->ShowMain();
    if (!s.CurrentUser->Connected()) {
        state.SkipWithError("the sign-in failed");
        return;
    }
    // The session is filled by hand from the signed-in user, since no main window is made here.
    s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
    s.HemoConnection = s.CurrentUser->SQLConnection();
    // Built once, so the loop times the opening of the workspace and not its construction.
    frmFinal w;
    for (auto _ : state) {
        s.CurrentIdNum = QStringLiteral("245001");
        s.CurrentHospNum = QStringLiteral("00012349");
        s.CurrentPatientType = QStringLiteral("I");
        // Opened without modality so that the call returns and the loop below can run the events.
        w.openForCurrentPatient(false);
        // Timer1 fires only while events are processed. The wait for its interval is therefore
        // part of the measured time.
        while (w.Timer1->isActive())
            QCoreApplication::processEvents();
        benchmark::DoNotOptimize(w.txtPatient->text());
        state.PauseTiming();
        w.Unload();
        state.ResumeTiming();
    }
    // Both counters are read before session::reset, as the bill total lives in the session state.
    state.counters["vital rows"] = w.mshflexProcessed3->Rows() - 1;
    state.counters["bill"] = s.HospitalBillTotal;
    session::reset();
}
BENCHMARK(BM_HeaderFilled)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    prepareDatabase();
    return bench::runUnattended(argc, argv);
}

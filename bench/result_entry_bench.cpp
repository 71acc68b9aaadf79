// The result-entry picker opening in entry mode over a log book of 5 000
// waiting sessions (and as many documented ones), each charged with its
// dialyzer: the window built, the waiting list read and shown. The list query
// alone beside it.
#include "dialysis/frmHemoResultEntry.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "session/Tirranel_clshemomain.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include "BenchDatabase.h"

#include <memory>

namespace {

// Measures opening the result-entry window, and its list query alone. createFixture() writes the
// sessions, pins the database clock and sets the connection and entry mode in the session state;
// that has to happen before the first picker is built, as the picker is handed nothing itself.
// kWaiting sets both the number of sessions written and the count the opened list is checked
// against.
constexpr int kWaiting = 5000;
const QDate kToday(2024, 5, 8);

std::unique_ptr<db::Connection> g_db;

void createFixture(const QString& path) {
    g_db = bench::openNewDatabase(path);
    static const char* const kLast[] = {"DELA CRUZ", "SANTOS", "REYES", "BAUTISTA", "GARCIA", "NAVARRO", "RAMOS"};
    db::Transaction tx(*g_db);
    g_db->exec("insert into Hemodialysis..tbKidneySettings (HemoPackageId, RevenueID) values ('HDPKG01', 'HD')");
    for (int i = 0; i < 2 * kWaiting; ++i) {
        // Sessions go round 1 000 patients, so session 1000 is patient 00000001 again; the test
        // below adds the master row on the first round only.
        const QString hosp = QString::number(i % 1000 + 1).rightJustified(8, QLatin1Char('0'));
        if (i < 1000)
            g_db->exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName) values (?, ?, ?)",
                       {hosp, QString::fromLatin1(kLast[i % 7]), QStringLiteral("PATIENT %1").arg(i)});
        // Two lines per session share visit and RefNum: HD001 under HD and 21001 under CS. Odd
        // sessions are marked R and even ones left waiting, 5 000 of each. Session 59 is dated 10
        // March 2024.
        for (const char* item : {"HD001", "21001"})
            g_db->exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, RevenueID, "
                       "TransDate, RoomID, Description, RecordStatus) values (?, ?, ?, ?, ?, ?, 'OPD', 'SESSION ITEM', ?)",
                       {hosp, QStringLiteral("%1B").arg(300000 + i), QStringLiteral("KS%1").arg(i), item,
                        item[0] == 'H' ? "HD" : "CS", QDateTime(kToday.addDays(-(i % 60)), QTime(7, 0)),
                        i % 2 ? "R" : ""});
    }
    tx.commit();
    // Fixed so that the age of the sessions, at most 59 days, does not depend on the day of the
    // run.
    g_db->pinClock(QDateTime(kToday, QTime(9, 0)));
    session::state().HemoConnection = g_db.get();
    session::state().ResultEntryMode = QStringLiteral("RESULTENTRY");
    session::HemoSessionObject().setDialysis(true);
}

void BM_OpenWaitingList(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        frmHemoResultEntry picker;
        picker.show();
        QCoreApplication::processEvents();
        // Read while the picker still lives, as it is destroyed at the end of each iteration.
        rows = picker.MSHKidneyPatient->Rows() - 1;
    }
    // One row per session is expected, not one per log-book line, of which the waiting sessions
    // have 10 000.
    if (rows != kWaiting) state.SkipWithError("the list does not hold every waiting entry");
}
BENCHMARK(BM_OpenWaitingList)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WaitingListQueryOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            g_db->call("Hemodialysis..spKidney_ListKidneyPatient", {QStringLiteral("1"), QString(), kToday}).RecordCount());
}
BENCHMARK(BM_WaitingListQueryOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    createFixture(dir.filePath(QStringLiteral("bench.db")));
    bench::stopOnMessageBox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    session::state().HemoConnection = nullptr;
    g_db.reset();
    return 0;
}

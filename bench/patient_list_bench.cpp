// The patient list with 100 000 active registrations: the fill (the server's
// list, then the rows into the list view; the list query alone beside it) and a
// header click's sort, by name and by admission date. The list is shown, as on a
// workstation.
#include "hospitaldb/Schema.h"
#include "patients/frmHemoPatients.h"
#include "platform/db/Connection.h"
#include "platform/ui/ListView.h"
#include "session/Session.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include <memory>

namespace {

// Measures how long the patient list takes to fill and to sort, against a SQLite file built once
// in main(). createFixture() fills the database and publishes its connection in the session state;
// then the window is created and shown, and the benchmarks share both through g_db and g_list. The
// connection must be in the session before the window loads its rows, as Load_Patient() is handed
// nothing.
constexpr int kRegistrations = 100000;

std::unique_ptr<db::Connection> g_db;
std::unique_ptr<frmHemoPatients> g_list;

void createFixture(const QString& path) {
    db::Settings s;
    s.sqlitePath = path;
    g_db = db::Connection::open(s);
    hospitaldb::createSchema(*g_db);
    hospitaldb::registerProcedures(g_db->procedures());
    static const char* const kLast[] = {"DELA CRUZ", "SANTOS", "REYES", "BAUTISTA", "GARCIA", "NAVARRO", "AQUINO",
                                        "RAMOS", "MENDOZA", "VILLANUEVA", "TAN", "LIM", "PEÑA", "O'BRIEN"};
    db::Transaction tx(*g_db);
    const QDateTime first(QDate(2020, 1, 1), QTime(7, 0));
    for (int i = 0; i < kRegistrations; ++i) {
        // Row 0 becomes hospital number 00000001 with visit 300000B, and row 99 999 becomes
        // 00100000 with visit 399999B, so the three tables match one to one.
        const QString hosp = QString::number(i + 1).rightJustified(8, QLatin1Char('0'));
        const QString visit = QStringLiteral("%1B").arg(300000 + i);
        // One admission every 997 seconds, so no two rows share a time and the last falls at the
        // end of February 2023. The qint64 keeps the product from overflowing int if the row count
        // grows past about 2.1 million.
        const QDateTime admitted = first.addSecs(qint64(i) * 997);
        g_db->exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, PWDID) "
                   "values (?, ?, ?, 'M', ?)",
                   {hosp, QString::fromUtf8(kLast[i % 14]), QStringLiteral("PATIENT %1").arg(i),
                    i % 50 == 0 ? QStringLiteral("PWD-%1").arg(i) : QString()});
        g_db->exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, BillingDate, OPDStatus) "
                   "values (?, ?, ?, ?, 'H')",
                   {visit, hosp, admitted, i % 3 == 0 ? QVariant(admitted.addDays(1)) : QVariant()});
        g_db->exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, PatientType, OpdStatus) "
                   "values (?, ?, ?, ?, 'O', '')",
                   {QString::number(i + 1), hosp, visit, admitted});
    }
    // One transaction holds all 300 000 inserts; without it SQLite would commit each on its own.
    tx.commit();
    session::state().HemoConnection = g_db.get();
}

void BM_FillPatientList(benchmark::State& state) {
    for (auto _ : state) {
        g_list->Load_Patient();
        benchmark::DoNotOptimize(g_list->ListView1->itemCount());
    }
    // Checked after the timed loop, so it adds nothing to the result and sees the last fill.
    if (g_list->ListView1->itemCount() != kRegistrations)
        state.SkipWithError("the list does not hold every registration");
}
BENCHMARK(BM_FillPatientList)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_ListQueryOnly(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(g_db->call("Hemodialysis..spHemo_LoadPatientList", {QString(), QString(), QString()})
                                     .RecordCount());
}
BENCHMARK(BM_ListQueryOnly)->Unit(benchmark::kMillisecond);

void sortBy(benchmark::State& state, int column) {
    // Loaded once, untimed. From the second click on, the sort starts from the order the click
    // before left.
    g_list->Load_Patient();
    for (auto _ : state) {
        g_list->ListView1_ColumnClick(column);
        benchmark::DoNotOptimize(g_list->ListView1->item(0).Text());
    }
}

void BM_SortByName(benchmark::State& state) { sortBy(state, 2); }
BENCHMARK(BM_SortByName)->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_SortByAdmissionDate(benchmark::State& state) { sortBy(state, 3); }
BENCHMARK(BM_SortByAdmissionDate)->Unit(benchmark::kMillisecond)->MinTime(3.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    createFixture(dir.filePath(QStringLiteral("bench.db")));
    g_list = std::make_unique<frmHemoPatients>();
    g_list->resize(1600, 900);
    g_list->show();
    QCoreApplication::processEvents();
    bench::stopOnMessageBox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The window goes before the connection, and the session's raw pointer is cleared before g_db
    // frees what it points at.
    g_list.reset();
    session::state().HemoConnection = nullptr;
    g_db.reset();
    return 0;
}

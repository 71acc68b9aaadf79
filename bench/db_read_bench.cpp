// Reading a 100 000-row result through our database layer against the same
// query through SQLite's own C API. Prints the ratio (ours / raw) at the end.
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

// Reads the same table through db::Recordset and through SQLite's C API and compares the two
// times. main sets g_dir and fills the table before any benchmark runs, and each benchmark then
// opens that file for itself. RatioReporter collects the times by benchmark name while they are
// printed, and main takes the two it needs from there.
constexpr int kRows = 100000;
// Uses the table's name as stored in the SQLite file, because BM_RawSqlite hands this text
// straight to SQLite, which does not accept the double-dot form used in createFixture.
constexpr const char* kQuery = "select Code, Name, Amount, Seen from hemodialysis__tbbench";

// Points at a local of main, so dbPath may be called only after main has set it.
QTemporaryDir* g_dir = nullptr;
QString dbPath() { return g_dir->filePath("bench.db"); }

void createFixture() {
    db::Settings s;
    s.sqlitePath = dbPath();
    auto c = db::Connection::open(s);
    c->exec("create table Hemodialysis..tbBench (Code integer primary key, Name varchar(40), Amount numeric(14,2), Seen timestamp)");
    // One transaction around all the inserts; without it SQLite would commit each row separately,
    // which is far slower.
    db::Transaction tx(*c);
    // Row 4, for example, is PATIENT NUMBER 4 with amount 5.00, seen at 08:00:04.
    for (int i = 0; i < kRows; ++i)
        c->exec("insert into Hemodialysis..tbBench (Code, Name, Amount, Seen) values (?, ?, ?, ?)",
                {i, QStringLiteral("PATIENT NUMBER %1").arg(i), i * 1.25,
                 QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(i)});
    tx.commit();
}

void BM_OurLayer(benchmark::State& state) {
    db::Settings s;
    s.sqlitePath = dbPath();
    auto c = db::Connection::open(s);
    for (auto _ : state) {
        // The query runs inside the timed loop, to match the prepare and finalize that
        // BM_RawSqlite does in each iteration.
        db::Recordset rs = c->query(kQuery);
        qint64 sum = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            // These four reads mirror those in BM_RawSqlite column by column. Change both
            // together, or the ratio no longer compares the same work. The sum keeps the reads
            // from being optimized away.
            sum += rs.Fields(0).toLongLong();
            sum += rs.Fields(1).toString().size();
            sum += qint64(rs.Fields(2).toDouble());
            sum += rs.Fields(3).toString().size();
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_OurLayer)->Unit(benchmark::kMillisecond);

void BM_RawSqlite(benchmark::State& state) {
    sqlite3* h = nullptr;
    sqlite3_open_v2(dbPath().toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, kQuery, -1, &st, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Read each value into an owned value, as any program that keeps a result must.
            sum += sqlite3_column_int64(st, 0);
            // SQLite's text pointer is valid only until the next step or finalize, and fromUtf8
            // makes the copy that outlives it.
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                     sqlite3_column_bytes(st, 1)).size();
            sum += qint64(sqlite3_column_double(st, 2));
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)),
                                     sqlite3_column_bytes(st, 3)).size();
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(h);
}
BENCHMARK(BM_RawSqlite)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // The time is per iteration in the benchmark's own unit; both benchmarks use milliseconds,
        // so their ratio needs no conversion. A name reported again replaces its earlier time.
        for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    createFixture();
    bench::stopOnMessageBox();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looking up a benchmark that did not run, as under a filter, yields 0, and then no ratio is
    // printed. Times of 30 and 20 ms print 1.50.
    const double ours = reporter.times["BM_OurLayer"], raw = reporter.times["BM_RawSqlite"];
    if (ours > 0 && raw > 0) std::printf("\nRatio our layer / raw SQLite C API: %.2f\n", ours / raw);
    benchmark::Shutdown();
    return 0;
}

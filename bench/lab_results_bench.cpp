// The laboratory tab's tabular layout of an admission with 40 tests resulted
// monthly for two years (960 results over 700 days): both queries on SQLite and
// the grid filled. Should stay under 200 ms.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "workspace/results/clsLaboratoryTabularFormat.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include "BenchDatabase.h"

namespace {

// Builds the laboratory results of one admission in a temporary SQLite file, then times reading
// them and laying them out in a grid. prepareDatabase runs once from main and keeps its connection
// open in g_conn, which the benchmark reads through and the session borrows. Only the reads and
// the layout are timed.
std::unique_ptr<db::Connection> g_conn;

void prepareDatabase(const QString& path) {
    g_conn = bench::openNewDatabase(path);
    db::Transaction t(*g_conn);
    const QDate first(2022, 6, 6);
    for (int month = 0; month < 24; ++month) {
        // Month 3 gives LB0003, the key that ties the request to its exam and test rows.
        const QString request = QStringLiteral("LB%1").arg(month, 4, 10, QLatin1Char('0'));
        // Months 0 to 23 run from 6 June 2022 to 6 May 2024, which is the span of 700 days.
        const QDateTime released(first.addMonths(month), QTime(10, 0));
        g_conn->exec("insert into Laboratory..tbLabResultRequest (RequestNum, Reference, HospNum, IdNum, RequestDate, "
                     "ResultDate) values (?, ?, '00012345', '240101B', ?, ?)",
                     {request, QStringLiteral("CS%1").arg(month), released, released});
        for (const char* exam : {"LB50", "LB10"})
            g_conn->exec("insert into Laboratory..tbLabResultExam (RequestNum, LabExamID, LabExam, SectionName) "
                         "values (?, ?, ?, ?)",
                         {request, exam, QLatin1String(exam),
                          QLatin1String(exam) == QLatin1String("LB50") ? "BLOOD CHEMISTRY" : "HEMATOLOGY"});
        // Tests 0 to 24 belong to LB50 and 25 to 39 to LB10, the two exams inserted above. Results
        // rise from 1.0 in month 0 to 3.3 in month 23, so from month 11 (2.1) they lie above the
        // normal range.
        for (int test = 0; test < 40; ++test)
            g_conn->exec("insert into Laboratory..tbLabResultTest (RequestNum, LabExamID, TestID, TestName, LineNo, "
                         "Result, NormalValue) values (?, ?, ?, ?, ?, ?, '1.0 - 2.0')",
                         {request, test < 25 ? "LB50" : "LB10", QStringLiteral("T%1").arg(test),
                          QStringLiteral("TEST %1").arg(test, 2, 10, QLatin1Char('0')), test,
                          QString::number(1 + month * 0.1, 'f', 1)});
    }
    t.commit();
    session::state().HemoConnection = g_conn.get();
}

void BM_Load_Results(benchmark::State& state) {
    // The grid and the formatter outlive the loop, so from the second iteration on Load_Results
    // works on a grid that is already filled.
    ui::FlexGrid grid;
    workspace::clsLaboratoryTabularFormat tabular;
    tabular.AdmissionNumber = QStringLiteral("240101B");
    for (auto _ : state) {
        const QList<db::Recordset> read = hospitaldb::readAll(*g_conn, tabular.ResultReads());
        // The two recordsets are passed by position, so this relies on the order in which
        // ResultReads lists its queries.
        tabular.Load_Results(grid, read[0], read[1]);
        benchmark::DoNotOptimize(grid.Rows());
    }
    state.counters["rows"] = grid.Rows();
    state.counters["columns"] = grid.Cols();
}
BENCHMARK(BM_Load_Results)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the QApplication is constructed, so it has to be set before
    // that. A platform the caller has chosen is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir dir;
    prepareDatabase(dir.filePath(QStringLiteral("hemodialysis.db")));
    bench::stopOnMessageBox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The session lets go of the connection before it is destroyed, and the connection closes
    // before dir removes the database file.
    session::state().HemoConnection = nullptr;
    g_conn.reset();
    return 0;
}

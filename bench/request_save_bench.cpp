// A 20-line supply request saved in one transaction on the demo unit: the
// request number, 20 log-book lines, 20 audit lines and the login remark. The
// save must stay under 100 ms.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "requests/RequestSave.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include "BenchDatabase.h"

namespace {

// Times requests::saveRequest() on a seeded database. The call takes no connection, so the session
// state carries it, along with the signed-in user, station and revenue code, and must be filled
// before the loop. Every iteration adds another request to the same database, so the tables grow
// as the run goes on.
void BM_SaveTwentyLineRequest(benchmark::State& state) {
    QTemporaryDir dir;
    auto c = bench::openNewDatabase(dir.filePath("bench.db"));
    hospitaldb::seedDemo(*c, QStringLiteral("bench"));
    session::reset();
    session::State& s = session::state();
    s.HemoConnection = c.get();
    s.SignedInEmployeeCode = "1001";
    s.UnitStationID = "HD";
    s.RequestRevenueID = "HD";
    s.AllowPrintRequestForm = true;

    QList<requests::Line> lines;
    for (int i = 0; i < 20; ++i)
        lines.append({QStringLiteral("2100%1").arg(i % 7 + 1), QStringLiteral("SUPPLY %1").arg(i), QString(),
                      QStringLiteral("2"), QStringLiteral("160"), QStringLiteral("for the session"), QStringLiteral("0")});
    const requests::Patient patient{"00012345", "240101B"};
    for (auto _ : state) {
        const requests::Saved saved = requests::saveRequest(requests::Kind::Supply, patient, lines, "1002");
        if (saved.lines != 20 || saved.requestNumber.isEmpty()) state.SkipWithError("the request was not saved whole");
        benchmark::DoNotOptimize(saved);
    }
    // Done before c is destroyed on return, since the session holds a raw pointer to it.
    session::reset();
}
BENCHMARK(BM_SaveTwentyLineRequest)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runUnattended(argc, argv);
}

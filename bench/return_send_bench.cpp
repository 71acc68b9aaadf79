// A 30-line send of returned medicines under one credit memo, in one
// transaction, on the demo unit. The send must stay under 100 ms. A fixed 100
// sends, so that every run reads the same pile of pending returns (each send
// leaves one more on each of the 30 slips).
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "requests/ReturnSend.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include "BenchDatabase.h"

namespace {

void BM_SendThirtyReturns(benchmark::State& state) {
    QTemporaryDir dir;
    auto c = bench::openNewDatabase(dir.filePath("bench.db"));
    hospitaldb::seedDemo(*c, QStringLiteral("bench"));
    session::reset();
    session::state().HemoConnection = c.get();

    requests::ReturnSend send;
    send.hospNum = "00012349";
    send.idNum = "245001";
    send.user = "1001";
    send.reason = "UNUSED, RETURNED TO PHARMACY";
    send.station = "HD";
    // Thirty slips that issued the stay enough tablets for every round of the benchmark.
    for (int i = 0; i < 30; ++i) {
        const QString slip = QStringLiteral("K9%1").arg(i, 5, 10, QLatin1Char('0'));
        c->exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, "
                "Amount, UserID, LocationID, InventoryType, StockCardRevenueID, PatientType) "
                "values ('00012349', '245001', '20005', ?, ?, 1000000, 1000000, 5000000, '1001', '20', 'PH', 'PH', 'I')",
                {c->now(), slip});
        send.lines.append({slip, "20005", "1000000", "2", "10.00"});
    }
    for (auto _ : state) {
        const QString memo = requests::SendReturns(*c, send);
        benchmark::DoNotOptimize(memo);
    }
    if (c->scalar("select count(*) from Inventory..tbPharmaCommunication where ItemID = '20005'").toLongLong() !=
        30 * qint64(state.iterations()))
        state.SkipWithError("not every line was sent");
}

} // namespace

BENCHMARK(BM_SendThirtyReturns)->Unit(benchmark::kMillisecond)->Iterations(100);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runUnattended(argc, argv);
}

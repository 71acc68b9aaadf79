// A report of 2 000 rows, read from the database, laid out on pages and
// written to PDF: the stock on hand report over a large stock list.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 2000;

QString reportsFolder()
{
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/../Reports");
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;

    Fixture()
    {
        db::Settings s;
        s.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
        conn = db::Connection::open(s);
        hospitaldb::createSchema(*conn);
        db::Transaction tx(*conn);
        conn->exec(QStringLiteral("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID) "
                                  "values ('CS', 'CENTRAL SUPPLY', 'Y', '21'), ('PH', 'PHARMACY', 'Y', '20')"));
        conn->exec(QStringLiteral("insert into Inventory..tbInvLocation (LocationID, LocationName, InventoryType) "
                                  "values ('21', 'CENTRAL SUPPLY', 'C'), ('20', 'PHARMACY', 'P')"));
        for (int i = 0; i < kRows; ++i) {
            const QString id = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
            conn->exec(QStringLiteral("insert into Inventory..tbInvMaster (ItemID, DrugName, Unit, Status) values (?, ?, 'PC', 0)"),
                       {id, QStringLiteral("STOCK ITEM %1, STERILE, SINGLE USE").arg(i + 1)});
            conn->exec(QStringLiteral("insert into Inventory..tbinvent (ItemID, LocationID, OnHand, UnitCost) values (?, ?, ?, ?)"),
                       {id, i % 3 == 0 ? QStringLiteral("20") : QStringLiteral("21"), 10 + i % 90, 12.5 + i % 40});
            conn->exec(QStringLiteral("insert into Inventory..tbInvStockCard (ItemID, LocationID, RefNum, Quantity, Amount) "
                                      "values (?, ?, 'K1', 2, 50)"),
                       {id, i % 3 == 0 ? QStringLiteral("20") : QStringLiteral("21")});
        }
        tx.commit();
    }
};

void BM_StockReport2000RowsToPdf(benchmark::State& state)
{
    static Fixture fixture;
    const QString pdf = fixture.dir.filePath(QStringLiteral("out.pdf"));
    auto report = reporting::Report::open(reportsFolder() + QStringLiteral("/StockCardReportSummary.rpt"), fixture.conn.get());
    report->ParameterFields()[0]->AddCurrentValue(QStringLiteral("MERIDIAN GENERAL HOSPITAL"));
    report->ParameterFields()[1]->AddCurrentValue(QStringLiteral("1200 Acacia Avenue, Riverside City"));
    int pages = 0;
    for (auto _ : state) {
        report->invalidate();   // read, lay out and write afresh each time
        const auto paged = report->render();
        paged->writePdf(pdf);
        pages = paged->pageCount();
    }
    state.counters["rows"] = kRows;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_StockReport2000RowsToPdf)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same report read and laid out on its pages, without writing the PDF.
void BM_StockReport2000RowsLayout(benchmark::State& state)
{
    static Fixture fixture;
    auto report = reporting::Report::open(reportsFolder() + QStringLiteral("/StockCardReportSummary.rpt"), fixture.conn.get());
    report->ParameterFields()[0]->AddCurrentValue(QStringLiteral("MERIDIAN GENERAL HOSPITAL"));
    report->ParameterFields()[1]->AddCurrentValue(QStringLiteral("1200 Acacia Avenue, Riverside City"));
    for (auto _ : state) {
        report->invalidate();
        benchmark::DoNotOptimize(report->render()->pageCount());
    }
}
BENCHMARK(BM_StockReport2000RowsLayout)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The stock on hand report over a large stock list (2 000 and 20 000 rows),
// read from the database, laid out on pages and written to PDF; the memory the
// laid-out report holds is reported beside the time, to see that it grows no
// faster than the rows. And the same list exported to a workbook.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"
#include "HemoPaths.h"

#include <map>
#include <memory>

namespace {

// The process's resident memory in megabytes.
double residentMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const auto m = QRegularExpression(QStringLiteral("VmRSS:\\s+(\\d+) kB")).match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024 : 0;
}

QString reportsFolder()
{
    return QStringLiteral(HEMO_REPORTS_DIR);
}

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;

    explicit Fixture(int rows)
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
        for (int i = 0; i < rows; ++i) {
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

// The fixtures live until main() ends them, before the application they draw with.
std::map<int, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> all;
    return all;
}

Fixture& fixture(int rows)
{
    auto& f = fixtures()[rows];
    if (!f)
        f = std::make_unique<Fixture>(rows);
    return *f;
}

std::shared_ptr<reporting::Report> stockReport(Fixture& f)
{
    auto report = reporting::Report::open(reportsFolder() + QStringLiteral("/StockCardReportSummary.rpt"), f.conn.get());
    report->ParameterFields()[0]->AddCurrentValue(QStringLiteral("MERIDIAN GENERAL HOSPITAL"));
    report->ParameterFields()[1]->AddCurrentValue(QStringLiteral("1200 Acacia Avenue, Riverside City"));
    return report;
}

void BM_StockReportToPdf(benchmark::State& state)
{
    const int rows = int(state.range(0));
    Fixture& f = fixture(rows);
    const QString pdf = f.dir.filePath(QStringLiteral("out.pdf"));
    auto report = stockReport(f);
    int pages = 0;
    double heldMb = 0, layoutMs = 0, pdfMs = 0;
    for (auto _ : state) {
        report->invalidate();   // read, lay out and write afresh each time
        const double before = residentMb();
        QElapsedTimer t;
        t.start();
        const auto paged = report->render();
        layoutMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        paged->writePdf(pdf);
        pdfMs += double(t.nsecsElapsed()) / 1e6;
        heldMb = std::max(heldMb, residentMb() - before);
        pages = paged->pageCount();
    }
    // Where the time goes: reading and laying out, then drawing into the PDF.
    state.counters["read+layout ms"] = layoutMs / double(state.iterations());
    state.counters["pdf ms"] = pdfMs / double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["MB"] = heldMb;
    state.counters["KB/row"] = heldMb * 1024 / rows;
}
BENCHMARK(BM_StockReportToPdf)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same report read and laid out on its pages, without writing the PDF.
void BM_StockReportLayout(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    auto report = stockReport(f);
    for (auto _ : state) {
        report->invalidate();
        benchmark::DoNotOptimize(report->render()->pageCount());
    }
}
BENCHMARK(BM_StockReportLayout)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same report of 20 000 rows exported to a workbook, as the viewer's Excel
// button writes it: the data read once, then the sheets written each time.
void BM_StockReportToSpreadsheet(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const QString xlsx = f.dir.filePath(QStringLiteral("out.xlsx"));
    auto report = stockReport(f);
    report->invalidate();
    for (auto _ : state)
        report->writeSpreadsheet(xlsx);
    state.counters["rows"] = double(state.range(0));
    state.counters["KB"] = double(QFileInfo(xlsx).size()) / 1024;
}
BENCHMARK(BM_StockReportToSpreadsheet)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::stopOnMessageBox();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fixtures().clear();
    return 0;
}

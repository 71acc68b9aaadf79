// The stock on hand report over a large stock list (2 000 and 20 000 rows),
// read from the database, laid out on pages and written to PDF; the memory the
// laid-out report holds is reported beside the time, to see that it grows no
// faster than the rows. And the same list exported to a workbook. The stock
// report and the unit's log book of 20 000 lines exported to rich text beside
// their PDF: the rich text is held to the PDF's time and memory.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"
#include "HemoPaths.h"

#include <algorithm>
#include <malloc.h>
#include <map>
#include <memory>

namespace {

double statusMb(const char* field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const auto m = QRegularExpression(QStringLiteral("%1:\\s+(\\d+) kB").arg(QLatin1String(field)))
                       .match(QString::fromLatin1(f.readAll()));
    return m.hasMatch() ? m.captured(1).toDouble() / 1024 : 0;
}

// The process's resident memory in megabytes (what the allocator holds free
// given back first, so that a benchmark after another is not credited with it).
double residentMb()
{
    malloc_trim(0);
    return statusMb("VmRSS");
}

// What the process holds beyond what it held at the mark: now, and at its
// peak since (an export's passing buffers and documents included).
struct MemoryMark {
    double before = residentMb();
    MemoryMark()
    {
        QFile f(QStringLiteral("/proc/self/clear_refs"));
        if (f.open(QIODevice::WriteOnly))
            f.write("5");   // the peak starts again from the present
    }
    double peakMb() const { return statusMb("VmHWM") - before; }
    double heldMb() const { return residentMb() - before; }
};

// With HEMO_BENCH_KEEP naming a folder, the file written is copied there under
// the given name, for a word processor or a spreadsheet program to open
// (bench/word-processor-open).
void keep(const QString& file, const QString& name)
{
    const QString folder = qEnvironmentVariable("HEMO_BENCH_KEEP");
    if (folder.isEmpty())
        return;
    const QString to = folder + QLatin1Char('/') + name;
    QFile::remove(to);
    QFile::copy(file, to);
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

// A month of the unit's log book: lines of 200 patients, a quarter of them
// charged through the stock card (some of those returned in part), some
// requests, the rest written and never charged.
struct LogBookFixture {
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;

    explicit LogBookFixture(int lines)
    {
        db::Settings s;
        s.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
        conn = db::Connection::open(s);
        hospitaldb::createSchema(*conn);
        db::Transaction tx(*conn);
        for (int p = 0; p < 200; ++p)
            conn->exec(QStringLiteral("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName) values (?, ?, ?, ?)"),
                       {QStringLiteral("%1").arg(10000 + p, 8, 10, QLatin1Char('0')), QStringLiteral("PATIENT %1").arg(p),
                        QStringLiteral("FIRST"), QStringLiteral("MIDDLE")});
        for (int i = 0; i < lines; ++i) {
            const QString hosp = QStringLiteral("%1").arg(10000 + i % 200, 8, 10, QLatin1Char('0'));
            const QString idNum = QStringLiteral("%1B").arg(i % 200);
            const QString item = QStringLiteral("%1").arg(21000 + i % 300);
            const QString ref = QStringLiteral("K%1").arg(i, 7, 10, QLatin1Char('0'));
            const QDateTime at(QDate(2026, 2, 1).addDays(i % 28), QTime(7 + i % 12, i % 60));
            const bool charged = i % 4 == 0, request = i % 7 == 3;
            conn->exec(QStringLiteral("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, ItemID, "
                                      "RevenueID, Description, Quantity, Amount, RequestNum, TransDate) "
                                      "values (?, ?, ?, ?, 'CS', ?, 2, ?, ?, ?)"),
                       {hosp, idNum, request ? QVariant() : QVariant(ref), item,
                        QStringLiteral("DIALYZER SUPPLY %1, STERILE").arg(item), 50.0 + i % 40,
                        request ? QVariant(QStringLiteral("HD%1").arg(i)) : QVariant(), at});
            if (!charged)
                continue;
            conn->exec(QStringLiteral("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, RefNum, Quantity, Amount, "
                                      "TransDate) values (?, ?, ?, ?, 2, ?, ?)"),
                       {hosp, idNum, item, ref, 50.0 + i % 40, at});
            if (i % 40 == 0)
                conn->exec(QStringLiteral("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, RefNum, Quantity, "
                                          "Amount, CreditMemoNum, TransDate) values (?, ?, ?, ?, -1, ?, ?, ?)"),
                           {hosp, idNum, item, ref, -(50.0 + i % 40) / 2, QStringLiteral("CM%1").arg(i), at.addSecs(3600)});
        }
        tx.commit();
    }
};

std::map<int, std::unique_ptr<LogBookFixture>>& logBookFixtures()
{
    static std::map<int, std::unique_ptr<LogBookFixture>> all;
    return all;
}

LogBookFixture& logBookFixture(int lines)
{
    auto& f = logBookFixtures()[lines];
    if (!f)
        f = std::make_unique<LogBookFixture>(lines);
    return *f;
}

std::shared_ptr<reporting::Report> logBook(LogBookFixture& f)
{
    auto report = reporting::Report::open(reportsFolder() + QStringLiteral("/HemoLogbook.rpt"), f.conn.get());
    const auto p = report->ParameterFields();
    p[0]->AddCurrentValue(QStringLiteral("MERIDIAN GENERAL HOSPITAL"));
    p[1]->AddCurrentValue(QStringLiteral("1200 Acacia Avenue, Riverside City"));
    p[2]->AddCurrentValue(QDate(2026, 2, 1));
    p[3]->AddCurrentValue(QDate(2026, 2, 28));
    p[4]->AddCurrentValue(QString());
    return report;
}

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
    double heldMb = 0, peakMb = 0, writePeakMb = 0, layoutMs = 0, pdfMs = 0;
    for (auto _ : state) {
        report->invalidate();   // read, lay out and write afresh each time
        const MemoryMark mark;
        QElapsedTimer t;
        t.start();
        const auto paged = report->render();
        layoutMs += double(t.nsecsElapsed()) / 1e6;
        const double renderPeakMb = mark.peakMb();
        const MemoryMark written;   // (the peak starts again here)
        t.restart();
        paged->writePdf(pdf);
        pdfMs += double(t.nsecsElapsed()) / 1e6;
        writePeakMb = std::max(writePeakMb, written.peakMb());
        peakMb = std::max({peakMb, renderPeakMb, written.before - mark.before + written.peakMb()});
        heldMb = std::max(heldMb, mark.heldMb());
        pages = paged->pageCount();
    }
    // Where the time goes: reading and laying out, then drawing into the PDF.
    state.counters["read+layout ms"] = layoutMs / double(state.iterations());
    state.counters["pdf ms"] = pdfMs / double(state.iterations());
    state.counters["rows"] = rows;
    state.counters["pages"] = pages;
    state.counters["MB"] = heldMb;
    state.counters["peak MB"] = peakMb;
    state.counters["write peak MB"] = writePeakMb;
    state.counters["KB/row"] = heldMb * 1024 / rows;
    keep(pdf, QStringLiteral("stock-%1.pdf").arg(rows));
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
    keep(xlsx, QStringLiteral("stock-%1.xlsx").arg(state.range(0)));
}
BENCHMARK(BM_StockReportToSpreadsheet)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A report read, laid out and written to a file as the viewer's export writes
// it, with the memory it took beyond what the process held before: in all, and
// in the writing alone.
template <typename Write>
void exportReport(benchmark::State& state, reporting::Report& report, Write write)
{
    double heldMb = 0, peakMb = 0, writePeakMb = 0;
    for (auto _ : state) {
        report.invalidate();
        const MemoryMark mark;
        const auto paged = report.render();
        const double renderPeakMb = mark.peakMb();
        const MemoryMark written;   // (the peak starts again here)
        write(*paged);
        writePeakMb = std::max(writePeakMb, written.peakMb());
        peakMb = std::max({peakMb, renderPeakMb, written.before - mark.before + written.peakMb()});
        heldMb = std::max(heldMb, mark.heldMb());
    }
    state.counters["rows"] = double(state.range(0));
    state.counters["MB"] = heldMb;
    state.counters["peak MB"] = peakMb;
    state.counters["write peak MB"] = writePeakMb;   // the writing alone, beyond the laid-out report
}

void BM_StockReportToRichText(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    const QString rtf = f.dir.filePath(QStringLiteral("out.rtf"));
    exportReport(state, *stockReport(f), [&](const reporting::PagedReport& p) { p.writeRichText(rtf); });
    state.counters["KB"] = double(QFileInfo(rtf).size()) / 1024;
    keep(rtf, QStringLiteral("stock-%1.rtf").arg(state.range(0)));
}
BENCHMARK(BM_StockReportToRichText)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LogBookToPdf(benchmark::State& state)
{
    LogBookFixture& f = logBookFixture(int(state.range(0)));
    const QString pdf = f.dir.filePath(QStringLiteral("out.pdf"));
    exportReport(state, *logBook(f), [&](const reporting::PagedReport& p) { p.writePdf(pdf); });
}
BENCHMARK(BM_LogBookToPdf)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LogBookToRichText(benchmark::State& state)
{
    LogBookFixture& f = logBookFixture(int(state.range(0)));
    const QString rtf = f.dir.filePath(QStringLiteral("out.rtf"));
    exportReport(state, *logBook(f), [&](const reporting::PagedReport& p) { p.writeRichText(rtf); });
    state.counters["KB"] = double(QFileInfo(rtf).size()) / 1024;
    keep(rtf, QStringLiteral("logbook-%1.rtf").arg(state.range(0)));
}
BENCHMARK(BM_LogBookToRichText)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    logBookFixtures().clear();
    return 0;
}

// The report range window's heaviest reports, read from the database, laid out
// and written to PDF: the monthly report over 50 000 charge lines (summed in
// its query) and the daily transaction report listing 5 000 lines.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"
#include "HemoPaths.h"

namespace {

// Times reports all the way from the database to a PDF file. Each benchmark builds its own Fixture
// on first use, opens a report on that connection, fills the parameter fields by position and
// hands the report to run(), which renders and writes it once per iteration. The Fixture is told
// how many lines to write and over how many days. kFirstDay ties the two sides together: the
// charge dates are counted from it, and so are the ranges the reports ask for.
const QDate kFirstDay(2026, 2, 1);

QString reportsFolder()
{
    // HEMO_REPORTS_DIR must expand to a string literal, as QStringLiteral accepts nothing else.
    return QStringLiteral(HEMO_REPORTS_DIR);
}

// A month of charge lines spread over its days: sessions, tests, doctors'
// fees and some cancellations, on 200 patients.
struct Fixture {
    // Declared before conn, so it is destroyed after it: the database is closed before its folder
    // is removed.
    QTemporaryDir dir;
    std::unique_ptr<db::Connection> conn;

    explicit Fixture(int lines, int days)
    {
        db::Settings s;
        s.sqlitePath = dir.filePath(QStringLiteral("bench.db"));
        conn = db::Connection::open(s);
        hospitaldb::createSchema(*conn);
        db::Transaction tx(*conn);
        conn->exec(QStringLiteral("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive) values "
                                  "('HD', 'HEMODIALYSIS', 'Y'), ('LB', 'LABORATORY', 'Y'), ('MD', 'PROFESSIONAL FEES', 'N')"));
        for (int p = 0; p < 200; ++p)
            conn->exec(QStringLiteral("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName) values (?, ?, ?, ?)"),
                       {QStringLiteral("%1").arg(10000 + p, 8, 10, QLatin1Char('0')), QStringLiteral("PATIENT %1").arg(p),
                        QStringLiteral("FIRST"), QStringLiteral("MIDDLE")});
        const struct { const char* revenue; const char* item; const char* description; double amount; } kItems[] = {
            {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", 3500}, {"HD", "HD003", "DIALYZER REPROCESSING", 450},
            {"LB", "LB10", "COMPLETE BLOOD COUNT", 350},           {"LB", "LB20", "CREATININE", 250},
            {"MD", "D0101", "DR. MIGUEL SANTOS", 1500},             {"MD", "D0102", "DR. CLARISSA VILLANUEVA", 1500},
        };
        // Four divides 200, so a patient keeps one type on all lines: patient 3 always gets
        // kTypes[3], C.
        const char* kTypes[] = {"I", "O", "O", "C"};
        for (int i = 0; i < lines; ++i) {
            const auto& item = kItems[i % 6];
            const bool cancelled = i % 50 == 49;
            const QString hosp = QStringLiteral("%1").arg(10000 + i % 200, 8, 10, QLatin1Char('0'));
            conn->exec(QStringLiteral("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, "
                                      "TransDate, RevenueID, Status, UserID, Description, PatientType, ChargeType, RefNum) "
                                      "values (?, ?, ?, ?, ?, ?, ?, ?, '1001', ?, ?, 'D', ?)"),
                       {hosp, QStringLiteral("%1B").arg(i % 200), QString::fromLatin1(item.item),
                        cancelled ? -item.amount : item.amount, cancelled ? -1 : 1,
                        QDateTime(kFirstDay.addDays(i % days), QTime(7 + i % 10, i % 60)), QString::fromLatin1(item.revenue),
                        cancelled ? "C" : "X", QString::fromLatin1(item.description), kTypes[i % 4],
                        QStringLiteral("C%1K").arg(i / 3)});
        }
        tx.commit();
    }
};

void run(benchmark::State& state, reporting::Report& report, const QString& pdf)
{
    int pages = 0;
    for (auto _ : state) {
        report.invalidate();   // read, lay out and write afresh each time
        const auto paged = report.render();
        paged->writePdf(pdf);
        pages = paged->pageCount();
    }
    state.counters["pages"] = pages;
}

void BM_MonthlyReport50000Lines(benchmark::State& state)
{
    // Static, so the 50 000 lines are inserted once even if the library calls this function again.
    static Fixture fixture(50000, 28);
    auto report = reporting::Report::open(reportsFolder() + QStringLiteral("/Monthly_Report.rpt"), fixture.conn.get());
    // Matched to the report's parameter fields by index alone, so the order here has to be the
    // report's own. 1 February plus 27 days ends the range on the 28th, the fixture's last day.
    const QVariantList values{QStringLiteral("MERIDIAN GENERAL HOSPITAL"), QStringLiteral("1200 Acacia Avenue, Riverside City"),
                              QStringLiteral("Hemodialysis Monthly Report"), kFirstDay, kFirstDay.addDays(27),
                              QStringLiteral("K"), QStringLiteral("ALL PATIENT")};
    for (int i = 0; i < values.size(); ++i)
        report->ParameterFields()[size_t(i)]->AddCurrentValue(values[i]);
    run(state, *report, fixture.dir.filePath(QStringLiteral("monthly.pdf")));
    state.counters["lines"] = 50000;
}
BENCHMARK(BM_MonthlyReport50000Lines)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DailyTransactionReport5000Lines(benchmark::State& state)
{
    // With one day, i % 1 is 0 and every line lands on 1 February between 07:00 and 16:59, inside
    // the range asked for below.
    static Fixture fixture(5000, 1);
    auto report = reporting::Report::open(reportsFolder() + QStringLiteral("/DailyTransactionReport.rpt"), fixture.conn.get());
    const QVariantList values{QDateTime(kFirstDay, QTime(0, 0)), QDateTime(kFirstDay, QTime(23, 59, 59)), QStringLiteral("K"),
                              QStringLiteral("1200 Acacia Avenue, Riverside City"), QStringLiteral("MERIDIAN GENERAL HOSPITAL"),
                              QStringLiteral("HEMODIALYSIS TRANSACTION REPORT")};
    for (int i = 0; i < values.size(); ++i)
        report->ParameterFields()[size_t(i)]->AddCurrentValue(values[i]);
    run(state, *report, fixture.dir.filePath(QStringLiteral("daily.pdf")));
    state.counters["lines"] = 5000;
}
BENCHMARK(BM_DailyTransactionReport5000Lines)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the application object is built, which is when Qt picks its platform
    // plugin; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench::runUnattended(argc, argv);
}

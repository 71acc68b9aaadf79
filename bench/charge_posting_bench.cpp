// A 20-line posting of every kind of line (stock, laboratory, radiology,
// pulmonary, doctor, package, discount, other services) in one transaction,
// on the demo unit; the package line's package has 10 items (five stock items,
// five services), each recorded with it. The posting must stay under 100 ms,
// in the post-charge window's mode and in the receivable mode.
#include "charging/ChargePosting.h"
#include "charging/Receivable.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include "BenchDatabase.h"

#include <memory>

namespace {

charging::ChargeLine line(const char* dept, const char* item, const char* qty, const char* price, const char* amount) {
    charging::ChargeLine l;
    l.dept = dept, l.item = item, l.description = QStringLiteral("LINE %1").arg(item), l.quantity = qty;
    l.unitPrice = price, l.amount = amount, l.stat = "N";
    return l;
}

QList<charging::ChargeLine> twentyLines() {
    return {line("CS", "21001", "1", "1350", "1350"), line("CS", "21002", "1", "520", "520"),
            line("CS", "21003", "2", "80", "160"),    line("CS", "21004", "1", "600", "600"),
            line("PH", "20001", "1", "350", "350"),   line("PH", "20002", "1", "1550", "1550"),
            line("PH", "20004", "2", "100", "200"),   line("LB", "LB10", "1", "350", "350"),
            line("LB", "LB20", "1", "250", "250"),   line("LB", "LB21", "1", "250", "250"),
            line("XR", "XR001", "1", "450", "450"),   line("XR", "XR002", "1", "1200", "1200"),
            line("PA", "PA001", "1", "900", "900"),   line("PA", "PA002", "1", "1100", "1100"),
            line("MD", "D0101", "1", "1500", "1500"), line("MD", "D0102", "1", "1000", "1000"),
            line("HD", "HD001", "1", "3500", "3500"), line("HD", "HD003", "1", "450", "450"),
            line("SM", "", "", "", "250"),            line("HDPKG01", "PK10", "1", "9000", "9000")};
}

// The demo unit with a ten-item package, on a fresh SQLite file.
std::unique_ptr<db::Connection> demoUnit(const QTemporaryDir& dir) {
    auto c = bench::openNewDatabase(dir.filePath("bench.db"));
    hospitaldb::seedDemo(*c, QStringLiteral("bench"));
    c->exec("update Inventory..tbinvent set OnHand = 1000000");
    c->exec("insert into Build_File..tbCoPackage (PackageCode, Description, GrossTotal, StationID) "
            "values ('PK10', 'TEN-ITEM PACKAGE', 9000, 15)");
    const char* kItems[][4] = {{"21001", "CS", "21", "1350"}, {"21002", "CS", "21", "520"}, {"21003", "CS", "21", "160"},
                               {"21004", "CS", "21", "600"},  {"20001", "PH", "20", "350"}, {"HD001", "HD", "", "3500"},
                               {"HD003", "HD", "", "450"},    {"LB10", "LB", "", "350"},  {"LB20", "LB", "", "250"},
                               {"XR001", "XR", "", "450"}};
    int lineNumber = 0;
    for (const auto& i : kItems)
        c->exec("insert into Build_File..tbCoPackageItem (PackageCode, LineNumber, ItemID, RevenueID, Description, "
                "Quantity, Amount, LocationID, ItemState) values ('PK10', ?, ?, ?, ?, 1, ?, ?, '1')",
                {++lineNumber, i[0], i[1], QStringLiteral("ITEM %1").arg(i[0]), QString::fromLatin1(i[3]).toDouble(), i[2]});
    session::reset();
    session::state().HemoConnection = c.get();
    session::state().HemoPackageId = "HDPKG01";
    session::state().ChargeSlipSuffixCopy = "K";
    return c;
}

void postTwentyLines(benchmark::State& state, db::Connection& c, const charging::ChargeContext& ctx) {
    const auto lines = twentyLines();
    for (auto _ : state) {
        const auto result = charging::post(ctx, lines, "1001");
        if (result.posted.size() != 20) state.SkipWithError("not every line was posted");
        if (c.scalar("select count(*) from Hemodialysis..tbKidneyPackageItemCharges where RefNum = ?", {result.slip})
                .toInt() != 5)
            state.SkipWithError("the package's items were not recorded");
        benchmark::DoNotOptimize(result);
    }
    session::reset();
}

// The demo patient's stay, as a window would hand it over.
charging::ChargeContext stay(const QString& idNum, const char* room) {
    charging::ChargeContext ctx;
    ctx.hospNum = "00012345";
    ctx.idNum = idNum;
    ctx.patientName = "DELOS REYES, MARIO";
    ctx.roomId = room;
    ctx.doctorId = "D0101";
    ctx.patientType = charging::patientTypeOf(idNum);
    return ctx;
}

void BM_PostTwentyLines(benchmark::State& state) {
    QTemporaryDir dir;
    auto c = demoUnit(dir);
    const QString visit = c->scalar("select IdNum from Patient_Data..tbOutPatient where HospNum = '00012345' "
                                    "and BillingDate is null order by AdmDate desc limit 1").toString();
    postTwentyLines(state, *c, stay(visit, "OPD"));
}
BENCHMARK(BM_PostTwentyLines)->Unit(benchmark::kMillisecond);

// The same lines as late charges to a discharged admission: the late-charges
// check inside the posting and billing's mark after it.
void BM_PostTwentyReceivableLines(benchmark::State& state) {
    QTemporaryDir dir;
    auto c = demoUnit(dir);
    charging::ChargeContext ctx = stay("246001", "202-S");
    charging::setReceivableMode(ctx);
    postTwentyLines(state, *c, ctx);
}
BENCHMARK(BM_PostTwentyReceivableLines)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runUnattended(argc, argv);
}

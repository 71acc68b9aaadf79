// A hospital's masters loaded by the admin tool's road: 50 000 stock items and 5 000
// examinations (with the departments they belong to) from their CSV files, into an
// empty ward (each run starts from tables emptied outside the timing). On SQLite, or
// on PostgreSQL when HEMO_TEST_PG is set.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"
#include "hospitaldb/ward/WardLoad.h"
#include "support/TestDb.h"

namespace {

constexpr int kItems = 50000;
constexpr int kExams = 5000;

// Returns the file's full path. The QFile closes as it leaves scope, so its buffered bytes are
// written out before the loader opens the file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    return f.fileName();
}

QList<hospitaldb::WardFile> hospitalFiles(const QTemporaryDir& dir) {
    QByteArray departments = "RevenueID,ItemName,KidneyActive\n";
    for (int d = 0; d < 20; ++d) departments += QStringLiteral("D%1,DEPARTMENT %1,Y\n").arg(d).toUtf8();
    QByteArray exams = "OtherSectionID,OtherRevenueID,OtherRevenue,Fixrate,Unrestricted,RateA,RateB,RateC,HMORateA\n";
    // The section cycles through the 20 departments written above, so no examination names a
    // missing one. For e = 1234 the row has section D14, item X1234 and rates 534.50, 534.75, 534
    // and 534, from 200 + 1234 % 900.
    for (int e = 0; e < kExams; ++e)
        exams += QStringLiteral("D%1,X%2,\"EXAMINATION %2, ROUTINE\",N,1,%3.50,%3.75,%3,%3\n")
                     .arg(e % 20)
                     .arg(e)
                     .arg(200 + e % 900)
                     .toUtf8();
    QByteArray items = "ItemID,DrugName,Description,GenericName,Classification,Unit,InventoryType,isVATExempt,Status\n";
    // Item numbers run from 100000 to 149999, and 3000 generic names are shared among them. For i
    // = 49999 the row is item 149999, GENERIC 1999, with isVATExempt 1. The quoted description
    // holds commas, so the reader's handling of quotes is timed too.
    for (int i = 0; i < kItems; ++i)
        items += QStringLiteral("%1,ITEM %1 500 MG TABLET,\"ITEM %1, 500 MG TABLET, BOX OF 100\",GENERIC %2,MEDICINE,"
                                "TAB,PH,%3,0\n")
                     .arg(100000 + i)
                     .arg(i % 3000)
                     .arg(i % 2)
                     .toUtf8();
    // Departments stand before the examinations that refer to them. The items must stay third,
    // since the benchmark checks their count by index 2.
    return {{writeFile(dir, "tbCoRevenueCode.csv", departments), *hospitaldb::wardTable("tbCoRevenueCode")},
            {writeFile(dir, "tbCoOtherRevenue.csv", exams), *hospitaldb::wardTable("tbCoOtherRevenue")},
            {writeFile(dir, "tbInvMaster.csv", items), *hospitaldb::wardTable("tbInvMaster")}};
}

void BM_LoadHospitalMasters(benchmark::State& state) {
    QTemporaryDir dir;
    // Written once, before the timing; dir has to outlive the loop because the files are read
    // again in each run.
    const auto files = hospitalFiles(dir);
    testsupport::TestDb db;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied in the reverse of the load order, examinations before their departments.
        db.exec("delete from Build_File..tbCoOtherRevenue");
        db.exec("delete from Build_File..tbCoRevenueCode");
        db.exec("delete from Inventory..tbInvMaster");
        state.ResumeTiming();
        const auto counts = hospitaldb::loadWardFiles(db.conn(), files);
        if (counts.value(2).added != kItems) state.SkipWithError("the items were not all added");
    }
}
BENCHMARK(BM_LoadHospitalMasters)
    ->Name(testsupport::TestDb::onPostgres() ? "BM_LoadHospitalMasters/PostgreSQL" : "BM_LoadHospitalMasters/SQLite")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runUnattended(argc, argv);
}

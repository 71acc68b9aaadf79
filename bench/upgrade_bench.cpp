// The upgrade of a hospital's database written by an earlier version: the
// database that version wrote through its own saves (the upgrade tests'
// fixtures), its 40 stays copied to 12,000 with all their rows, and its stock
// card filled to 1,000,000 rows with the pharmacy's own movements (rows of no
// stay, which the upgrade passes over); as the program leaves it (no planner
// statistics, /0) and with statistics gathered (/1). Timed: the upgrade to
// this version, all its steps in one transaction, with the lines it tells as it
// goes counted and the longest time it tells nothing. Goals: under 10 s on SQLite, under 60 s on
// PostgreSQL (HEMO_TEST_PG set runs it there).
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "support/TestDb.h"
#include "upgrade/EarlierDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

namespace {

constexpr int kStayCopies = 300;            // 40 stays each: 12,000
constexpr qint64 kStockRows = 1000000;
constexpr int kIdStep = 1000;               // above every id the fixture holds

// A stay's keys are its own in each copy: the copy's number follows them.
const QStringList kStayKeys = {"idnum", "refnum", "chargeslip"};
const QStringList kMemoKeys = {"creditmemo", "creditmemonum"};
const QStringList kIds = {"stockcardid", "logbookid", "chargeid", "pharmacommid", "lineid", "issueid"};

QStringList columnsOf(db::Connection& c, const QString& table) {
    QStringList out;
    const auto rs = c.query(QStringLiteral("select * from %1 where 1 = 0").arg(table));
    for (int i = 0; i < rs.FieldCount(); ++i) out << rs.FieldName(i);
    return out;
}

// Copies numbered 100 to 399 of every row of `table` (three digits, so that an
// admission's number stays all digits and a visit's fits its column).
void copyStays(db::Connection& c, const QString& table) {
    const QStringList columns = columnsOf(c, table);
    QStringList values;
    for (const QString& col : columns) {
        const QString k = col.toLower();
        if (kStayKeys.contains(k))
            values << QStringLiteral("case when coalesce(%1, '') = '' then %1 else %1 || cast(n.k as varchar(3)) end").arg(col);
        else if (kMemoKeys.contains(k))
            values << QStringLiteral("case when coalesce(%1, '') = '' then %1 else %1 || cast(n.k as varchar(3)) end").arg(col);
        else if (kIds.contains(k))
            values << QStringLiteral("%1 + n.k * %2").arg(col).arg(kIdStep);
        else
            values << col;
    }
    c.exec(QStringLiteral("insert into %1 (%2) with recursive n(k) as (select 100 union all select k + 1 from n "
                          "where k < %3) select %4 from %1 cross join n")
               .arg(table, columns.join(QStringLiteral(", ")))
               .arg(99 + kStayCopies)
               .arg(values.join(QStringLiteral(", "))));
}

// The pharmacy's own movements: copies of the stays' stock rows under slips of
// their own and no stay.
void fillStockCard(db::Connection& c) {
    const QString table = QStringLiteral("Inventory..tbInvStockCard");
    const QStringList columns = columnsOf(c, table);
    QStringList values;
    for (const QString& col : columns) {
        const QString k = col.toLower();
        if (k == QLatin1String("stockcardid"))
            values << QStringLiteral("s.%1 + n.k * 1000000").arg(col);   // past every stay's copy
        else if (k == QLatin1String("idnum") || k == QLatin1String("hospnum") || k == QLatin1String("creditmemonum") ||
            k == QLatin1String("issueid"))
            values << QStringLiteral("null");
        else if (k == QLatin1String("refnum"))
            values << QStringLiteral("'P' || cast(n.k as varchar(3)) || '-' || coalesce(s.RefNum, '')");
        else
            values << QStringLiteral("s.") + col;
    }
    const qint64 have = c.scalar(QStringLiteral("select count(*) from %1").arg(table)).toLongLong();
    const qint64 copies = (kStockRows - 1) / have;   // at least a million in all
    c.exec(QStringLiteral("insert into %1 (%2) with recursive n(k) as (select 1 union all select k + 1 from n "
                          "where k < %3) select %4 from %1 s cross join n")
               .arg(table, columns.join(QStringLiteral(", ")))
               .arg(copies)
               .arg(values.join(QStringLiteral(", "))));
}

void hospitalSize(db::Connection& c) {
    db::Transaction tx(c);
    for (const char* table : {"Patient_Data..tbPatient", "Patient_Data..tbOutPatient", "Hemodialysis..tbhemodialysisLogbook",
                              "Hemodialysis..tbKidneyCharges", "Hemodialysis..tbKidneyCancelledLines",
                              "Inventory..tbInvStockCard", "Inventory..tbPharmaCommunication"})
        copyStays(c, QString::fromLatin1(table));
    fillStockCard(c);
    tx.commit();
}

void BM_UpgradeHospitalSize(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        testsupport::TestDb db{testsupport::TestDb::Schema::None};
        upgradefixture::loadEarlierVersion(db, QStringLiteral("fff9c7a"));
        hospitalSize(db.conn());
        if (state.range(0) == 1) db.exec("analyze");
        const int before = hospitaldb::schemaVersion(db.conn());
        state.counters["stock_rows"] = db.scalar("select count(*) from Inventory..tbInvStockCard").toDouble();
        state.counters["stays"] = db.scalar("select count(*) from Patient_Data..tbOutPatient").toDouble() +
                                  db.scalar("select count(*) from Patient_Data..tbPatient").toDouble();
        // What a waiting workstation and the admin's output are told, and the longest
        // time with nothing told (a long statement; the admin tool fills it with its own word).
        QElapsedTimer clock;
        qint64 lastTold = 0, longestSilence = 0, told = 0;
        hospitaldb::UpgradeProgress progress;
        progress.report = [&](const QString&) {
            longestSilence = std::max(longestSilence, clock.elapsed() - lastTold);
            lastTold = clock.elapsed();
            ++told;
        };
        state.ResumeTiming();
        clock.start();
        const int from = hospitaldb::upgradeSchema(db.conn(), progress);
        state.PauseTiming();
        longestSilence = std::max(longestSilence, clock.elapsed() - lastTold);
        state.counters["lines_told"] = double(told);
        state.counters["longest_silence_s"] = double(longestSilence) / 1000.0;
        if (from != before || hospitaldb::schemaVersion(db.conn()) != hospitaldb::latestSchemaVersion())
            state.SkipWithError("the database was not upgraded");
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_UpgradeHospitalSize)
    ->Name(testsupport::TestDb::onPostgres() ? "BM_UpgradeHospitalSize/PostgreSQL" : "BM_UpgradeHospitalSize/SQLite")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runUnattended(argc, argv);
}

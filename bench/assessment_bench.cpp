// A 20-line cash assessment saved in one transaction on the demo unit: the
// number, every line with its audit line, and the remark. Must stay under 100 ms.
#include "assessment/AssessmentSave.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"


namespace {

// Times saveAssessment on one fixed cash assessment, against whichever engine the settings name.
// The two benchmarks only fill in db::Settings and pass them to run, which opens the connection,
// loads the demo unit when there is no schema yet, and lends the connection to the session for the
// length of the loop. The count read back after each save is part of the measured time.
assessment::Assessment twentyLines() {
    assessment::Assessment a;
    a.patientName = QStringLiteral("DELOS REYES, MARIO CRUZ");
    a.idNum = QStringLiteral("240101B");
    a.hospNum = QStringLiteral("00012345");
    a.doctorID = QStringLiteral("D0101");
    a.doctorName = QStringLiteral("DR. SANTOS, MIGUEL");
    a.remarks = QStringLiteral("Pay at the cashier before the session");
    const char* kLines[][4] = {
        {"LB", "LB10", "1", "350.00"},  {"LB", "LB20", "1", "250.00"},  {"LB", "LB21", "1", "250.00"},
        {"LB", "LB30", "1", "300.00"},  {"LB", "LB40", "1", "450.00"},  {"XR", "2001", "1", "450.00"},
        {"XR", "2002", "1", "650.00"},   {"US", "3001", "1", "1200.00"},  {"US", "3002", "1", "2500.00"},
        {"CT", "4001", "1", "6500.00"},  {"PT", "5001", "2", "1200.00"},  {"PA", "6001", "1", "350.00"},
        {"AU", "7001", "1", "800.00"},   {"HS", "8001", "1", "400.00"},   {"NU", "9001", "1", "7500.00"},
        {"HD", "HD001", "1", "3500.00"}, {"HD", "HD003", "1", "450.00"},  {"CS", "21001", "1", "1350.00"},
        {"PH", "20001", "2", "700.00"},  {"MD", "D0101", "1", "1500.00"},
    };
    // The second column serves twice, as the item and inside the description: LB10 gives "LINE
    // LB10".
    for (const auto& l : kLines)
        a.lines << assessment::AssessmentLine{l[0], l[1], QStringLiteral("LINE %1").arg(l[1]), l[2], l[3], ""};
    return a;
}

void run(benchmark::State& state, const db::Settings& settings) {
    auto c = db::Connection::open(settings);
    // Version 0 is taken to mean an empty database. A PostgreSQL database loaded by an earlier run
    // skips this branch, so it is not created or seeded twice.
    if (hospitaldb::schemaVersion(*c) == 0) {
        hospitaldb::createSchema(*c);
        hospitaldb::seedDemo(*c, QStringLiteral("bench"));
    }
    // Kept outside the branch because procedures are registered on the connection: a database that
    // was already loaded needs them too.
    hospitaldb::registerProcedures(c->procedures());
    session::reset();
    // The session gets a bare pointer while c keeps ownership, so the reset at the end of run has
    // to come before c is destroyed.
    session::state().HemoConnection = c.get();
    const auto a = twentyLines();
    for (auto _ : state) {
        const QString number = assessment::saveAssessment(a, QStringLiteral("1001"));
        // Counting by the number just returned leaves out the rows of earlier iterations. The 20
        // is the number of rows in kLines and must change with it.
        if (c->scalar("select count(*) from Billing..tbCashAssessment where RefNum = ?", {number}).toInt() != 20)
            state.SkipWithError("not every line was saved");
        benchmark::DoNotOptimize(number);
    }
    session::reset();
}

void BM_SaveTwentyLineAssessment_SQLite(benchmark::State& state) {
    // The library may call this function several times to settle the iteration count; each call
    // gets a new directory, so run creates and seeds the database again, outside the timed loop.
    QTemporaryDir dir;
    db::Settings settings;
    settings.sqlitePath = dir.filePath("bench.db");
    run(state, settings);
}
BENCHMARK(BM_SaveTwentyLineAssessment_SQLite)->Unit(benchmark::kMillisecond);

// On PostgreSQL when HEMO_BENCH_PG names a database's place (the demo unit is
// loaded into it when it is empty)
// ("host=... port=... user=... password=... dbname=..."); skipped otherwise.
void BM_SaveTwentyLineAssessment_PostgreSQL(benchmark::State& state) {
    const QString place = qEnvironmentVariable("HEMO_BENCH_PG");
    if (place.isEmpty()) {
        state.SkipWithError("HEMO_BENCH_PG is not set");
        return;
    }
    db::Settings settings;
    settings.engine = db::Engine::PostgreSQL;
    for (const QString& part : place.split(u' ', Qt::SkipEmptyParts)) {
        // The value is everything after the first '=', so "dbname=a=b" gives "a=b". The text is
        // split at spaces, so no value can contain one, and a key not listed below is ignored.
        const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
        if (key == QLatin1String("host")) settings.host = value;
        else if (key == QLatin1String("port")) settings.port = value.toInt();
        else if (key == QLatin1String("user")) settings.user = value;
        else if (key == QLatin1String("password")) settings.password = value;
        else if (key == QLatin1String("dbname")) settings.database = value;
    }
    run(state, settings);
}
BENCHMARK(BM_SaveTwentyLineAssessment_PostgreSQL)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::runUnattended(argc, argv);
}

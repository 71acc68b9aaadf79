// The master patient search on a master file of 200 000 people, through the
// procedure the search window calls, with the schema's indexes. Typical
// searches (a last name with the gender, as the window requires them) should
// take well under 100 ms each.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

namespace {

// Times the patient search procedure on a generated master table, with one benchmark for each kind
// of name a user may type. main fills the file once through createFixture; each benchmark then
// passes its terms to search, which opens its own connection, repeats the call and reports how
// many rows came back. The random generator has a fixed seed, so the people are the same in every
// run and the times can be compared.
constexpr int kPatients = 200000;
QTemporaryDir* g_dir = nullptr;

// Procedures are registered per connection, so every caller needs this step. createFixture also
// opens through here, before the tables exist, so the registration must not depend on them.
std::unique_ptr<db::Connection> open() {
    db::Settings s;
    s.sqlitePath = g_dir->filePath(QStringLiteral("bench.db"));
    auto c = db::Connection::open(s);
    hospitaldb::registerProcedures(c->procedures());
    return c;
}

// Last names made of two or three syllables, spread over the alphabet, and a few
// real ones many people share (one with an apostrophe, one with Ñ).
QString lastName(QRandomGenerator& r, int i) {
    static const char* const kSyllables[] = {"BA", "CRU", "DE", "GAR", "LI", "MA", "NA", "PA", "RE", "SAN", "TO",
                                             "VI", "YU", "ZA", "HO", "KA", "QUI", "WEN", "FA", "JO", "ES", "UL"};
    // Of the 200000 people this gives 500 DELA CRUZ, and the next two lines give 50 O'BRIEN and 50
    // PEÑA. The remainders cannot coincide, so the order of the three tests does not matter.
    if (i % 400 == 0) return QStringLiteral("DELA CRUZ");
    if (i % 4000 == 1) return QStringLiteral("O'BRIEN");
    if (i % 4000 == 2) return QString::fromUtf8("PEÑA");
    QString name;
    // bounded(2) is 0 or 1, so a name has two or three syllables. MA followed by NA gives MANA,
    // the name BM_NameAndFirstName looks for.
    const int parts = 2 + int(r.bounded(2));
    for (int p = 0; p < parts; ++p) name += QLatin1String(kSyllables[r.bounded(int(std::size(kSyllables)))]);
    return name;
}

void createFixture() {
    auto c = open();
    hospitaldb::createSchema(*c);
    QRandomGenerator r(20240510);
    static const char* const kFirst[] = {"JUAN", "MARIA", "JOSE", "ANA", "PEDRO", "ROSA", "LUIS", "ELENA", "CARLO", "LIZA"};
    db::Transaction tx(*c);
    for (int i = 0; i < kPatients; ++i) {
        // Adds 0 to 29999 days, so births run from January 1930 to February 2012. Every draw
        // advances the shared generator: adding or removing one changes all the people after it.
        const QDate born = QDate(1930, 1, 1).addDays(r.bounded(30000));
        // The hospital number is the index padded to eight digits, 42 becoming 00000042, so each
        // one is unique.
        c->exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, "
                "HouseStreet, Barangay, Town, Province) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {QString::number(i).rightJustified(8, QLatin1Char('0')), lastName(r, i),
                 QLatin1String(kFirst[r.bounded(10)]), QLatin1String(kFirst[r.bounded(10)]),
                 r.bounded(2) ? QStringLiteral("M") : QStringLiteral("F"), born, QStringLiteral("%1 Mabini Street").arg(i % 300),
                 QStringLiteral("Poblacion"), QStringLiteral("Riverside City"), QStringLiteral("Riverside")});
    }
    tx.commit();
    // Gathers the statistics SQLite's planner uses to choose between indexes. It comes after the
    // inserts so that they describe the full table.
    c->exec(QStringLiteral("analyze"));
}

void search(benchmark::State& state, const QString& last, const QString& first, const QString& sex) {
    // Opened before the loop, so neither the connection nor the registration of procedures is
    // timed.
    auto c = open();
    int rows = 0;
    for (auto _ : state) {
        const db::Recordset rs = c->call(QStringLiteral("Patient_Data..sp_Adm_MasterPatientSearch"),
                                         {last, first, QString(), sex, QString(), QString(), QStringLiteral("0"),
                                          QStringLiteral("0")});
        rows = rs.RecordCount();
        benchmark::DoNotOptimize(rows);
    }
    // Shows whether the search matched anyone; a quick time with 0 rows says little about the
    // search.
    state.counters["rows"] = rows;
}

void BM_CommonName(benchmark::State& s) { search(s, QStringLiteral("DELA CRUZ"), {}, QStringLiteral("M")); }
// The fixture stores this name as O'BRIEN, so the typed text differs from the stored one.
void BM_ApostropheTypedWithout(benchmark::State& s) { search(s, QStringLiteral("OBRIEN"), {}, QStringLiteral("F")); }
void BM_Enye(benchmark::State& s) { search(s, QString::fromUtf8("PEÑA"), {}, QStringLiteral("M")); }
void BM_NameAndFirstName(benchmark::State& s) { search(s, QStringLiteral("MANA"), QStringLiteral("JO"), QStringLiteral("F")); }
// Among the fixture's names only those starting with the syllable ZA begin with Z, about 1 in 22
// or some 9000 people of both sexes.
void BM_OneLetter(benchmark::State& s) { search(s, QStringLiteral("Z"), {}, QStringLiteral("M")); }

BENCHMARK(BM_CommonName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApostropheTypedWithout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enye)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NameAndFirstName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLetter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Must come before createFixture, since open takes the database's path from g_dir.
    g_dir = &dir;
    createFixture();
    return bench::runUnattended(argc, argv);
}

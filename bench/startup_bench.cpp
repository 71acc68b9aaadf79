// From a demo database on disk to a usable main window: sign-in (scripted),
// settings, rights, the character, the patient list loaded and the login record
// written. A second run times the patient list's reload alone.
#include "app/Startup.h"
#include "app/frmMain.h"
#include "hospitaldb/Schema.h"
#include "patients/frmHemoPatients.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/Look.h"
#include "platform/ui/ListView.h"
#include "session/Session.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BenchGuard.h"

#include "BenchProgramFolder.h"
#include "BenchSignIn.h"

#include <cstdio>
#include <memory>

namespace {

// Borrowed from main, which owns the folder as a local: it must be set before prepareFolder reads
// it, and the folder is removed when main returns.
QTemporaryDir* g_dir = nullptr;

void prepareFolder() {
    const QString path = g_dir->filePath(QStringLiteral("hemodialysis.db"));
    {
        // The inner block ends c before the settings file below points the program at the same
        // database.
        db::Settings s;
        s.sqlitePath = path;
        auto c = db::Connection::open(s);
        hospitaldb::createSchema(*c);
        hospitaldb::seedDemo(*c);
    }
    const QString config = g_dir->filePath(QStringLiteral("config/hemodialysis"));
    QDir().mkpath(config);
    QFile ini(config + QStringLiteral("/hemodialysis.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[database]\nengine=sqlite\npath=" + path.toUtf8() + "\n");
    ini.close();
    // The variable names the parent folder, so the settings are found at
    // config/hemodialysis/hemodialysis.ini under it. It has to be set before the first sign-in
    // looks for them.
    qputenv("XDG_CONFIG_HOME", g_dir->filePath(QStringLiteral("config")).toUtf8());

    bench::prepareProgramFolder(g_dir->path());
    LUMORA_User::clsCurrentUser::setDatabasePreparer(app::prepareDatabase);
}

std::unique_ptr<frmMain> startMainWindow() {
    session::reset();
    auto w = std::make_unique<frmMain>();
    // Set up before Form_Load because the sign-in runs inside that call and would otherwise wait
    // for a user.
    bench::answerSignIn();
    if (!w->Form_Load())
        return nullptr;
    w->show();
    // Delivers the events that show() has queued, so the first layout and painting count as part
    // of the start.
    QCoreApplication::processEvents();
    return w;
}

void BM_StartUpToPatientList(benchmark::State& state) {
    for (auto _ : state) {
        std::unique_ptr<frmMain> w = startMainWindow();
        if (!w) {
            state.SkipWithError("the start-up failed");
            break;
        }
        benchmark::DoNotOptimize(w->patientList()->ListView1->itemCount());
        // Teardown is not timed. The window goes before the session it works on, the same order as
        // in app::run.
        state.PauseTiming();
        w.reset();
        session::reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartUpToPatientList)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PatientListReload(benchmark::State& state) {
    // Started once, outside the loop, so the iterations time LoadPatientList on a window that is
    // already filled.
    std::unique_ptr<frmMain> w = startMainWindow();
    if (!w) {
        state.SkipWithError("the start-up failed");
        return;
    }
    for (auto _ : state) {
        w->LoadPatientList();
        benchmark::DoNotOptimize(w->patientList()->ListView1->itemCount());
    }
    w.reset();
    session::reset();
}
BENCHMARK(BM_PatientListReload)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The platform is chosen when QApplication is constructed, so this must come first; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::setApplicationInfo();
    ui::applyDesignLook();
    QTemporaryDir dir;
    g_dir = &dir;
    prepareFolder();
    return bench::runUnattended(argc, argv);
}

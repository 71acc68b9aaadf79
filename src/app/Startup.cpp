#include "Startup.h"

#include "app/frmMain.h"
#include "app/frmUpgradeWait.h"
#include "hospitaldb/Schema.h"
#include "hospitaldb/WardClock.h"
#include "hospitaldb/WardServer.h"
#include "hospitaldb/ward/UnitSwitches.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/ServerWaitDialog.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/db/KeyRoad.h"
#include "platform/db/Log.h"
#include "platform/db/ProgramDatabase.h"
#include "platform/reporting/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "session/WindowSave.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QScreen>

#include <chrono>

#include <cstdlib>
#include <memory>

namespace app {

namespace {

Q_LOGGING_CATEGORY(wardLog, "hemo.ward")

// A workstation's own database that no one can sign in to: say so, and offer the demo unit.
void offerDemoUnit(db::Connection& c) {
    const QString where = c.settings().describe();
    if (ui::MsgBox(QStringLiteral("The %1 has its tables but no unit (no hospital and no employee), so no one can "
                                  "sign in to it. Its first start may have been cut short.\n\n"
                                  "Load the demo unit into it now?").arg(where),
                   ui::IconQuestion + ui::YesNo, QStringLiteral("Sign In")) != ui::AnswerYes)
        throw db::Error(QStringLiteral("No one can sign in to the %1 until it holds a unit. Load the demo unit "
                                       "(hemodialysis-admin demo) or add the unit's employees "
                                       "(hemodialysis-admin add-user).").arg(where));
    hospitaldb::finishDemoUnit(c);
}

// A ward's server at another schema version than the program's, after any upgrade
// under way there has ended (`now`): refused, naming the admin tool's command.
void refuseOtherSchemaOnServer(db::Connection& c, int now) {
    const int latest = hospitaldb::latestSchemaVersion();
    if (now == latest)
        return;
    if (now > latest)
        throw db::Error(hospitaldb::newerDatabaseMessage(now, latest));
    if (now == 0)
        throw db::Error(hospitaldb::noSchemaOnServerMessage(c.settings()));
    throw db::Error(hospitaldb::olderSchemaOnServerMessage(c.settings(), now, latest));
}

} // namespace

void prepareDatabase(db::Connection& c, bool isNew) {
    if (isNew) {
        hospitaldb::createDemoDatabase(c);
    } else {
        // An older database is upgraded (a ward's server by its keeper); a newer one is
        // refused, by its version and this program's, before anything reads or writes it.
        // What the tables declare (the sign-in's boxes take their lengths from it) goes with the start's reads.
        c.readDeclarationsWithNextRead();
        const hospitaldb::StartReading start = hospitaldb::readAtStart(c);
        // A ward's server that does not keep its text in UTF-8 is refused before anything is written there.
        if (c.engine() == db::Engine::PostgreSQL) {
            if (const QString told = hospitaldb::notUtf8Message(c.settings(), start.encoding); !told.isEmpty())
                throw db::Error(told);
        }
        if (start.version != hospitaldb::latestSchemaVersion()) {
            // Another workstation's upgrade under way is awaited in sight, however long it takes.
            std::unique_ptr<frmUpgradeWait> wait;
            hospitaldb::UpgradeProgress progress;
            progress.waiting = [&wait](const QString& text) {
                if (!wait)
                    wait = std::make_unique<frmUpgradeWait>();
                wait->waitAWhile(text, frmUpgradeWait::pollMilliseconds());
            };
            // A wait on another's lock (the schema's, or a table's) is said in the start's window, naming whose.
            progress.interval = std::chrono::seconds(1);
            progress.lockAwaited = [](const QString& text) { LUMORA_User::ServerWaitDialog::noteWait(text); };
            const auto noted = qScopeGuard([] { LUMORA_User::ServerWaitDialog::noteWait({}); });
            // A workstation's own database is made and upgraded by the program; a ward's
            // server by its keeper's admin tool alone: the workstation waits for an upgrade
            // under way there, and says which command makes or upgrades the schema.
            if (c.engine() == db::Engine::PostgreSQL)
                refuseOtherSchemaOnServer(c, hospitaldb::awaitUpgradeUnderWay(c, progress));
            else
                hospitaldb::upgradeSchema(c, progress);
        }
        // A ward's server whose clock keeps another zone than the workstation's is said, in words.
        if (!start.timeZone.isEmpty()) {
            const QString told = hospitaldb::clockMismatchMessage(
                hospitaldb::machineTimeZone(), QDateTime::currentDateTime().offsetFromUtc(), start.timeZone,
                start.utcOffset);
            if (!told.isEmpty()) ui::MsgBox(told, ui::IconWarning, QStringLiteral("Sign In"));
        }
        // Without its hospital a workstation's own database that holds no unit at all
        // is offered the demo unit; one with employees cannot say whose unit it is, nor
        // can a ward's shared server, where the demo unit goes in only by its keeper's
        // command. (With its hospital: one question.)
        // (Read again where the schema had no version before its upgrade.)
        if (!(start.hasHospital ? *start.hasHospital : hospitaldb::hasHospital(c))) {
            const bool unit = hospitaldb::hasUnit(c);
            if (!unit && c.engine() != db::Engine::PostgreSQL)
                offerDemoUnit(c);
            else if (unit)
                throw db::Error(QStringLiteral("The %1 has its unit's employees but no hospital entered yet, so this "
                                               "workstation cannot name whose unit it is. Enter the hospital first "
                                               "(hemodialysis-admin set-hospital NAME ADDRESS).")
                                    .arg(c.settings().describe()));
            else
                throw db::Error(QStringLiteral("The %1 has no hospital entered yet, so this workstation cannot name "
                                               "whose unit it is. The ward's keeper enters the hospital and the unit's "
                                               "first employee with the admin tool (hemodialysis-admin set-hospital "
                                               "NAME ADDRESS, then add-user), or loads the demo unit there "
                                               "(hemodialysis-admin demo).")
                                    .arg(c.settings().describe()));
        }
        // What the ward still lacks (a master with no rows, a switch the unit needs left
        // unset: registration is not offered without its switches) is in the log, a line
        // each with the admin tool's command that fills it, as `hemodialysis-admin check` says.
        for (const QString& gap : hospitaldb::wardGaps(c)) qCWarning(wardLog).noquote() << gap;
    }
    // The keys of writes in doubt are kept beside the program's log. Where they
    // cannot be, no write could go (the login record's neither): said once, here.
    hospitaldb::prepareConnection(c, db::keyJournalFolder(db::logFilePath(c.settings())));
    if (!c.journalTrouble().isEmpty())
        throw db::Error(db::journalUnusableMessage(QDir::toNativeSeparators(c.journalFolder()), c.journalTrouble()));
}

void setApplicationInfo() {
    QCoreApplication::setApplicationName(QStringLiteral("hemodialysis"));
    QCoreApplication::setOrganizationName(QStringLiteral("hemodialysis"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HEMO_VERSION));
    ui::setProgramTitle(QStringLiteral("Hemodialysis"));
}

int runToTheEnd() {
    const int code = QApplication::exec();
    // A window closed over a save whose answer was lost, before the program ended or
    // as it ended: the nurse is told what became of it before the program goes.
    session::tellSavesInDoubt();
    return code;
}

int run() {
    // One journal of writes in doubt for the program's run, made and locked at its
    // first sign-in and shared by every connection it opens (an unlock's, a
    // reconnect's): a key is kept and answered there whichever connection answers it.
    const db::ProgramJournal journal;
    // And one database: an unlock or a reconnect onto another is refused in words.
    const db::ProgramDatabase database;
    LUMORA_User::clsCurrentUser::setDatabasePreparer(prepareDatabase);
    reporting::CommonDialog::keepLastFolderIn(LUMORA_User::ComponentSettings::userFile());
    int code = 0;
    {
        frmMain w;
        if (w.Form_Load()) {
            // Qt ends the program with exit() from inside the loop below when its display
            // goes away, and main() never returns: the connection is closed then by a hook
            // that runs before the statics made until now (Qt's database globals among
            // them) go. The windows are left as they are; nothing touches them any more.
            static const bool closedAtExit = std::atexit(session::releaseConnection) == 0;
            Q_UNUSED(closedAtExit);
            // Maximised; where the window manager does not maximise it, it still covers the screen's free area.
            if (const QScreen* screen = w.screen())
                w.setGeometry(screen->availableGeometry());
            w.showMaximized();
            code = runToTheEnd();
        } else {
            code = w.exitCode();
        }
    }
    // The connection closes with the session, before the application goes.
    session::reset();
    return code;
}

} // namespace app

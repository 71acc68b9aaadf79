#include "ProgramDatabase.h"

#include "Connection.h"

#include <QLoggingCategory>

#include <mutex>
#include <optional>
#include <utility>

namespace db {

namespace {

Q_LOGGING_CATEGORY(programDatabaseLog, "hemo.db.program")

// The program's database: its identity, and how the settings named it then.
struct Held {
    QString identity;
    QString describedAs;
};
std::mutex heldMutex;
std::optional<Held>* held = nullptr;

} // namespace

ProgramDatabase::ProgramDatabase() {
    const std::lock_guard lock(heldMutex);
    if (!held) held = new std::optional<Held>;
}

ProgramDatabase::~ProgramDatabase() {
    const std::lock_guard lock(heldMutex);
    delete std::exchange(held, nullptr);
}

void holdToProgramsDatabase(Connection& c) {
    {
        const std::lock_guard lock(heldMutex);
        if (!held) return;
    }
    QString identity;
    try {
        identity = c.identity();   // (a round trip on the shared server: not under the lock)
    } catch (const IdentityRefused&) {
        // Once the program runs (an unlock), in the words of a sign-in refused, never of a start.
        const std::lock_guard lock(heldMutex);
        if (held && *held) throw IdentityRefused(databaseIdentityRefusedAtSignInMessage(c.settings().user));
        throw;
    }
    const QString named = c.settings().describe();
    Held program;
    {
        const std::lock_guard lock(heldMutex);
        if (!held) return;
        if (!*held) *held = Held{identity, named};
        program = **held;
    }
    if (program.identity != identity) {
        qCWarning(programDatabaseLog).noquote() << "A sign-in reached another database than the one the program started "
                                                   "on:" << named << "(started on" << program.describedAs + ')';
        throw AnotherDatabase(anotherDatabaseMessage(named, program.describedAs));
    }
    c.keepTo(program.identity, program.describedAs);
}

} // namespace db

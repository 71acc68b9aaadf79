// Saves new treatment sheets or adds machines, one per line of output. Usage:
//   sheet_drawer <count> sqlite <file> sheet|session|machine|kill
//   sheet_drawer <count> postgres <host> <port> <user> <database> sheet|session|machine|kill
// "sheet" saves new sheets, each of a session of its own, and prints their
// numbers; "session" saves new sheets of one and the same session and prints the
// number, or "refused" when the session has its sheet already; "machine" adds
// machines and prints their codes; "kill" saves one new sheet and dies once the
// sheet is stored, before its log-book entry is marked. The PostgreSQL password comes
// from the environment (HEMO_DB_PASSWORD). Work starts when a line arrives on
// standard input, so that several can be started first and let go together.
#include "dialysis/MachineFile.h"
#include "dialysis/TreatmentSheetSave.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdlib>

namespace {

QStringList newSheet(const QString& session) {
    QStringList values;
    for (int i = 0; i < 130; ++i) values << QString();
    values[1] = QStringLiteral("00012347");
    values[2] = QStringLiteral("240103B");
    values[9] = QStringLiteral("1001");
    values[128] = session;
    values[129] = QStringLiteral("HD001");
    return values;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const char* const usage = "usage: sheet_drawer <count> sqlite <file> | postgres <host> <port> <user> <database> "
                              "sheet|session|machine|kill\n";
    if (args.size() < 5) {
        std::fputs(usage, stderr);
        return 2;
    }
    const QString mode = args.takeLast();
    const auto setUp = [&mode](db::Connection& connection) {
        session::state().HemoConnection = &connection;
        if (mode != QLatin1String("kill")) return;
        // The sheet's store returns, then the process dies inside the save's transaction.
        db::ProcedureRegistry& r = connection.procedures();
        const db::Procedure store = *r.find(QStringLiteral("Hemodialysis..spSaveHemoTreatmentSheet"));
        r.add("Hemodialysis..spSaveHemoTreatmentSheet", [store](db::Connection& c, const db::Args& a) -> db::Recordset {
            store(c, a);
            std::_Exit(9);
        });
    };
    return testsupport::runDrawer(args, usage, setUp, [&mode](db::Connection& c, int i) {
        if (mode == QLatin1String("machine")) return treatment::addMachine(c, QStringLiteral("DRAWN %1").arg(i), "1");
        if (mode == QLatin1String("session")) {
            try {
                return treatment::saveTreatmentSheet(newSheet(QStringLiteral("KS9001")));
            } catch (const db::Error& e) {
                // Only the save's own refusal; a raw error from the engine fails the drawer.
                if (!e.message().startsWith(QLatin1String("The treatment sheet of session KS9001 was already saved")))
                    throw;
                return QStringLiteral("refused");
            }
        }
        // A session of this process's own for each sheet.
        const QString session = mode == QLatin1String("sheet")
                                    ? QStringLiteral("KS9%1-%2").arg(QCoreApplication::applicationPid()).arg(i)
                                    : QStringLiteral("KS9001");
        return treatment::saveTreatmentSheet(newSheet(session));
    });
}

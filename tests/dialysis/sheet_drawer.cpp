// Saves new treatment sheets or adds machines, one per line of output. Usage:
//   sheet_drawer <count> sqlite <file> sheet|machine|kill
//   sheet_drawer <count> postgres <host> <port> <user> <database> sheet|machine|kill
// "sheet" saves new sheets and prints their numbers, "machine" adds machines and
// prints their codes, "kill" saves one new sheet and dies once the sheet is
// stored, before its log-book entry is marked. The PostgreSQL password comes
// from the environment (HEMO_DB_PASSWORD). Work starts when a line arrives on
// standard input, so that several can be started first and let go together.
#include "dialysis/MachineFile.h"
#include "dialysis/TreatmentSheetSave.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/DatabasePlace.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: sheet_drawer <count> sqlite <file> | postgres <host> <port> <user> <database> "
                         "sheet|machine|kill\n");
    return 2;
}

QStringList newSheet() {
    QStringList values;
    for (int i = 0; i < 130; ++i) values << QString();
    values[1] = QStringLiteral("00012347");
    values[2] = QStringLiteral("240103B");
    values[128] = QStringLiteral("KS9001");
    values[129] = QStringLiteral("HD001");
    return values;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.size() < 5) return usage();
    const QString mode = args.takeLast();
    bool ok = false;
    const int count = args[1].toInt(&ok);
    const std::optional<db::Settings> settings = testsupport::settingsFromPlace(args, 2);
    if (!ok || count < 1 || !settings) return usage();
    try {
        const auto connection = db::Connection::open(*settings);
        hospitaldb::registerProcedures(connection->procedures());
        session::state().HemoConnection = connection.get();
        if (mode == QLatin1String("kill")) {
            // The sheet's store returns, then the process dies inside the save's transaction.
            db::ProcedureRegistry& r = connection->procedures();
            const db::Procedure store = *r.find(QStringLiteral("Hemodialysis..spSaveHemoTreatmentSheet"));
            r.add("Hemodialysis..spSaveHemoTreatmentSheet", [store](db::Connection& c, const db::Args& a) -> db::Recordset {
                store(c, a);
                std::_Exit(9);
            });
        }
        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < count; ++i) {
            const QString out = mode == QLatin1String("machine")
                                    ? treatment::addMachine(*connection, QStringLiteral("DRAWN %1").arg(i), "1")
                                    : treatment::saveTreatmentSheet(newSheet());
            std::printf("%s\n", out.toUtf8().constData());
        }
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

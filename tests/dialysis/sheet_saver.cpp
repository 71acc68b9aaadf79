// Saves one hemodialysis sheet and is killed in the middle of the save: after
// the master file was written, while the treatment record is being stored.
// Usage:
//   sheet_saver sqlite <file>
//   sheet_saver postgres <host> <port> <user> <database>
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD).
#include "dialysis/TreatmentSheetSave.h"
#include "dialysis/clsSaveTreatmentRecord.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    db::Settings settings;
    if (args.size() == 3 && args[1] == QLatin1String("sqlite")) {
        settings.engine = db::Engine::SQLite;
        settings.sqlitePath = args[2];
    } else if (args.size() == 6 && args[1] == QLatin1String("postgres")) {
        settings.engine = db::Engine::PostgreSQL;
        settings.host = args[2];
        settings.port = args[3].toInt();
        settings.user = args[4];
        settings.database = args[5];
        settings.password = qEnvironmentVariable("HEMO_DB_PASSWORD");
    } else {
        std::fprintf(stderr, "usage: sheet_saver sqlite <file> | postgres <host> <port> <user> <database>\n");
        return 2;
    }
    try {
        const auto connection = db::Connection::open(settings);
        hospitaldb::registerProcedures(connection->procedures());
        // The record's store never returns: the process dies with the master file written.
        connection->procedures().add("Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord",
                                     [](db::Connection&, const db::Args&) -> db::Recordset { std::_Exit(9); });
        session::state().HemoConnection = connection.get();
        clsSaveTreatmentRecord record;
        record.setHospNum("00012345");
        record.setIdNum("240101B");
        record.setRequestNum("KS1001");
        record.setDialysisNumber("2002");
        record.setDryWeight("70.0");
        treatment::saveSheet(record);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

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
#include "support/DatabasePlace.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const std::optional<db::Settings> settings = testsupport::settingsFromPlace(args, 1);
    if (!settings) {
        std::fprintf(stderr, "usage: sheet_saver sqlite <file> | postgres <host> <port> <user> <database>\n");
        return 2;
    }
    try {
        const auto connection = db::Connection::open(*settings);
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

// Saves requests as the request windows save them and prints each one's number. Usage:
//   request_drawer <count> sqlite <file>
//   request_drawer <count> postgres <host> <port> <user> <database>
// Each save draws a number and writes two log-book lines and their audit lines in one transaction.
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD). The
// saving starts when a line arrives on standard input, so that several drawers
// can be started first and then let go together.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "requests/RequestSave.h"
#include "session/Session.h"
#include "support/DatabasePlace.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: request_drawer <count> sqlite <file>\n"
                         "       request_drawer <count> postgres <host> <port> <user> <database>\n");
    return 2;
}

QString saveOne() {
    const QList<requests::Line> lines{{"20001", "DRUG", "OD", "1", "10.00", "", "0"},
                                      {"20002", "DRUG", "OD", "1", "10.00", "", "0"}};
    return requests::saveRequest(requests::Kind::Pharmacy, {"00000001", "240101B"}, lines, "1001").requestNumber;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return usage();
    bool ok = false;
    const int count = args[1].toInt(&ok);
    if (!ok || count < 1) return usage();
    const std::optional<db::Settings> settings = testsupport::settingsFromPlace(args, 2);
    if (!settings) return usage();

    try {
        const auto connection = db::Connection::open(*settings);
        hospitaldb::registerProcedures(connection->procedures());
        session::State& s = session::state();
        s.HemoConnection = connection.get();
        s.RequestRevenueID = QStringLiteral("HD");
        s.UnitStationID = QStringLiteral("HD");
        s.SignedInEmployeeCode = QStringLiteral("1001");
        s.AllowPrintRequestForm = true;

        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < count; ++i) std::printf("%s\n", saveOne().toUtf8().constData());
        std::fflush(stdout);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

// Saves requests as the request windows save them and prints each one's number. Usage:
//   request_drawer <count> sqlite <file>
//   request_drawer <count> postgres <host> <port> <user> <database>
// Each save draws a number and writes two log-book lines and their audit lines in one transaction.
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD). The
// saving starts when a line arrives on standard input, so that several drawers
// can be started first and then let go together.
#include "platform/db/Connection.h"
#include "requests/RequestSave.h"
#include "session/Session.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString saveOne() {
    const QList<requests::Line> lines{{"20001", "DRUG", "OD", "1", "10.00", "", "0"},
                                      {"20002", "DRUG", "OD", "1", "10.00", "", "0"}};
    return requests::saveRequest(requests::Kind::Pharmacy, {"00000001", "240101B"}, lines, "1001").requestNumber;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const auto setUp = [](db::Connection& c) {
        session::State& s = session::state();
        s.HemoConnection = &c;
        s.RequestRevenueID = QStringLiteral("HD");
        s.UnitStationID = QStringLiteral("HD");
        s.SignedInEmployeeCode = QStringLiteral("1001");
        s.AllowPrintRequestForm = true;
    };
    return testsupport::runDrawer(app.arguments(),
                                  "usage: request_drawer <count> sqlite <file>\n"
                                  "       request_drawer <count> postgres <host> <port> <user> <database>\n",
                                  setUp, [](db::Connection&, int) { return saveOne(); });
}

// Sends returns as the return window does and prints each credit memo. Usage:
//   memo_drawer <count> sqlite <file>
//   memo_drawer <count> postgres <host> <port> <user> <database>
// Each send draws a credit memo and writes its request row in one transaction.
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD). The
// sending starts when a line arrives on standard input.
#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

QString sendOne(db::Connection& c, int n) {
    db::Transaction tx(c);
    const QString memo = hospitaldb::drawNumber(c, hospitaldb::series::creditMemo());
    c.call("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile",
           {"00012349", "245001", "PC", "20005", 30, 1, 5, QStringLiteral("K%1").arg(n), memo, "", "1001", "HD", "x"});
    tx.commit();
    return memo;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return testsupport::runDrawer(
        app.arguments(), "usage: memo_drawer <count> sqlite <file> | postgres <host> <port> <user> <database>\n", {},
        [](db::Connection& c, int i) { return sendOne(c, int(QCoreApplication::applicationPid()) * 1000 + i); });
}

// Sends returns as the return window does and prints each credit memo. Usage:
//   memo_drawer <count> sqlite <file> [return]
//   memo_drawer <count> postgres <host> <port> <user> <database> [return]
// Each send draws a credit memo and writes its request row in one transaction.
// With "return", each send is the return window's send of all 30 units of
// calcium carbonate issued to the demo stay 245001 on slip K000201, and prints
// its credit memo or "refused: " and the message. The PostgreSQL password comes
// from the environment (HEMO_DB_PASSWORD). The sending starts when a line arrives
// on standard input.
#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "requests/ReturnSend.h"
#include "session/Session.h"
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

QString returnAll(db::Connection& c) {
    requests::ReturnSend send;
    send.hospNum = QStringLiteral("00012349");
    send.idNum = QStringLiteral("245001");
    send.user = QStringLiteral("1001");
    send.reason = QStringLiteral("NOT GIVEN");
    send.station = QStringLiteral("HD");
    send.lines = {{QStringLiteral("K000201"), QStringLiteral("20005"), QStringLiteral("30"), QStringLiteral("30"),
                   QStringLiteral("150.00")}};
    try {
        return requests::SendReturns(c, send);
    } catch (const db::Error& e) {
        return QStringLiteral("refused: ") + e.message();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool returns = !args.isEmpty() && args.last() == QLatin1String("return");
    if (returns) args.removeLast();
    const auto setUp = [](db::Connection& c) { session::state().HemoConnection = &c; };
    return testsupport::runDrawer(
        args, "usage: memo_drawer <count> sqlite <file> | postgres <host> <port> <user> <database> [return]\n", setUp,
        [returns](db::Connection& c, int i) {
            return returns ? returnAll(c) : sendOne(c, int(QCoreApplication::applicationPid()) * 1000 + i);
        });
}

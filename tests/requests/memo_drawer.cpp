// Sends returns as the return window does and prints each credit memo. Usage:
//   memo_drawer <count> sqlite <file>
//   memo_drawer <count> postgres <host> <port> <user> <database>
// Each send draws a credit memo and writes its request row in one transaction.
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD). The
// sending starts when a line arrives on standard input.
#include "hospitaldb/Schema.h"
#include "platform/components/Talvex_clsDrug.h"
#include "platform/db/Connection.h"
#include "support/DatabasePlace.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QString sendOne(db::Connection& c, int n) {
    db::Transaction tx(c);
    Talvex::SlipCounters counters([&c] { return &c; });
    const QString memo = counters.DrawCreditMemo();
    c.call("STATION..sp_Nurse_Save_CreditMemo_CommunicationFile",
           {"00012349", "245001", "PC", "20005", 30, 1, 5, QStringLiteral("K%1").arg(n), memo, "", "1001", "HD", "x"});
    tx.commit();
    return memo;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int count = args.size() >= 4 ? args[1].toInt(&ok) : 0;
    const std::optional<db::Settings> settings = ok ? testsupport::settingsFromPlace(args, 2) : std::nullopt;
    if (!ok || count < 1 || !settings) {
        std::fprintf(stderr, "usage: memo_drawer <count> sqlite <file> | postgres <host> <port> <user> <database>\n");
        return 2;
    }
    try {
        const auto connection = db::Connection::open(*settings);
        hospitaldb::registerProcedures(connection->procedures());
        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < count; ++i)
            std::printf("%s\n", sendOne(*connection, int(QCoreApplication::applicationPid()) * 1000 + i).toUtf8().constData());
        std::fflush(stdout);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

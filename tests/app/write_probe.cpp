// Saves one audit line in one transaction through the program's own connection,
// every write keyed and its journal in the folder given, as the program does:
//   write_probe HOST PORT DATABASE USER JOURNAL   (the password in HEMO_PROBE_PASSWORD)
// It prints "committing" before its commit and "answered" once it is answered.
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fputs("usage: write_probe HOST PORT DATABASE USER JOURNAL\n", stderr);
        return 2;
    }
    db::Settings s;
    s.engine = db::Engine::PostgreSQL;
    s.host = args[1];
    s.port = args[2].toInt();
    s.database = args[3];
    s.user = args[4];
    s.password = qEnvironmentVariable("HEMO_PROBE_PASSWORD");
    try {
        auto c = db::Connection::open(s);
        hospitaldb::prepareConnection(*c, args[5]);
        db::Transaction tx(*c);
        c->exec("insert into Clinical_Area..tbUserLogs (Department, UserID, Remarks, TransDate) "
                "values ('HD', '1001', 'written in doubt', localtimestamp(0))");
        std::puts("committing");
        std::fflush(stdout);
        tx.commit();
        std::puts("answered");
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}

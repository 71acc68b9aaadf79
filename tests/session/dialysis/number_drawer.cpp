// Draws request numbers through the dialysis session component and prints one
// per line. Usage:
//   number_drawer <count> sqlite <file>
//   number_drawer <count> postgres <host> <port> <user> <database>
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD), never
// from the command line. The drawing starts when a line arrives on standard
// input, so that several drawers can be started first and then let go together.
#include "platform/db/Connection.h"
#include "session/Tirranel_clshemomain.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: number_drawer <count> sqlite <file>\n"
                         "       number_drawer <count> postgres <host> <port> <user> <database>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return usage();
    bool ok = false;
    const int count = args[1].toInt(&ok);
    if (!ok || count < 1) return usage();

    db::Settings settings;
    if (args[2] == QLatin1String("sqlite") && args.size() == 4) {
        settings.engine = db::Engine::SQLite;
        settings.sqlitePath = args[3];
    } else if (args[2] == QLatin1String("postgres") && args.size() == 7) {
        settings.engine = db::Engine::PostgreSQL;
        settings.host = args[3];
        settings.port = args[4].toInt();
        settings.user = args[5];
        settings.database = args[6];
        settings.password = qEnvironmentVariable("HEMO_DB_PASSWORD");
    } else {
        return usage();
    }

    try {
        const auto connection = db::Connection::open(settings);
        Tirranel::clshemomain component;
        component.setConnection(connection.get());

        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < count; ++i) {
            component.strHemoRequesNum();
            std::printf("%s\n", component.strHnumber().toUtf8().constData());
        }
        std::fflush(stdout);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

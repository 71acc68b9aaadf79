// Draws numbers and prints one draw per line. Usage:
//   number_drawer <count> sqlite <file> [registration]
//   number_drawer <count> postgres <host> <port> <user> <database> [registration]
// Without "registration" it draws request numbers through the dialysis session
// component; with it, each draw is a registration's save: a dialysis, a visit and
// a hospital number in one transaction that also stores the registration, printed
// as "<dialysis> <visit> <hospital>".
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD), never
// from the command line. The drawing starts when a line arrives on standard
// input, so that several drawers can be started first and then let go together.
#include "hospitaldb/Schema.h"
#include "patients/NumberSeries.h"
#include "platform/db/Connection.h"
#include "session/Tirranel_clshemomain.h"
#include "support/DatabasePlace.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

int usage() {
    std::fprintf(stderr, "usage: number_drawer <count> sqlite <file> [registration]\n"
                         "       number_drawer <count> postgres <host> <port> <user> <database> [registration]\n");
    return 2;
}

} // namespace

// One registration's numbers, drawn and used as a save does.
static QString drawRegistration(db::Connection& c) {
    db::Transaction tx(c);
    const QString hemoNum = QString::number(patients::GetNextHemoNum(c));
    QString visit, hospNum;
    if (!patients::GetNextOpdNumber(c, visit) || !patients::GetNewHospNum(c, hospNum))
        throw db::Error(QStringLiteral("a draw failed"));
    c.exec("insert into Patient_Data..tbMaster (HospNum, LastName) values (?, 'DRAWN')", {hospNum});
    c.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum) values (?, ?, ?)",
           {hemoNum, hospNum, visit + QLatin1Char('B')});
    tx.commit();
    return hemoNum + QLatin1Char(' ') + visit + QLatin1Char('B') + QLatin1Char(' ') + hospNum;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool registration = args.last() == QLatin1String("registration");
    if (registration)
        args.removeLast();
    if (args.size() < 4) return usage();
    bool ok = false;
    const int count = args[1].toInt(&ok);
    if (!ok || count < 1) return usage();

    const std::optional<db::Settings> settings = testsupport::settingsFromPlace(args, 2);
    if (!settings) return usage();

    try {
        const auto connection = db::Connection::open(*settings);
        hospitaldb::registerProcedures(connection->procedures());
        Tirranel::clshemomain component;
        component.setConnection(connection.get());

        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < count; ++i) {
            if (registration) {
                std::printf("%s\n", drawRegistration(*connection).toUtf8().constData());
                continue;
            }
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

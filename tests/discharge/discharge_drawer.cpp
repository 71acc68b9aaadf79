// Sends a stay's discharge order, or discharges the stay, as the discharge
// windows do, and prints what became of each try. Usage:
//   discharge_drawer <count> sqlite <file> notice|discharge
//   discharge_drawer <count> postgres <host> <port> <user> <database> notice|discharge
// The stay is the demo's visit 240103B. The PostgreSQL password comes from the
// environment (HEMO_DB_PASSWORD). The work starts when a line arrives on
// standard input, so that several drawers can be let go together.
#include "discharge/DischargePatient.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// One send of the order as the order window makes it; "sent" or the error the user would see.
QString sendNotice(db::Connection& c, int n) {
    try {
        db::Transaction tx(c);
        const QDateTime now = c.now();
        c.call("Hemodialysis..spKidney_SendDcrNotice",
               {"240103B", "NAVARRO ,JOSE PASCUAL", "1001", now, now, now, QVariant(), "CKD", "", "",
                QStringLiteral("from %1").arg(n), "S"});
        tx.commit();
        return QStringLiteral("sent");
    } catch (const db::Error& e) {
        return e.message().simplified();
    }
}

// One discharge as the discharge menu saves it: "discharged" or "refused".
QString dischargeStay(db::Connection& c, int n) {
    try {
        const discharge::DischargePatient p =
            discharge::LoadDischargePatient(QStringLiteral("00012347"), QStringLiteral("240103B"), QStringLiteral("X"));
        const QDateTime at = c.now();
        const QVariantList values{p.HospNum, p.IdNum, p.AdmissionTime, at, "1001", "1", "1", "4",
                                  QStringLiteral("from %1").arg(n), "", QVariant()};
        return discharge::saveDischarge(c, p, values, at, QStringLiteral("1001")) ? QStringLiteral("discharged")
                                                                                   : QStringLiteral("refused");
    } catch (const db::Error& e) {
        return e.message().simplified();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    const QString mode = args.size() > 1 ? args.takeLast() : QString();
    if (mode != QLatin1String("notice") && mode != QLatin1String("discharge")) args.clear();
    const int pid = int(QCoreApplication::applicationPid());
    return testsupport::runDrawer(
        args, "usage: discharge_drawer <count> sqlite <file> | postgres <host> <port> <user> <database>, then notice|discharge\n",
        [](db::Connection& c) { session::state().HemoConnection = &c; },
        [&](db::Connection& c, int i) { return mode == QLatin1String("notice") ? sendNotice(c, pid * 100 + i)
                                                                            : dischargeStay(c, pid * 100 + i); });
}

// Sends a stay's discharge order, or discharges the stay, as the discharge
// windows do, and prints what became of each try. An order is read before the
// start, as a window opened then read it; a question about another
// workstation's order is answered No. Usage:
//   discharge_drawer <count> sqlite <file> notice|discharge
//   discharge_drawer <count> postgres <host> <port> <user> <database> notice|discharge
// The stay is the demo's visit 240103B. The PostgreSQL password comes from the
// environment (HEMO_DB_PASSWORD). The work starts when a line arrives on
// standard input, so that several drawers can be let go together.
#include "discharge/DischargePatient.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// One send of the order as the order window makes it: "sent", "kept" when the
// user was told of another's order and kept it, or the error the user would see.
QString sendNotice(db::Connection& c, session::SavedRows& opened, int n) {
    try {
        const QDateTime now = c.now();
        return discharge::sendDischargeOrder(c,
                                             {"240103B", "NAVARRO ,JOSE PASCUAL", "1001", now, now, now, QVariant(),
                                              "CKD", "", "", QStringLiteral("from %1").arg(n), "S"},
                                             opened, QStringLiteral("1001"), QStringLiteral("NAVARRO ,JOSE PASCUAL"))
                   ? QStringLiteral("sent")
                   : QStringLiteral("kept");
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
        return discharge::saveDischarge(c, p, values, at, QStringLiteral("1001")) == discharge::DischargeSaved::Discharged
                   ? QStringLiteral("discharged")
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
    ui::MsgBoxScript answers;
    for (int i = 0; i < 100; ++i) answers.answer(ui::AnswerNo);
    session::SavedRows opened;
    return testsupport::runDrawer(
        args, "usage: discharge_drawer <count> sqlite <file> | postgres <host> <port> <user> <database>, then notice|discharge\n",
        [&opened](db::Connection& c) {
            session::state().HemoConnection = &c;
            opened = discharge::readDischargeOrder(c, QStringLiteral("240103B"));
        },
        [&](db::Connection& c, int i) { return mode == QLatin1String("notice") ? sendNotice(c, opened, pid * 100 + i)
                                                                            : dischargeStay(c, pid * 100 + i); });
}

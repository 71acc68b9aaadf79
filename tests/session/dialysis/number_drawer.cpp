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
#include "patients/NumberSeries.h"
#include "platform/db/Connection.h"
#include "session/Tirranel_clshemomain.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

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
    Tirranel::clshemomain component;
    return testsupport::runDrawer(
        args,
        "usage: number_drawer <count> sqlite <file> [registration]\n"
        "       number_drawer <count> postgres <host> <port> <user> <database> [registration]\n",
        [&component](db::Connection& c) { component.setConnection(&c); },
        [&](db::Connection& c, int) {
            if (registration) return drawRegistration(c);
            component.strHemoRequesNum();
            return component.strHnumber();
        });
}

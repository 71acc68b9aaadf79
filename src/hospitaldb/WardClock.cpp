#include "WardClock.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <cstdlib>

namespace hospitaldb {

namespace {

// "+08:00", "-03:30", "+00:00".
QString offsetText(int seconds) {
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

QString machineTimeZone() { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); }

void setDatabaseTimeZone(db::Connection& c, const QString& zone) {
    // A name from the server's own list, of the characters such names have: it
    // goes into the statement (a setting of the database takes no bound value).
    static const QRegularExpression nameShape(QStringLiteral("^[A-Za-z0-9_+\\-/]+$"));
    const QVariant known = c.scalar("select name from pg_timezone_names where name = ?", {zone});
    if (known.isNull() || !nameShape.match(zone).hasMatch())
        throw db::Error(QStringLiteral("The database server knows no time zone \"%1\". Name the ward's time zone as "
                                       "the time zone database names it, as Asia/Manila (--time-zone ZONE).")
                            .arg(zone));
    const QString database = c.scalar("select current_database()").toString();
    const QString quoted = QLatin1Char('"') + QString(database).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                           QLatin1Char('"');
    const bool mayAlter = c.scalar("select pg_has_role(current_user, d.datdba, 'member') or r.rolsuper "
                                   "from pg_database d, pg_roles r where d.datname = current_database() "
                                   "and r.rolname = current_user")
                              .toBool();
    if (!mayAlter)
        throw db::Error(QStringLiteral("The time zone of the database \"%1\" cannot be set by this database user: "
                                       "only the database's owner (the user that created it) or the server's "
                                       "administrator may set it.")
                            .arg(database));
    c.exec(QStringLiteral("alter database %1 set timezone = '%2'").arg(quoted, zone));
}

QString clockMismatchMessage(const QString& workstationZone, int workstationOffset, const QString& databaseZone,
                             int databaseOffset) {
    if (workstationOffset == databaseOffset) return {};
    return QStringLiteral("This workstation's clock is in the time zone %1 (UTC%2), but the ward's database keeps "
                          "its times in the time zone %3 (UTC%4): every time the program stores, prints and charges "
                          "by (after five, weekends, holidays) is the database's. If %3 is not the ward's time zone, "
                          "have the database's keeper set the ward's (hemodialysis-admin set-time-zone ZONE); if it "
                          "is, set this workstation's clock to it.")
        .arg(workstationZone, offsetText(workstationOffset), databaseZone, offsetText(databaseOffset));
}

} // namespace hospitaldb

#include "WardServer.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

QString serverEncoding(db::Connection& c) {
    return c.scalar("select current_setting('server_encoding')").toString();
}

QString notUtf8Message(const db::Settings& where, const QString& encoding) {
    if (encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
        return {};
    return QStringLiteral("The %1 keeps its text in %2, not in UTF-8: the program could not store or find every "
                          "letter of a name there, so it writes nothing to it. Make a UTF-8 database for the ward "
                          "instead (as the server's administrator: sudo -u postgres createdb -E UTF8 -T template0 "
                          "--owner=%3 NAME; where the server's own encoding is UTF8, createdb alone makes one), and "
                          "name that one.")
        .arg(where.describe(), encoding, where.user.isEmpty() ? QStringLiteral("USER") : where.user);
}

void requireUtf8(db::Connection& c) {
    if (c.engine() != db::Engine::PostgreSQL)
        return;
    const QString told = notUtf8Message(c.settings(), serverEncoding(c));
    if (!told.isEmpty())
        throw db::Error(told);
}

QString noSchemaOnServerMessage(const db::Settings& where) {
    return QStringLiteral("The %1 has none of the program's tables yet, and a workstation does not make them: the "
                          "ward's keeper makes them with the admin tool (hemodialysis-admin init), then enters the "
                          "hospital and the unit's first employee (set-hospital, add-user). Nothing was changed.")
        .arg(where.describe());
}

QString olderSchemaOnServerMessage(const db::Settings& where, int have, int latest) {
    return QStringLiteral("The %1 has schema version %2, and this program works on version %3. A workstation does "
                          "not upgrade a ward's database: the ward's keeper upgrades it with the admin tool of this "
                          "version (hemodialysis-admin upgrade), then the program starts. Nothing was changed.")
        .arg(where.describe())
        .arg(have)
        .arg(latest);
}

} // namespace hospitaldb

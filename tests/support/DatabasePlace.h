#pragma once
#include <QProcessEnvironment>
#include <QStringList>

#include <optional>

#include "platform/db/Connection.h"

// How the tests hand their database to a helper program they start.
namespace testsupport {

/// The database's place as a helper program's arguments: "sqlite <file>" or
/// "postgres <host> <port> <user> <database>". The PostgreSQL password goes into
/// the environment given (HEMO_DB_PASSWORD), never onto the command line.
inline QStringList placeArguments(const db::Settings& s, QProcessEnvironment& env) {
    if (s.engine == db::Engine::SQLite) return {QStringLiteral("sqlite"), s.sqlitePath};
    env.insert(QStringLiteral("HEMO_DB_PASSWORD"), s.password);
    return {QStringLiteral("postgres"), s.host, QString::number(s.port), s.user, s.database};
}

/// The settings a helper program reads back from those arguments, which are the
/// last ones from position from on; nothing when they do not fit.
inline std::optional<db::Settings> settingsFromPlace(const QStringList& args, int from) {
    db::Settings settings;
    const qsizetype n = args.size() - from;
    if (n == 2 && args[from] == QLatin1String("sqlite")) {
        settings.engine = db::Engine::SQLite;
        settings.sqlitePath = args[from + 1];
        return settings;
    }
    if (n == 5 && args[from] == QLatin1String("postgres")) {
        settings.engine = db::Engine::PostgreSQL;
        settings.host = args[from + 1];
        settings.port = args[from + 2].toInt();
        settings.user = args[from + 3];
        settings.database = args[from + 4];
        settings.password = qEnvironmentVariable("HEMO_DB_PASSWORD");
        return settings;
    }
    return std::nullopt;
}

} // namespace testsupport

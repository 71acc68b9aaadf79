#pragma once
// The frame of a drawer: a helper program that the concurrency tests start
// several times at once, each drawing numbers through the program's own code.
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "support/DatabasePlace.h"

namespace testsupport {

/// Runs a drawer on its arguments "<program> <count> <place…>" (the program's
/// own trailing words already taken off): opens the database with its
/// procedures, runs setUp, says "ready" on standard error, waits for one line on
/// standard input (so several can be started first and let go together), then prints what each of the count
/// draws gives, one line each. Arguments that do not fit print the usage and
/// give 2; a database error goes to standard error and gives 1.
inline int runDrawer(const QStringList& args, const char* usage, const std::function<void(db::Connection&)>& setUp,
                     const std::function<QString(db::Connection&, int)>& drawOne) {
    bool ok = false;
    const int count = args.size() >= 4 ? args[1].toInt(&ok) : 0;
    const std::optional<db::Settings> settings = ok && count >= 1 ? settingsFromPlace(args, 2) : std::nullopt;
    if (!settings) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    try {
        const auto connection = db::Connection::open(*settings);
        hospitaldb::prepareConnection(*connection);
        if (setUp) setUp(*connection);
        // Ready: the starter lets every drawer go only once all have set up.
        std::fprintf(stderr, "ready\n");
        std::fflush(stderr);
        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < count; ++i) std::printf("%s\n", drawOne(*connection, i).toUtf8().constData());
        std::fflush(stdout);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

} // namespace testsupport

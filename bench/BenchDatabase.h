#pragma once
// A benchmark's own SQLite database: created with the schema, its procedures
// registered on the connection.
#include <QString>

#include <memory>

#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"

namespace bench {

inline std::unique_ptr<db::Connection> openNewDatabase(const QString& path) {
    db::Settings settings;
    settings.sqlitePath = path;
    auto c = db::Connection::open(settings);
    hospitaldb::createSchema(*c);
    hospitaldb::prepareConnection(*c);
    return c;
}

} // namespace bench

#pragma once
#include <QString>

namespace db {
class Connection;
struct Settings;
}

namespace hospitaldb {

/// A ward's database on the shared server, as the program may work on it: its text
/// kept in UTF-8 (a name's every letter stored, and found with or without its
/// marks), and its schema made and upgraded by the admin tool alone.

/// The database's encoding as the server names it ("UTF8", "LATIN1", "SQL_ASCII").
QString serverEncoding(db::Connection& c);
/// What the keeper reads of a database whose encoding (as the server names it) is
/// not UTF8: the encoding, that nothing was written there, and how to make a UTF-8
/// one. Empty for UTF8.
QString notUtf8Message(const db::Settings& where, const QString& encoding);
/// Refuses, before anything is written, a server database that does not keep its
/// text in UTF-8 (notUtf8Message); an embedded database always does.
void requireUtf8(db::Connection& c);

/// What a workstation says of a ward's server database without the program's
/// tables: the admin tool makes them (init).
QString noSchemaOnServerMessage(const db::Settings& where);
/// ... and of one at an older schema version than the program's: the admin tool
/// upgrades it (upgrade).
QString olderSchemaOnServerMessage(const db::Settings& where, int have, int latest);

} // namespace hospitaldb

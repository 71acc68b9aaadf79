#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>

namespace LUMORA_User {

/// The current-user component's settings file (INI, readable by its owner only
/// when it holds a password):
///   [database]  engine=sqlite|postgresql, path, host, port, name, user, password,
///               sslmode, sslrootcert (libpq's meanings; the file from the settings' folder)
///   [security]  AccessCodeKey
/// Each value is what follows "key=" as typed, the blanks around it aside, or exactly
/// what double quotes around it hold (a password with blanks at its ends). Sections,
/// keys and the values of engine and sslmode are written exactly so; comments (";",
/// "#") and blank lines aside, a file that exists is read whole and has one meaning:
/// a line the program does not know, a section or key given twice, a value its key
/// cannot take (empty; blanks at its ends or a comment after it, but for a secret's;
/// a blank, comma, semicolon or "=" in a host, port, name, user or sslmode),
/// bytes that are not UTF-8, a [database] section that names no engine or gives the
/// other engine's keys: each is refused, never passed over.
/// Without a file at the default place, the embedded SQLite database is used; so it
/// is with a file that has no [database] section (empty, comments, [security] only).
/// Only "there is none" is no file: one the system cannot reach (a link to nothing,
/// a folder this user may not enter) is refused, naming the path and the cause.
struct ComponentSettings {
    db::Settings database;
    QString accessCodeKey;
    QString file;                  ///< the file read; empty when none was found
    bool embeddedDefault = false;  ///< no file: the embedded database at its default place
    /// What the start's log says of the file's meaning: a file without a [database]
    /// section keeps the embedded database. Empty otherwise.
    QString note;

    /// Reads the file (the default place when empty). Throws db::Error with a
    /// message for the user when the file is missing (when named), cannot be reached, unreadable
    /// or invalid (naming the line's number and its key, never a value),
    /// or holds a password that others can read.
    static ComponentSettings load(const QString& file = {});

    /// ~/.config/hemodialysis/hemodialysis.ini on Linux: the application
    /// "hemodialysis"'s config place, whichever program (the app or the admin tool) asks.
    static QString defaultFile();
    /// What the program keeps for its user between runs (the folder of the last
    /// export), beside the settings file: the program writes it, so an
    /// administrator's settings file is never rewritten.
    static QString userFile();
    /// The embedded database: the application "hemodialysis"'s data place + "/hemodialysis.db".
    static QString defaultDatabase();
    static QString defaultAccessCodeKey() { return QStringLiteral("WQZMNLYPDXCGT"); }
    /// libpq's sslmode values, as the settings may give them.
    static const QStringList& sslModes();
};

} // namespace LUMORA_User

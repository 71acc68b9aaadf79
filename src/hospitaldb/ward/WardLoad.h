#pragma once
#include <QList>
#include <QString>

#include <functional>

#include "WardTables.h"

namespace db {
class Connection;
}

namespace hospitaldb {

/// A file to load and the table it fills.
struct WardFile {
    QString path;
    WardTable table;
};

/// What a load did to one table, by the table's key.
struct WardLoadCount {
    QString table;
    int added = 0;
    int replaced = 0;
    int unchanged = 0;
};

/// Lines of progress through a large file, for the keeper's terminal.
using WardProgress = std::function<void(const QString&)>;

/// The files of a folder, each named after the table it fills (tbInvMaster.csv,
/// or with the database: Inventory..tbInvMaster.csv), in the order their codes
/// depend on each other. A .csv file named after no table, or a folder without
/// one, is refused.
QList<WardFile> wardFolder(const QString& folder);

/// Loads the files in the order given, all in one transaction: every value is
/// checked against its column (type, length, required, the code it must find in
/// its master, loaded before it or by an earlier file), and the first refusal
/// (naming file, line and column, never a value) leaves the database as it was.
/// A row whose key the table has already is replaced when it differs, left when
/// it does not; the columns a file does not name keep what they hold.
QList<WardLoadCount> loadWardFiles(db::Connection& c, const QList<WardFile>& files, const WardProgress& progress = {});

/// Writes the table's rows to `path` in the form a load takes (its loadable
/// columns under their own names, by its key), the file put in place whole;
/// the count of rows written.
int exportWardTable(db::Connection& c, const WardTable& table, const QString& path);

} // namespace hospitaldb

#pragma once
#include <QString>
#include <QStringList>

#include <functional>

#include "WardCsv.h"

namespace db {
class Connection;
}

namespace hospitaldb {

/// Where the admin tool's ward commands write: what they did (standard output)
/// and their progress through large files (standard error).
struct WardOutput {
    std::function<void(const QString&)> say;
    std::function<void(const QString&)> progress;
};

/// The tables of the ward's own data for the keeper, in the order they load, each
/// with its key and its columns' types and meanings.
QString wardTablesText();
/// Whether `command` is one of the ward's: import, export, unit-settings, set-unit, check.
bool isWardCommand(const QString& command);
/// Runs one on a database at this program's version; refusals are thrown as
/// WardDataRefused. False where `check` found gaps.
bool runWardCommand(db::Connection& c, const QString& command, const QStringList& args, const WardOutput& out);

} // namespace hospitaldb

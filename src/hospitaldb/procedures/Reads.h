#pragma once
#include <QList>
#include <QString>

#include "platform/db/Connection.h"

// The reads a window makes as it opens, together: its own statements and the
// stored procedures that are one read go to the server in one round trip.
namespace hospitaldb {

/// One read: a statement of the window's own, or a stored procedure by its full name.
struct Read {
    QString text;
    db::Params values;
    bool procedure = false;

    static Read query(const QString& sql, const db::Params& params = {}) { return {sql, params, false}; }
    static Read query(const db::Statement& s) { return {s.sql, s.params, false}; }
    static Read call(const QString& name, const db::Params& args = {}) { return {name, args, true}; }
};

/// Reads that do not wait on one another, their recordsets in the order given.
/// The statements and the procedures that are one read go together
/// (db::Connection::queryAll); a procedure that is more than one read, or whose
/// body the connection has replaced, runs as a call of its own.
QList<db::Recordset> readAll(db::Connection& c, const QList<Read>& reads);

/// A procedure body that is one read, built from its arguments.
using ReadBuilder = db::Statement (*)(const db::Args&);
using ProcedureBody = db::Recordset (*)(db::Connection&, const db::Args&);

/// A builder's statement as the connection's engine reads it: a builder may write
/// its day arithmetic with the functions of db::portableDates.
db::Statement forEngine(const db::Connection& c, db::Statement s);

/// The body that runs a builder's statement.
template <ReadBuilder Build>
db::Recordset runRead(db::Connection& c, const db::Args& a) {
    const db::Statement s = forEngine(c, Build(a));
    return c.query(s.sql, s.params);
}

/// Registers a procedure that is one read: its body runs the statement, and
/// readAll sends the statement with the window's other reads.
void addRead(db::ProcedureRegistry& r, const QString& name, ProcedureBody body, ReadBuilder build, int paramCount);
template <ReadBuilder Build>
void addRead(db::ProcedureRegistry& r, const char* name, int paramCount) {
    addRead(r, QLatin1String(name), &runRead<Build>, Build, paramCount);
}

} // namespace hospitaldb

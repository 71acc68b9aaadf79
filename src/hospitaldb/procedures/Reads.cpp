#include "Reads.h"

#include <QHash>
#include <QMutex>

#include "platform/db/DateSql.h"

namespace hospitaldb {

namespace {

struct OneRead {
    ProcedureBody body;
    ReadBuilder build;
};

// The procedures that are one read, by normalised name; the same on every connection.
QHash<QString, OneRead>& oneReads() {
    static QHash<QString, OneRead> reads;
    return reads;
}

QMutex& oneReadsLock() {
    static QMutex lock;
    return lock;
}

// The statement of a procedure that is one read, when the connection still runs
// the body registered for it (a test may have replaced it); null otherwise.
ReadBuilder statementOf(db::Connection& c, const QString& name) {
    const db::Procedure* body = c.procedures().find(name);
    if (!body) return nullptr;
    const ProcedureBody* runs = body->target<ProcedureBody>();
    if (!runs) return nullptr;
    const QMutexLocker locked(&oneReadsLock());
    const auto it = oneReads().constFind(db::ProcedureRegistry::normalise(name));
    return it != oneReads().cend() && it->body == *runs ? it->build : nullptr;
}

} // namespace

db::Statement forEngine(const db::Connection& c, db::Statement s) {
    s.sql = db::portableDates(s.sql, c.engine());
    return s;
}

void addRead(db::ProcedureRegistry& r, const QString& name, ProcedureBody body, ReadBuilder build, int paramCount) {
    r.add(name, body, paramCount);
    const QMutexLocker locked(&oneReadsLock());
    oneReads().insert(db::ProcedureRegistry::normalise(name), {body, build});
}

QList<db::Recordset> readAll(db::Connection& c, const QList<Read>& reads) {
    QList<db::Statement> together;
    QList<qsizetype> placed;   // the index in `together` of each read, -1 for a call of its own
    for (const Read& r : reads) {
        const ReadBuilder build = r.procedure ? statementOf(c, r.text) : nullptr;
        if (r.procedure && !build) {
            placed << -1;
            continue;
        }
        placed << together.size();
        together << (build ? forEngine(c, build(db::Args(r.values))) : db::Statement{r.text, r.values});
    }
    const QList<db::Recordset> read = together.isEmpty() ? QList<db::Recordset>() : c.queryAll(together);
    QList<db::Recordset> out;
    out.reserve(reads.size());
    for (qsizetype i = 0; i < reads.size(); ++i)
        out << (placed[i] >= 0 ? read[placed[i]] : c.call(reads[i].text, reads[i].values));
    return out;
}

} // namespace hospitaldb

/*
 * Keeps one watch for the whole process and a count per thread of live RecordWrites, from which
 * each write gets its road before it is handed on.
 */
#include "WriteWatch.h"

#include <utility>

namespace db {

namespace {
WriteWatch& theWatch() {
    static WriteWatch watch;
    return watch;
}
// A count rather than a flag, so nested RecordWrites end with the outermost.
thread_local int recording = 0;
} // namespace

WriteWatch watchWrites(WriteWatch watch) { return std::exchange(theWatch(), std::move(watch)); }

void seeWrite(const QString& sql, const QVariantList& params, bool onSaveRoad) {
    const WriteRoad road = recording > 0 ? WriteRoad::Record : onSaveRoad ? WriteRoad::Save : WriteRoad::Step;
    if (const WriteWatch& watch = theWatch()) watch(WriteSeen{sql, params, road});
}

RecordWrites::RecordWrites() { ++recording; }
RecordWrites::~RecordWrites() { --recording; }

} // namespace db

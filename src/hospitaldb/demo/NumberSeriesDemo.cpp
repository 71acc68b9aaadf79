#include "Demo.h"

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

// Runs last: every counter starts above the numbers the demo's own rows hold,
// so the first save of each kind gets a number of its own.
void seedNumberSeriesDemo(db::Connection& c) {
    for (const NumberSeries& s : series::all(c)) raiseAboveUsed(c, s);
}

} // namespace hospitaldb

#include "SaveChecks.h"

#include "platform/db/Error.h"

namespace session {

void refuseWithoutStay(const QString& hospNum, const QString& idNum, const QString& what) {
    if (hospNum.trimmed().isEmpty() || idNum.trimmed().isEmpty())
        throw db::Error(QStringLiteral("%1 was not saved: no patient's stay is chosen.").arg(what));
}

void refuseWithoutLines(qsizetype lines, const QString& what) {
    if (lines == 0) throw db::Error(QStringLiteral("%1 was not saved: it has no line.").arg(what));
}

} // namespace session

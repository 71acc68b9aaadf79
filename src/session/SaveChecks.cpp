/*
 * Stops a save by throwing a db::Error that names what was being saved; a check that passes simply
 * returns. A stay is tested first for blank numbers, which needs no database, and then by a count
 * over admissions and visits. KnownStayQuery builds that count; one refuseUnknownStay runs it and
 * passes the result to the other, so both refuse alike.
 */
#include "SaveChecks.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"

namespace session {

namespace {

// An admission or a visit of that number; with a hospital number, of that patient.
constexpr auto kStay =
    "select count(*) from ("
    "select IdNum from Patient_Data..tbPatient where IdNum = ? and (? = '' or HospNum = ?) "
    "union all "
    "select IdNum from Patient_Data..tbOutPatient where IdNum = ? and (? = '' or HospNum = ?)) s";

} // namespace

void refuseWithoutStay(const QString& hospNum, const QString& idNum, const QString& what) {
    if (hospNum.trimmed().isEmpty() || idNum.trimmed().isEmpty())
        throw db::Error(QStringLiteral("%1 was not saved: no patient's stay is chosen.").arg(what));
}

void refuseWithoutLines(qsizetype lines, const QString& what) {
    if (lines == 0) throw db::Error(QStringLiteral("%1 was not saved: it has no line.").arg(what));
}

db::Statement KnownStayQuery(const QString& hospNum, const QString& idNum) {
    const QString hosp = hospNum.trimmed(), id = idNum.trimmed();
    // Each half of the union takes the stay number, then the hospital number twice: once for the
    // blank test, once for the comparison. A blank one makes the first test true and lifts the
    // patient condition.
    return {QString::fromLatin1(kStay), {id, hosp, hosp, id, hosp, hosp}};
}

void refuseUnknownStay(db::Connection& c, const QString& hospNum, const QString& idNum, const QString& what) {
    // Tested here as well, so a blank number is refused without a query.
    if (idNum.trimmed().isEmpty())
        throw db::Error(QStringLiteral("%1 was not saved: no patient's stay is chosen.").arg(what));
    const db::Statement known = KnownStayQuery(hospNum, idNum);
    refuseUnknownStay(c.query(known.sql, known.params), hospNum, idNum, what);
}

void refuseUnknownStay(const db::Recordset& known, const QString& hospNum, const QString& idNum, const QString& what) {
    const QString hosp = hospNum.trimmed(), id = idNum.trimmed();
    if (id.isEmpty()) throw db::Error(QStringLiteral("%1 was not saved: no patient's stay is chosen.").arg(what));
    // The count is 0 when neither table has the stay; a number found in both gives 2 and passes.
    if (!known.Eof() && known.value(0, 0).toInt() > 0) return;
    throw db::Error(hosp.isEmpty()
                        ? QStringLiteral("%1 was not saved: there is no admission or visit %2.").arg(what, id)
                        : QStringLiteral("%1 was not saved: patient %2 has no admission or visit %3.").arg(what, hosp, id));
}

void refuseBlankLine(qsizetype line, const QString& value, const QString& field, const QString& what) {
    if (value.trimmed().isEmpty())
        throw db::Error(QStringLiteral("%1 was not saved: line %2 has no %3.").arg(what).arg(line).arg(field));
}

} // namespace session

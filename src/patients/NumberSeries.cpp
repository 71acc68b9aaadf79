/*
 * Draws a registration's dialysis, hospital and outpatient visit numbers on the caller's
 * connection, singly or together. DrawRegistrationNumbers sends the wanted draws as one batch
 * through drawTogether; when the server refuses the batch, drawEachAlone repeats them one at a
 * time so that the failing number can be named. The quiet helpers for hospital and visit numbers
 * report by return value, and the message is shown by the public functions or left to a caller
 * that takes the NumberFailure. A dialysis number has no such failure value: its errors are
 * thrown.
 */
#include "NumberSeries.h"

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

namespace patients {

namespace {

constexpr auto kNewHospNum = "Patient_Data..sp_adm_GetNewHospNum";

// Shared by the single and the batched draw, so both work on the same counter.
const QString kHemoCounter = QStringLiteral("Hemodialysis..tbHemoLastNumber");

void noHospNum() { ui::MsgBox(QStringLiteral("Unable to assign a new hospnum"), ui::IconCritical, QStringLiteral("Error")); }

void noVisitNumber() {
    ui::MsgBox(QStringLiteral("Unable to generate new OPD number."), ui::IconInformation, QStringLiteral("Notification"));
}

} // namespace

qint64 GetNextHemoNum(db::Connection& c) {
    return hospitaldb::drawNumberAbove(c, kHemoCounter,
                                       QStringLiteral("Hemodialysis..tbHemoMaster"), QStringLiteral("HemoNum"));
}

namespace {

// A new hospital number, or none (no message).
bool drawHospNum(db::Connection& c, QString& regHospNum) {
    try {
        const db::Recordset rs = c.call(QString::fromLatin1(kNewHospNum));
        const QString number = rs.Eof() ? QString() : rs.text(QStringLiteral("HospNum")).trimmed();
        // An empty number is no number: the save must not write a person without one.
        if (number.isEmpty())
            throw db::Error(QStringLiteral("No hospital number came back."));
        // Set only once the number has passed the check, so a failed draw leaves the caller's text
        // alone.
        regHospNum = number;
        return true;
    } catch (const db::Error&) {
        // Takes in the empty-number error thrown above as well as a failed call.
        return false;
    }
}

// The next visit number, or none (no message).
bool drawOpdNumber(db::Connection& c, QString& newOpdNumber) {
    const hospitaldb::NumberSeries visits = hospitaldb::series::visit();
    const std::optional<QString> drawn = hospitaldb::drawNumberIfCounted(c, visits);
    if (!drawn) return false;
    // parse turns the drawn text into the bare counter value, without the closing "B" of a visit
    // number.
    newOpdNumber = QString::number(*visits.parse(*drawn));
    return true;
}

// The registration's numbers drawn one by one, each refusal named by its own draw.
std::optional<RegistrationNumbers> drawEachAlone(db::Connection& c, bool hemoNum, bool hospNum, bool visit,
                                                 NumberFailure& failed) {
    // Same order as the batch; the first number refused ends the run, so the later ones are not
    // drawn.
    RegistrationNumbers out;
    if (hemoNum) out.hemoNum = QString::number(GetNextHemoNum(c));
    if (hospNum && !drawHospNum(c, out.hospNum)) {
        failed = NumberFailure::HospNum;
        return std::nullopt;
    }
    if (visit && !drawOpdNumber(c, out.opdNumber)) {
        failed = NumberFailure::Visit;
        return std::nullopt;
    }
    return out;
}

std::optional<RegistrationNumbers> drawTogether(db::Connection& c, bool hemoNum, bool hospNum, bool visit,
                                                NumberFailure& failed);

} // namespace

bool GetNewHospNum(db::Connection& c, QString& regHospNum) {
    if (drawHospNum(c, regHospNum)) return true;
    noHospNum();
    return false;
}

bool GetNextOpdNumber(db::Connection& c, QString& newOpdNumber) {
    if (drawOpdNumber(c, newOpdNumber)) return true;
    noVisitNumber();
    return false;
}

void tellNumberFailure(NumberFailure failure) {
    switch (failure) {
    case NumberFailure::HospNum: noHospNum(); break;
    case NumberFailure::Visit: noVisitNumber(); break;
    case NumberFailure::None: break;
    }
}

std::optional<RegistrationNumbers> DrawRegistrationNumbers(db::Connection& c, bool hemoNum, bool hospNum, bool visit,
                                                           NumberFailure* failed) {
    // Stays None on success, so a caller's own variable is reset and tellNumberFailure shows
    // nothing.
    NumberFailure failure = NumberFailure::None;
    std::optional<RegistrationNumbers> drawn = drawTogether(c, hemoNum, hospNum, visit, failure);
    if (failed) *failed = failure;
    else tellNumberFailure(failure);
    return drawn;
}

namespace {

std::optional<RegistrationNumbers> drawTogether(db::Connection& c, bool hemoNum, bool hospNum, bool visit,
                                                NumberFailure& failed) {
    const hospitaldb::NumberSeries visits = hospitaldb::series::visit();
    const db::Statement hemoDraw = hospitaldb::numberAboveStatement(kHemoCounter, QStringLiteral("Hemodialysis..tbHemoMaster"),
                                                                    QStringLiteral("HemoNum"));
    QList<db::Statement> draws;
    if (hemoNum) draws << hemoDraw;
    if (hospNum) draws << hospitaldb::hospitalNumberStatement();
    if (visit) draws << hospitaldb::drawStatements(visits);
    QList<db::Recordset> drawn;
    try {
        // Under a savepoint: a draw the server refuses (not a missing counter, an
        // error) is taken back, and each number drawn alone, to be told as its own.
        db::Transaction together(c);
        if (!draws.isEmpty()) drawn = c.queryAll(draws);
        together.commit();
    } catch (const db::Error& e) {
        // Only a server refusal is worth drawing again; other errors go on to the caller.
        if (e.kind() != db::Error::Kind::Refused) throw;
        return drawEachAlone(c, hemoNum, hospNum, visit, failed);
    }
    // Results are read in the order the draws were queued, and next moves only past numbers asked
    // for: with a dialysis and a visit number but no hospital number, the visit's results start at
    // index 1.
    qsizetype next = 0;
    RegistrationNumbers out;
    if (hemoNum) out.hemoNum = QString::number(hospitaldb::numberAboveDrawn(kHemoCounter, drawn[next++]));
    if (hospNum) {
        try {
            out.hospNum = hospitaldb::hospitalNumberDrawn(drawn[next++]);
        } catch (const db::Error&) {
            failed = NumberFailure::HospNum;
            return std::nullopt;
        }
    }
    if (visit) {
        // The visit draw may take several statements, so it is queued last and gets all the
        // remaining results.
        const std::optional<QString> number = hospitaldb::drawnNumber(c, visits, drawn.mid(next), true);
        if (!number) {
            failed = NumberFailure::Visit;
            return std::nullopt;
        }
        out.opdNumber = QString::number(*visits.parse(*number));
    }
    return out;
}

} // namespace

} // namespace patients

#include "NumberSeries.h"

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

namespace patients {

namespace {

constexpr auto kNewHospNum = "Patient_Data..sp_adm_GetNewHospNum";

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

bool GetNewHospNum(db::Connection& c, QString& regHospNum) {
    try {
        const db::Recordset rs = c.call(QString::fromLatin1(kNewHospNum));
        const QString number = rs.Eof() ? QString() : rs.text(QStringLiteral("HospNum")).trimmed();
        // An empty number is no number: the save must not write a person without one.
        if (number.isEmpty())
            throw db::Error(QStringLiteral("No hospital number came back."));
        regHospNum = number;
        return true;
    } catch (const db::Error&) {
        noHospNum();
        return false;
    }
}

bool GetNextOpdNumber(db::Connection& c, QString& newOpdNumber) {
    const hospitaldb::NumberSeries visits = hospitaldb::series::visit();
    const std::optional<QString> drawn = hospitaldb::drawNumberIfCounted(c, visits);
    if (!drawn) {
        noVisitNumber();
        return false;
    }
    newOpdNumber = QString::number(*visits.parse(*drawn));
    return true;
}

namespace {

// The registration's numbers drawn one by one, each refusal told by its own draw.
std::optional<RegistrationNumbers> drawEachAlone(db::Connection& c, bool hemoNum, bool hospNum, bool visit) {
    RegistrationNumbers out;
    if (hemoNum) out.hemoNum = QString::number(GetNextHemoNum(c));
    if (hospNum && !GetNewHospNum(c, out.hospNum)) return std::nullopt;
    if (visit && !GetNextOpdNumber(c, out.opdNumber)) return std::nullopt;
    return out;
}

} // namespace

std::optional<RegistrationNumbers> DrawRegistrationNumbers(db::Connection& c, bool hemoNum, bool hospNum, bool visit) {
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
        if (e.kind() != db::Error::Kind::Refused) throw;
        return drawEachAlone(c, hemoNum, hospNum, visit);
    }
    qsizetype next = 0;
    RegistrationNumbers out;
    if (hemoNum) out.hemoNum = QString::number(hospitaldb::numberAboveDrawn(kHemoCounter, drawn[next++]));
    if (hospNum) {
        try {
            out.hospNum = hospitaldb::hospitalNumberDrawn(drawn[next++]);
        } catch (const db::Error&) {
            noHospNum();
            return std::nullopt;
        }
    }
    if (visit) {
        const std::optional<QString> number = hospitaldb::drawnNumber(c, visits, drawn.mid(next), true);
        if (!number) {
            noVisitNumber();
            return std::nullopt;
        }
        out.opdNumber = QString::number(*visits.parse(*number));
    }
    return out;
}

} // namespace patients

/*
 * Turns the server's row about a stay into the ordered values a statement report takes.
 * ReadStatementInfo runs the stored procedure and passes its result through StatementInfoFrom; the
 * caller then hands that to StatementValues, which adds the hospital address and employee name
 * from the session state.
 */
#include "StatementOfAccount.h"

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "session/Session.h"

namespace ledger {

namespace {
constexpr auto kPatientInfoForSOA = "HEMODIALYSIS..sp_Hemo_PatientInfoForSOA";
} // namespace

StatementInfo StatementInfoFrom(const db::Recordset& rs) {
    StatementInfo info;
    if (rs.Eof())
        return info;
    const auto field = [&rs](const char* name) { return rs.text(QLatin1String(name)); };
    info.AccountNum = field("AccountNum");
    info.PatientName = field("PatientName");
    info.Address = field("Address1");
    // A Null Address2 adds nothing, not even the blank; one that is empty but not Null still
    // leaves a trailing blank.
    if (!rs.isNull(QStringLiteral("Address2")))
        info.Address += QLatin1Char(' ') + field("Address2");
    info.Company = field("Company");
    info.HospNum = field("HospNum");
    info.AdmDate = field("AdmDate");
    info.DcrDate = field("DcrDate");
    info.RoomID = field("RoomID");
    info.RoomRate = field("RoomRate");
    info.AdmTime = field("AdmTime");
    info.DcrTime = field("DcrTime");
    info.BillDate = field("BillDate");
    info.billTime = field("billTime");
    return info;
}

StatementInfo ReadStatementInfo(const QString& hospNum, const QString& idNum) {
    return StatementInfoFrom(session::db().call(QString::fromLatin1(kPatientInfoForSOA), {hospNum, idNum}));
}

QVariantList StatementValues(const QString& idNum, const QString& account, const StatementInfo& info) {
    const session::State& s = session::state();
    // Values are matched by position, so with nobody signed in the fourteenth is an empty text
    // rather than left out, which keeps BillDate and billTime in their places.
    return {idNum,        account,      s.HospitalAddress, info.PatientName, info.Address, info.Company,
            info.HospNum, info.AdmDate, info.DcrDate,      info.RoomID,      info.RoomRate, info.AdmTime,
            info.DcrTime, s.CurrentUser ? s.CurrentUser->EmployeeName() : QString(), info.BillDate, info.billTime};
}

} // namespace ledger

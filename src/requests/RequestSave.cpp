#include "RequestSave.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"
#include "session/AuditTrail.h"
#include "session/RequestNumber.h"
#include "session/SaveChecks.h"
#include "session/Session.h"

namespace requests {

namespace {

constexpr auto kAppend = "Hemodialysis..spKidney_AppendKidneyLogBook";
constexpr auto kPatientType = "select PatientType from HEMODIALYSIS..tbHemoMaster where IDnum = ?";
constexpr auto kDoctor = "select coalesce(DoctorID1, '') as DoctorID1 from PATIENT_DATA..tbOutPatient where IDnum = ?";
constexpr auto kAccount = "select AccountNum from PATIENT_DATA..tbOutPatient where IDNum = ?";

// The first field of the first row, as a scalar read gives it; empty for none.
QString firstValue(const db::Recordset& rs) {
    return rs.RecordCount() > 0 && rs.FieldCount() > 0 ? rs.value(0, 0).toString() : QString();
}

} // namespace

QString typeOf(Kind kind) { return kind == Kind::Supply ? QStringLiteral("CS") : QStringLiteral("PH"); }

QString GetHemoPatientType(const QString& idNum) { return session::db().scalar(kPatientType, {idNum}).toString(); }

QString GetDoctorID(const QString& idNum) { return session::db().scalar(kDoctor, {idNum}).toString(); }

bool Check_IfHMO(const QString& idNum) {
    const db::Recordset rs = session::db().query(kAccount, {idNum});
    if (rs.Eof()) throw db::Error(QStringLiteral("No visit %1.").arg(idNum));
    return !text::IsNumeric(rs.text("AccountNum"));
}

Saved saveRequest(Kind kind, const Patient& patient, const QList<Line>& lines, const QString& validatedUser) {
    const QString what = QStringLiteral("The request");
    session::refuseWithoutStay(patient.hospNum, patient.idNum, what);
    session::refuseWithoutLines(lines.size(), what);
    const bool pharmacy = kind == Kind::Pharmacy;
    const session::State& s = session::state();
    db::Connection& c = session::db();

    Saved saved;
    db::Transaction tx(c);
    // The stay, its registration's patient type and its doctor, read with the transaction's start.
    const QList<db::Recordset> read = c.queryAll({session::KnownStayQuery(patient.hospNum, patient.idNum),
                                                  {QString::fromLatin1(kPatientType), {patient.idNum}},
                                                  {QString::fromLatin1(kDoctor), {patient.idNum}}});
    session::refuseUnknownStay(read[0], patient.hospNum, patient.idNum, what);
    session::refuseBlankLines(lines, {{"item code", &Line::code}}, what);
    const QString patientType = firstValue(read[1]);
    const QString doctor = firstValue(read[2]);
    if (s.AllowPrintRequestForm) saved.requestNumber = session::DrawRequestNumber(c);
    const QString when = text::serverDateTime(c.now());
    const QString prefix = pharmacy ? QStringLiteral("Request Medicine :") : QStringLiteral("Request Supply :");
    for (const Line& l : lines) {
        db::Params values{patient.hospNum, patient.idNum, patientType, l.code, l.amount, l.quantity, l.dosage,
                          QStringLiteral(" "), when, typeOf(kind), doctor, QStringLiteral(" "), validatedUser,
                          l.remarks, l.description, s.UnitStationID, pharmacy ? QStringLiteral("Y") : QStringLiteral("N"),
                          pharmacy ? l.generic.trimmed() : QStringLiteral("0")};
        if (s.AllowPrintRequestForm) values << saved.requestNumber;
        c.call(kAppend, values);
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), validatedUser, prefix + l.code.trimmed());
        ++saved.lines;
    }
    session::UpdateLoginRemarks(s.SignedInEmployeeCode,
                                pharmacy ? QStringLiteral("Click Save Button On Pharmacy Requesting;")
                                         : QStringLiteral("Click Save Button On Central Supply Requesting;"));
    // What a later try of this save finds stored, when this one's answer is lost.
    if (!saved.requestNumber.isEmpty()) c.noteSaveReference(saved.requestNumber);
    tx.commit();
    return saved;
}

} // namespace requests

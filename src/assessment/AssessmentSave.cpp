#include "AssessmentSave.h"

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "session/AuditTrail.h"
#include "session/Lookups.h"
#include "session/SaveChecks.h"
#include "session/Session.h"
#include "session/Settings.h"

namespace assessment {

namespace {

constexpr auto kSaveLine = "Patient_Data..spPatient_data_Assessment";
constexpr auto kRemark = "update Billing..tbCashAssessment set Remarks = ? where Refnum = ?";

// The number a text holds ("1,250.50" too); 0 when it is not a number.
double ToNumber(const QString& text) { return text::toNumber(text).value_or(0); }

bool isNumericId(const QString& idNum) { return text::IsNumeric(idNum.trimmed()); }

} // namespace

bool hasCompleteLine(const Assessment& a) {
    for (const AssessmentLine& l : a.lines)
        if (!l.department.trimmed().isEmpty() && (!l.code.trimmed().isEmpty() || !l.amount.trimmed().isEmpty()))
            return true;
    return false;
}

std::optional<QString> checkAssessment(const Assessment& a) {
    if (a.patientName.trimmed() == QLatin1String(","))
        return QStringLiteral("Please enter the patient's lastname.");
    if (a.doctorID != QLatin1String("0") && !session::IsValidDoctorID(a.doctorID))
        return QStringLiteral("Please enter patient's requesting doctor");
    for (const AssessmentLine& l : a.lines)
        if (!l.department.isEmpty() && ToNumber(l.amount) == 0)
            return QStringLiteral("Please enter the quantity for the exam %1.").arg(l.particular);
    return std::nullopt;
}

QString drawAssessmentNumber(const QString& idNum) {
    session::State& s = session::state();
    if (s.isForBIR) {
        // The series advances as it formats the number: nothing more to step.
        s.BIRSlipPatientType = isNumericId(idNum) ? QStringLiteral("I") : QStringLiteral("O");
        session::GenerateChargeSlipNumber(QStringLiteral("HD"), s.BIRSlipPatientType);
        return s.GeneratedChargeSlip;
    }
    return hospitaldb::drawNumber(session::db(), hospitaldb::series::assessment());
}

QString saveAssessment(const Assessment& a, const QString& userID) {
    const QString what = QStringLiteral("The assessment");
    session::refuseWithoutStay(a.hospNum, a.idNum, what);
    qsizetype lines = 0;
    for (const AssessmentLine& l : a.lines)
        if (!l.department.isEmpty()) ++lines;
    session::refuseWithoutLines(lines, what);
    db::Connection& c = session::db();
    const QString user = userID.trimmed();
    db::Transaction tx(c);
    // The unit's settings and the stay read with the transaction's start.
    const QList<db::Recordset> read = c.queryAll({session::HemoSettingsQuery(), session::KnownStayQuery(a.hospNum, a.idNum)});
    session::LoadHemoSettings(read[0]);
    session::refuseUnknownStay(read[1], a.hospNum, a.idNum, what);
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        const AssessmentLine& l = a.lines[i];
        if (l.department.isEmpty()) continue;
        session::refuseBlankLine(i + 1, l.department, QStringLiteral("department"), what);
        session::refuseBlankLine(i + 1, l.code, QStringLiteral("code"), what);
    }
    const QString number = drawAssessmentNumber(a.idNum);
    // A later try of this save that finds it stored goes on under this number.
    c.noteSaveReference(number);
    for (const AssessmentLine& l : a.lines) {
        if (l.department.isEmpty()) continue;
        c.call(kSaveLine, {number, a.patientName.trimmed(), l.code, l.department, ToNumber(l.quantity),
                           ToNumber(l.amount), QStringLiteral("KS"), user, a.idNum, a.hospNum, a.doctorID,
                           a.doctorName.trimmed(), l.specimen, a.packageCode});
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user,
                                            QStringLiteral("Save Assessment for Patient: %1( %2 - %3 ) ")
                                                .arg(a.patientName, number, l.code));
    }
    c.send(kRemark, {a.remarks.trimmed(), number});
    tx.commit();
    return number;
}

} // namespace assessment

#include "AssessmentSave.h"

#include <algorithm>

#include "hospitaldb/NumberSeries.h"
#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include "platform/text/Money.h"
#include "platform/text/Quantity.h"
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
// A stored assessment's line changed: its rows, while the assessment is open.
constexpr auto kOpen =
    "select count(*) from Billing..tbCashAssessment a where a.RefNum = ? and coalesce(a.Status, '') <> 'R' and not exists "
    "(select 1 from Billing..tbCashCommunication c where c.RefNum = a.RefNum and coalesce(c.Status, '') <> 'C')";
constexpr auto kChangeLine =
    "update Billing..tbCashAssessment set Quantity = ?, Amount = ?, UserID = ? where RefNum = ? and RevenueID = ? and "
    "ItemID = ?";

// The number a text holds ("1,250.50" too); 0 when it is not a number.
double ToNumber(const QString& text) { return text::toNumber(text).value_or(0); }

bool isNumericId(const QString& idNum) { return text::IsNumeric(idNum.trimmed()); }

} // namespace

QString lineKey(const AssessmentLine& l) {
    return l.department.trimmed().toUpper() + QChar(0x1f) + l.code.trimmed().toUpper();
}

QString lineNamed(const AssessmentLine& l) {
    return QStringLiteral("%1 %2 x %3 (%4)")
        .arg(l.department.trimmed(), l.code.trimmed(), text::Quantity::fromText(l.quantity).toString(),
             text::Format(text::Money::fromText(l.amount), QStringLiteral("#,##0.00")));
}

AssessmentSplit splitStored(const QString& number, const QList<AssessmentLine>& sent, const QList<AssessmentLine>& now) {
    QList<AssessmentLine> unmatched;
    for (const AssessmentLine& l : sent)
        if (!l.department.isEmpty()) unmatched << l;
    QStringList held, leftSaid;
    AssessmentSplit split;
    for (int i = 0; i < now.size(); ++i) {
        const AssessmentLine& l = now[i];
        if (l.department.isEmpty()) continue;
        const auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                        [&](const AssessmentLine& s) { return lineKey(s) == lineKey(l); });
        if (match == unmatched.end()) {
            split.keep << i;
            leftSaid << lineNamed(l);
            continue;
        }
        const AssessmentLine was = *match;
        unmatched.erase(match);
        const bool same = text::Quantity::fromText(was.quantity) == text::Quantity::fromText(l.quantity) &&
                          text::Money::fromText(was.amount) == text::Money::fromText(l.amount);
        if (same) {
            held << lineNamed(was);
            continue;
        }
        held << QStringLiteral("%1, which you changed since").arg(lineNamed(was));
        split.keep << i;
        split.changing << lineKey(l);
        leftSaid << QStringLiteral("%1, the change of its line on assessment %2").arg(lineNamed(l), number.trimmed());
    }
    for (const AssessmentLine& l : std::as_const(unmatched))
        held << QStringLiteral("%1, which you removed since: to take it back, revoke assessment %2 in the Assessment "
                               "Status window and assess again what you keep")
                    .arg(lineNamed(l), number.trimmed());
    split.stored = QStringLiteral("assessment %1: %2").arg(number.trimmed(), held.join(QStringLiteral("; ")));
    split.leftSaid = leftSaid.join(QStringLiteral("; "));
    return split;
}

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
    const auto changes = [&a](const AssessmentLine& l) { return !a.changes.isEmpty() && a.changing.contains(lineKey(l)); };
    bool anyNew = false, anyChange = false;
    for (const AssessmentLine& l : a.lines)
        if (!l.department.isEmpty()) (changes(l) ? anyChange : anyNew) = true;
    if (anyChange && c.scalar(kOpen, {a.changes.trimmed()}).toInt() == 0)
        throw db::Error(QStringLiteral("Assessment %1 was revoked or taken by the cashier since: its lines can no longer "
                                       "be changed. Delete the changed lines, or revoke it and assess them again.")
                            .arg(a.changes.trimmed()),
                        db::Error::Kind::Refused);
    for (const AssessmentLine& l : a.lines) {
        if (l.department.isEmpty() || !changes(l)) continue;
        if (c.exec(kChangeLine, {ToNumber(l.quantity), ToNumber(l.amount), user, a.changes.trimmed(), l.department,
                                 l.code}) != 1)
            throw db::Error(QStringLiteral("Assessment %1 holds no single line %2 %3 to change.")
                                .arg(a.changes.trimmed(), l.department.trimmed(), l.code.trimmed()),
                            db::Error::Kind::Refused);
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user,
                                            QStringLiteral("Change Assessment for Patient: %1( %2 - %3 ) ")
                                                .arg(a.patientName, a.changes.trimmed(), l.code));
    }
    const QString number = anyNew ? drawAssessmentNumber(a.idNum) : a.changes.trimmed();
    // A later try of this save that finds it stored goes on under this number.
    c.noteSaveReference(number);
    for (const AssessmentLine& l : a.lines) {
        if (l.department.isEmpty() || changes(l)) continue;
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

/*
 * Checks, describes and stores a cash assessment. triedOf puts it into the form that splitStored
 * matches against work already stored, to find which rows still have to be sent and to say in
 * words what is stored and what is not. saveAssessment writes inside one transaction: it checks
 * the input and that the assessments to be changed are still open, updates their lines and
 * headers, and then stores the new lines under one number. Its refusals come before that number is
 * drawn.
 */
#include "AssessmentSave.h"

#include <QMap>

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
// RevenueID is matched with a line's department and ItemID with its code. Together with the number
// they have to single out one row, since saveAssessment counts the rows this touches.
constexpr auto kChangeLine =
    "update Billing..tbCashAssessment set Quantity = ?, Amount = ?, SpecimenID = ?, UserID = ? where RefNum = ? and "
    "RevenueID = ? and ItemID = ?";
// The condition names no line, so every row under the number gets the same doctor and remarks.
constexpr auto kChangeHeader =
    "update Billing..tbCashAssessment set DoctorID = ?, DoctorName = ?, Remarks = ?, UserID = ? where RefNum = ?";

// The names of the values a try sends, as the words name a change.
const QString kQuantityNamed = QStringLiteral("the quantity");
// splitStored takes this name and the quantity's out of a list of changes by their exact text, so
// both places must go on using the same constants.
const QString kAmountNamed = QStringLiteral("the amount");
const QString kSpecimenNamed = QStringLiteral("the specimen");
const QString kDoctorNamed = QStringLiteral("the requesting doctor");
const QString kRemarksNamed = QStringLiteral("the remarks");

// The number a text holds ("1,250.50" too); 0 when it is not a number.
double ToNumber(const QString& text) { return text::toNumber(text).value_or(0); }

bool isNumericId(const QString& idNum) { return text::IsNumeric(idNum.trimmed()); }

} // namespace

// Gives a line as a person would read it, such as "LB 101 x 2 (1,250.00)". It serves messages; the
// matching goes by the fields of triedLine.
QString lineNamed(const AssessmentLine& l) {
    return QStringLiteral("%1 %2 x %3 (%4)")
        .arg(l.department.trimmed(), l.code.trimmed(), text::Quantity::fromText(l.quantity).toString(),
             text::Format(text::Money::fromText(l.amount), QStringLiteral("#,##0.00")));
}

// Values are brought to one form before they are compared: codes trimmed and in capitals, amounts
// with two decimals. "lb " and "LB", or 50 and 50.00, then do not count as a change.
session::TriedLine triedLine(const AssessmentLine& l) {
    return session::TriedLine{l.id,
                                      {{QStringLiteral("the department"), l.department.trimmed().toUpper(), true},
                                       {QStringLiteral("the code"), l.code.trimmed().toUpper(), true},
                                       {kQuantityNamed, text::Quantity::fromText(l.quantity).toString()},
                                       {kAmountNamed, text::Format(text::Money::fromText(l.amount), QStringLiteral("0.00"))},
                                       {kSpecimenNamed, l.specimen.trimmed()}},
                                      lineNamed(l)};
}

session::Tried triedOf(const Assessment& a) {
    session::Tried t;
    t.header = {{kDoctorNamed, (a.doctorID.trimmed() + QLatin1Char(' ') + a.doctorName.trimmed()).trimmed()},
                {kRemarksNamed, a.remarks}};
    // Rows without a department are dropped, so a place in t.lines is not a grid row. splitStored
    // maps the places back and must skip exactly the same rows.
    for (const AssessmentLine& l : a.lines)
        if (!l.department.isEmpty()) t.lines << triedLine(l);
    return t;
}

// Sorts each matched line by its fate into what is stored, what is left to save, or both, building
// the row lists and the sentences side by side.
AssessmentSplit splitStored(const session::StoredWork& held, const Assessment& now) {
    const session::Tried tried = triedOf(now);
    const session::Matched m = session::match(held, tried);
    // What each stored assessment holds, in the order the stored tries made them.
    QStringList records;
    QMap<QString, QStringList> heldSaid;
    // Files a sentence under its assessment and notes a number not met before, so that one
    // assessment's lines are told together.
    const auto tell = [&](const QString& record, const QString& said) {
        if (!records.contains(record)) records << record;
        heldSaid[record] << said;
    };
    // Noting the numbers before the matches are walked fixes their order: the sentences follow the
    // stored work, not the order of the matches.
    for (const session::HeldLine& h : held.lines())
        if (!records.contains(h.record)) records << h.record;
    // The grid's rows with a department, by their place in `now`.
    QList<int> rowOf;
    // With departments in rows 0 and 2 the list is 0, 2, so a match at place 1 means row 2 of the
    // grid.
    for (int i = 0; i < now.lines.size(); ++i)
        if (!now.lines[i].department.isEmpty()) rowOf << i;
    AssessmentSplit split;
    QStringList leftSaid;
    for (const session::MatchedLine& l : m.lines) {
        const QString record = l.held ? l.held->record.trimmed() : QString();
        switch (l.fate) {
        case session::LineFate::Stored: tell(record, l.held->line.told); break;
        case session::LineFate::New:
            split.keep << rowOf[l.now];
            leftSaid << tried.lines[l.now].told;
            break;
        case session::LineFate::Changed: {
            // A changed line counts on both sides: its old state is stored, while its row is kept
            // for saving and the stored line's id is noted in heldLeft.
            tell(record, QStringLiteral("%1, which you changed since").arg(l.held->line.told));
            split.keep << rowOf[l.now];
            split.heldLeft << l.held->line.id;
            // The line's own description already shows quantity and amount, so only the other
            // changed fields are spelled out in brackets.
            QStringList others = l.changed;
            others.removeAll(kQuantityNamed);
            others.removeAll(kAmountNamed);
            const QString also = session::changesSaid(l.held->line.fields, tried.lines[l.now].fields, others);
            leftSaid << QStringLiteral("%1%2, the change of its line on assessment %3")
                            .arg(tried.lines[l.now].told, also.isEmpty() ? QString() : QStringLiteral(" (") + also + QLatin1Char(')'),
                                 record);
            break;
        }
        case session::LineFate::Removed:
            // A removed line has no row left to send, and a save deletes nothing that is stored.
            // It is therefore only told, with the way to take it back.
            tell(record, QStringLiteral("%1, which you removed since: to take it back, revoke assessment %2 in the "
                                        "Assessment Status window and assess again what you keep")
                             .arg(l.held->line.told, record));
            break;
        }
    }
    if (!m.headerChanged.isEmpty()) {
        // Doctor and remarks belong to the whole assessment, so a change of them concerns every
        // stored number, even one whose lines are unchanged.
        for (const QString& r : std::as_const(records)) split.headerOn << r;
        leftSaid << QStringLiteral("%1, which Save changes on assessment %2")
                        .arg(session::changesSaid(held.header(), tried.header, m.headerChanged),
                             split.headerOn.join(QStringLiteral(", ")));
    }
    QStringList stored;
    // Reads as "assessment 12: first line; second line", with a semicolon again before the next
    // assessment.
    for (const QString& r : std::as_const(records))
        stored << QStringLiteral("assessment %1: %2").arg(r, heldSaid.value(r).join(QStringLiteral("; ")));
    split.stored = stored.join(QStringLiteral("; "));
    split.leftSaid = leftSaid.join(QStringLiteral("; "));
    return split;
}

// A department with either a code or an amount is enough here; saveAssessment asks for more and
// refuses a line with a blank code.
bool hasCompleteLine(const Assessment& a) {
    for (const AssessmentLine& l : a.lines)
        if (!l.department.trimmed().isEmpty() && (!l.code.trimmed().isEmpty() || !l.amount.trimmed().isEmpty()))
            return true;
    return false;
}

std::optional<QString> checkAssessment(const Assessment& a) {
    // Only a name that is nothing but the comma is stopped, as when both of its parts are blank.
    if (a.patientName.trimmed() == QLatin1String(","))
        return QStringLiteral("Please enter the patient's lastname.");
    // The ID "0" passes without a lookup; any other has to be a valid doctor's.
    if (a.doctorID != QLatin1String("0") && !session::IsValidDoctorID(a.doctorID))
        return QStringLiteral("Please enter patient's requesting doctor");
    // The amount is what is tested, and it is 0 when the quantity is. A blank or unreadable amount
    // counts as 0 as well.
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

// The order matters: checks that need no database, then those that do, then changes to stored
// assessments, then new lines. Every write lies between the start of the transaction and its
// commit.
QString saveAssessment(const Assessment& a, const QString& userID) {
    const QString what = QStringLiteral("The assessment");
    session::refuseWithoutStay(a.hospNum, a.idNum, what);
    qsizetype lines = 0;
    for (const AssessmentLine& l : a.lines)
        if (!l.department.isEmpty()) ++lines;
    // Changes alone of stored assessments' doctor and remarks send no line.
    if (a.headerOn.isEmpty()) session::refuseWithoutLines(lines, what);
    db::Connection& c = session::db();
    const QString user = userID.trimmed();
    db::Transaction tx(c);
    // The unit's settings and the stay read with the transaction's start.
    const QList<db::Recordset> read = c.queryAll({session::HemoSettingsQuery(), session::KnownStayQuery(a.hospNum, a.idNum)});
    // The results are taken by position, so they must stay in the order of the queries above:
    // settings first, stay second.
    session::LoadHemoSettings(read[0]);
    session::refuseUnknownStay(read[1], a.hospNum, a.idNum, what);
    for (qsizetype i = 0; i < a.lines.size(); ++i) {
        const AssessmentLine& l = a.lines[i];
        if (l.department.isEmpty()) continue;
        // The number given is the line's place in the whole list, counting rows without a
        // department, so it can be found in the grid.
        session::refuseBlankLine(i + 1, l.department, QStringLiteral("department"), what);
        session::refuseBlankLine(i + 1, l.code, QStringLiteral("code"), what);
    }
    // The stored assessments this save changes, in order: each open still, or nothing is written.
    QStringList changed;
    bool anyNew = false;
    for (const AssessmentLine& l : a.lines) {
        if (l.department.isEmpty()) continue;
        if (l.storedOn.trimmed().isEmpty()) anyNew = true;
        else if (!changed.contains(l.storedOn.trimmed())) changed << l.storedOn.trimmed();
    }
    // An assessment may be here for its doctor and remarks alone, with none of its lines changed.
    // It has to pass the same check for being open.
    for (const QString& r : a.headerOn)
        if (!changed.contains(r.trimmed())) changed << r.trimmed();
    // A count of 0 means that the number has no rows, that they are marked "R", or that a
    // cashier's entry with a status other than "C" exists for it.
    for (const QString& r : std::as_const(changed))
        if (c.scalar(kOpen, {r}).toInt() == 0)
            throw db::Error(QStringLiteral("Assessment %1 was revoked or taken by the cashier since: its lines can no "
                                           "longer be changed. Delete the changed lines, or revoke it and assess them "
                                           "again.")
                                .arg(r),
                            db::Error::Kind::Refused);
    for (const AssessmentLine& l : a.lines) {
        const QString on = l.storedOn.trimmed();
        if (l.department.isEmpty() || on.isEmpty()) continue;
        // Exactly one row must change. None means that the line is not there; two mean that
        // department and code occur twice on the assessment, and both would have been given the
        // same quantity and amount.
        if (c.exec(kChangeLine, {ToNumber(l.quantity), ToNumber(l.amount), l.specimen, user, on, l.department, l.code}) != 1)
            throw db::Error(QStringLiteral("Assessment %1 holds no single line %2 %3 to change.")
                                .arg(on, l.department.trimmed(), l.code.trimmed()),
                            db::Error::Kind::Refused);
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user,
                                            QStringLiteral("Change Assessment for Patient: %1( %2 - %3 ) ")
                                                .arg(a.patientName, on, l.code));
    }
    for (const QString& r : a.headerOn) {
        c.exec(kChangeHeader, {a.doctorID, a.doctorName.trimmed(), a.remarks.trimmed(), user, r.trimmed()});
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user,
                                            QStringLiteral("Change Assessment for Patient: %1( %2 ) ").arg(a.patientName, r.trimmed()));
    }
    // A number is drawn only when there are new lines, so a save of changes alone uses none up and
    // answers with the first assessment it changed.
    const QString number = anyNew ? drawAssessmentNumber(a.idNum) : changed.value(0);
    // A later try of this save that finds it stored goes on under this number.
    c.noteSaveReference(number);
    // Lines already stored were updated above and are skipped here; sending them again would store
    // them twice. The rest all go under the one number.
    for (const AssessmentLine& l : a.lines) {
        if (l.department.isEmpty() || !l.storedOn.trimmed().isEmpty()) continue;
        c.call(kSaveLine, {number, a.patientName.trimmed(), l.code, l.department, ToNumber(l.quantity),
                           ToNumber(l.amount), QStringLiteral("KS"), user, a.idNum, a.hospNum, a.doctorID,
                           a.doctorName.trimmed(), l.specimen, a.packageCode});
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user,
                                            QStringLiteral("Save Assessment for Patient: %1( %2 - %3 ) ")
                                                .arg(a.patientName, number, l.code));
    }
    // The call for a line carries no remarks, so they are set by number once the lines are sent.
    // Changed headers received theirs above.
    if (anyNew) c.send(kRemark, {a.remarks.trimmed(), number});
    // Committing last keeps lines, headers, audit entries and remarks together: an error thrown
    // earlier never reaches this point.
    tx.commit();
    return number;
}

} // namespace assessment

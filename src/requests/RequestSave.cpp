/*
 * Saves a supply or medicine request to the dialysis log book and later finds what a save stored.
 * A save checks the stay and its lines, then within one transaction either appends each line
 * through a stored procedure or updates the line it changes. Before committing, it notes a
 * reference made of the last log-book key and the request number. The lookup takes that reference
 * apart and pairs the rows written after that key with the lines sent, so it depends on both sides
 * keeping the same order.
 */
#include "RequestSave.h"

#include <QLocale>

#include <algorithm>
#include <optional>

#include "platform/db/Connection.h"
#include "platform/text/Money.h"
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
// The last log-book line before the save: its own lines come after it.
constexpr auto kLastLine = "select coalesce(max(LogbookID), 0) from Hemodialysis..tbhemodialysisLogbook";
// The key alone is not enough to match: stay, request type and item must agree too, and the line
// must still be uncharged and not cancelled. Testing this inside the update leaves no gap between
// check and write, and the affected row count tells the outcome.
constexpr auto kChangeLine =
    "update Hemodialysis..tbhemodialysisLogbook set Dosage = ?, Quantity = ?, Amount = ?, Remarks = ?, FlagValue = ? "
    "where LogbookID = ? and IdNum = ? and RevenueID = ? and trim(ItemID) = ? and coalesce(ChargeSlip, '') = '' "
    "and CancelDate is null";
// The new lines a save wrote, in the order written (see storedRequest).
constexpr auto kLinesWritten =
    "select LogbookID from Hemodialysis..tbhemodialysisLogbook where IdNum = ? and RevenueID = ? and UserID = ? "
    "and LogbookID > ? and coalesce(RequestNum, '') = coalesce(?, '') order by LogbookID";

// The first field of the first row, as a scalar read gives it; empty for none.
QString firstValue(const db::Recordset& rs) {
    return rs.RecordCount() > 0 && rs.FieldCount() > 0 ? rs.value(0, 0).toString() : QString();
}

// A line's quantity and amount as the log book keeps them (the procedure reads a new line's so).
double quantityOf(const Line& l) {
    const QString t = l.quantity.trimmed();
    // Blank text counts as 0 and skips the parse. Otherwise commas are dropped first, so "1,250"
    // gives 1250, while "12x" throws.
    bool ok = t.isEmpty();
    const double v = ok ? 0 : QLocale::c().toDouble(QString(t).remove(u','), &ok);
    if (!ok) throw db::Error(QStringLiteral("The quantity \"%1\" is not a number.").arg(t));
    return v;
}

double amountOf(const Line& l) {
    const QString t = l.amount.trimmed();
    if (t.isEmpty()) return 0;
    const std::optional<text::Money> m = text::Money::parse(t);
    if (!m) throw db::Error(QStringLiteral("The amount \"%1\" is not a number.").arg(t));
    return m->toDouble();
}

// A stored line changed as the line now says; charged or cancelled meanwhile, it is refused.
void changeLine(db::Connection& c, Kind kind, const Patient& patient, const Line& l) {
    const bool pharmacy = kind == Kind::Pharmacy;
    // Values follow the order of the statement's placeholders: five new values, then the five that
    // identify the line. A supply line always gets the flag "0", whatever its generic field holds.
    const int rows = c.exec(kChangeLine, {l.dosage, quantityOf(l), amountOf(l), l.remarks,
                                          pharmacy ? l.generic.trimmed() : QStringLiteral("0"), l.changes,
                                          patient.idNum, typeOf(kind), l.code.trimmed()});
    // No matching row means the line no longer meets the update's conditions. The throw leaves
    // saveRequest before its commit, so the other lines of the request are not kept either.
    if (rows != 1)
        throw db::Error(QStringLiteral("The request of %1 was charged or cancelled meanwhile: it was not changed.")
                            .arg(l.code.trimmed()));
}

} // namespace

QString typeOf(Kind kind) { return kind == Kind::Supply ? QStringLiteral("CS") : QStringLiteral("PH"); }

QString GetHemoPatientType(const QString& idNum) { return session::db().scalar(kPatientType, {idNum}).toString(); }

QString GetDoctorID(const QString& idNum) { return session::db().scalar(kDoctor, {idNum}).toString(); }

bool Check_IfHMO(const QString& idNum) {
    const db::Recordset rs = session::db().query(kAccount, {idNum});
    // A missing visit is an error here rather than a false, so callers must be ready for the
    // throw.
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
                                                  {QString::fromLatin1(kDoctor), {patient.idNum}},
                                                  {QString::fromLatin1(kLastLine), {}}});
    session::refuseUnknownStay(read[0], patient.hospNum, patient.idNum, what);
    session::refuseBlankLines(lines, {{"item code", &Line::code}}, what);
    // Results are picked by position, so the order of the queries above must not change. Without a
    // registration or doctor row the text is empty and the save still goes on.
    const QString patientType = firstValue(read[1]);
    const QString doctor = firstValue(read[2]);
    const bool anyNew = std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.changes == 0; });
    // One number serves all new lines. A save that only changes stored lines draws none, and its
    // number stays empty.
    if (s.AllowPrintRequestForm && anyNew) saved.requestNumber = session::DrawRequestNumber(c);
    const QString when = text::serverDateTime(c.now());
    const QString prefix = pharmacy ? QStringLiteral("Request Medicine :") : QStringLiteral("Request Supply :");
    for (const Line& l : lines) {
        if (l.changes != 0) {
            changeLine(c, kind, patient, l);
            session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), validatedUser, prefix + l.code.trimmed());
            ++saved.lines;
            continue;
        }
        // The procedure's values go by position, with the amount before the quantity. Both are
        // passed as the line's text, not through quantityOf and amountOf, which serve changed
        // lines.
        db::Params values{patient.hospNum, patient.idNum, patientType, l.code, l.amount, l.quantity, l.dosage,
                          QStringLiteral(" "), when, typeOf(kind), doctor, QStringLiteral(" "), validatedUser,
                          l.remarks, l.description, s.UnitStationID, pharmacy ? QStringLiteral("Y") : QStringLiteral("N"),
                          pharmacy ? l.generic.trimmed() : QStringLiteral("0")};
        // The request number is an extra last value, passed only while request forms are printed.
        if (s.AllowPrintRequestForm) values << saved.requestNumber;
        c.call(kAppend, values);
        session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), validatedUser, prefix + l.code.trimmed());
        ++saved.lines;
    }
    session::UpdateLoginRemarks(s.SignedInEmployeeCode,
                                pharmacy ? QStringLiteral("Click Save Button On Pharmacy Requesting;")
                                         : QStringLiteral("Click Save Button On Central Supply Requesting;"));
    // What a later try of this save finds stored, when this one's answer is lost:
    // where its new lines begin, and their number.
    c.noteSaveReference(firstValue(read[3]) + QLatin1Char(' ') + saved.requestNumber);
    // The reference must be noted before this point, so that it exists if the commit succeeds but
    // its answer is lost.
    tx.commit();
    return saved;
}

// Everything after the first space: "5120 77" gives "77", and "5120 " gives empty text.
QString requestNumberIn(const QString& reference) { return reference.section(QLatin1Char(' '), 1); }

StoredRequest storedRequest(const QString& reference, Kind kind, const Patient& patient, const QList<Line>& sent,
                            const QString& validatedUser) {
    StoredRequest stored;
    const qint64 after = reference.section(QLatin1Char(' '), 0, 0).toLongLong();
    stored.requestNumber = requestNumberIn(reference);
    const db::Recordset written = session::db().query(
        kLinesWritten, {patient.idNum, typeOf(kind), validatedUser, after, stored.requestNumber});
    // Counts new lines only, since changed lines already know their key. With a new line, a change
    // of 40 and another new line sent, and rows 101 and 102 written, the keys are 101, 40, 102.
    int next = 0;
    for (const Line& l : sent) {
        if (l.changes != 0) {
            stored.lineKeys << l.changes;
        } else {
            stored.lineKeys << (next < written.RecordCount() ? written.value(next, 0).toLongLong() : 0);
            ++next;
        }
    }
    return stored;
}

} // namespace requests

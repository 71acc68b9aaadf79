#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/text/Money.h"

#include <QLocale>

namespace hospitaldb {

namespace {

// A number the caller sent as text: blank is 0, anything else must be a number.
double numberOf(const db::Args& a, int i, const char* what) {
    const QString t = a.text(i).trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const double v = QLocale::c().toDouble(QString(t).remove(u','), &ok);
    if (!ok) throw db::Error(QStringLiteral("The %1 \"%2\" is not a number.").arg(QLatin1String(what), t));
    return v;
}

double amountOf(const db::Args& a, int i) {
    const QString t = a.text(i).trimmed();
    if (t.isEmpty()) return 0;
    const std::optional<text::Money> m = text::Money::parse(t);
    if (!m) throw db::Error(QStringLiteral("The amount \"%1\" is not a number.").arg(t));
    return m->toDouble();
}

QVariant optionalText(const db::Args& a, int i) { return a.has(i) ? QVariant(a.text(i)) : QVariant(); }

bool isSupplyOrMedicine(const QString& type) { return type == QLatin1String("CS") || type == QLatin1String("PH"); }

// A supply or medicine request line (value 10 "CS" or "PH"), 18 values, the
// request number as a 19th: hospital number, stay, patient type, item, amount,
// quantity, dosage, section, date, type, doctor, extra, user, remarks,
// description, station, the medicine flag ("N"/"Y"), the generic flag.
void appendSupplyOrMedicineLine(db::Connection& c, const db::Args& a) {
    if (a.size() != 18 && a.size() != 19)
        throw db::Error(QStringLiteral("A supply or medicine request line takes 18 or 19 values, not %1.").arg(a.size()));
    c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
           "Dosage, SectionID, TransDate, RevenueID, DoctorID, Extra, UserID, Remarks, Description, StationID, StatFlag, "
           "FlagValue, RequestNum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.text(3), amountOf(a, 4), numberOf(a, 5, "quantity"), a.text(6),
            a.text(7), c.now(), a.text(9), a.text(10), a.text(11), a.text(12), a.text(13), a.text(14), a.text(15),
            a.text(16), a.text(17), optionalText(a, 18)});
}

// An examination request line (value 10 a department), 19 values, the request
// number as a 20th: hospital number, stay, patient type, exam, amount, quantity,
// dosage, section, date, department, doctor, extra, user, remarks, reasons,
// description, station, stat flag, flag. Besides the log-book line it writes
// the department's pending request.
void appendExaminationLine(db::Connection& c, const db::Args& a) {
    if (a.size() != 19 && a.size() != 20)
        throw db::Error(QStringLiteral("An examination request line takes 19 or 20 values, not %1.").arg(a.size()));
    const QDateTime now = c.now();
    const double amount = amountOf(a, 4);
    const double quantity = numberOf(a, 5, "quantity");
    db::Transaction tx(c);
    c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
           "Dosage, SectionID, TransDate, RevenueID, DoctorID, Extra, UserID, Remarks, Reasons, Description, StationID, "
           "StatFlag, FlagValue, RequestNum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.text(3), amount, quantity, a.text(6), a.text(7), now, a.text(9),
            a.text(10), a.text(11), a.text(12), a.text(13), a.text(14), a.text(15), a.text(16), a.text(17), a.text(18),
            optionalText(a, 19)});
    c.exec("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, HospNum, RevenueID, ItemID, Description, "
           "Quantity, Amount, RequestDate, UserID, RecordStatus, Remarks) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', ?)",
           {optionalText(a, 19), a.text(1), a.text(0), a.text(9), a.text(3), a.text(15), quantity, amount, now,
            a.text(12), a.text(13)});
    tx.commit();
}

// One request line in the unit's log book. The supply and medicine windows and
// the examination requests call it with different value lists; value 10 tells
// which: "CS" or "PH" for a supply or medicine line, a department otherwise.
// The line's time is the server's at the save. A request line carries no
// RecordStatus, so it never waits for a dialysis sheet.
db::Recordset spKidney_AppendKidneyLogBook(db::Connection& c, const db::Args& a) {
    if (isSupplyOrMedicine(a.text(9).trimmed()))
        appendSupplyOrMedicineLine(c, a);
    else
        appendExaminationLine(c, a);
    return {};
}

} // namespace

void registerRequestProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_AppendKidneyLogBook", spKidney_AppendKidneyLogBook);
}

} // namespace hospitaldb

#include "Procedures.h"

#include "hospitaldb/StayMoney.h"

#include "platform/db/Connection.h"
#include "platform/text/Money.h"
#include "platform/text/Val.h"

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
    c.send("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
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
    c.send("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, PatientType, ItemID, Amount, Quantity, "
           "Dosage, SectionID, TransDate, RevenueID, DoctorID, Extra, UserID, Remarks, Reasons, Description, StationID, "
           "StatFlag, FlagValue, RequestNum) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.text(3), amount, quantity, a.text(6), a.text(7), now, a.text(9),
            a.text(10), a.text(11), a.text(12), a.text(13), a.text(14), a.text(15), a.text(16), a.text(17), a.text(18),
            optionalText(a, 19)});
    c.send("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, HospNum, RevenueID, ItemID, Description, "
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

// The numbered requests of a stay and type (admission or visit number, "CS" or
// "PH"), newest first: request number, request date, patient name, hospital
// number, admission or visit number, doctor's name.
db::Recordset spHemo_LoadPHCSRequest(db::Connection& c, const db::Args& a) {
    return c.query(QStringLiteral("select r.RequestNum, r.RequestDate, %1 as PatientName, r.HospNum, r.IdNum, "
                                  "trim(coalesce(d.FirstName, '') || ' ' || coalesce(d.LastName, '')) as DoctorName "
                                  "from (select RequestNum, IdNum, max(HospNum) as HospNum, min(TransDate) as RequestDate, "
                                  "max(DoctorID) as DoctorID from Hemodialysis..tbhemodialysisLogbook "
                                  "where IdNum = ? and RevenueID = ? and coalesce(RequestNum, '') <> '' "
                                  "group by RequestNum, IdNum) r "
                                  "left join Patient_Data..tbMaster m on m.HospNum = r.HospNum "
                                  "left join Build_File..tbCoDoctor d on d.DoctorID = r.DoctorID "
                                  "order by r.RequestDate desc, r.RequestNum desc")
                       .arg(QLatin1String(kPatientName)),
                   {a.text(0).trimmed(), a.text(1).trimmed()});
}

// A request line by the key the pending and cancellation lists hand out (its log-book line).
qint64 lineKey(const db::Args& a, int i) {
    bool ok = false;
    const qint64 key = a.text(i).trimmed().toLongLong(&ok);
    if (!ok) throw db::Error(QStringLiteral("\"%1\" is no request line.").arg(a.text(i).trimmed()));
    return key;
}

// The supply and medicine request lines of the patients whose last name starts
// with the text (flag, last name): not yet charged, or with flag "1" charged
// (their slip printed). Posted stock lines ('X') are no requests; cancelled
// lines never show. By position: 0 hospital
// number, 1 stay, 2 patient, 3 request number, 4 type, 5 item, 6 description,
// 7 dosage, 8 request date, 9 remarks, 10 requested by, 11 station, 12 patient
// type, 13 the line's key, 14 generic flag, 15 medicine flag, 16 (empty),
// 17 room, 18 doctor, 19 doctor's name, 20 quantity, 21 charge date, 22 charged
// by, 23 slip, 24-26 (empty), 27 the slip when charged, 28 amount.
db::Recordset spHemo_NurseRequest(db::Connection& c, const db::Args& a) {
    const bool charged = a.text(0).trimmed() == QLatin1String("1");
    return c.query(QStringLiteral(
                       "select l.HospNum, l.IdNum, %1 as PatientName, l.RequestNum, l.RevenueID as RequestType, l.ItemID, "
                       "l.Description, l.Dosage, l.TransDate as RequestDate, l.Remarks, l.UserID as RequestedBy, "
                       "l.StationID, l.PatientType, cast(l.LogbookID as varchar(20)) as LineKey, l.FlagValue, l.StatFlag, "
                       "'' as Extra16, coalesce(p.RoomID, 'OPD') as RoomID, "
                       "coalesce(nullif(l.DoctorID, ''), p.AttendingDr1, o.DoctorID1, '') as DoctorID, "
                       "trim(coalesce(d.FirstName, '') || ' ' || coalesce(d.LastName, '')) as DoctorName, l.Quantity, "
                       "l.ChargeDate, l.ChargedBy, l.ChargeSlip, '' as Extra24, '' as Extra25, '' as Extra26, "
                       "coalesce(l.ChargeSlip, '') as Charged, l.Amount "
                       "from Hemodialysis..tbhemodialysisLogbook l "
                       "left join Patient_Data..tbMaster m on m.HospNum = l.HospNum "
                       "left join Patient_Data..tbPatient p on p.IdNum = l.IdNum "
                       "left join Patient_Data..tbOutPatient o on o.IdNum = l.IdNum "
                       "left join Build_File..tbCoDoctor d "
                       "on d.DoctorID = coalesce(nullif(l.DoctorID, ''), p.AttendingDr1, o.DoctorID1) "
                       "where l.RevenueID in ('CS', 'PH') and coalesce(l.Status, '') <> 'X' and l.CancelDate is null "
                       "and coalesce(l.ChargeSlip, '') %2 '' "
                       "and %3 "
                       "order by l.TransDate, l.LogbookID")
                       .arg(QLatin1String(kPatientName), charged ? QLatin1String("<>") : QLatin1String("="),
                            lastNameStarts()),
                   {db::namePrefix(a.text(1).trimmed())});
}

// Marks a request line charged (stay, slip, item, date, user, the line's key,
// request date): the slip, the server's time and the user. A line charged or
// cancelled meanwhile, or not of that stay and item, is an error.
db::Recordset Hemo_UpdateNurse(db::Connection& c, const db::Args& a) {
    const int rows = c.exec("update Hemodialysis..tbhemodialysisLogbook set ChargeSlip = ?, ChargeDate = ?, ChargedBy = ? "
                            "where LogbookID = ? and IdNum = ? and trim(ItemID) = ? and coalesce(ChargeSlip, '') = '' "
                            "and CancelDate is null",
                            {a.text(1).trimmed(), c.now(), a.text(4), lineKey(a, 5), a.text(0), a.text(2).trimmed()});
    if (rows != 1) throw db::Error(QStringLiteral("This request has been charged or cancelled meanwhile."));
    return {};
}

// The charged request lines that may still be cancelled (kind "0": by the
// patient's last name, "1": by charge slip; the text's start): RequestNum (the
// line's key), RefNum (its slip), Patient, Exam, TransDate (when charged).
db::Recordset spKidney_CancelList(db::Connection& c, const db::Args& a) {
    const bool bySlip = a.text(0).trimmed() == QLatin1String("1");
    return c.query(QStringLiteral("select cast(l.LogbookID as varchar(20)) as RequestNum, l.ChargeSlip as RefNum, "
                                  "%1 as Patient, l.Description as Exam, l.ChargeDate as TransDate "
                                  "from Hemodialysis..tbhemodialysisLogbook l "
                                  "left join Patient_Data..tbMaster m on m.HospNum = l.HospNum "
                                  "where coalesce(l.ChargeSlip, '') <> '' and l.CancelDate is null "
                                  "and %2 order by l.ChargeDate, l.LogbookID")
                       .arg(QLatin1String(kPatientName),
                            bySlip ? QStringLiteral("upper(l.ChargeSlip) like ? escape '\\'") : lastNameStarts()),
                   {bySlip ? db::likePrefix(a.text(1).trimmed().toUpper()) : db::namePrefix(a.text(1).trimmed())});
}

// One charged, not cancelled request line by its key: PatientType ("I" for an
// admission, "O" for a visit), IdNum, HospNum, RefNum (its slip), RevenueID
// (the department charged, "HD"), ItemID, Exam, Amount, Quantity, RoomID.
db::Recordset spKidney_LoadRequest(db::Connection& c, const db::Args& a) {
    bool ok = false;
    const qint64 key = a.text(0).trimmed().toLongLong(&ok);
    const QStringList columns{"PatientType", "IdNum", "HospNum", "RefNum", "RevenueID", "ItemID", "Exam", "Amount",
                              "Quantity", "RoomID"};
    if (!ok) return db::Recordset(columns, {});
    const db::Recordset rs = c.query("select l.IdNum, l.HospNum, l.ChargeSlip, l.ItemID, l.Description, l.Amount, "
                                     "l.Quantity, coalesce(p.RoomID, 'OPD') as RoomID "
                                     "from Hemodialysis..tbhemodialysisLogbook l "
                                     "left join Patient_Data..tbPatient p on p.IdNum = l.IdNum "
                                     "where l.LogbookID = ? and coalesce(l.ChargeSlip, '') <> '' and l.CancelDate is null",
                                     {key});
    if (rs.Eof()) return db::Recordset(columns, {});
    const QString idNum = rs.text("IdNum");
    const bool admission = text::IsNumeric(idNum.trimmed());
    return db::Recordset(columns, {admission ? QStringLiteral("I") : QStringLiteral("O"), idNum, rs.text("HospNum"),
                                   rs.text("ChargeSlip"), QStringLiteral("HD"), rs.text("ItemID"), rs.text("Description"),
                                   rs.number("Amount"), rs.number("Quantity"), rs.text("RoomID")});
}

// Cancels one charged request line (its key) once; a second cancellation, or
// a line never charged, is an error.
db::Recordset spKidney_CancelRequest(db::Connection& c, const db::Args& a) {
    const int rows = c.exec("update Hemodialysis..tbhemodialysisLogbook set CancelDate = ?, CancelledBy = ? "
                            "where LogbookID = ? and coalesce(ChargeSlip, '') <> '' and CancelDate is null",
                            {c.now(), a.has(1) ? a.text(1) : QString(), lineKey(a, 0)});
    if (rows != 1) throw db::Error(QStringLiteral("This request has already been cancelled."));
    return {};
}

// The visit's patient (patient type, visit number): LastName, FirstName, MiddleName.
db::Recordset spGlobal_OutMaster(db::Connection& c, const db::Args& a) {
    return c.query("select m.LastName, m.FirstName, m.MiddleName from Patient_Data..tbOutPatient o "
                   "inner join Patient_Data..tbMaster m on m.HospNum = o.HospNum where o.IdNum = ?",
                   {a.text(1).trimmed()});
}

// A station charge posted again with its amount negated: patient type, stay,
// hospital number, slip, department, item, quantity, the negated amount, '',
// user, room, 'P' or 'D', extra. The unit's cancel writer records it; what
// still stands of the line must cover it, so a charge is never reversed twice.
// As every change of the stay's money it holds the stay's lock, leaves a bill
// that Billing closed as it is and never takes the stay's net below zero.
db::Recordset spGlobal_SaveCharges(db::Connection& c, const db::Args& a) {
    if (a.size() != 13) throw db::Error(QStringLiteral("spGlobal_SaveCharges takes 13 values, not %1.").arg(a.size()));
    const text::Money reversal = -text::Money::fromText(a.text(7));
    db::Transaction tx(c);
    lockStayMoney(c, a.text(1));
    if (billClosed(c, a.text(1))) throw db::Error(billClosedMessage());
    const db::Recordset standing =
        c.call("Hemodialysis..spKidney_VerifyCharges", {a.text(1), a.text(5).trimmed(), a.text(3).trimmed(), a.text(4)});
    if (standing.Eof() || reversal.isZero() || text::Money::fromDouble(standing.number("Amount")) < reversal)
        throw db::Error(QStringLiteral("Nothing of this charge is left to reverse."));
    const QString below = belowZeroRefusal(
        c, a.text(1), reversal, QStringLiteral("Reversing %1 of %2").arg(reversal.format(), itemName(c, a.text(5))));
    if (!below.isEmpty()) throw db::Error(below);
    c.call("Hemodialysis..spKidney_UpdateCharging",
           {a.text(2), a.text(1), a.text(5).trimmed(), reversal.toDouble(), a.number(6), c.now(), a.text(4), a.text(9),
            a.text(0), QStringLiteral("C"), a.text(10), a.text(3).trimmed(), a.text(12),
            QStringLiteral("Request cancelled")});
    tx.commit();
    return {};
}

// Flags one line of a slip (slip, department, item, flag): the cash assessment's
// line, or else the unit's charging row of a receivable charge posted under it.
db::Recordset spGlobal_CashUpdate(db::Connection& c, const db::Args& a) {
    const db::Params args{a.text(3).left(1), a.text(0).trimmed(), a.text(1).trimmed(), a.text(2).trimmed()};
    int rows = c.exec("update Billing..tbCashAssessment set CashFlag = ? where AssessmentID = "
                      "(select min(AssessmentID) from Billing..tbCashAssessment "
                      "where RefNum = ? and RevenueID = ? and ItemID = ?)",
                      args);
    if (rows == 0)
        rows = c.exec("update Hemodialysis..tbKidneyCharges set CashFlag = ? where ChargeID = "
                      "(select min(ChargeID) from Hemodialysis..tbKidneyCharges "
                      "where RefNum = ? and RevenueID = ? and ItemID = ?)",
                      args);
    if (rows != 1) throw db::Error(QStringLiteral("No cash line of slip %1 holds that item.").arg(a.text(0).trimmed()));
    return {};
}

} // namespace

void registerRequestProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_AppendKidneyLogBook", spKidney_AppendKidneyLogBook);
    r.add("HemoDialysis..spHemo_LoadPHCSRequest", spHemo_LoadPHCSRequest, 2);
    r.add("Hemodialysis..spHemo_NurseRequest", spHemo_NurseRequest, 2);
    r.add("Hemodialysis..Hemo_UpdateNurse", Hemo_UpdateNurse, 7);
    r.add("Hemodialysis..spKidney_CancelList", spKidney_CancelList, 2);
    r.add("Hemodialysis..spKidney_LoadRequest", spKidney_LoadRequest, 1);
    r.add("Hemodialysis..spKidney_CancelRequest", spKidney_CancelRequest);
    r.add("PATIENT_DATA..spGlobal_OutMaster", spGlobal_OutMaster, 2);
    r.add("STATION..spGlobal_SaveCharges", spGlobal_SaveCharges, 13);
    r.add("BILLING..spGlobal_CashUpdate", spGlobal_CashUpdate, 4);
}

} // namespace hospitaldb

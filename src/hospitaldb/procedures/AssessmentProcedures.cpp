#include "Procedures.h"

#include "platform/db/Connection.h"
#include "platform/text/Format.h"
#include <QDateTime>
#include "platform/text/Money.h"
#include "platform/text/Val.h"

namespace hospitaldb {

namespace {

// One line of a cash assessment for the cashier, fourteen values: number,
// patient's name, item, department, quantity, amount, slip type, user,
// admission, hospital number, doctor's ID, doctor's name, specimen, package code.
// Stamped with the server's time of the call.
db::Recordset spPatient_data_Assessment(db::Connection& c, const db::Args& a) {
    c.send("insert into Billing..tbCashAssessment (RefNum, PatientName, ItemID, RevenueID, Quantity, Amount, SlipType, "
           "UserID, IdNum, HospNum, DoctorID, DoctorName, SpecimenID, PackageCode, TransDate) "
           "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {a.text(0), a.text(1), a.text(2), a.text(3), a.number(4), a.number(5), a.text(6), a.text(7), a.text(8),
            a.text(9), a.text(10), a.text(11), a.text(12), a.text(13), c.now()});
    return {};
}

// The assessments by number with their cashier status: "REVOKED", the receipt
// ("OR" and its number) once a live cash transaction holds the number, else "OPEN".
constexpr auto kStatusList =
    "select a.RefNum, max(a.PatientName) as PatientName, max(a.DoctorName) as DoctorName, max(a.UserID) as UserID, "
    "min(a.TransDate) as TransDate, sum(a.Amount) as Amount, max(coalesce(a.Status, '')) as Status, "
    "max(a.HospNum) as HospNum, max(a.IdNum) as IdNum, "
    "max(case when c.RefNum is null then null else 'OR' || coalesce(c.ORNumber, '') end) as ORStatus "
    "from Billing..tbCashAssessment a "
    "left join Billing..tbCashCommunication c on c.RefNum = a.RefNum and coalesce(c.Status, '') <> 'C' "
    "where %1 and (? = 'Y' or a.TransDate >= ?) "
    "group by a.RefNum order by min(a.TransDate) desc, a.RefNum desc";

db::Recordset statusList(db::Connection& c, const QString& lastName, bool previous) {
    const auto rs = c.query(QString::fromLatin1(kStatusList).arg(db::nameStartsWith(QStringLiteral("a.PatientName"))),
                            {db::namePrefix(lastName), previous ? "Y" : "N", QDateTime(c.today(), QTime(0, 0))});
    const QStringList columns = {"Patient Name", "Requesting Doctor", "Assessed By", "Date Assessed", "Assessment #",
                                 "Amount", "Status", "Hosp. #", "Adm. #"};
    QList<QVariant> cells;
    for (int r = 0; r < rs.RecordCount(); ++r) {
        const QString status = rs.value(r, "Status").toString() == QLatin1String("R") ? QStringLiteral("REVOKED")
                               : !rs.value(r, "ORStatus").isNull()                ? rs.value(r, "ORStatus").toString()
                                                                                  : QStringLiteral("OPEN");
        cells << rs.value(r, "PatientName") << rs.value(r, "DoctorName") << rs.value(r, "UserID")
              << text::Format(rs.value(r, "TransDate"), QStringLiteral("mm/dd/yyyy hh:nn AM/PM"))
              << rs.value(r, "RefNum")
              << text::Money::fromText(rs.value(r, "Amount").toString()).format(QStringLiteral("#,##0.00")) << status
              << rs.value(r, "HospNum") << rs.value(r, "IdNum");
    }
    return db::Recordset(columns, cells);
}

// The assessments of the patients whose name begins with the text: today's, or
// every one when the second value is 'Y'. Nine columns, the number in the fifth,
// the status in the seventh, the hospital number in the eighth and the stay in
// the ninth.
db::Recordset spKidney_AssessmentStatusNew(db::Connection& c, const db::Args& a) {
    return statusList(c, a.text(0).trimmed(), a.text(1).trimmed() == QLatin1String("Y"));
}

// Today's assessments of every patient, in the same columns.
db::Recordset spKidney_AssessmentStatus(db::Connection& c, const db::Args&) { return statusList(c, QString(), false); }

// Revokes an assessment (name, number, hospital number, user) unless the cashier
// processed it or it was revoked meanwhile. One row, Result: 'R' revoked now,
// 'P' processed by the cashier, 'X' already revoked or no such assessment.
db::Recordset spKidney_AssessRevoke(db::Connection& c, const db::Args& a) {
    const QString number = a.text(1).trimmed();
    db::Transaction tx(c);
    QString result;
    if (c.scalar("select count(*) from Billing..tbCashCommunication where RefNum = ? and coalesce(Status, '') <> 'C'",
                 {number})
            .toInt() > 0) {
        result = QStringLiteral("P");
    } else {
        const int rows = c.exec("update Billing..tbCashAssessment set Status = 'R', RevokedBy = ?, RevokeDate = ? "
                                "where RefNum = ? and HospNum = ? and coalesce(Status, '') <> 'R'",
                                {a.text(3).trimmed(), c.now(), number, a.text(2).trimmed()});
        result = rows > 0 ? QStringLiteral("R") : QStringLiteral("X");
    }
    tx.commit();
    return db::Recordset({QStringLiteral("Result")}, {result});
}

// The cashier's posting of a paid assessment, which the hospital's billing
// program does (the admin tool stands in for it where there is none): the
// receipt marks the assessment processed, so it can no longer be revoked, and
// each of its lines enters the unit's log book under the assessment's number,
// waiting for the session's dialysis sheet as a posted supply line does. The
// money stays the cashier's: the log-book lines are no charges of the unit.
// All or nothing. Values: assessment number, the posting user. Returns Posted =
// the lines entered.
db::Recordset spCashier_PostAssessment(db::Connection& c, const db::Args& a) {
    const QString number = a.text(0).trimmed();
    const QString user = a.text(1).trimmed();
    if (number.isEmpty()) throw db::Error(QStringLiteral("Give the number of the assessment to post."));
    db::Transaction tx(c);
    const db::Recordset lines =
        c.query("select a.IdNum, a.HospNum, a.ItemID, a.RevenueID, a.Quantity, a.Amount, a.DoctorID, a.DoctorName, "
                "coalesce(a.Status, '') as Status, "
                "coalesce(o.OtherRevenue, i.DrugName, r.ItemName, a.ItemID) as Description "
                "from Billing..tbCashAssessment a "
                "left join Build_File..tbCoOtherRevenue o on o.OtherSectionID = a.RevenueID and o.OtherRevenueID = a.ItemID "
                "left join Inventory..tbInvMaster i on i.ItemID = a.ItemID "
                "left join Build_File..tbCoRevenueCode r on r.RevenueID = a.RevenueID "
                "where a.RefNum = ? order by a.AssessmentID",
                {number});
    if (lines.RecordCount() == 0) throw db::Error(QStringLiteral("No assessment has the number %1.").arg(number));
    for (int i = 0; i < lines.RecordCount(); ++i)
        if (lines.value(i, "Status").toString() == QLatin1String("R"))
            throw db::Error(QStringLiteral("Assessment %1 was revoked; it cannot be posted.").arg(number));
    if (c.scalar("select count(*) from Billing..tbCashCommunication where RefNum = ? and coalesce(Status, '') <> 'C'",
                 {number})
            .toInt() > 0)
        throw db::Error(QStringLiteral("Assessment %1 is already posted.").arg(number));

    const QString idNum = lines.value(0, "IdNum").toString(), hospNum = lines.value(0, "HospNum").toString();
    const bool admission = text::IsNumeric(idNum.trimmed());
    const QVariant room = admission
        ? c.scalar("select RoomID from Patient_Data..tbPatient where IdNum = ?", {idNum})
        : QVariant(QStringLiteral("OPD"));
    const QDateTime at = c.now();
    text::Money total;
    for (int i = 0; i < lines.RecordCount(); ++i) {
        const text::Money amount = text::Money::fromText(lines.value(i, "Amount").toString());
        total += amount;
        c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, DoctorID, "
               "RecordStatus, ItemID, RevenueID, Description, Quantity, Amount, PatientType, UserID, RequestDoctorName) "
               "values (?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?)",
               {hospNum, idNum, number, at, room, lines.value(i, "DoctorID"), lines.value(i, "ItemID"),
                lines.value(i, "RevenueID"), lines.value(i, "Description"), lines.value(i, "Quantity"),
                amount.toDouble(), admission ? QStringLiteral("I") : QStringLiteral("O"), user,
                lines.value(i, "DoctorName")});
    }
    c.exec("insert into Billing..tbCashCommunication (RefNum, IdNum, HospNum, Amount, TransDate, Status) "
           "values (?, ?, ?, ?, ?, '')",
           {number, idNum, hospNum, total.toDouble(), at});
    tx.commit();
    return db::Recordset({QStringLiteral("Posted")}, {lines.RecordCount()});
}

} // namespace

void registerAssessmentProcedures(db::ProcedureRegistry& r) {
    r.add("Billing..spCashier_PostAssessment", spCashier_PostAssessment, 2);
    r.add("Patient_Data..spPatient_data_Assessment", spPatient_data_Assessment, 14);
    r.add("Hemodialysis..spKidney_AssessmentStatusNew", spKidney_AssessmentStatusNew, 2);
    r.add("Hemodialysis..spKidney_AssessmentStatus", spKidney_AssessmentStatus, 0);
    r.add("Hemodialysis..spKidney_AssessRevoke", spKidney_AssessRevoke, 4);
}

} // namespace hospitaldb

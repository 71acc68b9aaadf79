#include "Procedures.h"

#include "hospitaldb/NumberSeries.h"
#include "hospitaldb/TreatmentSheetColumns.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/text/Val.h"

#include <QDateTime>
#include <QStringList>

namespace hospitaldb {

namespace {

// The result list's shape for waiting sessions (one row each, as the unit's
// waiting sessions define them): hospital number, admission number, request
// number (the entry's RefNum), name, item, date, patient type (I for an
// admission, O for a visit), item ID.
constexpr auto kWaitingColumns =
    "select l.HospNum, l.IdNum, l.RefNum as RequestNum, %1 as PatientName, l.Description, l.TransDate, "
    "coalesce(nullif(l.PatientType, ''), case when p.IdNum is not null then 'I' else 'O' end) as PatientType, "
    "l.ItemID "
    "from Hemodialysis..vwWaitingSessions l "
    "left join Patient_Data..tbMaster m on m.HospNum = l.HospNum "
    "left join Patient_Data..tbPatient p on p.IdNum = l.IdNum ";

constexpr auto kSheetTable = "Hemodialysis..tbHemoTreatmentSheet";

int sheetVersion(db::Connection& c) {
    return int(c.scalar("select coalesce(TreatmentSheetVersion, 0) from Hemodialysis..tbHemo_settings limit 1")
                   .toLongLong());
}

// The stored sessions of the store the unit's setting selects, one row each:
// hospital number, admission number, the sheet's key (column 3), the session's
// request number (column 4), name, date, patient type, encoder.
db::Recordset storedSessions(db::Connection& c, const QString& where, const db::Params& params) {
    const QString sql =
        sheetVersion(c) == 0
            ? QStringLiteral("select r.HospNum, r.IdNum, r.RequestNum, r.RequestNum as SessionRequest, %1 as PatientName, "
                             "r.TransDate, r.PatientType, r.UserID "
                             "from Hemodialysis..tbHemodialysisResultEntry r "
                             "left join Patient_Data..tbMaster m on m.HospNum = r.HospNum "
                             "where %2 order by r.TransDate desc, r.RequestNum")
            : QStringLiteral("select r.HospNum, r.IdNum, r.RequestNum, r.RefNum as SessionRequest, %1 as PatientName, "
                             "r.TransDate, r.PatientType, r.UserId "
                             "from Hemodialysis..tbHemoTreatmentSheet r "
                             "left join Patient_Data..tbMaster m on m.HospNum = r.HospNum "
                             "where %2 order by r.TransDate desc, r.RequestNum");
    return c.query(sql.arg(QLatin1String(kPatientName), where), params);
}

// The patient a clicked cell names: its hospital number, admission number,
// request number or name, whichever column was clicked.
QString cellCondition(const char* table = "r", const char* request = "RequestNum") {
    return QStringLiteral("(%1.HospNum = ? or %1.IdNum = ? or %1.%2 = ? or %3 = ?)")
        .arg(QLatin1String(table), QLatin1String(request), QLatin1String(kPatientName));
}

db::Params cellParams(const QString& cell) { return {cell, cell, cell, cell}; }

} // namespace

// The sessions that wait for a treatment sheet, one row each, oldest first:
// hospital number, admission number, request number (RefNum), name, RefNum,
// item, item ID, room, date. Forms: (flag) lists them all; (type, last name)
// and (type, last name, date) narrow them to last names that begin with the
// text and, with a date, to sessions logged up to that day. The type never
// narrows: the load sends '1' and the search an empty one for the same list.
db::Recordset spKidney_ListKidneyPatient(db::Connection& c, const db::Args& a) {
    QString where = QStringLiteral("1 = 1");
    db::Params params;
    if (a.size() >= 2) {
        where += QStringLiteral(" and ") + lastNameStarts();
        params << db::namePrefix(a.text(1).trimmed());
    }
    if (a.size() >= 3 && a.date(2).isValid()) {
        where += QStringLiteral(" and l.TransDate < ?");
        params << QDateTime(a.date(2).addDays(1), QTime(0, 0));
    }
    return c.query(QStringLiteral("select l.HospNum, l.IdNum, l.RefNum as RequestNum, %1 as PatientName, l.RefNum, "
                                  "l.Description, l.ItemID, l.RoomID, l.TransDate "
                                  "from Hemodialysis..vwWaitingSessions l "
                                  "left join Patient_Data..tbMaster m on m.HospNum = l.HospNum "
                                  "where %2 order by l.TransDate, l.LogbookID, l.ItemID")
                       .arg(QLatin1String(kPatientName), where),
                   params);
}

// Stored sessions whose patient's last name begins with the text.
db::Recordset spSearchPatientsWithResult(db::Connection& c, const db::Args& a) {
    return storedSessions(c, lastNameStarts(), {db::namePrefix(a.text(0).trimmed())});
}

// The sessions of the patient a clicked cell names (last name, flag, cell):
// with flag '1' the waiting sessions, otherwise the stored sessions.
db::Recordset spKidney_SearchHemodialysisPatient(db::Connection& c, const db::Args& a) {
    const QString lastName = db::namePrefix(a.text(0).trimmed());
    const QString cell = a.text(2).trimmed();
    if (a.text(1).trimmed() == QLatin1String("1")) {
        return c.query(QString::fromLatin1(kWaitingColumns).arg(QLatin1String(kPatientName)) +
                           QStringLiteral("where %1 and %2 "
                                          "order by l.TransDate, l.LogbookID, l.ItemID")
                               .arg(lastNameStarts(), cellCondition("l", "RefNum")),
                       db::Params{lastName} + cellParams(cell));
    }
    return storedSessions(c, lastNameStarts() + QStringLiteral(" and ") + cellCondition(),
                          db::Params{lastName} + cellParams(cell));
}

// The stored sessions of the patient a clicked cell names.
db::Recordset spGetResults(db::Connection& c, const db::Args& a) {
    return storedSessions(c, cellCondition(), cellParams(a.text(0).trimmed()));
}

// Waiting sessions by last name (last name, flag), in the result list's shape.
db::Recordset spKidney_HemodialysisPatient(db::Connection& c, const db::Args& a) {
    return c.query(QString::fromLatin1(kWaitingColumns).arg(QLatin1String(kPatientName)) +
                       QStringLiteral("where %1 order by l.TransDate, l.LogbookID, l.ItemID").arg(lastNameStarts()),
                   {db::namePrefix(a.text(0).trimmed())});
}

// The stay of an admission or visit number, one row: HospNum, IdNum,
// PatientName, Age, Sex, CivilStatus, RoomID, AdmDate (as every paper prints
// it). A number of digits is an admission, any other a visit (room "OPD"). The
// civil status is its name; the age is in completed years on the server's date
// from the birth date, or the stored age (the visit's, else the master's) when
// there is no birth date. No row for an unknown stay.
db::Recordset spGetHemoAdmDetails(db::Connection& c, const db::Args& a) {
    const QString idNum = a.text(0).trimmed();
    const bool admission = text::IsNumeric(idNum);
    const QString sql = admission
        ? QStringLiteral("select p.HospNum, p.IdNum, %1 as PatientName, m.Age, m.Sex, "
                         "coalesce(cs.CivilStatus, m.CivilStatus) as CivilStatus, p.RoomID, sa.AdmDate, m.BirthDate "
                         "from Patient_Data..tbPatient p "
                         "left join Hemodialysis..vwStayAdmission sa on sa.IdNum = p.IdNum "
                         "left join Patient_Data..tbMaster m on m.HospNum = p.HospNum "
                         "left join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
                         "where p.IdNum = ?")
        : QStringLiteral("select o.HospNum, o.IdNum, %1 as PatientName, "
                         "coalesce(nullif(trim(o.Age), ''), m.Age) as Age, m.Sex, "
                         "coalesce(cs.CivilStatus, m.CivilStatus) as CivilStatus, 'OPD' as RoomID, sa.AdmDate, "
                         "m.BirthDate from Patient_Data..tbOutPatient o "
                         "left join Hemodialysis..vwStayAdmission sa on sa.IdNum = o.IdNum "
                         "left join Patient_Data..tbMaster m on m.HospNum = o.HospNum "
                         "left join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
                         "where o.IdNum = ?");
    const db::Recordset rs = c.query(sql.arg(QLatin1String(kPatientName)), {idNum});
    if (rs.Eof()) return rs;
    const QStringList columns{QStringLiteral("HospNum"), QStringLiteral("IdNum"), QStringLiteral("PatientName"),
                              QStringLiteral("Age"),     QStringLiteral("Sex"),   QStringLiteral("CivilStatus"),
                              QStringLiteral("RoomID"),  QStringLiteral("AdmDate")};
    QList<QVariant> cells;
    for (const QString& column : columns) cells << rs.value(0, column);
    const QDate born = db::toDate(rs.value(0, QStringLiteral("BirthDate")));
    if (born.isValid()) cells[3] = QString::number(text::completedYears(born, c.today()));
    return db::Recordset(columns, cells);
}

// The stored treatment sheet of a request number: every stored column and the
// patient's name from the master file. No row for an unknown number.
db::Recordset spretrieveresults(db::Connection& c, const db::Args& a) {
    return c.query(QStringLiteral("select s.*, %1 as PatientName from Hemodialysis..tbHemoTreatmentSheet s "
                                  "left join Patient_Data..tbMaster m on m.HospNum = s.HospNum "
                                  "where s.RequestNum = ?")
                       .arg(QLatin1String(kPatientName)),
                   {a.text(0)});
}

// Stores a treatment sheet from its 130 values, kept as given. An empty value 1
// makes a new sheet under the next number of the series, drawn atomically, by
// the user of value 10 at the server's time; a session (admission number, value
// 129 and value 130: the log-book entry's slip and item) that has a sheet already
// is refused before the draw, as is a sheet
// without hospital number, admission number or user. Otherwise the sheet of that number
// has its values replaced (an unknown number is an error) but keeps its first
// author and date: value 10 is recorded as who changed it, with the time, and
// the change is written to the audit trail. Returns one row: the sheet's RequestNum.
db::Recordset spSaveHemoTreatmentSheet(db::Connection& c, const db::Args& a) {
    const QStringList& columns = treatmentSheetColumns();
    if (a.size() != int(columns.size()))
        throw db::Error(QStringLiteral("The treatment sheet takes %1 values, not %2.").arg(columns.size()).arg(a.size()));
    if (a.text(1).trimmed().isEmpty() || a.text(2).trimmed().isEmpty())
        throw db::Error(QStringLiteral("A treatment sheet needs a hospital number and an admission number."));
    const qsizetype author = columns.indexOf(QStringLiteral("UserId"));
    if (a.text(int(author)).trimmed().isEmpty())
        throw db::Error(QStringLiteral("A treatment sheet needs the employee who writes it."));
    QString request = a.text(0);
    const QString idNum = a.text(2), session = a.text(int(columns.indexOf(QStringLiteral("RefNum"))));
    const QString item = a.text(int(columns.indexOf(QStringLiteral("ItemID"))));
    db::Transaction tx(c);
    // Workstations writing the same sheet, or a new sheet of the same session, queue here.
    c.lock(QString::fromLatin1(kSheetTable),
           request.isEmpty() ? idNum + QChar(0x1f) + session + QChar(0x1f) + item : request);
    if (request.isEmpty() && !session.isEmpty()) {
        // A session has one sheet: a second one is refused before a number is drawn.
        const db::Recordset stored =
            c.query("select RequestNum, UserId from Hemodialysis..tbHemoTreatmentSheet "
                    "where IdNum = ? and RefNum = ? and coalesce(ItemID, '') = ?",
                    {idNum, session, item});
        if (!stored.Eof())
            throw db::Error(QStringLiteral("The treatment sheet of session %1 was already saved as number %2 by "
                                           "employee %3. Open it from the stored sheets to change it.")
                                .arg(session, stored.text(QStringLiteral("RequestNum")).trimmed(),
                                     stored.text(QStringLiteral("UserId")).trimmed()));
    }
    if (request.isEmpty()) {
        db::Params values;
        for (int i = 1; i < a.size(); ++i) values << a.text(i);
        request = QString::number(drawNumberAbove(c, QStringLiteral("Hemodialysis..tbHemoLastTreatmentSheet"),
                                                  QStringLiteral("Hemodialysis..tbHemoTreatmentSheet"),
                                                  QStringLiteral("RequestNum")));
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        c.exec(QStringLiteral("insert into Hemodialysis..tbHemoTreatmentSheet (%1, TransDate) values (%2, ?)")
                   .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
               db::Params{request} + values + db::Params{c.now()});
    } else {
        QStringList sets;
        db::Params values;
        for (qsizetype i = 1; i < columns.size(); ++i) {
            if (i == author) continue;
            sets << columns[i] + QStringLiteral(" = ?");
            values << a.text(int(i));
        }
        const QString user = a.text(int(author));
        const int changed =
            c.exec(QStringLiteral("update Hemodialysis..tbHemoTreatmentSheet set %1, ModifiedBy = ?, ModifiedDate = ? "
                                  "where RequestNum = ?")
                       .arg(sets.join(QStringLiteral(", "))),
                   values + db::Params{user, c.now(), request});
        if (changed != 1)
            throw db::Error(QStringLiteral("No stored treatment sheet has the number %1.").arg(request));
        spSaveUserLogs(c, db::Args({QStringLiteral("HD"), user, QStringLiteral("Update Treatment Sheet : ") + request}));
    }
    tx.commit();
    return c.query(QStringLiteral("select RequestNum from Hemodialysis..tbHemoTreatmentSheet where RequestNum = ?"),
                   {request});
}

void registerResultEntryProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_ListKidneyPatient", spKidney_ListKidneyPatient);
    r.add("Hemodialysis..spSearchPatientsWithResult", spSearchPatientsWithResult, 1);
    r.add("Hemodialysis..spKidney_SearchHemodialysisPatient", spKidney_SearchHemodialysisPatient, 3);
    r.add("Hemodialysis..spGetResults", spGetResults, 1);
    r.add("Hemodialysis..spKidney_HemodialysisPatient", spKidney_HemodialysisPatient, 2);
    r.add("Hemodialysis..spGetHemoAdmDetails", spGetHemoAdmDetails, 1);
    r.add("Hemodialysis..spretrieveresults", spretrieveresults, 1);
    r.add("Hemodialysis..spSaveHemoTreatmentSheet", spSaveHemoTreatmentSheet, 130);
}

} // namespace hospitaldb

#include "Procedures.h"

#include "hospitaldb/Employees.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

#include <algorithm>

namespace hospitaldb {

namespace {

// The unit's departments (RevenueID, ItemName) whose code or name holds the
// text as typed; every department for an empty text.
db::Recordset spLoad_RevenueList(db::Connection& c, const db::Args& a) {
    const QString search = a.text(0);
    return c.query("select RevenueID, ItemName from Build_File..tbCoRevenueCode "
                   "where KidneyActive = 'Y' and (? = '' or RevenueID like ? escape '\\' or ItemName like ? escape '\\') "
                   "order by RevenueID",
                   {search, db::likeContains(search), db::likeContains(search)});
}

// The services of a department (OtherRevenueID, OtherRevenue) whose code or
// name holds the text as typed; every service of it for an empty text.
db::Recordset spLoad_ProcedureList(db::Connection& c, const db::Args& a) {
    const QString search = a.text(0);
    return c.query("select OtherRevenueID, OtherRevenue from Build_File..tbCoOtherRevenue "
                   "where OtherSectionID = ? "
                   "and (? = '' or OtherRevenueID like ? escape '\\' or OtherRevenue like ? escape '\\') "
                   "order by OtherRevenue, OtherRevenueID",
                   {a.text(1).trimmed(), search, db::likeContains(search), db::likeContains(search)});
}

// A day of a report's range, sent as a date or as a date text ("mm/dd/yyyy", ISO).
QDate rangeDay(const db::Args& a, int i) {
    QDate d = a.date(i);
    if (!d.isValid())
        d = text::parseDate(a.text(i));
    if (!d.isValid())
        throw db::Error(QStringLiteral("\"%1\" is not a date.").arg(a.text(i)));
    return d;
}

// The audit lines (the unit's charge lines and issued stock lines) that the
// employee entered from the start day to the end day, both whole days, by slip.
db::Recordset spKidney_LoadAuditReport(db::Connection& c, const db::Args& a) {
    const QDateTime from(rangeDay(a, 1), QTime(0, 0));
    const QDateTime to(rangeDay(a, 2).addDays(1), QTime(0, 0));
    return c.query(QStringLiteral("select RefNum, TransDate, HospNum, IdNum, PatientType, RevenueID, ItemID, "
                                  "Description, Quantity, Amount, Status, UserID "
                                  "from Hemodialysis..vwKidneyChargeLines "
                                  "where %1 and TransDate >= ? and TransDate < ? "
                                  "order by RefNum, TransDate, RevenueID, ItemID")
                       .arg(employeeCodeIs(QStringLiteral("UserID"))),
                   {a.text(0).trimmed(), from, to});
}

// A patient's dialysis sessions from the start day to the end day, both whole
// days, oldest first (hospital number, start, end): one row per stored sheet,
// from the hemodialysis sheet's record and from the treatment sheet alike, so a
// unit reads its sessions whichever sheet it keeps. Columns: SessionDate,
// TransDate, IdNum, RequestNum, DialysisNumber, MachineNumber, Dialyzer,
// PreHDWt, PostHDWt. A session is dated by the date typed on its sheet (its
// result date) and, on a sheet without one, by the day it was saved; TransDate
// is when it was saved. A record written by the older dialysis sheet gives its
// own columns where the hemodialysis sheet's fields are empty. A sheet on which
// no dialysis number was typed gives the number the stay was registered under.
// SheetDate: a stored date that is no date (the session then dated by its
// save); empty otherwise.
db::Recordset spKidney_PatientSessions(db::Connection& c, const db::Args& a) {
    const QDate from = rangeDay(a, 1), to = rangeDay(a, 2);
    const db::Recordset rs = c.query(
        "select s.ResultDate, s.TransDate, s.IdNum, s.RequestNum, "
        "coalesce(nullif(trim(s.DialysisNumber), ''), "
        "(select h.HemoNum from Hemodialysis..tbHemoMaster h "
        "where h.IdNum = s.IdNum and coalesce(h.OpdStatus, '') <> 'R' "
        "order by length(h.HemoNum) desc, h.HemoNum desc limit 1)) as DialysisNumber, "
        "s.MachineNumber, s.Dialyzer, s.PreHDWt, s.PostHDWt "
        "from (select e.HospNum, e.ResultDate, e.TransDate, e.IdNum, e.RequestNum, e.DialysisNumber, e.MachineNumber, "
        "coalesce(nullif(e.DialyzerType, ''), e.Dialyzer) as Dialyzer, "
        "coalesce(nullif(e.WtPreHD, ''), e.PreHDWt) as PreHDWt, "
        "coalesce(nullif(e.WtPostHD, ''), e.PostHDWt) as PostHDWt "
        "from Hemodialysis..tbHemodialysisResultEntry e "
        "union all "
        "select t.HospNum, null, t.TransDate, t.IdNum, t.RequestNum, t.DialysisNo, t.Machine, t.Dialyzer, "
        "t.WT_Pre, t.WT_Post "
        "from Hemodialysis..tbHemoTreatmentSheet t) s "
        "where s.HospNum = ?",
        {a.text(0).trimmed()});
    struct Session {
        QDate day;
        QDateTime saved;
        QString request;
        QList<QVariant> cells;
    };
    QList<Session> sessions;
    for (int row = 0; row < rs.RecordCount(); ++row) {
        const QDateTime saved = db::toDateTime(rs.value(row, 1));
        const QString typed = rs.value(row, 0).toString().trimmed();
        QDate day = text::parseDate(typed);
        // A stored date that is no date: dated by the save, which the paper says.
        const QString unread = day.isValid() ? QString() : typed;
        if (!day.isValid())
            day = saved.date();
        if (!day.isValid() || day < from || day > to)
            continue;
        Session s{day, saved, rs.value(row, 3).toString(), {day}};
        for (int column = 1; column < rs.FieldCount(); ++column)
            s.cells << rs.value(row, column);
        s.cells << unread;
        sessions << s;
    }
    std::stable_sort(sessions.begin(), sessions.end(), [](const Session& x, const Session& y) {
        if (x.day != y.day) return x.day < y.day;
        if (x.saved != y.saved) return x.saved < y.saved;
        return x.request < y.request;
    });
    QList<QVariant> cells;
    for (const Session& s : sessions)
        cells << s.cells;
    QStringList columns = rs.columns();
    columns[0] = QStringLiteral("SessionDate");
    columns << QStringLiteral("SheetDate");
    return db::Recordset(columns, cells);
}

} // namespace

void registerReportRangeProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_PatientSessions", spKidney_PatientSessions, 3);
    r.add("Hemodialysis..spLoad_RevenueList", spLoad_RevenueList);
    r.add("Hemodialysis..spLoad_ProcedureList", spLoad_ProcedureList);
    r.add("Hemodialysis..spKidney_LoadAuditReport", spKidney_LoadAuditReport, 3);
}

} // namespace hospitaldb

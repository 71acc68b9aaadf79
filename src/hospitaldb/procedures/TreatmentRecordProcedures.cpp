#include "Procedures.h"

#include "hospitaldb/TreatmentRecordFields.h"
#include "platform/db/Connection.h"

#include <QDateTime>
#include <QStringList>

namespace hospitaldb {

namespace {

// The stored columns in the order of the procedure's values: every field of the
// record but the machine's description, which the machine file keeps.
QStringList storedColumns() {
    enum Kind { Text, Cell, Flag, Flagged, Session, Date, Shown };
    struct Column { const char* name; Kind kind; };
    static const Column fields[] = {
#define TREATMENT_COLUMN(name, kind, control, index, column, flag) {#name, kind},
        TREATMENT_RECORD_FIELDS(TREATMENT_COLUMN)
#undef TREATMENT_COLUMN
    };
    QStringList out;
    for (const Column& f : fields)
        if (f.kind != Shown) out << QString::fromLatin1(f.name);
    return out;
}

bool isColumn(const QString& column, const char* name) {
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The statements are made once from the field list (names from code, values bound).
// A new session's row is dated by the server; an existing row is left to the update.
const QString& insertStatement() {
    static const QString sql = [] {
        const QStringList cols = storedColumns();
        QStringList marks;
        for (qsizetype i = 0; i <= cols.size(); ++i) marks << QStringLiteral("?");
        return QStringLiteral("insert into Hemodialysis..tbHemodialysisResultEntry (%1, TransDate) values (%2) "
                              "on conflict (IdNum, RequestNum) do nothing")
            .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }();
    return sql;
}

// Every value but the keys and the first author, then who changed it and when.
const QString& updateStatement() {
    static const QString sql = [] {
        QStringList sets;
        for (const QString& c : storedColumns())
            if (!isColumn(c, "IdNum") && !isColumn(c, "RequestNum") && !isColumn(c, "UserId"))
                sets << c + QStringLiteral(" = ?");
        return QStringLiteral("update Hemodialysis..tbHemodialysisResultEntry set %1, ModifiedBy = ?, ModifiedDate = ? "
                              "where IdNum = ? and RequestNum = ?")
            .arg(sets.join(QStringLiteral(", ")));
    }();
    return sql;
}

} // namespace

// Stores one treatment record: its 203 values in the record's order, the
// machine's description left out. A new session (admission number, value 2, and
// request number, value 3) gets its row, dated by the server, with UserId as its
// author. A stored session has its values replaced but keeps its first author
// and date: UserId is recorded as who changed it, with the time, and the change
// is written to the audit trail. Two workstations saving the same new session
// queue on its key; the later one changes the row the first made. Returns no rows.
db::Recordset spKidney_SaveHemodialysisTreatMentRecord(db::Connection& c, const db::Args& a) {
    const QStringList cols = storedColumns();
    const int expected = int(cols.size());
    if (a.size() != expected)
        throw db::Error(QStringLiteral("The treatment record takes %1 values, not %2.").arg(expected).arg(a.size()));
    if (a.text(0).trimmed().isEmpty() || a.text(1).trimmed().isEmpty() || a.text(2).trimmed().isEmpty())
        throw db::Error(QStringLiteral("A treatment record needs a hospital number, an admission number and a "
                                       "request number."));
    QString user, idNum, requestNum;
    db::Params all, changed;
    all.reserve(expected + 1);
    for (int i = 0; i < expected; ++i) {
        const QString& column = cols[i];
        all << a.text(i);
        if (isColumn(column, "UserId")) user = a.text(i);
        else if (isColumn(column, "IdNum")) idNum = a.text(i);
        else if (isColumn(column, "RequestNum")) requestNum = a.text(i);
        else changed << a.text(i);
    }
    db::Transaction tx(c);
    const QDateTime now = c.now();
    if (c.exec(insertStatement(), all + db::Params{now}) == 0) {
        c.exec(updateStatement(), changed + db::Params{user, now, idNum, requestNum});
        spSaveUserLogs(c, db::Args({QStringLiteral("HD"), user,
                                    QStringLiteral("Update Hemodialysis Sheet : %1 %2").arg(idNum, requestNum)}));
    }
    tx.commit();
    return {};
}

void registerTreatmentRecordProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord", spKidney_SaveHemodialysisTreatMentRecord, 203);
}

} // namespace hospitaldb

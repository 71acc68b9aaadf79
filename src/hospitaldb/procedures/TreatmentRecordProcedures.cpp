#include "Procedures.h"

#include "hospitaldb/TreatmentRecordFields.h"
#include "platform/db/Connection.h"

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

// The statement is made once from the field list (names from code, values bound).
const QString& upsertStatement() {
    static const QString sql = [] {
        const QStringList cols = storedColumns();
        QStringList marks, updates;
        for (const QString& c : cols) {
            marks << QStringLiteral("?");
            if (c.compare(QLatin1String("IdNum"), Qt::CaseInsensitive) != 0
                && c.compare(QLatin1String("RequestNum"), Qt::CaseInsensitive) != 0)
                updates << QStringLiteral("%1 = excluded.%1").arg(c);
        }
        return QStringLiteral("insert into Hemodialysis..tbHemodialysisResultEntry (%1) values (%2) "
                              "on conflict (IdNum, RequestNum) do update set %3")
            .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                 updates.join(QStringLiteral(", ")));
    }();
    return sql;
}

} // namespace

// Stores one treatment record: its 203 values in the record's order, the
// machine's description left out. The row of the admission number (value 2)
// and request number (value 3) is made or has its values replaced, so a new
// sheet and an update go through the same call. Returns no rows.
db::Recordset spKidney_SaveHemodialysisTreatMentRecord(db::Connection& c, const db::Args& a) {
    const int expected = int(storedColumns().size());
    if (a.size() != expected)
        throw db::Error(QStringLiteral("The treatment record takes %1 values, not %2.").arg(expected).arg(a.size()));
    if (a.text(0).trimmed().isEmpty() || a.text(1).trimmed().isEmpty() || a.text(2).trimmed().isEmpty())
        throw db::Error(QStringLiteral("A treatment record needs a hospital number, an admission number and a "
                                       "request number."));
    db::Params values;
    values.reserve(expected);
    for (int i = 0; i < expected; ++i) values << a.text(i);
    c.exec(upsertStatement(), values);
    return {};
}

void registerTreatmentRecordProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord", spKidney_SaveHemodialysisTreatMentRecord, 203);
}

} // namespace hospitaldb

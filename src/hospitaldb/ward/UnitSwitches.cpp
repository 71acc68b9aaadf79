/*
 * Reads and changes the unit's switches, the columns of the tables whose role is Switches, and
 * lists what a ward still lacks. One select per switch table goes out in a batch, and switchesOf
 * pairs each table with the recordset at the same position, so both lists must keep one order.
 * setUnitSwitch finds its target among these switches, writes under a table lock and reads them
 * again for its answer.
 */
#include "UnitSwitches.h"

#include "WardCsv.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

QList<WardTable> switchTables() {
    QList<WardTable> out;
    for (const WardTable& t : wardTables())
        if (t.role == WardTable::Role::Switches) out << t;
    return out;
}

// Names the columns in the order of t.columns because switchesOf fetches them by index.
db::Statement readRow(const WardTable& t) {
    QStringList names;
    for (const WardColumn& c : t.columns) names << c.name;
    return {QStringLiteral("select %1 from %2").arg(names.join(QStringLiteral(", ")), t.name), {}};
}

// A switch is set when it holds something other than nothing, blank or 0.
bool holdsSomething(const QString& value) {
    return !value.trimmed().isEmpty() && value != QLatin1String("0");
}

QList<UnitSwitch> switchesOf(const QList<WardTable>& tables, const QList<db::Recordset>& rows) {
    QList<UnitSwitch> out;
    for (int t = 0; t < tables.size(); ++t) {
        const bool row = rows[t].RecordCount() > 0;
        for (int i = 0; i < tables[t].columns.size(); ++i) {
            UnitSwitch s;
            s.table = tables[t].name;
            s.column = tables[t].columns[i];
            // Without a row each switch is still listed, with an empty value.
            s.value = row ? s.column.textOf(rows[t].value(0, i)) : QString();
            // A stored 0 stays visible in value but leaves set false, so wardGaps still reports a
            // needed switch that holds 0.
            s.set = holdsSomething(s.value);
            s.name = s.column.name;
            out << s;
        }
    }
    // A second pass, since the column of the same name may sit in a later table. It compares
    // column.name because name is being rewritten here: a shared column X of
    // Hemodialysis..tbKidneySettings becomes tbKidneySettings.X.
    for (UnitSwitch& s : out)
        for (const UnitSwitch& other : out)
            if (&other != &s && other.table != s.table && other.column.name.compare(s.column.name, Qt::CaseInsensitive) == 0)
                s.name = s.table.section(QStringLiteral(".."), 1) + u'.' + s.column.name;
    return out;
}

} // namespace

QList<UnitSwitch> unitSwitches(db::Connection& c) {
    const QList<WardTable> tables = switchTables();
    QList<db::Statement> reads;
    for (const WardTable& t : tables) reads << readRow(t);
    return switchesOf(tables, c.queryAll(reads));
}

UnitSwitch setUnitSwitch(db::Connection& c, const QString& name, const QString& value) {
    const QList<UnitSwitch> all = unitSwitches(c);
    QList<UnitSwitch> named;
    for (const UnitSwitch& s : all)
        if (s.name.compare(name, Qt::CaseInsensitive) == 0) named << s;
    // A column name found in both tables is listed only in its qualified form, so the bare name
    // matches nothing above. This second search tells such a name from an unknown one.
    if (named.isEmpty()) {
        QStringList both;
        for (const UnitSwitch& s : all)
            if (s.column.name.compare(name, Qt::CaseInsensitive) == 0) both << s.name;
        throw WardDataRefused(both.isEmpty()
                                  ? QStringLiteral("The unit has no switch named %1 (hemodialysis-admin unit-settings "
                                                   "lists them).")
                                        .arg(name)
                                  : QStringLiteral("Both of the unit's rows have a switch %1: name it %2.")
                                        .arg(name, both.join(QStringLiteral(" or "))));
    }
    const UnitSwitch& s = named.first();
    const QString given = s.column.kind == WardColumn::Kind::Text ? value : value.trimmed();
    const QString problem = s.column.problemWith(given);
    if (!problem.isEmpty())
        throw WardDataRefused(QStringLiteral("%1 (%2): the value %3.").arg(s.name, describeColumn(s.column), problem));
    // The lock comes before the row count, so two keepers setting the first switch of an empty
    // table do not both count zero and each insert a row. A refusal thrown below skips the commit.
    db::Transaction tx(c);
    c.lock(s.table);
    if (!s.column.refTable.isEmpty() && !given.isEmpty() &&
        c.scalar(QStringLiteral("select count(*) from %1 where %2 = ?").arg(s.column.refTable, s.column.refColumn),
                 {given})
                .toInt() == 0)
        throw WardDataRefused(QStringLiteral("%1: the code is not in %2 (its %3): load that table first.")
                                  .arg(s.name, s.column.refTable, s.column.refColumn));
    // The table's and column's names come from the schema, the value is bound.
    const bool row = c.scalar(QStringLiteral("select count(*) from %1").arg(s.table)).toInt() > 0;
    // The update needs no where clause as long as the table holds a single row; the insert names
    // this column alone.
    if (row)
        c.exec(QStringLiteral("update %1 set %2 = ?").arg(s.table, s.column.name), {s.column.valueOf(given)});
    else
        c.exec(QStringLiteral("insert into %1 (%2) values (?)").arg(s.table, s.column.name), {s.column.valueOf(given)});
    tx.commit();
    // Read back after the commit, so the caller gets the value as stored, not as typed.
    for (const UnitSwitch& now : unitSwitches(c))
        if (now.table == s.table && now.column.name == s.column.name) return now;
    return s;
}

QStringList wardGaps(db::Connection& c) {
    // Everything in one round trip on the shared server: the program's start asks too.
    QList<db::Statement> reads{{QStringLiteral("select count(*) from Patient_Data..tbHospitalInfo"), {}},
                               {QStringLiteral("select count(*) from Hemodialysis..tbHemoUserSetting"), {}}};
    QList<WardTable> masters;
    // Only the Master role is counted, so an empty Optional table is not reported as a gap.
    for (const WardTable& t : wardMasters())
        if (t.role == WardTable::Role::Master) {
            masters << t;
            reads << db::Statement{QStringLiteral("select count(*) from %1").arg(t.name), {}};
        }
    const QList<WardTable> tables = switchTables();
    for (const WardTable& t : tables) reads << readRow(t);
    const QList<db::Recordset> read = c.queryAll(reads);

    QStringList gaps;
    if (read[0].value(0, 0).toInt() == 0)
        gaps << QStringLiteral("The hospital is not entered: hemodialysis-admin set-hospital NAME ADDRESS");
    if (read[1].value(0, 0).toInt() == 0)
        gaps << QStringLiteral("The unit has no employee: hemodialysis-admin add-user CODE LAST FIRST --rights all");
    // Results follow the order of the reads: two counts, the masters, then the switch rows. With 5
    // masters, read[2] to read[6] are theirs and mid(7) leaves the rest for switchesOf.
    for (int i = 0; i < masters.size(); ++i)
        if (read[2 + i].value(0, 0).toInt() == 0)
            gaps << QStringLiteral("%1 has no rows (%2): hemodialysis-admin import %3 %3.csv")
                        .arg(masters[i].name, masters[i].meaning, masters[i].bareName());
    for (const UnitSwitch& s : switchesOf(tables, read.mid(2 + masters.size())))
        if (s.column.needed && !s.set)
            gaps << QStringLiteral("The unit's switch %1 is not set (%2): hemodialysis-admin set-unit %1 VALUE")
                        .arg(s.name, s.column.meaning);
    return gaps;
}

} // namespace hospitaldb

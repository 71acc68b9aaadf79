/*
 * Loads CSV files into their tables and writes tables back out as CSV. wardFolder finds a folder's
 * files and puts them in the order their codes need; loadWardFiles then checks every file without
 * touching the database, and opens one transaction in which loadOne compares each file with the
 * stored rows, updating those that differ and inserting the new ones. Later files may use codes
 * that earlier ones have just added, so the order of the list matters. Values are compared as text
 * in the form WardColumn::textOf gives. exportWardTable writes that same form.
 */
#include "WardLoad.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSet>

#include <cmath>

#include "WardCsv.h"
#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

// Rows sent in one statement: far below either engine's limit of values.
constexpr int kValuesPerStatement = 8000;
// A file this long tells its progress.
constexpr int kProgressEvery = 10000;

QString keyOf(const QStringList& values, const QList<int>& keyAt) {
    // The separator is a control character, so that the keys ("ab", "c") and ("a", "bc") stay
    // apart. Values must stand in the order of the file's columns, since keyAt holds positions
    // among those.
    QStringList key;
    for (int i : keyAt) key << values[i];
    return key.join(QChar(0x1F));
}

// Whether a stored value is the one the file gives (numbers by their value).
bool sameValue(const WardColumn& c, const QString& stored, const QString& given) {
    // The tolerance is half a unit of the last decimal kept: with scale 2 it is 0.005, so 1.5 and
    // 1.50 are the same and 1.50 and 1.51 are not. With no scale, nine decimals count.
    if (c.kind == WardColumn::Kind::Number && !stored.isEmpty() && !given.isEmpty())
        return std::fabs(stored.toDouble() - given.toDouble()) < std::pow(10.0, -(c.scale > 0 ? c.scale : 9)) / 2;
    if (c.kind == WardColumn::Kind::Integer && !stored.isEmpty() && !given.isEmpty())
        return stored.toLongLong() == given.toLongLong();
    // The given text is brought to the stored form first: 2026-01-31 14:05 becomes 2026-01-31
    // 14:05:00, and does not count as a change.
    if (c.kind == WardColumn::Kind::Timestamp && !given.isEmpty())
        return stored == c.textOf(c.valueOf(given));
    return stored == given;
}

// What checkFile hands to loadOne. The pointers lead into the columns of the WardFile that was
// checked, so that file's table must outlive this and stay unchanged.
struct Checked {
    QList<const WardColumn*> columns;   // in the file's order
    // Follows the order of the table's key, not that of the file, so the same key gives the same
    // text whatever order the file's columns have.
    QList<int> keyAt;                   // where the key's columns are among them
    QList<CsvRecord> rows;
};

// The header and every row of a file checked against its table, but for the codes.
Checked checkFile(const WardFile& file) {
    const QString shown = QFileInfo(file.path).fileName();
    QFile f(file.path);
    if (!f.open(QIODevice::ReadOnly))
        throw WardDataRefused(QStringLiteral("%1 cannot be read: %2.").arg(file.path, f.errorString()));
    QList<CsvRecord> records = parseCsv(f.readAll(), shown);
    // A file of blank lines ends here too, since parseCsv makes no record of them.
    if (records.isEmpty())
        throw WardDataRefused(QStringLiteral("%1, line 1: the file is empty; its first line names the columns of %2 "
                                             "(hemodialysis-admin tables lists them).")
                                  .arg(shown, file.table.name));
    Checked out;
    const CsvRecord header = records.takeFirst();
    for (const QString& raw : header.fields) {
        // Spaces around a header name are dropped and its case does not matter. Columns the
        // database numbers itself are not among the table's columns, so naming one is refused as
        // unknown.
        const QString name = raw.trimmed();
        const WardColumn* c = file.table.column(name);
        if (!c)
            throw WardDataRefused(QStringLiteral("%1, line %2, column %3: %4 has no such column "
                                                 "(hemodialysis-admin tables lists its columns).")
                                      .arg(shown)
                                      .arg(header.line)
                                      .arg(name.isEmpty() ? QStringLiteral("%1 (no name)").arg(out.columns.size() + 1)
                                                          : name,
                                           file.table.name));
        if (out.columns.contains(c))
            throw WardDataRefused(QStringLiteral("%1, line %2, column %3: the column is named twice.")
                                      .arg(shown)
                                      .arg(header.line)
                                      .arg(c->name));
        out.columns << c;
    }
    // Only the header is looked at here; a required column that is named but left empty in a row
    // is caught by problemWith below.
    for (const WardColumn& c : file.table.columns)
        if (c.required && !out.columns.contains(&c))
            throw WardDataRefused(QStringLiteral("%1, line %2, column %3: the column is missing, and every row of %4 "
                                                 "must give it.")
                                      .arg(shown)
                                      .arg(header.line)
                                      .arg(c.name, file.table.name));
    // Runs after the check for missing columns: describeWardTables marks the loadable columns of a
    // key as required, so by now the header is known to name them.
    for (const QString& k : file.table.key)
        for (int i = 0; i < out.columns.size(); ++i)
            if (out.columns[i]->name.compare(k, Qt::CaseInsensitive) == 0) out.keyAt << i;
    QHash<QString, int> lineOfKey;
    for (CsvRecord& r : records) {
        // The loops from here on use one index for both values and columns, so a row of another
        // length must not get past this.
        if (r.fields.size() != out.columns.size())
            throw WardDataRefused(QStringLiteral("%1, line %2: the row has %3 values and the header %4 columns.")
                                      .arg(shown)
                                      .arg(r.line)
                                      .arg(r.fields.size())
                                      .arg(out.columns.size()));
        for (int i = 0; i < r.fields.size(); ++i) {
            const WardColumn& c = *out.columns[i];
            // The trimmed text is written back into the row, so the key, the comparison and the
            // conversion later see the same value. In a text column the spaces belong to the value
            // and stay.
            if (c.kind != WardColumn::Kind::Text) r.fields[i] = r.fields[i].trimmed();
            const QString problem = c.problemWith(r.fields[i]);
            if (!problem.isEmpty())
                throw WardDataRefused(
                    QStringLiteral("%1, line %2, column %3: the value %4.").arg(shown).arg(r.line).arg(c.name, problem));
        }
        // Taken after the values are trimmed, so that two numbers differing just in outer spaces
        // count as one key.
        const QString key = keyOf(r.fields, out.keyAt);
        if (const auto seen = lineOfKey.constFind(key); seen != lineOfKey.cend())
            throw WardDataRefused(QStringLiteral("%1, line %2, column %3: the row's key is that of line %4 too.")
                                      .arg(shown)
                                      .arg(r.line)
                                      .arg(out.columns[out.keyAt.value(0)]->name)
                                      .arg(*seen));
        lineOfKey.insert(key, r.line);
    }
    out.rows = std::move(records);
    return out;
}

// Every code a column refers to, as its master holds them now.
QSet<QString> codesOf(db::Connection& c, const QString& table, const QString& column) {
    // A set, because each row of the file that gives a code is looked up in it.
    QSet<QString> codes;
    // The names come from the schema's own notes, never from a file.
    const db::Recordset rs = c.query(QStringLiteral("select %1 from %2").arg(column, table));
    for (int r = 0; r < rs.RecordCount(); ++r) codes.insert(rs.value(r, 0).toString());
    return codes;
}

WardLoadCount loadOne(db::Connection& c, const WardFile& file, const Checked& checked, const WardProgress& progress) {
    const QString shown = QFileInfo(file.path).fileName();
    const WardTable& t = file.table;
    for (int i = 0; i < checked.columns.size(); ++i) {
        const WardColumn& col = *checked.columns[i];
        if (col.refTable.isEmpty()) continue;
        // Read again for every file, inside the transaction, so that codes written by a file
        // earlier in the list are found.
        const QSet<QString> codes = codesOf(c, col.refTable, col.refColumn);
        for (const CsvRecord& r : checked.rows)
            if (!r.fields[i].isEmpty() && !codes.contains(r.fields[i]))
                throw WardDataRefused(QStringLiteral("%1, line %2, column %3: the code is not in %4 (its %5): load "
                                                     "that table first, or in the same folder.")
                                          .arg(shown)
                                          .arg(r.line)
                                          .arg(col.name, col.refTable, col.refColumn));
    }
    QStringList names;
    for (const WardColumn* col : checked.columns) names << col->name;
    // Reads the whole table once, which spares a query per row. Just the file's columns are
    // selected, in the file's order, so stored values and file values share their positions.
    const db::Recordset stored = c.query(QStringLiteral("select %1 from %2").arg(names.join(QStringLiteral(", ")), t.name));
    QHash<QString, QStringList> held;
    held.reserve(stored.RecordCount());
    for (int r = 0; r < stored.RecordCount(); ++r) {
        QStringList values;
        // textOf gives stored values the form a file has, without which keys could not be matched
        // as text.
        for (int i = 0; i < checked.columns.size(); ++i) values << checked.columns[i]->textOf(stored.value(r, i));
        held.insert(keyOf(values, checked.keyAt), values);
    }

    WardLoadCount count{t.name};
    // Points into checked.rows, which stays unchanged until the inserts below are sent.
    QList<const CsvRecord*> added;
    // Splits the file's columns into those to set and those that find the row. Columns the file
    // does not name appear in neither, and so keep their values.
    QStringList sets, where;
    for (int i = 0; i < names.size(); ++i)
        (checked.keyAt.contains(i) ? where : sets) << names[i] + QStringLiteral(" = ?");
    const QString update = QStringLiteral("update %1 set %2 where %3")
                               .arg(t.name, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" and ")));
    for (const CsvRecord& r : checked.rows) {
        const auto have = held.constFind(keyOf(r.fields, checked.keyAt));
        if (have == held.cend()) {
            added << &r;
            continue;
        }
        // Stops at the first difference: one is enough to have the row written.
        bool same = true;
        for (int i = 0; i < r.fields.size() && same; ++i)
            same = sameValue(*checked.columns[i], (*have)[i], r.fields[i]);
        if (same) {
            ++count.unchanged;
            continue;
        }
        ++count.replaced;
        // A file of key columns alone leaves nothing to set, and an update with an empty set list
        // is not valid SQL.
        if (sets.isEmpty()) continue;
        db::Params params;
        for (int i = 0; i < r.fields.size(); ++i)
            if (!checked.keyAt.contains(i)) params << checked.columns[i]->valueOf(r.fields[i]);
        for (int i : checked.keyAt) params << checked.columns[i]->valueOf(r.fields[i]);
        c.send(update, params);
    }
    // The new rows, many to a statement.
    const QString row = u'(' + QStringList(names.size(), QStringLiteral("?")).join(u',') + u')';
    // With 12 columns this gives 666 rows, or 7992 values, to a statement. At least one row is
    // taken, so the loop below always moves on.
    const int perStatement = std::max<int>(1, kValuesPerStatement / int(names.size()));
    for (qsizetype from = 0; from < added.size(); from += perStatement) {
        // The last statement takes what is left: 1500 rows at 666 each go as 666, 666 and 168.
        const qsizetype n = std::min<qsizetype>(perStatement, added.size() - from);
        db::Params params;
        params.reserve(n * names.size());
        // Values go in row by row, and within a row in the order of names, as the groups of
        // question marks expect them.
        for (qsizetype k = from; k < from + n; ++k)
            for (int i = 0; i < names.size(); ++i) params << checked.columns[i]->valueOf(added[k]->fields[i]);
        c.send(QStringLiteral("insert into %1 (%2) values %3")
                   .arg(t.name, names.join(QStringLiteral(", ")), QStringList(n, row).join(u',')),
               params);
        // Tells progress when a statement passes a multiple of 10000: going from 9990 to 10656
        // moves the quotient from 0 to 1. A smaller load stays silent.
        if (progress && added.size() >= kProgressEvery && (from + n) / kProgressEvery != from / kProgressEvery)
            progress(QStringLiteral("%1: %2 of %3 new rows written").arg(t.name).arg(from + n).arg(added.size()));
    }
    count.added = int(added.size());
    return count;
}

} // namespace

// Matches each .csv file to its table by name, then reorders the files by the order wardMasters
// gives. The directory's order by name serves only to make the first refusal the same on each run.
QList<WardFile> wardFolder(const QString& folder) {
    const QDir dir(folder);
    if (!dir.exists()) throw WardDataRefused(QStringLiteral("%1 is not a folder.").arg(folder));
    QList<WardFile> found;
    for (const QString& name : dir.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        // Drops ".csv"; the filter ignores case, so .CSV files come here too, with an ending of
        // the same length.
        const QString table = name.chopped(4);
        const auto t = wardTable(table);
        if (!t)
            throw WardDataRefused(QStringLiteral("%1: no table a keeper loads is named %2 (hemodialysis-admin tables "
                                                 "lists them; a file is named after its table).")
                                      .arg(dir.filePath(name), table));
        // wardMasters leaves switches out, so such a file would find no place in the order built
        // below.
        if (t->role == WardTable::Role::Switches)
            throw WardDataRefused(QStringLiteral("%1: the unit's switches are set by hemodialysis-admin set-unit.")
                                      .arg(dir.filePath(name)));
        found << WardFile{dir.filePath(name), *t};
    }
    if (found.isEmpty()) throw WardDataRefused(QStringLiteral("%1 holds no .csv file.").arg(folder));
    // A table's codes must be in the database before rows that use them are checked, hence masters
    // first and not the order of the file names.
    QList<WardFile> ordered;
    for (const WardTable& t : wardMasters())
        for (const WardFile& f : found)
            if (f.table.name == t.name) ordered << f;
    if (ordered.size() != found.size())
        throw WardDataRefused(QStringLiteral("%1 holds two files for the same table.").arg(folder));
    return ordered;
}

// Works in two passes. The first reads and checks every file, so that a mistake in the last one is
// found before a lock is taken or a row written; the second does the writing. checked[i] belongs
// to files[i] and points into it.
QList<WardLoadCount> loadWardFiles(db::Connection& c, const QList<WardFile>& files, const WardProgress& progress) {
    QList<Checked> checked;
    for (const WardFile& f : files) {
        checked << checkFile(f);
        if (progress && checked.last().rows.size() >= kProgressEvery)
            progress(QStringLiteral("%1: %2 rows read and checked").arg(QFileInfo(f.path).fileName()).arg(checked.last().rows.size()));
    }
    QList<WardLoadCount> counts;
    db::Transaction tx(c);
    // All the tables are locked before loadOne reads the first, because its choice between insert
    // and update rests on the rows it has read.
    for (const WardFile& f : files) c.lock(f.table.name);
    for (int i = 0; i < files.size(); ++i) counts << loadOne(c, files[i], checked[i], progress);
    // Reached only when every file went through; a refusal thrown by loadOne leaves the function
    // before this.
    tx.commit();
    return counts;
}

// Columns come from the table's description, so those the database numbers itself are left out and
// the header is one checkFile accepts. An empty value and a null both come out as an empty field.
int exportWardTable(db::Connection& c, const WardTable& table, const QString& path) {
    QStringList names;
    for (const WardColumn& col : table.columns) names << col.name;
    const db::Recordset rs = c.query(QStringLiteral("select %1 from %2 order by %3")
                                         .arg(names.join(QStringLiteral(", ")), table.name,
                                              table.key.join(QStringLiteral(", "))));
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed export
    // leaves an earlier file at the path as it was. The query has already run by now.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        throw WardDataRefused(QStringLiteral("%1 cannot be written: %2.").arg(path, out.errorString()));
    out.write(csvLine(names));
    for (int r = 0; r < rs.RecordCount(); ++r) {
        QStringList values;
        for (int i = 0; i < table.columns.size(); ++i) values << table.columns[i].textOf(rs.value(r, i));
        out.write(csvLine(values));
    }
    // The writes above need no checks of their own: commit fails when any of them did.
    if (!out.commit()) throw WardDataRefused(QStringLiteral("%1 cannot be written: %2.").arg(path, out.errorString()));
    return rs.RecordCount();
}

} // namespace hospitaldb

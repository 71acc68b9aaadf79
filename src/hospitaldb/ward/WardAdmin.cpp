/*
 * Carries out the admin tool's ward commands and describes the ward's tables as text.
 * runWardCommand chooses the work by the command's name, and results go out through the callbacks
 * in WardOutput. Its branches index args directly, so the caller must already have checked their
 * number: one or two for import, two for export and set-unit.
 */
#include "WardAdmin.h"

#include <QFileInfo>

#include "UnitSwitches.h"
#include "WardLoad.h"
#include "WardTables.h"

namespace hospitaldb {

namespace {

QString roleWords(WardTable::Role role) {
    switch (role) {
    case WardTable::Role::Master: return QStringLiteral("needed");
    case WardTable::Role::Optional: return QStringLiteral("where the ward uses it");
    case WardTable::Role::Switches: return QStringLiteral("switches");
    }
    return {};
}

// Looks up a table for import or export and throws rather than returning an empty one. Switch
// tables are refused like unknown names, since their columns are set one at a time by set-unit.
WardTable tableNamed(const QString& name) {
    const auto t = wardTable(name);
    if (!t || t->role == WardTable::Role::Switches)
        throw WardDataRefused(QStringLiteral("No table a keeper loads is named %1 (hemodialysis-admin tables lists "
                                             "them; the unit's switches are set by set-unit).")
                                  .arg(name));
    return *t;
}

void importFiles(db::Connection& c, const QStringList& args, const WardOutput& out) {
    QList<WardFile> files;
    // One argument is a folder whose files wardFolder pairs with tables; two are a table name and
    // then its file.
    if (args.size() == 1) {
        files = wardFolder(args[0]);
    } else {
        if (QFileInfo(args[1]).isDir()) throw WardDataRefused(QStringLiteral("%1 is a folder, not a file.").arg(args[1]));
        files << WardFile{args[1], tableNamed(args[0])};
    }
    // All files go into a single call, so no counts are printed if it throws.
    const QList<WardLoadCount> counts = loadWardFiles(c, files, out.progress);
    for (const WardLoadCount& n : counts)
        out.say(QStringLiteral("%1: %2 added, %3 replaced, %4 unchanged.")
                    .arg(n.table)
                    .arg(n.added)
                    .arg(n.replaced)
                    .arg(n.unchanged));
}

void showSwitches(db::Connection& c, const WardOutput& out) {
    QString table;
    for (const UnitSwitch& s : unitSwitches(c)) {
        // A heading is printed when the table changes, which relies on unitSwitches giving the
        // switches of one table together.
        if (s.table != table) {
            table = s.table;
            out.say(QStringLiteral("%1:").arg(table));
        }
        // The marker follows set, not value: a needed switch holding 0 prints its 0 and is still
        // marked as needed.
        out.say(QStringLiteral("  %1 = %2%3").arg(s.name, s.value.isEmpty() ? QStringLiteral("(not set)") : s.value,
                                                  s.column.needed && !s.set ? QStringLiteral("   <- needed") : QString()));
        out.say(QStringLiteral("      %1%2").arg(s.column.meaning.isEmpty() ? QString() : s.column.meaning + QStringLiteral("; "),
                                                describeColumn(s.column)));
    }
}

} // namespace

QString wardTablesText() {
    QStringList lines;
    for (const WardTable& t : wardTables()) {
        lines << QStringLiteral("%1 (%2): %3").arg(t.name, roleWords(t.role), t.meaning);
        if (t.role != WardTable::Role::Switches) lines << QStringLiteral("  key: %1").arg(t.key.join(QStringLiteral(", ")));
        for (const WardColumn& col : t.columns)
            lines << QStringLiteral("  %1  %2%3").arg(col.name, describeColumn(col),
                                                     col.meaning.isEmpty() ? QString() : QStringLiteral(": ") + col.meaning);
    }
    return lines.join(u'\n');
}

// The match is exact, case included. A name added here also needs a branch in runWardCommand,
// which otherwise does nothing and returns true.
bool isWardCommand(const QString& command) {
    static const QStringList commands{QStringLiteral("import"), QStringLiteral("export"), QStringLiteral("unit-settings"),
                                      QStringLiteral("set-unit"), QStringLiteral("check")};
    return commands.contains(command);
}

bool runWardCommand(db::Connection& c, const QString& command, const QStringList& args, const WardOutput& out) {
    if (command == QLatin1String("import")) {
        importFiles(c, args, out);
    } else if (command == QLatin1String("export")) {
        const WardTable t = tableNamed(args[0]);
        const int rows = exportWardTable(c, t, args[1]);
        out.say(QStringLiteral("Wrote %1 rows of %2 to %3.").arg(rows).arg(t.name, args[1]));
    } else if (command == QLatin1String("unit-settings")) {
        showSwitches(c, out);
    } else if (command == QLatin1String("set-unit")) {
        const UnitSwitch s = setUnitSwitch(c, args[0], args[1]);
        // Shows the value setUnitSwitch read back, which may differ from the argument, for example
        // by trimmed spaces.
        out.say(QStringLiteral("Set %1 to %2.").arg(s.name, s.value.isEmpty() ? QStringLiteral("nothing") : s.value));
    } else if (command == QLatin1String("check")) {
        const QStringList gaps = wardGaps(c);
        for (const QString& gap : gaps) out.say(gap);
        if (gaps.isEmpty()) out.say(QStringLiteral("The ward has its hospital, employees, masters and switches."));
        // Gaps are an answer, not a refusal: they are printed and reported by the return value
        // instead of being thrown.
        return gaps.isEmpty();
    }
    return true;
}

} // namespace hospitaldb

/*
 * Reads the values a procedure was called with, and keeps the procedures by name. The typed
 * readers of Args all go through at(), so a position outside the list reads as Null. The registry
 * is a hash keyed by normalise(): add and the lookups pass names through it, so one spelling finds
 * what another stored.
 */
#include "Procedures.h"

#include "Error.h"
#include "platform/text/Val.h"

#include <QRegularExpression>

namespace db {

QString Args::text(int i) const {
    const QVariant v = at(i);
    return v.isNull() ? QString() : v.toString();
}

qint64 Args::integer(int i) const {
    const QVariant v = at(i);
    if (v.isNull()) return 0;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // Text that is no whole number goes through Val, and the cast drops any fraction.
    return ok ? n : qint64(text::Val(v.toString()));
}

double Args::number(int i) const {
    const QVariant v = at(i);
    if (v.isNull()) return 0;
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok ? n : text::Val(v.toString());
}

bool Args::flag(int i) const { return toFlag(at(i)); }
QDate Args::date(int i) const { return toDate(at(i)); }
QDateTime Args::dateTime(int i) const { return toDateTime(at(i)); }

QString ProcedureRegistry::normalise(const QString& name) {
    // "Db.dbo.sp" and "Db..sp" name the same procedure; case never matters.
    static const QRegularExpression owner(QStringLiteral("\\.\\s*dbo\\s*\\."),
                                          QRegularExpression::CaseInsensitiveOption);
    QString n = name.trimmed().toLower();
    n.replace(owner, QStringLiteral(".."));
    return n;
}

// Adding a name again, in any spelling that normalises alike, replaces the earlier entry.
void ProcedureRegistry::add(const QString& name, Procedure body, int paramCount) {
    m_entries.insert(normalise(name), Entry{name, std::move(body), paramCount});
}

bool ProcedureRegistry::contains(const QString& name) const {
    return m_entries.contains(normalise(name));
}

// The pointer is into the hash itself, so a later add can leave it dangling; null when the name is
// unknown.
const Procedure* ProcedureRegistry::find(const QString& name) const {
    const auto it = m_entries.constFind(normalise(name));
    return it == m_entries.cend() ? nullptr : &it->body;
}

int ProcedureRegistry::paramCount(const QString& name) const {
    const auto it = m_entries.constFind(normalise(name));
    return it == m_entries.cend() ? -1 : it->paramCount;
}

QStringList ProcedureRegistry::names() const {
    QStringList out;
    for (const auto& e : m_entries) out << e.name;
    out.sort(Qt::CaseInsensitive);
    return out;
}

} // namespace db

#pragma once
#include <QList>
#include <QString>

#include <initializer_list>
#include <utility>

#include "platform/db/Connection.h"

// A save's own checks, run before it draws a number: the windows check first for
// the user's sake, but a save never writes a record without a patient's stay or
// without a line, whoever calls it.
namespace session {

/// A db::Error ("<what> was not saved: no patient's stay is chosen.") when the
/// hospital or the admission/visit number is blank.
void refuseWithoutStay(const QString& hospNum, const QString& idNum, const QString& what);

/// A db::Error ("<what> was not saved: it has no line.") when there is none.
void refuseWithoutLines(qsizetype lines, const QString& what);

/// Inside the save's transaction: refuses a blank stay (as refuseWithoutStay) and
/// a stay that is neither an admission nor a visit of the patient ("<what> was
/// not saved: patient <hospNum> has no admission or visit <idNum>."). A blank
/// hospital number checks the admission or visit number alone, for the saves
/// that are given no more.
void refuseUnknownStay(db::Connection& c, const QString& hospNum, const QString& idNum, const QString& what);
/// The same on the answer of KnownStayQuery(hospNum, idNum), read by the save
/// together with its other reads.
void refuseUnknownStay(const db::Recordset& known, const QString& hospNum, const QString& idNum, const QString& what);
db::Statement KnownStayQuery(const QString& hospNum, const QString& idNum);

/// A db::Error ("<what> was not saved: line <line> has no <field>.") when the
/// value is blank; lines count from 1 as the grid shows them.
void refuseBlankLine(qsizetype line, const QString& value, const QString& field, const QString& what);

/// refuseBlankLine for the named members of every line, as in
/// refuseBlankLines(lines, {{"item code", &Line::code}}, "The request").
template <class Line>
void refuseBlankLines(const QList<Line>& lines, std::initializer_list<std::pair<const char*, QString Line::*>> keys,
                      const QString& what) {
    for (qsizetype i = 0; i < lines.size(); ++i)
        for (const auto& [field, member] : keys) refuseBlankLine(i + 1, lines[i].*member, QLatin1String(field), what);
}

} // namespace session

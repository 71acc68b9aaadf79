#pragma once
#include <QString>

// A save's own checks, run before it draws a number: the windows check first for
// the user's sake, but a save never writes a record without a patient's stay or
// without a line, whoever calls it.
namespace session {

/// A db::Error ("<what> was not saved: no patient's stay is chosen.") when the
/// hospital or the admission/visit number is blank.
void refuseWithoutStay(const QString& hospNum, const QString& idNum, const QString& what);

/// A db::Error ("<what> was not saved: it has no line.") when there is none.
void refuseWithoutLines(qsizetype lines, const QString& what);

} // namespace session

#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace db {

// A name is found with or without its marks, as it is found without regard to
// case: "PENA" and "pen" find PEÑA, "JOSE" finds JOSÉ, "ÁNGELES" finds ÁNGELES
// and ANGELES. Both engines compare the same way: the stored name goes through
// translate() with one table of marked letters (SQLite is given the function
// PostgreSQL has), the typed name through withoutMarks() with the same table,
// and LIKE (ILIKE on PostgreSQL) leaves case aside.

/// The text with every marked Latin letter as its plain letter (Á → A, ñ → n,
/// Ü → U, Ø → O); other characters are kept as they are.
QString withoutMarks(const QString& text);

/// SQL for the value of `expression` with the same letters replaced.
QString unmarked(const QString& expression);

/// The condition that `expression` starts with a typed name, marks and case left
/// aside; it takes one "?", bound to namePrefix(typed).
QString nameStartsWith(const QString& expression);
QString namePrefix(const QString& typed);

/// The ranges [from, to) of single characters that the first character of a
/// stored name starting like `typed` lies in: its capital and small letter and
/// every marked form of them. A search by a name's start narrows an indexed
/// column to these ranges; none when `typed` starts with no character of its own.
QList<std::pair<QString, QString>> firstLetterRanges(const QString& typed);

} // namespace db

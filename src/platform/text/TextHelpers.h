#pragma once

#include <QString>

namespace text {

// Key codes below are character codes: 0..255 by Windows-1252, above that Unicode.

/// Every character after a comma, hyphen or blank upper-cased, every other one
/// after the first lower-cased; the first is kept as it is ("ST.LUKE-MEDICAL,INC"
/// gives "St.luke-Medical,Inc").
QString ProperCase(const QString& text);

/// The character a key code stands for (null for a code no single character has).
QChar keyChar(int keyCode);

/// Key filter of the name boxes: the key becomes its upper-case form; a printable
/// key other than a letter (accented ones and Ñ included), comma, hyphen or blank
/// becomes 0 (swallowed). Control codes (below 32) pass unchanged.
void FilterNameKey(int& keyCode);

/// What FilterNameKey keeps, as a box's tip says it.
QString nameKeysTaken();

/// The upper-case form of a key; 0 stays 0.
int UpperCaseKey(int keyCode);

/// The birth-date key of the patient search: "1975", "3", "9" gives "1975.03.09".
/// A month outside 1..12 leaves the year alone; a day outside 1..31 leaves year and month.
QString JoinDateParts(const QString& year, const QString& month, const QString& day);

} // namespace text

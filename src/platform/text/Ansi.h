#pragma once

#include <QChar>

namespace text {

/// The Windows-1252 code (0..255) of a character, as the workstation's single-byte
/// code page gives it; a character outside that code page becomes '?' (63).
int ansiCode(QChar c);

/// The character of a Windows-1252 code 0..255. The five codes that the code page
/// leaves unassigned map to the Unicode character of the same number, so that
/// every code survives a round trip. Codes outside 0..255 give U+FFFD.
QChar ansiChar(int code);

} // namespace text

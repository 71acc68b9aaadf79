#pragma once

#include <QString>

namespace text {

/// The access-code cipher. Mode "E" enciphers, "D" deciphers (compared exactly:
/// any other mode, "e" included, gives ""). Characters count by their Windows-1252
/// code. The cipher text is "5B" and then two characters per character: its value
/// in upper-case hexadecimal, a one-digit value led by a blank (" 7"), never by 0.
/// An empty key throws std::invalid_argument.
QString CryptText(const QString& mode, const QString& key, const QString& text);

} // namespace text

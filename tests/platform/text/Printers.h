#pragma once

#include <QString>

#include <ostream>

#include "platform/text/Money.h"

// Readable failure messages for the values these tests compare.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace text {
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }
} // namespace text

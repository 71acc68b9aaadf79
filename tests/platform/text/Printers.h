#pragma once

#include <QString>

#include <ostream>

#include "platform/text/Money.h"

// Readable failure messages for the amounts these tests compare (texts print
// through the test support's printers).

namespace text {
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString(); }
} // namespace text

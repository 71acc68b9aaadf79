#pragma once
// The path of one of the clone's report files.
#include <QString>

#include "HemoPaths.h"

namespace reporttest {

inline QString reportFile(const QString& name) { return QStringLiteral(HEMO_REPORTS_DIR "/") + name; }

}  // namespace reporttest

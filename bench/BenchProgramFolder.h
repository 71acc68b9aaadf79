#pragma once
// A benchmark's program folder for the main window: the character's files and the
// background picture beside the program, and the single-instance lock beside it.
#include <QDir>
#include <QFile>
#include <QString>

#include "app/frmMain.h"
#include "HemoPaths.h"

namespace bench {

inline QString prepareProgramFolder(const QString& root) {
    const QString bin = root + QStringLiteral("/bin");
    QDir().mkpath(bin);
    for (const char* file : {"merlin.acs", "merlin.png", "merlin_wave.png", "merlin_sparkle.png", "merlin_blink.png",
                             "background.jpg"})
        QFile::copy(QStringLiteral(HEMO_ASSETS_DIR "/") + QLatin1String(file), bin + QLatin1Char('/') + QLatin1String(file));
    frmMain::setProgramFolder(bin);
    frmMain::setInstanceLockFolder(root);
    return bin;
}

} // namespace bench

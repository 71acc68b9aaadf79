// A picture of every window of the program, with the demo unit's data, for anyone
// reviewing the program's looks: window_screens <folder> writes <window>.png there.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QSet>
#include <QWidget>

#include <cstdio>

#include "AllWindows.h"
#include "app/Startup.h"
#include "platform/ui/Look.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::setApplicationInfo();
    ui::applyDesignLook();
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_screens <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    int failed = 0;
    QSet<QString> written;
    allwindows::DemoUnit unit;
    for (const allwindows::Window& w : allwindows::windows()) {
        w.open(unit, [&](QWidget* window) {
            // A window shown in several forms (the exam pickers) gets a number for each after the first.
            QString name = QLatin1String(w.name);
            for (int n = 2; written.contains(name); ++n)
                name = QStringLiteral("%1-%2").arg(QLatin1String(w.name)).arg(n);
            written.insert(name);
            const QString file = folder.filePath(name + QStringLiteral(".png"));
            if (!window->grab().save(file)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                ++failed;
            }
        });
    }
    std::printf("%d pictures in %s\n", int(written.size()) - failed, qPrintable(folder.path()));
    return failed ? 1 : 0;
}

// A picture of every window of the program, with the demo unit's data, for anyone
// reviewing the program's looks: window_screens <folder> writes <window>.png there, and for a window
// with tabs <window>-<tab strip>-<page>.png of each page. The screen is the platform's
// (by default 1024 x 768); at a fractional scale each window is given a pixel less, as a
// desktop gives it there. Each control the screen cannot bring into view is named.
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QSet>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <cstdio>

#include "AllWindows.h"
#include "app/Startup.h"
#include "platform/ui/Look.h"
#include "platform/ui/ScreenFit.h"
#include "support/Legibility.h"

namespace {

// Turns a tab strip to its page, and every strip it lies in to the page that holds it.
void showPage(QTabWidget* tabs, int index) {
    for (QWidget* w = tabs; w && w->parentWidget(); w = w->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget()))
            if (auto* outer = qobject_cast<QTabWidget*>(stack->parentWidget()))
                outer->setCurrentWidget(w);
    tabs->setCurrentIndex(index);
    allwindows::settle();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::useSmallestScreen();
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
    int failed = 0, pages = 0;
    QSet<QString> written;
    QStringList unreachable;
    allwindows::DemoUnit unit;
    for (const allwindows::Window& w : allwindows::windows()) {
        w.open(unit, [&](QWidget* window) {
            testsupport::resizeAsAFractionalDesktop(window);
            // A window shown in several forms (the exam pickers) gets a number for each after the first.
            QString name = QLatin1String(w.name);
            for (int n = 2; written.contains(name); ++n)
                name = QStringLiteral("%1-%2").arg(QLatin1String(w.name)).arg(n);
            written.insert(name);
            const auto save = [&](const QString& picture) {
                const QString file = folder.filePath(picture + QStringLiteral(".png"));
                if (!window->grab().save(file)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
                    ++failed;
                }
            };
            save(name);
            // Its size on this screen, and the design's where the window scrolls it.
            if (window->isWindow()) {
                const QScrollArea* scroller = ui::screenScroller(window);
                std::printf("  %s: %dx%d%s\n", qPrintable(name), window->width(), window->height(),
                            scroller ? qPrintable(QStringLiteral(", scrolling its %1x%2")
                                                      .arg(scroller->widget()->width()).arg(scroller->widget()->height()))
                                     : "");
            }
            unreachable << testsupport::unreachableControls(window, QLatin1String(w.name), w.keptOutside);
            // A window with tabs: each page of each tab strip as well, the strips around it turned to it.
            for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
                const int shown = tabs->currentIndex();
                for (int i = 0; i < tabs->count(); ++i) {
                    showPage(tabs, i);
                    save(QStringLiteral("%1-%2-%3").arg(name, tabs->objectName()).arg(i));
                    ++pages;
                }
                tabs->setCurrentIndex(shown);
            }
        });
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    std::printf("%d pictures in %s, on a screen of %dx%d at %d %%\n", int(written.size()) + pages - failed,
                qPrintable(folder.path()), screen->availableGeometry().width(), screen->availableGeometry().height(),
                qRound(screen->devicePixelRatio() * 100));
    for (const QString& fault : unreachable)
        std::printf("  out of reach: %s\n", qPrintable(fault));
    return failed ? 1 : 0;
}

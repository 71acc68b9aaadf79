#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app::setApplicationInfo();
    QApplication::setStyle(QStringLiteral("Fusion"));
    return app::run();
}

#include "app/Startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hemodialysis"));
    QApplication::setOrganizationName(QStringLiteral("hemodialysis"));
    QApplication::setStyle(QStringLiteral("Fusion"));
    return app::run();
}

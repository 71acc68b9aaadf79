#include "app/Startup.h"
#include "platform/ui/Look.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app::setApplicationInfo();
    ui::applyDesignLook();
    return app::run();
}

#include "app/Startup.h"
#include "platform/ui/Look.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/WaitForServer.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app::setApplicationInfo();
    ui::applyDesignLook();
    ui::keyRoads();
    ui::showServerWaits();
    return app::run();
}

#include "app/Startup.h"
#include "platform/ui/Application.h"
#include "platform/ui/Look.h"
#include "platform/ui/Mnemonics.h"

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    app::setApplicationInfo();
    ui::applyDesignLook();
    ui::keyRoads();
    return app::run();
}

#include "app/Startup.h"
#include "platform/db/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Look.h"
#include "platform/ui/Mnemonics.h"
#include "platform/ui/WaitForServer.h"

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    // The log the messages send the unit's keeper to: beside the database the sign-in opens.
    db::logBesideDatabase();
    app::setApplicationInfo();
    ui::applyDesignLook();
    ui::keyRoads();
    ui::showServerWaits();
    return app::run();
}

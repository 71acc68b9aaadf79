#include "Startup.h"

#include "app/frmMain.h"
#include "hospitaldb/Schema.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"

#include <QApplication>

namespace app {

void prepareDatabase(db::Connection& c, bool isNew) {
    if (isNew) {
        hospitaldb::createSchema(c);
        hospitaldb::seedDemo(c);
    } else if (hospitaldb::schemaVersion(c) < hospitaldb::latestSchemaVersion()) {
        hospitaldb::upgradeSchema(c);
    }
    hospitaldb::registerProcedures(c.procedures());
}

void setApplicationInfo() {
    QCoreApplication::setApplicationName(QStringLiteral("hemodialysis"));
    QCoreApplication::setOrganizationName(QStringLiteral("hemodialysis"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HEMO_VERSION));
    ui::setProgramTitle(QStringLiteral("Hemodialysis"));
}

int run() {
    LUMORA_User::clsCurrentUser::setDatabasePreparer(prepareDatabase);
    int code = 0;
    {
        frmMain w;
        if (w.Form_Load()) {
            w.showMaximized();
            code = QApplication::exec();
        } else {
            code = w.exitCode();
        }
    }
    // The connection closes with the session, before the application goes.
    session::reset();
    return code;
}

} // namespace app

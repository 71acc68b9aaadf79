#include "Startup.h"

#include "app/frmMain.h"
#include "hospitaldb/Schema.h"
#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "platform/ui/SingleInstance.h"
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

int run() {
    ui::SingleInstance instance(QStringLiteral("hemodialysis"));
    if (!instance.tryLock()) {
        ui::MsgBox(QStringLiteral("Program Already Open"), ui::vbOKOnly, QStringLiteral("Message"));
        return 0;
    }

    auto& s = session::state();
    try {
        s.CurrentUser = std::make_unique<LUMORA_User::clsCurrentUser>();
        s.CurrentUser->setDatabasePreparer(prepareDatabase);
        s.CurrentUser->setPasswordDeptCode(QStringLiteral("9"));
        s.CurrentUser->ShowMain();
        if (!s.CurrentUser->Connected()) return 0;
        s.SignedInEmployeeCode = s.CurrentUser->EmployeeCode();
        s.HemoConnection = s.CurrentUser->SQLConnection();

        frmMain w;
        w.show();
        return QApplication::exec();
    } catch (const std::exception& e) {
        ui::MsgBox(QString::fromUtf8(e.what()), ui::vbCritical);
        return 1;
    }
}

} // namespace app

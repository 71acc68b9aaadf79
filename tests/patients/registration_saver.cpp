// Registers a new person through the registration window and is killed in the
// middle of the save: the visit, the registration, the person and the numbers
// are written, and the process dies while the save's last audit line is stored.
// Usage:
//   registration_saver sqlite <file>
//   registration_saver postgres <host> <port> <user> <database>
// The PostgreSQL password comes from the environment (HEMO_DB_PASSWORD). Exits
// with 9 at the kill; any other end means the save never got that far.
#include "hospitaldb/Schema.h"
#include "patients/RegistrationRequest.h"
#include "patients/frmRegistration.h"
#include "platform/db/Connection.h"
#include "platform/db/Procedures.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/DatabasePlace.h"
#include "support/WidgetDriver.h"

#include <QApplication>
#include <QLineEdit>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<db::Settings> settings = testsupport::settingsFromPlace(app.arguments(), 1);
    if (!settings) {
        std::fprintf(stderr, "usage: registration_saver sqlite <file> | postgres <host> <port> <user> <database>\n");
        return 2;
    }
    try {
        const auto connection = db::Connection::open(*settings);
        db::ProcedureRegistry& r = connection->procedures();
        hospitaldb::registerProcedures(r);
        // The audit line that follows the person's rows is stored, then the process dies.
        const db::Procedure store = *r.find(QStringLiteral("Clinical_Area..spSaveUserLogs"));
        r.add("Clinical_Area..spSaveUserLogs", [store](db::Connection& c, const db::Args& a) -> db::Recordset {
            store(c, a);
            if (a.text(2).startsWith(QLatin1String("Register Patient : ")))
                std::_Exit(9);
            return {};
        });
        session::State& s = session::state();
        s.HemoConnection = connection.get();
        s.SignedInEmployeeCode = QStringLiteral("1001");

        patients::RegistrationRequest request;
        request.mode = patients::RegistrationMode::FromMaster;
        request.hospNum = request.idNum = patients::kAutoNumber;
        request.hemoNum = patients::kAutoHemoNumber;
        request.patientType = QStringLiteral("O");
        request.lastName = QStringLiteral("KILLED");
        request.firstName = QStringLiteral("MIDSAVE");
        request.birthDate = QDate(1970, 3, 4);
        request.zipCode = request.nationalityID = request.religionID = QStringLiteral("01");
        request.civilStatus = patients::CivilStatus::Single;
        request.sex = patients::Sex::Male;
        request.status = QStringLiteral("NEW");
        request.editable = true;
        frmRegistration w(request);

        ui::MsgBoxScript boxes;   // the time question: Yes
        testsupport::whenModal([](QWidget* dialog) {
            testsupport::typeText(testsupport::find<QLineEdit>(dialog, "txtUserID"), QStringLiteral("1001"));
            testsupport::pressKey(testsupport::find<QLineEdit>(dialog, "txtUserID"), Qt::Key_Return);
            testsupport::typeText(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), QStringLiteral("nurse1"));
            testsupport::pressKey(testsupport::find<QLineEdit>(dialog, "txtAccessCode"), Qt::Key_Return);
        });
        w.vkCmdSave_Click();
        for (const auto& shown : boxes.shown())
            std::fprintf(stderr, "%s\n", shown.prompt.toUtf8().constData());
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

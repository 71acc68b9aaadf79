// Saves one-line assessments and prints each number drawn. Usage:
//   assessment_drawer <count> sqlite <file> [bir]
//   assessment_drawer <count> postgres <host> <port> <user> <database> [bir]
// The unit's isForBIR setting decides the kind of number; "bir" only says the
// caller expects tax-registered slips of station "HD". The
// PostgreSQL password comes from the environment (HEMO_DB_PASSWORD). The saving
// starts when a line arrives on standard input.
#include "assessment/AssessmentSave.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/Drawer.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// One line of creatinine for a visit, as the assessment window saves it.
assessment::Assessment oneLine() {
    assessment::Assessment a;
    a.patientName = QStringLiteral("DRAWN, PATIENT");
    a.idNum = QStringLiteral("240101B");
    a.hospNum = QStringLiteral("00012345");
    a.doctorID = QStringLiteral("0");
    a.lines << assessment::AssessmentLine{"LB", "LB20", "CREATININE", "1", "250.00", ""};
    return a;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.last() == QLatin1String("bir")) args.removeLast();
    const assessment::Assessment a = oneLine();
    return testsupport::runDrawer(
        args, "usage: assessment_drawer <count> sqlite <file> [bir]\n",
        [](db::Connection& c) { session::state().HemoConnection = &c; },
        [&a](db::Connection&, int) { return assessment::saveAssessment(a, QStringLiteral("1001")); });
}

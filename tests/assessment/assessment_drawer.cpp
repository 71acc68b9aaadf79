// Saves one-line assessments and prints each number drawn. Usage:
//   assessment_drawer <count> sqlite <file> [bir]
//   assessment_drawer <count> postgres <host> <port> <user> <database> [bir]
// The unit's isForBIR setting decides the kind of number; "bir" only says the
// caller expects tax-registered slips of station "HD". The
// PostgreSQL password comes from the environment (HEMO_DB_PASSWORD). The saving
// starts when a line arrives on standard input.
#include "assessment/AssessmentSave.h"
#include "hospitaldb/Schema.h"
#include "platform/db/Connection.h"
#include "session/Session.h"
#include "support/DatabasePlace.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    if (args.last() == QLatin1String("bir")) args.removeLast();
    bool ok = false;
    const int count = args.size() >= 4 ? args[1].toInt(&ok) : 0;
    const std::optional<db::Settings> settings = ok ? testsupport::settingsFromPlace(args, 2) : std::nullopt;
    if (!settings) {
        std::fprintf(stderr, "usage: assessment_drawer <count> sqlite <file> [bir]\n");
        return 2;
    }
    try {
        const auto connection = db::Connection::open(*settings);
        hospitaldb::registerProcedures(connection->procedures());
        session::state().HemoConnection = connection.get();
        assessment::Assessment a;
        a.patientName = QStringLiteral("DRAWN, PATIENT");
        a.idNum = QStringLiteral("240101B");
        a.hospNum = QStringLiteral("00012345");
        a.doctorID = QStringLiteral("0");
        a.lines << assessment::AssessmentLine{"LB", "LB020", "CREATININE", "1", "250.00", ""};
        std::string go;
        std::getline(std::cin, go);
        for (int i = 0; i < count; ++i) {
            std::printf("%s\n", assessment::saveAssessment(a, QStringLiteral("1001")).toUtf8().constData());
        }
        std::fflush(stdout);
    } catch (const db::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

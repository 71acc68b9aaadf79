// Saves the nursing profiles of two stays of one patient (admissions 245001 and
// 245099 of 00012349), one per line of output, as windows opened before the
// start would: the profiles are read first, then saved, and every question
// "saved by ..., after you opened it" is answered Yes. Usage:
//   profile_drawer <count> sqlite <file>
//   profile_drawer <count> postgres <host> <port> <user> <database>
// Prints "saved" or "saved after a question" for each save. The PostgreSQL
// password comes from the environment (HEMO_DB_PASSWORD). The saving starts
// when a line arrives on standard input.
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"
#include "session/Session.h"
#include "support/Drawer.h"
#include "workspace/NursingProfile.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

const QString kPatient = QStringLiteral("00012349");
const QString kStays[2] = {QStringLiteral("245001"), QStringLiteral("245099")};

workspace::NursingProfile profileOf(const QString& stay) {
    workspace::NursingProfile p;
    p.hospNum = kPatient;
    p.idNum = stay;
    p.allergies = QStringList{QStringLiteral("F1"), QStringLiteral("M2"), {}, {}, {}};
    p.allergyOthers = QStringLiteral("Drawn by %1 for %2").arg(QCoreApplication::applicationPid()).arg(stay);
    for (int i = 0; i < 7; ++i) p.moreAllergies << QString();
    for (int i = 0; i < 10; ++i) p.notes << QStringLiteral("note %1").arg(i);
    p.past = QStringList{QStringLiteral("1"), {}, {}, {}};
    p.social = QStringList{{}, {}, {}};
    p.family = QStringList{QStringLiteral("2"), {}, {}, {}};
    return p;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ui::MsgBoxScript answers;
    for (int i = 0; i < 100; ++i) answers.answer(ui::AnswerYes);
    session::SavedRows read[2];
    return testsupport::runDrawer(
        app.arguments(), "usage: profile_drawer <count> sqlite <file> | postgres <host> <port> <user> <database>\n",
        [&read](db::Connection& c) {
            session::state().HemoConnection = &c;
            for (int i = 0; i < 2; ++i) read[i] = workspace::readNursingProfile(c, kPatient, kStays[i]);
        },
        [&](db::Connection& c, int i) {
            const std::size_t asked = answers.shown().size();
            if (!workspace::saveNursingProfile(c, profileOf(kStays[i % 2]), read[i % 2], QStringLiteral("1001")))
                return QStringLiteral("kept");
            return answers.shown().size() > asked ? QStringLiteral("saved after a question") : QStringLiteral("saved");
        });
}

#include "WritesInDoubt.h"

#include "Session.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

namespace session {

namespace {
constexpr char kRecordName[] = "recordName";
} // namespace

QString recordNameOf(const QWidget* window) {
    if (!window) return {};
    const QString set = window->property(kRecordName).toString();
    return set.isEmpty() ? window->windowTitle() : set;
}

void setRecordName(QWidget* window, const QString& name) { window->setProperty(kRecordName, name); }

void signStepsBySession() {
    db::setStepSigner([] {
        db::StepSignature who;
        // The window the nurse works in: a dialog it opened (an access validation) names its owner.
        // (Only a program with windows has one: a process without them signs with none.)
        const QCoreApplication* app = QCoreApplication::instance();
        QWidget* w = qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread()
                         ? QApplication::activeWindow()
                         : nullptr;
        while (w && w->parentWidget() && w->isModal()) w = w->parentWidget()->window();
        who.window = recordNameOf(w);
        who.employee = CurrentEmployeeCode();
        return who;
    });
}

QString writeLeftInDoubtMessage(const db::KeptWrite& write, bool stored, bool known) {
    const QString what = write.key.window == QLatin1String("(a step)")
                             ? QStringLiteral("A step")
                             : QStringLiteral("The work in %1").arg(write.key.window);
    const QString entry = QStringLiteral("%1 saved on %2, whose answer was lost when the program last ran,")
                              .arg(what, write.at.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")));
    if (!known)
        return entry + QStringLiteral(" may or may not have reached the database: the server cannot be asked yet. The "
                                      "program asks again at its next start; look for it before typing it again.");
    if (stored) return entry + QStringLiteral(" did reach the database: it is stored.");
    return entry + QStringLiteral(" did not reach the database: it is not stored. Type it again to save it.");
}

void tellWritesLeftInDoubt() {
    if (!state().HemoConnection) return;
    db::Connection& c = db();
    for (db::KeptWrite write : c.writesInDoubt()) {
        const db::SaveFate fate = c.askAfter(write.key);
        const bool known = fate != db::SaveFate::NotKnown;
        ui::MsgBox(writeLeftInDoubtMessage(write, fate == db::SaveFate::Stored, known),
                   fate == db::SaveFate::Stored ? ui::IconInformation : ui::IconWarning);
    }
}

} // namespace session

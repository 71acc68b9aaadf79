/*
 * Tells the nurse what became of saves whose answer was lost, and sets up how later steps are
 * signed. tellWritesLeftInDoubt goes through what the session's connection kept: files that could
 * not be read, writes kept for another database, then the writes this database can be asked about.
 * The message functions ask no database themselves; they turn the facts they are given into text,
 * and tellWritesLeftInDoubt shows it. Signing meets the messages in the window name: recordNameOf
 * supplies it when a step is signed, and the messages print the window name kept in a write's key.
 */
#include "WritesInDoubt.h"

#include "Session.h"
#include "platform/db/Connection.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QThread>
#include <QWidget>

namespace session {

namespace {
// A dynamic property on the widget itself: the name goes when the window is deleted, with no list
// to keep in step.
constexpr char kRecordName[] = "recordName";
Q_LOGGING_CATEGORY(inDoubtLog, "hemo.writes")
} // namespace

// A null window gives an empty name, which the step signer relies on when no window is active. A
// set name that is empty counts as none, and the title is used.
QString recordNameOf(const QWidget* window) {
    if (!window) return {};
    const QString set = window->property(kRecordName).toString();
    return set.isEmpty() ? window->windowTitle() : set;
}

// The window must not be null here, unlike in recordNameOf. Setting an empty name brings the title
// back.
void setRecordName(QWidget* window, const QString& name) { window->setProperty(kRecordName, name); }

// The window and the employee are read when the signer is called, not when it is installed, so
// another employee's sign-in needs no second installation.
void signStepsBySession() {
    db::setStepSigner([] {
        db::StepSignature who;
        // The window the nurse works in: a dialog it opened (an access validation) names its owner.
        // (Only a program with windows has one: a process without them signs with none.)
        const QCoreApplication* app = QCoreApplication::instance();
        // The cast comes first: it gives null for no application object as for one without
        // windows, so app->thread() is not reached through a null pointer. The thread test keeps
        // activeWindow() to the thread that owns the windows.
        QWidget* w = qobject_cast<const QApplication*>(app) && QThread::currentThread() == app->thread()
                         ? QApplication::activeWindow()
                         : nullptr;
        while (w && w->parentWidget() && w->isModal()) w = w->parentWidget()->window();
        // The climb above stops at the first window that is not modal or has no parent: a question
        // over a validation over a sheet is signed with the sheet's name.
        who.window = recordNameOf(w);
        who.employee = CurrentEmployeeCode();
        return who;
    });
}

// `known` is tested before `stored`, so `stored` has no say while the database cannot be asked.
QString writeLeftInDoubtMessage(const db::KeptWrite& write, bool stored, bool known) {
    const bool step = write.key.window == QLatin1String("(a step)");
    const QString what = step ? QStringLiteral("A step") : QStringLiteral("The work in %1").arg(write.key.window);
    // The text ends in a comma because each branch below completes the sentence. The hour is
    // written on the twelve-hour clock: 14:05:09 reads 02:05:09 PM.
    const QString entry = QStringLiteral("%1 saved on %2, whose answer was lost when the program last ran,")
                              .arg(what, write.at.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")));
    if (!known)
        return entry + QStringLiteral(" may or may not have reached the database: the server cannot be asked yet. The "
                                      "program asks again at its next start; look for it before typing it again.");
    if (stored) return entry + QStringLiteral(" did reach the database: it is stored.");
    // (A step is no typed work: whether it was taken again since, on this
    // workstation or another, only a look at the database can say.)
    if (step)
        return entry + QStringLiteral(" did not reach the database: it is not stored. Look whether it was taken again "
                                      "since before taking it again.");
    return entry + QStringLiteral(" did not reach the database: it is not stored. Type it again to save it.");
}

QString writeKeptElsewhereMessage(const db::KeptElsewhere& kept) {
    const db::KeptWrite& write = kept.write;
    const bool step = write.key.window == QLatin1String("(a step)");
    const QString what = step ? QStringLiteral("A step") : QStringLiteral("The work in %1").arg(write.key.window);
    // "postgresql <its identity> <its name>" names a database by what it holds; an
    // earlier version named it by its server and its place there.
    const QStringList parts = write.database.split(QLatin1Char(' '));
    // Exactly 32 lowercase hexadecimal digits; anything else in second place is not taken for an
    // identity.
    static const QRegularExpression held(QStringLiteral("^[0-9a-f]{32}$"));
    // A database's name may hold spaces, so all parts from the third on are joined again: an
    // identity followed by "ward north" splits into four parts with the first word, and the name
    // reads "ward north" once more.
    const QString database = parts.size() >= 3 && held.match(parts[1]).hasMatch()
                                 ? QStringLiteral("the database \"%1\" (identity %2)")
                                       .arg(QStringList(parts.mid(2)).join(QLatin1Char(' ')), parts[1])
                                 : QStringLiteral("a database known as \"%1\"").arg(write.database);
    // The four values go in by one call of arg, so a percent mark inside a name or a path is not
    // taken for a place to fill.
    return QStringLiteral("%1 saved on %2, whose answer was lost when the program last ran, was kept for %3, not the "
                          "one this program works on: it cannot be asked here. Start the program on that database to "
                          "have it asked. Where that database is gone for good, look for that work in what is left "
                          "of it before typing it again, then have the file \"%4\" removed: until then it is named "
                          "at each start.")
        .arg(what, write.at.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss AP")), database,
             QDir::toNativeSeparators(kept.file));
}

// Meant for at least one name: an empty list would read as 0 files. One name changes the number
// and the pronouns together.
QString writesSetAsideMessage(const QString& folder, const QStringList& names) {
    const bool one = names.size() == 1;
    return QStringLiteral("The program could not read %1 of the files that keep the saves whose answer was lost (%2), "
                          "so it cannot say what became of %3. %4 set aside in %5 and will not be named again. Look in "
                          "the database for any work of that time before typing it again.")
        .arg(one ? QStringLiteral("one") : QString::number(names.size()), names.join(QStringLiteral(", ")),
             one ? QStringLiteral("that save") : QStringLiteral("those saves"),
             one ? QStringLiteral("It was") : QStringLiteral("They were"),
             QDir::toNativeSeparators(folder + QStringLiteral("/set-aside")));
}

QString writesStuckMessage(const QString& folder, const QStringList& names) {
    const bool one = names.size() == 1;
    // %4 stands twice and both places are filled alike: for one file, "nor move it out of its way"
    // and "then have it removed".
    return QStringLiteral("The program could not read %1 of the files that keep the saves whose answer was lost (%2 in "
                          "%3), nor move %4 out of its way, so it cannot say what became of %5. Look in the database "
                          "for any work of that time before typing it again, then have %4 removed: until then it is "
                          "named at each start.")
        .arg(one ? QStringLiteral("one") : QString::number(names.size()), names.join(QStringLiteral(", ")),
             QDir::toNativeSeparators(folder), one ? QStringLiteral("it") : QStringLiteral("them"),
             one ? QStringLiteral("that save") : QStringLiteral("those saves"));
}

void tellWritesLeftInDoubt() {
    // Without a connection the function leaves before it takes anything from the journal.
    if (!state().HemoConnection) return;
    db::Connection& c = db();
    const QStringList aside = c.takeJournalSetAside();
    if (!aside.isEmpty()) ui::MsgBox(writesSetAsideMessage(c.journalFolder(), aside), ui::IconWarning);
    const QStringList stuck = c.takeJournalStuck();
    if (!stuck.isEmpty()) ui::MsgBox(writesStuckMessage(c.journalFolder(), stuck), ui::IconWarning);
    for (const db::KeptElsewhere& kept : c.takeJournalKeptElsewhere()) {
        const QString told = writeKeptElsewhereMessage(kept);
        // Logged as well as shown; noquote keeps the quotation marks and backslashes of the text
        // unescaped.
        qCWarning(inDoubtLog).noquote() << told;
        ui::MsgBox(told, ui::IconWarning);
    }
    c.askAfterRecordsLeft();
    // Each write is copied, so whatever askAfter does to the key it is given stays within this
    // turn of the loop.
    for (db::KeptWrite write : c.writesInDoubt()) {
        const db::SaveFate fate = c.askAfter(write.key);
        const bool known = fate != db::SaveFate::NotKnown;
        // Stored gives the information icon; not stored and not known both give the warning, as
        // both leave the nurse something to look into.
        ui::MsgBox(writeLeftInDoubtMessage(write, fate == db::SaveFate::Stored, known),
                   fate == db::SaveFate::Stored ? ui::IconInformation : ui::IconWarning);
    }
}

} // namespace session

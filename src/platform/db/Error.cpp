/*
 * Builds the Error type and the sentences shown to the user when a database step fails, and writes
 * the technical details to the log. Each message says what went wrong, what became of the user's
 * work and what to do next; where a step may have been a read, a read after a save or a save, a
 * Lost value picks that middle part. The message functions only put text together, so the caller
 * must pick the one that is true of the step. Small helpers hold wording shared by several
 * messages, and failure joins a message with its log entry.
 */
#include "Error.h"

#include <QDebug>
#include <QLoggingCategory>

namespace db {

namespace {
Q_LOGGING_CATEGORY(dbLog, "hemo.db")
}

// The base class gets a UTF-8 copy for code that only knows std::exception and what(), while
// m_message keeps the QString, so the text shown needs no conversion back.
Error::Error(const QString& message, Kind kind)
    : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind) {}

namespace {
// What became of the step under way, and when to try it again (`when`: "when the
// server is back").
QString stepFate(Lost what, const QString& when) {
    // The sentences start in lower case because they are meant to follow a colon. Lost::Save
    // leaves the switch for the last return, which also serves a value without a case, so the
    // result is never empty.
    switch (what) {
    case Lost::Read: return QStringLiteral("the list could not be read; nothing changed. Try again %1.").arg(when);
    case Lost::ReadAfterSave:
        return QStringLiteral("what you saved is stored, but the list could not be read again. Try again (Refresh) %1.")
            .arg(when);
    case Lost::Save: break;
    }
    return QStringLiteral("nothing was saved. What you typed is still here; try again %1.").arg(when);
}
} // namespace

QString serverUnreachableMessage(Lost what) {
    return QStringLiteral("The database server cannot be reached: ") +
           stepFate(what, QStringLiteral("when the server is back"));
}

QString connectionsInUseMessage(const QString& said, Lost what) {
    QString fate = stepFate(what, QStringLiteral("in a moment, once a connection is free"));
    // Here the text follows a whole sentence in `said`, not a colon, so "nothing was saved"
    // becomes "Nothing was saved". Index 0 exists because stepFate always returns text.
    fate[0] = fate[0].toUpper();
    return said + QLatin1Char(' ') + fate;
}

QString fileUnreachableMessage(const QString& path, Lost what) {
    const QString cannot =
        QStringLiteral("The database file \"%1\" cannot be reached (moved, removed or not readable): ").arg(path);
    // The same three outcomes as in stepFate, worded for a file that must come back to its place.
    // The path is already filled in, so a "%1" in a file name is not touched by what is added
    // here.
    switch (what) {
    case Lost::Read:
        return cannot + QStringLiteral("the list could not be read; nothing changed. Try again when the file is back "
                                       "in its place.");
    case Lost::ReadAfterSave:
        return cannot + QStringLiteral("what you saved is stored, but the list could not be read again. Try again "
                                       "(Refresh) when the file is back in its place.");
    case Lost::Save: break;
    }
    return cannot + QStringLiteral("nothing was saved. What you typed is still here; try again when the file is back "
                                   "in its place.");
}

// The text promises that the next Save first checks for the lost one, so it fits only a save whose
// caller does that check. A step without it belongs to stepOutcomeUnknownMessage, which asks the
// user to look first.
QString outcomeUnknownMessage() {
    return QStringLiteral("The database server stopped answering while your save was being stored: it may or may not "
                          "have reached the database. What you typed is still here. When the server is back, press "
                          "Save again: the program first checks whether the save went through, and never stores it "
                          "twice.");
}

namespace {
// A write whose answer was lost (`what`: "your save", "this step") and that could not
// be asked after because the connections allowed are all in use, told in `said`;
// then what to do (`next`).
QString inDoubtAtLimit(const QString& what, const QString& said, const QString& next) {
    // The three values go in through one arg call, so a "%1" inside the server's words stays as it
    // is; chained calls would replace it with the next value.
    return QStringLiteral("The database server stopped answering while %1 was being stored: it may or may not have "
                          "reached the database, and the server cannot be asked yet. %2 %3")
        .arg(what, said, next);
}
} // namespace

QString outcomeUnknownAtLimitMessage(const QString& said) {
    return inDoubtAtLimit(QStringLiteral("your save"), said,
                          QStringLiteral("What you typed is still here. Once a connection is free, press Save again: "
                                         "the program first checks whether the save went through, and never stores "
                                         "it twice."));
}

QString earlierSaveStoredMessage() {
    return QStringLiteral("Your earlier save, whose answer was lost, did reach the database: it is stored. Nothing "
                          "more was saved this time, so nothing is stored twice.");
}

QString earlierSaveStoredChangedMessage(const QString& saveButton) {
    return QStringLiteral("Your earlier save, whose answer was lost, did reach the database: it is stored as it was "
                          "then. What you changed since is still on screen and is not saved yet: press %1 to store "
                          "it.")
        .arg(saveButton);
}

// `stored` and `left` are phrases set inside a sentence, so they need no capital or full stop.
// With left "the weight" and saveButton "Save", the end reads "Still on screen and not saved yet:
// the weight. Press Save to store it."
QString earlierSaveStoredSplitMessage(const QString& stored, const QString& left, const QString& saveButton) {
    const QString head = QStringLiteral("Your earlier save, whose answer was lost, did reach the database: it is stored "
                                        "as it was then, with %1.")
                             .arg(stored);
    if (left.isEmpty()) return head + QStringLiteral(" Nothing you changed since is left to save.");
    return head + QStringLiteral(" Still on screen and not saved yet: %1. Press %2 to store it.").arg(left, saveButton);
}

QString stepOutcomeUnknownMessage() {
    return QStringLiteral("The database server stopped answering while this step was being stored: it may or may not "
                          "have reached the database. Look again when the server is back before doing it again.");
}

QString stepOutcomeUnknownAtLimitMessage(const QString& said) {
    return inDoubtAtLimit(QStringLiteral("this step"), said,
                          QStringLiteral("Look again once a connection is free before doing it again."));
}

QString diskFullMessage(const QString& folder) {
    return QStringLiteral("The disk that holds the database (the folder %1) is full: nothing was saved. What you typed "
                          "is still here; free some space on that disk and try again.")
        .arg(folder);
}

QString serverDiskFullMessage(const QString& place, const QString& said) {
    return QStringLiteral("The disk of the database server at %1 is full (the server said: \"%2\"): "
                          "nothing was saved. What you typed is still here; try again once the server's keeper has "
                          "made room on that disk.")
        .arg(place, said);
}

// An empty fullDisk() means that the failure was not a full disk, and the error's own message is
// used. Otherwise the text is written anew, because at the start there is no typed work to speak
// of.
QString startMessage(const Error& e) {
    if (e.fullDisk().isEmpty()) return e.message();
    return QStringLiteral("The disk of %1 is full, so the program cannot start: nothing was changed. Free some space "
                          "on %2, then start the program again.")
        .arg(e.fullDisk(), freeSpaceOn(e));
}

// Returns only the end of a sentence, to be read after "Free some space on"; a change of wording
// must still fit there.
QString freeSpaceOn(const Error& e) {
    return e.fullDiskOnServer() ? QStringLiteral("that disk (on the server, its keeper)")
                                : QStringLiteral("this workstation's disk");
}

QString keyNotKeptMessage(const QString& folder, const QString& cause) {
    return QStringLiteral("The save could not be kept on this workstation's disk (%1: %2): nothing was saved. What you "
                          "typed is still here.")
        .arg(folder, cause);
}

// Unlike keyNotKeptMessage, which refuses one save while the program runs, this one explains why
// the program does not start at all.
QString journalUnusableMessage(const QString& folder, const QString& cause) {
    return QStringLiteral("This workstation cannot keep the keys of its saves on its disk (%1: %2), so nothing could "
                          "be saved: the program does not start until it can. Free some space on the disk, or have "
                          "that folder made usable, and start the program again.")
        .arg(folder, cause);
}

QString databaseIdentityUnknownMessage(const QString& role) {
    return QStringLiteral("The database server does not let this workstation's user \"%1\" read which server it is, so "
                          "a save whose answer is lost could not be found again: the program does not start until it "
                          "can. Ask whoever looks after the server to give that user the right to run the function "
                          "pg_control_system(), and start the program again.")
        .arg(role);
}

namespace {
// How a refused identity begins, once the program runs (`why`: what the identity is for).
QString identityRefused(const QString& role, const QString& why) {
    // Ends without a full stop, so that each caller can add a colon and say what became of its own
    // step.
    return QStringLiteral("The database server answered, but it does not let this workstation's user \"%1\" run the "
                          "function pg_control_system() (SQLSTATE 42501), by which the program makes sure that %2 "
                          "reaches the database it started on")
        .arg(role, why);
}
// Also part of a sentence: it completes "Sign in again" in one caller and "try again" within
// stepFate in the other.
QString rightBack() {
    return QStringLiteral("once whoever looks after the server has given that user that right again");
}
} // namespace

QString databaseIdentityRefusedAtSignInMessage(const QString& role) {
    return identityRefused(role, QStringLiteral("a sign-in")) +
           QStringLiteral(": nothing was done. Sign in again %1.").arg(rightBack());
}

QString databaseIdentityRefusedMessage(const QString& role, Lost what) {
    return identityRefused(role, QStringLiteral("a connection opened again")) + QStringLiteral(": ") +
           stepFate(what, rightBack());
}

QString anotherDatabaseMessage(const QString& named, const QString& startedOn) {
    // Two databases can carry the same name, for instance after one was replaced behind the same
    // settings. Then "the A, not the A" would tell the user nothing, so equal names get a sentence
    // saying that the database itself is another one.
    const QString which =
        named == startedOn
            ? QStringLiteral("The settings name the %1, which is now another database than the one this program "
                             "started on.").arg(named)
            : QStringLiteral("The settings now name the %1, not the %2 that this program started on.").arg(named, startedOn);
    return which + QStringLiteral(" A running program works on one database from its start to its end: nothing was "
                                  "done on the %1, and the windows open stay as they are. To work on it, end the "
                                  "program and start it again.").arg(named);
}

// Sends the reader to the log, so the details must have been written there, as failure does.
QString engineRefusedMessage() {
    return QStringLiteral("The database refused this step: nothing was saved. The details are in the program's log.");
}

QString engineRefusedReadMessage() {
    return QStringLiteral("The database refused this step: the list could not be read; nothing changed. The details "
                          "are in the program's log.");
}

// States that the step changed nothing, so it is only true once the server is known to have
// stopped it. A save whose end is not known needs outcomeUnknownMessage.
QString waitStoppedMessage() {
    return QStringLiteral("You stopped waiting for the database server, and the server stopped this step: it changed "
                          "nothing. What you typed is still here; try again when you are ready.");
}

QString stillWaitingMessage() {
    return QStringLiteral("The program is still waiting for the database server's answer to an earlier step, so this "
                          "one was not started. Try again once that wait is over.");
}

// Logs and returns the Error without throwing it; raising it is left to the caller. Only `message`
// goes into the Error, while `what` and the statement go to the log alone. A statement spread over
// several lines is logged as one, such as "(in: select 1 from t)", and the closing bracket is
// joined to it because the stream puts a space between items.
Error failure(const QString& message, const QString& what, const QString& statement, Error::Kind kind) {
    if (statement.isEmpty())
        qCWarning(dbLog).noquote() << what.trimmed();
    else
        qCWarning(dbLog).noquote() << what.trimmed() << "(in:" << statement.simplified() + QLatin1Char(')');
    return Error(message, kind);
}

} // namespace db

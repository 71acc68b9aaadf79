#pragma once
#include <QString>
#include <QStringList>

namespace db { struct KeptWrite; struct KeptElsewhere; }
class QWidget;

namespace session {

/// How the records of a window's writes (receipts, the journal of writes in
/// doubt) name it: its title, or the name set here for a window whose title
/// comes to hold a patient's data.
QString recordNameOf(const QWidget* window);
void setRecordName(QWidget* window, const QString& name);

/// Steps are signed by the window they are taken in (see recordNameOf) and the
/// employee signed in, on every connection of the program (see db::setStepSigner).
void signStepsBySession();

/// What the nurse reads of a write whose answer was lost when the program last
/// ran (a crash, a kill, a power cut), once the database has been asked: stored,
/// not stored, or not known yet.
QString writeLeftInDoubtMessage(const db::KeptWrite& write, bool stored, bool known);

/// What the nurse reads of a write in doubt kept for another database than the one
/// the program works on (one this workstation no longer reaches): its window, its
/// time, the database it was kept for and the file that keeps it, named at each
/// start until a keeper removes that file.
QString writeKeptElsewhereMessage(const db::KeptElsewhere& kept);

/// What the nurse reads of the journal's files that could not be read (`names`),
/// set aside in `folder`/set-aside.
QString writesSetAsideMessage(const QString& folder, const QStringList& names);
/// And of those that could not be set aside either (`names` where they stand in `folder`).
QString writesStuckMessage(const QString& folder, const QStringList& names);

/// Asks the database what became of each write that a program gone before its
/// answer came left in doubt (see db::Connection::writesInDoubt) and tells the
/// nurse, naming each by its window and time; names those kept for another
/// database (at each start), and the journal's files that
/// could not be read, once; asks after the records such a program left (the log
/// says which were lost). What cannot be asked yet stays for the next start.
void tellWritesLeftInDoubt();

} // namespace session

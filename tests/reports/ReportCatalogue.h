#pragma once
// Every report file the program ships, opened on the demo unit as its window
// opens it: the same opener and the values in the caller's order. The
// legibility check and the report screenshots both go through this list.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace reporttest {

struct CatalogueEntry {
    QString file;      ///< as the callers name it
    QString caller;    ///< the window and handler that opens it
    /// Opens the report into the session's CurrentReport; false when the opener refused.
    std::function<bool(const QString& path)> open;
    /// Whose paper it is, as every page names it: the patient and the stay, or the
    /// range (empty for a paper about neither: a price list, a ward's list).
    QStringList subject;
};

/// The demo unit's clock: its month of charge lines runs back from this day.
inline const QDateTime kDemoClock{QDate(2026, 3, 10), QTime(15, 30)};

/// The session as the demo unit's nurse has it after signing in: the hospital's
/// name and address, the program's title, the unit's settings. Call after
/// seeding the demo unit and signing in.
void prepareDemoSession();

/// Every report file with how its caller opens it; a file opened by two
/// callers with different values is listed once per way.
const std::vector<CatalogueEntry>& reportCatalogue();

} // namespace reporttest

#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "session/SavedRows.h"

namespace db { class Connection; class Recordset; struct Statement; }

// Saving a stay's nursing profile with the patient's allergies: the profile is the
// stay's, the allergy row the patient's, and both are written together.
namespace workspace {

/// What the profile tab saves.
struct NursingProfile {
    QString hospNum, idNum;
    QStringList allergies;       ///< the five ticked allergy codes, padded with empty texts
    QString allergyOthers;
    QStringList moreAllergies;   ///< allergy codes 6 to 12, kept as the patient's row had them
    QStringList notes;           ///< the brief history and the nine examination notes
    QStringList past, social, family;   ///< 4, 3 and 4 history codes
    QString familyOthers, otherFindings;
};

/// The stay's profile and the patient's allergy row as a save compares them; who
/// saved last and when is the patient's latest profile save, which wrote the allergies.
session::SavedRows readNursingProfile(db::Connection& c, const QString& hospNum, const QString& idNum);

/// The reads behind it, for a window that reads them with its own: the stay's
/// profile, the patient's allergy row and the patient's latest profile save.
QList<db::Statement> nursingProfileQueries(const QString& hospNum, const QString& idNum);
/// readNursingProfile of what those reads gave, in their order.
session::SavedRows nursingProfileRows(const QList<db::Recordset>& read);

/// The stay's profile with the patient's allergy row as they are stored now, in
/// the terms a save sends them; none when the stay has no profile.
std::optional<NursingProfile> readStoredProfile(db::Connection& c, const QString& hospNum, const QString& idNum);

/// Writes the profile and the allergy row in one transaction under the patient's
/// lock, so saves for any of the patient's stays queue. When the rows are no
/// longer those `read` holds, the user is asked before they are replaced (false:
/// nothing written). A stay that does not exist is a db::Error. `eachTry` runs
/// each try, as the window runs its save.
bool saveNursingProfile(db::Connection& c, const NursingProfile& p, session::SavedRows& read, const QString& user,
                        const session::SaveTry& eachTry = {});

} // namespace workspace

#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "session/StoredTry.h"

// Saving a cash assessment: the checks before anything is written, then the
// number, every line, the audit lines and the remark in one transaction.
namespace assessment {

/// One line of the assessment grid as it is saved.
struct AssessmentLine {
    QString department;
    QString code;
    QString particular;
    QString quantity;
    QString amount;
    QString specimen;
    session::LineId id = 0;   ///< the line's identity, given when it was typed
    /// The stored assessment that holds this line (a try whose answer was lost
    /// stored it there): the save changes it there. Empty: a line of its own.
    QString storedOn = {};
};

struct Assessment {
    QString patientName;
    QString idNum;
    QString hospNum;
    QString doctorID;
    QString doctorName;
    QString remarks;
    QString packageCode;
    QList<AssessmentLine> lines;   ///< rows 1 to the last; those without a department are left out
    /// Stored assessments whose requesting doctor and remarks the save changes to
    /// these (changed since a try that stored them); the other lines take a number of their own.
    QStringList headerOn;
};

/// What a try of the assessment sends, as the matching of stored tries reads it:
/// each line with every value it carries, and the doctor and the remarks.
session::Tried triedOf(const Assessment& a);
/// One line of it, so read.
session::TriedLine triedLine(const AssessmentLine& l);

/// What an assessment holds as the nurse reads it: "LB LB20 x 1 (350.00)".
QString lineNamed(const AssessmentLine& l);

/// What the stored assessments (every try found stored since the work began)
/// hold of the assessment on screen now, by each line's identity: a line held as
/// it is on screen goes from the screen; a line added since stays, for an
/// assessment of its own; a line changed since stays, as a change of the line on
/// the assessment that holds it. A line removed since stays where it is stored,
/// which the words say. A changed doctor or remark is named, and changes those of
/// the stored assessments. `stored` and `leftSaid` say which is which.
struct AssessmentSplit {
    QList<int> keep;        ///< the lines of `now` that stay on screen, by index
    QStringList headerOn;   ///< the stored assessments whose doctor and remarks the next save changes
    QList<session::LineId> heldLeft;   ///< the held lines that stay on screen, changed since
    QString stored, leftSaid;
};
AssessmentSplit splitStored(const session::StoredWork& held, const Assessment& now);

/// True when a line with a department and a code or an amount is on the grid.
bool hasCompleteLine(const Assessment& a);

/// The first check that fails: its message (title "Assessment", exclamation);
/// nothing when the assessment may be saved.
std::optional<QString> checkAssessment(const Assessment& a);

/// The next assessment number, drawn atomically inside the caller's
/// transaction: with isForBIR the formatted slip of station "HD" for an
/// inpatient ("I", numeric admission) or outpatient ("O"), else "KS" and the
/// counter. A missing counter or series is a db::Error, never an empty number.
QString drawAssessmentNumber(const QString& idNum);

/// Writes the assessment for the validated user in one transaction and gives its
/// number. An assessment without a line is a db::Error before a number is drawn;
/// a failure rolls everything back (the number included) and throws. Lines that
/// change a stored assessment (see AssessmentLine::storedOn, Assessment::headerOn)
/// change its rows, while it is open (neither revoked nor taken by the cashier);
/// with no other line, the number given is that of the first it changes.
QString saveAssessment(const Assessment& a, const QString& userID);

} // namespace assessment

#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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
    /// A stored assessment whose lines some of these are, changed since (its
    /// number), and those lines' departments and codes (see lineKey): the save
    /// changes them there, and gives the other lines a number of their own.
    QString changes;
    QStringList changing;
};

/// A line's department and code, as a stored assessment's line is known by.
QString lineKey(const AssessmentLine& l);

/// What an assessment holds as the nurse reads it: "LB LB20 x 1 (350.00)".
QString lineNamed(const AssessmentLine& l);

/// What a stored assessment (its lines as sent) holds of the lines on screen now:
/// a line it holds as it is on screen goes from the screen; a line added since
/// stays, for an assessment of its own; a line changed since stays, as a change
/// of that assessment's line. A line removed since stays in the assessment, which
/// the words say. `stored` and `left` say which is which.
struct AssessmentSplit {
    QList<int> keep;        ///< the lines of `now` that stay on screen, by index
    QStringList changing;   ///< the keys of the lines left that change the stored assessment
    QString stored, leftSaid;
};
AssessmentSplit splitStored(const QString& number, const QList<AssessmentLine>& sent, const QList<AssessmentLine>& now);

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
/// change a stored assessment (see Assessment::changes) change its rows, while it
/// is open (neither revoked nor taken by the cashier); with no other line, the
/// number given is that assessment's.
QString saveAssessment(const Assessment& a, const QString& userID);

} // namespace assessment

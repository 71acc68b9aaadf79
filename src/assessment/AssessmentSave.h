#pragma once
#include <QList>
#include <QString>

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
};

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
/// a failure rolls everything back (the number included) and throws.
QString saveAssessment(const Assessment& a, const QString& userID);

} // namespace assessment

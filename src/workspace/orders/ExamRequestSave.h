#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

namespace db { class Connection; }

namespace workspace {

/// One line of the orders grid as the save sends it.
struct ExamOrderLine {
    QString dept, code, description, amount, section, stat, remarks, reason, specimen;
    qint64 id = 0;   ///< the order's identity, given when it was ticked (it stays with its grid row)
};

/// The stay, the user and the unit's settings a save runs with.
struct ExamSaveContext {
    QString hospNum, idNum, patientName;
    QString doctorID;        ///< the stay's first doctor
    QString user;            ///< the validated user: writes the requests, their stat rows and form rows
    QString station;         ///< the unit's station code
    QString accountNum;      ///< the patient's account, for the laboratory's form
    bool printRequestForm = false;
    /// Draws the unit's next request number (prefix included) inside the save's transaction.
    std::function<QString(db::Connection&)> drawNumber;
};

/// What the laboratory request form prints after the save.
struct ExamSaveResult {
    QString requestNum;   ///< empty while the unit prints no request form
    QDateTime savedAt;    ///< the server's time of the save
    int formRows = 0;     ///< laboratory lines on the form
    QString lastSection;  ///< the section of the form's last line
    bool anyStat = false; ///< a stat line is on the form
};

/// Sends the lines to the departments in one transaction: the request lines
/// (one request number for all of them), an audit line each, the laboratory's stat
/// rows and request form with its print group. No stay or no line is a db::Error
/// before any number is drawn; a db::Error leaves the database as it was. Under a
/// save's key, the request number is noted on its receipt.
ExamSaveResult saveExamRequests(db::Connection& c, const ExamSaveContext& ctx, const QList<ExamOrderLine>& lines);

/// What the save of the request `requestNum` of the stay gave for its form, read
/// back from its stored lines (an earlier try of the save found stored); nothing
/// to print without a number.
ExamSaveResult storedExamRequest(db::Connection& c, const QString& idNum, const QString& requestNum);

} // namespace workspace

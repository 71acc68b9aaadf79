#pragma once
#include <QList>
#include <QString>

// Saving a supply or medicine request: every complete row of a request window
// becomes one line of the unit's log book, with one audit line each, under one
// request number, in one transaction.
namespace requests {

enum class Kind { Supply, Pharmacy };

/// "CS" or "PH".
QString typeOf(Kind kind);

/// The patient the request is for: the window's opener gives it.
struct Patient {
    QString hospNum;
    QString idNum;
};

/// One grid row as the save sends it.
struct Line {
    QString code;
    QString description;
    QString dosage;
    QString quantity;
    QString amount;
    QString remarks;
    QString generic;   ///< pharmacy: "1" asked for by generic name, else "0"
    /// The stored request line this one changes (its log-book key); 0: a new line.
    qint64 changes = 0;
    /// The line's identity, given when it was typed (it stays with its grid row).
    qint64 id = 0;
};

struct Saved {
    QString requestNumber;   ///< empty while the unit prints no request forms
    int lines = 0;
};

/// Writes the lines under a new request number (while the unit prints request
/// forms), one audit line each, and the signed-in user's login remark, all in one
/// transaction on the session's connection with the server's time. A line that
/// changes a stored line (Line::changes) changes that line of the log book (its
/// dosage, quantity, amount, remarks and generic flag) instead: a line charged or
/// cancelled meanwhile is refused by its item; only new lines draw a number. No
/// stay, no line, or any failure, is a db::Error and leaves the database as it was.
/// The save notes what finds its lines again (see storedRequest).
Saved saveRequest(Kind kind, const Patient& patient, const QList<Line>& lines, const QString& validatedUser);

/// What a save of saveRequest stored, found by what it noted (`reference`) and by
/// what it sent (`sent`, by `validatedUser`): its request number (empty without
/// one) and the log-book key of each line sent, in the order sent (0 where none
/// is found).
struct StoredRequest {
    QString requestNumber;
    QList<qint64> lineKeys;
};
/// The request number a save's reference holds (empty without one).
QString requestNumberIn(const QString& reference);
StoredRequest storedRequest(const QString& reference, Kind kind, const Patient& patient, const QList<Line>& sent,
                            const QString& validatedUser);

/// The dialysis registration's patient type; "" without one.
QString GetHemoPatientType(const QString& idNum);
/// The visit's first doctor; "" for an admission or a visit without one.
QString GetDoctorID(const QString& idNum);
/// True when the visit's account number is not a number (HMO or company).
bool Check_IfHMO(const QString& idNum);

} // namespace requests

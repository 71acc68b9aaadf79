#pragma once
#include <QString>

#include <QList>

#include <functional>

#include "platform/db/Connection.h"
#include "platform/text/Figure.h"

// One line of a charge entry grid and the patient and doctors it is posted for.
// The grid's line holds every value as the grid's text, as typed or as the line
// entry wrote it; the engine reads a line once, where it leaves the grid, into
// typed quantities and amounts.
namespace charging {

struct ChargeLine {
    QString dept;          ///< Dept.Code
    QString item;          ///< Item Code (for a package line: the package code)
    QString description;
    QString dosage;
    QString quantity;
    QString unitPrice;
    QString amount;
    QString stat;          ///< "Y" or "N"
    QString location;      ///< stock location of a stock line
    QString packageCode;   ///< the package a picked package item came from
    QString packagePrice;  ///< the price the package picker worked out from the item's amount
    /// The unit price was worked out from the amount (the amount is what stands):
    /// a nurse's request charged at its amount. A picked package item says so by
    /// its package price.
    bool priceFromAmount = false;
    /// The line's identity, given when it was typed (0: none yet); it stays with its grid row.
    qint64 id = 0;

    /// Some value is typed or written (the line is no empty entry row).
    bool hasEntries() const;
};

/// A charge line as the engine reads it: its codes and texts as the grid holds
/// them, its quantity and amounts read once from their cells.
struct Charge {
    QString dept, item, description, dosage, stat, location, packageCode;
    text::Figure<text::Quantity> quantity;
    text::Figure<text::Money> unitPrice, amount, packagePrice;
    bool hasEntries = false;
    /// The amount stands and the price is the amount per unit to the cent; any
    /// other priced line's amount is its quantity times its price exactly.
    bool priceFromAmount = false;
};

/// Reads a grid's line, and lines, for the engine.
Charge read(const ChargeLine& line);
QList<Charge> read(const QList<ChargeLine>& lines);

struct ListedCharge;

/// What a posting writes besides the lines: the patient, the room, the
/// requesting doctors and the patient type; and the settings and hooks by which
/// a mode of charge entry (the post-charge window, the receivable entry) differs.
struct ChargeContext {
    QString hospNum;
    QString idNum;
    QString patientName;
    QString roomId;
    QString doctorId;
    QString doctorName;
    QString doctorId2;
    QString deptLabel;
    QString patientType;   ///< "I" inpatient, "O" outpatient
    QString sessionText;   ///< the dialysis session's request number text
    QString sourceCode = QStringLiteral("KS");

    /// The audit line of each posted line begins with it.
    QString auditText = QStringLiteral("Save Charges for Patient: ");
    /// Runs inside the posting's transaction before anything is written, so a
    /// stay closed since the window read it is refused (throws Refused).
    std::function<void(db::Connection&)> recheck;
    /// The same from reads that go with the posting's own first reads (in the
    /// round trip of its start): given the connection, to hold what must stay
    /// as read until the end, it gives their statements and what to make of
    /// their answers, which runs where recheck does.
    struct StartReads {
        QList<db::Statement> statements;
        std::function<void(db::Connection&, const QList<db::Recordset>&)> weigh;
    };
    std::function<StartReads(db::Connection&)> recheckWithStart;
    /// Runs once inside the posting's transaction after its lines, and only
    /// when a line was posted.
    std::function<void(db::Connection&, const QString& slip)> afterLines;
    /// A further refusal of a cancellation (throws Refused); it runs before the
    /// user confirms and again inside the cancellation's transaction.
    std::function<void(const ListedCharge&)> cancelCheck;
    /// Writes the cancelling row of a line that is no stock line.
    QString cancelProcedure = QStringLiteral("Hemodialysis..spKidney_UpdateCharging");

    /// A posting needs a requesting doctor.
    bool doctorRequired = true;
    /// A line is complete with an amount and no price: a doctor's fee or a line
    /// without a rate, typed in Amount.
    bool amountWithoutPrice = false;
    /// Laboratory, radiology and pulmonary lines also send their requests; when
    /// not, every line without stock posts its charging row alone.
    bool sendsRequests = true;
    /// The mode's checks of the lines (throws Refused): before the engine's own
    /// checks, and again inside the posting's transaction.
    std::function<void(const QList<Charge>&)> checkLines;
    /// Runs inside the posting's transaction after each posted line without stock.
    std::function<void(db::Connection&, const Charge&, const QString& slip)> afterServiceLine;
};

/// How a line is posted, by its department.
enum class LineKind { Stock, Laboratory, Radiology, Pulmonary, Doctor, Package, Discount, Other };

/// The kind of a line of department `dept`: a stock department (one with a stock
/// location) first, then the named departments, then the package department.
LineKind lineKind(const QString& dept, bool stockDepartment, const QString& packageDept);

/// "I" for an admission number (all digits), "O" for a visit.
QString patientTypeOf(const QString& idNum);

} // namespace charging

#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

#include "charging/ChargeLine.h"

namespace db { class Connection; }

// Posting the lines of a charge entry grid under one charge slip, and cancelling
// one posted line. Each runs in one transaction on the session's connection: a
// failure writes nothing and reaches the caller as db::Error; a refusal, with
// the message the user sees, as Refused.
namespace charging {

/// A message box's text, buttons and icon (ui::MsgBox values) and title.
struct Refusal {
    QString text;
    int style = 0;
    QString title;
    /// The line it concerns (its index among the lines given), where it concerns
    /// one: the window shows the user that line. -1 for none.
    int line = -1;
    bool operator==(const Refusal&) const = default;
};

class Refused : public std::exception {
public:
    explicit Refused(Refusal r) : refusal(std::move(r)) {}
    const char* what() const noexcept override { return "refused"; }
    Refusal refusal;
};

/// What the package Parts do when a package line is posted or cancelled: record
/// or reverse the package's items under the slip. Empty functions do nothing.
struct PackageHooks {
    std::function<void(const ChargeContext&, const QString& slip, const QString& packageCode, const QString& user)> postItems;
    std::function<void(const ChargeContext&, const QString& slip, const QString& packageCode)> cancelItems;
};
PackageHooks& packageHooks();

/// Draws the slip number of one posting with one atomic statement that joins the
/// caller's transaction: the tax-registered series of the patient type ("I" or
/// "O"), or "C" + the unit's counter + the suffix. Two workstations never draw
/// the same number.
QString drawChargeSlip(db::Connection& c, bool forBIR, const QString& patientType, const QString& suffix);

/// The line has a department, an item and a quantity, and both its unit price and
/// its amount are above zero (or, where the context takes a typed amount without
/// a price, its amount is).
bool isCompleteForSaving(const Charge& line);
bool isCompleteForSaving(const ChargeContext& context, const Charge& line);

/// The lines a posting writes, by index: each complete for saving in the
/// context's mode, a discount taken as it posts; and the lines with entries it
/// passes over, not complete. The window asks for no access code when nothing
/// would be written.
struct LinesToPost {
    QList<int> complete;
    QList<int> incomplete;
};
LinesToPost linesToPost(const ChargeContext& context, const QList<Charge>& lines);

/// The checks before the user is asked to validate: a stay chosen, the mode's
/// line checks, a closed bill, no requesting doctor, no line, a last line without
/// an amount, numbers that are no numbers, an amount that is not its quantity
/// times its price to the cent (or, for a price worked out from the amount, a
/// price that is not the amount per unit to the cent), and discounts that would
/// take the stay's net below zero. The grid's lines are read first.
std::optional<Refusal> checkPosting(const ChargeContext& context, const QList<Charge>& lines);
std::optional<Refusal> checkPosting(const ChargeContext& context, const QList<ChargeLine>& lines);
/// The same with the closed bill read already (the posting reads it with its other reads).
std::optional<Refusal> checkPosting(const ChargeContext& context, const QList<Charge>& lines,
                                    std::optional<bool> billIsClosed);

struct PostResult {
    QString slip;          ///< empty when nothing was posted
    QList<int> posted;     ///< indexes of the posted lines
    QList<int> skipped;    ///< indexes of lines with entries that were not complete
    QDateTime at;          ///< the server's time the posting wrote its rows with
};

/// Posts every complete line under one slip number, drawn at the first complete
/// line; nothing is drawn or written when no line is complete. The validated
/// user is written into every row. Inside its transaction it holds the stay's
/// money lock before it checks. Throws Refused when checkPosting refuses. The
/// grid's lines are read first.
PostResult post(const ChargeContext& context, const QList<Charge>& lines, const QString& validatedUser);
PostResult post(const ChargeContext& context, const QList<ChargeLine>& lines, const QString& validatedUser);

/// One line of the list of entered charges, by the list's columns.
struct ListedCharge {
    QString dept, item, description;
    text::Figure<text::Quantity> quantity;
    text::Figure<text::Money> amount;
    QString slip, initial, location, dosage, packageId, stockDosage;
    bool fromPackageList = false;   ///< the line was picked in the package lines grid
    /// The posted line the row shows, where it is kept ("C" the unit's charges, "S"
    /// the log book of stock lines) and its row. A cancellation names its line.
    QString lineSource, lineId;
};

/// The checks before the user confirms a cancellation, the same that the
/// cancellation runs again inside its transaction: an empty row or one that
/// names no posted line, a closed bill, a line whose result was entered, a line
/// already cancelled or not on record, a stock line with returns pending or
/// nothing left of it, and a reversal that would take the stay's net below zero.
std::optional<Refusal> checkCancel(const ChargeContext& context, const ListedCharge& line);

/// What a cancellation took back; the note, when it took less than the line,
/// says why (the item, and what came back on which credit memo).
struct Cancelled {
    text::Quantity quantity;
    text::Money amount;
    QString note;
};

/// Cancels one posted line for the validated user, who must hold the right to
/// cancel charges; inside its transaction it holds the stay's money lock and
/// runs the checks again. The reversal is what the stay still holds of the
/// stored line (a stock line less what came back by returns), whatever the list
/// showed, and the line is recorded as cancelled, so it is never reversed twice.
/// The reason is kept with the reversal: the cancellation row, or a stock
/// line's reversing stock-card row.
/// A reason longer than a cancellation keeps (cancelReasonLength) is refused,
/// naming the line, for a stock line as for any other.
Cancelled cancel(const ChargeContext& context, const ListedCharge& line, const QString& validatedUser,
                 const QString& reason);

/// The characters a cancellation's reason holds: the declared length of the
/// cancellation row's reason, the same for a stock line's reversal.
int cancelReasonLength();

} // namespace charging

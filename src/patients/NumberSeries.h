#pragma once
#include <QString>

#include <optional>

namespace db { class Connection; }

// The registration's three number series. Each draw is one atomic statement in
// the caller's transaction: a save that fails afterwards gives its numbers back,
// and two workstations saving together never get the same number.
namespace patients {

/// The next dialysis number: one more than the largest all-digit dialysis number
/// in use (or than the series' counter, when that is larger); 1 for none. A
/// failure is a db::Error.
qint64 GetNextHemoNum(db::Connection& c);

/// A new hospital number (Patient_Data..sp_adm_GetNewHospNum) into regHospNum.
/// On failure shows "Unable to assign a new hospnum" and returns false;
/// regHospNum keeps its value.
bool GetNewHospNum(db::Connection& c, QString& regHospNum);

/// The next outpatient visit counter value into newOpdNumber (the visit number
/// is that value followed by "B"), passing over visits already registered; the
/// counter moves with the draw. Without the
/// counter row shows "Unable to generate new OPD number." and returns false,
/// newOpdNumber keeping its value; another failure is a db::Error.
bool GetNextOpdNumber(db::Connection& c, QString& newOpdNumber);

/// The numbers a registration draws, each when asked for (an empty text otherwise).
struct RegistrationNumbers {
    QString hemoNum;     ///< the dialysis number
    QString hospNum;     ///< a new hospital number
    QString opdNumber;   ///< the visit counter's value (the visit number without its "B")
};

/// Which of a registration's numbers could not be drawn, to be told once its
/// transaction has ended (tellNumberFailure): nobody is asked anything while the
/// counters are locked.
enum class NumberFailure { None, HospNum, Visit };

/// The draws above together, in one round trip of the caller's transaction, and
/// told as each tells its own: a dialysis number that cannot be drawn is a
/// db::Error; then a hospital number, or a visit number, that cannot be gives
/// nothing, and its message is shown (or, with `failed`, left to the caller).
std::optional<RegistrationNumbers> DrawRegistrationNumbers(db::Connection& c, bool hemoNum, bool hospNum, bool visit,
                                                           NumberFailure* failed = nullptr);

/// The message of a number that could not be drawn ("Unable to assign a new hospnum").
void tellNumberFailure(NumberFailure failure);

} // namespace patients

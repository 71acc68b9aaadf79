#pragma once
#include <QString>

namespace workspace {

/// Where an examination is ordered from; it decides which account gates run.
enum class OrderWay {
    List,           ///< the laboratory, x-ray and ultrasound lists: A, B, C, D, E
    SearchButton,   ///< their search buttons: A, B, D, E
    Others,         ///< the other-departments list: A, B, D, then E, F or G by department
};

/// The answer of the gates for one order.
enum class GateAnswer {
    Allowed,
    Refused,   ///< a message was shown; a ticked item goes back unticked
    NoRow,     ///< check F or G found no row for the stay: nothing shown, nothing opened
};

/// The account gates of an examination order for the stay in idNum, in the
/// order of the way and department, each refusal with its message:
/// A the bill is closed; B the admission is read again; C the stay's list flag
/// (skipped for a visit and for a stay without its allowance row); D the
/// admission's bill is closed; E the department's flag of the stay; F the MRI or
/// Centre for Women flag; G the other department's cash-basis procedure.
/// listFlag receives what check C found (unchanged when it found no row).
GateAnswer runAccountGates(const QString& idNum, const QString& dept, OrderWay way, bool* listFlag = nullptr);
/// Checks A, B and D alone: what every click of the other-departments list runs.
GateAnswer runCommonGates(const QString& idNum);
/// The department's own check (E, F or G) of an other-departments order.
GateAnswer runDepartmentGate(const QString& idNum, const QString& dept);

/// The gates' closed-account and cash-basis messages, as the gates show them; the
/// workspace's other account checks show the same.
void showClosedAccountMessage();
void showCashBasisMessage();

} // namespace workspace

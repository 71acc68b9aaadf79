#pragma once
#include <QDateTime>
#include <QString>

#include <QVariantList>

#include "session/SavedRows.h"

class QWidget;
namespace db { class Connection; }

namespace discharge {

/// The one patient a discharge works on, as its opener hands it over: the stay's
/// numbers and kind, the name the opener shows and the stay's own dates. The
/// discharge menu reads nothing else about the patient.
struct DischargePatient {
    QString HospNum;
    QString IdNum;
    QString PatientType;        ///< "I" an admission (a numeric number), "O" an outpatient visit
    QString PatientName;
    QDateTime AdmissionTime;    ///< invalid when the stay was not found
    QDateTime DischargeTime;    ///< invalid while the stay is not discharged
    QDateTime BillingTime;      ///< invalid while Billing has not closed the account
    QString HemoNum;            ///< the stay's active dialysis registration; empty without one

    bool found() const { return AdmissionTime.isValid(); }
};

/// The stay of these numbers read afresh from the hospital's rows and the unit's
/// registration; found() is false when there is no such stay.
DischargePatient LoadDischargePatient(const QString& hospNum, const QString& idNum, const QString& name);

/// The unit's discharge gates, with their messages: after the unit's settings are
/// read again, the site that discharges in- and outpatients refuses a stay that
/// is discharged already; any other refuses an inpatient and a stay that
/// Billing has not cleared. True when the discharge may go on.
bool DischargeAllowed(const DischargePatient& patient);

/// What became of a discharge's save.
enum class DischargeSaved {
    Discharged,
    AlreadyDischarged,   ///< another window discharged the stay first: that discharge stands
    NoRight,             ///< the acting user may not do the nurses' work
};

/// Writes a discharge in one transaction: the stay's dialysis registration
/// (Hemodialysis..spDischargeHemoPatients with the values the window sends), the
/// stay's discharge date and the audit line under the user. The user's right to
/// the nurses' work and the stay are read first, with the transaction's start;
/// nothing is written when the user has no right or the registration is
/// discharged already. A failure is a db::Error and leaves the database as it was.
/// Two round trips on a shared server: the checks, and the writes with the commit.
DischargeSaved saveDischarge(db::Connection& c, const DischargePatient& patient, const QVariantList& values,
                             const QDateTime& discharged, const QString& user);
/// As saveDischarge, where an earlier save of this discharge was found stored and
/// the nurse changed it since: the stay's discharge is changed to `values` (the
/// same values), never written a second time. A discharge no longer as `was` (the
/// values the stored save sent) left it, changed or revoked since, is refused
/// (session::ChangedElsewhere) and nothing is written.
DischargeSaved changeDischarge(db::Connection& c, const DischargePatient& patient, const QVariantList& values,
                               const QDateTime& discharged, const QString& user, const QVariantList& was);

/// The discharge menu on the patient, modal, after the gates; "No patient found."
/// when the opener has no stay.
void showDischargeMenu(QWidget* parent, const DischargePatient& patient);

/// The stay's discharge order as a send compares it: its values, who sent it
/// last and when.
session::SavedRows readDischargeOrder(db::Connection& c, const QString& idNum);

/// Sends the order (the twelve values of the send, the stay first) and its audit
/// line in one transaction under the stay's lock. When another workstation sent
/// the order after `opened` was read, the user is told who and when and asked
/// before it is replaced (false: nothing written). A final order is refused.
/// `eachTry` runs each try, as the window runs its save.
bool sendDischargeOrder(db::Connection& c, const QVariantList& values, session::SavedRows& opened,
                        const QString& user, const QString& patientName, const session::SaveTry& eachTry = {});

} // namespace discharge

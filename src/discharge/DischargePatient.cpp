/*
 * Takes a dialysis patient from stored stay to discharge, and sends the discharge order.
 * LoadDischargePatient gathers the stay into a DischargePatient, and showDischargeMenu puts that
 * copy through DischargeAllowed before it opens the menu. saveDischarge and changeDischarge do
 * their own checks under a lock on the stay, because the copy may have aged while a window was
 * open; registration, stay date and audit line are then committed together. The order takes a
 * separate path with its own lock name: readDischargeOrder supplies the state that
 * sendDischargeOrder compares before it replaces anything.
 */
#include "DischargePatient.h"

#include "discharge/frmDischargeMenu.h"
#include "hospitaldb/StayAdmission.h"
#include "platform/db/Connection.h"
#include "platform/text/Val.h"
#include "platform/ui/MsgBox.h"
#include "session/AuditTrail.h"
#include "session/SaveChecks.h"
#include "session/StoredTry.h"
#include "session/Session.h"
#include "session/Settings.h"
#include "session/UserRights.h"

namespace discharge {

namespace {

constexpr auto kOrderLock = "Hemodialysis..tbKidneyDischargeNotice";
constexpr auto kSendOrder = "Hemodialysis..spKidney_SendDcrNotice";
// What the order window shows of the order, and who sent it when.
constexpr auto kOrder =
    "select RecordStatus, NoticeDate, OrderedDate, BillUpTo, OperationDate, FinalDiagnosis, Procedures, MedicalFees, "
    "Remarks, DischargeNurse from Hemodialysis..tbKidneyDischargeNotice where IdNum = ?";

// Selects the same columns in the same order as kVisit, so LoadDischargePatient can read either
// result with one piece of code.
constexpr auto kAdmission =
    "select AdmDate, DcrDate, BillingDate from Patient_Data..tbPatient where IdNum = ? and HospNum = ?";
constexpr auto kVisit =
    "select AdmDate, DcrDate, BillingDate from Patient_Data..tbOutPatient where IdNum = ? and HospNum = ?";
// The coalesce keeps registrations whose OpdStatus is Null: in SQL, Null <> 'R' is not true and
// would drop them. With several rows left, the descending order puts the highest HemoNum first,
// and that is the one the loader takes.
constexpr auto kRegistration =
    "select HemoNum from Hemodialysis..tbHemoMaster where IdNum = ? and HospNum = ? and coalesce(OpdStatus, '') <> 'R' "
    "order by HemoNum desc";

constexpr auto kDischarge = "Hemodialysis..spDischargeHemoPatients";
constexpr auto kVisitDischargeDate = "Update Patient_Data..tbOutPatient set DcrDate = ? where Idnum = ?";
constexpr auto kAdmissionDischargeDate = "Update Patient_Data..tbPatient set DcrDate = ? where Idnum = ?";
// The discharge of a stay changed after it was stored: the procedure's values from the discharge time on.
constexpr auto kChangeDischarge =
    "update Hemodialysis..tbHemoMaster set DcrDate = ?, DischargeUserID = ?, ResultID = ?, DispositionID = ?, "
    "MannerOfDischarge = ?, DischargeRemarks = ?, TransferTo = ?, DeathDate = ? "
    "where IdNum = ? and HospNum = ? and DcrDate is not null and coalesce(OpdStatus, '') <> 'R' "
    "and trim(coalesce(ResultID, '')) = ? and trim(coalesce(DispositionID, '')) = ? "
    "and trim(coalesce(MannerOfDischarge, '')) = ? and trim(coalesce(DischargeRemarks, '')) = ? "
    "and trim(coalesce(TransferTo, '')) = ?";
constexpr auto kRegistrationTable = "Hemodialysis..tbHemoMaster";   // also the name of the stay's lock
// Counts with the same 'R' exclusion as kRegistration, so a discharged row with that status does
// not block a new discharge of the stay.
constexpr auto kDischargedRegistration =
    "select count(*) from Hemodialysis..tbHemoMaster where IdNum = ? and HospNum = ? and DcrDate is not null "
    "and coalesce(OpdStatus, '') <> 'R'";

void message(const QString& text) { ui::MsgBox(text, ui::IconInformation, QStringLiteral("Message")); }

} // namespace

DischargePatient LoadDischargePatient(const QString& hospNum, const QString& idNum, const QString& name) {
    DischargePatient p;
    p.HospNum = hospNum.trimmed();
    p.IdNum = idNum.trimmed();
    p.PatientName = name;
    // The form of the number decides the table: "1024" is numeric and is looked up as an
    // admission, "1024B" is not and is looked up as a visit. The later date updates choose their
    // table by this same letter.
    p.PatientType = text::IsNumeric(p.IdNum) ? QStringLiteral("I") : QStringLiteral("O");
    if (p.HospNum.isEmpty() || p.IdNum.isEmpty())
        return p;
    db::Connection& c = session::db();
    const db::Recordset stay = c.query(p.PatientType == QLatin1String("I") ? kAdmission : kVisit, {p.IdNum, p.HospNum});
    // AdmissionTime is still invalid here, so found() is false for the caller; the numbers, name
    // and type are already filled in.
    if (stay.Eof())
        return p;
    // Admitted when every paper of the stay says it was, not when its row was saved.
    p.AdmissionTime = hospitaldb::stayAdmittedAt(c, p.IdNum, stay.dateTime("AdmDate"));
    p.DischargeTime = stay.dateTime("DcrDate");
    p.BillingTime = stay.dateTime("BillingDate");
    const db::Recordset registration = c.query(kRegistration, {p.IdNum, p.HospNum});
    // A stay without a registration still counts as found; HemoNum just stays empty.
    if (!registration.Eof())
        p.HemoNum = registration.text("HemoNum");
    return p;
}

bool DischargeAllowed(const DischargePatient& patient) {
    // Must run before the state is read, since ClientCode and AllowInOutDischarge choose which set
    // of rules applies.
    session::LoadHemoSettings();
    const session::State& s = session::state();
    // Both conditions are needed: with this code but the setting off, the ordinary rules below
    // apply. Inside this branch neither the patient type nor the billing date is looked at.
    if (s.ClientCode == QLatin1String("PKWDT") && s.AllowInOutDischarge) {
        if (patient.DischargeTime.isValid()) {
            message(QStringLiteral("Patient is already Discharge."));
            return false;
        }
        return true;
    }
    if (patient.PatientType == QLatin1String("I")) {
        message(QStringLiteral("Unable to discharge in-patient, Admitting Department are allowed to Discharge this Patient.."));
        return false;
    }
    // Reached by outpatient visits, as type "I" has already been turned away.
    if (!patient.BillingTime.isValid()) {
        message(QStringLiteral("Unable to proceed, Patient not yet clear from Billing Department."));
        return false;
    }
    return true;
}

DischargeSaved saveDischarge(db::Connection& c, const DischargePatient& patient, const QVariantList& values,
                             const QDateTime& discharged, const QString& user) {
    db::Transaction tx(c);
    // Windows discharging the same stay queue here; a later one finds it discharged.
    c.lock(QString::fromLatin1(kRegistrationTable), patient.IdNum);
    // The results come back in the order of the queries: 0 the user's rights, 1 the stay, 2 the
    // count of discharged registrations. They are read after the lock is taken; read before it,
    // two windows could both see a count of 0 and both discharge.
    const QList<db::Recordset> read =
        c.queryAll({session::UserRightsQuery(user.trimmed()), session::KnownStayQuery(patient.HospNum, patient.IdNum),
                    {QString::fromLatin1(kDischargedRegistration), {patient.IdNum, patient.HospNum}}});
    // The checks stand ahead of the first write, so returning here without a commit leaves nothing
    // behind.
    if (!session::userRightsOf(read[0]).isNurseActivity)
        return DischargeSaved::NoRight;
    session::refuseUnknownStay(read[1], patient.HospNum, patient.IdNum, QStringLiteral("The discharge"));
    if (read[2].value(0, 0).toInt() > 0)
        return DischargeSaved::AlreadyDischarged;
    c.call(kDischarge, values);
    c.noteSaveReference(patient.IdNum.trimmed());   // the stay's one discharge
    // The procedure receives the values, while the stay's own row gets its date from the separate
    // argument; the caller has to keep the two in step.
    c.send(patient.PatientType == QLatin1String("O") ? kVisitDischargeDate : kAdmissionDischargeDate,
           {discharged, patient.IdNum});
    session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user, QStringLiteral("Discharge Patient : ") + patient.IdNum);
    tx.commit();
    return DischargeSaved::Discharged;
}

DischargeSaved changeDischarge(db::Connection& c, const DischargePatient& patient, const QVariantList& values,
                               const QDateTime& discharged, const QString& user, const QVariantList& was) {
    db::Transaction tx(c);
    // Same lock name and key as saveDischarge, so a first discharge and a change of one stay wait
    // for each other.
    c.lock(QString::fromLatin1(kRegistrationTable), patient.IdNum);
    const QList<db::Recordset> read =
        c.queryAll({session::UserRightsQuery(user.trimmed()), session::KnownStayQuery(patient.HospNum, patient.IdNum)});
    if (!session::userRightsOf(read[0]).isNurseActivity)
        return DischargeSaved::NoRight;
    session::refuseUnknownStay(read[1], patient.HospNum, patient.IdNum, QStringLiteral("The discharge"));
    // The values as the procedure takes them: the discharge time follows the stay (and its registration's number).
    const qsizetype at = values.size() >= 12 ? 4 : 3;
    // Offsets count from the discharge time. With 12 values it sits at index 4 and the ResultID
    // (offset 2) at 6; with 11 values they sit at 3 and 5. The same start is used for `was`, so
    // both lists must have the same layout.
    const auto text = [at](const QVariantList& v, int offset) { return v.value(at + offset).toString().trimmed(); };
    // Compared as texts: an empty value is an empty text, never Null.
    const auto compared = [&text](const QVariantList& v, int offset) {
        // An SQL comparison with Null is not true, so a Null here would match no row and refuse a
        // discharge nobody had touched. The statement turns Null columns into '' for the same
        // reason.
        const QString t = text(v, offset);
        return t.isNull() ? QStringLiteral("") : t;
    };
    // Changed or revoked elsewhere since the stored save: refused in words, never written over.
    const int changed = c.exec(kChangeDischarge, {values.value(at), text(values, 1), text(values, 2), text(values, 3),
                                                  text(values, 4), values.value(at + 5), values.value(at + 6),
                                                  values.value(at + 7), patient.IdNum, patient.HospNum, compared(was, 2),
                                                  compared(was, 3), compared(was, 4), compared(was, 5), compared(was, 6)});
    // The comparison is part of the update itself, so a count of 0 means no discharged
    // registration still holds the old values. Throwing here comes before the stay's date and the
    // audit line are written.
    if (changed == 0)
        throw session::ChangedElsewhere(QStringLiteral("The discharge of %1").arg(patient.IdNum.trimmed()));
    c.noteSaveReference(patient.IdNum.trimmed());
    c.send(patient.PatientType == QLatin1String("O") ? kVisitDischargeDate : kAdmissionDischargeDate,
           {discharged, patient.IdNum});
    session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user, QStringLiteral("Edit Discharge Patient : ") + patient.IdNum);
    tx.commit();
    return DischargeSaved::Discharged;
}

void showDischargeMenu(QWidget* parent, const DischargePatient& patient) {
    // Tested before the gates: a stay that was not found has no billing date either, and a visit
    // would be reported as not cleared by Billing.
    if (!patient.found()) {
        ui::MsgBox(QStringLiteral("No patient found."), ui::OkOnly);
        return;
    }
    if (!DischargeAllowed(patient))
        return;
    frmDischargeMenu menu(patient, parent);
    menu.exec();
}

session::SavedRows readDischargeOrder(db::Connection& c, const QString& idNum) {
    // The last two arguments name the columns telling who sent the order and when; both must stay
    // in the select list of kOrder.
    return session::readSavedRows(c, kOrder, {idNum.trimmed()}, "DischargeNurse", "NoticeDate");
}

bool sendDischargeOrder(db::Connection& c, const QVariantList& values, session::SavedRows& opened,
                        const QString& user, const QString& patientName, const session::SaveTry& eachTry) {
    const QString idNum = values.value(0).toString().trimmed();
    // `opened` has to come from readDischargeOrder, because the first function passed here reads
    // the current order the same way for the comparison. The second one does the writing.
    return session::rewriteUnlessChanged(
        c, QString::fromLatin1(kOrderLock), idNum, QStringLiteral("discharge order"), opened,
        [&] { return readDischargeOrder(c, idNum); },
        [&] {
            // Order and audit line are written in the same step, so an order that is not replaced
            // leaves no audit line.
            c.call(kSendOrder, values);
            c.noteSaveReference(idNum);   // the stay's one order
            session::SaveAuditTrail_UserLogFile(QStringLiteral("HD"), user,
                                                QStringLiteral("Send Discharge Notice / Order to Patient : ") +
                                                    patientName);
        },
        eachTry);
}

} // namespace discharge

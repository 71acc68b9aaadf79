#pragma once
#include <QString>
#include <QVariant>

#include <functional>

#include "platform/db/Connection.h"

// Small shared look-ups and account checks that the working windows call: one
// query or procedure call on the session's connection, a look at the first row.
// Database errors reach the caller as db::Error.
namespace session {

// Checks that answer whether a row exists (or what the first row says).
bool IsValidDoctorID(const QString& doctorID);
bool IsActiveHemoAdmission(const QString& hospNum, const QString& idNum);
/// The same with the caller's other reads: its statement, and its answer read.
db::Statement ActiveHemoAdmissionQuery(const QString& hospNum, const QString& idNum);
bool IsActiveHemoAdmission(const db::Recordset& read);
bool IsPNFItem(const QString& itemCode);
bool IsValidPHICPatient(const QString& idNum);
bool IsClassificationType(const QString& code);
bool IsChargeSlipVerified(const QString& chargeSlip);
bool IsInventorySwitch89On();
bool IsRestrictedOtherRevenue(const QString& otherRevenueID, const QString& sectionID);
bool IsVATExemptItem(const QString& itemID);
/// The admission's (CurrentPatientType "I") or the visit's (any other type) payer
/// is the patient; false when there is no such row.
bool IsPersonalAccount(const QString& idNum);
/// The open admission (numeric number) or visit has a billing date.
bool HasBillingDate(const QString& idNum);

/// The one rule for an account number: Null, blank, or the patient's own
/// hospital number means the patient pays personally; anything else is a
/// company or HMO account.
bool isPersonalAccountNumber(const QVariant& accountNum, const QString& hospNum);

// Look-ups that return a value.
QString GetLabSectionID(const QString& labExamID);
QString GetLatestAccountNum(const QString& hospNum, const QString& idNum);
/// "Personal", or the company carrying the latest registration's account.
QString GetAccountRemarks(const QString& hospNum, const QString& idNum);
QString GetRoomClassification(const QString& roomID);
/// The price class of an admission's room; "A" without an admission row, "" for a room without a class.
QString GetRoomClassID(const QString& idNum);
QString GetStockCardRevenueID(const QString& locationID);
/// The location's inventory type; a blank one falls back on its stock-card
/// revenue ("CS" gives "C", "PH" gives "P").
QString GetInventoryType(const QString& locationID);
/// The location's row read already (InventoryTypeQuery) with the caller's other reads.
QString GetInventoryType(const QString& locationID, const db::Recordset& row);
db::Statement InventoryTypeQuery(const QString& locationID);
/// The price class letter of an examination request.
QString GetPriceClass(const QString& idNum, const QString& patientType, const QString& roomID);
qint64 GetNextLogSequence();

// Procedures with an effect.

/// Draws the next tax-registered charge-slip number of the station and patient
/// type into GeneratedChargeSlip. A db::Error when no number comes back, and
/// GeneratedChargeSlip is then empty.
void GenerateChargeSlipNumber(const QString& stationCode, const QString& patientType);
/// HasOldBalance and OldBalanceAmount for the patient's earlier, unpaid accounts.
void LoadOldAccountsBalance(const QString& hospNum);
/// Tells the user when the bill of the admission that the patient search holds
/// is already closed; true then.
bool IsAccountClosed();
/// IsAccountClosed for the stay given: its admission is read first, so the
/// answer is that stay's and not the last one the patient search held. A
/// db::Error when it cannot be read.
bool IsAccountClosedFor(const QString& idNum);
/// IsAccountClosed's warning: "The patient's account has already been closed. " and the instruction.
QString accountClosedMessage();
/// Tells the user when the same examination is still pending; true then.
bool HasPendingExamRequest(const QString& idNum, const QString& examCode, const QString& deptCode);
/// Asks whether an examination processed today is to be repeated; true when the
/// user says No.
bool ConfirmRepeatPostedExam(const QString& idNum, const QString& examCode, const QString& deptCode);
/// from <= date <= to; a blank or invalid bound is the date itself, an invalid
/// date is never in range.
bool IsDateInRange(const QString& date, const QString& from, const QString& to, const QVariant& unused = {});

/// Re-reads the admission that the current-user component's patient search
/// validated last and gives its billing date (Null, empty or the zero date while
/// the bill is open or when it holds no admission). The patient search installs
/// it; until one is installed IsAccountClosed finds no admission.
using AdmissionBillingDateReader = std::function<QVariant()>;
void setAdmissionBillingDateReader(AdmissionBillingDateReader reader);
/// Installs the reader of the signed-in user's patient search (whoever is signed in at the time of the check).
void useCurrentUserBillingDateReader();

} // namespace session

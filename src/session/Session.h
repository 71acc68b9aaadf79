#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <array>
#include <memory>

namespace db { class Connection; }
namespace reporting { class Report; }
namespace LUMORA_User { class clsCurrentUser; }
namespace Tirranel { class clshemomain; }
namespace Ferrowin { class clsConfinement; class clsConfinementResults; }
namespace Dextrel { class ICDCodeSearch; }
class clsOutpatientSearch;

namespace session {

/// The process-wide session values: every window and shared procedure reads and
/// writes them by these names. They live from start to exit and are never saved.
/// Values that hold a flag or a code as text in the hospital's programs keep
/// that text ("True"/"False", "HD") so that what reaches the database and the
/// reports stays the same.
/// What the discharge order's print shows, each named after the print's value.
struct DischargeOrderRecord {
    QString RoomNum, Lastname, Firstname, Middlename, AdmissionDate, AdmissionTime, Hospnum, Status, Idnum;
    QString NoticeDate, NoticeTime, Billupto, DischargeDate, DischargeTime, Doctor1, Operation, Diagnosis;
};

struct State {
    // Signed-in user, connection and unit identity
    std::unique_ptr<LUMORA_User::clsCurrentUser> CurrentUser;
    db::Connection* HemoConnection = nullptr;   ///< the one connection; owned by CurrentUser
    QString SignedInEmployeeCode;
    QString LoginAction;
    QString LoginExtra;                         ///< never set: stays empty
    QString DepartmentID;
    QString DepartmentName;
    QString PasswordDeptCode;
    QString SecondDepartmentCode;
    bool DepartmentDefaultsSet = false;
    QString UnitStationID;
    QString ProgramTitle;
    QString BackgroundPicturePath;

    // Shared instances
    std::shared_ptr<reporting::Report> CurrentReport;   ///< the one open report
    /// The dialysis session component; session::HemoSessionObject() creates an
    /// empty one when it is used while empty.
    std::shared_ptr<Tirranel::clshemomain> HemoSessionObject;
    /// The outpatient record look-up of the ledger and the slip reprint;
    /// SharedOutpatientSearch() creates it on first use.
    std::shared_ptr<clsOutpatientSearch> SharedOutpatientSearch;
    /// The nurse-activity components of the clinical summary and the diagnosis-code
    /// search, made at start-up; the accessors of SharedComponents.h make a missing one.
    std::shared_ptr<Ferrowin::clsConfinement> NurseConfinementComponent;
    std::shared_ptr<Ferrowin::clsConfinementResults> NurseConfinementResultsComponent;
    std::shared_ptr<Dextrel::ICDCodeSearch> DiagnosisSearchComponent;

    // Hospital settings
    QString HospitalName;
    QString HospitalAddress;
    QString HospitalTIN;
    QString HospitalPhoneNum;
    QString ClientCode;
    QString ClientCodeAtStart;
    bool ListDrugsByGeneric = false;
    bool PharmacyByGeneric = false;
    bool UseIPDPriceForSeniors = false;
    bool IsAllowWalkinEntry = false;
    bool isAllowClinicalHmoRate = false;
    QString HospitalCompanyName;                ///< never set: stays empty
    QString AllowZeroOnHand;                    ///< "True" or "False"

    // Unit settings from tbKidneySettings
    bool AllowRegisterPatient = false;
    bool AllowPrintRequestForm = false;
    QString RequestRevenueID;
    QString ChargeslipSuffix;
    QString ChargeSlipSuffixCopy;
    QString HemoPackageId;
    QString ShowPackagedetail;
    bool EnableAssessment = false;
    bool AllowEditAmount = false;
    QString TreatmentSheetVersionText;
    bool isAllowPostChargePersonalAccount = false;

    // Unit settings from tbHemo_settings
    bool IsAllowAssessmentRateG = false;
    bool IsAllowHMORate = false;
    bool IsAllowERRate = false;
    bool allowhmosocializedpricing = false;
    bool AllowPackageChecking = false;
    bool IsAllowHmoPriceToAllpatients = false;
    bool AllowToDischargePatients = false;
    bool AllowToRegisterOPD = false;
    bool AllowToRegisterIPD = false;
    bool ActivatePNF = false;
    bool isForBIR = false;
    bool isAllowCancelBatchPackage = false;
    int TreatmentSheetVersion = 0;
    bool AllowInOutDischarge = false;
    bool AllowRegisterExistingPatient = false;
    bool isAllowSocializedPricingForstocks = false;

    // Markup settings and surcharge state
    bool isAllowAfterFivePMRate = false;
    bool isAllowHolidayRate = false;
    bool isAllowWeekendRate = false;
    bool isAllowAfterFiveLabChemOnly = false;
    bool isAllowAfterFiveAllRevenues = false;
    bool isAllowNewHemoStatRate = false;
    bool isAssesmentMarkUp = false;
    bool isPostChargeMarkUp = false;
    bool isAllowafter11amMarkup = false;
    bool isAllowOFWRate = false;
    bool IsAllowOPDShowLabSpecimen = false;
    QString dtWeekendStartMarkup;
    QString dtWeekendEndMarkup;
    bool IsHoliday = false;
    QString HolidayName;
    QString HolidayGreeting;
    double MarkupBasePrice = 0;

    // Server clock
    QDateTime ServerDateTime;                   ///< the server's time at the last load; does not advance

    // Current patient
    QString CurrentHospNum;
    QString CurrentIdNum;
    QString CurrentPatientType;
    QString CurrentRoomClass;
    QString CurrentRoom;
    QString CurrentAdmissionDate;
    QString CurrentDischargeDate;
    QString CurrentAddress;
    QString CurrentAccountNum;
    QString CurrentPatientSex;
    QString CurrentPatientAge;
    QString CurrentPWDStatus;
    QString SelectedHospNum;
    QString SelectedIdNum;
    int PreviousPatientValue = 0;
    double OldBalanceAmount = 0;
    bool HasOldBalance = false;

    // Charge hand-over and charging state
    QString ChargeIdNum;
    QString ChargeHospNum;
    bool ChargeFromMainWindow = false;
    bool ReceivableEntryMode = false;
    bool ReceivableFormValue = false;
    bool PackageAccepted = false;
    bool ChargeSlipTaken = false;
    QString GeneratedChargeSlip;
    QString BIRSlipPatientType;
    QString CurrentLocationID;
    QString PostingReferenceNum;
    QString ChargeEntryValue18;
    QString AssessmentPackageCode;
    bool OPDPackageFlag = false;
    QString SpecimenValue;
    std::array<QVariant, 3> AssessmentEntryValues{};
    int ReceivableEntryCount = 0;
    QString ReceivableEntryChoice;

    // Access validation results
    bool UserValidated = false;
    QString ValidatedUserID;
    QString CancelReason;
    bool ReasonRequired = false;
    QString TransactionRemarks;

    // Search and registration hand-over
    bool RegisterWithBalanceAllowed = false;
    bool SearchPatientOpen = false;
    bool RegisterFromAdmission = false;
    bool RegisterFromCard = false;
    bool EditRegistration = false;
    bool RevokeAllowedOnOpen = false;
    QString SearcherText;
    QString SearcherSelection;
    QString SearcherResult;
    bool SearcherMachineMode = false;

    // Nurse's workspace and examination requests
    QString ResultSectionCode;
    QString RadiologyDoctorTitle;
    QString RadiologySectionTitle;
    QString RadiologyReportTitle;
    QString MammographyFlag;                    ///< never set: stays empty
    std::array<bool, 10> ResultsTabFlags{};
    int ChartClinicalFlag = 0;
    QString ChartKeyValue;
    QString ChartPatientValues;                 ///< the chart patient's requesting doctor
    QString OutpatientRoomText;
    std::array<QVariant, 3> OutpatientDoctorID{};
    QVariant AttendingDoctorCode;
    double HospitalBillTotal = 0;
    std::array<QString, 2> PendingExamMessage{};
    QDateTime RequestDateValue;                 ///< never set: stays the zero date
    bool RequestsSaved = false;
    QString ExamAmount;
    QString ExamPickerText2;
    std::array<QString, 2> ExamPickerValues{};
    QString ExamStatFlag;
    QString ExamRemarks;
    QString ExamReason;
    QString ExamRemarksFlag;
    QString SelectedSpecimen;
    QString RequestTypeCode;
    std::array<QString, 3> LabRequestFormValues{};
    QString EcgReportHeader;                    ///< never set: stays empty
    QString SharedText5;                        ///< never set: stays empty

    // Discharge, ledger, reports and result entry
    DischargeOrderRecord DischargeOrderFields;   ///< the discharge order's print values
    QString LedgerValue1;
    QString LedgerValue2;
    bool LedgerIsOutpatient = false;
    QString ResultEntryMode;
    QString StockReportLocation;
    QString CF4TitlePrefix;                     ///< never set: stays empty
    QString SaveChargesExtra;                   ///< never set: stays empty
};

/// The session of this run.
State& state();

/// Starts a new run's session: every value back to its default (tests use it).
void reset();

/// Closes the session's connection and lets go of the signed-in user, leaving every
/// other value (and every window) alone: for a program that ends without leaving
/// main(), as Qt ends it when its display goes away.
void releaseConnection();

/// The one shared connection; a db::Error when nobody is signed in.
db::Connection& db();

/// The signed-in employee's code as the current-user component knows it; without
/// the component, the code start-up kept (SignedInEmployeeCode).
QString CurrentEmployeeCode();

} // namespace session

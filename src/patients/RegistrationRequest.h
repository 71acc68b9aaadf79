#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>

class QWidget;

namespace patients {

/// What a number box shows for a number that the save makes: a blank before each
/// of the letters A, U, T, O and one after the last.
inline const QString kAutoNumber = QStringLiteral(" A U T O ");
/// The master patient search's form of the marker in the dialysis-number box
/// (one more blank at the end); the save takes it as the marker too.
inline const QString kAutoHemoNumber = QStringLiteral(" A U T O  ");

/// True when a number box's text stands for a number that the save makes.
inline bool isAutoNumber(const QString& boxText) { return boxText == kAutoNumber || boxText == kAutoHemoNumber; }

/// How the registration window is opened.
enum class RegistrationMode {
    FromAdmission,   ///< the patient search's admission: the window reads the stay itself
    Edit,            ///< the patient list's Edit action on a registered stay
    FromCard,        ///< the master search's hospital card: the window reads the person by card
    FromMaster,      ///< the master search's picked person or new hospital number: the values below
};

/// Civil status as the registration's list holds it: the stored code is the position.
enum class CivilStatus : int { None = -1, Child = 0, Single, Married, Widow, Separated, Divorced };

enum class Sex { None, Male, Female };

/// Everything an opener hands to the registration window, in place of flags and
/// control writes before its first showing. Numbers are the texts the number
/// boxes show; kAutoNumber (kAutoHemoNumber) stands for a number the save makes.
struct RegistrationRequest {
    RegistrationMode mode = RegistrationMode::FromAdmission;

    // The numbers
    QString hospNum;
    QString idNum;
    QString hemoNum;
    QString patientType;          ///< "I" inpatient, "O" outpatient, "C" cash

    /// The person's data may be changed (the six entry frames enabled, the names unlocked).
    bool editable = false;
    /// The window offers its revoke button.
    bool revokeAllowed = false;

    // The person, as the master patient search hands it over (FromMaster)
    QString lastName;
    QString firstName;
    QString middleName;
    QDate birthDate;              ///< null: the empty date box
    QString age;
    QString birthPlace;
    QString zipCode;
    QString town;                 ///< "Town/Prov." beside the zip code
    QString barangay;
    QString houseStreet;
    QString nationalityID;
    QString nationality;
    QString religionID;
    QString religion;
    QString pwdID;
    CivilStatus civilStatus = CivilStatus::None;
    Sex sex = Sex::None;
    bool personalAccount = true;  ///< "Personal" rather than "Company / HMO"
    QDateTime registeredAt;       ///< the registration's date and time; null: the window takes the server's
    QString hemoRegister = QStringLiteral("Y");
    QString status;               ///< "NEW" for a person from the master search
};

/// Opens the registration window modally for the request. True when a
/// registration was saved.
bool showRegistration(const RegistrationRequest& request, QWidget* parent);

} // namespace patients

#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Connection;
}

namespace LUMORA_User {

/// The patient search of the current user's classes: looks a person, an
/// admission or an outpatient visit up on the component's connection and keeps
/// what it found until the next look-up. A look-up that finds nothing leaves its
/// values empty, never the previous patient's. Dates that the hospital's
/// programs give as the zero date are invalid QDateTimes here.
class clsPatientSearch {
public:
    /// The connection to read from; null while nobody is signed in (a look-up is then a db::Error).
    using ConnectionSource = std::function<db::Connection*()>;
    explicit clsPatientSearch(ConnectionSource source);
    clsPatientSearch(const clsPatientSearch&) = delete;
    clsPatientSearch& operator=(const clsPatientSearch&) = delete;

    struct RoomRecord {
        QString RoomID;
        QString RoomClassID;
    };

    /// The person of an admission or visit, from the patient master file.
    struct PersonRecord {
        QString LastName;
        QString FirstName;
        QString MiddleName;
        QString Sex;
        struct { QString Description; } CivilStatus;
    };

    struct DoctorRecord {
        QString completename;   ///< "LAST, FIRST"; empty when the stay has no doctor
    };

    /// The admission last validated by any window.
    class clsAdmission {
    public:
        QString IdNum;
        QString Account;           ///< the admission's account number; empty for a personal account
        RoomRecord Room;
        QDateTime AdmissionDate;
        QDateTime dischargeDate;   ///< invalid while the patient is admitted
        QVariant BillingDate;      ///< Null while the bill is open
        QString HospitalNumber;
        QString IDNumber;          ///< the same as IdNum, as the sheets read it
        PersonRecord Patient;
        QString Age;               ///< completed years on the server's date; the master file's text when no birth date
        DoctorRecord AttendingDoctor1;

        /// Reads the held admission again (its bill may have closed since); nothing when none is held.
        void Refresh();

    private:
        friend class clsPatientSearch;
        explicit clsAdmission(clsPatientSearch& owner) : m_owner(owner) {}
        bool load(const QString& idNum);
        void clear();
        clsPatientSearch& m_owner;
    };

    /// The person last validated.
    struct PatientMasterRecord {
        QString HospNum;
        QString Age;   ///< completed years on the server's date; the master file's text when no birth date
        QString Sex;
        QDate BirthDate;   ///< invalid when the master file has none
    };

    /// The outpatient visit last opened.
    class OutPatientVisit {
    public:
        QString IdNum;
        QString HospNum;
        QDateTime AdmissionDate;
        QDateTime dischargeDate;   ///< invalid while the visit is open
        PersonRecord Patient;
        DoctorRecord doctor1;

        /// True when the visit of that patient exists; its dates are then held.
        bool OpenOutPatient(const QString& idNum, const QString& hospNum);

    private:
        friend class clsPatientSearch;
        explicit OutPatientVisit(clsPatientSearch& owner) : m_owner(owner) {}
        clsPatientSearch& m_owner;
    };

    struct PatientClassRecord {
        OutPatientVisit clsOutPatient;
    };

    /// True when the hospital number is in the master file; PatientMaster then holds it.
    bool ValidatePatient(const QString& hospNum);
    /// True when the admission exists; Admission then holds it.
    bool ValidateAdmission(const QString& idNum);

    clsAdmission Admission{*this};
    PatientMasterRecord PatientMaster;
    PatientClassRecord PatientClass{OutPatientVisit(*this)};

private:
    db::Connection& connection() const;
    ConnectionSource m_source;
};

} // namespace LUMORA_User

#pragma once
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>

namespace db {
class Connection;
class Recordset;
struct Statement;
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
    struct DescriptionRecord {
        QString Description;
    };
    struct AccountRecord {
        QString AccountNumber;
        QString Company;
    };
    struct DoctorRecord {
        QString Code;
        QString completename;   ///< "LAST, FIRST"; empty without a doctor
        QString FirstName, LastName;
    };
    struct AddressRecord {
        QString CompleteAddress;   ///< the parts that are there, joined by ", "
        QString HouseStreet, Barangay, Town, Province;
    };
    /// A person's particulars as the chart shows them.
    struct PatientRecord {
        QString LastName, FirstName, MiddleName, Sex;
        DescriptionRecord CivilStatus;
        QString BirthDate;   ///< "mm/dd/yyyy"; empty when unknown
        QString bloodtype;
        QString Age;         ///< completed years on the server's date; the master file's text when no birth date
        AccountRecord Account;
        AddressRecord Address;
        QString BirthPlace;
        DescriptionRecord Nationality, Religion;
        struct { QString SpouseName; } Spouse;
        struct { QString FatherName; } Father;
        struct { QString MotherName; } Mother;
    };
    using PersonRecord = PatientRecord;
    /// What the admissions program noted when the patient came in, and at discharge.
    struct HistoryRecord {
        QString AdmittingDiagnosis, ChiefComplaint, AdmittingImpression;
        QString FinalDiagnosis, Procedures;
    };
    /// What was taken at an outpatient visit.
    struct OPDHistoryRecord {
        QString ChiefComplaint;
        DescriptionRecord HowAdmitted;
        QString BloodPressure, Temperature, Weight;
    };

    /// The admission last validated by any window.
    class clsAdmission {
    public:
        QString IdNum;
        RoomRecord Room;
        QDateTime AdmissionDate;
        QDateTime dischargeDate;   ///< invalid while the patient is admitted
        QVariant BillingDate;      ///< Null while the bill is open
        QString IDNumber;          ///< the same as IdNum
        QString HospitalNumber;
        QString Age;
        PatientRecord Patient;
        HistoryRecord History;
        AccountRecord Account;     ///< the admission's account and its company
        DescriptionRecord HowAdmitted;
        DoctorRecord AttendingDoctor1;
        DoctorRecord AttendingDoctor2;
        DoctorRecord AdmittingDoctor;

        /// Reads the held admission again (its bill may have closed since); nothing when none is held.
        void Refresh();

    private:
        friend class clsPatientSearch;
        explicit clsAdmission(clsPatientSearch& owner) : m_owner(owner) {}
        bool load(const QString& idNum);
        bool load(const QList<db::Recordset>& read);
        void clear();
        clsPatientSearch& m_owner;
    };

    /// The person last validated or loaded.
    class PatientMasterRecord {
    public:
        QString HospNum;
        QString Age;   ///< completed years on the server's date; the master file's text when no birth date
        QString Sex;
        QDate BirthDate;   ///< invalid when the master file has none
        AddressRecord Address;
        AccountRecord Account;
        struct { QString Code; } Allergy1, Allergy2, Allergy3, Allergy4, Allergy5;

        /// True when the hospital number is in the master file; its address and account are then held.
        bool LoadPatient(const QString& hospNum);
        /// The same of the person's row read already (an admission's person, read with it).
        bool LoadPatient(const db::Recordset& person, const QString& hospNum);

    private:
        friend class clsPatientSearch;
        explicit PatientMasterRecord(clsPatientSearch& owner) : m_owner(&owner) {}
        clsPatientSearch* m_owner;
    };

    /// A visit's patient, read by hospital number.
    class VisitPatient : public PatientRecord {
    public:
        /// True when the hospital number is in the master file; the particulars are then held.
        bool LoadPatient(const QString& hospNum);
        /// The same of the person's row read already (the second of OutPatientVisit::Queries).
        bool LoadPatient(const db::Recordset& person);

    private:
        friend class clsPatientSearch;
        explicit VisitPatient(clsPatientSearch& owner) : m_owner(&owner) {}
        clsPatientSearch* m_owner;
    };

    /// The outpatient visit last opened.
    class OutPatientVisit {
    public:
        QString IdNum;
        QString HospNum;
        QString IDNumber;          ///< the same as IdNum
        QString HospitalNumber;    ///< the same as HospNum
        QDateTime AdmissionDate;
        QDateTime dischargeDate;   ///< invalid while the visit is open
        QVariant BillingDate;      ///< Null while the bill is open
        VisitPatient Patient;
        bool PatientFound = false;   ///< the visit's person is in the master file
        DoctorRecord doctor1, doctor2, doctor3;
        OPDHistoryRecord OPDHistory;

        /// True when the visit of that patient exists; its dates, its person and
        /// its doctors are then held, all read in one round trip.
        bool OpenOutPatient(const QString& idNum, const QString& hospNum);
        /// The reads behind OpenOutPatient, for a window that reads them with its
        /// own, and OpenOutPatient of their answers.
        static QList<db::Statement> Queries(const QString& idNum, const QString& hospNum);
        bool OpenOutPatient(const QList<db::Recordset>& read);
        /// Reads the held visit again (its bill may have closed since); nothing when none is held.
        void Refresh();

    private:
        friend class clsPatientSearch;
        explicit OutPatientVisit(clsPatientSearch& owner) : Patient(owner), m_owner(owner) {}
        clsPatientSearch& m_owner;
    };

    struct PatientClassRecord {
        OutPatientVisit clsOutPatient;
    };

    /// True when the hospital number is in the master file; PatientMaster then holds it.
    bool ValidatePatient(const QString& hospNum);
    /// The read behind ValidatePatient, for a window that reads it with its own,
    /// and ValidatePatient of its answer.
    static db::Statement PatientQuery(const QString& hospNum);
    bool ValidatePatient(const db::Recordset& patient);
    /// True when the admission exists; Admission then holds it. The second value,
    /// which some callers pass empty, selects nothing.
    bool ValidateAdmission(const QString& idNum, const QString& unused = {});
    /// The reads behind ValidateAdmission (the admission, and its person), for a
    /// window that reads them with its own, and ValidateAdmission of their answers.
    static QList<db::Statement> AdmissionQueries(const QString& idNum);
    bool ValidateAdmission(const QList<db::Recordset>& read);

    clsAdmission Admission{*this};
    PatientMasterRecord PatientMaster{*this};
    PatientClassRecord PatientClass{OutPatientVisit(*this)};

private:
    db::Connection& connection() const;
    /// Reads a person into the record; false (and the record emptied) when not found.
    bool readPatient(const QString& hospNum, PatientRecord& into);
    /// The same from the person's row read already (kParticulars' columns).
    bool readPatient(const db::Recordset& rs, PatientRecord& into);
    /// A doctor from the names a stay's row carries beside the code.
    static DoctorRecord doctorOf(const db::Recordset& rs, const char* code, const char* first, const char* last);
    ConnectionSource m_source;
};

} // namespace LUMORA_User

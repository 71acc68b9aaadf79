#pragma once
#include <QString>

#include <array>

class QWidget;
namespace db { class Recordset; }

/// Turns an outpatient visit number into the visit's identity, account and
/// address, from the billing database's list of registered outpatients. When
/// the number is not exactly one registration the user picks one in
/// frmRegisteredOPD. Every value is empty until the first successful
/// validation; a failed one leaves the last values as they were.
class clsOutpatientSearch {
public:
    /// True when the values now describe one registration. False when the user
    /// closes the pick list, and, after a message, when the look-up fails or the
    /// registration lacks a value it must have.
    bool ValidatePatient(const QString& number, QWidget* parent = nullptr);

    QString IDNumber() const { return m_values[IdNum]; }
    QString HospitalNumber() const { return m_values[HospNum]; }
    QString LastName() const { return m_values[Last]; }
    QString FirstName() const { return m_values[First]; }
    QString MiddleName() const { return m_values[Middle]; }
    QString AccountNum() const { return m_values[Account]; }
    QString Company() const { return m_values[CompanyName]; }
    QString AdmDate() const { return m_values[AdmDay]; }          ///< "mm/dd/yyyy"
    QString AdmTime() const { return m_values[AdmClock]; }        ///< "hh:mmAM/PM"
    QString DcrDate() const { return m_values[DcrDay]; }          ///< "mm/dd/yyyy"; empty while the visit is open
    QString DcrTime() const { return m_values[DcrClock]; }        ///< "hh:mmAM/PM"; empty while the visit is open
    QString BillingDate() const { return m_values[Billing]; }     ///< "mm/dd/yyyy"; empty while the bill is open
    QString Sex() const { return m_values[SexCode]; }
    QString BirthDate() const { return m_values[Born]; }          ///< "mm/dd/yyyy"
    QString Age() const { return m_values[AgeText]; }
    QString HouseStreet() const { return m_values[House]; }
    QString Barangay() const { return m_values[BarangayName]; }
    QString Town() const { return m_values[TownName]; }
    QString Province() const { return m_values[ProvinceName]; }
    QString CivilStatus() const { return m_values[Civil]; }      ///< "1" when the registration has none

private:
    enum Value {
        IdNum, HospNum, Last, First, Middle, Account, CompanyName, AdmDay, AdmClock, DcrDay, DcrClock, Billing,
        SexCode, Born, AgeText, House, BarangayName, TownName, ProvinceName, Civil, ValueCount
    };
    using Values = std::array<QString, ValueCount>;
    static Values read(const db::Recordset& rs);

    Values m_values{};
};

/// The one shared instance, created on first use.
clsOutpatientSearch& SharedOutpatientSearch();

// The dialysis registration's procedures: the person and stay it loads, the
// look-alike search before a new hospital number, and the save of the
// registration row itself.
#include "Procedures.h"
#include "Reads.h"

#include <QDateTime>

#include "hospitaldb/StayAllowances.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Procedures.h"
#include "platform/db/Recordset.h"
#include "platform/text/Dates.h"

namespace hospitaldb {

namespace {

// The person's master particulars. The civil status comes back as the name of
// its entry ("WIDOW/ER" for the widowed), or as stored when the code is unknown;
// CivilStatusCode is the stored code itself.
constexpr auto kPerson =
    "select m.LastName, m.FirstName, m.MiddleName, m.Sex, coalesce(cs.CivilStatus, m.CivilStatus) as CivilStatus, "
    "m.CivilStatus as CivilStatusCode, m.BirthDate, m.Age, m2.BirthPlace, m.HouseStreet, m.Barangay, m.Occupation, "
    "m2.NationalityID, n.Nationality, m.Email, m.Cellnum as CellNum, m.Telnum as TelNum, m2.ReligionID, r.Religion, "
    "m.AccountNum as MasterAccountNum, m.ZipCode, "
    "case when a.Town is null and a.Province is null then null "
    "else trim(coalesce(a.Town, '')) || ', ' || coalesce(a.Province, '') end "
    "as Address, m.PWDID as MasterPWDID "
    "from Patient_Data..tbMaster m "
    "left join Patient_Data..tbMaster2 m2 on m2.HospNum = m.HospNum "
    "left join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
    "left join Build_File..tbCoNationality n on n.NationalityID = m2.NationalityID "
    "left join Build_File..tbCoReligion r on r.ReligionID = m2.ReligionID "
    "join Patient_Data..vwPatientAddress a on a.HospNum = m.HospNum "
    "where m.HospNum = ?";

constexpr auto kAdmission =
    "select p.AccountNum, p.AttendingDr1 as DoctorID, null as OPDStatus, h.ChiefComplaint as Complaint "
    "from Patient_Data..tbPatient p left join Patient_Data..tbpatientHistory h on h.IdNum = p.IdNum "
    "where p.IdNum = ? and p.HospNum = ?";
constexpr auto kVisit =
    "select p.AccountNum, p.DoctorID1 as DoctorID, p.OPDStatus, h.ChiefComplaints as Complaint "
    "from Patient_Data..tbOutPatient p left join Patient_Data..tbOutPatientHistory h on h.IdNum = p.IdNum "
    "where p.IdNum = ? and p.HospNum = ?";

// The stay's registration: the active one first, then the latest.
constexpr auto kRegistration =
    "select AdmDate, PWDID, PWDExpiry, PHICID, MedTypeID, MedType from Hemodialysis..tbHemoMaster "
    "where IdNum = ? and HospNum = ? "
    "order by case when DcrDate is null and coalesce(OpdStatus, '') <> 'R' then 0 else 1 end, AdmDate desc limit 1";

constexpr auto kCompany = "select Company from Build_File..tbCoCompany where AccountNum = ?";
constexpr auto kDoctorName =
    "select 'DR. ' || coalesce(LastName, '') || ', ' || coalesce(FirstName, '') || ' ' || coalesce(MiddleName, '') "
    "from Build_File..tbCoDoctor where DoctorID = ?";

constexpr auto kSimilar =
    "select HospNum, LastName, FirstName, Age from Patient_Data..tbMaster "
    "where upper(trim(LastName)) = upper(trim(?)) and upper(trim(FirstName)) = upper(trim(?)) and trim(Age) = ?";

constexpr auto kSaveRegistration =
    "insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AccountType, AccountNum, PatientType, UserID, "
    "isHemoRegister, DoctorID, PWDID, PWDExpiry, Claimant, PHICID, MedTypeID, MedType, AdmDate) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "on conflict (HemoNum) do update set HospNum = excluded.HospNum, IdNum = excluded.IdNum, "
    "AccountType = excluded.AccountType, AccountNum = excluded.AccountNum, PatientType = excluded.PatientType, "
    "UserID = excluded.UserID, isHemoRegister = excluded.isHemoRegister, DoctorID = excluded.DoctorID, "
    "PWDID = excluded.PWDID, PWDExpiry = excluded.PWDExpiry, Claimant = excluded.Claimant, PHICID = excluded.PHICID, "
    "MedTypeID = excluded.MedTypeID, MedType = excluded.MedType, AdmDate = excluded.AdmDate";

// A payer that is blank or the patient's own number is the patient.
bool personal(const QString& accountNum, const QString& hospNum) {
    const QString account = accountNum.trimmed();
    return account.isEmpty() || account == hospNum.trimmed();
}

// A value that the windows send either as a date (or date-time) or as the text
// of a date box; the empty box and blanks are no date.
QVariant dateValue(const QVariant& v, bool withTime) {
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v;
    if (v.typeId() == QMetaType::QDateTime)
        return withTime ? v : QVariant(v.toDateTime().date());
    const QString t = v.toString().trimmed();
    if (withTime) {
        const QDateTime at = text::parseDateTime(t);
        return at.isValid() ? QVariant(at) : QVariant();
    }
    const QDate day = text::parseDate(t);
    return day.isValid() ? QVariant(day) : QVariant();
}

QVariant textOrNull(const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The person and the stay that the registration window loads (patient type,
// hospital number, admission or visit number): one row, none for an unknown person.
db::Recordset spHemo_GetPatientInfo(db::Connection& c, const db::Args& a) {
    const bool inpatient = a.text(0).trimmed().toUpper() == QLatin1String("I");
    const QString hospNum = a.text(1).trimmed();
    const QString idNum = a.text(2).trimmed();
    const db::Recordset person = c.query(kPerson, {hospNum});
    if (person.Eof())
        return person;
    const db::Recordset stay = c.query(inpatient ? kAdmission : kVisit, {idNum, hospNum});
    const db::Recordset reg = c.query(kRegistration, {idNum, hospNum});

    QStringList columns = person.columns();
    QList<QVariant> cells;
    for (int i = 0; i < person.FieldCount(); ++i)
        cells << person.Fields(i);
    const auto add = [&](const char* name, const QVariant& v) {
        columns << QString::fromLatin1(name);
        cells << v;
    };
    const QString accountNum = stay.Eof() ? person.text(QStringLiteral("MasterAccountNum")) : stay.text(QStringLiteral("AccountNum"));
    QVariant account = QStringLiteral("PERSONAL");
    if (!personal(accountNum, hospNum))
        account = c.scalar(kCompany, {accountNum.trimmed()});
    add("Account", account);
    add("AccountNum", accountNum);
    add("OPDStatus", stay.Eof() ? QVariant() : stay.Fields(QStringLiteral("OPDStatus")));
    const QVariant doctor = stay.Eof() ? QVariant() : stay.Fields(QStringLiteral("DoctorID"));
    add(inpatient ? "AttendingDr1" : "DoctorID1", doctor);
    add(inpatient ? "ChiefComplaint" : "ChiefComplaints", stay.Eof() ? QVariant() : stay.Fields(QStringLiteral("Complaint")));
    add("DoctorName", doctor.toString().isEmpty() ? QVariant() : c.scalar(kDoctorName, {doctor.toString()}));
    add("HemoAdmDate", reg.Eof() ? QVariant() : reg.Fields(QStringLiteral("AdmDate")));
    add("pwdid", reg.Eof() || reg.isNull(QStringLiteral("PWDID")) ? person.Fields(QStringLiteral("MasterPWDID"))
                                                                     : reg.Fields(QStringLiteral("PWDID")));
    add("PWDExpiry", reg.Eof() ? QVariant() : reg.Fields(QStringLiteral("PWDExpiry")));
    add("MedicareID", reg.Eof() ? QVariant() : reg.Fields(QStringLiteral("PHICID")));
    add("MedType", reg.Eof() ? QVariant() : reg.Fields(QStringLiteral("MedTypeID")));
    add("MedDesc", reg.Eof() ? QVariant() : reg.Fields(QStringLiteral("MedType")));
    return db::Recordset(columns, cells);
}

// The person of a hospital card (hospital number): the master particulars and
// the payer ("PERSONAL" or the company); one row, none for an unknown person.
db::Recordset spHemo_GetPatientInfo_byCard(db::Connection& c, const db::Args& a) {
    const QString hospNum = a.text(0).trimmed();
    const db::Recordset person = c.query(kPerson, {hospNum});
    if (person.Eof())
        return person;
    QStringList columns = person.columns();
    QList<QVariant> cells;
    for (int i = 0; i < person.FieldCount(); ++i)
        cells << person.Fields(i);
    const QString accountNum = person.text(QStringLiteral("MasterAccountNum"));
    columns << QStringLiteral("Account");
    cells << (personal(accountNum, hospNum) ? QVariant(QStringLiteral("PERSONAL")) : c.scalar(kCompany, {accountNum.trimmed()}));
    return db::Recordset(columns, cells);
}

// One row per person of the master file with the same last name, first name
// (letter case and outer blanks aside) and age (a whole number).
db::Statement sp_AOPD_SearchSimilarRecords(const db::Args& a) {
    return {QString::fromLatin1(kSimilar), {a.text(0), a.text(1), QString::number(a.integer(2))}};
}

// Stores the registration of a dialysis number, new or existing, from the
// registration's seventeen values (hospital number, stay, dialysis number, plan
// letter, account, patient type, user, registered mark, doctor, unused, PWD card,
// its expiry, claimant, PHIC number, Medicare type code and text, date-time).
// The registration stays open; a second call with the same number updates it.
db::Recordset spHemo_SaveHemoMaster(db::Connection& c, const db::Args& a) {
    const QString hemoNum = a.text(2).trimmed();
    if (hemoNum.isEmpty() || a.text(0).trimmed().isEmpty() || a.text(1).trimmed().isEmpty())
        throw db::Error(QStringLiteral("A registration needs a hospital number, an admission number and a dialysis number."));
    QVariant at = dateValue(a.at(16), true);
    if (at.isNull())
        at = c.now();
    c.send(kSaveRegistration,
           {hemoNum, a.text(0).trimmed(), a.text(1).trimmed(), a.text(3), a.text(4).trimmed(), a.text(5), a.text(6),
            a.text(7), textOrNull(a.text(8)), textOrNull(a.text(10)), dateValue(a.at(11), false), textOrNull(a.text(12)),
            textOrNull(a.text(13)), textOrNull(a.text(14)), textOrNull(a.text(15)), at});
    // A registered stay can be charged by the departments until billing says otherwise.
    addStayAllowances(c, a.text(1));
    return {};
}

} // namespace

void registerRegistrationProcedures(db::ProcedureRegistry& r) {
    r.add("Hemodialysis..spHemo_GetPatientInfo", spHemo_GetPatientInfo, 3);
    r.add("Hemodialysis..spHemo_GetPatientInfo_byCard", spHemo_GetPatientInfo_byCard, 1);
    addRead<sp_AOPD_SearchSimilarRecords>(r, "PATIENT_DATA..sp_AOPD_SearchSimilarRecords", 3);
    r.add("Hemodialysis..spHemo_SaveHemoMaster", spHemo_SaveHemoMaster, 17);
    r.add("Hemodialysis..spHemo_SaveHemoMasterNewSession", spHemo_SaveHemoMaster, 17);
}

} // namespace hospitaldb

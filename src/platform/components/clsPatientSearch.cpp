#include "clsPatientSearch.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace LUMORA_User {

namespace {

constexpr auto kPatient =
    "select HospNum, Sex, BirthDate, Age from Patient_Data..tbMaster where HospNum = ?";
// The person and the doctor of a stay come with it (master file, civil status, doctor).
#define PERSON_COLUMNS "m.LastName, m.FirstName, m.MiddleName, m.Sex, m.BirthDate, m.Age, cs.CivilStatus, " \
                       "d.LastName as DoctorLastName, d.FirstName as DoctorFirstName"
constexpr auto kAdmission =
    "select p.IdNum, p.HospNum, p.AccountNum, p.RoomID, r.RoomClassID, p.AdmDate, p.DcrDate, p.BillingDate, " PERSON_COLUMNS " "
    "from Patient_Data..tbPatient p "
    "left outer join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
    "left outer join Patient_Data..tbMaster m on m.HospNum = p.HospNum "
    "left outer join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
    "left outer join Build_File..tbCoDoctor d on d.DoctorID = p.AttendingDr1 "
    "where p.IdNum = ?";
constexpr auto kOutPatient =
    "select o.IdNum, o.HospNum, o.AdmDate, o.DcrDate, " PERSON_COLUMNS " "
    "from Patient_Data..tbOutPatient o "
    "left outer join Patient_Data..tbMaster m on m.HospNum = o.HospNum "
    "left outer join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
    "left outer join Build_File..tbCoDoctor d on d.DoctorID = o.DoctorID1 "
    "where o.IdNum = ? and o.HospNum = ?";
#undef PERSON_COLUMNS

clsPatientSearch::PersonRecord personOf(const db::Recordset& rs) {
    clsPatientSearch::PersonRecord p;
    p.LastName = rs.text("LastName");
    p.FirstName = rs.text("FirstName");
    p.MiddleName = rs.text("MiddleName");
    p.Sex = rs.text("Sex");
    p.CivilStatus.Description = rs.text("CivilStatus");
    return p;
}

clsPatientSearch::DoctorRecord doctorOf(const db::Recordset& rs) {
    const QString last = rs.text("DoctorLastName"), first = rs.text("DoctorFirstName");
    if (last.isEmpty() && first.isEmpty()) return {};
    return {first.isEmpty() ? last : last + QStringLiteral(", ") + first};
}

// Completed years on the server's date; the master file's text when there is no birth date.
QString ageOf(const db::Recordset& rs, db::Connection& c) {
    const QDate born = rs.date("BirthDate");
    return born.isValid() ? QString::number(text::completedYears(born, c.today())) : rs.text("Age");
}

} // namespace

clsPatientSearch::clsPatientSearch(ConnectionSource source) : m_source(std::move(source)) {}

db::Connection& clsPatientSearch::connection() const {
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c)
        throw db::Error(QStringLiteral("The patient search has no connection: nobody is signed in."));
    return *c;
}

bool clsPatientSearch::ValidatePatient(const QString& hospNum) {
    PatientMaster = {};
    db::Connection& c = connection();
    const db::Recordset rs = c.query(kPatient, {hospNum.trimmed()});
    if (rs.Eof())
        return false;
    PatientMaster.HospNum = rs.text("HospNum");
    PatientMaster.Sex = rs.text("Sex");
    PatientMaster.BirthDate = rs.date("BirthDate");
    PatientMaster.Age = ageOf(rs, c);
    return true;
}

bool clsPatientSearch::ValidateAdmission(const QString& idNum) { return Admission.load(idNum.trimmed()); }

void clsPatientSearch::clsAdmission::clear() {
    IdNum.clear();
    Account.clear();
    Room = {};
    AdmissionDate = {};
    dischargeDate = {};
    BillingDate = {};
    HospitalNumber.clear();
    IDNumber.clear();
    Patient = {};
    Age.clear();
    AttendingDoctor1 = {};
}

// Clear first: an admission that is not found must not leave the last one's
// bill to be judged in its place.
bool clsPatientSearch::clsAdmission::load(const QString& idNum) {
    clear();
    const db::Recordset rs = m_owner.connection().query(kAdmission, {idNum});
    if (rs.Eof())
        return false;
    IdNum = rs.text("IdNum");
    Account = rs.text("AccountNum");
    Room.RoomID = rs.text("RoomID");
    Room.RoomClassID = rs.text("RoomClassID");
    AdmissionDate = rs.dateTime("AdmDate");
    dischargeDate = rs.dateTime("DcrDate");
    BillingDate = rs.Fields("BillingDate");
    HospitalNumber = rs.text("HospNum");
    IDNumber = IdNum;
    Patient = personOf(rs);
    Age = ageOf(rs, m_owner.connection());
    AttendingDoctor1 = doctorOf(rs);
    return true;
}

void clsPatientSearch::clsAdmission::Refresh() {
    const QString held = IdNum;   // load() clears IdNum before it reads
    if (!held.isEmpty())
        load(held);
}

bool clsPatientSearch::OutPatientVisit::OpenOutPatient(const QString& idNum, const QString& hospNum) {
    IdNum.clear();
    HospNum.clear();
    AdmissionDate = {};
    dischargeDate = {};
    Patient = {};
    doctor1 = {};
    const db::Recordset rs = m_owner.connection().query(kOutPatient, {idNum.trimmed(), hospNum.trimmed()});
    if (rs.Eof())
        return false;
    IdNum = rs.text("IdNum");
    HospNum = rs.text("HospNum");
    AdmissionDate = rs.dateTime("AdmDate");
    dischargeDate = rs.dateTime("DcrDate");
    Patient = personOf(rs);
    doctor1 = doctorOf(rs);
    return true;
}

} // namespace LUMORA_User

#include "clsPatientSearch.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace LUMORA_User {

namespace {

constexpr auto kPatient =
    "select HospNum, Sex, BirthDate, Age from Patient_Data..tbMaster where HospNum = ?";
constexpr auto kAdmission =
    "select p.IdNum, p.HospNum, p.AccountNum, p.RoomID, r.RoomClassID, p.AdmDate, p.DcrDate, p.BillingDate, "
    "m.LastName, m.FirstName, m.MiddleName from Patient_Data..tbPatient p "
    "left outer join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
    "left outer join Patient_Data..tbMaster m on m.HospNum = p.HospNum where p.IdNum = ?";
constexpr auto kOutPatient =
    "select IdNum, HospNum, AdmDate, DcrDate from Patient_Data..tbOutPatient where IdNum = ? and HospNum = ?";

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
    const QDate born = rs.date("BirthDate");
    PatientMaster.Age = born.isValid() ? QString::number(text::completedYears(born, c.today())) : rs.text("Age");
    return true;
}

bool clsPatientSearch::ValidateAdmission(const QString& idNum) { return Admission.load(idNum.trimmed()); }

void clsPatientSearch::clsAdmission::clear() {
    IdNum.clear();
    HospitalNumber.clear();
    IDNumber.clear();
    Account.clear();
    Patient = {};
    Room = {};
    AdmissionDate = {};
    dischargeDate = {};
    BillingDate = {};
}

// Clear first: an admission that is not found must not leave the last one's
// bill to be judged in its place.
bool clsPatientSearch::clsAdmission::load(const QString& idNum) {
    clear();
    const db::Recordset rs = m_owner.connection().query(kAdmission, {idNum});
    if (rs.Eof())
        return false;
    IdNum = rs.text("IdNum");
    HospitalNumber = rs.text("HospNum");
    IDNumber = IdNum;
    Account = rs.text("AccountNum");
    Patient = {rs.text("LastName"), rs.text("FirstName"), rs.text("MiddleName")};
    Room.RoomID = rs.text("RoomID");
    Room.RoomClassID = rs.text("RoomClassID");
    AdmissionDate = rs.dateTime("AdmDate");
    dischargeDate = rs.dateTime("DcrDate");
    BillingDate = rs.Fields("BillingDate");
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
    const db::Recordset rs = m_owner.connection().query(kOutPatient, {idNum.trimmed(), hospNum.trimmed()});
    if (rs.Eof())
        return false;
    IdNum = rs.text("IdNum");
    HospNum = rs.text("HospNum");
    AdmissionDate = rs.dateTime("AdmDate");
    dischargeDate = rs.dateTime("DcrDate");
    return true;
}

} // namespace LUMORA_User

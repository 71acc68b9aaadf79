#include "clsPatientSearch.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace LUMORA_User {

namespace {

constexpr auto kPatient =
    "select HospNum, Sex, BirthDate, Age, Allergy1, Allergy2, Allergy3, Allergy4, Allergy5 "
    "from Patient_Data..tbMaster where HospNum = ?";
constexpr auto kAdmission =
    "select p.IdNum, p.HospNum, p.RoomID, r.RoomClassID, p.AdmDate, p.DcrDate, p.BillingDate, p.Age, p.AccountNum, "
    "co.Company, p.HowAdmitted, p.AdmittingDiagnosis, p.ChiefComplaint, p.AdmittingImpression, p.FinalDiagnosis, "
    "p.Procedures, p.AttendingDr1, p.AttendingDr2, p.AdmittingDr from Patient_Data..tbPatient p "
    "left outer join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
    "left outer join Build_File..tbCoCompany co on co.AccountNum = p.AccountNum where p.IdNum = ?";
constexpr auto kOutPatient =
    "select o.IdNum, o.HospNum, o.AdmDate, o.DcrDate, o.BillingDate, o.DoctorID1, o.DoctorID2, o.DoctorID3, h.ChiefComplaints, "
    "h.HowAdmitted, h.BloodPressure, h.Temperature, h.Weight from Patient_Data..tbOutPatient o "
    "left outer join Patient_Data..tbOutPatientHistory h on h.IdNum = o.IdNum where o.IdNum = ? and o.HospNum = ?";
constexpr auto kParticulars =
    "select m.HospNum, m.LastName, m.FirstName, m.MiddleName, m.Sex, cs.CivilStatus, m.BirthDate, m.Age, m.BloodType, "
    "m.AccountNum, m.HouseStreet, m.Barangay, a.Town, a.Province, a.Address, m2.BirthPlace, n.Nationality, r.Religion, "
    "m2.SpouseName, m2.FatherName, m2.MotherName from Patient_Data..tbMaster m "
    "left outer join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
    "left outer join Patient_Data..tbMaster2 m2 on m2.HospNum = m.HospNum "
    "join Patient_Data..vwPatientAddress a on a.HospNum = m.HospNum "
    "left outer join Build_File..tbCoNationality n on n.NationalityID = m2.NationalityID "
    "left outer join Build_File..tbCoReligion r on r.ReligionID = m2.ReligionID where m.HospNum = ?";
constexpr auto kDoctor = "select FirstName, LastName from Build_File..tbCoDoctor where DoctorID = ?";

} // namespace

clsPatientSearch::clsPatientSearch(ConnectionSource source) : m_source(std::move(source)) {}

db::Connection& clsPatientSearch::connection() const {
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c)
        throw db::Error(QStringLiteral("The patient search has no connection: nobody is signed in."));
    return *c;
}

bool clsPatientSearch::ValidatePatient(const QString& hospNum) {
    PatientMaster.HospNum.clear();
    PatientMaster.Age.clear();
    PatientMaster.Sex.clear();
    PatientMaster.Address = {};
    PatientMaster.Account = {};
    PatientMaster.BirthDate = {};
    decltype(PatientMaster.Allergy1)* allergies[] = {&PatientMaster.Allergy1, &PatientMaster.Allergy2,
                                                     &PatientMaster.Allergy3, &PatientMaster.Allergy4,
                                                     &PatientMaster.Allergy5};
    for (auto* allergy : allergies)
        allergy->Code.clear();
    db::Connection& c = connection();
    const db::Recordset rs = c.query(kPatient, {hospNum.trimmed()});
    if (rs.Eof())
        return false;
    PatientMaster.HospNum = rs.text("HospNum");
    PatientMaster.Sex = rs.text("Sex");
    const QDate born = rs.date("BirthDate");
    PatientMaster.BirthDate = born;
    PatientMaster.Age = born.isValid() ? QString::number(text::completedYears(born, c.today())) : rs.text("Age");
    for (int i = 0; i < 5; ++i)
        allergies[i]->Code = rs.text(QStringLiteral("Allergy%1").arg(i + 1));
    return true;
}

// Clear first: a person who is not found must not leave the last one's particulars.
bool clsPatientSearch::readPatient(const QString& hospNum, PatientRecord& into) {
    into = PatientRecord();
    db::Connection& c = connection();
    const db::Recordset rs = c.query(kParticulars, {hospNum.trimmed()});
    if (rs.Eof())
        return false;
    into.LastName = rs.text("LastName");
    into.FirstName = rs.text("FirstName");
    into.MiddleName = rs.text("MiddleName");
    into.Sex = rs.text("Sex");
    into.CivilStatus.Description = rs.text("CivilStatus");
    const QDate born = rs.date("BirthDate");
    into.BirthDate = text::serverDate(born);
    into.Age = born.isValid() ? QString::number(text::completedYears(born, c.today())) : rs.text("Age");
    into.bloodtype = rs.text("BloodType");
    into.Account.AccountNumber = rs.text("AccountNum");
    into.Address.HouseStreet = rs.text("HouseStreet");
    into.Address.Barangay = rs.text("Barangay");
    into.Address.Town = rs.text("Town");
    into.Address.Province = rs.text("Province");
    into.Address.CompleteAddress = rs.text("Address");
    into.BirthPlace = rs.text("BirthPlace");
    into.Nationality.Description = rs.text("Nationality");
    into.Religion.Description = rs.text("Religion");
    into.Spouse.SpouseName = rs.text("SpouseName");
    into.Father.FatherName = rs.text("FatherName");
    into.Mother.MotherName = rs.text("MotherName");
    return true;
}

clsPatientSearch::DoctorRecord clsPatientSearch::readDoctor(const QString& code) {
    DoctorRecord d;
    d.Code = code;
    if (code.trimmed().isEmpty())
        return d;
    const db::Recordset rs = connection().query(kDoctor, {code.trimmed()});
    if (!rs.Eof()) {
        const QString last = rs.text("LastName"), first = rs.text("FirstName");
        d.LastName = last;
        d.FirstName = first;
        d.completename = first.isEmpty() ? last : last + QStringLiteral(", ") + first;
    }
    return d;
}

bool clsPatientSearch::PatientMasterRecord::LoadPatient(const QString& hospNum) {
    PatientRecord person;
    const bool found = m_owner->readPatient(hospNum, person);
    Address = person.Address;
    HospNum = found ? hospNum.trimmed() : QString();
    Age = person.Age;
    Sex = person.Sex;
    Account = person.Account;
    return found;
}

bool clsPatientSearch::VisitPatient::LoadPatient(const QString& hospNum) {
    return m_owner->readPatient(hospNum, *this);
}

bool clsPatientSearch::ValidateAdmission(const QString& idNum, const QString&) { return Admission.load(idNum.trimmed()); }

void clsPatientSearch::clsAdmission::clear() {
    IdNum.clear();
    Room = {};
    AdmissionDate = {};
    dischargeDate = {};
    BillingDate = {};
    IDNumber.clear();
    HospitalNumber.clear();
    Age.clear();
    Patient = {};
    History = {};
    Account = {};
    HowAdmitted = {};
    AttendingDoctor1 = {};
    AttendingDoctor2 = {};
    AdmittingDoctor = {};
}

// Clear first: an admission that is not found must not leave the last one's
// bill to be judged in its place.
bool clsPatientSearch::clsAdmission::load(const QString& idNum) {
    clear();
    const db::Recordset rs = m_owner.connection().query(kAdmission, {idNum});
    if (rs.Eof())
        return false;
    IdNum = rs.text("IdNum");
    Room.RoomID = rs.text("RoomID");
    Room.RoomClassID = rs.text("RoomClassID");
    AdmissionDate = rs.dateTime("AdmDate");
    dischargeDate = rs.dateTime("DcrDate");
    BillingDate = rs.Fields("BillingDate");
    IDNumber = IdNum;
    HospitalNumber = rs.text("HospNum");
    History = {rs.text("AdmittingDiagnosis"), rs.text("ChiefComplaint"), rs.text("AdmittingImpression"),
               rs.text("FinalDiagnosis"), rs.text("Procedures")};
    Account.AccountNumber = rs.text("AccountNum");
    Account.Company = rs.text("Company");
    HowAdmitted.Description = rs.text("HowAdmitted");
    const QString doctor1 = rs.text("AttendingDr1");
    const QString doctor2 = rs.text("AttendingDr2");
    const QString admittedBy = rs.text("AdmittingDr");
    const QString age = rs.text("Age");
    m_owner.readPatient(HospitalNumber, Patient);
    Age = age.trimmed().isEmpty() ? Patient.Age : age;
    AttendingDoctor1 = m_owner.readDoctor(doctor1);
    AttendingDoctor2 = m_owner.readDoctor(doctor2);
    AdmittingDoctor = m_owner.readDoctor(admittedBy);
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
    IDNumber.clear();
    HospitalNumber.clear();
    AdmissionDate = {};
    dischargeDate = {};
    BillingDate = {};
    static_cast<PatientRecord&>(Patient) = PatientRecord();
    doctor1 = doctor2 = doctor3 = {};
    OPDHistory = {};
    const db::Recordset rs = m_owner.connection().query(kOutPatient, {idNum.trimmed(), hospNum.trimmed()});
    if (rs.Eof())
        return false;
    IdNum = rs.text("IdNum");
    HospNum = rs.text("HospNum");
    IDNumber = IdNum;
    HospitalNumber = HospNum;
    AdmissionDate = rs.dateTime("AdmDate");
    dischargeDate = rs.dateTime("DcrDate");
    BillingDate = rs.Fields("BillingDate");
    OPDHistory.ChiefComplaint = rs.text("ChiefComplaints");
    OPDHistory.HowAdmitted.Description = rs.text("HowAdmitted");
    OPDHistory.BloodPressure = rs.text("BloodPressure");
    OPDHistory.Temperature = rs.text("Temperature");
    OPDHistory.Weight = rs.text("Weight");
    const QString d1 = rs.text("DoctorID1"), d2 = rs.text("DoctorID2"), d3 = rs.text("DoctorID3");
    // The visit's person comes with it, as the sheets read it.
    Patient.LoadPatient(HospNum);
    doctor1 = m_owner.readDoctor(d1);
    doctor2 = m_owner.readDoctor(d2);
    doctor3 = m_owner.readDoctor(d3);
    return true;
}

void clsPatientSearch::OutPatientVisit::Refresh() {
    const QString id = IdNum, hosp = HospNum;   // OpenOutPatient() clears them before it reads
    if (!id.isEmpty())
        OpenOutPatient(id, hosp);
}

} // namespace LUMORA_User

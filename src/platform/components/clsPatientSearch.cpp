/*
 * Looks up a person, an admission or an outpatient visit and copies the rows into plain fields
 * that stay until the next look-up. The look-ups share one pattern: the overload taking numbers
 * builds the statements and runs them on the component's connection, then hands the answers to an
 * overload taking recordsets, which clears the old values and fills the new ones. A window that
 * has run the statements in its own batch can therefore enter at the second step. Rows of
 * particulars end in readPatient and doctors in doctorOf, both of which find columns by name, so
 * the SQL below and the readers must change together.
 */
#include "clsPatientSearch.h"

#include <QList>

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace LUMORA_User {

namespace {

constexpr auto kPatient =
    "select HospNum, Sex, BirthDate, Age, Allergy1, Allergy2, Allergy3, Allergy4, Allergy5 "
    "from Patient_Data..tbMaster where HospNum = ?";
// A doctor's first and last name beside a stay's doctor code, named as the code's column.
QString doctorNames(const char* code) {
    // The closing bracket at the end belongs to the subselect that the return line opens. The
    // limit keeps it to one value, as a scalar subselect must be, even if a code is filed twice.
    const QString of = QStringLiteral("from Build_File..tbCoDoctor d where d.DoctorID = trim(%1) limit 1)").arg(QLatin1String(code));
    const QString name = QString::fromLatin1(code).section(QLatin1Char('.'), 1);
    // For p.AttendingDr1 the name is AttendingDr1, so the columns become AttendingDr1First and
    // AttendingDr1Last, the names the load methods pass to doctorOf. A code without a doctor gives
    // Null in both and does not drop the stay's row.
    return QStringLiteral("(select d.FirstName %1 as %2First, (select d.LastName %1 as %2Last").arg(of, name);
}

// The room and the company are outer joined, so an admission without either is still found, with
// those columns Null. The three placeholders take two name columns each, for the doctors in the
// same order as the arguments.
const QString kAdmission =
    QStringLiteral("select p.IdNum, p.HospNum, p.RoomID, r.RoomClassID, p.AdmDate, p.DcrDate, p.BillingDate, p.Age, "
                   "p.AccountNum, co.Company, p.HowAdmitted, p.AdmittingDiagnosis, p.ChiefComplaint, "
                   "p.AdmittingImpression, p.FinalDiagnosis, p.Procedures, p.AttendingDr1, p.AttendingDr2, p.AdmittingDr, "
                   "%1, %2, %3 from Patient_Data..tbPatient p "
                   "left outer join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
                   "left outer join Build_File..tbCoCompany co on co.AccountNum = p.AccountNum where p.IdNum = ?")
        .arg(doctorNames("p.AttendingDr1"), doctorNames("p.AttendingDr2"), doctorNames("p.AdmittingDr"));
// Both numbers must match: a visit number that exists under another patient's hospital number
// gives no row. The history is outer joined, so a visit without one still opens.
const QString kOutPatient =
    QStringLiteral("select o.IdNum, o.HospNum, o.AdmDate, o.DcrDate, o.BillingDate, o.DoctorID1, o.DoctorID2, o.DoctorID3, "
                   "h.ChiefComplaints, h.HowAdmitted, h.BloodPressure, h.Temperature, h.Weight, %1, %2, %3 "
                   "from Patient_Data..tbOutPatient o "
                   "left outer join Patient_Data..tbOutPatientHistory h on h.IdNum = o.IdNum "
                   "where o.IdNum = ? and o.HospNum = ?")
        .arg(doctorNames("o.DoctorID1"), doctorNames("o.DoctorID2"), doctorNames("o.DoctorID3"));
// Must end in exactly "where m.HospNum = ?", because kAdmissionParticulars is made by replacing
// that text. If the ending changed here alone, nothing would be replaced and an admission number
// would be compared with hospital numbers. The address view is inner joined, unlike the other
// tables, so a person without a row in it counts as not found.
constexpr auto kParticulars =
    "select m.HospNum, m.LastName, m.FirstName, m.MiddleName, m.Sex, cs.CivilStatus, m.BirthDate, m.Age, m.BloodType, "
    "m.AccountNum, m.HouseStreet, m.Barangay, a.Town, a.Province, a.Address, m2.BirthPlace, n.Nationality, r.Religion, "
    "m2.SpouseName, m2.FatherName, m2.MotherName from Patient_Data..tbMaster m "
    "left outer join Build_File..tbCoCivilStatus cs on cs.CivilStatusID = m.CivilStatus "
    "left outer join Patient_Data..tbMaster2 m2 on m2.HospNum = m.HospNum "
    "join Patient_Data..vwPatientAddress a on a.HospNum = m.HospNum "
    "left outer join Build_File..tbCoNationality n on n.NationalityID = m2.NationalityID "
    "left outer join Build_File..tbCoReligion r on r.ReligionID = m2.ReligionID where m.HospNum = ?";
// The person of an admission, read with it.
const QString kAdmissionParticulars =
    QString::fromLatin1(kParticulars)
        .replace(QLatin1String("where m.HospNum = ?"),
                 QLatin1String("where m.HospNum = (select trim(HospNum) from Patient_Data..tbPatient where IdNum = ? limit 1)"));

} // namespace

// Keeps the function, not a connection: it is asked again at each look-up, so the search can be
// built before anyone signs in.
clsPatientSearch::clsPatientSearch(ConnectionSource source) : m_source(std::move(source)) {}

db::Connection& clsPatientSearch::connection() const {
    // An empty function is tested first, since calling it would throw std::bad_function_call; this
    // way it ends in the same db::Error as a null connection.
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c)
        throw db::Error(QStringLiteral("The patient search has no connection: nobody is signed in."));
    return *c;
}

db::Statement clsPatientSearch::PatientQuery(const QString& hospNum) { return {QString::fromLatin1(kPatient), {hospNum.trimmed()}}; }

bool clsPatientSearch::ValidatePatient(const QString& hospNum) {
    const db::Statement read = PatientQuery(hospNum);
    return ValidatePatient(connection().query(read.sql, read.params));
}

// Needs the connection even though the row is already read, because the age is counted on its
// date. Address and Account are emptied but not filled, as kPatient does not select them;
// PatientMaster.LoadPatient does that.
bool clsPatientSearch::ValidatePatient(const db::Recordset& rs) {
    PatientMaster.HospNum.clear();
    PatientMaster.Age.clear();
    PatientMaster.Sex.clear();
    PatientMaster.Address = {};
    PatientMaster.Account = {};
    PatientMaster.BirthDate = {};
    // The five allergy fields have an unnamed struct type, shared because they are declared in one
    // declaration. Declared separately they would have five different types and could not stand in
    // one array.
    decltype(PatientMaster.Allergy1)* allergies[] = {&PatientMaster.Allergy1, &PatientMaster.Allergy2,
                                                     &PatientMaster.Allergy3, &PatientMaster.Allergy4,
                                                     &PatientMaster.Allergy5};
    for (auto* allergy : allergies)
        allergy->Code.clear();
    if (rs.Eof())
        return false;
    db::Connection& c = connection();
    PatientMaster.HospNum = rs.text("HospNum");
    PatientMaster.Sex = rs.text("Sex");
    const QDate born = rs.date("BirthDate");
    PatientMaster.BirthDate = born;
    // A birth date outweighs the stored age: born 15 June 2000 and read on 14 June 2024 gives 23,
    // whatever the Age column says. The column serves only when the date is missing or invalid.
    PatientMaster.Age = born.isValid() ? QString::number(text::completedYears(born, c.today())) : rs.text("Age");
    // The array starts at 0 and the columns at 1, so allergies[0] takes Allergy1 and allergies[4]
    // takes Allergy5.
    for (int i = 0; i < 5; ++i)
        allergies[i]->Code = rs.text(QStringLiteral("Allergy%1").arg(i + 1));
    return true;
}

bool clsPatientSearch::readPatient(const QString& hospNum, PatientRecord& into) {
    return readPatient(connection().query(kParticulars, {hospNum.trimmed()}), into);
}

// Clear first: a person who is not found must not leave the last one's particulars.
bool clsPatientSearch::readPatient(const db::Recordset& rs, PatientRecord& into) {
    // When the target is a VisitPatient, only its PatientRecord part is replaced here; its pointer
    // to the owner stays.
    into = PatientRecord();
    if (rs.Eof())
        return false;
    db::Connection& c = connection();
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

// The code is kept as read even when no doctor matches, so a caller can still show it. Names count
// as missing only when both columns are Null; one of them is enough to go on.
clsPatientSearch::DoctorRecord clsPatientSearch::doctorOf(const db::Recordset& rs, const char* code, const char* first,
                                                          const char* last) {
    DoctorRecord d;
    d.Code = rs.text(QLatin1String(code));
    // A doctor the file does not have, or no code at all, leaves the names empty.
    if (d.Code.trimmed().isEmpty() || (rs.isNull(QLatin1String(first)) && rs.isNull(QLatin1String(last))))
        return d;
    d.LastName = rs.text(QLatin1String(last));
    d.FirstName = rs.text(QLatin1String(first));
    // Last name CRUZ and first name ANA give "CRUZ, ANA"; without a first name it is "CRUZ", with
    // no trailing comma.
    d.completename = d.FirstName.isEmpty() ? d.LastName : d.LastName + QStringLiteral(", ") + d.FirstName;
    return d;
}

bool clsPatientSearch::PatientMasterRecord::LoadPatient(const QString& hospNum) {
    return LoadPatient(m_owner->connection().query(kParticulars, {hospNum.trimmed()}), hospNum);
}

bool clsPatientSearch::PatientMasterRecord::LoadPatient(const db::Recordset& rs, const QString& hospNum) {
    PatientRecord person;
    // Read into a temporary record that readPatient empties when there is no row, so the copies
    // below serve both outcomes: values when found, blanks when not.
    const bool found = m_owner->readPatient(rs, person);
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

bool clsPatientSearch::VisitPatient::LoadPatient(const db::Recordset& person) { return m_owner->readPatient(person, *this); }

bool clsPatientSearch::ValidateAdmission(const QString& idNum, const QString&) { return Admission.load(idNum.trimmed()); }

// The order is fixed: load() takes the admission from the first answer and the person from the
// second. The person's statement finds the hospital number itself from the admission number, so
// neither has to wait for the other's result.
QList<db::Statement> clsPatientSearch::AdmissionQueries(const QString& idNum) {
    // The admission, its doctors and its person.
    return {{kAdmission, {idNum.trimmed()}}, {kAdmissionParticulars, {idNum.trimmed()}}};
}

bool clsPatientSearch::ValidateAdmission(const QList<db::Recordset>& read) { return Admission.load(read); }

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
    // In one round trip.
    return load(m_owner.connection().queryAll(AdmissionQueries(idNum)));
}

// Expects both answers of AdmissionQueries, in that order. The second is used only when the first
// has a row.
bool clsPatientSearch::clsAdmission::load(const QList<db::Recordset>& read) {
    clear();
    const db::Recordset& rs = read[0];
    if (rs.Eof())
        return false;
    IdNum = rs.text("IdNum");
    Room.RoomID = rs.text("RoomID");
    Room.RoomClassID = rs.text("RoomClassID");
    AdmissionDate = rs.dateTime("AdmDate");
    dischargeDate = rs.dateTime("DcrDate");
    // Kept as a QVariant, not turned into a date, so that Null still tells an open bill.
    BillingDate = rs.Fields("BillingDate");
    IDNumber = IdNum;
    HospitalNumber = rs.text("HospNum");
    History = {rs.text("AdmittingDiagnosis"), rs.text("ChiefComplaint"), rs.text("AdmittingImpression"),
               rs.text("FinalDiagnosis"), rs.text("Procedures")};
    Account.AccountNumber = rs.text("AccountNum");
    Account.Company = rs.text("Company");
    HowAdmitted.Description = rs.text("HowAdmitted");
    const QString age = rs.text("Age");
    // The result is not checked: an admission whose person is not found still loads, with Patient
    // empty.
    m_owner.readPatient(read[1], Patient);
    // The age stored with the admission comes first: 45 there stays 45 even if the person is 47
    // today. A blank one falls back on the person's age, so readPatient must have run before this
    // line.
    Age = age.trimmed().isEmpty() ? Patient.Age : age;
    AttendingDoctor1 = doctorOf(rs, "AttendingDr1", "AttendingDr1First", "AttendingDr1Last");
    AttendingDoctor2 = doctorOf(rs, "AttendingDr2", "AttendingDr2First", "AttendingDr2Last");
    AdmittingDoctor = doctorOf(rs, "AdmittingDr", "AdmittingDrFirst", "AdmittingDrLast");
    return true;
}

void clsPatientSearch::clsAdmission::Refresh() {
    const QString held = IdNum;   // load() clears IdNum before it reads
    // If the admission no longer exists, the fields end up empty. No result is returned, so a
    // caller has to look at IdNum.
    if (!held.isEmpty())
        load(held);
}

bool clsPatientSearch::OutPatientVisit::OpenOutPatient(const QString& idNum, const QString& hospNum) {
    // In one round trip.
    return OpenOutPatient(m_owner.connection().queryAll(Queries(idNum, hospNum)));
}

// The person is asked for by the given hospital number, independently of the visit. OpenOutPatient
// relies on the visit being first and the person second.
QList<db::Statement> clsPatientSearch::OutPatientVisit::Queries(const QString& idNum, const QString& hospNum) {
    // The visit, its doctors and its person.
    return {{kOutPatient, {idNum.trimmed(), hospNum.trimmed()}}, {QString::fromLatin1(kParticulars), {hospNum.trimmed()}}};
}

bool clsPatientSearch::OutPatientVisit::OpenOutPatient(const QList<db::Recordset>& read) {
    IdNum.clear();
    HospNum.clear();
    IDNumber.clear();
    HospitalNumber.clear();
    AdmissionDate = {};
    dischargeDate = {};
    BillingDate = {};
    // The cast assigns only the particulars, leaving the owner pointer that VisitPatient needs for
    // its own LoadPatient.
    static_cast<PatientRecord&>(Patient) = PatientRecord();
    PatientFound = false;
    doctor1 = doctor2 = doctor3 = {};
    OPDHistory = {};
    const db::Recordset& rs = read[0];
    // Leaves before the person's answer is used, so a known patient with a wrong visit number
    // gives an empty Patient and PatientFound false. The opposite case, a visit whose person is
    // missing, returns true with PatientFound false.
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
    // The visit's person comes with it, as the sheets read it.
    PatientFound = m_owner.readPatient(read[1], Patient);
    doctor1 = doctorOf(rs, "DoctorID1", "DoctorID1First", "DoctorID1Last");
    doctor2 = doctorOf(rs, "DoctorID2", "DoctorID2First", "DoctorID2Last");
    doctor3 = doctorOf(rs, "DoctorID3", "DoctorID3First", "DoctorID3Last");
    return true;
}

void clsPatientSearch::OutPatientVisit::Refresh() {
    // Both numbers are needed, because the visit is found only by the pair.
    const QString id = IdNum, hosp = HospNum;   // OpenOutPatient() clears them before it reads
    if (!id.isEmpty())
        OpenOutPatient(id, hosp);
}

} // namespace LUMORA_User

/*
 * Reads one stay by its number and fills the patient fields from three result sets: stay, person
 * and doctor. The number form of LoadInfo runs InfoQueries in one trip and hands the results to
 * the list form, which a caller can also use with its own reads. The results are taken by
 * position, so their order must stay that of InfoQueries. The stay row decides which person and
 * doctor rows are used.
 */
#include "Pavrello_Patient.h"

#include <utility>

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"

namespace Pavrello {

namespace {

// An admission first, then an outpatient visit of the same number, whose room
// is the outpatient department's, "OPD", as every paper of a visit names it.
constexpr auto kStay =
    "select p.IdNum, p.HospNum, p.RoomID, r.StationID, st.Station, rc.Description as RoomClass, p.AttendingDr1 as DoctorID "
    "from Patient_Data..tbPatient p left outer join Build_File..tbCoRoom r on r.RoomID = p.RoomID "
    "left outer join Build_File..tbCoRoomClass rc on rc.RoomClassID = r.RoomClassID "
    "left outer join Build_File..tbCoStation st on st.StationID = r.StationID where p.IdNum = ? "
    "union all "
    "select o.IdNum, o.HospNum, 'OPD' as RoomID, '' as StationID, '' as Station, '' as RoomClass, o.DoctorID1 as DoctorID "
    "from Patient_Data..tbOutPatient o where o.IdNum = ?";
// The person and the doctor of whichever stay of the number is found, read with
// it: the one of the stay read first is picked from them.
constexpr auto kPerson =
    "select HospNum, LastName, FirstName, MiddleName, Sex, BirthDate, Age from Patient_Data..tbMaster where HospNum in "
    "(select p.HospNum from Patient_Data..tbPatient p where p.IdNum = ? "
    "union all select o.HospNum from Patient_Data..tbOutPatient o where o.IdNum = ?)";
constexpr auto kDoctor =
    "select DoctorID, FirstName, LastName from Build_File..tbCoDoctor where DoctorID in "
    "(select trim(p.AttendingDr1) from Patient_Data..tbPatient p where p.IdNum = ? "
    "union all select trim(o.DoctorID1) from Patient_Data..tbOutPatient o where o.IdNum = ?)";

// Blank parts are dropped before joining, so a missing middle name leaves no double space: "Ana",
// "", "Cruz" gives "Ana Cruz".
QString words(const QStringList& parts) {
    QStringList kept;
    for (const QString& p : parts)
        if (!p.trimmed().isEmpty()) kept << p.trimmed();
    return kept.join(QLatin1Char(' '));
}

// The row of `read` whose `column` is `key` (blanks aside) made current; false when none is.
bool rowOf(db::Recordset& read, const QString& column, const QString& key) {
    // The matching row stays current on return, and the caller's next text() calls read from it.
    for (read.MoveFirst(); !read.Eof(); read.MoveNext())
        if (read.text(column).trimmed() == key.trimmed()) return true;
    return false;
}

} // namespace

Patient::Patient(ConnectionSource source) : m_source(std::move(source)) {}

void Patient::clear() {
    AdmissionNumber.clear();
    HospitalNumber.clear();
    StationID.clear();
    Station.clear();
    PatientName.clear();
    Doctor.clear();
    RoomNumber.clear();
    Room.clear();
    Age.clear();
    Sex.clear();
}

QList<db::Statement> Patient::InfoQueries(const QString& idNum) {
    const QString id = idNum.trimmed();
    // Each statement has two placeholders, one for admissions and one for outpatient visits, hence
    // the number twice.
    return {{QLatin1String(kStay), {id, id}}, {QLatin1String(kPerson), {id, id}}, {QLatin1String(kDoctor), {id, id}}};
}

bool Patient::LoadInfo(const QString& idNum) {
    // Cleared before anything can throw or return, so a failure leaves no earlier patient's
    // values.
    clear();
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c) throw db::Error(QStringLiteral("The patient record has no connection: nobody is signed in."));
    if (idNum.trimmed().isEmpty()) return false;
    return LoadInfo(c->queryAll(InfoQueries(idNum)));
}

bool Patient::LoadInfo(const QList<db::Recordset>& read) {
    clear();
    db::Connection* c = m_source ? m_source() : nullptr;
    if (!c) throw db::Error(QStringLiteral("The patient record has no connection: nobody is signed in."));
    const db::Recordset& stay = read.at(0);
    // Only the first row is used, even when an admission and a visit share the number.
    if (stay.Eof()) return false;
    AdmissionNumber = stay.text("IdNum");
    HospitalNumber = stay.text("HospNum");
    RoomNumber = stay.text("RoomID");
    Room = stay.text("RoomClass");
    StationID = stay.text("StationID");
    Station = stay.text("Station");
    // A copy, because rowOf moves the current row and the list is const. With no matching person,
    // name, sex and age stay empty but the load still succeeds.
    db::Recordset person = read.at(1);
    if (rowOf(person, QStringLiteral("HospNum"), HospitalNumber)) {
        const QString first = words({person.text("FirstName"), person.text("MiddleName")});
        PatientName = person.text("LastName").trimmed() + (first.isEmpty() ? QString() : QStringLiteral(", ") + first);
        Sex = person.text("Sex");
        const QDate born = person.date("BirthDate");
        // The stored age is used only when the birth date is missing or invalid.
        Age = born.isValid() ? QString::number(text::completedYears(born, c->today())) : person.text("Age");
    }
    const QString doctorId = stay.text("DoctorID").trimmed();
    db::Recordset doctor = read.at(2);
    // A blank doctor number is not looked up, since it would match a row whose DoctorID is blank.
    if (!doctorId.isEmpty() && rowOf(doctor, QStringLiteral("DoctorID"), doctorId))
        Doctor = QStringLiteral("Dr. ") + words({doctor.text("FirstName"), doctor.text("LastName")});
    return true;
}

} // namespace Pavrello

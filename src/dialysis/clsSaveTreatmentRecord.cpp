/*
 * Turns one list of fields into a compile-time table that drives both the saving and the loading
 * of a dialysis treatment record. A save sends the values to a stored procedure in the table's
 * order, leaving out the Shown field; a load fetches one row by admission and request number and
 * fills each field from the column of its name. Both use the session's connection, and one record
 * shared through the session is made on first use.
 */
#include "clsSaveTreatmentRecord.h"

#include "platform/db/Connection.h"
#include "session/Session.h"

namespace {

constexpr auto kSaveRecord = "Hemodialysis..spKidney_SaveHemodialysisTreatMentRecord";
constexpr auto kStoredRecord =
    "select A.*, B.Description from Hemodialysis..tbHemodialysisResultEntry A "
    "left outer join HemoDialysis..tbHemoMachine B on A.MachineNumber = B.Code "
    "where A.IdNum = ? and A.RequestNum = ?";

} // namespace

namespace treatment {

namespace {

constexpr Kind Text = Kind::Text, Cell = Kind::Cell, Flag = Kind::Flag, Flagged = Kind::Flagged,
               Session = Kind::Session, Date = Kind::Date, Shown = Kind::Shown;

// Gives the name's 1-based place in the list, 0 for no name and -1 for a name the list lacks. For
// a Flagged text flagsResolve then stops the build, as it accepts only a number above 0 that leads
// to a Flag.
constexpr int flagNumber(const char* name) {
    if (!name) return 0;
    const char* names[] = {
#define TREATMENT_NAME(n, kind, control, index, column, flag) #n,
        TREATMENT_RECORD_FIELDS(TREATMENT_NAME)
#undef TREATMENT_NAME
    };
    for (int i = 0; i < kFieldCount; ++i) {
        const char* a = names[i];
        const char* b = name;
        while (*a && *a == *b) { ++a; ++b; }
        if (*a == *b) return i + 1;
    }
    return -1;
}

constexpr std::array<Field, kFieldCount> kFields = {{
#define TREATMENT_FIELD(n, kind, control, index, column, flag) \
    {number_##n, #n, kind, control, index, column, flagNumber(flag)},
    TREATMENT_RECORD_FIELDS(TREATMENT_FIELD)
#undef TREATMENT_FIELD
}};

// A flagged text names a flag field of the list.
constexpr bool flagsResolve() {
    for (const Field& f : kFields)
        if (f.kind == Kind::Flagged && (f.flag <= 0 || kFields[size_t(f.flag - 1)].kind != Kind::Flag)) return false;
    return true;
}
static_assert(flagsResolve(), "every flagged text belongs to a flag of the record");

} // namespace

const std::array<Field, kFieldCount>& fields() { return kFields; }

const Field* field(const QString& name) {
    for (const Field& f : kFields)
        if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

} // namespace treatment

void clsSaveTreatmentRecord::clear() {
    for (QString& v : m_values) v.clear();
}

QStringList clsSaveTreatmentRecord::savedValues() const {
    QStringList out;
    out.reserve(treatment::kSavedCount);
    for (const treatment::Field& f : treatment::fields())
        if (f.kind != treatment::Kind::Shown) out << value(f.number);
    return out;
}

void clsSaveTreatmentRecord::SaveDialysisTreatmentRecord() {
    db::Params values;
    // The values travel without names, so their order in the field list alone ties each one to its
    // parameter.
    for (const QString& v : savedValues()) values << v;
    session::db().call(kSaveRecord, values);
}

bool clsSaveTreatmentRecord::UpdateDialysisTreatmentRecord(const QString& strIdnum, const QString& strRequestnum) {
    const db::Recordset rs = session::db().query(kStoredRecord, {strIdnum, strRequestnum});
    // Clear first: a session without a stored row must not show or save the last sheet's values.
    clear();
    if (rs.Eof()) return false;
    for (const treatment::Field& f : treatment::fields()) {
        // The Shown field reads the joined machine's Description. The join is an outer one, so a
        // sheet whose machine code matches no machine is still found.
        const QString column = f.kind == treatment::Kind::Shown ? QStringLiteral("Description")
                                                                : QString::fromLatin1(f.name);
        setValue(f.number, rs.text(column));
    }
    return true;
}

namespace session {

clsSaveTreatmentRecord& SharedTreatmentRecord() {
    static clsSaveTreatmentRecord record;
    return record;
}

} // namespace session

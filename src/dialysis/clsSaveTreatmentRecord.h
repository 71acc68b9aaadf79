#pragma once
#include <QString>
#include <QStringList>

#include <array>

#include "hospitaldb/TreatmentRecordFields.h"

namespace db { class Connection; }

namespace treatment {

enum class Kind { Text, Cell, Flag, Flagged, Session, Date, Shown };

/// One field of the treatment record and the sheet control it is bound to.
struct Field {
    int number;            ///< 1 to 204, the record's order
    const char* name;      ///< also the stored column's name
    Kind kind;
    const char* control;   ///< objectName of the control without its index; nullptr when none
    int index;             ///< index in the control array (-1 for a single control), or the grid row
    int column;            ///< the grid column of a Cell
    int flag;              ///< for a Flagged text, the number of the field it belongs to; else 0
};

/// Field numbers by name: number_HospNum is 1, number_PDEvalNurse 204.
enum Number : int {
    number_None = 0,
#define TREATMENT_NUMBER(name, kind, control, index, column, flag) number_##name,
    TREATMENT_RECORD_FIELDS(TREATMENT_NUMBER)
#undef TREATMENT_NUMBER
};

constexpr int kFieldCount = 204;
constexpr int kSavedCount = 203;   ///< every field but MachineName

/// The 204 fields in their order.
const std::array<Field, kFieldCount>& fields();
/// The field of that name (compared without regard to case); nullptr when none.
const Field* field(const QString& name);

} // namespace treatment

/// The treatment record of one dialysis session: 204 texts that hold exactly what
/// was stored into them. The sheet copies itself into it and back, the load fills
/// it from the stored row and the save sends it.
class clsSaveTreatmentRecord {
public:
    clsSaveTreatmentRecord() = default;

#define TREATMENT_ACCESSORS(name, kind, control, index, column, flag)                                   \
    QString name() const { return m_values[size_t(treatment::number_##name - 1)]; }                   \
    void set##name(const QString& v) { m_values[size_t(treatment::number_##name - 1)] = v; }
    TREATMENT_RECORD_FIELDS(TREATMENT_ACCESSORS)
#undef TREATMENT_ACCESSORS

    /// The value of field number 1 to 204.
    QString value(int number) const { return m_values.at(size_t(number - 1)); }
    void setValue(int number, const QString& v) { m_values.at(size_t(number - 1)) = v; }
    /// Every field back to the empty text.
    void clear();

    /// The 203 values that the save sends, in the record's order without MachineName.
    QStringList savedValues() const;

    /// Stores the record with the treatment-record procedure on the session's
    /// connection; joins the caller's transaction. A db::Error goes to the caller.
    void SaveDialysisTreatmentRecord();
    /// Fills the record from the stored row of the admission and request number,
    /// MachineName from the machine file. The record is emptied first, so a
    /// session without a stored row leaves nothing of an earlier sheet; returns
    /// whether a row was found.
    bool UpdateDialysisTreatmentRecord(const QString& strIdnum, const QString& strRequestnum);

private:
    std::array<QString, treatment::kFieldCount> m_values;
};

namespace session {

/// The one treatment record of the run, created on first use.
clsSaveTreatmentRecord& SharedTreatmentRecord();

} // namespace session

#pragma once
#include <QString>

class clsSaveTreatmentRecord;

namespace treatment {

/// Why the record cannot be stored under its keys: the message naming the first
/// empty one of HospNum, IdNum and RequestNum; empty when all three are there.
QString missingKey(const clsSaveTreatmentRecord& record);

/// Stores a sheet: the patient's dialysis master file (with the file values read
/// afresh for the sheet's own hospital number) and the treatment record, in one
/// transaction. A db::Error rolls both back and goes to the caller.
void saveSheet(clsSaveTreatmentRecord& record);

} // namespace treatment

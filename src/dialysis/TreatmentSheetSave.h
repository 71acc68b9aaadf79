#pragma once
#include <QString>
#include <QStringList>

class clsSaveTreatmentRecord;

namespace treatment {

/// Why a sheet cannot be stored for its stay: the message naming the first empty
/// one of the hospital and admission numbers; empty when both are there.
QString missingStay(const QString& hospNum, const QString& idNum);

/// Why the record cannot be stored under its keys: the message naming the first
/// empty one of HospNum, IdNum and RequestNum; empty when all three are there.
QString missingKey(const clsSaveTreatmentRecord& record);

/// Stores a sheet: the patient's dialysis master file (with the file values read
/// afresh for the sheet's own hospital number), the treatment record and the
/// mark that takes its log-book entry off the waiting list, in one transaction.
/// A record without its keys is refused (db::Error) before anything is written;
/// a db::Error rolls all of it back and goes to the caller.
void saveSheet(clsSaveTreatmentRecord& record);

/// Stores a treatment sheet from its 130 values and, for a new sheet (empty
/// value 1), marks the log-book entry it documents (values 3, 130, 129) and
/// takes every entry of its session (values 3, 129) off the waiting list, in one
/// transaction. A sheet without hospital or admission number is refused
/// (db::Error) before any number is drawn. Returns the sheet's number; a
/// db::Error rolls everything back.
QString saveTreatmentSheet(const QStringList& values);

} // namespace treatment

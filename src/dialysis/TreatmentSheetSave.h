#pragma once
#include <QString>
#include <QStringList>

#include "session/SavedRows.h"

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
/// a db::Error rolls all of it back and goes to the caller. With `storedTry` (the
/// record as an earlier save stored it, whose answer was lost), the session's sheet
/// is changed only while it is still so: changed or removed on another workstation
/// since, the save is refused (ChangedSince, RemovedSince) and writes nothing.
void saveSheet(clsSaveTreatmentRecord& record, const clsSaveTreatmentRecord* storedTry = nullptr);

/// Why a treatment sheet of these 130 values cannot be stored: the message naming
/// the first of the hospital number, the admission number and the employee that
/// is empty; empty when all three are there.
QString missingSheetKey(const QStringList& values);

/// The stored treatment sheet of a number as a save compares it: every column,
/// who saved it last and when.
session::SavedRows readStoredSheet(const QString& requestNum);

/// Stores a treatment sheet from its 130 values and, for a new sheet (empty
/// value 1), marks the log-book entry it documents (values 3, 130, 129) and
/// takes every entry of its session (values 3, 129) off the waiting list, in one
/// transaction. A sheet without hospital number, admission number or employee,
/// of a stay that does not exist, or a second new sheet of a session is refused
/// (db::Error) before any number is drawn. A stored sheet is changed under its
/// lock; when `opened` holds the sheet as the window read it and another
/// workstation saved it since, the user is asked before it is replaced (an empty
/// number when the answer is No: nothing written). Returns the sheet's number; a
/// db::Error rolls everything back. Each try (its own transaction: the first, and
/// the one after the answer Yes) runs through `eachTry` (a window's save under its
/// own key, see session::SaveTry); an empty number when `eachTry` does not go on.
/// With `storedTry` (the 130 values as an earlier save of this sheet stored them,
/// whose answer was lost), the sheet of value 1 is changed only while it still
/// holds them, without a question: changed or removed on another workstation
/// since, the save is refused (ChangedSince, RemovedSince) and writes nothing.
QString saveTreatmentSheet(const QStringList& values, session::SavedRows* opened = nullptr,
                           const session::SaveTry& eachTry = {}, const QStringList* storedTry = nullptr);

} // namespace treatment

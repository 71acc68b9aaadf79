#pragma once
#include <QString>

#include "platform/ui/ValueCheck.h"

class clsSaveTreatmentRecord;

namespace treatment {

/// A clinical number of the sheet that a save refuses when it is not a number
/// in its range. Empty passes; stored records always load.
struct NumberRule {
    int field;            ///< the record's field number (the window's own numbering elsewhere)
    const char* label;    ///< as the message names it
    double min, max;
    bool bloodPressure;   ///< systolic/diastolic, each part in the range
};

/// The first field of the record that breaks its rule: its number and the
/// message to show; number 0 when every field passes.
struct NumberFault {
    int field = 0;
    QString message;
};
NumberFault checkNumbers(const clsSaveTreatmentRecord& record);

/// The rule of a field of the record; nullptr for a field the save does not check.
const NumberRule* ruleOf(int field);

/// The message for a value that breaks the rule ("<label> must be a number from
/// <min> to <max>."); empty when it passes. The rule's field is not read.
QString numberFault(const QString& value, const NumberRule& rule);

/// numberFault of the rule, for a box or cell that refuses as it is left what the save would.
ui::ValueCheck readingCheck(const NumberRule& rule);

/// Whether the text is a plain decimal number ("12", "-3.5", ".5"), blanks around allowed.
bool isPlainNumber(const QString& text);

/// Whether the text is a plain number from min to max.
bool inRange(const QString& text, double min, double max);

/// "<label> must be a number from <min> to <max>.": the one refusal of every
/// clinical number the unit's windows check.
QString rangeMessage(const char* label, double min, double max);

} // namespace treatment

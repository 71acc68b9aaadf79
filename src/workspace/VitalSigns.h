#pragma once
#include <QString>

namespace workspace {

/// One set of vital signs as the boxes hold it: the masked boxes with their
/// separator and blanks ("   /   ", "  .  " when empty).
struct VitalSignEntry {
    QString bloodPressure, temperature, pulseRate, respiratoryRate;
};

/// Why a set cannot be saved: the message and the box to go back to (0 blood
/// pressure, 1 temperature, 2 pulse rate, 3 respiratory rate); an empty message
/// when it can be saved.
struct VitalSignFault {
    QString message;
    int box = -1;
};

/// Blood pressure (both parts) and temperature are needed; every number must be
/// plausible. Empty rates pass.
VitalSignFault checkVitalSigns(const VitalSignEntry& entry);

} // namespace workspace

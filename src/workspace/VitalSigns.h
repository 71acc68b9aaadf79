#pragma once
#include <QString>

#include <optional>

namespace db { class Connection; }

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

/// A set of vital signs a save stored: its stay, when it was taken (the server's
/// time of that save, as it wrote it), who took it and its values.
struct StoredVitalSigns {
    QString idNum, takenAt, employee;
    VitalSignEntry entry;
};

/// Writes the set inside the caller's transaction: a new set, or, given the set an
/// earlier save stored (found stored after the boxes changed), that set changed,
/// never a second one: that set changed or removed on another workstation since, the
/// save is refused (session::ChangedElsewhere). The set's time goes on the save's receipt, for the split of
/// a later try that finds this one stored. Returns the set as written.
StoredVitalSigns writeVitalSigns(db::Connection& c, const QString& idNum, const VitalSignEntry& entry,
                                 const QString& employee, const std::optional<StoredVitalSigns>& changing);

/// The values of a set as the nurse reads them: "blood pressure 130/080, temperature 37.10".
QString vitalSignsText(const VitalSignEntry& entry);
/// What differs in `now` from `was`, in the same words ("temperature 37.20"); a box
/// emptied since reads "no pulse rate".
QString vitalSignsChanged(const VitalSignEntry& was, const VitalSignEntry& now);

} // namespace workspace

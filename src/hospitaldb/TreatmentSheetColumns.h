#pragma once
#include <QStringList>

namespace hospitaldb {

/// The columns of a stored treatment sheet in the order of its save's 130 values:
/// the header (10 the employee), the assessments and settings, the notes, the
/// monitoring grid (value 67 + 8 x (row - 1) + column), the payment and the two
/// log-book keys.
inline const QStringList& treatmentSheetColumns() {
    static const QStringList columns = {
        "RequestNum", "HospNum", "IdNum", "PatientType", "Age", "Sex",
        "CivilStatus", "RoomID", "AdmDate", "UserId", "hepa_antiHCV", "hepa_HbSag",
        "hepa_AntiHBS", "primedBy", "initiatedBy", "processedBy", "terminatedBy", "WT_Pre",
        "DryWT_Pre", "BP_Standing_Pre", "BP_Sitting_Pre", "PR_Standing_Pre", "PR_Sitting_Pre", "SPO2_Pre",
        "Complaints", "Pallor", "Cyanosis", "cardiac_pre", "Respiratory_Pre", "Mental_Pre",
        "GCS_Pre", "GI_Pre", "Fluid_Pre", "Access_Pre", "Access2_Pre", "WT_Post",
        "BP_Standing_Post", "BP_Sitting_Post", "PR_Standing_Post", "PR_Sitting_Post", "SPO2_Post", "Cardiac_Post",
        "Respiratory_Post", "Mental_Post", "GCS_Post", "Fluid_Post", "Access_Post", "UFG",
        "DialysisNo", "Duration", "Machine", "TimeOn", "timeonmeridiam", "TimeOff",
        "timeoffmeridiam", "machinetest", "Conductivity", "Temperature", "ResidualTest", "Bath",
        "Incorporation", "Dialyzer", "NumOfReUse", "Heparin", "NurseNote", "DoctorOrder",
        "Time1", "BP1", "PR1", "Bfr1", "AP1", "VP1",
        "TMP1", "UFV1", "Time2", "BP2", "PR2", "Bfr2",
        "AP2", "VP2", "TMP2", "UFV2", "Time3", "BP3",
        "PR3", "Bfr3", "AP3", "VP3", "TMP3", "UFV3",
        "Time4", "BP4", "PR4", "Bfr4", "AP4", "VP4",
        "TMP4", "UFV4", "Time5", "BP5", "PR5", "Bfr5",
        "AP5", "VP5", "TMP5", "UFV5", "Time6", "BP6",
        "PR6", "Bfr6", "AP6", "VP6", "TMP6", "UFV6",
        "Time7", "BP7", "PR7", "Bfr7", "AP7", "VP7",
        "TMP7", "UFV7", "HGB", "HCT", "PaymentMode", "treatmentCount",
        "treatmentremarks", "treatmentmode", "RefNum", "ItemID",
    };
    return columns;
}

} // namespace hospitaldb

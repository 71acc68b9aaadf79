#pragma once
#include "charging/ChargeLine.h"

// The outpatient visit the posting tests charge, with its requesting doctors.
namespace chargetest {

inline charging::ChargeContext visit() {
    charging::ChargeContext c;
    c.hospNum = "00000001";
    c.idNum = "2401B";
    c.patientName = "DELOS REYES, MARIO";
    c.roomId = "OPD";
    c.doctorId = "D0101";
    c.doctorName = "Dr. MIGUEL SANTOS";
    c.doctorId2 = "D0102";
    c.deptLabel = "HEMODIALYSIS";
    c.patientType = "O";
    return c;
}

} // namespace chargetest

// What the post-charge window needs beyond the earlier areas: the doctor's-fee,
// discount, radiology and pulmonary departments with their services, the HMO
// mark of the demo companies, the dosages of medicines, the stat surcharge and
// a starting slip number.
#include "Demo.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

void seedChargeDemo(db::Connection& c) {
    const struct { const char* id; const char* name; } kDepartments[] = {
        {"SM", "PATIENT DISCOUNT"},
        {"XR", "X-RAY"},
        {"PA", "PULMONARY"},
    };
    for (const auto& d : kDepartments)
        c.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
               "values (?, ?, 'Y', '', '')",
               {d.id, d.name});
    // The doctors' fees are charged from the unit as well.
    c.exec("update Build_File..tbCoRevenueCode set KidneyActive = 'Y' where RevenueID = 'MD'");

    const struct { const char* section; const char* item; const char* name; double rateA, rateH, hmoH; } kServices[] = {
        {"XR", "XR001", "CHEST X-RAY, PA VIEW", 450, 480, 430},
        {"XR", "XR002", "KUB ULTRASOUND", 1200, 1250, 1150},
        {"PA", "PA001", "SPIROMETRY", 900, 950, 880},
        {"PA", "PA002", "ARTERIAL BLOOD GAS", 1100, 1150, 1050},
    };
    for (const auto& s : kServices)
        c.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, OtherRevenue, Fixrate, Unrestricted, "
               "RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH, RateI, RateJ, RateK, HMORateH, HMORateI, icurate) "
               "values (?, ?, ?, 'Y', 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {s.section, s.item, s.name, s.rateA, s.rateA, s.rateA, s.rateA, s.rateA, s.rateA, s.rateA, s.rateH,
                s.rateH, s.rateA, s.rateA, s.hmoH, s.hmoH, s.rateH});

    c.exec("update Build_File..tbCoCompany set IsHMO = 1 where AccountNum like 'HMO-%'");

    const struct { const char* id; const char* name; double frequency; } kDosages[] = {
        {"OD", "ONCE A DAY", 1}, {"BID", "TWICE A DAY", 2}, {"TID", "THREE TIMES A DAY", 3},
        {"QID", "FOUR TIMES A DAY", 4}, {"PRN", "AS NEEDED", 1},
    };
    for (const auto& d : kDosages)
        c.exec("insert into Build_File..tbCoDosage (DosageID, Dosage, Frequency) values (?, ?, ?)",
               {d.id, d.name, d.frequency});

    c.exec("update Hemodialysis..tbHemo_settings set HemoStatRate = 30");
    c.exec("update Hemodialysis..tbKidneyChargeSlip set ChargeSlip = 1003 where CounterID = 'UNIT'");
}

} // namespace hospitaldb

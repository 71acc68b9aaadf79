// What the examination requests of the nurse's workspace need beyond the exam
// catalogues: the departments offered for ordering and their services, the stays'
// department allowances (one stay on cash basis for the laboratory and MRI), and
// requests in every state, and the medicines and supplies posted to a stay.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

void seedExamRequestDemo(db::Connection& c) {
    const struct { const char* id; const char* name; } kDepartments[] = {
        {"PT", "PHYSICAL THERAPY"}, {"CT", "CT SCAN"},          {"PA", "PULMONARY"},
        {"AU", "AUDIOMETRY"},       {"NU", "NUCLEAR MEDICINE"}, {"HS", "HEART STATION"},
        {"MR", "MRI"},              {"WC", "CENTRE FOR WOMEN"}, {"EN", "ENDOSCOPY"},
    };
    for (const auto& d : kDepartments) {
        if (c.scalar("select count(*) from Build_File..tbCoRevenueCode where RevenueID = ?", {d.id}).toInt() == 0)
            c.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, "
                   "StockCardRevenueID) values (?, ?, 'N', '', '')",
                   {d.id, d.name});
        c.exec("update Build_File..tbCoRevenueCode set ExamRequest = 'Y' where RevenueID = ?", {d.id});
    }
    const struct { const char* section; const char* item; const char* name; double rateA; } kServices[] = {
        {"MR", "MR01", "MRI OF THE BRAIN, PLAIN", 9500},
        {"MR", "MR02", "MRI OF THE KIDNEYS WITH CONTRAST", 14500},
        {"WC", "WC01", "MAMMOGRAPHY, BOTH BREASTS", 2200},
        {"EN", "EN01", "UPPER GI ENDOSCOPY", 6800},
    };
    for (const auto& s : kServices) {
        const double step = s.rateA / 10.0;
        c.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, OtherRevenue, Fixrate, Unrestricted, "
               "RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH) values (?, ?, ?, 'N', 1, ?, ?, ?, ?, ?, ?, ?, ?)",
               {s.section, s.item, s.name, s.rateA, s.rateA + step, s.rateA + 2 * step, s.rateA + 3 * step,
                s.rateA + 4 * step, s.rateA + 5 * step, s.rateA + 6 * step, s.rateA + 7 * step});
    }

    // Every department may charge the stays' accounts, but DELA CRUZ's admission is on
    // cash basis for the laboratory and MRI.
    for (const char* id : {"245001", "245010", "240101B", "240150B"}) {
        if (c.scalar("select count(*) from Patient_Data..tbPatient2 where IdNum = ?", {id}).toInt() == 0)
            c.exec("insert into Patient_Data..tbPatient2 (IdNum, Okeycs, Okeyph, OkeyDI) values (?, 1, 1, 1)", {id});
        c.exec("update Patient_Data..tbPatient2 set Okeylab = 1, Okeyxray = 1, Okeyultra = 1, OkeyPT = 1, OkeyCT = 1, "
               "OkeyRTS = 1, OkeyAU = 1, OkeyNU = 1, OkeyHS = 1, okeymri = 1, okeymammo = 1 where IdNum = ?",
               {id});
    }
    c.exec("update Patient_Data..tbPatient2 set Okeylab = 0, okeymri = 0 where IdNum = '245010'");

    // RAMOS's requests: besides the pending creatinine and the processed potassium,
    // a pending chest x-ray, an ultrasound with its result, and a cancelled ECG.
    auto at = [](int day, int hour, int minute) { return QDateTime(QDate(2024, 5, day), QTime(hour, minute)); };
    c.exec("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, HospNum, RevenueID, ItemID, Description, "
           "Quantity, Amount, RequestDate, UserID, RecordStatus, Stat, Reason) "
           "values ('HD000003', '245001', '00012349', 'XR', '2001', 'CHEST X-RAY, PA VIEW', 1, 450, ?, '1001', '', 'N', "
           "'Volume overload')",
           {at(5, 7, 30)});
    c.exec("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, HospNum, RevenueID, ItemID, Description, "
           "Quantity, Amount, RequestDate, UserID, RecordStatus, ProcessDate, ProcessedBy, ResultDate, ResultBy, Stat) "
           "values ('HD000004', '245001', '00012349', 'US', '3001', 'KUB ULTRASOUND', 1, 1200, ?, '1001', 'P', ?, 'US01', ?, "
           "'DR. REYES', 'N')",
           {at(3, 16, 0), at(4, 8, 0), at(4, 11, 30)});
    c.exec("insert into Station..tbNurseCommunicationFile (RequestNum, IDNum, HospNum, RevenueID, ItemID, Description, "
           "Quantity, Amount, RequestDate, UserID, RecordStatus, CancelDate, CancelledBy, Stat) "
           "values ('HD000005', '245001', '00012349', 'HS', '8001', '12-LEAD ECG', 1, 400, ?, '1001', 'R', ?, '1001', 'N')",
           {at(3, 17, 0), at(3, 18, 0)});
    c.exec("update Station..tbNurseCommunicationFile set ProcessedBy = 'LB02' where RequestNum = 'HD000002'");

    // Medicines and supplies the unit posted to RAMOS's admission: the drug list's codes, names and
    // inpatient prices.
    const struct { const char* revenue; const char* item; const char* description; double qty, amount; QDateTime at; } kPosted[] = {
        {"PH", "20002", "EPOETIN ALFA 4,000 IU PREFILLED SYRINGE", 1, 1550, at(4, 9, 10)},
        {"PH", "20003", "IRON SUCROSE 100 MG/5 ML AMPULE", 1, 720, at(4, 9, 12)},
        {"CS", "21001", "DIALYZER, HIGH FLUX 1.6 SQ M", 1, 1350, at(4, 9, 5)},
        {"CS", "21003", "AV FISTULA NEEDLE 16G", 2, 160, at(4, 9, 5)},
    };
    for (const auto& p : kPosted)
        c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
               "Status, UserID, Description, PatientType, ChargeType, RoomID, RefNum) "
               "values ('00012349', '245001', ?, ?, ?, ?, ?, 'X', '1001', ?, 'I', 'C', '301-A', 'C0245001')",
               {p.item, p.amount, p.qty, p.at, p.revenue, p.description});
}

} // namespace hospitaldb

// The charts of the nurse's workspace: the admissions' particulars and diets, the
// visits' door notes and doctors, and vital signs taken on earlier and current stays.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

void seedWorkspaceDemo(db::Connection& c) {
    const struct { const char* id; const char* diet; const char* remarks; } kDiets[] = {
        {"DT01", "Renal diet, low salt", "2 g sodium, 40 g protein"},
        {"DT02", "Diabetic renal diet", "1,800 kcal, 1 g/kg protein"},
        {"DT03", "Soft diet", ""},
        {"DT04", "NPO", "Nothing by mouth"},
    };
    for (const auto& d : kDiets)
        c.exec("insert into Build_File..tbCoDiet (DietID, Diet, Remarks) values (?, ?, ?)", {d.id, d.diet, d.remarks});

    const struct {
        const char* idnum; const char* doctor2; const char* how; const char* diagnosis; const char* complaint;
        const char* impression; const char* diet;
    } kAdmissions[] = {
        {"245001", "D0101", "Walk-in", "End-stage renal disease; volume overload",
         "Difficulty of breathing and leg swelling for three days", "ESRD on maintenance hemodialysis, fluid overload",
         "DT01"},
        {"245010", "D0102", "Emergency room", "Uremia secondary to chronic kidney disease",
         "Vomiting and weakness", "Chronic kidney disease stage 5, for hemodialysis", "DT02"},
        {"230801", "D0102", "Referral", "Hyperkalemia", "Palpitations", "Hyperkalemia from missed dialysis", "DT03"},
    };
    for (const auto& a : kAdmissions) {
        c.exec("update Patient_Data..tbPatient set AttendingDr2 = ?, HowAdmitted = ?, AdmittingDiagnosis = ?, "
               "ChiefComplaint = ?, AdmittingImpression = ? where IdNum = ?",
               {a.doctor2, a.how, a.diagnosis, a.complaint, a.impression, a.idnum});
        if (c.scalar("select count(*) from Patient_Data..tbPatient2 where IdNum = ?", {a.idnum}).toInt() == 0)
            c.exec("insert into Patient_Data..tbPatient2 (IdNum, Okeycs, Okeyph) values (?, 1, 1)", {a.idnum});
        c.exec("update Patient_Data..tbPatient2 set OkeyDI = 1, DietID = ? where IdNum = ?", {a.diet, a.idnum});
    }
    const struct { const char* hosp; const char* blood; } kBlood[] = {
        {"00012349", "O+"}, {"00012352", "A+"}, {"00012350", "B+"}, {"00012345", "AB+"},
    };
    for (const auto& b : kBlood)
        c.exec("update Patient_Data..tbMaster set BloodType = ? where HospNum = ?", {b.blood, b.hosp});

    // A nursing profile with the allergies of the master file and of the allergy list.
    c.exec("update Patient_Data..tbMaster set Allergy1 = 'M2' where HospNum = '00012349'");
    c.exec("insert into Patient_Data..tbMasterAllergies (HospNum, AllergyID1, AllergyID2, AllergyID6, Others) "
           "values ('00012349', 'F1', 'M2', 'O1', 'Latex gloves')");
    c.exec("insert into Station..tbNurseProfile (HospNum, IDNum, briefhistory, PEskin, PEthorax, PEextremeties, PH1, PH2, "
           "PSH1, FH1, FH2, TransDate, UserID, FMOthers, OtherPE) values ('00012349', '245001', "
           "'Hypertensive for 20 years; on hemodialysis since 2022.', 'Warm, dry', 'Bibasal crackles', "
           "'Grade 2 bipedal edema', '12', '14', '1', '5', '3', ?, '1001', 'Gout (father)', "
           "'Left arm fistula with good thrill')",
           {QDateTime(QDate(2024, 5, 3), QTime(16, 0))});

    c.exec("update Patient_Data..tbOutPatient set DoctorID2 = 'D0103' where IdNum = '240101B'");
    c.exec("update Patient_Data..tbOutPatientHistory set HowAdmitted = 'Scheduled', BloodPressure = '150/90', "
           "Temperature = '36.8', Weight = '62.5' where IdNum = '240101B'");

    const struct { const char* idnum; QDateTime at; const char* bp; const char* temp; const char* pulse; const char* rate; } kVitals[] = {
        {"230801", {{2023, 8, 1}, {10, 0}}, "170/100", "37.20", "104", "24"},
        {"230801", {{2023, 8, 2}, {8, 0}}, "140/90 ", "36.90", "88", "20"},
        {"245001", {{2024, 5, 3}, {15, 0}}, "160/100", "36.80", "96", "26"},
        {"245001", {{2024, 5, 4}, {8, 0}}, "150/90 ", "36.70", "90", "22"},
        {"245001", {{2024, 5, 5}, {8, 0}}, "140/80 ", "36.60", "84", "20"},
        {"240101B", {{2024, 5, 6}, {7, 45}}, "150/90 ", "36.80", "82", "18"},
    };
    for (const auto& v : kVitals)
        c.exec("insert into Station..tbNurseVitalSigns (IdNum, TransDate, BloodPressure, Temperature, PulseRate, "
               "RespiratoryRate, UserID) values (?, ?, ?, ?, ?, ?, '1001')",
               {v.idnum, v.at, v.bp, v.temp, v.pulse, v.rate});
}

} // namespace hospitaldb

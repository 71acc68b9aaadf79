// The charts of the nurse's workspace: the admissions' particulars and diets, the
// visits' door notes and doctors, vital signs taken on earlier and current stays,
// an earlier stay with its discharge notes and medicines for the clinical summary,
// and the diagnosis codes.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

namespace {

// The chart patient of admission 245001 came in before: an admission in November
// and a visit in January, each with what was given; his family is on record.
void seedClinicalSummaryDemo(db::Connection& c) {
    // An update that matches no row changes nothing and raises no error, so the family appears
    // only if hospital number 00012349 is already in tbMaster2. The same holds for the admission
    // updated next.
    c.exec("update Patient_Data..tbMaster2 set SpouseName = 'LOURDES M. GARCIA', FatherName = 'ANTONIO GARCIA', "
           "MotherName = 'ROSARIO DIZON' where HospNum = '00012349'");
    c.exec("update Patient_Data..tbPatient set AdmittingDr = 'D0101' where IdNum = '245001'");
    // The three bound times follow the column order admission, discharge, billing, not the clock:
    // the bill is dated 10:30, half an hour before the discharge at 11:00.
    c.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, RoomID, "
           "AttendingDr1, AttendingDr2, AdmittingDr, RecordStatus, UserID, isHemoDialysis, HowAdmitted, "
           "AdmittingDiagnosis, ChiefComplaint, AdmittingImpression, FinalDiagnosis, Procedures) "
           "values ('231120', '00012349', '', ?, ?, ?, '302-D', 'D0103', 'D0102', 'D0101', '', '1001', 0, "
           "'Emergency room', 'Pneumonia, community-acquired; CKD stage 5', 'Fever and productive cough for five days', "
           "'Community-acquired pneumonia, moderate risk', 'Community-acquired pneumonia, resolved; CKD stage 5', "
           "'Insertion of internal jugular dialysis catheter')",
           {QDateTime(QDate(2023, 11, 20), QTime(21, 35)), QDateTime(QDate(2023, 11, 27), QTime(11, 0)),
            QDateTime(QDate(2023, 11, 27), QTime(10, 30))});
    // The January visit ends the same morning, from 9:10 to 11:45, and is billed at 11:40. It
    // shares the hospital number of the November stay, which is what ties the two to one patient.
    c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, BillingDate, UserID, "
           "isHemodialysis, DoctorID1, OPDStatus, PatientType, Age) values ('240115B', '00012349', '', ?, ?, ?, '1001', 0, "
           "'D0103', '', 'O', '')",
           {QDateTime(QDate(2024, 1, 15), QTime(9, 10)), QDateTime(QDate(2024, 1, 15), QTime(11, 45)),
            QDateTime(QDate(2024, 1, 15), QTime(11, 40))});
    // The visit's complaint and manner of arrival sit in a table of their own, joined to the visit
    // by the same IdNum.
    c.exec("insert into Patient_Data..tbOutPatientHistory (IdNum, ChiefComplaints, HowAdmitted) "
           "values ('240115B', 'Itching and poor appetite', 'Scheduled')");
    // The inner braces build a QDateTime from a date and a time. Each time has to fall within its
    // stay to make sense: the three rows of 231120 lie between 20 and 27 November, and 240115B has
    // its item at 10:00, between arrival at 9:10 and discharge at 11:45.
    const struct { const char* idnum; QDateTime at; const char* item; int qty; const char* dosage; } kGiven[] = {
        {"231120", {{2023, 11, 21}, {8, 0}}, "20003", 2, "100 mg IV after dialysis"},
        {"231120", {{2023, 11, 23}, {8, 0}}, "20002", 1, "4,000 IU SC thrice weekly"},
        {"231120", {{2023, 11, 24}, {9, 30}}, "20005", 30, "500 mg TID with meals"},
        {"240115B", {{2024, 1, 15}, {10, 0}}, "20002", 1, "4,000 IU SC"},
        {"245001", {{2024, 5, 4}, {8, 30}}, "20001", 1, "5,000 IU during dialysis"},
    };
    // The hospital number is fixed in the statement, so kGiven can hold stays of this one patient
    // only. The item is bound before the time, the reverse of their order in the struct.
    for (const auto& g : kGiven)
        c.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, Dosage, "
               "LocationID, InventoryType, StockCardRevenueID, TransType, UserID) values ('00012349', ?, ?, ?, 'RX-DEMO', ?, ?, '20', 'PH', 'PH', "
               "'I', '1001')",
               {g.idnum, g.item, g.at, g.qty, g.dosage});

    // The X-ray belongs to the November stay, taken at 7:30 on the morning after admission with
    // its result at 13:00. The interpretation is stored as RTF source, so its braces must stay
    // balanced and each backslash is doubled for the C++ literal.
    c.exec("insert into Radiology..tbRadioResult (RevenueID, TransNum, HospNum, IdNum, ItemID, ExamName, TransDate, "
           "ResultDate, RadiologistID, FilmCount, Interpretation, UserID) values ('XR', 'XR23-00871', '00012349', "
           "'231120', 'XR001', 'CHEST X-RAY, PA VIEW', ?, ?, 'RD001', 1, ?, 'RAD01')",
           {QDateTime(QDate(2023, 11, 21), QTime(7, 30)), QDateTime(QDate(2023, 11, 21), QTime(13, 0)),
            QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
                           "Patchy infiltrates in the right lower lobe.\\par "
                           "{\\b IMPRESSION:} Right lower lobe pneumonia.\\par}")});

    // Codes are kept as text with their dot, and some have no dot at all, such as I10 and N19. The
    // list is in code order, which makes a repeated code easy to spot when adding one.
    const struct { const char* code; const char* description; } kCodes[] = {
        {"A41.9", "Sepsis, unspecified organism"},
        {"D63.1", "Anaemia in chronic kidney disease"},
        {"E10.2", "Type 1 diabetes mellitus with renal complications"},
        {"E11.2", "Type 2 diabetes mellitus with renal complications"},
        {"E87.5", "Hyperkalaemia"},
        {"E87.7", "Fluid overload"},
        {"I10", "Essential (primary) hypertension"},
        {"I12.0", "Hypertensive renal disease with renal failure"},
        {"I50.0", "Congestive heart failure"},
        {"J18.9", "Pneumonia, unspecified"},
        {"N03.9", "Chronic nephritic syndrome, unspecified"},
        {"N17.9", "Acute renal failure, unspecified"},
        {"N18.4", "Chronic kidney disease, stage 4"},
        {"N18.5", "Chronic kidney disease, stage 5"},
        {"N18.9", "Chronic kidney disease, unspecified"},
        {"N19", "Unspecified kidney failure"},
        {"N25.8", "Other disorders resulting from impaired renal tubular function"},
        {"T82.7", "Infection due to other cardiac and vascular devices, implants and grafts"},
        {"T85.7", "Infection due to other internal prosthetic devices, implants and grafts"},
        {"Z49.1", "Extracorporeal dialysis"},
        {"Z99.2", "Dependence on renal dialysis"},
    };
    for (const auto& code : kCodes)
        c.exec("insert into Build_File..tbCoICDCode (ICDCode, Description) values (?, ?)", {code.code, code.description});
}

} // namespace

// Fills in charts around patients and stays that must already be stored, since the updates here
// skip a missing row silently. Apart from tbPatient2, whose rows are checked for first, the
// inserts are unconditional, so this is meant to run once on a database; a second run would repeat
// the rows or fail on a unique key.
void seedWorkspaceDemo(db::Connection& c) {
    // The admissions below refer to these IDs, so a renamed diet has to be changed there too. DT01
    // to DT03 are each given to one admission; DT04 is only there to be listed. A diet without
    // remarks stores an empty string, not null.
    const struct { const char* id; const char* diet; const char* remarks; } kDiets[] = {
        {"DT01", "Renal diet, low salt", "2 g sodium, 40 g protein"},
        {"DT02", "Diabetic renal diet", "1,800 kcal, 1 g/kg protein"},
        {"DT03", "Soft diet", ""},
        {"DT04", "NPO", "Nothing by mouth"},
    };
    for (const auto& d : kDiets)
        c.exec("insert into Build_File..tbCoDiet (DietID, Diet, Remarks) values (?, ?, ?)", {d.id, d.diet, d.remarks});

    // The particulars to add to three stored admissions. The first six texts go to tbPatient, or
    // select its row, while the diet goes to tbPatient2.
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
        // The IdNum comes first in the struct but is bound last, because its placeholder stands in
        // the where clause.
        c.exec("update Patient_Data..tbPatient set AttendingDr2 = ?, HowAdmitted = ?, AdmittingDiagnosis = ?, "
               "ChiefComplaint = ?, AdmittingImpression = ? where IdNum = ?",
               {a.doctor2, a.how, a.diagnosis, a.complaint, a.impression, a.idnum});
        // The stay may have no tbPatient2 row yet, and the update that follows would then have
        // nothing to change. A new row starts with Okeycs and Okeyph at 1; one already there keeps
        // its own values of both.
        if (c.scalar("select count(*) from Patient_Data..tbPatient2 where IdNum = ?", {a.idnum}).toInt() == 0)
            c.exec("insert into Patient_Data..tbPatient2 (IdNum, Okeycs, Okeyph) values (?, 1, 1)", {a.idnum});
        // Runs for new and existing rows alike, so every admission in the list that has a row ends
        // with OkeyDI at 1 and its diet.
        c.exec("update Patient_Data..tbPatient2 set OkeyDI = 1, DietID = ? where IdNum = ?", {a.diet, a.idnum});
    }
    // Blood types belong to the person, so they are keyed by hospital number rather than by stay.
    const struct { const char* hosp; const char* blood; } kBlood[] = {
        {"00012349", "O+"}, {"00012352", "A+"}, {"00012350", "B+"}, {"00012345", "AB+"},
    };
    for (const auto& b : kBlood)
        c.exec("update Patient_Data..tbMaster set BloodType = ? where HospNum = ?", {b.blood, b.hosp});

    // A nursing profile with the allergies of the master file and of the allergy list.
    c.exec("update Patient_Data..tbMaster set Allergy1 = 'M2' where HospNum = '00012349'");
    // M2 is both here and in Allergy1 of the master file, so a reader that joins the two sources
    // meets the same allergy twice. The IDs fill places 1, 2 and 6 and leave 3 to 5 unset, which
    // gives a list with a gap; the latex entry is free text without an ID.
    c.exec("insert into Patient_Data..tbMasterAllergies (HospNum, AllergyID1, AllergyID2, AllergyID6, Others) "
           "values ('00012349', 'F1', 'M2', 'O1', 'Latex gloves')");
    // The profile carries both the hospital number and the stay, and is dated 16:00 on 3 May, an
    // hour after the stay's first vital signs below. The PH, PSH and FH columns take codes as
    // text, while FMOthers and OtherPE hold free wording.
    c.exec("insert into Station..tbNurseProfile (HospNum, IDNum, briefhistory, PEskin, PEthorax, PEextremeties, PH1, PH2, "
           "PSH1, FH1, FH2, TransDate, UserID, FMOthers, OtherPE) values ('00012349', '245001', "
           "'Hypertensive for 20 years; on hemodialysis since 2022.', 'Warm, dry', 'Bibasal crackles', "
           "'Grade 2 bipedal edema', '12', '14', '1', '5', '3', ?, '1001', 'Gout (father)', "
           "'Left arm fistula with good thrill')",
           {QDateTime(QDate(2024, 5, 3), QTime(16, 0))});

    c.exec("update Patient_Data..tbOutPatient set DoctorID2 = 'D0103' where IdNum = '240101B'");
    // The door note's pressure and temperature match the reading of 7:45 for the same visit in
    // kVitals (150/90 and 36.80), so the two should be changed together.
    c.exec("update Patient_Data..tbOutPatientHistory set HowAdmitted = 'Scheduled', BloodPressure = '150/90', "
           "Temperature = '36.8', Weight = '62.5' where IdNum = '240101B'");

    // Readings are stored as text. Shorter pressures carry a trailing space that brings them to
    // seven characters, the length of "170/100", so code comparing them has to allow for the
    // blank. Stay 230801 is the earlier one; 245001 has three mornings or afternoons in a row,
    // enough to show a trend from 160/100 down to 140/80.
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

    // Its updates touch other columns than the ones above: AdmittingDr in tbPatient, and the
    // family names in tbMaster2. Nothing set earlier is overwritten, and the order of the two
    // parts does not matter.
    seedClinicalSummaryDemo(c);
}

} // namespace hospitaldb

// The demo unit's patients, visits and registrations, its price lists and its
// stock, as the hospital's admissions, billing and pharmacy programs would
// have written them: enough for the data sheet, the price list and the stock
// on hand report to show real rows.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

namespace hospitaldb {

namespace {

// Writes the base rows that the other demo files refer to by number: doctors, companies, patients
// with their stays and registrations, price lists and stock. Each seeder loops over a constant
// array and inserts its entries without looking for an existing row, so seedReportsDemo is meant
// for a database that does not hold them yet. Stays and registrations are tied by IdNum, services
// to departments by revenue code, and items to stores by location. chargeStockIssues stands apart:
// it takes slip numbers, reads stock cards already in the database and copies their issues to the
// log book, skipping those already there.
void seedDoctorsAndCompanies(db::Connection& c)
{
    const struct { const char* id; const char* last; const char* first; const char* middle; const char* specialty; } kDoctors[] = {
        {"D0101", "SANTOS", "MIGUEL", "ROXAS", "Nephrology"},
        {"D0102", "VILLANUEVA", "CLARISSA", "CRUZ", "Nephrology"},
        {"D0103", "TAN", "ROBERTO", "LIM", "Internal Medicine"},
    };
    for (const auto& d : kDoctors)
        c.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Specialty) values (?, ?, ?, ?, ?)",
               {d.id, d.last, d.first, d.middle, d.specialty});

    // The account numbers are the ones patients, visits and registrations below carry; an empty
    // account there means no company. The two markups are kept apart for inpatients and
    // outpatients and may differ, as 15 and 12 do for HMO-002.
    const struct { const char* account; const char* company; double markupIn, markupOut; } kCompanies[] = {
        {"HMO-001", "MEDICARD HEALTH PLAN", 10, 10},
        {"HMO-002", "PACIFIC CROSS HEALTH CARE", 15, 12},
    };
    for (const auto& k : kCompanies)
        c.exec("insert into Build_File..tbCoCompany (AccountNum, Company, MarkupIn, MarkupOut) values (?, ?, ?, ?)",
               {k.account, k.company, k.markupIn, k.markupOut});
}

void seedPatients(db::Connection& c)
{
    const struct {
        const char* hosp; const char* last; const char* first; const char* middle; const char* sex;
        const char* civil; QDate born; const char* house; const char* barangay; const char* town;
        const char* province; const char* zip; const char* cell; const char* occupation; const char* account;
        const char* pwd;
    } kPatients[] = {   // civil: the position in the registration's list (Build_File..tbCoCivilStatus)
        {"00012345", "DELOS REYES", "MARIO", "CRUZ", "M", "2", {1961, 4, 12}, "12 Mabini Street", "San Roque",
         "Riverside City", "Riverside", "1400", "0917 555 0101", "Retired teacher", "", ""},
        {"00012346", "BAUTISTA", "ELENA", "SORIANO", "F", "3", {1955, 11, 3}, "45 Rizal Avenue", "Poblacion",
         "Riverside City", "Riverside", "1401", "0918 555 0102", "Housekeeper", "HMO-001", ""},
        {"00012347", "NAVARRO", "JOSE", "PASCUAL", "M", "1", {1978, 7, 21}, "7 Luna Street", "Malinis",
         "Hillside", "Riverside", "1410", "0919 555 0103", "Driver", "", "PWD-2020-0456"},
        {"00012348", "AQUINO", "TERESA", "DIZON", "F", "2", {1969, 2, 28}, "101 Bonifacio Road", "Bagong Silang",
         "Riverside City", "Riverside", "1402", "0920 555 0104", "Vendor", "HMO-002", ""},
        {"00012349", "RAMOS", "PEDRO", "GARCIA", "M", "2", {1950, 9, 9}, "3 Del Pilar Street", "San Isidro",
         "Hillside", "Riverside", "1411", "0921 555 0105", "Farmer", "", ""},
    };
    for (const auto& p : kPatients) {
        // The age is counted at a fixed date, 1 June 2024, so it is the same whenever the demo is
        // seeded. It is the difference in years, less one if the birthday falls after that date:
        // born 3 November 1955 gives 69 - 1 = 68, born 12 April 1961 gives 63. As 2024 is a leap
        // year, a birth date of 29 February would also make a valid date here.
        const int age = QDate(2024, 6, 1).year() - p.born.year() - (QDate(2024, p.born.month(), p.born.day()) > QDate(2024, 6, 1) ? 1 : 0);
        // Age is stored as text, while the senior citizen flag is worked out from the number: 60
        // or more gives 1. That flags the patients aged 63, 68 and 73 and not those aged 45 and
        // 55.
        c.exec("insert into Patient_Data..tbMaster (HospNum, LastName, FirstName, MiddleName, Sex, CivilStatus, BirthDate, Age, "
               "HouseStreet, Barangay, Town, Province, ZipCode, Cellnum, Telnum, Email, Occupation, AccountNum, PWDID, "
               "CardNumber, SeniorCitizen) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', ?, ?, ?, '', ?)",
               {p.hosp, p.last, p.first, p.middle, p.sex, p.civil, p.born, QString::number(age), p.house, p.barangay,
                p.town, p.province, p.zip, p.cell, p.occupation, p.account, p.pwd, age >= 60 ? 1 : 0});
    }

    // Four outpatient visits made by the unit and one inpatient admission.
    const struct { const char* idnum; const char* hosp; const char* account; QDateTime adm; const char* doctor; const char* hemo; } kVisits[] = {
        {"240101B", "00012345", "", {{2024, 5, 6}, {7, 30}}, "D0101", "1001"},
        {"240102B", "00012346", "HMO-001", {{2024, 5, 6}, {8, 15}}, "D0102", "1002"},
        {"240103B", "00012347", "", {{2024, 5, 7}, {7, 45}}, "D0101", "1003"},
        {"240104B", "00012348", "HMO-002", {{2024, 5, 7}, {9, 0}}, "D0103", "1004"},
    };
    // No discharge date is set, so these visits stay open. The account is the visit's own value,
    // held apart from the patient's, and the two agree only because both arrays say the same.
    for (const auto& v : kVisits)
        c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, UserID, isHemodialysis, DoctorID1, "
               "OPDStatus, PatientType, HemoNum, Age) values (?, ?, ?, ?, '1001', 1, ?, 'H', 'O', ?, '')",
               {v.idnum, v.hosp, v.account, v.adm, v.doctor, v.hemo});
    // The admission goes to a different table, which gets a room and no HemoNum here; its
    // registration, 1005 below, is found through IdNum 245001.
    c.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, RoomID, AttendingDr1, RecordStatus, "
           "UserID, isHemoDialysis) values ('245001', '00012349', '', ?, '301-A', 'D0103', '', '1001', 1)",
           {QDateTime(QDate(2024, 5, 3), QTime(14, 20))});

    // Each entry repeats the number, patient, account, doctor and admission time of a stay
    // inserted above, so an edit to one has to be made in both. Registration 1003 and 1005 have an
    // empty PhilHealth number.
    const struct {
        const char* hemo; const char* hosp; const char* idnum; const char* type; const char* account; const char* doctor;
        QDateTime adm; const char* complaint; const char* history; const char* pe; const char* diagnosis; const char* medication;
        const char* phic;
    } kRegistrations[] = {
        {"1001", "00012345", "240101B", "O", "", "D0101", {{2024, 5, 6}, {7, 30}}, "Scheduled maintenance hemodialysis.",
         "Known hypertensive for 20 years and diabetic for 15 years. End-stage renal disease secondary to diabetic "
         "nephropathy, on maintenance hemodialysis three times a week since 2021 through a left radiocephalic "
         "arteriovenous fistula. No missed sessions in the past month.",
         "Conscious, coherent, not in distress. BP 150/90, HR 82, RR 18, afebrile. Pink palpebral conjunctivae, "
         "clear breath sounds, grade 1 bipedal edema. Good thrill and bruit over the fistula.",
         "End-stage renal disease secondary to diabetic nephropathy; hypertensive cardiovascular disease.",
         "Amlodipine 10 mg once a day; Insulin glargine 12 units at bedtime; Epoetin alfa 4,000 units after each "
         "session; Calcium carbonate 500 mg three times a day with meals.",
         "PH-01-234567890"},
        {"1002", "00012346", "240102B", "O", "HMO-001", "D0102", {{2024, 5, 6}, {8, 15}}, "Easy fatigability.",
         "Chronic kidney disease stage 5 from chronic glomerulonephritis; on hemodialysis twice a week.",
         "BP 130/80, HR 76. Pale conjunctivae. Right internal jugular catheter clean and dry.",
         "Chronic kidney disease stage 5; anemia of chronic kidney disease.",
         "Ferrous sulfate 325 mg once a day; Folic acid 5 mg once a day.", "PH-01-234567891"},
        {"1003", "00012347", "240103B", "O", "", "D0101", {{2024, 5, 7}, {7, 45}}, "Shortness of breath.",
         "Hypertensive nephrosclerosis; started hemodialysis this year.",
         "BP 160/100, HR 90. Bibasal crackles. Fistula maturing.",
         "Hypertensive nephrosclerosis; fluid overload.", "Losartan 50 mg twice a day; Furosemide 40 mg twice a day.", ""},
        {"1004", "00012348", "240104B", "O", "HMO-002", "D0103", {{2024, 5, 7}, {9, 0}}, "Scheduled dialysis.",
         "Lupus nephritis class IV on maintenance hemodialysis.", "BP 120/80, HR 80. Malar rash.",
         "Lupus nephritis class IV; end-stage renal disease.", "Prednisone 10 mg once a day; Hydroxychloroquine 200 mg once a day.",
         "PH-01-234567893"},
        {"1005", "00012349", "245001", "I", "", "D0103", {{2024, 5, 3}, {14, 20}}, "Difficulty of breathing.",
         "Admitted for uremic symptoms; for initial hemodialysis.", "BP 170/100, HR 98, RR 24. Crackles on both lung fields.",
         "Acute kidney injury on chronic kidney disease; uremia.", "Furosemide 80 mg intravenously every 8 hours.", ""},
    };
    // The account type is derived from the account: empty gives C, anything else H, so 1001
    // becomes C and 1002, with HMO-001, becomes H. The account is wrapped in a QString to test its
    // text, since the pointer itself is not null even for an empty string.
    for (const auto& r : kRegistrations)
        c.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, AccountType, PatientType, "
               "UserID, DoctorID, ChiefComplaints, History, PE, Diagnosis, Medication, isHemoRegister, OpdStatus, PHICID) "
               "values (?, ?, ?, ?, ?, ?, ?, '1001', ?, ?, ?, ?, ?, ?, 'Y', '', ?)",
               {r.hemo, r.hosp, r.idnum, r.adm, r.account, QString::fromLatin1(r.account).isEmpty() ? "C" : "H", r.type,
                r.doctor, r.complaint, r.history, r.pe, r.diagnosis, r.medication, r.phic});
}

void seedPriceLists(db::Connection& c)
{
    // Only the departments that issue stock have a location and a stock card code. Locations 21
    // and 20 must match the stores in seedStock; the service departments leave both empty.
    const struct { const char* id; const char* name; const char* location; const char* stockCard; } kRevenues[] = {
        {"HD", "HEMODIALYSIS", "", ""},
        {"LB", "LABORATORY", "", ""},
        {"CS", "CENTRAL SUPPLY", "21", "CS"},
        {"PH", "PHARMACY", "20", "PH"},
    };
    for (const auto& r : kRevenues)
        c.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
               "values (?, ?, 'Y', ?, ?)",
               {r.id, r.name, r.location, r.stockCard});

    // The section is the revenue code of the department above that offers the service. The three
    // figures are the ordinary, the company and the intensive care rate, in that order; for the
    // reprocessing they are all 450.
    const struct { const char* section; const char* id; const char* name; double rate; double hmo; double icu; const char* fixed; } kServices[] = {
        {"HD", "HD001", "HEMODIALYSIS SESSION (4 HOURS)", 3500, 3200, 4200, "Y"},
        {"HD", "HD002", "HEMODIALYSIS SESSION, STAT", 4500, 4100, 5000, "Y"},
        {"HD", "HD003", "DIALYZER REPROCESSING", 450, 450, 450, "Y"},
        {"HD", "HD004", "INSERTION OF TEMPORARY DIALYSIS CATHETER", 6500, 6000, 7000, "N"},
        {"HD", "HD005", "ISOLATED ULTRAFILTRATION", 3000, 2800, 3500, "N"},
        {"LB", "LB10", "COMPLETE BLOOD COUNT", 350, 320, 350, "N"},
        {"LB", "LB20", "CREATININE", 250, 230, 250, "N"},
        {"LB", "LB21", "BLOOD UREA NITROGEN", 250, 230, 250, "N"},
        {"LB", "LB30", "SERUM POTASSIUM", 300, 280, 300, "N"},
        {"LB", "LB40", "HEPATITIS B SURFACE ANTIGEN", 450, 420, 450, "N"},
    };
    // Three rates fill fifteen columns, so the order of the values matters: RateA to RateG and
    // RateI to RateK take the ordinary rate, RateH, HMORateA and HMORateH the company rate, and
    // the last two the intensive care rate. For HD001 that is 3500 in ten columns, 3200 in three
    // and 4200 in two. A value out of place would still insert, only under the wrong rate.
    for (const auto& s : kServices)
        c.exec("insert into Build_File..tbCoOtherRevenue (OtherSectionID, OtherRevenueID, OtherRevenue, Fixrate, Unrestricted, "
               "RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH, RateI, RateJ, RateK, HMORateA, HMORateH, HMOICURATE, icurate) "
               "values (?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {s.section, s.id, s.name, s.fixed, s.rate, s.rate, s.rate, s.rate, s.rate, s.rate, s.rate, s.hmo, s.rate,
                s.rate, s.rate, s.hmo, s.hmo, s.icu, s.icu});
}

void seedStock(db::Connection& c)
{
    // The location numbers are repeated as text in the items below, in the revenue codes above and
    // in the pharmacy test of the loop, so they cannot be changed here alone.
    c.exec("insert into Inventory..tbInvLocation (LocationID, LocationName, InventoryType) values ('20', 'PHARMACY', 'P')");
    c.exec("insert into Inventory..tbInvLocation (LocationID, LocationName, InventoryType) values ('21', 'CENTRAL SUPPLY', 'C')");

    // Cost comes first, then the inpatient and the outpatient price. The outpatient prices of
    // 21001, 21002 and 20001 are also the amounts of the log-book lines in ReportRangeDemo.cpp.
    // Supplies have an empty generic name.
    const struct {
        const char* id; const char* name; const char* generic; const char* unit; const char* location;
        double onHand; double cost; double priceIn; double priceOut;
    } kItems[] = {
        {"21001", "DIALYZER, HIGH FLUX 1.6 SQ M", "", "PC", "21", 48, 850, 1450, 1350},
        {"21002", "BLOODLINE SET, ARTERIAL AND VENOUS", "", "SET", "21", 60, 320, 560, 520},
        {"21003", "AV FISTULA NEEDLE 16G", "", "PC", "21", 200, 45, 85, 80},
        {"21004", "BICARBONATE CONCENTRATE, 5 L", "", "GAL", "21", 35, 380, 640, 600},
        {"21005", "ACID CONCENTRATE, 5 L", "", "GAL", "21", 40, 360, 610, 580},
        {"21006", "TRANSDUCER PROTECTOR", "", "PC", "21", 150, 12, 30, 28},
        {"21007", "GAUZE PAD 4 X 4, STERILE", "", "PACK", "21", 300, 8, 18, 16},
        {"20001", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL", "HEPARIN SODIUM", "VIAL", "20", 80, 210, 380, 350},
        {"20002", "EPOETIN ALFA 4,000 IU PREFILLED SYRINGE", "EPOETIN ALFA", "PFS", "20", 24, 950, 1650, 1550},
        {"20003", "IRON SUCROSE 100 MG/5 ML AMPULE", "IRON SUCROSE", "AMP", "20", 30, 420, 760, 720},
        {"20004", "SODIUM CHLORIDE 0.9% 1 L", "SODIUM CHLORIDE", "BOT", "20", 120, 55, 110, 100},
        {"20005", "CALCIUM CARBONATE 500 MG TABLET", "CALCIUM CARBONATE", "TAB", "20", 1000, 2.5, 6, 5},
    };
    for (const auto& i : kItems) {
        // The location alone decides the kind of item: 20 gives class D, MEDICINE and PH, any
        // other gives S, MEDICAL SUPPLY and CS. An item placed in a third store would thus be
        // classed as a supply.
        const bool pharmacy = QString::fromLatin1(i.location) == QLatin1String("20");
        // The master row describes the item, with the one name written as both drug name and
        // description. Quantity and prices are not part of it.
        c.exec("insert into Inventory..tbInvMaster (ItemID, DrugName, Description, GenericName, ClassificationCode, "
               "Classification, Unit, InventoryType, isVATExempt, Status) values (?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
               {i.id, i.name, i.name, i.generic, pharmacy ? "D" : "S", pharmacy ? "MEDICINE" : "MEDICAL SUPPLY", i.unit,
                pharmacy ? "PH" : "CS"});
        // Stock on hand and prices are kept per item and location, so this row needs the same
        // ItemID as the master row before it. Each item is held in one store here.
        c.exec("insert into Inventory..tbinvent (ItemID, LocationID, OnHand, UnitCost, SellingPriceIn, SellingPriceOut) "
               "values (?, ?, ?, ?, ?, ?)",
               {i.id, i.location, i.onHand, i.cost, i.priceIn, i.priceOut});
    }
}

} // namespace

// Must run after the stock cards of the slips have been written, because the log-book lines are
// selected from them; a slip without cards adds nothing, and so does an empty list. The stock
// card's inventory type becomes the revenue code.
void chargeStockIssues(db::Connection& c, const QStringList& slips)
{
    // Only cards with a positive quantity count, which leaves returns out, and a line already
    // posted for the same stay, slip and item is not written again, so a repeated call adds
    // nothing. Take slip C7023K as ReportRangeDemo.cpp seeds it: the return of -1 fails the
    // quantity test and the issue of 1 is already in the log book. The left join keeps items
    // missing from the master, with the item number as description; an absent room becomes OPD and
    // an absent user 1001.
    for (const QString& slip : slips)
        c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, RecordStatus, "
               "ItemID, RevenueID, Description, Quantity, Amount, Status, ChargeType, UserID, StationID) "
               "select s.HospNum, s.IdNum, s.RefNum, s.TransDate, coalesce(s.RoomID, 'OPD'), 'R', s.ItemID, s.InventoryType, "
               "coalesce(m.DrugName, s.ItemID), s.Quantity, s.Amount, 'X', 'D', coalesce(s.UserID, '1001'), 'HD' "
               "from Inventory..tbInvStockCard s left join Inventory..tbInvMaster m on m.ItemID = s.ItemID "
               "where s.RefNum = ? and s.Quantity > 0 and not exists (select 1 from Hemodialysis..tbhemodialysisLogbook l "
               "where l.IdNum = s.IdNum and l.RefNum = s.RefNum and l.ItemID = s.ItemID and l.Status = 'X') "
               "order by s.StockCardID",
               {slip});
}

// Patients with visits and registrations, doctors and companies, the unit's
// departments with their services and rates, and its stock. (No stock leaves
// for these visits: an issue would be a charge, and their registrations are
// the ones without charges.)
void seedReportsDemo(db::Connection& c)
{
    // The order goes from codes to the rows that use them: patients and stays name the doctors and
    // companies. The price lists name store locations 20 and 21 before seedStock inserts them, so
    // the two steps agree only through those literals.
    seedDoctorsAndCompanies(c);
    seedPatients(c);
    seedPriceLists(c);
    seedStock(c);
}

} // namespace hospitaldb

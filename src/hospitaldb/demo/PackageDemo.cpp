// The build file's packages of the demo unit: a dialysis package of supplies,
// a medicine, services and a laboratory exam that is taken from more than one
// specimen, and a laboratory package with one item left un-used at first; and
// a unit package of the dialysis unit's own.
#include "Demo.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

// Stores two build-file packages with their items, one package of the dialysis unit, and the
// specimens each laboratory exam can be taken from. Headers go in before their items, and
// specimens before the links that name them. The package amounts are typed in, not computed, so a
// change to an item's amount has to be carried over to its package by hand.
void seedPackageDemo(db::Connection& c) {
    // Each gross is the sum of the package's item amounts below, including the items in state 2.
    // PK01 is 1350 + 520 + 160 + 350 + 3500 + 350 + 250 = 6480, and PK02 is 350 + 250 + 250 = 850.
    const struct { const char* code; const char* name; double gross; } kPackages[] = {
        {"PK01", "DIALYSIS PACKAGE", 6480},
        {"PK02", "MONTHLY LABORATORY PACKAGE", 850},
    };
    for (const auto& p : kPackages)
        c.exec("insert into Build_File..tbCoPackage (PackageCode, Description, GrossTotal, StationID) values (?, ?, ?, 15)",
               {p.code, p.name, p.gross});

    // The amount covers the whole line, not one piece: the two needles add 160 to the gross, not
    // 320. Only the CS and PH items have a location, and each package has one item in state 2,
    // LB20 in PK01 and LB30 in PK02.
    const struct { const char* package; const char* item; const char* revenue; const char* name; double qty; double amount;
                   const char* location; const char* state; const char* dosage; } kItems[] = {
        {"PK01", "21001", "CS", "DIALYZER, HIGH FLUX 1.6 SQ M", 1, 1350, "21", "1", ""},
        {"PK01", "21002", "CS", "BLOODLINE SET, ARTERIAL AND VENOUS", 1, 520, "21", "1", ""},
        {"PK01", "21003", "CS", "AV FISTULA NEEDLE 16G", 2, 160, "21", "1", ""},
        {"PK01", "20001", "PH", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL", 1, 350, "20", "1", "OD"},
        {"PK01", "HD001", "HD", "HEMODIALYSIS SESSION (4 HOURS)", 1, 3500, "", "1", ""},
        {"PK01", "LB10", "LB", "COMPLETE BLOOD COUNT", 1, 350, "", "1", ""},
        {"PK01", "LB20", "LB", "CREATININE", 1, 250, "", "2", ""},
        {"PK02", "LB10", "LB", "COMPLETE BLOOD COUNT", 1, 350, "", "1", ""},
        {"PK02", "LB21", "LB", "BLOOD UREA NITROGEN", 1, 250, "", "1", ""},
        {"PK02", "LB30", "LB", "SERUM POTASSIUM", 1, 250, "", "2", ""},
    };
    int line = 0;
    for (const auto& i : kItems)
        c.exec("insert into Build_File..tbCoPackageItem (PackageCode, LineNumber, ItemID, RevenueID, Description, Quantity, "
               "Amount, LocationID, ItemState, Dosage) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               {i.package, ++line, i.item, i.revenue, i.name, i.qty, i.amount, i.location, i.state, i.dosage});

    // A unit package whose code fits the Dept.Code cell (six characters).
    const struct { const char* revenue; const char* item; const char* name; double qty; double amount; } kUnitItems[] = {
        {"HD", "HD003", "DIALYZER REPROCESSING", 1, 450},
        {"CS", "21003", "AV FISTULA NEEDLE 16G", 2, 160},
        {"PH", "20001", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL", 1, 350},
    };
    // This table has no separate header row, so code, name and package amount are repeated on
    // every item. The 960 is 450 + 160 + 350 and must follow any change to those amounts.
    for (const auto& i : kUnitItems)
        c.exec("insert into Hemodialysis..tbHemoPackage (PackageCode, PackageName, PackageAmount, RevenueID, ItemID, "
               "ItemDescription, Quantity, Amount) values ('UPK01', 'REUSE PACKAGE', 960, ?, ?, ?, ?, ?)",
               {i.revenue, i.item, i.name, i.qty, i.amount});

    const struct { const char* id; const char* name; } kSpecimens[] = {
        {"WB", "WHOLE BLOOD (EDTA)"}, {"CB", "CAPILLARY BLOOD"}, {"SR", "SERUM"},
    };
    for (const auto& s : kSpecimens)
        c.exec("insert into Build_File..tbcoLabSpecimen (SpecimenID, Specimen) values (?, ?)", {s.id, s.name});
    // LB10 is listed twice, once for WB and once for CB, which makes it the exam with a choice of
    // specimen. The other three exams have SR alone.
    const struct { const char* exam; const char* specimen; } kExamSpecimens[] = {
        {"LB10", "WB"}, {"LB10", "CB"}, {"LB20", "SR"}, {"LB21", "SR"}, {"LB30", "SR"},
    };
    for (const auto& e : kExamSpecimens)
        c.exec("insert into Build_File..tbcoLabSpecimenExam (LabExamID, SpecimenID) values (?, ?)", {e.exam, e.specimen});
}

} // namespace hospitaldb

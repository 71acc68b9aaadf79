// The radiology sections' results: x-ray, ultrasound and CT reports of the
// unit's patients, each with the radiologist's interpretation in rich text as
// the radiology program stores it. Visit 240102B has none.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

// Stores two radiologists and then six results that refer to them by DoctorID. Each result carries
// its section, the stay it belongs to, the times of the exam and of the reading, a film count and
// the report text. Hospital number and IdNum must match stays stored by other seeders; 230801, for
// example, comes from seedSearchStays. The reports are literals written straight into the
// Interpretation column.
void seedRadiologyResultsDemo(db::Connection& c) {
    const struct { const char* id; const char* last; const char* first; const char* middle; const char* specialty; } kDoctors[] = {
        {"RD001", "DELA PAZ", "ANTONIO", "QUIMPO", "Radiology"},
        {"RD002", "OCAMPO", "LOURDES", "SALAZAR", "Ultrasonology"},
    };
    for (const auto& d : kDoctors)
        c.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Specialty) "
               "values (?, ?, ?, ?, ?)",
               {d.id, d.last, d.first, d.middle, d.specialty});

    // The section is stored as RevenueID and cannot be worked out from the item code: the
    // ultrasounds are in UL, yet their item is XR002. In every row the reading is later than the
    // exam, by a day for UL24-00045. Both ultrasounds have a film count of 0. The two chest films
    // of 240101B share item and stay and differ by TransNum and date, and the later report
    // mentions the study of May 6, so the first film's date must stay as it is.
    const struct {
        const char* section; const char* trans; const char* hosp; const char* idnum; const char* item;
        // Adjacent literals join into one string, and a doubled backslash yields the single one
        // that starts an RTF control word. The space after a word such as \par ends it and is not
        // shown, so dropping it would run the word into the text that follows. In the report for
        // 245001, \'f1 is the ANSI code for ñ; it takes exactly two hex digits, so "se\'f1or"
        // reads as "señor". The last report is plain text without an RTF header, so a reader of
        // this column meets both forms.
        const char* exam; QDateTime taken; QDateTime read; const char* doctor; int films; const char* rtf;
    } kResults[] = {
        {"XR", "XR24-00112", "00012345", "240101B", "XR001", "CHEST X-RAY, PA VIEW", {{2024, 5, 6}, {9, 0}},
         {{2024, 5, 6}, {15, 30}}, "RD001", 1,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
         "{\\b CHEST PA:}\\par "
         "The heart is enlarged; cardiothoracic ratio 0.58. Both lung fields show prominent vascular markings "
         "with Kerley B lines at the bases. The costophrenic sulci are sharp.\\par\\par "
         "{\\b IMPRESSION:}\\par "
         "{\\b Cardiomegaly with pulmonary congestion.}\\par}"},
        {"XR", "XR24-00187", "00012345", "240101B", "XR001", "CHEST X-RAY, PA VIEW", {{2024, 5, 20}, {8, 40}},
         {{2024, 5, 20}, {14, 0}}, "RD001", 1,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
         "{\\b CHEST PA:}\\par "
         "Compared with the study of May 6: the vascular congestion has cleared after ultrafiltration. "
         "The heart remains enlarged.\\par\\par "
         "{\\b IMPRESSION:}\\par "
         "{\\b Cardiomegaly;} {\\i resolved pulmonary congestion.}\\par}"},
        {"UL", "UL24-00045", "00012345", "240101B", "XR002", "KUB ULTRASOUND", {{2024, 5, 6}, {10, 15}},
         {{2024, 5, 7}, {11, 0}}, "RD002", 0,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
         "{\\b KIDNEYS:}\\par "
         "Right kidney 8.1 x 3.9 cm, left kidney 7.8 x 3.6 cm, both with increased cortical echogenicity and "
         "poor corticomedullary differentiation. No stone, no hydronephrosis.\\par "
         "{\\b URINARY BLADDER:} underdistended.\\par\\par "
         "{\\b IMPRESSION:}\\par "
         "{\\b Bilateral renal parenchymal disease, chronic.}\\par}"},
        {"CT", "CT24-00009", "00012345", "240101B", "CT001", "CT SCAN OF THE HEAD, PLAIN", {{2024, 5, 8}, {13, 0}},
         {{2024, 5, 8}, {17, 45}}, "RD001", 2,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
         "{\\b CRANIAL CT, PLAIN:}\\par "
         "No intracranial hemorrhage, mass effect or midline shift. Small old lacunar infarct in the left "
         "basal ganglia. Ventricles and sulci are age-appropriate.\\par\\par "
         "{\\b IMPRESSION:}\\par "
         "{\\b Old left basal ganglia lacunar infarct; no acute process.}\\par}"},
        {"XR", "XR24-00098", "00012349", "245001", "XR001", "CHEST X-RAY, PA VIEW", {{2024, 5, 3}, {15, 10}},
         {{2024, 5, 3}, {18, 0}}, "RD001", 1,
         "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 "
         "{\\b CHEST AP (portable):}\\par "
         "Bilateral perihilar haziness in a bat-wing pattern; blunted right costophrenic sulcus.\\par\\par "
         "{\\b IMPRESSION:}\\par "
         "{\\b Pulmonary edema with right pleural effusion} (se\\'f1or Ramos' bedside study).\\par}"},
        {"UL", "UL23-00311", "00012350", "230801", "XR002", "KUB ULTRASOUND", {{2023, 8, 2}, {9, 30}},
         {{2023, 8, 2}, {16, 0}}, "RD002", 0,
         "Small echogenic kidneys in keeping with chronic kidney disease. No obstruction."},
    };
    // The interpretation is turned into a QString before binding. The literals themselves are pure
    // ASCII, since the one accented letter is written as an RTF escape. UserID is the same for all
    // results and is not the radiologist, who is stored in RadiologistID.
    for (const auto& r : kResults)
        c.exec("insert into Radiology..tbRadioResult (RevenueID, TransNum, HospNum, IdNum, ItemID, ExamName, TransDate, "
               "ResultDate, RadiologistID, FilmCount, Interpretation, UserID) "
               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'RAD01')",
               {r.section, r.trans, r.hosp, r.idnum, r.item, r.exam, r.taken, r.read, r.doctor, r.films,
                QString::fromUtf8(r.rtf)});
}

} // namespace hospitaldb

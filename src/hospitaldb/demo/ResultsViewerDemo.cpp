// The results that the departments released for the maintenance patient of visit
// 240101B: twelve monthly laboratory panels (chemistry and hematology on the same
// morning, a potassium repeated once in the afternoon), one heart-station result of
// each form, a rehabilitation, a nuclear and a pulmonary result. Visit 240102B has none.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>

namespace hospitaldb {

namespace {

// The limits are held twice: normal is the text stored for the range, while low and high are the
// numbers that decide the flag, so edit them together. base is the value of the first month and
// step the change per month.
struct Test {
    const char* id; const char* name; const char* unit; const char* normal; double low, high; double base, step;
};

// Chemistry: a renal panel; hematology: a blood count. base + step * month, kept to one decimal.
const Test kChemistry[] = {
    {"LT001", "CREATININE", "mg/dL", "0.6 - 1.2", 0.6, 1.2, 8.4, 0.15},
    {"LT002", "BLOOD UREA NITROGEN", "mg/dL", "7 - 20", 7, 20, 58, 1.5},
    {"LT003", "POTASSIUM", "mmol/L", "3.5 - 5.1", 3.5, 5.1, 4.6, 0.08},
    {"LT004", "SODIUM", "mmol/L", "135 - 145", 135, 145, 137, 0.2},
    {"LT005", "CALCIUM", "mg/dL", "8.6 - 10.2", 8.6, 10.2, 8.3, 0.05},
    {"LT006", "PHOSPHORUS", "mg/dL", "2.5 - 4.5", 2.5, 4.5, 5.6, 0.1},
    {"LT007", "ALBUMIN", "g/dL", "3.5 - 5.0", 3.5, 5.0, 3.4, 0.02},
    {"LT008", "URIC ACID", "mg/dL", "3.4 - 7.0", 3.4, 7.0, 7.8, -0.05},
    {"LT009", "FASTING BLOOD SUGAR", "mg/dL", "70 - 100", 70, 100, 128, -1.0},
    {"LT010", "CHLORIDE", "mmol/L", "98 - 107", 98, 107, 101, 0.1},
};
// Over the twelve months hemoglobin, hematocrit and red cells stay under their low limit and are
// flagged L, while white cells and platelets stay in range. Hemoglobin, for example, climbs from
// 9.1 to 10.42, stored as 10.4, against a limit of 13.5.
const Test kHematology[] = {
    {"LT021", "HEMOGLOBIN", "g/dL", "13.5 - 17.5", 13.5, 17.5, 9.1, 0.12},
    {"LT022", "HEMATOCRIT", "%", "41 - 53", 41, 53, 27.5, 0.4},
    {"LT023", "WHITE BLOOD CELLS", "x10^9/L", "4.5 - 11.0", 4.5, 11.0, 7.2, 0.05},
    {"LT024", "PLATELET COUNT", "x10^9/L", "150 - 400", 150, 400, 210, 2},
    {"LT025", "RED BLOOD CELLS", "x10^12/L", "4.5 - 5.9", 4.5, 5.9, 3.2, 0.04},
};

// Stores one result line of an exam. The request number and exam code must be those given to
// addRequest, as they are what links the line to its request.
void addTest(db::Connection& c, const QString& request, const char* exam, const Test& t, int line, double value) {
    // Rounded before the flag is worked out, so that the flag agrees with the stored figure.
    // Potassium in month 6 is 4.6 + 0.08 * 6 = 5.08, kept as 5.1, which equals the high limit and
    // gets no flag; month 7 gives 5.16, kept as 5.2 and flagged H.
    value = qRound(value * 10) / 10.0;
    // The limits themselves count as normal; a value in range stores an empty flag.
    const QString flag = value > t.high ? QStringLiteral("H") : value < t.low ? QStringLiteral("L") : QString();
    // The result goes in twice, as text with one decimal and as a number, so 137 is stored as
    // "137.0" and 137.
    c.exec("insert into Laboratory..tbLabResultTest (RequestNum, LabExamID, TestID, TestName, LineNo, Result, ResultValue, "
           "Unit, NormalValue, NormalLow, NormalHigh, ResultFlag) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
           {request, exam, t.id, t.name, line, QString::number(value, 'f', 1), value, t.unit, t.normal, t.low, t.high,
            flag});
}

// Writes the request and its single exam row, both for visit 240101B. The test lines are left to
// the caller, which adds them with addTest under the same request number and exam code.
void addRequest(db::Connection& c, const QString& request, const QString& reference, const QDateTime& taken,
                const QDateTime& released, const char* exam, const char* examName, const char* section) {
    c.exec("insert into Laboratory..tbLabResultRequest (RequestNum, Reference, HospNum, IdNum, RequestDate, ResultDate, "
           "PathologistID, UserID) values (?, ?, '00012345', '240101B', ?, ?, 'PA001', 'LAB01')",
           {request, reference, taken, released});
    c.exec("insert into Laboratory..tbLabResultExam (RequestNum, LabExamID, LabExam, SectionName) values (?, ?, ?, ?)",
           {request, exam, examName, section});
}

// Each month gets two requests taken at 06:30, a chemistry panel and a blood count, with their own
// numbers and release times. The repeated potassium follows after the loop as a request of its
// own.
void seedLaboratory(db::Connection& c) {
    for (int month = 0; month < 12; ++month) {
        // Counted from the fixed start each time, so the panels run from 6 June 2023 to 6 May
        // 2024.
        const QDate day = QDate(2023, 6, 6).addMonths(month);
        const QDateTime taken(day, QTime(6, 30));
        // The month's running number padded to two digits, 01 to 12, which keeps the request and
        // reference numbers equally long.
        const QString suffix = QStringLiteral("%1").arg(month + 1, 2, 10, QLatin1Char('0'));
        // The digit before the suffix keeps the two series apart: the first month has LB23-101 for
        // chemistry and LB23-201 for the blood count. The prefix stays LB23 for the months that
        // fall in 2024 as well.
        const QString chem = QStringLiteral("LB23-1%1").arg(suffix);
        addRequest(c, chem, QStringLiteral("CS77%1").arg(suffix), taken, QDateTime(day, QTime(10, 15)), "LB50",
                   "RENAL FUNCTION PANEL", "BLOOD CHEMISTRY");
        int line = 1;
        // Line numbers follow the table order from 1. Fasting blood sugar shows a falling series:
        // 128 in the first month and 128 - 11 = 117 in the last, still above 100 and so flagged H.
        for (const Test& t : kChemistry)
            addTest(c, chem, "LB50", t, line++, t.base + t.step * month);
        const QString cbc = QStringLiteral("LB23-2%1").arg(suffix);
        addRequest(c, cbc, QStringLiteral("CS78%1").arg(suffix), taken, QDateTime(day, QTime(9, 40)), "LB10",
                   "COMPLETE BLOOD COUNT", "HEMATOLOGY");
        // Restarted because the blood count is a separate request with its own lines.
        line = 1;
        for (const Test& t : kHematology)
            addTest(c, cbc, "LB10", t, line++, t.base + t.step * month);
    }
    // A high potassium in March was checked again that afternoon.
    const QDate march(2024, 3, 6);
    // March 2024 is month 9 of the loop, whose morning potassium is 4.6 + 0.08 * 9 = 5.32, stored
    // as 5.3 and flagged H. The same day therefore holds two potassium results, told apart by
    // request number and time.
    addRequest(c, QStringLiteral("LB24-0399"), QStringLiteral("CS7999"), QDateTime(march, QTime(14, 0)),
               QDateTime(march, QTime(15, 30)), "LB30", "SERUM POTASSIUM", "BLOOD CHEMISTRY");
    // Index 2 is potassium by its place in kChemistry, so reordering that table would put 5.9
    // under another test. Using the same entry gives the repeat the same test code, LT003, as the
    // monthly results.
    addTest(c, QStringLiteral("LB24-0399"), "LB30", kChemistry[2], 1, 5.9);
}

// The doctor added first is the cardiologist named on each of the four results. HS001 is also the
// item code of the echocardiography, but the two stand in different columns and are not related.
void seedHeartStation(db::Connection& c) {
    c.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Specialty) "
           "values ('HS001', 'MAGSAYSAY', 'RAFAEL', 'CORTEZ', 'Cardiology')");
    const struct {
        const char* request; const char* item; const char* exam; QDate day; const char* form; const char* impression;
    } kResults[] = {
        {"HS24-0031", "HS001", "2D ECHOCARDIOGRAPHY", {2024, 5, 6}, "A",
         "Concentric left ventricular hypertrophy with preserved systolic function; grade I diastolic dysfunction."},
        {"HS24-0032", "HS002", "VENOUS DUPLEX SCAN, LOWER EXTREMITIES", {2024, 5, 7}, "B",
         "No deep venous thrombosis of either lower extremity."},
        {"HS24-0033", "HS003", "CAROTID AND VERTEBRAL DUPLEX (CEREBRO)", {2024, 5, 8}, "C",
         "Minimal intimal thickening of both common carotid arteries; no hemodynamically significant stenosis."},
        {"HS24-0034", "HS004", "12-LEAD ECG", {2024, 5, 6}, "D",
         "Sinus rhythm; left ventricular hypertrophy by voltage criteria; peaked T waves."},
    };
    // Each exam is dated 09:00 and its result 13:30 on the same day.
    for (const auto& r : kResults)
        c.exec("insert into HeartStation..tbHSResult (RequestNum, HospNum, IdNum, ItemID, ExamName, TransDate, ResultDate, "
               "Form, AttendingDoctorID, CardiologistID, Impression) values (?, '00012345', '240101B', ?, ?, ?, ?, ?, "
               "'D0101', 'HS001', ?)",
               {r.request, r.item, r.exam, QDateTime(r.day, QTime(9, 0)), QDateTime(r.day, QTime(13, 30)), r.form,
                r.impression});
    // Findings of one request must stand next to each other and in reading order, since the loop
    // below numbers them by position.
    const struct { const char* request; const char* label; const char* finding; } kFindings[] = {
        {"HS24-0031", "Aortic root", "3.1 cm"}, {"HS24-0031", "Left atrium", "4.2 cm"},
        {"HS24-0031", "Interventricular septum", "1.4 cm"}, {"HS24-0031", "Posterior wall", "1.3 cm"},
        {"HS24-0031", "Ejection fraction", "62 % (Teichholz)"},
        {"HS24-0031", "Valves", "Mitral annular calcification; trace mitral regurgitation."},
        {"HS24-0032", "Right leg", "Common femoral to popliteal veins compressible, with phasic flow."},
        {"HS24-0032", "Left leg", "Common femoral to popliteal veins compressible, with phasic flow."},
        {"HS24-0033", "Right carotid", "Intima-media 1.0 mm; peak systolic velocity 78 cm/s."},
        {"HS24-0033", "Left carotid", "Intima-media 1.1 mm; peak systolic velocity 82 cm/s."},
        {"HS24-0033", "Vertebral arteries", "Antegrade flow on both sides."},
        {"HS24-0034", "Rhythm", "Sinus"}, {"HS24-0034", "Rate", "78 / min"}, {"HS24-0034", "Axis", "-10 degrees"},
        {"HS24-0034", "PR interval", "0.16 s"}, {"HS24-0034", "QRS", "0.09 s"}, {"HS24-0034", "QT interval", "0.40 s"},
        {"HS24-0034", "T waves", "Tall and peaked in V2 to V4"},
    };
    QString previous;
    int line = 0;
    for (const auto& f : kFindings) {
        line = previous == QLatin1String(f.request) ? line + 1 : 1;
        previous = QLatin1String(f.request);
        c.exec("insert into HeartStation..tbHSResultFinding (RequestNum, LineNo, Label, Finding) values (?, ?, ?, ?)",
               {f.request, line, f.label, f.finding});
    }
}

// The therapy result has a table of its own with evaluation and endorsement fields, while the
// nuclear and pulmonary results share tbClinicalResult and are told apart by the department code.
void seedOtherDepartments(db::Connection& c) {
    c.exec("insert into Clinical_Area..tbPTResult (RefNum, RequestNum, HospNum, IdNum, ExamName, ResultDate, Result, "
           "InitialEvaluation, Endorsement) values ('PT24-0012', 'RQ24-5521', '00012345', '240101B', "
           "'PHYSICAL THERAPY EVALUATION', ?, 'Tolerated 20 minutes of lower-limb strengthening; no desaturation.', "
           "'Generalised weakness; manual muscle test 4/5 on both legs; walks with a cane.', "
           "'Home exercise program on non-dialysis days; review in four weeks.')",
           {QDateTime(QDate(2024, 5, 9), QTime(11, 0))});
    // NM001 here and PU001 below are the doctors that the two shared-table results refer to.
    c.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Specialty) "
           "values ('NM001', 'ESGUERRA', 'CARMELA', 'IBARRA', 'Nuclear Medicine')");
    c.exec("insert into Build_File..tbCoDoctor (DoctorID, LastName, FirstName, MiddleName, Specialty) "
           "values ('PU001', 'LACSON', 'GREGORIO', 'MANALO', 'Pulmonology')");
    const struct { const char* dept; const char* trans; const char* exam; QDate day; const char* doctor; const char* text; } kResults[] = {
        {"NU", "NU24-0007", "PARATHYROID SCAN (SESTAMIBI)", {2024, 5, 10}, "NM001",
         "Persistent uptake at the lower pole of the left thyroid lobe on delayed images, consistent with a "
         "parathyroid adenoma or hyperplastic gland."},
        {"PU", "PU24-0015", "PULMONARY FUNCTION TEST", {2024, 5, 10}, "PU001",
         "Mild restrictive ventilatory defect (FVC 74 % of predicted); no obstruction; no response to bronchodilator."},
    };
    // Visit and hospital number are fixed in the statement, so an entry added to the list lands on
    // the same patient. The exam is dated 08:00 and the result 15:00.
    for (const auto& r : kResults)
        c.exec("insert into Clinical_Area..tbClinicalResult (Department, TransNum, HospNum, IdNum, ExamName, TransDate, "
               "ResultDate, DoctorID, Interpretation) values (?, ?, '00012345', '240101B', ?, ?, ?, ?, ?)",
               {r.dept, r.trans, r.exam, QDateTime(r.day, QTime(8, 0)), QDateTime(r.day, QTime(15, 0)), r.doctor, r.text});
}

} // namespace

// The three parts do not use each other's rows; the doctor file is the one table that two of them
// add to, under different codes.
void seedResultsViewerDemo(db::Connection& c) {
    seedLaboratory(c);
    seedHeartStation(c);
    seedOtherDepartments(c);
}

} // namespace hospitaldb

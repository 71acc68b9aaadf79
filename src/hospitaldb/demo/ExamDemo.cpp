// The diagnostic departments' exam catalogues with their rates by price class,
// the departments the assessment offers for them, and the common exams of the
// request lists.
#include "Demo.h"

#include "platform/db/Connection.h"

namespace hospitaldb {

namespace {

struct Exam {
    const char* table;
    const char* keyColumn;
    const char* nameColumn;
    const char* code;
    const char* name;
    double rateA;
    const char* common;
};

// Each class above "A" costs a little more; "G", the assessment rate, a little less.
void insertExam(db::Connection& c, const Exam& e) {
    const double step = e.rateA / 10.0;
    c.exec(QStringLiteral("insert into Build_File..%1 (%2, %3, RateA, RateB, RateC, RateD, RateE, RateF, RateG, RateH, "
                          "RateI, RateJ, Status, Common) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'A', ?)")
               .arg(QLatin1String(e.table), QLatin1String(e.keyColumn), QLatin1String(e.nameColumn)),
           {e.code, e.name, e.rateA, e.rateA + step, e.rateA + 2 * step, e.rateA + 3 * step, e.rateA + 4 * step,
            e.rateA + 5 * step, e.rateA - step, e.rateA + 6 * step, e.rateA + 7 * step, e.rateA + 8 * step, e.common});
}

} // namespace

void seedExamDemo(db::Connection& c) {
    const struct { const char* id; const char* name; } kDepartments[] = {
        {"US", "ULTRASOUND"}, {"CT", "CT SCAN"},          {"PT", "PHYSICAL THERAPY"},
        {"AU", "AUDIOMETRY"}, {"HS", "HEART STATION"},    {"NU", "NUCLEAR MEDICINE"},
    };
    // Assessed at the cashier only: not among the departments the unit posts charges to.
    for (const auto& d : kDepartments)
        c.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
               "values (?, ?, 'N', '', '')",
               {d.id, d.name});

    // The laboratory's exams are already listed; they get their rates here.
    const struct { const char* code; double rateA; const char* common; } kLab[] = {
        {"LB10", 350, "Y"}, {"LB20", 250, "Y"}, {"LB21", 250, "Y"}, {"LB30", 300, "Y"}, {"LB40", 450, "N"},
    };
    for (const auto& l : kLab) {
        const double step = l.rateA / 10.0;
        c.exec("update Build_File..tbcoLabExam set RateA = ?, RateB = ?, RateC = ?, RateD = ?, RateE = ?, RateF = ?, "
               "RateG = ?, RateH = ?, RateI = ?, RateJ = ?, Status = 'A', Common = ? where LabExamID = ?",
               {l.rateA, l.rateA + step, l.rateA + 2 * step, l.rateA + 3 * step, l.rateA + 4 * step,
                l.rateA + 5 * step, l.rateA - step, l.rateA + 6 * step, l.rateA + 7 * step, l.rateA + 8 * step,
                l.common, l.code});
    }
    // A laboratory exam whose price the cashier types.
    c.exec("insert into Build_File..tbcoLabExam (LabExamID, LabExam, LabSectionID, RateA, RateG, Status, Common) "
           "values ('LB90', 'SEND-OUT TEST', 'SER', 0, 0, 'A', 'N')");

    const Exam kExams[] = {
        {"tbcoXrayExam", "XrayExamID", "XrayExam", "2001", "CHEST X-RAY, PA VIEW", 450, "Y"},
        {"tbcoXrayExam", "XrayExamID", "XrayExam", "2002", "CHEST X-RAY, PA AND LATERAL", 650, "Y"},
        {"tbcoXrayExam", "XrayExamID", "XrayExam", "2003", "KUB PLAIN FILM", 500, "N"},
        {"tbcoUltraExam", "UltraExamID", "UltraExam", "3001", "KUB ULTRASOUND", 1200, "Y"},
        {"tbcoUltraExam", "UltraExamID", "UltraExam", "3002", "DOPPLER OF AV FISTULA", 2500, "Y"},
        {"tbcoCTExam", "CTExamID", "CTExam", "4001", "CT SCAN OF THE ABDOMEN, PLAIN", 6500, "N"},
        {"tbcoPTExam", "PTExamID", "PTExam", "5001", "PHYSICAL THERAPY SESSION", 600, "N"},
        {"tbcoRTSExam", "RTSExamID", "RTSExam", "6001", "NEBULIZATION", 350, "N"},
        {"tbcoRTSExam", "RTSExamID", "RTSExam", "6002", "SPIROMETRY", 900, "N"},
        {"tbcoAudioExam", "AudioExamID", "AudioExam", "7001", "PURE TONE AUDIOMETRY", 800, "N"},
        {"tbcoHSExam", "HSExamID", "HSExam", "8001", "12-LEAD ECG", 400, "N"},
        {"tbcoHSExam", "HSExamID", "HSExam", "8002", "2D ECHOCARDIOGRAPHY", 3500, "N"},
        {"tbcoNuclearExam", "NuclearExamID", "NuclearExam", "9001", "RENAL SCAN (DTPA)", 7500, "N"},
    };
    for (const auto& e : kExams)
        insertExam(c, e);
}

} // namespace hospitaldb

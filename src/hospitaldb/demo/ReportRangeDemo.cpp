// What the report range window's reports read of the demo unit: today's
// registrations (the census), a month of log-book lines, the cashier's
// assessments, paid and unpaid, and the patients' certificate notes. Dates run
// back from the seeding day, so that the window's default range shows rows.
#include "Demo.h"

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QVariant>

namespace hospitaldb {

namespace {

// Builds a month of activity relative to one date, so that every timestamp is a day offset plus a
// clock time put together by dayAt. The seeders share no variables but agree on literal stay
// numbers and on slip numbers: the log book and the charge lines each count from 7001 in the same
// loop order, and the stock card and two later charge lines name slips from that count. A change
// to the loop range, the step or the order of stays in one place must be carried to the others.
// seedReportRangeDemo fixes the date and runs the seeders in turn.
QDateTime dayAt(const QDate& day, int hour, int minute) { return QDateTime(day, QTime(hour, minute)); }

// Today's visits and one admission, registered by the unit; three carry a
// PhilHealth number. All are discharged by the afternoon, registration and
// stay alike, so the unit's patient list stays as the other seeders make it.
void seedTodaysRegistrations(db::Connection& c, const QDate& today) {
    // The hour sets the admission time at a quarter past, so 269001B starts at 07:15. The third
    // visit has an empty PhilHealth number, which gives the census a row without one.
    const struct { const char* idnum; const char* hosp; const char* hemo; const char* doctor; int hour; const char* phic; } kVisits[] = {
        {"269001B", "00012345", "9001", "D0101", 7, "PH-01-234567890"},
        {"269002B", "00012346", "9002", "D0102", 8, "PH-01-234567891"},
        {"269003B", "00012347", "9003", "D0101", 10, ""},
    };
    // Each visit becomes two rows, one for the stay and one for the registration, joined by the
    // same IdNum and HemoNum. Both get the same admission time and the 14:00 discharge; setting
    // only one of them would leave the other open.
    for (const auto& v : kVisits) {
        c.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, UserID, isHemodialysis, "
               "DoctorID1, OPDStatus, PatientType, HemoNum, Age) values (?, ?, '', ?, ?, '1001', 1, ?, 'H', 'O', ?, '')",
               {v.idnum, v.hosp, dayAt(today, v.hour, 15), dayAt(today, 14, 0), v.doctor, v.hemo});
        c.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, AccountType, PatientType, "
               "UserID, DoctorID, Diagnosis, isHemoRegister, OpdStatus, PHICID, DcrDate) "
               "values (?, ?, ?, ?, '', 'C', 'O', '1001', ?, 'End-stage renal disease.', 'Y', '', ?, ?)",
               {v.hemo, v.hosp, v.idnum, dayAt(today, v.hour, 15), v.doctor, v.phic, dayAt(today, 14, 0)});
    }
    // The admission itself began two days earlier at 16:40, while its registration below is dated
    // today at 09:30, so it counts among today's registrations by the second date and not by the
    // first.
    c.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AccountNum, AdmDate, DcrDate, RoomID, AttendingDr1, "
           "RecordStatus, UserID, isHemoDialysis) values ('269501', '00012348', 'HMO-002', ?, ?, '202-S', 'D0103', '', "
           "'1001', 1)",
           {dayAt(today.addDays(-2), 16, 40), dayAt(today, 14, 0)});
    // The account type is H here because the stay has a company account, HMO-002; the visits above
    // have an empty account and C.
    c.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, AccountType, PatientType, "
           "UserID, DoctorID, Diagnosis, isHemoRegister, OpdStatus, PHICID, DcrDate) "
           "values ('9004', '00012348', '269501', ?, 'HMO-002', 'H', 'I', '1001', 'D0103', "
           "'Lupus nephritis; fluid overload.', 'Y', '', 'PH-01-234567893', ?)",
           {dayAt(today, 9, 30), dayAt(today, 14, 0)});
}

// Supply and medicine lines of the log book over the past month, as the
// charge posting writes them for stock items, and a request line.
void seedLogbook(db::Connection& c, const QDate& today) {
    // The order matters: the position sets both the hour and the slip number, and seedRangeCharges
    // lists the same three stays first in the same order.
    const struct { const char* hosp; const char* idnum; const char* room; const char* doctor; const char* type; } kStays[] = {
        {"00012345", "269001B", "OPD", "D0101", "O"},
        {"00012346", "269002B", "OPD", "D0102", "O"},
        {"00012348", "269501", "202-S", "D0103", "I"},
    };
    // The amounts equal the outpatient selling prices of these items in ReportsDemo.cpp, and the
    // inpatient stay is given the same ones.
    const struct { const char* item; const char* revenue; const char* description; double amount; } kItems[] = {
        {"21001", "CS", "DIALYZER, HIGH FLUX 1.6 SQ M", 1350},
        {"21002", "CS", "BLOODLINE SET, ARTERIAL AND VENOUS", 520},
        {"20001", "PH", "HEPARIN SODIUM 5,000 IU/ML, 5 ML VIAL", 350},
    };
    // Must start at the same number as the counter in seedRangeCharges. Eight dates times three
    // stays use 7001 to 7024.
    int slip = 7001;
    // Gives the offsets 28, 24, 20, 16, 12, 8, 4 and 0, so the last pass is today. Lines of
    // earlier days get record status R and today's get an empty one.
    for (int day = 28; day >= 0; day -= 4) {
        const QDate d = today.addDays(-day);
        for (size_t s = 0; s < std::size(kStays); ++s) {
            const auto& stay = kStays[s];
            // One slip covers all items of a stay on a day. Its number is 7001 + 3 * pass + s,
            // with passes counted from 0: today is pass 7, so the first stay has C7022K and the
            // second C7023K, the slips seedStockCard uses.
            const QString ref = QStringLiteral("C%1K").arg(slip++);
            for (const auto& i : kItems)
                c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, DoctorID, "
                       "RecordStatus, ItemID, RevenueID, Description, Quantity, Amount, Status, ChargeType, PatientType, UserID, "
                       "StationID) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 'X', 'D', ?, '1001', 'HD')",
                       {stay.hosp, stay.idnum, ref, dayAt(d, 8 + int(s), 10), stay.room, stay.doctor, day > 0 ? "R" : "",
                        i.item, i.revenue, i.description, i.amount, stay.type});
        }
    }
    // The request line differs from the posted ones: it sets neither Status nor ChargeType,
    // carries a dosage and remarks, and has the same number, HD17, as both RefNum and RequestNum.
    c.exec("insert into Hemodialysis..tbhemodialysisLogbook (HospNum, IdNum, RefNum, TransDate, RoomID, DoctorID, RecordStatus, "
           "ItemID, RevenueID, Description, Quantity, Amount, Dosage, PatientType, UserID, Remarks, StationID, StatFlag, "
           "FlagValue, RequestNum) values ('00012347', '269003B', 'HD17', ?, 'OPD', 'D0101', '', '20002', 'PH', "
           "'EPOETIN ALFA 4,000 IU PREFILLED SYRINGE', 1, 1550, '4,000 IU after the session', 'O', '1001', "
           "'Give after dialysis', 'HD', 'Y', '0', 'HD17')",
           {dayAt(today, 10, 45)});
}

// Assessments of cash patients: two paid at the cashier, two not yet.
void seedAssessments(db::Connection& c, const QDate& today) {
    // An assessment may have several lines under one RefNum: KS503 has a session and a dialyzer,
    // 3500 + 1350 = 4850 in all.
    const struct {
        const char* ref; const char* name; const char* hosp; const char* idnum; const char* item; const char* revenue;
        double qty; double amount; QDateTime when; const char* remarks; bool paid;
    } kLines[] = {
        {"KS501", "NAVARRO, JOSE P.", "00012347", "269003B", "HD001", "HD", 1, 3500, dayAt(today.addDays(-3), 9, 5), "", true},
        {"KS502", "DELOS REYES, MARIO C.", "00012345", "269001B", "LB20", "LB", 1, 250, dayAt(today.addDays(-1), 13, 20),
         "Pay before the next session", true},
        {"KS503", "NAVARRO, JOSE P.", "00012347", "269003B", "HD001", "HD", 1, 3500, dayAt(today, 7, 50), "Walk-in", false},
        {"KS503", "NAVARRO, JOSE P.", "00012347", "269003B", "21001", "CS", 1, 1350, dayAt(today, 7, 50), "Walk-in", false},
        {"KS504", "BAUTISTA, ELENA S.", "00012346", "269002B", "LB10", "LB", 1, 350, dayAt(today, 11, 0), "", false},
    };
    for (const auto& l : kLines)
        c.exec("insert into Billing..tbCashAssessment (RefNum, PatientName, ItemID, RevenueID, Quantity, Amount, SlipType, "
               "UserID, IdNum, HospNum, DoctorID, DoctorName, SpecimenID, PackageCode, Remarks, TransDate) "
               "values (?, ?, ?, ?, ?, ?, 'KS', '1001', ?, ?, 'D0101', 'SANTOS, MIGUEL', '', '', ?, ?)",
               {l.ref, l.name, l.item, l.revenue, l.qty, l.amount, l.idnum, l.hosp, l.remarks, l.when});
    // In these rows, payment is a tbCashCommunication entry with the assessment's RefNum and
    // amount, dated 25 minutes after it. KS503 and KS504 have no entry and so stay unpaid. An
    // amount changed in kLines for KS501 or KS502 must be changed here as well.
    c.exec("insert into Billing..tbCashCommunication (RefNum, IdNum, HospNum, Amount, TransDate, Status) "
           "values ('KS501', '269003B', '00012347', 3500, ?, ''), ('KS502', '269001B', '00012345', 250, ?, '')",
           {dayAt(today.addDays(-3), 9, 30), dayAt(today.addDays(-1), 13, 45)});
}

// A month of the unit's charge lines: a session, a laboratory test now and
// then, the doctors' fees ("MD") and two lines cancelled. The charge slips match
// the log book's stock lines of the same day.
void seedRangeCharges(db::Connection& c, const QDate& today) {
    // The doctors' fees need a revenue code of their own. It is marked N for KidneyActive, whereas
    // the codes in ReportsDemo.cpp are all Y.
    c.exec("insert into Build_File..tbCoRevenueCode (RevenueID, ItemName, KidneyActive, LocationID, StockCardRevenueID) "
           "values ('MD', 'PROFESSIONAL FEES', 'N', '', '')");
    // The first three entries must stay in the order of the log book's stays, or the slip numbers
    // would go to the wrong patients. The fourth, with patient type C, is left out of the loop and
    // used by index after it.
    const struct { const char* hosp; const char* idnum; const char* room; const char* type; const char* doctor; const char* doctorName; } kStays[] = {
        {"00012345", "269001B", "OPD", "O", "D0101", "DR. MIGUEL SANTOS"},
        {"00012346", "269002B", "OPD", "O", "D0102", "DR. CLARISSA VILLANUEVA"},
        {"00012348", "269501", "202-S", "I", "D0103", "DR. ROBERTO TAN"},
        {"00012347", "269003B", "OPD", "C", "D0101", "DR. MIGUEL SANTOS"},
    };
    // The stay parameter is auto because the struct of kStays has no name to write here. The two
    // short codes are the charge status and then the charge type: X with D for a charge, X with P
    // for a doctor's fee, C with C for a cancellation.
    const auto line = [&c](const auto& stay, const QDateTime& when, const QString& slip, const char* revenue, const QString& item,
                           const QString& description, double amount, const char* status, const char* type,
                           const QString& reason) {
        // The quantity follows from the sign of the amount: -350 is written with quantity -1, 3500
        // with 1. Callers therefore pass a negative amount to cancel and never a quantity.
        c.exec("insert into Hemodialysis..tbKidneyCharges (HospNum, IdNum, ItemID, Amount, Quantity, TransDate, RevenueID, "
               "Status, UserID, Description, PatientType, ChargeType, RoomID, RequestDoctorID, RefNum, RequestDoctorName, "
               "CancelReason) values (?, ?, ?, ?, ?, ?, ?, ?, '1001', ?, ?, ?, ?, ?, ?, ?, ?)",
               {stay.hosp, stay.idnum, item, amount, amount < 0 ? -1 : 1, when, revenue, status, description, stay.type,
                type, stay.room, stay.doctor, slip, stay.doctorName, reason});
    };
    int slip = 7001;
    for (int day = 28; day >= 0; day -= 4) {
        const QDate d = today.addDays(-day);
        // Stops at 3 to leave out the cash patient. A fourth pass would use up a slip number per
        // day and break the match with the log book.
        for (size_t i = 0; i < 3; ++i) {
            const auto& stay = kStays[i];
            const QString ref = QStringLiteral("C%1K").arg(slip++);
            const QDateTime when = dayAt(d, 8 + int(i), 10);
            line(stay, when, ref, "HD", QStringLiteral("HD001"), QStringLiteral("HEMODIALYSIS SESSION (4 HOURS)"), 3500, "X",
                 "D", QString());
            // A fee has no item of its own, so the doctor's code stands as the item and the
            // doctor's name as the description.
            line(stay, when, ref, "MD", QString::fromLatin1(stay.doctor), QString::fromLatin1(stay.doctorName), 1500, "X", "P",
                 QString());
            // True for the offsets 24, 16, 8 and 0, so every second date has a laboratory test,
            // ten minutes after the session on the same slip.
            if (day % 8 == 0)
                line(stay, when.addSecs(600), ref, "LB", QStringLiteral("LB20"), QStringLiteral("CREATININE"), 250, "X", "D",
                     QString());
        }
    }
    // The cash patient's session today, a laboratory test posted twice and cancelled.
    const auto& cash = kStays[3];
    // The loop has used 24 numbers, so slip is now 7025 and C7025K follows the last log-book slip.
    // The lines below all share it, so the counter need not move on.
    const QString ref = QStringLiteral("C%1K").arg(slip);
    line(cash, dayAt(today, 10, 30), ref, "HD", QStringLiteral("HD001"), QStringLiteral("HEMODIALYSIS SESSION (4 HOURS)"), 3500, "X",
         "D", QString());
    line(cash, dayAt(today, 10, 35), ref, "LB", QStringLiteral("LB10"), QStringLiteral("COMPLETE BLOOD COUNT"), 350, "X", "D",
         QString());
    line(cash, dayAt(today, 10, 36), ref, "LB", QStringLiteral("LB10"), QStringLiteral("COMPLETE BLOOD COUNT"), 350, "X", "D",
         QString());
    // Takes back one of the two blood counts: 350 + 350 - 350 leaves 350, and with the session the
    // slip comes to 3850.
    line(cash, dayAt(today, 11, 5), ref, "LB", QStringLiteral("LB10"), QStringLiteral("COMPLETE BLOOD COUNT"), -350, "C", "C",
         QStringLiteral("Posted twice"));
    // C7019K is the slip of the first stay four days ago: that date is pass 6, and 7001 + 3 * 6 =
    // 7019. The number is written out, so it must be worked out again if the loop above changes.
    // The cancellation that follows brings the pair to 0.
    line(kStays[0], dayAt(today.addDays(-4), 8, 10), QStringLiteral("C7019K"), "HD", QStringLiteral("HD003"),
         QStringLiteral("DIALYZER REPROCESSING"), 450, "X", "D", QString());
    line(kStays[0], dayAt(today.addDays(-4), 13, 0), QStringLiteral("C7019K"), "HD", QStringLiteral("HD003"),
         QStringLiteral("DIALYZER REPROCESSING"), -450, "C", "C", QStringLiteral("Not done"));
}

// Today's issues to the stays, and a bloodline returned with a credit memo.
void seedStockCard(db::Connection& c, const QDate& today) {
    // The return is a row with negative quantity and amount on the slip of its issue, told apart
    // by its credit memo number. For 269002B the bloodline nets to 1 - 1 = 0 pieces and 520 - 520
    // = 0.
    const struct { const char* hosp; const char* idnum; const char* item; const char* kind; const char* slip; double qty; double amount; int hour; const char* memo; } kMoves[] = {
        {"00012345", "269001B", "21001", "CS", "C7022K", 1, 1350, 8, ""},
        {"00012345", "269001B", "21002", "CS", "C7022K", 1, 520, 8, ""},
        {"00012346", "269002B", "21002", "CS", "C7023K", 1, 520, 9, ""},
        {"00012346", "269002B", "21002", "CS", "C7023K", -1, -520, 12, "CM0301"},
        {"00012345", "269001B", "20001", "PH", "C7022K", 1, 350, 8, ""},
    };
    // Two columns are derived from each entry: PH gives location 20 and any other kind 21, and a
    // negative quantity gives transaction type R instead of I. The patient type is fixed at O, so
    // an inpatient stay added to kMoves would need a column for it.
    for (const auto& m : kMoves)
        c.exec("insert into Inventory..tbInvStockCard (HospNum, IdNum, ItemID, TransDate, RefNum, Quantity, QtyIssued, Amount, "
               "UserID, LocationID, InventoryType, StockCardRevenueID, TransType, PatientType, CreditMemoNum) "
               "values (?, ?, ?, ?, ?, ?, 0, ?, '1001', ?, ?, ?, ?, 'O', ?)",
               {m.hosp, m.idnum, m.item, dayAt(today, m.hour, 5), m.slip, m.qty, m.amount,
                QString::fromLatin1(m.kind) == QLatin1String("PH") ? "20" : "21", m.kind, m.kind, m.qty < 0 ? "R" : "I",
                m.memo});
}

// A month of dialysis sheets of one patient: the sessions of his certificate.
void seedSessions(db::Connection& c, const QDate& today) {
    // The offsets run 26, 24, 22 and so on down to 0. The test below drops 22, 16, 10 and 4, which
    // leaves ten sheets with gaps of two and four days in turn, the last one today.
    for (int day = 26; day >= 0; day -= 2) {
        if (day % 6 == 4)
            continue;   // three sessions a week
        // The request number is built from the offset, so it is distinct for each sheet but falls
        // as the dates advance: KS2026 is the oldest and KS2000 is today's.
        c.exec("insert into Hemodialysis..tbHemodialysisResultEntry (IdNum, RequestNum, HospNum, PatientType, DialysisNumber, "
               "MachineNumber, PreHDWt, PostHDWt, Dialyzer, UserID, TransDate) "
               "values ('269001B', ?, '00012345', 'O', '1001', 'M-03', '64.5', '62.4', 'FX80', '1001', ?)",
               {QStringLiteral("KS%1").arg(2000 + day), dayAt(today.addDays(-day), 11, 30)});
    }
}

// Certificate notes hang on the hospital number alone, with no stay or date, which is why this is
// the one seeder that does not take today.
void seedCertificates(db::Connection& c) {
    c.exec("insert into HemoDialysis..tbHemoCertificate (Hospnum, Remarks) values ('00012345', "
           "'Patient is on maintenance hemodialysis three times a week and is fit to travel between sessions.')");
    c.exec("insert into HemoDialysis..tbHemoCertificate (Hospnum, Remarks) values ('00012346', "
           "'For continued hemodialysis twice a week.')");
}

} // namespace

void seedReportRangeDemo(db::Connection& c) {
    // Read once and handed down, so that all seeders date their rows from the same day even if
    // midnight passes while they run.
    const QDate today = c.today();
    seedTodaysRegistrations(c, today);
    seedLogbook(c, today);
    seedAssessments(c, today);
    seedRangeCharges(c, today);
    seedStockCard(c, today);
    seedSessions(c, today);
    seedCertificates(c);
}

} // namespace hospitaldb

// One day of the unit posted through the program's own code (charge posting
// with every kind of line, a package, a cancellation, a return with its credit
// memo, a discharge and a late charge through the receivable mode, a second
// stay), then every window and paper that shows money read back: each must give
// the same figure to the centavo. The papers are read from their PDFs.
#include "ReportOutput.h"

#include "charging/ChargeTestData.h"

#include "assessment/AssessmentSave.h"
#include "assessment/frmAssessStatus.h"
#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "charging/frmCharge.h"
#include "charging/Receivable.h"
#include "ledger/ReceivableStay.h"
#include "patients/frmBalanceCheck.h"
#include "ledger/frmListReceivable.h"
#include "reports/ReportHelpers.h"
#include "requests/ReturnSend.h"
#include "requests/frmListPosted.h"

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/SessionDb.h"
#include "support/WidgetDriver.h"
#include "support/XlsxReader.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QRegularExpression>

#include <gtest/gtest.h>
#include "ReportFile.h"

using charging::ChargeLine;

using reporttest::reportFile;
namespace {

const QString kName = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
const QString kAddress = QStringLiteral("1200 Acacia Avenue, Riverside City");
// The demo is seeded on one day; the unit's day is well after everything it holds.
const QDate kSeeded(2026, 3, 10);
const QDate kDay(2026, 6, 15);
const QString kDayText = kDay.toString(QStringLiteral("MM/dd/yyyy"));


// A line as typed, taken from the shelf of `location` where it is a stock item.
ChargeLine line(const char* dept, const char* item, const char* qty, const char* price, const char* amount,
                const char* location = "") {
    ChargeLine l = chargetest::line(dept, item, qty, price, amount, "N");
    l.location = location;
    return l;
}

struct UnitDayTest : ::testing::Test {
    testsupport::SessionDb db;
    QTemporaryDir dir;

    UnitDayTest() {
        db->pinClock(QDateTime(kSeeded, QTime(15, 30)));
        chargetest::seedReceivableUnit(db);
        // Two visits of the unit's day, registered with nothing posted yet.
        const struct { const char* hosp; const char* idNum; const char* hemoNum; } kStays[] = {
            {"00012345", "262001B", "9901"}, {"00012346", "262002B", "9902"}};
        for (const auto& v : kStays) {
            db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum, Latecharges) "
                    "values (?, ?, ?, 'PERSONAL', 1)",
                    {v.idNum, v.hosp, at(7)});
            db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, PatientType, "
                    "UserID, DoctorID, isHemoRegister, OpdStatus) values (?, ?, ?, ?, 'PERSONAL', 'O', '1001', 'D0101', 'Y', '')",
                    {v.hemoNum, v.hosp, v.idNum, at(7)});
        }
    }

    static QDateTime at(int hour) { return QDateTime(kDay, QTime(hour, 0)); }
    void clock(int hour) { db->pinClock(at(hour)); }

    static charging::ChargeContext stay(const char* hospNum, const char* idNum, const char* name) {
        charging::ChargeContext c;
        c.hospNum = hospNum, c.idNum = idNum, c.patientName = name, c.roomId = "OPD", c.doctorId = "D0101";
        c.doctorName = "Dr. MIGUEL SANTOS", c.deptLabel = "HEMODIALYSIS", c.patientType = "O";
        return c;
    }
    static charging::ChargeContext stayA() { return stay("00012345", "262001B", "DELOS REYES, MARIO CRUZ"); }

    // Posts as the first nurse; the slip, or nothing with the refusal reported.
    static QString post(const charging::ChargeContext& c, const QList<ChargeLine>& lines) {
        try {
            return charging::post(c, lines, "1001").slip;
        } catch (const charging::Refused& r) {
            ADD_FAILURE() << r.refusal.text.toStdString();
            return {};
        }
    }

    // The lines as an entry grid holds them, and its grand total.
    static std::pair<QList<ChargeLine>, QString> entered(const QList<ChargeLine>& lines) {
        ui::FlexGrid grid;
        QLineEdit total;
        charging::ChargeEntryGrid entry(&grid, nullptr, &total, {});
        entry.setUp();
        charging::appendLines(grid, lines, entry.columns());
        entry.ComputeGrandTotal();
        return {entry.lines(), total.text()};
    }

    // The report's pages as text, one line per printed line.
    QString printed() {
        if (!session::state().CurrentReport) return {};
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        session::state().CurrentReport->render()->writePdf(file);
        return reporttest::lines(reporttest::pdfPages(file).join(QLatin1Char('\n'))).join(QLatin1Char('\n'));
    }

    // What a window's print shows, read while its viewer is up.
    QString printedBy(const std::function<void()>& print) {
        QString text;
        testsupport::whenModal([&](QWidget* viewer) {
            text = printed();
            viewer->close();
        });
        print();
        return text;
    }

    // A grid column's amounts added up, as a clerk adds the list.
    static double columnTotal(const ui::FlexGrid& grid, int col) {
        double total = 0;
        for (int r = grid.FixedRows(); r < grid.Rows(); ++r)
            total += grid.TextMatrix(r, col).remove(QLatin1Char(',')).toDouble();
        return total;
    }

    // A paper's own totals on the way to its last: every printed line of a slip's,
    // a department's, a doctor's or a day's total ("Total ..."), in order.
    static QStringList intermediateTotals(const QString& text) {
        QStringList out;
        for (const QString& l : text.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(QLatin1String("Total "))) out << l.simplified();
        return out;
    }

    // The amount at the end of the first printed line that starts with the label.
    static QString figure(const QString& text, const QString& label) {
        for (const QString& l : text.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(label)) return l.trimmed().section(QLatin1Char(' '), -1);
        return QStringLiteral("(no line \"%1\")").arg(label);
    }

    // The unit's day: every kind of line on the first stay's slip, its package, a
    // cancellation, a return posted by the pharmacy, the discharge, a late charge
    // through the receivable mode, and the second stay's slip.
    struct Day { QString slip1, slip2, slip3, slip4, memo; };
    Day postTheDay() {
        Day d;
        // 09:00 the first slip, every kind of line; the discount as the grid holds it.
        clock(9);
        const auto [slipLines, grandTotal] = entered({
            line("CS", "21001", "1", "1350", "1350", "21"), line("CS", "21002", "2", "520", "1040", "21"),
            line("PH", "20001", "1", "350", "350", "20"),   line("HD", "HD001", "1", "3500", "3500"),
            line("LB", "LB10", "1", "350", "350"),         line("XR", "XR001", "1", "450", "450"),
            line("PA", "PA001", "1", "900", "900"),         line("MD", "D0101", "1", "1500", "1500"),
            line("SM", "SM", "1", "-250", "-250"),
        });
        EXPECT_EQ(grandTotal, "9190.00");
        d.slip1 = post(stayA(), slipLines);
        // The package: one line at its own amount; its items are recorded as a breakdown.
        d.slip2 = post(stayA(), {line("HDPKG01", "PK01", "1", "6480", "6480")});
        EXPECT_FALSE(d.slip1.isEmpty());
        EXPECT_NE(d.slip1, d.slip2);
        EXPECT_GT(db.scalar("select count(*) from Inventory..tbInvStockCard where RefNum = ? and PackageID = 'PK01'", {d.slip2})
                      .toInt(), 0) << "the package's stock items were issued";

        // 10:00 the X-ray is cancelled; 11:00 one bloodline comes back and the pharmacy posts the memo.
        clock(10);
        const charging::ListedCharge xray = chargetest::listedLine(stayA(), d.slip1, "XR001");
        try {
            charging::cancel(stayA(), xray, "1001", "WRONG EXAM");
        } catch (const charging::Refused& r) {
            ADD_FAILURE() << r.refusal.text.toStdString();
        }
        clock(11);
        requests::ReturnSend send;
        send.hospNum = "00012345", send.idNum = "262001B", send.supplies = true, send.user = "1001";
        send.reason = "NOT USED", send.station = "HD";
        send.lines = {{d.slip1, "21002", "2", "1", "520"}};
        d.memo = requests::SendReturns(db.conn(), send);
        db->call("INVENTORY..Pharma_PostCreditMemo", {d.memo, "1001"});

        // 12:00 the visit is discharged; 13:00 a late charge through the receivable mode.
        clock(12);
        {
            db::Transaction tx(db.conn());
            db->call("Hemodialysis..spDischargeHemoPatients",
                     {"00012345", "262001B", at(7), at(12), "1001", "1", "1", "1", "", "", QVariant()});
            db.exec("update Patient_Data..tbOutPatient set DcrDate = ? where IdNum = '262001B'", {at(12)});
            tx.commit();
        }
        clock(13);
        charging::ChargeContext late = stayA();
        charging::setReceivableMode(late);
        d.slip3 = post(late, {line("HD", "HD003", "1", "450", "450")});
        // 14:00 the second stay of the day.
        clock(14);
        d.slip4 = post(stay("00012346", "262002B", "BAUTISTA, ELENA SORIANO"),
                       {line("HD", "HD001", "1", "3500", "3500"), line("CS", "21001", "1", "1350", "1350", "21")});
        clock(15);
        return d;
    }

    static QVariantList statementValues(const char* idNum, const char* hospNum) {
        return {idNum, "PERSONAL", kAddress, "DELOS REYES, MARIO CRUZ", "Riverside City", "PERSONAL", hospNum,
                kDayText, kDayText, "OPD", "", "07:00 AM", "12:00 PM", "DELA CRUZ, ANA", "", ""};
    }
};

} // namespace

TEST_F(UnitDayTest, EveryReaderOfTheDaysMoneyGivesTheSameFigures) {
    const Day d = postTheDay();
    ASSERT_FALSE(d.slip1.isEmpty());
    const QString &slip1 = d.slip1, &slip2 = d.slip2, &slip3 = d.slip3, &slip4 = d.slip4;

    // The windows' readers: the list of charges, its totals, the late charges.
    EXPECT_EQ(db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00012345", "262001B", "KS"}).number("Amount"),
              15150);
    EXPECT_EQ(db->call("Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip",
                       {"00012345", "262001B", "KS", slip1}).number("Amount"),
              9190 - 450 - 520);
    const auto receivable = db->call("Hemodialysis..spHemo_ShowReceivable", {"262001B"});
    ASSERT_EQ(receivable.RecordCount(), 1);
    EXPECT_EQ(receivable.number("Amount"), 450);

    const QString dayStart = kDayText + " 00:00:00", dayEnd = kDayText + " 23:59:59";
    const QString title = QStringLiteral("HEMODIALYSIS TRANSACTION REPORT");
    // The workspace's statement (F11): the hospital bill as the workspace computes it.
    const auto workspaceStatement = [&] {
        const double bill =
            db->call("Billing..sp_pars_computehospitalbillsummarized", {"262001B"}).number("HospitalBillSummarized");
        QVariantList v = statementValues("262001B", "00012345");
        v.removeAt(1);
        return OpenReportBilling(reportFile("StatementOfAccountPatientsLedger.rpt"), v.mid(0, 13)) &&
               OpenReportBillingSA("HospitalBill", {"262001B"}) && OpenReportBillingSA("MedicalFee", {"262001B", bill});
    };
    const struct Reader {
        const char* what;
        std::function<bool()> open;
        const char* label;
        const char* amount;
    } kReaders[] = {
        {"slip 1", [&] { return OpenReport(reportFile("Chargeslip.RPT"),
                                           {"ChargeSlip Number : " + slip1, slip1, "262001B", "KS", kName, kAddress, "ORIGINAL COPY"}); },
         "TOTAL", "9,190.00"},
        {"package slip", [&] { return OpenReport(reportFile("Chargeslip.RPT"),
                                                 {"ChargeSlip Number : " + slip2, slip2, "262001B", "KS", kName, kAddress, "ORIGINAL COPY"}); },
         "TOTAL", "6,480.00"},
        {"late charge slip", [&] { return OpenReport(reportFile("ChargeslipReprint.RPT"),
                                                     {"Hemodialysis Slip No.: " + slip3, slip3, "262001B", "KS", kName, kAddress, "REPRINT COPY"}); },
         "TOTAL", "450.00"},
        {"second stay's slip", [&] { return OpenReport(reportFile("Chargeslip.RPT"),
                                                       {"ChargeSlip Number : " + slip4, slip4, "262002B", "KS", kName, kAddress, "ORIGINAL COPY"}); },
         "TOTAL", "4,850.00"},
        {"reprinted slip", [&] { return OpenReport(reportFile("HemoChargeSlip_New.RPT"),
                                                   {slip1, "262001B", "KM", "DELA CRUZ, ANA", kName, kAddress}); },
         "TOTAL", "9,190.00"},
        {"ledger", [&] { return OpenReport(reportFile("MedicHemoReport.rpt"), {"00012345", kDayText, kDayText, kName, kAddress}); },
         "TOTAL CHARGES", "15,150.00"},
        {"statement by department",
         [&] { return OpenReportTitled(reportFile("StatementOfAccountPatientsLedgerByDepartment.rpt"), "BILLING",
                                       statementValues("262001B", "00012345")); },
         "TOTAL CHARGES", "15,150.00"},
        {"complete statement",
         [&] { return OpenReportTitled(reportFile("SOACompleteDetailed.rpt"), "BILLING", statementValues("262001B", "00012345")) &&
                      OpenReportBillingSA("HospitalBill", {"262001B", "PERSONAL"}) &&
                      OpenReportBillingSA("MedicalFee", {"262001B", "PERSONAL"}); },
         "TOTAL HOSPITAL CHARGES", "13,650.00"},
        {"complete statement, its hospital bill",
         [&] { return OpenReportTitled(reportFile("SOACompleteDetailed.rpt"), "BILLING", statementValues("262001B", "00012345")) &&
                      OpenReportBillingSA("HospitalBill", {"262001B", "PERSONAL"}) &&
                      OpenReportBillingSA("MedicalFee", {"262001B", "PERSONAL"}); },
         "TOTAL 13,650.00", "13,650.00"},
        {"complete statement, its medical fee",
         [&] { return OpenReportTitled(reportFile("SOACompleteDetailed.rpt"), "BILLING", statementValues("262001B", "00012345")) &&
                      OpenReportBillingSA("HospitalBill", {"262001B", "PERSONAL"}) &&
                      OpenReportBillingSA("MedicalFee", {"262001B", "PERSONAL"}); },
         "TOTAL PROFESSIONAL FEES", "1,500.00"},
        {"workspace statement, hospital bill",
         workspaceStatement,
         "HOSPITAL BILL", "13,650.00"},
        {"workspace statement, amount due",
         workspaceStatement,
         "AMOUNT DUE", "15,150.00"},
        {"daily transactions", [&] { return OpenReport(reportFile("DailyTransactionReport.rpt"), {dayStart, dayEnd, "K", kAddress, kName, title}); },
         "GRAND TOTAL (15 lines)", "20,000.00"},
        {"daily revenue of one service",
         [&] { return OpenReport(reportFile("DailyTransactionReportRevenues.rpt"), {dayStart, dayEnd, "K", kAddress, kName, "HD", "HD001"}); },
         "GRAND TOTAL (2 lines)", "7,000.00"},
        {"monthly transactions", [&] { return OpenReport(reportFile("DailyTransactionReport.rpt"), {kDayText, kDayText, "K", kAddress, kName, title}); },
         "GRAND TOTAL (15 lines)", "20,000.00"},
        {"monthly report",
         [&] { return OpenReport(reportFile("Monthly_Report.rpt"), {kName, kAddress, "Hemodialysis Monthly Report", kDayText, kDayText, "K", "ALL PATIENT"}); },
         "GRAND TOTAL", "20,000.00"},
        {"monthly report of outpatients",
         [&] { return OpenReport(reportFile("Monthly_Report_OUTPATIENT.rpt"), {kName, kAddress, "Hemodialysis Monthly Report", kDayText, kDayText, "K", "OUTPATIENT"}); },
         "GRAND TOTAL", "20,000.00"},
        {"audit", [&] { return OpenReport(reportFile("KidneyAudit.rpt"), {kDayText, kDayText, "A", "1001", "HEMODIALYSIS AUDIT REPORT ALLPATIENT", kName, kAddress}); },
         "GRAND TOTAL (15 lines)", "20,000.00"},
        {"commission", [&] { return OpenReport(reportFile("CommissionReport.rpt"), {kName, kAddress, kDayText, kDayText}); },
         "GRAND TOTAL", "1,500.00"},
        {"posted medicines", [&] { return OpenReport(reportFile("Posted Medicines.RPT"), {"262001B"}); }, "Total", "350.00"},
        {"posted supplies", [&] { return OpenReport(reportFile("Posted Supplies.RPT"), {"262001B"}); }, "Total", "1,870.00"},
    };
    // Each paper's own totals, worked out by hand. The first stay: slip 1 is 9,190.00
    // less the X-ray cancelled (450.00) and the bloodline returned (520.00), 8,220.00;
    // the package 6,480.00; the late charge 450.00. By department: central supply
    // 1,350.00 + 1,040.00 - 520.00; hemodialysis 3,500.00 + the late 450.00; the
    // X-ray nets to nothing and is not listed. The day adds the second stay's slip,
    // 4,850.00 (a session and a dialyzer): central supply in four lines (the return
    // one of them), hemodialysis in three, the X-ray's two lines netting to nothing.
    const QStringList byDepartment{"Total CENTRAL SUPPLY 1,870.00", "Total HEMODIALYSIS 3,950.00",
                                   "Total HEMODIALYSIS PACKAGE 6,480.00", "Total LABORATORY 350.00",
                                   "Total PATIENT DISCOUNT -250.00", "Total PHARMACY 350.00", "Total PULMONARY 900.00"};
    const QStringList dayByDepartment{
        "Total CENTRAL SUPPLY (4 lines) 3 3,220.00", "Total HEMODIALYSIS (3 lines) 3 7,450.00",
        "Total HEMODIALYSIS PACKAGE (1 lines) 1 6,480.00", "Total LABORATORY (1 lines) 1 350.00",
        "Total PATIENT DISCOUNT (1 lines) 1 -250.00", "Total PHARMACY (1 lines) 1 350.00",
        "Total PROFESSIONAL FEES (1 lines) 1 1,500.00", "Total PULMONARY (1 lines) 1 900.00",
        "Total X-RAY (2 lines) 0 0.00"};
    QStringList monthByDepartment;
    for (QString t : dayByDepartment) monthByDepartment << t.remove(QRegularExpression(QStringLiteral(" \\(\\d+ lines\\)")));
    const QStringList bySlip{"Total of slip " + slip1 + " 8,220.00", "Total of slip " + slip2 + " 6,480.00",
                             "Total of slip " + slip3 + " 450.00"};
    const QHash<QString, QStringList> kIntermediate{
        {"ledger", bySlip},
        {"statement by department",   // the doctors' fees among the departments
         {"Total CENTRAL SUPPLY 1,870.00", "Total HEMODIALYSIS 3,950.00", "Total HEMODIALYSIS PACKAGE 6,480.00",
          "Total LABORATORY 350.00", "Total PATIENT DISCOUNT -250.00", "Total PHARMACY 350.00",
          "Total PROFESSIONAL FEES 1,500.00", "Total PULMONARY 900.00"}},
        {"complete statement", byDepartment},
        {"workspace statement, hospital bill", byDepartment},
        {"daily transactions", dayByDepartment},
        {"daily revenue of one service", {"Total HEMODIALYSIS (2 lines) 2 7,000.00"}},
        {"monthly transactions", dayByDepartment},
        {"monthly report", monthByDepartment},
        {"monthly report of outpatients", monthByDepartment},
        {"audit", QStringList(bySlip) << "Total of slip " + slip4 + " 4,850.00"},
        {"commission", {"Total DR. MIGUEL SANTOS (1 lines) 1,500.00"}},
    };
    QString complete;
    for (const auto& r : kReaders) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(r.open());
        const QString text = printed();
        EXPECT_EQ(figure(text, QString::fromLatin1(r.label)), QString::fromLatin1(r.amount)) << text.toStdString();
        if (const auto totals = kIntermediate.constFind(QString::fromLatin1(r.what)); totals != kIntermediate.constEnd()) {
            EXPECT_EQ(intermediateTotals(text).join('\n').toStdString(), totals->join('\n').toStdString());
        }
        if (QLatin1String(r.what) == QLatin1String("complete statement")) complete = text;
        if (QLatin1String(r.what) == QLatin1String("package slip")) {
            // The package's department and its code stay two words.
            EXPECT_TRUE(text.contains("HDPKG01 PK01 ")) << text.toStdString();
        }
        if (QLatin1String(r.what) == QLatin1String("reprinted slip")) {
            EXPECT_TRUE(text.contains("DELOS REYES, MARIO CRUZ")) << text.toStdString();
        }
    }
    // The package once, under its department's name; the stock it issued is no charge.
    EXPECT_TRUE(complete.contains("HDPKG01 - HEMODIALYSIS PACKAGE")) << complete.toStdString();
    EXPECT_FALSE(complete.contains("HDPKG01 - HDPKG01"));
}

// A patient discount lowers every figure of the stay, however it was typed, and
// its cancellation puts the figures back.
TEST_F(UnitDayTest, APatientDiscountLowersEveryFigure) {
    const struct {
        const char* why;
        const char* typed;
        bool cancelled;
        const char* total;
        const char* printedTotal;
    } kCases[] = {
        {"typed as an amount", "250", false, "3250.00", "3,250.00"},
        {"typed with its minus sign", "-250", false, "3250.00", "3,250.00"},
        {"cancelled", "250", true, "3500.00", "3,500.00"},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.why);
        const QString idNum = QStringLiteral("26210%1B").arg(++n);
        db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate) values (?, '00012345', ?)", {idNum, at(7)});
        clock(9 + n);
        charging::ChargeContext ctx = stayA();
        ctx.idNum = idNum;
        ChargeLine discountLine;   // as the grid leaves it: the department and the amount
        discountLine.dept = "SM", discountLine.amount = c.typed;
        const auto posted = charging::post(ctx, {line("HD", "HD001", "1", "3500", "3500"), discountLine}, "1001");
        if (c.cancelled) {
            const charging::ListedCharge discount = chargetest::listedLine(ctx, posted.slip, "SM");
            ASSERT_FALSE(charging::checkCancel(ctx, discount).has_value());
            charging::cancel(ctx, discount, "1001", "NOT ENTITLED");
            EXPECT_TRUE(charging::checkCancel(ctx, discount).has_value()) << "cancelled once only";
        }
        const auto total = db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00012345", idNum, "KS"});
        EXPECT_EQ(QString::number(total.number("Amount"), 'f', 2), c.total) << "list of charges";

        const struct { const char* paper; std::function<bool()> open; const char* label; const char* amount; } kPapers[] = {
            {"slip", [&] { return OpenReport(reportFile("Chargeslip.RPT"),
                                             {"ChargeSlip Number : " + posted.slip, posted.slip, idNum, "KS", kName, kAddress, "ORIGINAL COPY"}); },
             "TOTAL", "3,250.00"},
            {"ledger", [&] { return OpenReport(reportFile("MedicHemoReport.rpt"), {"00012345", kDayText, kDayText, kName, kAddress}); },
             "Total of slip " , c.printedTotal},
            {"statement by department",
             [&] { return OpenReportTitled(reportFile("StatementOfAccountPatientsLedgerByDepartment.rpt"), "BILLING",
                                           statementValues(idNum.toLatin1().constData(), "00012345")); },
             "TOTAL CHARGES", c.printedTotal},
            {"complete statement",
             [&] { return OpenReportTitled(reportFile("SOACompleteDetailed.rpt"), "BILLING",
                                           statementValues(idNum.toLatin1().constData(), "00012345")) &&
                          OpenReportBillingSA("HospitalBill", {idNum, "PERSONAL"}) &&
                          OpenReportBillingSA("MedicalFee", {idNum, "PERSONAL"}); },
             "TOTAL HOSPITAL CHARGES", c.printedTotal},
        };
        for (const auto& p : kPapers) {
            SCOPED_TRACE(p.paper);
            ASSERT_TRUE(p.open());
            const QString text = printed();
            // The slip shows the posting as posted; the others what stands of it.
            EXPECT_EQ(figure(text, QString::fromLatin1(p.label)), QString::fromLatin1(p.amount)) << text.toStdString();
            if (QLatin1String(p.paper) == QLatin1String("slip")) {
                EXPECT_TRUE(text.contains("SM SM PATIENT DISCOUNT 1 -250.00")) << text.toStdString();
            }
        }
        db.exec("delete from Hemodialysis..tbKidneyCharges where IdNum = ?", {idNum});   // the ledger reads the day
    }
}

// The readers that total money and are not read above: the adjustment and
// audit papers, the log book, the posted-items window and its print, the credit
// memo, the PhilHealth census, the patient's balances; and, on the unit's
// second day, an inpatient's and a cash patient's charges with the cash
// patient's assessment. Every figure is worked out from what was posted.
TEST_F(UnitDayTest, TheOtherMoneyReadersAgree) {
    const Day d = postTheDay();
    ASSERT_FALSE(d.slip1.isEmpty());

    // The second day: an admission and a cash visit, each charged; the cash
    // patient's assessment of two laboratory tests.
    const QDate day2 = kDay.addDays(1);
    const QString day2Text = day2.toString(QStringLiteral("MM/dd/yyyy"));
    const auto at2 = [&](int hour) { return QDateTime(day2, QTime(hour, 0)); };
    db.exec("insert into Patient_Data..tbPatient (IdNum, HospNum, AdmDate, RoomID, AttendingDr1, RecordStatus) "
            "values ('262501', '00012349', ?, '202-S', 'D0103', '')",
            {at2(7)});
    db.exec("insert into Patient_Data..tbOutPatient (IdNum, HospNum, AdmDate, AccountNum) values ('262003B', '00012347', ?, '')",
            {at2(7)});
    db.exec("insert into Hemodialysis..tbHemoMaster (HemoNum, HospNum, IdNum, AdmDate, AccountNum, PatientType, UserID, "
            "DoctorID, isHemoRegister, OpdStatus) values ('9903', '00012349', '262501', ?, '', 'I', '1001', 'D0103', 'Y', ''), "
            "('9904', '00012347', '262003B', ?, '', 'C', '1001', 'D0101', 'Y', '')",
            {at2(7), at2(7)});
    db->pinClock(at2(9));
    charging::ChargeContext inpatient = stay("00012349", "262501", "RAMOS, TERESA");
    inpatient.roomId = "202-S", inpatient.patientType = "I";
    charging::ChargeContext cash = stay("00012347", "262003B", "NAVARRO, JOSE");
    cash.patientType = "C";
    const QString inpatientSlip =
        post(inpatient, {line("HD", "HD001", "1", "3500", "3500"), line("LB", "LB10", "1", "350", "350")});
    const QString cashSlip = post(cash, {line("HD", "HD001", "1", "3500", "3500")});
    EXPECT_FALSE(inpatientSlip.isEmpty());
    EXPECT_FALSE(cashSlip.isEmpty());
    db->pinClock(at2(10));
    assessment::Assessment a;
    a.patientName = "NAVARRO, JOSE", a.idNum = "262003B", a.hospNum = "00012347", a.doctorID = "D0101";
    a.doctorName = "SANTOS, MIGUEL";
    a.lines = {{"LB", "LB20", "CREATININE", "1", "250.00", ""}, {"LB", "LB10", "COMPLETE BLOOD COUNT", "1", "350.00", ""}};
    const QString assessed = assessment::saveAssessment(a, "1003");
    ASSERT_FALSE(assessed.isEmpty());
    db->pinClock(at2(15));

    // The billing program closes the first stay's bill: 10,000.00 paid of its 15,150.00.
    db.exec("insert into Billing..tbBills (IdNum, HospNum, BillingDate, TotalCharges, TotalDiscount, TotalPayment) "
            "values ('262001B', '00012345', ?, 15150, 0, 10000)",
            {at(16)});
    // The PhilHealth census lists the stays that carry a number.
    db.exec("update Hemodialysis..tbHemoMaster set PHICID = 'PH-01-000000001' where IdNum = '262001B'");

    // The windows that total money.
    frmListPosted supplies;
    supplies.setIsCSRMode(true);
    supplies.setIdNum("262001B");
    supplies.Form_Load();
    // Posted: a dialyzer 1,350.00 and two bloodlines 2 x 520.00 = 1,040.00 on the first
    // slip, 2,390.00; the package's own items read 0.00 (the package is billed).
    EXPECT_EQ(supplies.lblTotalPosted->text(), "2,390.00");
    EXPECT_EQ(supplies.lblTotalReturn->text(), "520.00");   // one bloodline back
    EXPECT_EQ(supplies.lblTotal->text(), "1,870.00");       // 2,390.00 - 520.00
    int packageRows = 0, returnedRow = -1;
    for (int r = 1; r < supplies.flexMSHList->Rows(); ++r) {
        if (supplies.flexMSHList->TextMatrix(r, 3).contains("(PACKAGE PK01)")) {
            ++packageRows;
            EXPECT_EQ(supplies.flexMSHList->TextMatrix(r, 7), "0.00");
        }
        if (supplies.flexMSHList->TextMatrix(r, 5) == "Returned") returnedRow = r;
    }
    frmListPosted medicines;
    medicines.setIdNum("262001B");
    medicines.Form_Load();
    for (int r = 1; r < medicines.flexMSHList->Rows(); ++r)
        if (medicines.flexMSHList->TextMatrix(r, 3).contains("(PACKAGE PK01)")) ++packageRows;
    EXPECT_GT(packageRows, 0) << "the package's items are listed as the package's";
    EXPECT_EQ(medicines.lblTotal->text(), "350.00");   // one heparin vial
    ASSERT_GT(returnedRow, 0);

    session::State& charging = session::state();
    charging.ChargeIdNum = "262001B", charging.ChargeHospNum = "00012345", charging.CurrentRoomClass = "A";
    frmCharge chargeWindow("O", "262001B");
    chargeWindow.Get_Charges();
    // The list holds every line of the stay: 15,150.00 (9,190.00 + 6,480.00 + 450.00 - 450.00 - 520.00).
    EXPECT_EQ(columnTotal(*chargeWindow.mshflexList, 5), 15150.0);
    chargeWindow.Get_PackageCharges();
    ASSERT_GE(chargeWindow.mshflexPackage->Rows(), 2);
    EXPECT_EQ(chargeWindow.mshflexPackage->TextMatrix(1, 1), "PK01");
    EXPECT_EQ(columnTotal(*chargeWindow.mshflexPackage, 3), 6480.0);   // the package once, at its own amount

    const ledger::ReceivableStay lateStay{"00012345", "262001B", "OPD", true};
    ledger::frmListReceivable lateCharges(lateStay);
    EXPECT_EQ(columnTotal(*lateCharges.grdCharges, 7), 450.0);   // the one late charge, dialyzer reprocessing

    frmAssessStatus status;
    status.txtEntry->setText("NAVARRO");
    status.LoadAssessmentStatus();
    EXPECT_EQ(status.grdTable->TextMatrix(1, 5), assessed);
    EXPECT_EQ(status.grdTable->TextMatrix(1, 6), "600.00");   // 250.00 + 350.00

    // The papers: the window's prints read while their viewer is up, the others opened as their windows open them.
    const QString dayStart = kDayText + " 00:00:00", dayEnd = kDayText + " 23:59:59";
    const QString title = QStringLiteral("HEMODIALYSIS TRANSACTION REPORT");
    const QString postedPrint = printedBy([&] { supplies.cdmPrintPosted_Click(); });
    const session::State& s = session::state();
    const QString printer = s.CurrentUser ? s.CurrentUser->EmployeeCode() : s.SignedInEmployeeCode;
    supplies.flexMSHList->setRow(returnedRow);
    ui::MsgBoxScript quiet;
    const QString memoPrint = printedBy([&] { supplies.cmdPrint_Click(); });
    EXPECT_TRUE(quiet.shown().empty()) << testsupport::prompts(quiet).join('\n').toStdString();
    const auto audit = [&](const char* kind, const char* heading, const QString& day) {
        return [=] { return OpenReport(reportFile("KidneyAudit.rpt"), {day, day, kind, "1001", heading, kName, kAddress}); };
    };
    const auto monthly = [&](const char* file, const char* kind) {
        return [=] { return OpenReport(reportFile(file), {kName, kAddress, "Hemodialysis Monthly Report", kDayText, day2Text, "K", kind}); };
    };
    const struct Paper {
        const char* what;
        std::function<bool()> open;   // empty: the text is already printed
        QString text;
        const char* label;
        const char* amount;
    } kPapers[] = {
        // Cancelled: the X-ray, -450.00; returned: one bloodline, -520.00.
        {"adjustments, cancellations", [&] { return OpenReport(reportFile("AdjustmentReport.rpt"), {kDayText, kDayText, kAddress, title, "K"}); },
         {}, "Total CANCELLATIONS (1 lines)", "-450.00"},
        {"adjustments, returns", [&] { return OpenReport(reportFile("AdjustmentReport.rpt"), {kDayText, kDayText, kAddress, title, "K"}); },
         {}, "Total RETURNS (1 lines)", "-520.00"},
        {"adjustments", [&] { return OpenReport(reportFile("AdjustmentReport.rpt"), {kDayText, kDayText, kAddress, title, "K"}); },
         {}, "TOTAL ADJUSTMENTS", "-970.00"},
        // The day: the first stay 15,150.00 (slip 9,190.00, package 6,480.00, late charge
        // 450.00, less 450.00 and 520.00) and the second 4,850.00, in 15 lines (nine, one,
        // the cancellation, the return, one, two).
        {"daily audit", [&] { return OpenReport(reportFile("DailyAuditReport.rpt"), {kDayText, kDayText, kAddress, "HEMODIALYSIS AUDIT REPORT", "K"}); },
         {}, "GRAND TOTAL (15 lines)", "20,000.00"},
        {"audit of outpatients", audit("O", "HEMODIALYSIS AUDIT REPORT OUTPATIENT", kDayText), {}, "GRAND TOTAL (15 lines)", "20,000.00"},
        // The second day: the admission's session 3,500.00 and blood count 350.00; the cash visit's session.
        {"audit of inpatients", audit("I", "HEMODIALYSIS AUDIT REPORT INPATIENT", day2Text), {}, "GRAND TOTAL (2 lines)", "3,850.00"},
        {"audit of cash patients", audit("C", "HEMODIALYSIS AUDIT REPORT CASHPATIENT", day2Text), {}, "GRAND TOTAL (1 lines)", "3,500.00"},
        {"monthly report of inpatients", monthly("Monthly_Report_INPATIENT.rpt", "INPATIENT"), {}, "GRAND TOTAL", "3,850.00"},
        {"monthly report of cash patients", monthly("Monthly_Report_CashPATIENT.rpt", "CASH PATIENT"), {}, "GRAND TOTAL", "3,500.00"},
        {"slip of the PKWDT site", [&] { return OpenReport(reportFile("ChargeSlipPKWDT.RPT"),
                                                         {"ChargeSlip Number : " + d.slip1, d.slip1, "262001B", "KS", kName, kAddress, "ORIGINAL COPY"}); },
         {}, "TOTAL", "9,190.00"},
        // The log book's stock lines: dialyzer 1,350.00, bloodlines 1,040.00, heparin
        // 350.00, the second stay's dialyzer 1,350.00, and the returned bloodline -520.00.
        {"log book", [&] { return OpenReport(reportFile("HemoLogbook.rpt"), {kName, kAddress, kDayText, kDayText}); },
         {}, "TOTAL CHARGED, NET OF CANCELLATIONS AND RETURNS (5 of 5 lines)", "3,570.00"},
        {"posted supplies, printed", {}, postedPrint, "Total:", "1,870.00"},
        {"credit memo", {}, memoPrint, "Total", "520.00"},
        {"adjustment slip", [&] { return OpenReport(reportFile("AdjustSlip_2.rpt"),
                                                    {"DELOS REYES, MARIO CRUZ", "262001B", "OPD", "00012345", "", "", printer, d.memo, "00012345", ""}); },
         {}, "Total", "520.00"},
        // Only the first stay carries a PhilHealth number: its 15,150.00.
        {"PhilHealth census", [&] { return OpenReport(reportFile("ListOfHemoPatientsWithPHICComputed.rpt"), {dayStart, dayEnd}); },
         {}, "TOTAL PATIENTS: 1", "15,150.00"},
        {"unpaid assessments", [&] { return OpenReport(reportFile("UnpaidAssessmentReport.rpt"), {kName, kAddress, "GARCIA, LIZA", day2Text, day2Text}); },
         {}, "TOTAL UNPAID", "600.00"},
        // The patient's closed bills with a balance: the first stay billed at its 15,150.00,
        // 10,000.00 paid (his older bill is paid in full and not listed).
        {"balances", [&] {
             frmBalanceCheck check;
             check.OpenMainFinancialReport(reportFile("ConfinementBalances.rpt"),
                                           {"DELOS REYES, MARIO CRUZ", "Riverside City", "false", kAddress, "00012345", ""});
             return bool(session::state().CurrentReport);
         }, {}, "TOTAL BALANCE", "5,150.00"},
        {"assessment slip", [&] { return OpenReport(reportFile("Chargeslip.RPT"),
                                                    {" Assessment Slip :" + assessed, assessed, "262003B", "HD", kName, kAddress, "ORIGINAL COPY"}); },
         {}, "TOTAL", "600.00"},
    };
    // Each paper's own totals, by hand: the cancellation and the return of the first
    // day; the first day's slips (8,220.00, 6,480.00, 450.00 for the first stay,
    // 4,850.00 for the second); the second day's; the posted supplies' lines.
    const QString slips[] = {d.slip1, d.slip2, d.slip3, d.slip4};
    const char* const slipTotals[] = {"8,220.00", "6,480.00", "450.00", "4,850.00"};
    QStringList firstDaySlips;
    for (int i = 0; i < 4; ++i) firstDaySlips << "Total of slip " + slips[i] + " " + slipTotals[i];
    const QHash<QString, QStringList> kIntermediate{
        {"adjustments", {"Total CANCELLATIONS (1 lines) -1 -450.00", "Total RETURNS (1 lines) -1 -520.00"}},
        {"daily audit", {"Total of " + kDayText + " (15 lines) 20,000.00"}},
        {"audit of outpatients", firstDaySlips},
        {"audit of inpatients", {"Total of slip " + inpatientSlip + " 3,850.00"}},
        {"audit of cash patients", {"Total of slip " + cashSlip + " 3,500.00"}},
        {"monthly report of inpatients", {"Total HEMODIALYSIS 1 3,500.00", "Total LABORATORY 1 350.00"}},
        {"monthly report of cash patients", {"Total HEMODIALYSIS 1 3,500.00"}},
        {"posted supplies, printed", {"Total Posted: 2,390.00", "Total Returned: 520.00", "Total Discount: 0.00",
                                      "Total Adjusted: 0.00"}},
        {"unpaid assessments", {"Total of " + assessed + " 600.00"}},
    };
    for (const auto& p : kPapers) {
        SCOPED_TRACE(p.what);
        QString text = p.text;
        if (p.open) {
            ASSERT_TRUE(p.open());
            text = printed();
        }
        EXPECT_EQ(figure(text, QString::fromLatin1(p.label)), QString::fromLatin1(p.amount)) << text.toStdString();
        if (const auto totals = kIntermediate.constFind(QString::fromLatin1(p.what)); totals != kIntermediate.constEnd()) {
            EXPECT_EQ(intermediateTotals(text).join('\n').toStdString(), totals->join('\n').toStdString());
        }
        // The log book's day: the same stock lines as its grand total, read by the amount alone.
        if (QLatin1String(p.what) == QLatin1String("log book")) {
            QString day;
            for (const QString& l : text.split(QLatin1Char('\n')))
                if (l.startsWith(QLatin1String("Charged, net of cancellations and returns:"))) day = l.section(QLatin1Char(' '), -1);
            EXPECT_EQ(day, "3,570.00") << text.toStdString();
        }
        const QLatin1String what(p.what);
        if (what == QLatin1String("adjustments")) {   // headed by its own title only
            EXPECT_FALSE(text.contains(title)) << text.toStdString();
        }
        if (what == QLatin1String("daily audit") || what == QLatin1String("log book")) {
            EXPECT_TRUE(text.contains("RETURNED")) << text.toStdString();
        }
    }
    EXPECT_TRUE(postedPrint.contains("LIST OF POSTED SUPPLIES")) << postedPrint.toStdString();
    EXPECT_TRUE(postedPrint.contains("(PACKAGE PK01)")) << postedPrint.toStdString();
}

// A day whose bloodlines come back in part and are then cancelled: two posted
// at 520.00, one returned and posted by the pharmacy, the cancel takes back the
// one the stay still holds. Every figure worked by hand from those three moves.
TEST_F(UnitDayTest, APartialReturnAndALaterCancelOfTheSameLineAgreeEverywhere) {
    const double shelf =
        db.scalar("select OnHand from Inventory..tbinvent where ItemID = '21002' and LocationID = '21'").toDouble();
    // 09:00 the session 3,500.00 and two bloodlines 2 x 520.00 = 1,040.00: 4,540.00.
    clock(9);
    const QString slip = post(stayA(), {line("HD", "HD001", "1", "3500", "3500"), line("CS", "21002", "2", "520", "1040", "21")});
    ASSERT_FALSE(slip.isEmpty());
    // 11:00 one bloodline back, 520.00, posted by the pharmacy.
    clock(11);
    requests::ReturnSend send;
    send.hospNum = "00012345", send.idNum = "262001B", send.supplies = true, send.user = "1001";
    send.reason = "NOT USED", send.station = "HD";
    send.lines = {{slip, "21002", "2", "1", "520"}};
    const QString memo = requests::SendReturns(db.conn(), send);
    db->call("INVENTORY..Pharma_PostCreditMemo", {memo, "1001"});
    // 13:00 the bloodlines are cancelled: what the stay still holds, one, 520.00.
    clock(13);
    const charging::ListedCharge bloodlines = chargetest::listedLine(stayA(), slip, "21002");
    ASSERT_EQ(bloodlines.amount.value, text::Money::fromCents(104000)) << "the row as posted";
    EXPECT_FALSE(charging::checkCancel(stayA(), bloodlines).has_value());
    charging::cancel(stayA(), bloodlines, "1001", "WRONG ITEM");
    clock(15);

    // Both bloodlines are on the shelf again, each once.
    EXPECT_EQ(db.scalar("select OnHand from Inventory..tbinvent where ItemID = '21002' and LocationID = '21'").toDouble(),
              shelf);
    EXPECT_EQ(db.scalar("select sum(Quantity) from Inventory..tbInvStockCard where IdNum = '262001B' and ItemID = '21002'")
                  .toDouble(),
              0);
    EXPECT_EQ(db.scalar("select Amount from Inventory..tbInvStockCard where IdNum = '262001B' and ItemID = '21002' "
                        "and Quantity < 0 and CreditMemoNum is null")
                  .toDouble(),
              -520) << "the cancel reversed one bloodline, not two";
    // Billing credited the returned one; the bill is the session alone.
    EXPECT_EQ(db.scalar("select sum(Amount) from Billing..tbBillAdjustInfo where IdNum = '262001B'").toDouble(), 520);
    EXPECT_EQ(db->call("HemoDialysis..List_All_KidneyCharges_TotalAmount", {"00012345", "262001B", "KS"}).number("Amount"),
              3500);
    EXPECT_EQ(db->call("Hemodialysis..List_All_KidneyCharges_TotalAmountPerChargeSlip", {"00012345", "262001B", "KS", slip})
                  .number("Amount"),
              3500);   // 4,540.00 - 520.00 returned - 520.00 cancelled
    EXPECT_TRUE(charging::checkCancel(stayA(), bloodlines).has_value()) << "nothing of the line is left";

    const QString title = QStringLiteral("HEMODIALYSIS TRANSACTION REPORT");
    const struct { const char* what; std::function<bool()> open; const char* label; const char* amount; } kPapers[] = {
        // The slip shows the posting as posted.
        {"slip", [&] { return OpenReport(reportFile("Chargeslip.RPT"),
                                         {"ChargeSlip Number : " + slip, slip, "262001B", "KS", kName, kAddress, "ORIGINAL COPY"}); },
         "TOTAL", "4,540.00"},
        {"ledger", [&] { return OpenReport(reportFile("MedicHemoReport.rpt"), {"00012345", kDayText, kDayText, kName, kAddress}); },
         "TOTAL CHARGES", "3,500.00"},
        {"statement by department",
         [&] { return OpenReportTitled(reportFile("StatementOfAccountPatientsLedgerByDepartment.rpt"), "BILLING",
                                       statementValues("262001B", "00012345")); },
         "TOTAL CHARGES", "3,500.00"},
        {"adjustments, cancellations", [&] { return OpenReport(reportFile("AdjustmentReport.rpt"), {kDayText, kDayText, kAddress, title, "K"}); },
         "Total CANCELLATIONS (1 lines)", "-520.00"},
        {"adjustments, returns", [&] { return OpenReport(reportFile("AdjustmentReport.rpt"), {kDayText, kDayText, kAddress, title, "K"}); },
         "Total RETURNS (1 lines)", "-520.00"},
        {"adjustments", [&] { return OpenReport(reportFile("AdjustmentReport.rpt"), {kDayText, kDayText, kAddress, title, "K"}); },
         "TOTAL ADJUSTMENTS", "-1,040.00"},
        // The day: the session, the bloodlines, their return and their cancel.
        {"daily transactions", [&] { return OpenReport(reportFile("DailyTransactionReport.rpt"),
                                                       {kDayText + " 00:00:00", kDayText + " 23:59:59", "K", kAddress, kName, title}); },
         "GRAND TOTAL (4 lines)", "3,500.00"},
        // The stock lines of the log book: posted 1,040.00, back 520.00 and 520.00.
        {"log book", [&] { return OpenReport(reportFile("HemoLogbook.rpt"), {kName, kAddress, kDayText, kDayText}); },
         "TOTAL CHARGED, NET OF CANCELLATIONS AND RETURNS (3 of 3 lines)", "0.00"},
    };
    for (const auto& p : kPapers) {
        SCOPED_TRACE(p.what);
        ASSERT_TRUE(p.open());
        const QString text = printed();
        EXPECT_EQ(figure(text, QString::fromLatin1(p.label)), QString::fromLatin1(p.amount)) << text.toStdString();
    }

    frmListPosted supplies;
    supplies.setIsCSRMode(true);
    supplies.setIdNum("262001B");
    supplies.Form_Load();
    EXPECT_EQ(supplies.lblTotalPosted->text(), "1,040.00");
    EXPECT_EQ(supplies.lblTotalReturn->text(), "1,040.00");   // the returned one and the cancelled one, back in stock
    EXPECT_EQ(supplies.lblTotal->text(), "0.00");
}

// A visit whose three lines were all cancelled: every statement says what was
// charged and taken back, net 0.00, and none that nothing was charged.
TEST_F(UnitDayTest, AStayWhoseLinesWereAllCancelledSaysWhatWasChargedAndTakenBack) {
    clock(9);
    const QString slip = post(stayA(), {line("HD", "HD001", "1", "3500", "3500"), line("LB", "LB10", "1", "350", "350"),
                                        line("CS", "21001", "1", "1350", "1350", "21")});
    ASSERT_FALSE(slip.isEmpty());
    clock(10);
    for (const char* item : {"HD001", "LB10", "21001"})
        charging::cancel(stayA(), chargetest::listedLine(stayA(), slip, item), "1001", "WRONG PATIENT");
    clock(15);
    const struct { const char* paper; std::function<bool()> open; int said; } kPapers[] = {
        {"statement by department",
         [&] { return OpenReportTitled(reportFile("StatementOfAccountPatientsLedgerByDepartment.rpt"), "BILLING",
                                       statementValues("262001B", "00012345")); }, 1},
        {"complete statement: its details and its hospital bill",
         [&] { return OpenReportTitled(reportFile("SOACompleteDetailed.rpt"), "BILLING", statementValues("262001B", "00012345")) &&
                      OpenReportBillingSA("HospitalBill", {"262001B", "PERSONAL"}) &&
                      OpenReportBillingSA("MedicalFee", {"262001B", "PERSONAL"}); }, 2},
        {"the workspace's statement",
         [&] { return OpenReportBilling(reportFile("StatementOfAccountPatientsLedger.rpt"),
                                        {"262001B", kAddress, "DELOS REYES, MARIO CRUZ", "Riverside City", "", "",
                                         "00012345", kDayText, kDayText, "OPD", "", "07:00 AM", "03:00 PM"}) &&
                      OpenReportBillingSA("HospitalBill", {"262001B"}) && OpenReportBillingSA("MedicalFee", {"262001B", 0.0}); },
         1},
    };
    for (const auto& p : kPapers) {
        SCOPED_TRACE(p.paper);
        ASSERT_TRUE(p.open());
        const QString text = printed().simplified();
        EXPECT_EQ(text.count("Charged 5,200.00 in 3 lines; cancelled 5,200.00; net 0.00."), p.said) << text.toStdString();
        EXPECT_FALSE(text.contains("No charges")) << text.toStdString();
        EXPECT_FALSE(text.contains("No hospital charges")) << text.toStdString();
        // Its workbook says the same.
        QTemporaryDir out;
        session::state().CurrentReport->writeSpreadsheet(out.filePath("statement.xlsx"));
        int inBook = 0;
        for (const auto& s : testsupport::readXlsx(out.filePath("statement.xlsx")))
            for (const auto& row : s.rows)
                for (const auto& c : row)
                    inBook += int(c.text.simplified().count("Charged 5,200.00 in 3 lines; cancelled 5,200.00; net 0.00."));
        EXPECT_EQ(inBook, p.said);
    }
}

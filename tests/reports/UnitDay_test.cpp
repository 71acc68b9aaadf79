// One day of the unit posted through the program's own code (charge posting
// with every kind of line, a package, a cancellation, a return with its credit
// memo, a discharge and a late charge through the receivable mode, a second
// stay), then every window and paper that shows money read back: each must give
// the same figure to the centavo. The papers are read from their PDFs.
#include "ReportOutput.h"

#include "charging/ChargeTestData.h"

#include "charging/ChargeEntryGrid.h"
#include "charging/ChargePosting.h"
#include "charging/Receivable.h"
#include "reports/ReportHelpers.h"
#include "requests/ReturnSend.h"

#include "platform/db/Connection.h"
#include "platform/reporting/PagedReport.h"
#include "platform/reporting/Report.h"
#include "platform/ui/FlexGrid.h"
#include "session/Session.h"
#include "support/SessionDb.h"

#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "HemoPaths.h"

using charging::ChargeLine;

namespace {

const QString kName = QStringLiteral("MERIDIAN GENERAL HOSPITAL");
const QString kAddress = QStringLiteral("1200 Acacia Avenue, Riverside City");
// The demo is seeded on one day; the unit's day is well after everything it holds.
const QDate kSeeded(2026, 3, 10);
const QDate kDay(2026, 6, 15);
const QString kDayText = kDay.toString(QStringLiteral("MM/dd/yyyy"));

QString reportFile(const QString& name) { return QStringLiteral(HEMO_REPORTS_DIR "/") + name; }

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

    // The amount at the end of the first printed line that starts with the label.
    static QString figure(const QString& text, const QString& label) {
        for (const QString& l : text.split(QLatin1Char('\n')))
            if (l.trimmed().startsWith(label)) return l.trimmed().section(QLatin1Char(' '), -1);
        return QStringLiteral("(no line \"%1\")").arg(label);
    }

    static QVariantList statementValues(const char* idNum, const char* hospNum) {
        return {idNum, "PERSONAL", kAddress, "DELOS REYES, MARIO CRUZ", "Riverside City", "PERSONAL", hospNum,
                kDayText, kDayText, "OPD", "", "07:00 AM", "12:00 PM", "DELA CRUZ, ANA", "", ""};
    }
};

} // namespace

TEST_F(UnitDayTest, EveryReaderOfTheDaysMoneyGivesTheSameFigures) {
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
    const QString slip1 = post(stayA(), slipLines);
    // The package: one line at its own amount; its items are recorded as a breakdown.
    const QString slip2 = post(stayA(), {line("HDPKG01", "PK01", "1", "6480", "6480")});
    ASSERT_FALSE(slip1.isEmpty());
    ASSERT_NE(slip1, slip2);
    ASSERT_GT(db.scalar("select count(*) from Inventory..tbInvStockCard where RefNum = ? and PackageID = 'PK01'", {slip2})
                  .toInt(), 0) << "the package's stock items were issued";

    // 10:00 the X-ray is cancelled; 11:00 one bloodline comes back and the pharmacy posts the memo.
    clock(10);
    charging::ListedCharge xray;
    xray.dept = "XR", xray.item = "XR001", xray.description = "ITEM XR001", xray.quantity = "1", xray.amount = "450.00";
    xray.slip = slip1;
    try {
        charging::cancel(stayA(), xray, "1001", "WRONG EXAM");
    } catch (const charging::Refused& r) {
        ADD_FAILURE() << r.refusal.text.toStdString();
    }
    clock(11);
    requests::ReturnSend send;
    send.hospNum = "00012345", send.idNum = "262001B", send.supplies = true, send.user = "1001";
    send.reason = "NOT USED", send.station = "HD";
    send.lines = {{slip1, "21002", "2", "1", "520"}};
    const QString memo = requests::SendReturns(db.conn(), send);
    db->call("INVENTORY..Pharma_PostCreditMemo", {memo, "1001"});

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
    const QString slip3 = post(late, {line("HD", "HD003", "1", "450", "450")});
    // 14:00 the second stay of the day.
    clock(14);
    const QString slip4 = post(stay("00012346", "262002B", "BAUTISTA, ELENA SORIANO"),
                               {line("HD", "HD001", "1", "3500", "3500"), line("CS", "21001", "1", "1350", "1350", "21")});
    clock(15);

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
    QString complete;
    for (const auto& r : kReaders) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(r.open());
        const QString text = printed();
        EXPECT_EQ(figure(text, QString::fromLatin1(r.label)), QString::fromLatin1(r.amount)) << text.toStdString();
        if (QLatin1String(r.what) == QLatin1String("complete statement")) complete = text;
        if (QLatin1String(r.what) == QLatin1String("reprinted slip")) {
            EXPECT_TRUE(text.contains("DELOS REYES, MARIO CRUZ")) << text.toStdString();
        }
    }
    // The package once, under its department's name; the stock it issued is no charge.
    EXPECT_TRUE(complete.contains("HDPKG01 - HEMODIALYSIS PACKAGE")) << complete.toStdString();
    EXPECT_FALSE(complete.contains("HDPKG01 - HDPKG01"));
    EXPECT_EQ(figure(complete, "Total CENTRAL SUPPLY"), "1,870.00");
    EXPECT_EQ(figure(complete, "Total HEMODIALYSIS PACKAGE"), "6,480.00");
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
            charging::ListedCharge discount;
            discount.dept = "SM", discount.item = "SM", discount.quantity = "1", discount.amount = "-250.00";
            discount.slip = posted.slip;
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

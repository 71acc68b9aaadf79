/*
 * Builds one list of printable reports, each with its file name, the caller whose call it copies,
 * a function that opens it with sample values, and words naming its patient, slip or dates where
 * it has them. Building the list opens nothing and reads neither session nor database. That
 * happens when an entry's function is run with a path, and the opened report is then found in the
 * session state. So the demo database must be in place and prepareDemoSession() run before an
 * entry is opened, though not before the list is fetched.
 */
#include "ReportCatalogue.h"

#include "reports/ReportHelpers.h"

#include "patients/frmBalanceCheck.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "session/Session.h"
#include "session/Settings.h"

namespace reporttest {

namespace {

// Counts days from the demo clock rather than from today, so the dates stay within reach of the
// demo's data. If the clock stands at 05/10/2024, day(-30) gives 04/10/2024 and day(0) the day
// itself.
QString day(int offset)
{
    return kDemoClock.date().addDays(offset).toString(QStringLiteral("MM/dd/yyyy"));
}

const session::State& s()
{
    // Looks the state up afresh on each call and hands it out read-only, so an entry sees what the
    // session holds when it is opened.
    return session::state();
}

// Entries whose caller hands a list of values to one opener.
using Opener = bool (*)(const QString&, const QVariantList&);

// Takes the values as a function, not a list, because the catalogue may be built before the
// session is filled. A ready list would freeze the hospital's name and address as they were at
// that moment. The subject, in contrast, is a fixed list made while building.
CatalogueEntry plain(const char* file, const char* caller, Opener opener, std::function<QVariantList()> values,
                     const QStringList& subject = {})
{
    // The opener and the values function are captured by copy, so the entry stays usable after
    // this call has returned. The path comes from whoever runs the entry, since the file field
    // holds a bare name.
    return {QString::fromLatin1(file), QString::fromLatin1(caller),
            [opener, values](const QString& path) { return opener(path, values()); }, subject};
}

// A heart-station form: the workspace runs the form's procedure, then opens it.
CatalogueEntry heartForm(const char* file, const char* procedure, const char* request, QVariantList values)
{
    // The lambda outlives this call, so it captures strings of its own rather than the pointers
    // passed in.
    const QString proc = QString::fromLatin1(procedure), req = QString::fromLatin1(request);
    return {QString::fromLatin1(file), QStringLiteral("ResultsTabs::PrintHeartStationResult"),
            [proc, req, values](const QString& path) {
                // The procedure has to run first, on the same request number that the entry lists
                // in its subject, so that its result is there when the form is opened.
                session::db().call(proc, {req});
                // Captured values are const inside this lambda, so the change is made on a copy.
                // The entry keeps its placeholder and can be opened again, even after the
                // session's heading has changed.
                QVariantList v = values;
                // A list that begins with the placeholder gets the heading text from the session
                // here, at opening, since it may not have been known when the list was built.
                v.replace(0, v.at(0).toString() == QLatin1String("<header>") ? s().EcgReportHeader : v.at(0));
                return OpenReport(path, v);
            },
            {QStringLiteral("DELOS REYES"), req}};
}

// Entries are told apart by file and caller together, not by file alone: HemoLogbook.rpt appears
// twice, once for a date range and once with a patient's number added as a fifth value.
std::vector<CatalogueEntry> build()
{
    // These two are functions on purpose. They are called inside the values functions, so they
    // read the session when a report is opened, and turning them into plain strings would read it
    // while the list is being built.
    const auto name = [] { return s().HospitalName; };
    const auto address = [] { return s().HospitalAddress; };
    const QString patient = QString::fromUtf8("DELOS REYES ,MARIO CRUZ");
    // Each list of values follows its own report's order, and the orders differ: most put the
    // hospital's name before its address, while DailyTransactionReport.rpt puts the address first.
    // Do not bring them into line with each other. Where times are given, a range runs from
    // 00:00:00 to 23:59:59, so CensusByAdmission.rpt, from day(-1) to day(0), covers two whole
    // days. Dates in a subject should repeat those in the values, as both come from day().
    std::vector<CatalogueEntry> out{
        // The main window.
        plain("DataSheet.rpt", "frmMain::cmdPrintDataSheet", OpenReportHemodialysis,
              [=] { return QVariantList{"269001B", name(), address()}; }, {"DELOS REYES", "269001B"}),
        plain("StockCardReportSummary.rpt", "frmMain::mnuOnHand_Click", OpenReport,
              [=] { return QVariantList{name(), address()}; }),
        plain("HemoPriceList.RPT", "frmMain::mnuHemoPriceList_Click", OpenReport,
              [=] { return QVariantList{name(), address()}; }),

        // The report range window and the census chooser.
        plain("HemoLogbook.rpt", "frmReportRange::LoadLogbook", OpenReport,
              [=] { return QVariantList{name(), address(), day(-30), day(0)}; }, {day(-30), day(0)}),
        plain("HemoLogbook.rpt", "frmReportRange (the patient's log book)", OpenReport,
              [=] { return QVariantList{name(), address(), day(-30), day(0), "00012345"}; },
              {"DELOS REYES", "00012345", day(-30), day(0)}),
        plain("CensusAll.rpt", "frmCensus", OpenReport,
              [=] { return QVariantList{day(0) + " 00:00:00", day(0) + " 23:59:59"}; }, {day(0)}),
        plain("CensusByStation.rpt", "frmCensus", OpenReport,
              [=] { return QVariantList{day(0) + " 00:00:00", day(0) + " 23:59:59"}; }, {day(0)}),
        plain("CensusByAdmission.rpt", "frmCensus", OpenReport,
              [=] { return QVariantList{day(-1) + " 00:00:00", day(0) + " 23:59:59"}; }, {day(-1), day(0)}),
        plain("ListOfHemoPatientsWithPHICComputed.rpt", "frmCensus", OpenReport,
              [=] { return QVariantList{day(0) + " 00:00:00", day(0) + " 23:59:59"}; }, {day(0)}),
        plain("UnpaidAssessmentReport.rpt", "frmReportRange::LoadUnpaidAssessmentReport", OpenReport,
              [=] { return QVariantList{name(), address(), "MARIA SANTOS", day(-5), day(0)}; }, {day(-5), day(0)}),
        plain("HemoCertifcate.rpt", "frmReportRange (patient reports)", OpenReport,
              [=] { return QVariantList{"00012345", day(-14), day(0), name(), address()}; }, {"DELOS REYES", "00012345"}),
        plain("MedicHemoReport.rpt", "frmReportRange (patient reports)", OpenReport,
              [=] { return QVariantList{"00012345", day(-4), day(0), name(), address()}; }, {"DELOS REYES", "00012345", day(-4), day(0)}),
        plain("StockCardReport.rpt", "frmReportRange::LoadStockCard", OpenReport,
              [=] { return QVariantList{name(), address(), day(0), day(0), "CS"}; }, {day(0)}),
        plain("KidneyAudit.rpt", "frmReportRange::LoadAuditReport", OpenReport,
              [=] { return QVariantList{day(0), day(0), "A", "1001", "HEMODIALYSIS AUDIT REPORT ALLPATIENT", name(), address()}; }, {day(0)}),
        plain("Monthly_Report.rpt", "frmReportRange::LoadMonthlyReport", OpenReport,
              [=] { return QVariantList{name(), address(), "Hemodialysis Monthly Report", day(-30), day(0), "K", "ALL PATIENT"}; }, {day(-30), day(0)}),
        plain("Monthly_Report_INPATIENT.rpt", "frmReportRange::LoadMonthlyReport", OpenReport,
              [=] { return QVariantList{name(), address(), "Hemodialysis Monthly Report", day(-30), day(0), "K", "INPATIENT"}; }, {day(-30), day(0)}),
        plain("Monthly_Report_OUTPATIENT.rpt", "frmReportRange::LoadMonthlyReport", OpenReport,
              [=] { return QVariantList{name(), address(), "Hemodialysis Monthly Report", day(-30), day(0), "K", "OUTPATIENT"}; }, {day(-30), day(0)}),
        plain("Monthly_Report_CashPATIENT.rpt", "frmReportRange::LoadMonthlyReport", OpenReport,
              [=] { return QVariantList{name(), address(), "Hemodialysis Monthly Report", day(-30), day(0), "K", "CASH PATIENT"}; }, {day(-30), day(0)}),
        plain("DailyTransactionReport.rpt", "frmReportRange::LoadDailyTransactionReport", OpenReport,
              [=] { return QVariantList{day(0) + " 00:00:00", day(0) + " 23:59:59", "K", address(), name(),
                                        "HEMODIALYSIS TRANSACTION REPORT"}; }, {day(0)}),
        plain("DailyTransactionReportRevenues.rpt", "frmReportRange::LoadDailyTransactionReport", OpenReport,
              [=] { return QVariantList{day(0) + " 00:00:00", day(0) + " 23:59:59", "K", address(), name(), "LB", "LB10"}; }, {day(0)}),
        plain("AdjustmentReport.rpt", "frmReportRange::LoadAdjustmentReport", OpenReport,
              [=] { return QVariantList{day(-5), day(0), address(), "HEMODIALYSIS TRANSACTION REPORT", "K"}; }, {day(-5), day(0)}),
        plain("DailyAuditReport.rpt", "frmReportRange::LoadDailyAuditReport", OpenReport,
              [=] { return QVariantList{day(0), day(0), address(), "HEMODIALYSIS AUDIT REPORT", "K"}; }, {day(0)}),
        plain("CensusStation.rpt", "frmReportRange::ShowCensusInReportWindow", OpenReport,
              [=] { return QVariantList{}; }),
        plain("CommissionReport.rpt", "frmReportRange::LoadCommissionReport", OpenReport,
              [=] { return QVariantList{name(), address(), day(-7), day(0)}; }, {day(-7), day(0)}),

        // Charge slips and request forms.
        plain("Chargeslip.RPT", "frmCharge::printPostedSlip", OpenReport,
              [=] { return QVariantList{"ChargeSlip Number : C7022K", "C7022K", "269001B", "KS", name(), address(),
                                        "ORIGINAL COPY"}; }, {"DELOS REYES", "00012345", "269001B", "C7022K"}),
        plain("ChargeslipReprint.RPT", "frmPostReceivable (reprint)", OpenReport,
              [=] { return QVariantList{"Hemodialysis Slip No.: C7022K", "C7022K", "269001B", "KS", name(), address(),
                                        "REPRINT COPY"}; }, {"DELOS REYES", "00012345", "269001B", "C7022K"}),
        plain("ChargeSlipPKWDT.RPT", "frmPostReceivable (site PKWDT)", OpenReport,
              [=] { return QVariantList{"ChargeSlip Number : C7022K", "C7022K", "269001B", "KS", name(), address(),
                                        "ORIGINAL COPY"}; }, {"DELOS REYES", "00012345", "269001B", "C7022K"}),
        plain("HemoChargeSlip_New.RPT", "frmReprint::cmdPrint", OpenReport,
              [=] { return QVariantList{"C7022K", "269001B", "KM", "ROSA MENDOZA", name(), address()}; }, {"DELOS REYES", "00012345", "269001B", "C7022K"}),
        plain("Hemo_RequestForm.rpt", "frmPendingList::printSlip", OpenReport,
              [=] { return QVariantList{"C9001K", name(), address()}; }, {"DELOS REYES", "C9001K"}),
        plain("PHCSRequestForm.rpt", "frmRequestEntry / frmReprintRequestForm", OpenReport,
              [=] { return QVariantList{"240101B", "HD24", "PH", name(), address()}; }, {"DELOS REYES", "240101B", "HD24"}),
        plain("CMSlip.rpt", "frmListPosted (credit memo reprint)", OpenReport,
              [=] { return QVariantList{"BAUTISTA, ELENA SORIANO", "269002B", "OPD", "00012346", "1001", "1001", "1001",
                                        "CM0301", "00012346", "", "DIALYZER NOT USED"}; }, {"BAUTISTA", "269002B", "CM0301"}),
        plain("AdjustSlip_2.rpt", "frmListPosted (adjustment slip reprint)", OpenReport,
              [=] { return QVariantList{"BAUTISTA, ELENA SORIANO", "269002B", "OPD", "00012346", "1001", "1001", "1001",
                                        "CM0301", "00012346", ""}; }, {"BAUTISTA", "269002B"}),
        plain("PostedByIndividual.rpt", "frmListPosted::cdmPrintPosted_Click", OpenReport,
              [=] {
                  // The totals as the posted list adds them up from its lines: the issues, and the rest returned.
                  const auto t = session::db().query(
                      "select coalesce(sum(case when TransKind = 'ISSUED' then Amount else 0 end), 0), "
                      "coalesce(sum(case when TransKind <> 'ISSUED' then Amount else 0 end), 0) "
                      "from Inventory..vwPostedStock where IdNum = ? and InventoryType = ?",
                      {"245001", "PH"});
                  // An aggregate without grouping returns one row even when nothing matches, and
                  // coalesce turns its null sums into 0, so row 0 can be read without a check.
                  // Lines of 200 issued and 50 of another kind give 200 and 50, not a net 150. The
                  // admission and type here must be the ones the query was given.
                  return QVariantList{"245001", t.value(0, 0).toDouble(), t.value(0, 1).toDouble(), 0.0, 0.0, "00012349", "PH"};
              }, {"245001", "00012349"}),
        plain("DrugProfile.rpt", "frmListPosted::cmdDrugProfile_Click", OpenReport,
              [=] { return QVariantList{"245001", "RAMOS, PEDRO GARCIA", "DR. LUIS RAMOS", "245001", "301-A - PRIVATE",
                                        "00012349", "3NS"}; }, {"RAMOS", "245001"}),

        // The treatment windows.
        plain("DialysisLoadReport.RPT", "frmHemoSheet::cmdPrint", OpenReportHemodialysis,
              [=] { return QVariantList{"240101B", "KS1001", "ROSA MENDOZA"}; }, {"DELOS REYES", "240101B"}),
        plain("TreatmentSheetReport.RPT", "frmTreatmentSheet::cmdPrint_Click", OpenReportHemodialysis,
              [=] { return QVariantList{"1"}; }, {"NAVARRO", "240103B"}),

        // The nurse's workspace.
        plain("SummaryMeds.RPT", "frmFinal (summary of medicines)", OpenReportHemodialysis,
              [=] { return QVariantList{"240101B", patient, "63", "OPD", "MIGUEL ROXAS SANTOS"}; }, {"DELOS REYES", "240101B"}),
        plain("DietList.RPT", "frmFinal (ward reports)", OpenReport,
              [=] { return QVariantList{QString(), QString(), s().ProgramTitle.trimmed()}; }),
        plain("CensusByStation_HRV.rpt", "frmFinal (ward reports)", OpenReportReportsDB,
              [=] { return QVariantList{QDate(2024, 5, 10), "3NS"}; }, {"05/10/2024"}),
        plain("NurseDischargeReport.rpt", "frmFinal (ward reports)", OpenReport,
              [=] { return QVariantList{s().ProgramTitle.trimmed(), QString(), QString(), QDate(2024, 4, 26), "HD"}; }, {"04/26/2024"}),
        plain("Nurse_Request.RPT", "frmFinal (ward reports)", OpenReport, [=] { return QVariantList{"245001"}; }, {"RAMOS", "245001"}),
        plain("Posted Medicines.RPT", "frmFinal (ward reports)", OpenReport, [=] { return QVariantList{"245001"}; }, {"RAMOS", "245001"}),
        plain("Posted Supplies.RPT", "frmFinal (ward reports)", OpenReport, [=] { return QVariantList{"245001"}; }, {"RAMOS", "245001"}),
        plain("LabRequestForm.RPT", "frmFinal (laboratory orders)", OpenReport,
              [=] { return QVariantList{"", "555-0100", "00012349", "245001", "RAMOS ,PEDRO GARCIA", "76", "M", "301-A",
                                        "SEMI-PRIVATE", "HD1", "", "STAT", "", "", "TAN, ROBERTO", "In-Patient", "1001",
                                        "HEM"}; }, {"RAMOS", "245001"}),
        {QStringLiteral("StatementOfAccountPatientsLedger.rpt"), QStringLiteral("frmFinal::printStatement (F11)"),
         [=](const QString& path) {
             // Empty strings keep the places of values this caller leaves blank, so none may be
             // removed. The address is read when the lambda runs, like those in the plain entries.
             const QVariantList values{"230801", address(), "O'BRIEN ,PATRICK LYNCH MARIA CONCEPCION VILLANUEVA-DE LOS SANTOS",
                                       "8 Acacia Lane, San Roque, Riverside City, Riverside", "", "", "00012350",
                                       "08/01/2023", "08/10/2023", "202-S", "", "09:15AM", "11:00AM"};
             // The statement must be open before its two named parts get their values, and the &&
             // chain keeps that order and stops at the first failure. The fee part is handed
             // 18950.75 as a number, the same amount as the stay's total charges.
             return OpenReportBilling(path, values) && OpenReportBillingSA(QStringLiteral("HospitalBill"), {"230801"})
                 && OpenReportBillingSA(QStringLiteral("MedicalFee"), {"230801", 18950.75});
         },
         {"O'BRIEN", "230801"}},

        // Results.
        plain("radioresult.rpt", "ResultsTabs (radiology)", OpenReport,
              [=] { return QVariantList{"RADIOLOGY SECTION", name(), address(), "1001", "XR24-00112", "1001", "Radiologist",
                                        "05/06/2024 03:30:00 PM", "240101B", "XR", "XR24-00112", "INTERPRETATION",
                                        "05/06/2024 03:30:00 PM"}; }, {"DELOS REYES", "240101B"}),
        plain("LabResultPrinting-Tabular.rpt", "ResultsTabs::cmdPrintTab_Click", OpenReport,
              [=] { return QVariantList{"00012345", patient, "M", "63", "SANTOS, MIGUEL", "", "", "", "AB+"}; }, {"DELOS REYES", "00012345"}),
        plain("LaboratoryResult_InTabularFormat_Graph.rpt", "ResultsTabs (laboratory graph)", OpenReport,
              [=] { return QVariantList{"240101B", "LT003"}; }, {"DELOS REYES", "240101B"}),
        heartForm("2decho1.RPT", "STATION..sp_Nurse_GetCerebroResult", "HS24-0031",
                  {"<header>", "HS24-0031", "NURSE ONE", patient, "63", "M", "Married", "OPD", "TAN", "HS001",
                   "12 Mabini Street, San Roque", "00012345"}),
        heartForm("rptVenousLower.RPT", "STATION..sp_Nurse_GetCerebroResult", "HS24-0032",
                  {"HS24-0032", "<header>", "NURSE ONE", patient, "63", "M", "", "TAN", "OPD", "HS001",
                   "12 Mabini Street, San Roque"}),
        heartForm("rptcerebro.RPT", "STATION..sp_Nurse_GetCerebroResult", "HS24-0033",
                  {"<header>", "HS24-0033", "NURSE ONE", patient, "63", "M", "", "TAN", "OPD", "HS001",
                   "12 Mabini Street, San Roque", "00012345"}),
        heartForm("rptECG.RPT", "STATION..sp_Nurse_GetCerebroResult", "HS24-0034",
                  {"<header>", "HS24-0034", "NURSE ONE", "00012345", patient, "63", "M", "OPD", "", "HS001",
                   "12 Mabini Street, San Roque"}),

        // Statements and balances.
        {QStringLiteral("StatementOfAccountPatientsLedgerByDepartment.rpt"), QStringLiteral("frmLedger / frmPreviousPatient"),
         [=](const QString& path) {
             // This opener takes a further argument between path and values, so it does not fit
             // the Opener type and the entry is written out instead of going through plain().
             return OpenReportTitled(path, QStringLiteral("BILLING"),
                                     {"230801", "", address(), "O'BRIEN, PATRICK LYNCH MARIA CONCEPCION VILLANUEVA-DE LOS SANTOS",
                                      "8 Acacia Lane, San Roque Riverside City, Riverside", "PERSONAL", "00012350",
                                      "08/01/2023", "08/10/2023", "202-S", "1,500.00", "09:15 AM", "11:00 AM",
                                      "DELA CRUZ, ANA", "08/10/2023", "10:30 AM"});
         },
         {"O'BRIEN", "230801"}},
        {QStringLiteral("SOACompleteDetailed.rpt"), QStringLiteral("frmLedger (complete statement)"),
         [=](const QString& path) {
             // The values are the same as in the entry above, so a change to the stay belongs in
             // both. Here the two named parts follow, each with the admission number and an empty
             // second value, unlike the F11 statement, which passes an amount for the fee.
             return OpenReportTitled(path, QStringLiteral("BILLING"),
                                     {"230801", "", address(), "O'BRIEN, PATRICK LYNCH MARIA CONCEPCION VILLANUEVA-DE LOS SANTOS",
                                      "8 Acacia Lane, San Roque Riverside City, Riverside", "PERSONAL", "00012350",
                                      "08/01/2023", "08/10/2023", "202-S", "1,500.00", "09:15 AM", "11:00 AM",
                                      "DELA CRUZ, ANA", "08/10/2023", "10:30 AM"})
                 && OpenReportBillingSA(QStringLiteral("HospitalBill"), {"230801", ""})
                 && OpenReportBillingSA(QStringLiteral("MedicalFee"), {"230801", ""});
         },
         {"O'BRIEN", "230801"}},
        {QStringLiteral("ConfinementBalances.rpt"), QStringLiteral("frmBalanceCheck::OpenMainFinancialReport"),
         [=](const QString& path) {
             // The form lives only for this call. The report it opens is held by the session, so
             // it can still be rendered after the form is gone.
             frmBalanceCheck check;
             check.OpenMainFinancialReport(path, {"O'BRIEN, PATRICK LYNCH", "8 Acacia Lane", "false", address(),
                                                  "00012350", ""});
             // The outcome is read from the session: true means a report stands there after the
             // call.
             return bool(session::state().CurrentReport);
         },
         {"O'BRIEN", "00012350"}},

        // The discharge order: values set by name, the address as the caller leaves it.
        {QStringLiteral("hbps.rpt"), QStringLiteral("frmHBPS::PrintDischargeOrder"),
         [=](const QString& path) {
             // Opened with no values, because this caller sets them by name further down. The
             // session's report may be used only after this has succeeded.
             if (!OpenReport(path, {}))
                 return false;
             auto& report = *session::state().CurrentReport;
             // Every table of the report is pointed at the Station database before any value is
             // set.
             for (reporting::DatabaseTable* table : report.DatabaseTables())
                 LogOnReportTable(*table, QStringLiteral("Station"));
             // Keys are the report's parameter names, so the order of the pairs does not matter.
             // Keep them distinct even when case is ignored, since the loop below does not stop at
             // the first match and a repeated key would add a second value to the field.
             const QList<QPair<QString, QString>> values{
                 {"RoomNum", "301-A"}, {"Lastname", "RAMOS"}, {"Firstname", "PEDRO"}, {"Middlename", "GARCIA"},
                 {"Hospnum", "00012349"}, {"Sex", "M"}, {"Status", "Married"}, {"Age", "76"}, {"Idnum", "245001"},
                 {"Billupto", "05/09/2024"}, {"AdmissionDate", "05/01/2024"}, {"AdmissionTime", "08:30 AM"},
                 {"NoticeDate", "05/08/2024"}, {"NoticeTime", "09:45 AM"}, {"DischargeDate", "05/09/2024"},
                 {"DischargeTime", "10:00 AM"}, {"Doctor1", "DR. SANTOS, MIGUEL"}, {"Remarks", QString()},
                 {"Diagnosis", "End-stage renal disease; fluid overload, resolved."},
                 {"Operation", "Insertion of a double-lumen dialysis catheter"}, {"Nurse", "1001"}, {"HospAdd", QString()}};
             // Goes through the report's own fields and looks for a pair of the same name in any
             // case, so a field called IDNUM would take 245001. A pair without a field is passed
             // over silently, and a field without a pair gets nothing here.
             for (reporting::ParameterField* field : report.ParameterFields())
                 for (const auto& [key, value] : values)
                     if (field->Name().compare(key, Qt::CaseInsensitive) == 0)
                         field->AddCurrentValue(value);
             return true;
         },
         {"RAMOS", "245001"}},

        // The reprint window's formula slip: its lines copied into the print table, its formulas set by name.
        {QStringLiteral("ChargeSlip.rpt"), QStringLiteral("frmReprint::PrintChargeSlipWithFormulas"),
         [=](const QString& path) {
             // The lines are written before the report is opened because it prints them from the
             // table. The procedure is called once for each line, and again for both whenever the
             // entry is opened. Together they come to 4,850.00, and the last value of each is the
             // user number that the USERID formula repeats.
             for (const QVariantList& l : {QVariantList{"HDHD001", "HEMODIALYSIS SESSION (4 HOURS)", "1", "", "3500.00", "1001"},
                                           QVariantList{"CS21001", "DIALYZER, HIGH FLUX 1.6 SQ M", "1", "", "1350.00", "1001"}})
                 session::db().call("REPORTS..spGlobal_DumpChargeSlip", l);
             if (!OpenReport(path, {}))
                 return false;
             auto& report = *session::state().CurrentReport;
             // The tables are logged on to REPORTS, the database whose procedure has just taken
             // the lines, so the slip reads from where they were written.
             for (reporting::DatabaseTable* table : report.DatabaseTables())
                 LogOnReportTable(*table, QStringLiteral("REPORTS"));
             // These texts are the slip's heading and patient, which the copied lines do not
             // carry. They must fit the subject below, which names the same patient and admission
             // number.
             const QList<QPair<QString, QString>> formulas{
                 {"TITLE", "HEMODIALYSIS CC NO. C7022K"}, {"PATIENT", "DELOS REYES, MARIO"}, {"COMPANY", ""},
                 {"ADMNO", "269001B"}, {"ISSUER", "DELA CRUZ, ANA"}, {"REMARKS", "/"}, {"USERID", "1001"},
                 {"CHARGEDATE", day(0)}};
             // Unlike the discharge order's loop, this one starts from the names and uses each
             // formula field as soon as it is found, so every name listed must exist in the report
             // file. Inside the loop, name is the formula's and hides the function of that name
             // above.
             for (const auto& [name, text] : formulas)
                 report.FormulaFieldByName(name)->SetText(text);
             return true;
         },
         {"DELOS REYES", "269001B"}},
    };
    return out;
}

} // namespace

// Call this with the demo database connected and seeded, and before opening any entry. The two
// loading calls come first, so the fields assigned after them hold whatever was loaded.
void prepareDemoSession()
{
    session::ReadHospitalRow();
    session::LoadKidneySettings();
    auto& st = session::state();
    st.UnitStationID = QStringLiteral("HD");
    // The title starts with a space, which the ward report entries trim off before they pass it on
    // as a value.
    st.ProgramTitle = QStringLiteral(" Visual Lumora - Hemodialysis");
    st.RequestRevenueID = QStringLiteral("HD");
}

// The list is built on the first call and kept until the program ends, so callers may hold on to
// the reference and to its entries.
const std::vector<CatalogueEntry>& reportCatalogue()
{
    // Dates in the subjects are fixed at this point, while those in the values are worked out at
    // each opening. They agree as long as the demo clock does not change in between.
    static const std::vector<CatalogueEntry> entries = build();
    return entries;
}

} // namespace reporttest

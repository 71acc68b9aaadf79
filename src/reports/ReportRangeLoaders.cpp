// The report range window's loaders: each turns the chosen range into one
// report, its values in the order the report file declares its fields.
#include "frmReportRange.h"

#include "ReportHelpers.h"

#include <QLineEdit>

#include "platform/components/clsCurrentUser.h"
#include "platform/db/Connection.h"
#include "platform/reporting/Report.h"
#include "session/Session.h"

namespace {

// Empty when CurrentUser is null, so the value still keeps its place in the positional lists
// below.
QString employeeCode()
{
    const auto& user = session::state().CurrentUser;
    return user ? user->EmployeeCode() : QString();
}

QString employeeName()
{
    const auto& user = session::state().CurrentUser;
    return user ? user->EmployeeName() : QString();
}

// A failed OpenReport has already told the user and left CurrentReport empty, so nothing more is
// done here. The viewer is modal: a loader gets control back only after the user closes it. The
// last argument keeps the report from going to the printer first.
void openAndShow(const QString& file, const QVariantList& values, const QString& caption, bool groupTree)
{
    if (OpenReport(ReportFilePath(file), values))
        ShowReportViewer(groupTree, caption, false);
}

} // namespace

// WhatReport chooses the title only; the file is the same for the four codes, and the code itself
// travels as the third value. "I" matches the second row, so the title ends in INPATIENT. A code
// outside the table opens nothing and gives no message.
void frmReportRange::LoadAuditReport()
{
    const struct { const char* what; const char* title; } kTitles[] = {
        {"A", "HEMODIALYSIS AUDIT REPORT ALLPATIENT"},
        {"I", "HEMODIALYSIS AUDIT REPORT INPATIENT"},
        {"O", "HEMODIALYSIS AUDIT REPORT OUTPATIENT"},
        {"C", "HEMODIALYSIS AUDIT REPORT CASHPATIENT"},
    };
    const auto& s = session::state();
    for (const auto& t : kTitles) {
        if (WhatReport != QLatin1String(t.what))
            continue;
        openAndShow(QStringLiteral("KidneyAudit.rpt"),
                    {RangeStartDate, RangeEndDate, WhatReport, employeeCode(), QString::fromLatin1(t.title),
                     s.HospitalName, s.HospitalAddress},
                    QStringLiteral("Audit Report"), false);
        return;
    }
}

// Tries the codes in three stages: A, I, O and C pick a file for a patient group, D and E a report
// on one patient, L the log book. A match ends the search, and an unknown code falls through with
// nothing opened. "E" passes the four rows of kMonthly, then matches the second row of kPatient.
void frmReportRange::LoadMonthlyReport()
{
    const auto& s = session::state();
    const struct { const char* what; const char* file; const char* patients; } kMonthly[] = {
        {"A", "Monthly_Report.rpt", "ALL PATIENT"},
        {"I", "Monthly_Report_INPATIENT.rpt", "INPATIENT"},
        {"O", "Monthly_Report_OUTPATIENT.rpt", "OUTPATIENT"},
        {"C", "Monthly_Report_CashPATIENT.rpt", "CASH PATIENT"},
    };
    for (const auto& m : kMonthly) {
        if (WhatReport != QLatin1String(m.what))
            continue;
        openAndShow(QString::fromLatin1(m.file),
                    {s.HospitalName, s.HospitalAddress, QStringLiteral("Hemodialysis Monthly Report"), RangeStartDate,
                     RangeEndDate, s.ChargeslipSuffix, QString::fromLatin1(m.patients)},
                    QStringLiteral("Monthly Report"), false);
        return;
    }
    // One patient's reports: the ledger and the certificate.
    const struct { const char* what; const char* file; const char* caption; } kPatient[] = {
        {"D", "MedicHemoReport.rpt", "Monthly Report"},
        {"E", "HemoCertifcate.rpt", "Hemo Patient Certificate"},
    };
    for (const auto& p : kPatient) {
        if (WhatReport != QLatin1String(p.what))
            continue;
        openAndShow(QString::fromLatin1(p.file),
                    {WhatIDnum, RangeStartDate, RangeEndDate, s.HospitalName, s.HospitalAddress},
                    QString::fromLatin1(p.caption), false);
        return;
    }
    // The patient's log book: the log book's own order of values, the patient last.
    if (WhatReport == QLatin1String("L"))
        openAndShow(QStringLiteral("HemoLogbook.rpt"),
                    {s.HospitalName, s.HospitalAddress, RangeStartDate, RangeEndDate, WhatIDnum},
                    QStringLiteral("Hemo Logbook Report"), false);
}

// The third value is the user's name, not the code that the audit report takes.
void frmReportRange::LoadUnpaidAssessmentReport()
{
    const auto& s = session::state();
    openAndShow(QStringLiteral("UnpaidAssessmentReport.rpt"),
                {s.HospitalName, s.HospitalAddress, employeeName(), RangeStartDate, RangeEndDate},
                QStringLiteral("Unpaid Assessment Report (Daily)"), false);
}

void frmReportRange::LoadDailyTransactionReport()
{
    const auto& s = session::state();
    // Both boxes must be empty for the general report. One filled box is enough for the revenue
    // report, which gets both texts, the other one empty. The text is not trimmed, so a lone blank
    // counts as filled.
    if (txtItemCode->text().isEmpty() && txtRevenueID->text().isEmpty())
        openAndShow(QStringLiteral("DailyTransactionReport.rpt"),
                    {RangeStartDateTime, RangeEndDateTime, s.ChargeslipSuffix, s.HospitalAddress, s.HospitalName,
                     QStringLiteral("HEMODIALYSIS TRANSACTION REPORT")},
                    QStringLiteral("Daily Transaction Report"), false);
    else
        openAndShow(QStringLiteral("DailyTransactionReportRevenues.rpt"),
                    {RangeStartDateTime, RangeEndDateTime, s.ChargeslipSuffix, s.HospitalAddress, s.HospitalName,
                     txtRevenueID->text(), txtItemCode->text()},
                    QStringLiteral("Daily Transaction Report"), false);
}

void frmReportRange::LoadAdjustmentReport()
{
    const auto& s = session::state();
    openAndShow(QStringLiteral("AdjustmentReport.rpt"),
                {RangeStartDate, RangeEndDate, s.HospitalAddress, QStringLiteral("HEMODIALYSIS TRANSACTION REPORT"),
                 s.ChargeslipSuffix},
                QStringLiteral("Adjustment Report"), false);
}

// Shares DailyTransactionReport.rpt and its order of six values with LoadDailyTransactionReport,
// so a change to that file's parameter fields concerns both. Here the range goes in without times,
// and the item code and revenue boxes are not consulted.
void frmReportRange::LoadMonthlyTransactionReport()
{
    const auto& s = session::state();
    openAndShow(QStringLiteral("DailyTransactionReport.rpt"),
                {RangeStartDate, RangeEndDate, s.ChargeslipSuffix, s.HospitalAddress, s.HospitalName,
                 QStringLiteral("HEMODIALYSIS TRANSACTION REPORT")},
                QStringLiteral("Monthly Transaction Report"), false);
}

void frmReportRange::LoadStockCardTransactionReport()
{
    const auto& s = session::state();
    openAndShow(QStringLiteral("StockCardReport.rpt"),
                {s.HospitalName, s.HospitalAddress, RangeStartDate, RangeEndDate, s.StockReportLocation},
                QStringLiteral("Stocks On Hand Report"), true);
}

void frmReportRange::LoadCommissionReport()
{
    const auto& s = session::state();
    openAndShow(QStringLiteral("CommissionReport.rpt"), {s.HospitalName, s.HospitalAddress, RangeStartDate, RangeEndDate},
                QStringLiteral("Hemodialysis Commission Report"), true);
}

// Opens the same file as code "L" in LoadMonthlyReport, but passes no patient.
void frmReportRange::LoadHemoLogReport()
{
    const auto& s = session::state();
    openAndShow(QStringLiteral("HemoLogbook.rpt"), {s.HospitalName, s.HospitalAddress, RangeStartDate, RangeEndDate},
                QStringLiteral("Hemodialysis Logbook Report"), true);
}

// Same order of values as LoadAdjustmentReport, but the suffix comes from ChargeSlipSuffixCopy, a
// separate session field.
void frmReportRange::LoadDailyAuditReport()
{
    const auto& s = session::state();
    openAndShow(QStringLiteral("DailyAuditReport.rpt"),
                {RangeStartDate, RangeEndDate, s.HospitalAddress, QStringLiteral("HEMODIALYSIS AUDIT REPORT"),
                 s.ChargeSlipSuffixCopy},
                QStringLiteral("Audit Report"), false);
}

// The encoder's audit: the report's fields are filled by name, the others left empty.
void frmReportRange::LoadStationAuditReport()
{
    auto& s = session::state();
    session::db().call(QStringLiteral("Hemodialysis..spKidney_LoadAuditReport"),
                       {employeeCode(), RangeStartDate, RangeEndDate});
    // The value list is empty because the fields are filled by name further down. The early return
    // matters: after a failed open CurrentReport is empty, and the loops below dereference it.
    if (!OpenReport(ReportFilePath(QStringLiteral("KidneyAudit.rpt")), {}))
        return;
    // OpenReport has logged the tables on to the current user's database; this moves each of them
    // to STATION before the report is shown.
    for (reporting::DatabaseTable* table : s.CurrentReport->DatabaseTables())
        LogOnReportTable(*table, QStringLiteral("STATION"));
    // The names are in capitals because the loop compares them with the field's name in upper
    // case. These values do not pass through OpenReport's date conversion, so the range texts
    // become dates here: "03/05/2024" is read as 5 March 2024, and text in another shape gives an
    // invalid date.
    const QList<QPair<QString, QVariant>> values{
        {QStringLiteral("HOSPITAL"), s.HospitalName},   {QStringLiteral("ADDRESS"), s.HospitalAddress},
        {QStringLiteral("STARTDATE"), QDate::fromString(RangeStartDate, QStringLiteral("MM/dd/yyyy"))},
        {QStringLiteral("ENDDATE"), QDate::fromString(RangeEndDate, QStringLiteral("MM/dd/yyyy"))},
        {QStringLiteral("ENCODER"), employeeCode()},
    };
    // Goes by the report's own fields, so their order does not matter and a listed name the report
    // lacks is simply not used.
    for (reporting::ParameterField* field : s.CurrentReport->ParameterFields())
        for (const auto& [name, value] : values)
            if (field->Name().toUpper() == name)
                field->AddCurrentValue(value);
    // Returns without waiting for the window and releases CurrentReport, so the report must be
    // complete by now and s.CurrentReport cannot be used afterwards.
    ShowInReportWindow(QStringLiteral("AUDIT REPORT"), false);
}

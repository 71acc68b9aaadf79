#include "workspace/orders/ExamRequestSave.h"

#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "session/SaveChecks.h"

namespace workspace {

namespace {

constexpr auto kHemoPatientType = "select PatientType from HEMODIALYSIS..tbHemoMaster where IDnum = ?";
constexpr auto kLogBook = "Hemodialysis..spKidney_AppendKidneyLogBook";
constexpr auto kRequestDetails =
    "update Station..tbNurseCommunicationFile set SectionID = ?, SpecimenID = ?, Reason = ?, Stat = ? "
    "where CommunicationID = (select max(CommunicationID) from Station..tbNurseCommunicationFile "
    "where IDNum = ? and RevenueID = ? and ItemID = ? and coalesce(RecordStatus, '') = '')";
constexpr auto kAuditLine = "Clinical_Area..spSaveUserLogs";
constexpr auto kClearStatRows = "delete from STATION..tbNurse_StatRequest where UserID = ?";
constexpr auto kSaveStatRequest = "STATION..sp_Nurse_SaveStatRequest";
constexpr auto kLabStatRequests = "STATION..sp_Nurse__GetLabStatRequest_RequestNumber";
constexpr auto kCleanUpForm = "LABORATORY..Lab_CleanUp_tbLabRequestForm";
constexpr auto kSaveFormRow = "LABORATORY..Lab_SaveRequestForm";
constexpr auto kPrintGroup =
    "update STATION..tbNurseCommunicationFile set PrintGroup = ? where RequestNum = ? and RevenueID = 'LB' and IDNum = ?";
// The laboratory lines of one stored request, as its form listed them.
constexpr auto kStoredFormLines =
    "select SectionID, Stat, RequestDate from STATION..tbNurseCommunicationFile "
    "where IDNum = ? and RequestNum = ? and RevenueID = 'LB' order by CommunicationID";

} // namespace

ExamSaveResult saveExamRequests(db::Connection& c, const ExamSaveContext& ctx, const QList<ExamOrderLine>& lines) {
    const QString what = QStringLiteral("The examination request");
    session::refuseWithoutStay(ctx.hospNum, ctx.idNum, what);
    ExamSaveResult result;
    db::Transaction tx(c);
    session::refuseUnknownStay(c, ctx.hospNum, ctx.idNum, what);
    // After the first statement: a try of a send found stored with every line taken
    // off since hears of the stored one from its receipt, which goes with it.
    session::refuseWithoutLines(lines.size(), what);
    session::refuseBlankLines(lines, {{"department", &ExamOrderLine::dept}, {"exam code", &ExamOrderLine::code}}, what);
    result.savedAt = c.now();
    const QDateTime at = result.savedAt;
    // The dialysis registration's type, for these lines only.
    const QString patientType = c.scalar(kHemoPatientType, {ctx.idNum.trimmed()}).toString();
    if (ctx.printRequestForm) {
        result.requestNum = ctx.drawNumber(c);
        c.noteSaveReference(result.requestNum);   // the form printed again when a later try finds this one stored
    }
    // The validated user writes the stat rows; the form reads that user's rows of this save.
    c.exec(kClearStatRows, {ctx.user});
    for (const ExamOrderLine& l : lines) {
        QVariantList values{ctx.hospNum, ctx.idNum, patientType, l.code, l.amount, QStringLiteral("1"),
                            QStringLiteral(" "), l.section, at, l.dept, ctx.doctorID, QString(), ctx.user, l.remarks,
                            l.reason, l.description, ctx.station, l.stat, QStringLiteral("0")};
        if (ctx.printRequestForm)
            values << result.requestNum;
        c.call(kLogBook, values);
        // The request the line just wrote also keeps its section, specimen, reason and stat flag.
        c.exec(kRequestDetails, {l.section, l.specimen, l.reason, l.stat, ctx.idNum.trimmed(), l.dept, l.code});
        c.call(kAuditLine, {QStringLiteral("HD"), ctx.user,
                            QStringLiteral("Request Exam to Department for Patient : ") + ctx.patientName +
                                QStringLiteral(" ( ") + l.dept + QStringLiteral(" - ") + l.code + QStringLiteral(" ) ")});
        if (ctx.printRequestForm && l.dept == QLatin1String("LB"))
            c.call(kSaveStatRequest, {l.code, QStringLiteral("0"), l.section, ctx.user, l.stat, ctx.station, at,
                                      l.specimen, ctx.idNum.trimmed(), result.requestNum});
    }
    // The laboratory's request form of this save.
    db::Recordset rows = c.call(kLabStatRequests, {ctx.idNum.trimmed(), ctx.user.trimmed(), result.requestNum});
    if (!rows.Eof()) {
        c.call(kCleanUpForm, {ctx.user});
        const QString printGroup = ctx.idNum + ctx.user + text::serverDateTime(at);
        for (; !rows.Eof(); rows.MoveNext()) {
            const bool stat = rows.text("Stat") == QLatin1String("Y");
            c.call(kSaveFormRow, {QStringLiteral("NS"), rows.text("ExamID"), rows.text("SpecimenID"), ctx.user,
                                  rows.text("SectionID"), ctx.user, stat ? QStringLiteral("STAT") : QStringLiteral("ROUTINE"),
                                  ctx.accountNum.trimmed(), rows.text("RequestNum"), ctx.doctorID, at, ctx.user});
            c.exec(kPrintGroup, {printGroup, rows.text("RequestNum"), ctx.idNum.trimmed()});
            ++result.formRows;
            result.lastSection = rows.text("SectionID");
            result.anyStat = result.anyStat || stat;
        }
    }
    tx.commit();
    return result;
}

ExamSaveResult storedExamRequest(db::Connection& c, const QString& idNum, const QString& requestNum) {
    ExamSaveResult result;
    result.requestNum = requestNum;
    if (requestNum.isEmpty()) return result;
    for (db::Recordset rows = c.query(kStoredFormLines, {idNum.trimmed(), requestNum}); !rows.Eof(); rows.MoveNext()) {
        result.savedAt = rows.dateTime("RequestDate");
        ++result.formRows;
        result.lastSection = rows.text("SectionID");
        result.anyStat = result.anyStat || rows.text("Stat") == QLatin1String("Y");
    }
    return result;
}

} // namespace workspace

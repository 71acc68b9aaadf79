/*
 * Runs the hemodialysis unit's reads and saves on the session's connection and keeps what the
 * reads found in fields of the object. A caller runs a read first and takes its result from the
 * fields afterwards. SharedGlobal hands the same object to all its callers, so a field holds what
 * the last read left there, whoever asked for it. For that reason reads such as UpdateDialysis and
 * LoadCashPatient empty their fields before they query. The saves mostly hand their values on to
 * stored procedures, and SaveSummary replaces an admission's lines as a whole.
 */
#include "clsGlobal.h"

#include "hospitaldb/NumberSeries.h"
#include "hospitaldb/procedures/Reads.h"
#include "platform/db/Connection.h"
#include "platform/text/Dates.h"
#include "platform/ui/MsgBox.h"
#include "session/AuditTrail.h"
#include "session/Session.h"

namespace {

constexpr auto kLoadCashPatient = "Hemodialysis..spKidney_LoadCashPatient";
constexpr auto kSaveCashCancel = "Hemodialysis..spKidney_SaveCashCancel";
constexpr auto kCashIdNum = "select IdNum from Billing..tbCashCommunication where RefNum = ?";

constexpr auto kSaveDialysisSheet = "Hemodialysis..spKidney_SaveDialysisSheet";
constexpr auto kSaveDialysisMonitor = "Hemodialysis..spKidney_SaveDialysisMonitor";
constexpr auto kUpdateDialysisMonitor = "Hemodialysis..spKidney_UpdateDialysisMonitor";
constexpr auto kStoredSheet =
    "select * from Hemodialysis..tbHemodialysisResultEntry where IdNum = ? and RequestNum = ?";
constexpr auto kMonitorLines =
    "select DialysisTime, DialysisBP, DialysisCR, PressureArterial, PressureVenous, BloodFlowRate, DialysisNP, "
    "DialysisTMP, AssessmentInterventions from Hemodialysis..tbHemodialysisMonitor where IdNum = ?";
// Counts the lines of one request, whereas kMonitorLines above reads those of every request under
// the IdNum.
constexpr auto kCountMonitor =
    "select count(*) as Monitor from Hemodialysis..tbHemodialysisMonitor where IdNum = ? and RequestNum = ?";

// The sessions that wait for a sheet, as the result-entry picker lists them: a
// count of log-book lines would open the picker on supplies and late charges.
constexpr auto kCountWaiting = "select count(*) from Hemodialysis..vwWaitingSessions";
// This count and the next take in the whole table, not one patient; CheckHemoTBResult chooses
// between them.
constexpr auto kCountResults = "select count(*) from Hemodialysis..tbHemodialysisResultEntry";
constexpr auto kCountTreatmentSheets = "select count(*) from Hemodialysis..tbHemoTreatmentSheet";
constexpr auto kRecordStatus =
    "select RecordStatus from Hemodialysis..tbhemodialysisLogbook where IdNum = ? and RefNum = ?";
constexpr auto kMasterFile = "select * from Hemodialysis..tbhemodialysismasterfile where HospNum = ?";
constexpr auto kDialysisFile = "Hemodialysis..spKidney_DialysisFile";

constexpr auto kSummaryTable = "Hemodialysis..tbhemosummarymeds";   // also the name of the admission's lock
constexpr auto kSavedSummary = "select count(*) from Hemodialysis..tbhemosummarymeds where IdNum = ?";
constexpr auto kDeleteSummary = "delete from Hemodialysis..tbhemosummarymeds where IdNum = ?";
constexpr auto kSaveSummaryMeds = "Hemodialysis..spKidney_SaveSummaryMeds";
// Marks every line of the admission, so it has an effect only once the lines are in the table.
constexpr auto kSummarySavedBy = "update Hemodialysis..tbhemosummarymeds set SavedBy = ? where IdNum = ?";
constexpr auto kListOfDrugs = "Hemodialysis..spKidney_ListOfDrugs";

// A pass-through procedure takes exactly the values its callers send.
db::Params passThrough(const QStringList& values, int expected, const char* procedure) {
    // The count is checked before anything is sent: 24 values for the sheet's 25 throw "... takes
    // 25 values, not 24." and the procedure is not called.
    if (values.size() != expected)
        throw db::Error(QStringLiteral("%1 takes %2 values, not %3.")
                            .arg(QString::fromLatin1(procedure)).arg(expected).arg(values.size()));
    // The values go out in the list's own order, so the caller must build the list in the order
    // the procedure takes them.
    db::Params out;
    out.reserve(values.size());
    for (const QString& v : values) out << v;
    return out;
}

// The test for null matters for variants of a number type: a null integer would otherwise turn
// into the text "0".
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

// Asked of the session at each use, so the methods here work on whichever connection it hands out
// at that moment.
db::Connection& clsGlobal::connection() { return session::db(); }

void clsGlobal::SaveHemodialysisSheet(const QStringList& values) {
    connection().call(kSaveDialysisSheet, passThrough(values, 25, kSaveDialysisSheet));
}

void clsGlobal::SaveHemodialysisMonitor(const QStringList& values) {
    connection().call(kSaveDialysisMonitor, passThrough(values, 14, kSaveDialysisMonitor));
}

// The update takes ten values where the save above takes fourteen; a list built for one is refused
// by the other.
void clsGlobal::UpdateHemodialysisMonitor(const QStringList& values) {
    connection().call(kUpdateDialysisMonitor, passThrough(values, 10, kUpdateDialysisMonitor));
}

// The patient type lives in the session's state, not in this object: the setter below changes it
// for every reader of that state.
QString clsGlobal::hPatienttype() const { return session::state().CurrentPatientType; }

void clsGlobal::setHPatienttype(const QString& v) { session::state().CurrentPatientType = v; }

void clsGlobal::CheckMonitor(const QString& idNum, const QString& requestNum) {
    // Reset first, so that a query that throws leaves 0 and not the count of the session asked
    // about before.
    m_HMonitor = 0;
    const db::Recordset rs = connection().query(kCountMonitor, {idNum, requestNum});
    if (!rs.Eof()) m_HMonitor = int(rs.integer("Monitor"));
}

// The older sheet's values, as tbHemodialysisResultEntry names them.
const clsGlobal::TextColumn clsGlobal::kSheetColumns[] = {
    {&clsGlobal::m_hDialysisNumber, "DialysisNumber"}, {&clsGlobal::m_hMachineNumber, "MachineNumber"},
    {&clsGlobal::m_hPreviousDryWt, "PreviousDryWt"},   {&clsGlobal::m_hPreHDWt, "PreHDWt"},
    {&clsGlobal::m_hWeightGain, "WeightGain"},         {&clsGlobal::m_hPostHDWt, "PostHDWt"},
    {&clsGlobal::m_hPreHDBP, "PreHDBP"},               {&clsGlobal::m_hPostHDBP, "PostHDBP"},
    {&clsGlobal::m_hVascularAccess, "VascularAccess"}, {&clsGlobal::m_hPhysicalFindings, "PhysicalFindings"},
    {&clsGlobal::m_hOrderTargetUF, "OrderTargetUF"},   {&clsGlobal::m_hOrderOthers, "OrderOthers"},
    {&clsGlobal::m_hDialyzer, "Dialyzer"},             {&clsGlobal::m_HNew, "New"},
    {&clsGlobal::m_hReuse, "Reuse"},                   {&clsGlobal::m_hHeparin, "Heparin"},
    {&clsGlobal::m_hDialysisBath, "DialysisBath"},     {&clsGlobal::m_hAdditives, "Additives"},
    {&clsGlobal::m_hDialysate, "Dialysate"},           {&clsGlobal::m_hFlowRate, "FlowRate"},
};

// Walks the same table that UpdateDialysis loads from, so a column added to kSheetColumns is both
// emptied and filled without a change here.
void clsGlobal::clearSheetValues() {
    for (const TextColumn& c : kSheetColumns)
        (this->*c.value).clear();
}

void clsGlobal::UpdateDialysis(const QString& idNum, const QString& requestNum) {
    // Clear first: a session without a stored sheet must not show the last one's values.
    clearSheetValues();
    const db::Recordset rs = connection().query(kStoredSheet, {idNum, requestNum});
    // With no stored sheet the fields stay empty, as cleared above.
    if (rs.Eof()) return;
    for (const TextColumn& c : kSheetColumns)
        this->*c.value = rs.text(QLatin1String(c.column));
}

void clsGlobal::UpdateMonitor(const QString& idNum) {
    // Read and discarded: this operation changes no value of the class.
    connection().query(kMonitorLines, {idNum});
}

void clsGlobal::setHUpdateMonitor(const QVariant& v) { m_hUpdateMonitor = textOf(v); }

// The fields that checkdialysisfile fills are not touched here; a caller that needs the numbers as
// they stand after this call must run that read again.
void clsGlobal::hemofilemaster(const QString& hospNum, const QString& idNum, const QString& dialysisNumber,
                               const QString& fileNumber) {
    connection().call(kDialysisFile, {hospNum, idNum, dialysisNumber, fileNumber});
}

// Both numbers are text, and "0" stands for none, whether the row is missing or only its column is
// null. A row with DialysisNumber 12 and a null FileNumber gives "12" and "0".
void clsGlobal::checkdialysisfile(const QString& hospNum) {
    // Clear first: a patient without a master-file row must not get the last patient's numbers.
    m_DialysisNumber = QStringLiteral("0");
    m_filenumber = QStringLiteral("0");
    const db::Recordset rs = connection().query(kMasterFile, {hospNum});
    if (rs.Eof()) return;
    if (!rs.isNull("DialysisNumber")) m_DialysisNumber = rs.text("DialysisNumber");
    if (!rs.isNull("FileNumber")) m_filenumber = rs.text("FileNumber");
}

// The count is kept as text: with no session waiting the field reads "0", not empty.
void clsGlobal::CheckHemologbook() {
    // An entry whose status is null is not counted: the comparison leaves nulls out.
    m_checkLogbook = QString::number(connection().scalar(kCountWaiting).toLongLong());
}

// Any setting other than 0 counts the treatment sheets; 0 counts the hemodialysis results. The
// result is text, as in CheckHemologbook.
void clsGlobal::CheckHemoTBResult() {
    // The store the unit's setting opens: the hemodialysis sheets or the treatment sheets.
    const bool treatmentSheets = session::state().TreatmentSheetVersion != 0;
    m_checkTBResult =
        QString::number(connection().scalar(treatmentSheets ? kCountTreatmentSheets : kCountResults).toLongLong());
}

void clsGlobal::setStrDoctorID(const QVariant& v) { m_strDoctorID = textOf(v); }

// The cash patient's particulars as the load procedure names them; the
// transaction date is read apart, as a date.
const clsGlobal::TextColumn clsGlobal::kCashPatientColumns[] = {
    {&clsGlobal::m_strLastName, "LastName"},       {&clsGlobal::m_strFirstName, "FirstName"},
    {&clsGlobal::m_strMiddleName, "MiddleName"},   {&clsGlobal::m_strSex, "Sex"},
    {&clsGlobal::m_strCivilStatus, "CivilStatus"}, {&clsGlobal::m_strAge, "Age"},
    {&clsGlobal::m_strHospnum, "HospNum"},         {&clsGlobal::m_strIdnum, "IdNum"},
    {&clsGlobal::m_strRoom, "Room"},               {&clsGlobal::m_strDoctor, "Doctor"},
};

// The transaction date is not in kCashPatientColumns, so it needs a line of its own here, as it
// does in LoadCashPatient.
void clsGlobal::clearCashPatient() {
    for (const TextColumn& c : kCashPatientColumns)
        (this->*c.value).clear();
    m_strTransdate.clear();
}

void clsGlobal::LoadCashPatient(const QString& hospNum, const QString& requestNum) {
    // Clear first: the sheet must never show the previous cash patient.
    clearCashPatient();
    const db::Recordset rs = connection().call(kLoadCashPatient, {hospNum, requestNum});
    // No row leaves all the particulars and the date empty, as just cleared.
    if (rs.Eof()) return;
    for (const TextColumn& c : kCashPatientColumns)
        this->*c.value = rs.text(QLatin1String(c.column));
    m_strTransdate = text::serverDateTime(rs.dateTime("TransDate"));
}

// This field and the one set below are both in kCashPatientColumns, so the next LoadCashPatient
// replaces what is set here, or leaves it empty when it finds no row.
void clsGlobal::setStrCivilStatus(const QVariant& v) { m_strCivilStatus = textOf(v); }

void clsGlobal::setStrIdnum(const QVariant& v) { m_strIdnum = textOf(v); }

void clsGlobal::strHemoRequesNum() {
    // One atomic draw on the unit's counter row: two workstations never get the
    // same number. The number given out is the counter's value before the draw.
    m_strHnumber.clear();
    // The field was emptied before the draw: if the draw throws, no earlier session's number is
    // left to be used a second time.
    m_strHnumber = hospitaldb::drawNumber(connection(), hospitaldb::series::session());
}

// Sends one line and removes none. Called from within SaveSummary, it takes the session's
// connection as that method does, so its lines belong to the same rewrite.
void clsGlobal::SaveSummaryMeds(const QString& idNum, const QString& medicine, const QString& quantity,
                                const QString& dosage, const QString& frequency, const QString& remarks,
                                const QString& rowNumber) {
    connection().call(kSaveSummaryMeds, {idNum, medicine, quantity, dosage, frequency, remarks, rowNumber});
}

void clsGlobal::CheckSummary(const QString& idNum) {
    // The results come in the order summaryCheckReads lists its reads: the saved count at 0, the
    // issued drugs at 1. A change of order there must be made here too.
    const QList<db::Recordset> read = hospitaldb::readAll(connection(), summaryCheckReads(idNum));
    CheckSummary(read[0], read[1]);
}

// A caller that sends several reads together can add these two to its own and pass their results
// to the overload below, saved count first.
QList<hospitaldb::Read> clsGlobal::summaryCheckReads(const QString& idNum) {
    return {hospitaldb::Read::query(QString::fromLatin1(kSavedSummary), {idNum}),
            hospitaldb::Read::call(QString::fromLatin1(kListOfDrugs), {idNum})};
}

// Saved lines come before issued drugs: 3 saved lines give true and 3, however many drugs were
// issued; none saved and 7 issued give false and 7. The flag therefore tells which of the two the
// count is of.
void clsGlobal::CheckSummary(const db::Recordset& savedLines, const db::Recordset& issued) {
    m_blnCheckSummary = false;
    m_CountSummary = 0;
    // The saved count is a value inside the first row, while the issued drugs are counted by their
    // rows. A result without rows counts as nothing saved.
    const int saved = savedLines.RecordCount() > 0 ? savedLines.value(0, 0).toInt() : 0;
    if (saved < 1) {
        m_CountSummary = issued.RecordCount();
        return;
    }
    m_blnCheckSummary = true;
    m_CountSummary = saved;
}

void clsGlobal::CheckRecordstatus(const QString& idNum, const QString& refNum) {
    // Clear first: a charge without a log-book entry must not be judged by the previous charge.
    m_Recordstatus.clear();
    const db::Recordset rs = connection().query(kRecordStatus, {idNum, refNum});
    // With no log-book row the status stays empty, which the caller can tell from a status that
    // was read.
    if (!rs.Eof()) m_Recordstatus = rs.text("RecordStatus");
}

// The kind is "B" for an IdNum that starts with T or ends with B, and "I" for the others: "T1234"
// and "1234B" give "B", "1234" gives "I". The letters must be capitals, and an IdNum that comes
// back null gives "I" as well.
void clsGlobal::GetPatientIdnum(const QString& refNum) {
    const QString idNum = textOf(connection().scalar(kCashIdNum, {refNum}));
    QString kind = QStringLiteral("I");
    if (idNum.startsWith(QLatin1Char('T')) || idNum.endsWith(QLatin1Char('B'))) kind = QStringLiteral("B");
    // Cancel leaves before the procedure is called; until then the method has only read, so
    // nothing has to be undone.
    if (ui::MsgBox(QStringLiteral("Are You Sure?"), ui::IconQuestion + ui::OkCancel, QStringLiteral("Adjust")) ==
        ui::AnswerCancel)
        return;
    connection().call(kSaveCashCancel, {refNum, kind});
}

void clsGlobal::SaveAuditTrail_UserLogFile(const QString& department, const QString& user, const QString& remarks) {
    // The session:: prefix is needed: without it the name would find this method itself, which
    // would call itself without end.
    session::SaveAuditTrail_UserLogFile(department, user, remarks);
}

// Replaces all the admission's lines by `lines`, under the lock named by the table. An empty list
// leaves the admission without saved lines, and CheckSummary then counts the issued drugs again.
void clsGlobal::SaveSummary(const QString& idNum, const QList<SummaryLine>& lines) {
    db::Connection& c = connection();
    db::rewriteRows(c, QString::fromLatin1(kSummaryTable), idNum, [&] {
        // Removed first, so the new lines do not add to the old: 5 lines saved before and 3 now
        // leave 3. The delete has to stay inside the rewrite together with the saves that follow
        // it.
        c.exec(kDeleteSummary, {idNum});
        for (const SummaryLine& l : lines)
            SaveSummaryMeds(idNum, l.medicine, l.quantity, l.dosage, l.frequency, l.remarks, l.rowNumber);
        // Who saved it, for a later save from another workstation to name.
        c.exec(kSummarySavedBy, {session::CurrentEmployeeCode(), idNum});
    });
}

namespace session {

// Made at the first call and kept until the program ends, so a reference to it may be held. A
// second window's read overwrites the fields the first one filled: take the values right after the
// read.
clsGlobal& SharedGlobal() {
    static clsGlobal instance;
    return instance;
}

} // namespace session
